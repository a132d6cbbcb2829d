/*
 * Turns fuzz input into a tree of menu controls with styles, animations, texts and bound
 * variables, and takes it apart again. The constructor makes what lasts for the run: a font, an
 * asset group and a data source with its variables. Build makes the styles first and then the
 * controls that pick from them, and SetValues gives the variables new contents. Release must come
 * before the next Build, which empties the pointer lists without releasing what they point to.
 */
#include "Support/FuzzControlTree.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"
#include "XQMem/XQMem.h"

// Aborts instead of reporting back, so a fuzzer sees a broken rule as a crash, also in builds
// where assert does nothing.
void FuzzControlTree_Check(bool bCondition, const char* pWhat) {
  if (!bCondition) {
    std::fprintf(stderr, "fuzz control tree: %s\n", pWhat);
    std::abort();
  }
}

namespace {

// Used as a modulo, so a text from the input has at most 3999 characters.
constexpr size_t MAX_TEXT = 4000;
// The longest string a variable is given (longer than a text area holds).
constexpr size_t MAX_STRING = 40000;
constexpr int32_t MAX_KEYS = 8;

typedef tQFVars::tVar tVar;

// The bound variables: one of every kind the data types read.
enum tVarIndex : int32_t { VAR_INT, VAR_FLOAT, VAR_STRING, VAR_CONST, VAR_INTS, VAR_STRINGS, NUM_VARS };
// Indexed by tVarIndex, so the two must keep the same order.
const char* const VAR_NAMES[NUM_VARS] = {"I", "F", "S", "C", "A", "B"};
constexpr int32_t ARRAY_SIZE = 4;

class tFuzzDS : public tMLDS {
 public:
  explicit tFuzzDS(const char* pName) : tMLDS(pName, true) {
    const tQFVars::tVarCreationItemVariableSize Vars[] = {
        {tVar::TYPE_INTEGER, VAR_NAMES[VAR_INT], QFAsset_FourCC("I___"), 0, 0},
        {tVar::TYPE_FLOAT, VAR_NAMES[VAR_FLOAT], QFAsset_FourCC("F___"), 0, 0},
        {tVar::TYPE_STRING, VAR_NAMES[VAR_STRING], QFAsset_FourCC("S___"), 0, 0},
        {tVar::TYPE_CONSTPSTRING, VAR_NAMES[VAR_CONST], QFAsset_FourCC("C___"), 0, 0},
        {tVar::TYPE_INTEGERARRAY, VAR_NAMES[VAR_INTS], QFAsset_FourCC("A___"), 0, ARRAY_SIZE},
        {tVar::TYPE_CONSTPSTRINGARRAY, VAR_NAMES[VAR_STRINGS], QFAsset_FourCC("B___"), 0, ARRAY_SIZE},
        {tVar::TYPE_INVALID, nullptr, 0, 0, 0},
    };
    CreateVarsFromList(Vars);
  }
};

// Texts with the markup the font module knows: links (one per piece of a
// line), inline images, ignored tags, doubled brackets, unclosed tags.
const char* const TEXTS[] = {
    "",
    "plain words that wrap across lines when the control is narrow",
    "{one/}one{} and {two/}two{} or {three/}three{}",
    "a{b/}c{d/}e{f/}g{h/}i{j/}k{} {long/}a link that runs over several lines of text{}",
    "{{brackets}} [[too]] {#ignored} [skipped] {fuzzicon#} {missing}",
    "{unclosed/}link without an end",
    "line\none\nline two{x/}\nthree{}",
    "{",
    "{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{}",
};

// The control's text buffer: Area bytes holding Text (cut to the area; with
// bTerminate a zero ends it inside the area).
void SetText(tMLBaseControl* pCtrl, const std::string& Text, int32_t Area, bool bTerminate) {
  // At least one byte, so that a terminated text has room for its zero.
  if (Area < 1) Area = 1;
  const size_t Bytes = offsetof(tMLBaseControl::tData, m_Buffer) + static_cast<size_t>(Area) + 1;
  auto* pData = static_cast<tMLBaseControl::tData*>(
      tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "fuzz text"));
  FuzzControlTree_Check(pData != nullptr, "no text buffer");
  // The size is stored in 16 bits, so Area must not pass 32767; Build asks for at most 4000.
  pData->m_SizeOfText = static_cast<int16_t>(Area);
  pData->m_SizeOfSubText = 0;
  char* pBuffer = reinterpret_cast<char*>(pData) + offsetof(tMLBaseControl::tData, m_Buffer);
  // The block is one byte longer than the area and zero-filled, so even an
  // unterminated area is followed by a zero: the control must not rely on it.
  size_t Copy = Text.size() < static_cast<size_t>(Area) ? Text.size() : static_cast<size_t>(Area);
  if (!bTerminate) {
    // Filled first so that no zero follows a short text inside the area: "ab" in an area of 5
    // becomes "abxxx".
    std::memset(pBuffer, 'x', static_cast<size_t>(Area));
  } else if (Copy == static_cast<size_t>(Area)) {
    // Keeps the last byte for the zero: a text of 9 bytes in an area of 4 copies 3.
    --Copy;
  }
  std::memcpy(pBuffer, Text.data(), Copy);
  // The control's earlier buffer goes back before its pointer is overwritten, or it would leak.
  if (pCtrl->m_pData) tXQMem::Release(pCtrl->m_pData);
  pCtrl->m_pData = pData;
}

}  // namespace

