// Fuzz target: the input builds a control tree of at most 64 controls and
// depth 8 over up to four styles made in code (paddings, margins,
// justification, rotation, multi-line, line spacing, ignored contents,
// alternate lines, images, transition speeds, and highlight, checked and
// transition animations whose key frames come from the input in any time
// order with any float values), with declared sizes and line heights of any
// 16-bit value, breaks, auto-positioning, scroll modes, states and texts
// (templates with markup and links in the fixture font, or the input's own
// bytes, with or without their terminator inside the text area), and data
// types of every index bound to variables of every kind (integers, floats
// with NaN and infinities, integer and string arrays read at any select
// parameter, strings up to 40,000 bytes, the two invalid addresses).  Then a
// refresh, the layout, a second refresh on new values with the layout again,
// the link geometry and searches of every control, and three frames of a
// fade: the tree drawn, every control's text and outline drawn, and the tree
// wiped in with each fade type, on the recording back end.  Afterwards every
// control, style and animation is released: nothing may be read or written
// out of bounds, every input must end and LeakSanitizer finds no claim left
// behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLStyle.h"
#include "Platform/GXHost.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"
#include "Support/FuzzFonts.h"
#include "Support/FuzzInput.h"
#include "Support/QuietAsserts.h"
#include "XQMem/XQMem.h"