FuzzControlTree::FuzzControlTree(const char* pGroup) : m_pGroup(pGroup) {
  tMLStyle::SetNumFonts(1, 1);
  tMLStyle::LoadFont(0, 0, "fuzzfont", 1.0f, 1.0f, 0.0f);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tMLStyle* pLink = tMLStyle::Find("//Screens/Main/SHyperlink", true);
  if (pLink) {
    pLink->SetPadding(2, 1, 2, 1);
    pLink->SetFontColour(0xFF0000FF, MAXSTATES, tMLStyle::ALL_SETS);
  }
  tQFAssetPool::CreateGroup(m_pGroup, true);
  // Back to the root, so that the data source is not made while the tree's group is current.
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // Kept for the run, as a game's data sources are.
  const std::string DSName = std::string(m_pGroup) + "ds";
  tFuzzDS* pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tFuzzDS(DSName.c_str());
  FuzzControlTree_Check(pDS != nullptr, "no data source");
  m_pDS = pDS;
  // The builder's own reference, apart from the one Build takes for each bound control.
  m_pDS->IncRef();
  for (int32_t i = 0; i < NUM_VARS; ++i) {
    m_pVars[i] = m_pDS->tQFVars::FindVar(VAR_NAMES[i]);
    FuzzControlTree_Check(m_pVars[i] != nullptr, "no variable");
  }
}

// A string of the input: a short one of its own bytes, or a long one (up to
// 40,000 bytes) repeating a piece of it.
std::string FuzzControlTree::ReadString(FuzzInput& In) {
  // Lengths 0 to 254 give a short string, which ends early if the input runs out; 255 selects the
  // long form.
  const uint8_t Length = In.U8();
  std::string Text;
  if (Length != 255) {
    for (uint8_t i = 0; i < Length && In.More(); ++i) Text.push_back(static_cast<char>(In.U8()));
    return Text;
  }
  // The modulo brings the 16-bit number into 0..40000: 50000 gives 9999.
  const size_t Long = In.U16() % (MAX_STRING + 1);
  std::string Piece;
  for (int32_t i = 0; i < 16 && In.More(); ++i) Piece.push_back(static_cast<char>(In.U8()));
  // An empty piece would keep the loop below from ever ending.
  if (Piece.empty()) Piece = "x";
  while (Text.size() < Long) Text += Piece;
  // Cuts the overshoot of the last repeat: for a length of 20, a piece of 16 grows the text to 32
  // first.
  Text.resize(Long);
  return Text;
}

// A constant string: null, one of the two invalid addresses, or a string of
// the input kept until the next input.
const char* FuzzControlTree::ReadConstString(FuzzInput& In) {
  switch (In.U8() % 4) {
    case 0: return nullptr;
    case 1: return reinterpret_cast<const char*>(static_cast<uintptr_t>(0xFFFFFFFFu));
    case 2: return reinterpret_cast<const char*>(static_cast<uintptr_t>(0xA110CCEDu));
    default: m_ConstStrings.push_back(ReadString(In)); return m_ConstStrings.back().c_str();
  }
}

// New values of every variable.
void FuzzControlTree::SetValues(FuzzInput& In) {
  tMLDS* pDS = m_pDS;
  tQFVars::tValue* pValues = pDS->GetValues();
  // Up to five constant strings are added below. Without the room made first, a push_back could
  // move the strings already read in this call, and a short one, stored inside its std::string,
  // would leave its earlier c_str() pointer dangling.
  m_ConstStrings.reserve(m_ConstStrings.size() + 1 + ARRAY_SIZE);
  m_pVars[VAR_INT]->SetInteger(pValues, static_cast<int32_t>(In.U32()));
  m_pVars[VAR_FLOAT]->SetFloat(pValues, In.F());
  const std::string Text = ReadString(In);
  m_pVars[VAR_STRING]->SetString(pValues, Text.c_str());
  m_pVars[VAR_CONST]->SetString(pValues, ReadConstString(In));
  for (int32_t i = 0; i < ARRAY_SIZE; ++i) {
    m_pVars[VAR_INTS]->SetInteger(pValues, static_cast<int32_t>(In.U32()), i);
    m_pVars[VAR_STRINGS]->SetString(pValues, ReadConstString(In), i);
  }
}

// A key-frame animation of the input (null for none): keys in the input's
// order, whatever their times, with coordinates of any float value.
tMLAnim* FuzzControlTree::MakeAnim(FuzzInput& In) {
  const uint8_t Keys = In.U8();
  if (Keys == 0) return nullptr;
  tMLAnim* pAnim = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim("fuzzanim", false);
  FuzzControlTree_Check(pAnim != nullptr, "no animation");
  // The tree's own reference, given back in Release after the styles are gone.
  pAnim->IncRef();
  m_Anims.push_back(pAnim);
  pAnim->SetLoop(In.U8());
  // Bit n turns on part n, and 0x10 is read for the flag set after the loop.
  const uint8_t Parts = In.U8();
  for (int32_t Part = 0; Part < tMLAnim::ANIMPART_NumParts; ++Part)
    pAnim->SetPart(static_cast<tMLAnim::tPart>(Part), (Parts & (1 << Part)) != 0);
  pAnim->SetAllwaysPlay((Parts & 0x10) != 0);
  // A count byte of 1 gives an animation without keys, 2 gives one key, 9 gives eight, and 10
  // wraps round to none.
  for (int32_t k = 0; k < (Keys - 1) % (MAX_KEYS + 1); ++k) {
    auto* pKey = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnimKey;
    FuzzControlTree_Check(pKey != nullptr, "no key");
    pKey->m_Time = In.U8();
    pKey->m_Pixels = In.U16();
    const bool bRaw = (In.U8() & 1) != 0;
    // When not raw, a signed 16-bit number is divided by 64, for a range of -512 to just under
    // 512: 0xFF80 is -128 and gives -2.0.
    for (float& rCoord : pKey->m_Transition.m_Values.m_Coords)
      rCoord = bRaw ? In.F() : static_cast<float>(static_cast<int16_t>(In.U16())) / 64.0f;
    for (uint8_t& rByte : pKey->m_Transition.m_Values.m_ColourComponents) rByte = In.U8();
    const uint8_t Clip = In.U8();
    pKey->m_Transition.m_ClipChildren = (Clip & 1) != 0;
    pKey->m_Transition.m_ClipControl = (Clip & 2) != 0;
    pAnim->InsertKeyAtEnd(pKey);
  }
  return pAnim;
}