namespace {

QFDEBUG_QUIET_ASSERTS();

constexpr int32_t MAX_CONTROLS = 64;
constexpr int32_t MAX_DEPTH = 8;
constexpr int32_t MAX_STYLES = 4;
constexpr size_t MAX_TEXT = 4000;
const char* const GROUP = "//fuzzlayout";
// The longest string a variable is given (longer than a text area holds).
constexpr size_t MAX_STRING = 40000;
constexpr int32_t MAX_KEYS = 8;

typedef tQFVars::tVar tVar;

// The bound variables: one of every kind the data types read.
enum tVarIndex : int32_t { VAR_INT, VAR_FLOAT, VAR_STRING, VAR_CONST, VAR_INTS, VAR_STRINGS, NUM_VARS };
const char* const VAR_NAMES[NUM_VARS] = {"I", "F", "S", "C", "A", "B"};
constexpr int32_t ARRAY_SIZE = 4;

class tFuzzDS : public tMLDS {
 public:
  tFuzzDS() : tMLDS("//fuzzlayoutds", true) {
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

void Check(bool bCondition, const char* pWhat) {
  if (!bCondition) {
    std::fprintf(stderr, "fuzz_control_layout: %s\n", pWhat);
    std::abort();
  }
}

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

struct tFixture {
  FuzzFonts m_Fonts;
  tFuzzDS* m_pDS = nullptr;
  tVar* m_pVars[NUM_VARS] = {};
  tFixture() {
    tMLStyle::SetNumFonts(1, 1);
    tMLStyle::LoadFont(0, 0, "fuzzfont", 1.0f, 1.0f, 0.0f);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tMLStyle* pLink = tMLStyle::Find("//Screens/Main/SHyperlink", true);
    if (pLink) {
      pLink->SetPadding(2, 1, 2, 1);
      pLink->SetFontColour(0xFF0000FF, MAXSTATES, tMLStyle::ALL_SETS);
    }
    tQFAssetPool::CreateGroup(GROUP, true);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    // Kept for the run, as a game's data sources are.
    m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tFuzzDS;
    Check(m_pDS != nullptr, "no data source");
    m_pDS->IncRef();
    for (int32_t i = 0; i < NUM_VARS; ++i) {
      m_pVars[i] = m_pDS->tQFVars::FindVar(VAR_NAMES[i]);
      Check(m_pVars[i] != nullptr, "no variable");
    }
  }
};

// The strings the constant-string variables point at during one input.
std::vector<std::string> s_ConstStrings;

// A string of the input: a short one of its own bytes, or a long one (up to
// 40,000 bytes) repeating a piece of it.
std::string ReadString(FuzzInput& In) {
  const uint8_t Length = In.U8();
  std::string Text;
  if (Length != 255) {
    for (uint8_t i = 0; i < Length && In.More(); ++i) Text.push_back(static_cast<char>(In.U8()));
    return Text;
  }
  const size_t Long = In.U16() % (MAX_STRING + 1);
  std::string Piece;
  for (int32_t i = 0; i < 16 && In.More(); ++i) Piece.push_back(static_cast<char>(In.U8()));
  if (Piece.empty()) Piece = "x";
  while (Text.size() < Long) Text += Piece;
  Text.resize(Long);
  return Text;
}

// A constant string: null, one of the two invalid addresses, or a string of
// the input kept until the next input.
const char* ReadConstString(FuzzInput& In) {
  switch (In.U8() % 4) {
    case 0: return nullptr;
    case 1: return reinterpret_cast<const char*>(static_cast<uintptr_t>(0xFFFFFFFFu));
    case 2: return reinterpret_cast<const char*>(static_cast<uintptr_t>(0xA110CCEDu));
    default: s_ConstStrings.push_back(ReadString(In)); return s_ConstStrings.back().c_str();
  }
}

// New values of every variable.
void SetValues(FuzzInput& In, tFixture& rFixture) {
  tFuzzDS* pDS = rFixture.m_pDS;
  tQFVars::tValue* pValues = pDS->GetValues();
  s_ConstStrings.reserve(s_ConstStrings.size() + 1 + ARRAY_SIZE);
  rFixture.m_pVars[VAR_INT]->SetInteger(pValues, static_cast<int32_t>(In.U32()));
  rFixture.m_pVars[VAR_FLOAT]->SetFloat(pValues, In.F());
  const std::string Text = ReadString(In);
  rFixture.m_pVars[VAR_STRING]->SetString(pValues, Text.c_str());
  rFixture.m_pVars[VAR_CONST]->SetString(pValues, ReadConstString(In));
  for (int32_t i = 0; i < ARRAY_SIZE; ++i) {
    rFixture.m_pVars[VAR_INTS]->SetInteger(pValues, static_cast<int32_t>(In.U32()), i);
    rFixture.m_pVars[VAR_STRINGS]->SetString(pValues, ReadConstString(In), i);
  }
}

// A key-frame animation of the input (null for none): keys in the input's
// order, whatever their times, with coordinates of any float value.
tMLAnim* MakeAnim(FuzzInput& In, std::vector<tMLAnim*>& rAnims) {
  const uint8_t Keys = In.U8();
  if (Keys == 0) return nullptr;
  tMLAnim* pAnim = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim("fuzzanim", false);
  Check(pAnim != nullptr, "no animation");
  pAnim->IncRef();
  rAnims.push_back(pAnim);
  pAnim->SetLoop(In.U8());
  const uint8_t Parts = In.U8();
  for (int32_t Part = 0; Part < tMLAnim::ANIMPART_NumParts; ++Part)
    pAnim->SetPart(static_cast<tMLAnim::tPart>(Part), (Parts & (1 << Part)) != 0);
  pAnim->SetAllwaysPlay((Parts & 0x10) != 0);
  for (int32_t k = 0; k < (Keys - 1) % (MAX_KEYS + 1); ++k) {
    auto* pKey = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnimKey;
    Check(pKey != nullptr, "no key");
    pKey->m_Time = In.U8();
    pKey->m_Pixels = In.U16();
    const bool bRaw = (In.U8() & 1) != 0;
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

// The control's text buffer: Area bytes holding Text (cut to the area; with
// bTerminate a zero ends it inside the area).
void SetText(tMLBaseControl* pCtrl, const std::string& Text, int32_t Area, bool bTerminate) {
  if (Area < 1) Area = 1;
  const size_t Bytes = offsetof(tMLBaseControl::tData, m_Buffer) + static_cast<size_t>(Area) + 1;
  auto* pData = static_cast<tMLBaseControl::tData*>(
      tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "fuzz text"));
  Check(pData != nullptr, "no text buffer");
  pData->m_SizeOfText = static_cast<int16_t>(Area);
  pData->m_SizeOfSubText = 0;
  char* pBuffer = reinterpret_cast<char*>(pData) + offsetof(tMLBaseControl::tData, m_Buffer);
  // The block is one byte longer than the area and zero-filled, so even an
  // unterminated area is followed by a zero: the control must not rely on it.
  size_t Copy = Text.size() < static_cast<size_t>(Area) ? Text.size() : static_cast<size_t>(Area);
  if (!bTerminate) {
    std::memset(pBuffer, 'x', static_cast<size_t>(Area));
  } else if (Copy == static_cast<size_t>(Area)) {
    --Copy;
  }
  std::memcpy(pBuffer, Text.data(), Copy);
  if (pCtrl->m_pData) tXQMem::Release(pCtrl->m_pData);
  pCtrl->m_pData = pData;
}

tMLStyle* MakeStyle(FuzzInput& In, int32_t Index, std::vector<tMLAnim*>& rAnims) {
  char Name[32];
  std::snprintf(Name, sizeof(Name), "s%d", static_cast<int>(Index));
  const uint8_t Images = In.U8();
  tMLStyle* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(Name, (Images & 1) ? "fuzzimg" : "", true, 1, 60);
  p->SetFont(0, 0, MAXSTATES, tMLStyle::ALL_SETS);
  p->SetFontColour(0xFFFFFFFF, MAXSTATES, tMLStyle::ALL_SETS);
  const uint8_t Pad = In.U8();
  // Paddings and margins of any size the style's 16-bit totals hold.
  p->SetPadding(static_cast<int16_t>(Pad & 0x3F), static_cast<int16_t>(In.U8() & 0x3F),
                static_cast<int16_t>(In.U8() & 0x3F), static_cast<int16_t>(In.U8() & 0x3F));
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
  if (Anims & 4) p->SetHighlightAnim(MakeAnim(In, rAnims));
  if (Anims & 8) p->SetCheckedAnim(MakeAnim(In, rAnims));
  if (Anims & 16) p->SetAnim(MakeAnim(In, rAnims));
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  FuzzInput In{pData, Size};
  tQFAssetPool::SetGroup(GROUP);

  s_ConstStrings.clear();
  std::vector<tMLAnim*> Anims;
  std::vector<tMLStyle*> Styles;
  const int32_t NumStyles = 1 + In.U8() % MAX_STYLES;
  for (int32_t i = 0; i < NumStyles; ++i) Styles.push_back(MakeStyle(In, i, Anims));

  std::vector<tMLBaseControl*> Ctrls;
  std::vector<int32_t> Depth;
  const int32_t NumCtrls = 1 + In.U8() % MAX_CONTROLS;
  for (int32_t i = 0; i < NumCtrls; ++i) {
    char Name[16];
    std::snprintf(Name, sizeof(Name), "c%d", static_cast<int>(i));
    const uint8_t Kind = In.U8();
    tMLStyle* pStyle = (Kind & 0x80) ? nullptr : Styles[static_cast<size_t>(Kind) % Styles.size()];
    tMLBaseControl* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(Name, pStyle, tMLBaseControl::BASE, true);
    int32_t Level = 0;
    if (i > 0) {
      const int32_t Parent = In.U8() % i;
      if (Depth[static_cast<size_t>(Parent)] < MAX_DEPTH) {
        p->AddControlInside(Ctrls[static_cast<size_t>(Parent)]);
        Level = Depth[static_cast<size_t>(Parent)] + 1;
      } else {
        p->AddControlInside(Ctrls[0]);
        Level = 1;
      }
    }
    Ctrls.push_back(p);
    Depth.push_back(Level);

    p->SetWidth(static_cast<int16_t>(In.U16()));
    p->SetHeight(static_cast<int16_t>(In.U16()));
    p->SetLineHeight(static_cast<int16_t>(In.U16()));
    p->SetCurrentWidth(static_cast<int16_t>(In.U16()));
    p->SetCurrentHeight(static_cast<int16_t>(In.U16()));
    const uint8_t Flags = In.U8();
    p->SetBreak(static_cast<tMLBreak>(Flags & 3));
    p->SetAutoPositionChildren((Flags & 4) != 0);
    p->SetScrollH(static_cast<tMLBaseControl::tScrollH>((Flags >> 3) % 5));
    const uint8_t More = In.U8();
    p->SetScrollV((More & 1) != 0, (More & 2) != 0);
    p->SetHideScrollBar((More & 4) != 0);
    p->SetMinWidthIsWidth((More & 8) != 0);
    if (More & 16) p->SetVisible(false);
    p->SetState(static_cast<tMLState>((More >> 5) & 3));
    if (More & 0x80) p->SetCheckedWithoutDS(true);
    p->SetVScrollOffset(static_cast<int16_t>(In.U16()));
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
      if (TextKind & 0x80) Area = 1 + In.U8();
      SetText(p, Text, Area, (TextKind & 0x40) == 0);
    }

    // A data type of any index bound to a variable of any kind, read at
    // any select parameter, refreshed once or every frame.
    const uint8_t Bind = In.U8();
    if (Bind & 1) {
      tVar* pVar = s_Fixture.m_pVars[(Bind >> 1) % NUM_VARS];
      const int32_t Type = In.U8() % tMLBaseControl::tDataType::m_NumDataTypes;
      p->SetSelectFnParam(static_cast<int8_t>(In.U8()));
      s_Fixture.m_pDS->IncRef();
      p->SetVariable(pVar, s_Fixture.m_pDS);
      p->SetDataType(Type);
      p->SetUpdateTextPerFrame((Bind & 0x80) != 0);
    }
  }
  SetValues(In, s_Fixture);
  tMLBaseControl* pRoot = Ctrls[0];
  const uint32_t Colour = In.U32();
  const int16_t OffsetX = static_cast<int16_t>(In.U16());
  const int16_t OffsetY = static_cast<int16_t>(In.U16());
  const int32_t TextFormat = static_cast<int32_t>(In.U32() & 0xFFFF);

  pRoot->SetTextFromData(true);
  pRoot->CalcPositions();
  // New values: the types that changed set their texts and sizes again.
  SetValues(In, s_Fixture);
  pRoot->SetTextFromData(In.U8() & 1);
  pRoot->CalcPositions();
  for (tMLBaseControl* p : Ctrls) {
    p->GetMinWidth();
    p->GetMinHeight(p->m_Width);
    const int32_t Links = p->GetNumLinks() < 0 ? -p->GetNumLinks() : p->GetNumLinks();
    for (int32_t Link = -1; Link <= Links + 1; ++Link) {
      tQF2DBox Box;
      p->GetLinkCentreX(Link);
      p->GetLinkCentreY(Link);
      p->GetLinkRect(Link, &Box);
    }
    Check(p->GetNumLinks() <= p->m_MaxNumLinks, "more links placed than the array holds");
    tQF2DBox Box;
    p->GetHighlightRect(&Box);
    p->GetRect(&Box);
    p->SetHighlightedLink(static_cast<int8_t>(In.U8()));
    p->CheckIfLinkNeedsToBeHighlighted();
    p->GetHighlightRect(&Box);
    p->GetScrollThumbCentre();
    p->UpdateScrollBarAtBotFlag();
    p->GetScreenX();
    p->GetScreenY();
    p->FindOverOrClicked(true);
    p->FindChecked(true);
  }
  // A fade starts (1: everything from nothing; 2: the hidden controls
  // only) and runs while the tree is drawn.
  pRoot->InitFade(In.U8() % 3);
  for (int32_t Frame = 0; Frame < 3; ++Frame) {
    tMLBaseControl::StartFrame(In.U8());
    pRoot->SetTextFromData(false);
    pRoot->Draw(nullptr, 255, Colour);
    for (tMLBaseControl* p : Ctrls) {
      tMLBaseControl::m_RenderOffsetX = static_cast<int16_t>(OffsetX + Frame);
      tMLBaseControl::m_RenderOffsetY = OffsetY;
      p->Render(Colour);
      p->CalculateFormatting(Frame == 1, TextFormat, Colour);
      p->DrawBoundary(Colour);
      Check(p->GetNumLinks() <= p->m_MaxNumLinks, "more links drawn than the array holds");
    }
    // The tree wiped in with each fade type, over any amount a wipe's
    // clock gives (a little past the end included).
    const float Amount = static_cast<float>(In.U8()) / 200.0f;
    for (int32_t Type = 0; Type <= 4; ++Type) pRoot->Fade(nullptr, Amount, Type);
    tMLBaseControl::EndFrame();
    if (HostGXRecording* pRec = HostGXGetRecording()) pRec->Clear();
  }
  tMLBaseControl::m_RenderOffsetX = 0;
  tMLBaseControl::m_RenderOffsetY = 0;

  // Every control, then every style, with the references they hold.
  for (tMLBaseControl* p : Ctrls) {
    p->Unlink();
    p->m_pChild = nullptr;
  }
  for (tMLBaseControl* p : Ctrls) p->Release();
  for (tMLStyle* p : Styles) p->Release();
  // After the styles that hold them.
  for (tMLAnim* p : Anims) p->Release();
  tMLBaseControl::m_FadeStartTime = 0;
  tMLBaseControl::m_FadeEnded = false;
  tQFAssetPool::SetGroup(GROUP);
  for (int32_t i = 0; i < NumCtrls; ++i) {
    char Name[16];
    std::snprintf(Name, sizeof(Name), "c%d", static_cast<int>(i));
    tMLBaseControl* pLeft = tMLBaseControl::Find(Name, false);
    Check(pLeft == nullptr, "a control survived its release");
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  return 0;
}