// Takes its bytes from the input as it goes, so adding or moving a read changes what the later
// bytes of saved inputs mean.
tMLStyle* FuzzControlTree::MakeStyle(FuzzInput& In, int32_t Index) {
  char Name[32];
  std::snprintf(Name, sizeof(Name), "s%d", static_cast<int>(Index));
  // One byte, three uses: bit 0 names an image, bit 1 adds the left graphic, and the top four bits
  // give that graphic a number from 1 to 16.
  const uint8_t Images = In.U8();
  tMLStyle* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(Name, (Images & 1) ? "fuzzimg" : "", true, 1, 60);
  p->SetFont(0, 0, MAXSTATES, tMLStyle::ALL_SETS);
  p->SetFontColour(0xFFFFFFFF, MAXSTATES, tMLStyle::ALL_SETS);
  const uint8_t Pad = In.U8();
  // Paddings and margins of any size the style's 16-bit totals hold.
  p->SetPadding(static_cast<int16_t>(Pad & 0x3F), static_cast<int16_t>(In.U8() & 0x3F),
                static_cast<int16_t>(In.U8() & 0x3F), static_cast<int16_t>(In.U8() & 0x3F));
  // The mask stops at 16383, so that two such sides add up to 32766, still within 16 bits.
  if (Pad & 0x80) p->SetPadding(static_cast<int16_t>(In.U16() & 0x3FFF));
  if (Pad & 0x40) p->SetMargin(static_cast<int16_t>(In.U8()), 0, static_cast<int16_t>(In.U8()), 0);
  const uint8_t Flags = In.U8();
  p->SetRotation(Flags & 3);
  p->SetMultiLine((Flags & 4) != 0);
  p->SetIgnoreContentsSize((Flags & 8) != 0);
  p->SetAlternateLines((Flags & 16) != 0);
  p->SetAcceptHighlight((Flags & 32) != 0);
  p->SetUseMinHeight((Flags & 64) != 0);
  p->SetAllowCR((Flags & 128) != 0);
  const uint8_t Justify = In.U8();
  p->m_Justification.m_Value = Justify;
  p->SetLineSpacing(static_cast<int16_t>(In.U16()), static_cast<int16_t>(In.U16()));
  p->SetTextFormatting(In.U32() & 0x1FFFF);
  p->SetMinWidth(static_cast<int16_t>(In.U16()));
  p->SetMinHeight(static_cast<int16_t>(In.U16()));
  const uint8_t First = In.U8();
  // The same byte is switch and width, so the widths set here are odd, from 1 to 255.
  if (First & 1) {
    p->SetFirstCharColour(0x808080FF, MAXSTATES, tMLStyle::ALL_SETS);
    p->SetFirstCharWidth(First);
  }
  if (Images & 2) p->SetGraphic("fuzzleft,4,6", tMLStyle::IMAGE_LEFT, 1 + (Images >> 4), 10);
  // Transitions and animations.
  const uint8_t Anims = In.U8();
  p->SetFadeWaitForContents((Anims & 1) != 0);
  p->SetResetNonVisibleTransitions((Anims & 2) != 0);
  p->SetTransitionSpeed(In.U8());
  p->SetTransitionDelay(In.U8());
  p->SetHighlightAnimSpeed(In.U8());
  p->SetCheckedAnimSpeed(In.U8());
  // MakeAnim may still answer null, when its count byte is 0, and the style is then given null.
  if (Anims & 4) p->SetHighlightAnim(MakeAnim(In));
  if (Anims & 8) p->SetCheckedAnim(MakeAnim(In));
  if (Anims & 16) p->SetAnim(MakeAnim(In));
  return p;
}

void FuzzControlTree::Build(FuzzInput& In, tMakeFn pMake) {
  m_ConstStrings.clear();
  m_Styles.clear();
  m_Anims.clear();
  m_Ctrls.clear();
  m_Depth.clear();
  // Styles and controls are made with the tree's group current; it stays current until Release
  // goes back to the root.
  tQFAssetPool::SetGroup(m_pGroup);
  // At least one style, so that the modulo by m_Styles.size() below is never by zero.
  const int32_t NumStyles = 1 + In.U8() % MAX_STYLES;
  for (int32_t i = 0; i < NumStyles; ++i) m_Styles.push_back(MakeStyle(In, i));

  const int32_t Numm_Ctrls = 1 + In.U8() % MAX_CONTROLS;
  for (int32_t i = 0; i < Numm_Ctrls; ++i) {
    char Name[16];
    std::snprintf(Name, sizeof(Name), "c%d", static_cast<int>(i));
    const uint8_t Kind = In.U8();
    // Bit 7 leaves the control without a style; otherwise Kind wraps over the styles, so with
    // three of them Kind 5 takes "s2".
    tMLStyle* pStyle = (Kind & 0x80) ? nullptr : m_Styles[static_cast<size_t>(Kind) % m_Styles.size()];
    tMLBaseControl* p = pMake ? pMake(In, Kind, Name, pStyle) : nullptr;
    // A plain control stands in when there is no pMake or it answers null.
    if (!p) p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(Name, pStyle, tMLBaseControl::BASE, true);
    int32_t Level = 0;
    if (i > 0) {
      // The parent is one of the earlier controls, so the tree has no cycles and control 0 is its
      // root. For control 3, a byte of 7 picks control 1.
      const int32_t Parent = In.U8() % i;
      if (m_Depth[static_cast<size_t>(Parent)] < MAX_DEPTH) {
        p->AddControlInside(m_Ctrls[static_cast<size_t>(Parent)]);
        Level = m_Depth[static_cast<size_t>(Parent)] + 1;
      } else {
        // A parent already at MAX_DEPTH takes no child; the control goes under the root instead,
        // which bounds the nesting.
        p->AddControlInside(m_Ctrls[0]);
        Level = 1;
      }
    }
    m_Ctrls.push_back(p);
    m_Depth.push_back(Level);

    // The 16-bit values are taken as signed, so 0xFFFF asks for a width of -1.
    p->SetWidth(static_cast<int16_t>(In.U16()));
    p->SetHeight(static_cast<int16_t>(In.U16()));
    p->SetLineHeight(static_cast<int16_t>(In.U16()));
    p->SetCurrentWidth(static_cast<int16_t>(In.U16()));
    p->SetCurrentHeight(static_cast<int16_t>(In.U16()));
    const uint8_t Flags = In.U8();
    p->SetBreak(static_cast<tMLBreak>(Flags & 3));
    p->SetAutoPositionChildren((Flags & 4) != 0);
    // Folds the top five bits onto 0..4: 31 gives 1.
    p->SetScrollH(static_cast<tMLBaseControl::tScrollH>((Flags >> 3) % 5));
    const uint8_t More = In.U8();
    p->SetScrollV((More & 1) != 0, (More & 2) != 0);
    p->SetHideScrollBar((More & 4) != 0);
    p->SetMinWidthIsWidth((More & 8) != 0);
    if (More & 16) p->SetVisible(false);
    p->SetState(static_cast<tMLState>((More >> 5) & 3));
    if (More & 0x80) p->SetCheckedWithoutDS(true);
    p->SetVScrollOffset(static_cast<int16_t>(In.U16()));
    // Written straight into the fields, so the height need not match the contents, nor the link
    // index a link the text has.
    p->m_TotalHeight = static_cast<int16_t>(In.U16());
    p->m_HighlightedLink = static_cast<int8_t>(In.U8());

    const uint8_t TextKind = In.U8();
    if (TextKind & 1) {
      std::string Text;
      int32_t Area;
      if (TextKind & 2) {
        const size_t Length = In.U16() % MAX_TEXT;
        for (size_t c = 0; c < Length && In.More(); ++c) Text.push_back(static_cast<char>(In.U8()));
        Area = static_cast<int32_t>(Text.size()) + 1;
      } else {
        Text = TEXTS[(TextKind >> 2) % (sizeof(TEXTS) / sizeof(TEXTS[0]))];
        Area = static_cast<int32_t>(Text.size()) + 1;
      }
      // An area of 1 to 256 bytes whatever the text's length, so long texts are cut.
      if (TextKind & 0x80) Area = 1 + In.U8();
      SetText(p, Text, Area, (TextKind & 0x40) == 0);
    }

    // A data type of any index bound to a variable of any kind, read at
    // any select parameter, refreshed once or every frame.
    const uint8_t Bind = In.U8();
    if (Bind & 1) {
      // The shift keeps bit 7, which also asks for the update on every frame: 0x81 gives 64 % 6 =
      // 4, the integer array, read per frame.
      tVar* pVar = m_pVars[(Bind >> 1) % NUM_VARS];
      const int32_t Type = In.U8() % tMLBaseControl::tDataType::m_NumDataTypes;
      p->SetSelectFnParam(static_cast<int8_t>(In.U8()));
      // Taken on behalf of the control before it is handed the data source.
      m_pDS->IncRef();
      p->SetVariable(pVar, m_pDS);
      p->SetDataType(Type);
      p->SetUpdateTextPerFrame((Bind & 0x80) != 0);
    }
  }
}

void FuzzControlTree::Release() {
  // Every control, then every style, with the references they hold.
  for (tMLBaseControl* p : m_Ctrls) {
    // Controls are all unlinked, and their child pointers cleared, before the first is released;
    // otherwise a release could reach a neighbour already freed.
    p->Unlink();
    p->m_pChild = nullptr;
  }
  for (tMLBaseControl* p : m_Ctrls) p->Release();
  // The styles go after the controls, which were made with pointers to them.
  for (tMLStyle* p : m_Styles) p->Release();
  // After the styles that hold them.
  for (tMLAnim* p : m_Anims) p->Release();
  // Names are looked up with the group current in which Build made the controls.
  tQFAssetPool::SetGroup(m_pGroup);
  for (size_t i = 0; i < m_Ctrls.size(); ++i) {
    char Name[16];
    std::snprintf(Name, sizeof(Name), "c%d", static_cast<int>(i));
    tMLBaseControl* pLeft = tMLBaseControl::Find(Name, false);
    // Still finding a name means a reference was left over. The check relies on pMake giving its
    // control the name it was passed.
    FuzzControlTree_Check(pLeft == nullptr, "a control survived its release");
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // m_ConstStrings is kept until the next Build, because the data source outlives the tree and its
  // variables were given pointers to those strings.
  m_Ctrls.clear();
  m_Styles.clear();
  m_Anims.clear();
  m_Depth.clear();
}
