// The style record: its type record, construction defaults, registration,
// the style sets and their setters and queries, the layout setters, the
// images, the shortcuts, the controls that use a style and the preview.
#include "MenuLib/MLStyle.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLScreen.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

// Holds the look and layout of controls as a shared, reference-counted asset: colours and fonts
// per state and set, margins, padding, images, sounds, animations and shortcuts. The constructor
// applies the defaults through the same setters that callers use later. Image, padding and margin
// changes all feed one group of cached totals, so the setters adjust the stored sums and finish
// with UpdateTotals. The state setters share one template that walks the table of sets, and the
// queries read the same table. Controls take over some values for themselves, and
// UpdateControlsUsingStyle pushes those out again after a change.
constexpr uint32_t DEFAULT_TEXT_FORMAT = 0x40;
constexpr uint32_t DEFAULT_BACKGROUND = 0xFFFFFFFF;
// OVER and CLICKED backgrounds: a highlight that shows without any setting.
constexpr uint32_t DEFAULT_HIGHLIGHT_BACKGROUND = 0xFFFF00FF;
constexpr uint32_t DEFAULT_TEXT_COLOUR = 0x000000FF;
constexpr uint32_t DEFAULT_IMAGE_COLOUR = 0xFFFFFFFF;
constexpr uint32_t DEFAULT_SPECULAR = 0xFFFFFFFF;
constexpr uint8_t DEFAULT_SPEED = 255;
// The minimum size of a style without a main image, in description pixels.
constexpr float MIN_SIZE_WITHOUT_IMAGE = 30.0f;
constexpr const char* SPECULAR_SUFFIX = "_Spec";
// What GetStateValue answers for a type it does not know.
constexpr uint32_t DUMMY_STATE_VALUE = 0x00FFFFFF;
// The preview's line advance.
constexpr float PREVIEW_LINE_HEIGHT = 12.0f;
// The type record's factory: one frame at 60 frames a second.
constexpr int32_t FACTORY_FRAMES = 1;
constexpr int32_t FACTORY_FPS = 60;

// Pairs a sound slot with its default name, so the order of the table need not follow the order of
// the slots.
struct tDefaultSound {
  tMLStyle::tSound m_Sound;
  const char* m_pName;
};
constexpr tDefaultSound s_DefaultSounds[] = {
    {tMLStyle::SOUND_PRESS, "UI_GENERIC_PRESSED_1"}, {tMLStyle::SOUND_RELEASE, "UI_GENERIC_RELEASED_1"},
    {tMLStyle::SOUND_OVER, "UI_GENERIC_OVER_1"},     {tMLStyle::SOUND_DROP, "UI_GENERIC_DROP_1"},
    {tMLStyle::SOUND_DRAG, "UI_GENERIC_DRAG_1"},
};

// Works on freshly claimed memory that no constructor has touched. A field added to the state or
// the set needs its default here, otherwise it starts with whatever the memory held.
void DefaultSet(tMLStyle::tSet& rSet) {
  rSet.m_pOverrideBitmap = nullptr;
  for (int32_t State = 0; State < MAXSTATES; ++State) {
    tMLStyle::tState& r = rSet.m_States[State];
    r.m_BGColour = (State == OVER || State == CLICKED) ? DEFAULT_HIGHLIGHT_BACKGROUND : DEFAULT_BACKGROUND;
    r.m_FontSize = 0;
    r.m_FontStyle = 0;
    r.m_FGColour = DEFAULT_TEXT_COLOUR;
    r.m_IMColour = DEFAULT_IMAGE_COLOUR;
    r.m_ILColour = DEFAULT_IMAGE_COLOUR;
    r.m_IRColour = DEFAULT_IMAGE_COLOUR;
    r.m_SpecularScale = DEFAULT_SPECULAR;
    r.m_FirstCharColour = 0;
    r.m_ShadowColour = 0;
  }
}

// The width of a side image with its two margins; 0 without an image.
int16_t SideSpace(const tMLStyle& rStyle, tMLStyle::tGraphic Graphic) {
  const tMLBitmap* pImage = rStyle.m_pImages[Graphic];
  if (!pImage) return 0;
  // For example, an image 16 wide with margins 4 and 6 takes 26. The bitmap's width loses its
  // fraction before the margins are added.
  return static_cast<int16_t>(static_cast<int32_t>(pImage->GetWidth()) + rStyle.m_ImageLeftMargin[Graphic] +
                              rStyle.m_ImageRightMargin[Graphic]);
}

}  // namespace

// Constructing this static object is what registers the style type with the asset pool.
tMLStyle::tType tMLStyle::m_Type;
// Reads the other way round from its name: true means that the shared set-up has still to run. The
// first style constructed calls Init, which turns it false. Being constinit, it has its value
// before any constructor runs, even for a style built during start-up.
constinit bool tMLStyle::m_Initalized = true;
constinit bool tMLStyle::m_sEnableCentre = true;
constinit tMLBitmap* tMLStyle::m_pQuickNavCornerSprites[SHORTCUT_MAX] = {};

tMLStyle::tType::tType() : tQFAsset::tType(TypeID, "MLStyle") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tMLStyle::tType::DoCreate(const char* pName) {
  // The new style does not register itself here, because the Register argument is false.
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(pName, "", false, FACTORY_FRAMES, FACTORY_FPS);
}

// The member list gives plain starting values; the body then runs the setters, whose order matters
// because several of them read what earlier ones left.
tMLStyle::tMLStyle(const char* pName, const char* pBitmapName, bool Register, int32_t Frames, int32_t FPS)
    : tQFAsset(pName),
      m_Flags(0),
      m_NumStateSets(0),
      m_pSets(nullptr),
      m_AllowHighlight(false),
      m_pImages{},
      m_pSpecular(nullptr),
      m_ImageLeftMargin{},
      m_ImageRightMargin{},
      m_Height(0),
      m_Width(0),
      m_InitialWidth(-1),
      m_InitialHeight(-1),
      m_PadLeft(0),
      m_PadTop(0),
      m_PadWidth(0),
      m_PadHeight(0),
      m_MarginLeft(0),
      m_MarginTop(0),
      m_MarginWidth(0),
      m_MarginHeight(0),
      m_TotalHorizSpace(0),
      m_TotalVertSpace(0),
      m_TotalLeft(0),
      m_TotalTop(0),
      m_ShortCut(SHORTCUT_NONE),
      m_ShortCutAction(SHORTCUTACTION_NONE),
      m_ShortCutDistance(0),
      m_FirstCharWidth(0),
      m_FirstGapWidth(0),
      m_TextBlur(0),
      m_ShadowBlur(0),
      m_ShadowXOffset(0),
      m_ShadowYOffset(0),
      m_TextFormat(0),
      m_Justification{0},
      m_pMaterial(nullptr),
      m_LineSpacing(0),
      m_LineSpacingParagraph(0),
      m_LineHeight(-1),
      m_IgnoreContentsSize(false),
      m_BreakBefore(OPTIONALBREAK),
      m_Sounds(),
      m_TransitionDelay(0),
      m_TransitionSpeed(DEFAULT_SPEED),
      m_HighlightAnimSpeed(DEFAULT_SPEED),
      m_CheckedAnimSpeed(DEFAULT_SPEED),
      m_ScrollSpeed(1),
      m_pTransitionDelayFn(nullptr),
      m_pTransitionFn(nullptr),
      m_pAnim(nullptr),
      m_pHighlightAnim(nullptr),
      m_pCheckedAnim(nullptr),
      m_CentrePulse(false) {
  // Runs once for the whole program, with the first style.
  if (m_Initalized) Init();
  m_ScrollSpeed = 1;
  // Cleared before the setters below, since the minimum-size and multi-line settings are kept as
  // flags.
  m_Flags = 0;
  m_TextFormat = DEFAULT_TEXT_FORMAT;
  m_IgnoreContentsSize = false;
  m_TransitionDelay = 0;
  m_TransitionSpeed = m_HighlightAnimSpeed = m_CheckedAnimSpeed = DEFAULT_SPEED;
  // Must come before the two minimum-size calls, which measure this image.
  m_pImages[IMAGE_MAIN] = tMLBitmap::MakeOrFind(pBitmapName, Frames, FPS);
  SetMinWidthFromBitmap(true);
  SetMinHeightFromBitmap(true);
  // The sheen picture goes by the main image's name with "_Spec" added.
  if (pBitmapName && pBitmapName[0]) {
    char SpecName[FONT_PATH_SIZE];
    const int32_t Length = std::snprintf(SpecName, sizeof(SpecName), "%s%s", pBitmapName, SPECULAR_SUFFIX);
    // A name that was cut short by the buffer is not looked up, as it could match some other
    // bitmap. The reference found here goes back in the destructor.
    if (Length > 0 && Length < static_cast<int32_t>(sizeof(SpecName))) m_pSpecular = tQFBitmap::Find(SpecName);
  }
  m_InitialWidth = -1;
  m_InitialHeight = -1;
  SetLeft();
  SetTop();
  SetMargin(0);
  SetPadding(0);
  // Makes the table with its one set, so that later setters and queries have a set 0 to work on.
  SetNumSets(1);
  SetLineSpacing(0, 0);
  // Needs the default text format already in place, because it adds the single-line bit to it.
  SetMultiLine(false);
  m_LineHeight = -1;
  m_BreakBefore = OPTIONALBREAK;
  SetAlternateLines(false);
  m_AllowHighlight = false;
  // A style that isn't registered here can still be registered later through RegisterAsset.
  if (Register) RegisterAsset(pName);
  SetCheckableDefault(false);
  for (const tDefaultSound& rSound : s_DefaultSounds) SetSound(rSound.m_Sound, rSound.m_pName);
  m_ShortCut = SHORTCUT_NONE;
  m_ShortCutAction = SHORTCUTACTION_NONE;
}

tMLStyle::~tMLStyle() {
  // The sets go as one plain block. Their override bitmaps are not released, as SetOverrideBitmap
  // takes no reference for them.
  if (m_pSets) tXQMem::Release(m_pSets);
  m_pSets = nullptr;
  if (m_pSpecular) m_pSpecular->DecRef();
  m_pSpecular = nullptr;
  for (tMLBitmap*& rpImage : m_pImages) {
    if (rpImage) rpImage->DecRef();
    rpImage = nullptr;
  }
  // The references the animation and function setters took.
  SwapAnim(m_pAnim, nullptr);
  // Swapping in null releases the slot's animation and leaves the slot empty.
  SwapAnim(m_pHighlightAnim, nullptr);
  SwapAnim(m_pCheckedAnim, nullptr);
  if (m_pTransitionFn) m_pTransitionFn->DecRef();
  m_pTransitionFn = nullptr;
  if (m_pTransitionDelayFn) m_pTransitionDelayFn->DecRef();
  m_pTransitionDelayFn = nullptr;
}

// Shared set-up for the whole class, not for one style: it empties the corner sprites and creates
// the font-change function under its path.
void tMLStyle::Init() {
  for (tMLBitmap*& rpSprite : m_pQuickNavCornerSprites) rpSprite = nullptr;
  // Keeps later constructors from running this again.
  m_Initalized = false;
  tMLBaseControl::CreateFunction("//fn/FChangeFont", ChangeFont);
}

tMLStyle* tMLStyle::Find(const char* pName, bool Create) {
  // The lookup is limited to this type's ID, which is what allows the cast without a check.
  return static_cast<tMLStyle*>(tQFAssetPool::Find(pName, TypeID, Create));
}

// A name already in use is reported but doesn't stop the registration.
void tMLStyle::RegisterAsset(const char* pName) {
  if (tQFAsset* pExisting = tQFAssetPool::Find(pName, TypeID, false)) {
    QFFAILF("5;Style name '%s' already exists", pName);
    // The lookup returned a counted reference; it was needed only for the test.
    pExisting->DecRef();
  }
  tQFAssetPool::RegisterAsset(*this, pName);
  // A registered style counts one reference more than it did before the call.
  IncRef();
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------
const char* const tMLStyle::s_pShortCutNames[SHORTCUT_MAX] = {
    "none",          "lr",           "left",           "right",         "ud",
    "down",          "up",           "button1",        "button2",       "button3",
    "button4",       "button5",      "button6",        "button7",       "button8",
    "wing",          "wingleft",     "wingright",      "wingl",         "winglleft",
    "winglright",    "start",        "stop",           "lr2",           "left2",
    "right2",        "ud2",          "down2",          "up2",           "select",
    "back",          "stick",        "stick2",         "leftwings",     "rightwings",
    "answer1",       "answer2",      "answer3",        "answer4",       "analoguelr",
    "analogueleft",  "analogueright", "analogueud",    "analoguedown",  "analogueup",
    "analoguelr2",   "analogueleft2", "analogueright2", "analogueud2",  "analoguedown2",
    "analogueup2",   "analogueleft3", "analogueright3", "analoguedown3", "analogueup3",
};
// A name's position in the table above is its stored value, so the table and the enum must keep
// the same order. Counting from 0, "button1" is entry 7, "answer1" entry 35 and "analogueup3"
// entry 54, the last of 55. New shortcuts belong at the end, or existing data would change its
// meaning.
static_assert(tMLStyle::SHORTCUT_BUTTON1 == 7 && tMLStyle::SHORTCUT_ANSWER1 == 35 &&
                  tMLStyle::SHORTCUT_ANALOGUEUP3 == 54 && tMLStyle::SHORTCUT_MAX == 55,
              "shortcut values are stored in description files and tables");

// SetShortCutAction stores the index found here and compares it with the enum, so the order has to
// match. A missing entry would be a null pointer that FindName passes to strcasecmp.
const char* const tMLStyle::s_pShortCutActionNames[SHORTCUTACTION_MAX] = {
    "none", "area", "goto", "open", "next", "prev", "main", "mainclosemenus",
};

// The array is sized by the number of sound slots; a new slot needs its name here, otherwise its
// entry is null.
const char* const tMLStyle::m_SoundParams[SOUND_NUMTYPES] = {
    "OverSound", "PressSound", "ReleaseSound", "DragSound", "DropSound",
};

namespace {

// The index of pName among Count names (any case), or -1.
int32_t FindName(const char* const* ppNames, int32_t Count, const char* pName) {
  // A null name counts as not found, so the setters below return false for it.
  if (!pName) return -1;
  for (int32_t i = 0; i < Count; ++i)
    if (strcasecmp(ppNames[i], pName) == 0) return i;
  return -1;
}

}  // namespace

// An unknown name returns false and keeps the present shortcut; "none" is the way to clear it.
bool tMLStyle::SetShortCut(const char* pName) {
  const int32_t Found = FindName(s_pShortCutNames, SHORTCUT_MAX, pName);
  if (Found < 0) return false;
  m_ShortCut = static_cast<uint8_t>(Found);
  return true;
}

bool tMLStyle::SetShortCutAction(const char* pName) {
  const int32_t Found = FindName(s_pShortCutActionNames, SHORTCUTACTION_MAX, pName);
  if (Found < 0) return false;
  m_ShortCutAction = static_cast<uint8_t>(Found);
  // The area action also switches on the quick-navigation default. Choosing another action later
  // does not switch it off again.
  if (Found == SHORTCUTACTION_AREA) SetQuickNavDefault(true);
  return true;
}

// ---------------------------------------------------------------------------
// Sets
// ---------------------------------------------------------------------------
void tMLStyle::SetNumSets(int32_t Sets) {
  // Every query reads at least set 0.
  if (Sets < 1) Sets = 1;
  tSet* pNew = static_cast<tSet*>(
      tXQMem::Claim(static_cast<int32_t>(sizeof(tSet)) * Sets, XQMEM_NORMAL, __LINE__, "MLStyle sets"));
  // When the claim fails, the old table and count stay in use.
  if (!pNew) return;
  // All the new sets get defaults first, and the kept ones are then overwritten. Growing from 2
  // sets to 5 keeps sets 0 and 1 and leaves 2 to 4 at the defaults; shrinking drops the sets at
  // the end.
  for (int32_t i = 0; i < Sets; ++i) DefaultSet(pNew[i]);
  if (m_pSets) {
    const int32_t Kept = m_NumStateSets < Sets ? m_NumStateSets : Sets;
    std::memcpy(pNew, m_pSets, sizeof(tSet) * static_cast<size_t>(Kept));
    tXQMem::Release(m_pSets);
  }
  // The table has moved, so pointers obtained earlier from GetStateValue are no longer valid.
  m_pSets = pNew;
  m_NumStateSets = Sets;
}

// One loop serves the state setters: the member pointer names the field. ALL_SETS selects all sets
// and MAXSTATES all states, so one call can write a single cell, a row, a column or the whole
// table.
template <class T>
void tMLStyle::SetStateValue(T tState::*pField, T Value, int32_t State, int32_t StateSet) {
  // A state above MAXSTATES or a set outside -1 ... count-1 matches nothing.
  for (int32_t Set = 0; Set < m_NumStateSets; ++Set) {
    if (StateSet != ALL_SETS && StateSet != Set) continue;
    for (int32_t s = 0; s < MAXSTATES; ++s)
      if (State == MAXSTATES || State == s) m_pSets[Set].m_States[s].*pField = Value;
  }
}

void tMLStyle::SetColour(uint32_t Colour, int32_t State, int32_t StateSet) {
  SetStateValue(&tState::m_BGColour, Colour, State, StateSet);
}

void tMLStyle::SetFontColour(uint32_t Colour, int32_t State, int32_t StateSet) {
  SetStateValue(&tState::m_FGColour, Colour, State, StateSet);
}

void tMLStyle::SetImageColour(uint32_t Colour, int32_t State, int32_t StateSet) {
  SetStateValue(&tState::m_IMColour, Colour, State, StateSet);
}

void tMLStyle::SetImageLeftColour(uint32_t Colour, int32_t State, int32_t StateSet) {
  SetStateValue(&tState::m_ILColour, Colour, State, StateSet);
}

void tMLStyle::SetImageRightColour(uint32_t Colour, int32_t State, int32_t StateSet) {
  SetStateValue(&tState::m_IRColour, Colour, State, StateSet);
}

void tMLStyle::SetFirstCharColour(uint32_t Colour, int32_t State, int32_t StateSet) {
  SetStateValue(&tState::m_FirstCharColour, Colour, State, StateSet);
}

void tMLStyle::SetShadowColour(uint32_t Colour, int32_t State, int32_t StateSet) {
  SetStateValue(&tState::m_ShadowColour, Colour, State, StateSet);
}

void tMLStyle::SetSpecular(uint32_t Scale, int32_t State, int32_t StateSet) {
  SetStateValue(&tState::m_SpecularScale, Scale, State, StateSet);
}

// Both numbers are stored unchecked; GetFont brings them into the range of the font table when it
// reads them.
void tMLStyle::SetFont(int32_t Size, int32_t Style, int32_t State, int32_t StateSet) {
  SetStateValue(&tState::m_FontSize, Size, State, StateSet);
  SetStateValue(&tState::m_FontStyle, Style, State, StateSet);
}

// The override belongs to a set, not to a state. The pointer is stored without a reference, so the
// caller has to keep the bitmap alive while a set names it.
void tMLStyle::SetOverrideBitmap(tMLBitmap* pBitmap, int32_t StateSet) {
  for (int32_t Set = 0; Set < m_NumStateSets; ++Set)
    if (StateSet == ALL_SETS || StateSet == Set) m_pSets[Set].m_pOverrideBitmap = pBitmap;
}

// Gives direct write access to one cell. The pointer lasts until SetNumSets replaces the table,
// and a write through it updates nothing else.
uint32_t* tMLStyle::GetStateValue(tStateValueType Type, int32_t State, int32_t StateSet) {
  // Written by callers that asked for an unknown type; refilled every time.
  static uint32_t s_Dummy;
  // The lookup is shared with the const queries; the cast is allowed because this method is not
  // const and the table itself is writable.
  tState& r = const_cast<tState&>(GetState(State, StateSet));
  switch (Type) {
    case BGColour: return &r.m_BGColour;
    case FGColour: return &r.m_FGColour;
    // The font numbers are signed. Reading them through an unsigned pointer of the same width is
    // permitted, and the caller sees the same bits.
    case FontSize: return reinterpret_cast<uint32_t*>(&r.m_FontSize);
    case FontStyle: return reinterpret_cast<uint32_t*>(&r.m_FontStyle);
    case ILColour: return &r.m_ILColour;
    case IMColour: return &r.m_IMColour;
    case IRColour: return &r.m_IRColour;
    case SpecularScale: return &r.m_SpecularScale;
    case FirstCharColour: return &r.m_FirstCharColour;
    case ShadowColour: return &r.m_ShadowColour;
  }
  // The fallback is one variable shared by all styles, so it is reset here in case an earlier
  // caller wrote to it.
  s_Dummy = DUMMY_STATE_VALUE;
  return &s_Dummy;
}

// SizeChange moves up or down the size rows without altering the style.
tMLStyle::tFont* tMLStyle::GetFont(tMLState State, int32_t StateSet, int32_t SizeChange) const {
  // An empty table has no slot to clamp into.
  if (m_NumFontSizes <= 0 || m_NumFontStyles <= 0 || !s_ppFonts) return nullptr;
  const tState& r = GetState(State, StateSet);
  // Added in 64 bits so that an extreme size plus a change can't overflow before the clamp.
  const int64_t Row = static_cast<int64_t>(r.m_FontSize) + SizeChange;
  const int32_t Size = Row < 0 ? 0 : (Row >= m_NumFontSizes ? m_NumFontSizes - 1 : static_cast<int32_t>(Row));
  const int32_t Style = r.m_FontStyle < 0 ? 0 : (r.m_FontStyle >= m_NumFontStyles ? m_NumFontStyles - 1 : r.m_FontStyle);
  // The table runs size by size, with all the styles of one size together. With 3 sizes and 2
  // styles, a request for size 5, style 1 is clamped to row 2 and reads entry 2 * 2 + 1 = 5, the
  // last one.
  return s_ppFonts[Size * m_NumFontStyles + Style];
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------
void tMLStyle::UpdateTotals() {
  m_TotalHorizSpace = static_cast<int16_t>(m_MarginWidth + m_PadWidth);
  m_TotalVertSpace = static_cast<int16_t>(m_MarginHeight + m_PadHeight);
  m_TotalLeft = static_cast<int16_t>(m_MarginLeft + m_PadLeft);
  m_TotalTop = static_cast<int16_t>(m_MarginTop + m_PadTop);
}

// The stored width and height are the sums of two sides, not sizes of the control. Margins of 2,
// 3, 4 and 5 for left, top, right and bottom store left 2, width 6, top 3 and height 8.
void tMLStyle::SetMargin(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom) {
  m_MarginLeft = Left;
  m_MarginWidth = static_cast<int16_t>(Left + Right);
  m_MarginTop = Top;
  m_MarginHeight = static_cast<int16_t>(Top + Bottom);
  UpdateTotals();
}

// The caller gives the padding without side images, and their space is added here. Images set
// before this call are therefore counted, while SetGraphic adjusts the sums for images that change
// after it.
void tMLStyle::SetPadding(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom) {
  const int16_t PadLeft = static_cast<int16_t>(Left + SideSpace(*this, IMAGE_LEFT));
  const int16_t PadRight = static_cast<int16_t>(Right + SideSpace(*this, IMAGE_RIGHT));
  m_PadLeft = PadLeft;
  m_PadWidth = static_cast<int16_t>(PadLeft + PadRight);
  m_PadTop = Top;
  m_PadHeight = static_cast<int16_t>(Top + Bottom);
  UpdateTotals();
}

// An explicit width switches off the link to the bitmap; otherwise the next main image set through
// SetGraphic would overwrite it.
void tMLStyle::SetMinWidth(int16_t Width) {
  SetFlag(FLAG_MIN_WIDTH_FROM_BITMAP, false);
  m_Width = Width;
}

void tMLStyle::SetMinHeight(int16_t Height) {
  SetFlag(FLAG_MIN_HEIGHT_FROM_BITMAP, false);
  m_Height = Height;
}

void tMLStyle::SetMinWidthFromBitmap(bool On) {
  SetFlag(FLAG_MIN_WIDTH_FROM_BITMAP, On);
  // Switching the link off keeps the width last stored.
  if (!On) return;
  const float Width = m_pImages[IMAGE_MAIN] ? m_pImages[IMAGE_MAIN]->GetWidth() : 0.0f;
  // A missing image, or one less than a pixel wide, falls back to the default size scaled for the
  // screen. Other widths lose their fraction, so 36.7 becomes 36.
  m_Width = static_cast<int16_t>(Width < 1.0f ? tMLScreen::ScaleX(MIN_SIZE_WITHOUT_IMAGE) : static_cast<int32_t>(Width));
}

// Works like the width version, but scales the fallback by the vertical factor.
void tMLStyle::SetMinHeightFromBitmap(bool On) {
  SetFlag(FLAG_MIN_HEIGHT_FROM_BITMAP, On);
  if (!On) return;
  const float Height = m_pImages[IMAGE_MAIN] ? m_pImages[IMAGE_MAIN]->GetHeight() : 0.0f;
  m_Height =
      static_cast<int16_t>(Height < 1.0f ? tMLScreen::ScaleY(MIN_SIZE_WITHOUT_IMAGE) : static_cast<int32_t>(Height));
}

// The setting lives in two places, the flag and the text format's single-line bit, and both are
// changed together here.
void tMLStyle::SetMultiLine(bool On) {
  SetFlag(FLAG_MULTI_LINE, On);
  m_TextFormat = On ? (m_TextFormat & ~TEXTFORMAT_SINGLE_LINE) : (m_TextFormat | TEXTFORMAT_SINGLE_LINE);
}

// In single-line mode the bit is put back whatever the caller passes, so that the format can't
// contradict the flag. In multi-line mode the format is stored as given.
void tMLStyle::SetTextFormatting(uint32_t Format) {
  m_TextFormat = GetMultiLine() ? Format : (Format | TEXTFORMAT_SINGLE_LINE);
}

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------
namespace {

// Reads a decimal number (optional sign) at *ppText, limited to 16 bits,
// and moves *ppText past it; false when no digit is there.
bool ReadMargin(const char** ppText, int16_t* pValue) {
  const char* p = *ppText;
  bool Negative = false;
  if (*p == '-' || *p == '+') Negative = (*p++ == '-');
  // A sign without a digit after it fails, and neither the text position nor the value is changed.
  if (*p < '0' || *p > '9') return false;
  int32_t Value = 0;
  while (*p >= '0' && *p <= '9') {
    // Stops adding digits once the value has passed the 16-bit range, but the loop goes on to skip
    // the rest of the number. The largest result is 32767 * 10 + 9 = 327679, so the sum can't
    // overflow.
    if (Value < 0x8000) Value = Value * 10 + (*p - '0');
    ++p;
  }
  // Limits both signs to the same size: "-40000" reads as 40000, is cut to 32767 and comes out as
  // -32767.
  if (Value > 0x7FFF) Value = 0x7FFF;
  *pValue = static_cast<int16_t>(Negative ? -Value : Value);
  *ppText = p;
  return true;
}

// "left,right" after the comma: both margins, or the first only; a text
// that does not start with a number leaves both 0.
void ReadMargins(const char* pText, int16_t* pLeft, int16_t* pRight) {
  *pLeft = 0;
  *pRight = 0;
  while (*pText == ' ' || *pText == '\t') ++pText;
  // Without a first number the second is not tried, so ",6" after the comma gives two zero
  // margins.
  if (!ReadMargin(&pText, pLeft)) return;
  if (*pText != ',') return;
  ++pText;
  while (*pText == ' ' || *pText == '\t') ++pText;
  // The result can be ignored, because a failed read leaves the right margin at the 0 set above.
  ReadMargin(&pText, pRight);
}

}  // namespace

// Pulsing needs a hovered state, a side that allows it and a side that asks for it; the main image
// never pulses.
bool tMLStyle::GetPulsing(tGraphic Position, tMLState State) const {
  if (State != OVER && State != OVERC) return false;
  switch (Position) {
    case IMAGE_LEFT: return GetLeftPulseAllowed() && GetLeftPulse();
    case IMAGE_RIGHT: return GetRightPulseAllowed() && GetRightPulse();
    case IMAGE_CENTRE: return GetCentrePulseAllowed() && GetCentrePulse();
    default: return false;
  }
}

// Replaces one image and its margins and keeps the padding sums in step. A side path may carry a
// pulse mark and margins: "^arrow,4,6" loads "arrow" with margins 4 and 6 and makes it pulse. For
// the main image the whole text is the name, commas and marks included.
void tMLStyle::SetGraphic(const char* pPath, int32_t Position, int32_t Frames, int32_t FPS) {
  if (Position < IMAGE_MAIN || Position >= IMAGE_MAX) {
    QFFAIL("Invalid Position!");
    return;
  }
  const bool Side = Position == IMAGE_LEFT || Position == IMAGE_RIGHT || Position == IMAGE_CENTRE;
  // The name is read from a copy: the caller's text may be read only.
  char Name[FONT_PATH_SIZE] = "";
  const char* pName = pPath;
  int16_t LeftMargin = 0;
  int16_t RightMargin = 0;
  if (Side && pPath) {
    const char* pComma = std::strchr(pPath, ',');
    const size_t Length = pComma ? static_cast<size_t>(pComma - pPath) : std::strlen(pPath);
    // Leaves before any flag, image or margin has changed, so the style keeps its former picture.
    if (Length >= sizeof(Name)) {
      QFFAILF("5;Image path too long for a style: %.64s...", pPath);
      return;
    }
    std::memcpy(Name, pPath, Length);
    Name[Length] = '\0';
    // Without a comma both margins stay 0, which also clears those of the previous image.
    if (pComma) ReadMargins(pComma + 1, &LeftMargin, &RightMargin);
    pName = Name;
  }
  if (Side) {
    // '#' stops the side's pulse, '^' makes it pulse; either is skipped.
    bool Allowed = true;
    // Only a '^' turns the pulse on. A plain name does not turn an earlier pulse off, but the
    // allowed flag is rewritten on each call.
    bool Pulse = false;
    if (pName && pName[0] == '#') {
      Allowed = false;
      ++pName;
    } else if (pName && pName[0] == '^') {
      Pulse = true;
      ++pName;
    }
    switch (Position) {
      case IMAGE_LEFT:
        SetLeftPulseAllowed(Allowed);
        if (Pulse) SetLeftPulse(true);
        break;
      case IMAGE_RIGHT:
        SetRightPulseAllowed(Allowed);
        if (Pulse) SetRightPulse(true);
        break;
      default:
        SetCentrePulseAllowed(Allowed);
        if (Pulse) SetCentrePulse(true);
        break;
    }
  }
  // The old image's space must come out while its own margins are still stored, since they are
  // overwritten further down. Otherwise the padding would drift with each change of image.
  if (m_pImages[Position]) {
    const int16_t Space = SideSpace(*this, static_cast<tGraphic>(Position));
    if (Position == IMAGE_LEFT) m_PadLeft = static_cast<int16_t>(m_PadLeft - Space);
    // The left image counts in both the left padding and the width, the right image in the width
    // only. Centre and main images take no padding.
    if (Position == IMAGE_LEFT || Position == IMAGE_RIGHT) m_PadWidth = static_cast<int16_t>(m_PadWidth - Space);
    m_pImages[Position]->DecRef();
    m_pImages[Position] = nullptr;
  }
  if (pName && pName[0])
    m_pImages[Position] = tMLBitmap::MakeOrFind(pName, Frames, FPS);
  else if (Position == IMAGE_MAIN)
    m_pImages[Position] = tMLBitmap::MakeOrFind(pName ? pName : "", Frames, FPS);
  m_ImageLeftMargin[Position] = LeftMargin;
  m_ImageRightMargin[Position] = RightMargin;
  if (m_pImages[Position]) {
    // Now measured with the new image and margins. An image 16 wide with margins 4 and 6 on the
    // left adds 26 to both the left padding and the padding width.
    const int16_t Space = SideSpace(*this, static_cast<tGraphic>(Position));
    if (Position == IMAGE_LEFT) m_PadLeft = static_cast<int16_t>(m_PadLeft + Space);
    if (Position == IMAGE_LEFT || Position == IMAGE_RIGHT) m_PadWidth = static_cast<int16_t>(m_PadWidth + Space);
    if (Position == IMAGE_MAIN) {
      // The minimum size follows the new picture only while its flag is on; SetMinWidth and
      // SetMinHeight turn the flags off.
      if (GetMinWidthFromBitmap()) m_Width = static_cast<int16_t>(m_pImages[IMAGE_MAIN]->GetWidth());
      if (GetMinHeightFromBitmap()) m_Height = static_cast<int16_t>(m_pImages[IMAGE_MAIN]->GetHeight());
    }
  }
  UpdateTotals();
}

// Lends the pointer without a reference, and a later SetGraphic on the same position may release
// the bitmap. A null result can also mean that the position has no image.
tMLBitmap* tMLStyle::GetImage(int32_t Index) const {
  if (Index < 0 || Index >= IMAGE_MAX) {
    QFFAIL("Index out of range!");
    return nullptr;
  }
  return m_pImages[Index];
}

// ---------------------------------------------------------------------------
// Other setters
// ---------------------------------------------------------------------------
void tMLStyle::SetSound(tSound Sound, const char* pName) {
  if (Sound < 0 || Sound >= SOUND_NUMTYPES) return;
  // A null name clears the sound, and a longer name is cut to the slot. The name goes in as an
  // argument rather than as the format, so percent signs in it stay plain text.
  std::snprintf(m_Sounds[Sound], sizeof(m_Sounds[Sound]), "%s", pName ? pName : "");
}

// A slot owns one reference to its animation, and a null pAnim empties it. The destructor uses the
// same route to give the references back.
void tMLStyle::SwapAnim(tMLAnim*& rpSlot, tMLAnim* pAnim) {
  // The new reference first: the same animation set again stays alive.
  if (pAnim) pAnim->IncRef();
  if (rpSlot) rpSlot->DecRef();
  rpSlot = pAnim;
}

namespace {

// The function asset at the path (made empty when missing) in place of the
// slot's, whose reference goes back; null or "" empties the slot.
template <class F>
void SwapFunction(F*& rpSlot, const char* pName) {
  // The new function is fetched before the old one is released, so setting the same path again
  // can't destroy the asset in between. The reference from the lookup stays with the slot, and no
  // further IncRef is needed.
  F* pNew = (pName && pName[0]) ? F::FindOrCreate(pName) : nullptr;
  if (rpSlot) rpSlot->DecRef();
  rpSlot = pNew;
}

}  // namespace

void tMLStyle::SetTransitionFn(const char* pName) { SwapFunction(m_pTransitionFn, pName); }

void tMLStyle::SetTransitionDelayFn(const char* pName) { SwapFunction(m_pTransitionDelayFn, pName); }

// Multiplies two packed colours channel by channel, with 255 standing for one: white leaves the
// other colour unchanged and 0 clears a channel. The division rounds down, so 0x80 with 0x80 gives
// 16384 / 255 = 64, or 0x40. The position of the channels in the word doesn't matter as long as
// both colours use the same one.
uint32_t tMLStyle::Modulate(uint32_t Col1, uint32_t Col2) {
  uint32_t Result = 0;
  for (uint32_t Shift = 0; Shift < 32; Shift += 8) {
    const uint32_t Channel = ((Col1 >> Shift) & 0xFF) * ((Col2 >> Shift) & 0xFF) / 255;
    Result |= Channel << Shift;
  }
  return Result;
}

// ---------------------------------------------------------------------------
// The controls that use a style
// ---------------------------------------------------------------------------
void tMLStyle::UpdateControlsUsingStyle(tQFAssetGroup* pGroup) {
  if (!pGroup) return;
  tQFAssetIterator<tMLBaseControl> Controls(pGroup, true);
  while (tMLBaseControl* pCtrl = Controls.GetNext()) {
    // Compared by address: another style with equal settings doesn't count.
    if (pCtrl->GetStyle() != this) continue;
    const uint8_t FromStyle = pCtrl->GetFromStyle();
    // The bits tell which values a control took from its style. A value whose bit is clear belongs
    // to the control and is left alone.
    if (FromStyle & tMLBaseControl::FROMSTYLE_WIDTH) pCtrl->SetWidth(m_InitialWidth);
    if (FromStyle & tMLBaseControl::FROMSTYLE_HEIGHT) pCtrl->SetHeight(m_InitialHeight);
    if (FromStyle & tMLBaseControl::FROMSTYLE_LINEHEIGHT) pCtrl->SetLineHeight(m_LineHeight);
    if (FromStyle & tMLBaseControl::FROMSTYLE_BREAK) pCtrl->SetBreak(m_BreakBefore);
    if (FromStyle & tMLBaseControl::FROMSTYLE_CHECKABLE) pCtrl->SetCheckable(GetCheckableDefault());
  }
}

// ---------------------------------------------------------------------------
// Preview
// ---------------------------------------------------------------------------
void tMLStyle::PreviewLines(tPreviewLineFn pLine, void* pUser) const {
  char Line[256];
  auto Emit = [&](int Length) {
    // A negative length means that formatting failed, and the line is dropped. A line too long for
    // the buffer is still passed on, cut to 255 characters.
    if (Length >= 0) pLine(Line, 0.0f, pUser);
  };
  Emit(std::snprintf(Line, sizeof(Line), "Minimum Size\t(%d,%d)", m_Width, m_Height));
  Emit(std::snprintf(Line, sizeof(Line), "Default Size\t(%d,%d)", GetDefaultWidth(), GetDefaultHeight()));
  // The stored width and height are sums of both sides, so taking off the left or top part gives
  // the right and bottom padding. The side images' space is included.
  Emit(std::snprintf(Line, sizeof(Line), "Padding\tTL(%d,%d)\tBR(%d,%d)", m_PadLeft, m_PadTop,
                     m_PadWidth - m_PadLeft, m_PadHeight - m_PadTop));
  Emit(std::snprintf(Line, sizeof(Line), "Margin\tTL(%d,%d)\tBR(%d,%d)", m_MarginLeft, m_MarginTop,
                     m_MarginWidth - m_MarginLeft, m_MarginHeight - m_MarginTop));
  Emit(std::snprintf(Line, sizeof(Line), "Allow Highlight\t%d", m_AllowHighlight ? 1 : 0));
  Emit(std::snprintf(Line, sizeof(Line), "Multiline\t%d", GetMultiLine() ? 1 : 0));
  Emit(std::snprintf(Line, sizeof(Line), "Justification\t%x", m_Justification.m_Value));
  Emit(std::snprintf(Line, sizeof(Line), "Text Formatting\t%d", static_cast<int>(m_TextFormat)));
  Emit(std::snprintf(Line, sizeof(Line), "Linespace\t%d", m_LineSpacing));
  Emit(std::snprintf(Line, sizeof(Line), "LinespaceP\t%d", m_LineSpacingParagraph));
  for (int32_t Set = 0; Set < m_NumStateSets; ++Set) {
    const tState* s = m_pSets[Set].m_States;
    Emit(std::snprintf(Line, sizeof(Line), "Set %d", Set));
    // The states are listed by index here and in the lines below, not by a loop over MAXSTATES, so
    // a change in the number of states means changing these lines too.
    Emit(std::snprintf(Line, sizeof(Line), "FSize\t%d,%d,%d,%d,%d,%d,%d,%d", s[0].m_FontSize, s[1].m_FontSize,
                       s[2].m_FontSize, s[3].m_FontSize, s[4].m_FontSize, s[5].m_FontSize, s[6].m_FontSize,
                       s[7].m_FontSize));
    Emit(std::snprintf(Line, sizeof(Line), "FStyle\t%d,%d,%d,%d,%d,%d,%d,%d", s[0].m_FontStyle, s[1].m_FontStyle,
                       s[2].m_FontStyle, s[3].m_FontStyle, s[4].m_FontStyle, s[5].m_FontStyle, s[6].m_FontStyle,
                       s[7].m_FontStyle));
    Emit(std::snprintf(Line, sizeof(Line), "FCol\t%x,%x,%x,%x\n      \t%x,%x,%x,%x", s[0].m_FGColour,
                       s[1].m_FGColour, s[2].m_FGColour, s[3].m_FGColour, s[4].m_FGColour, s[5].m_FGColour,
                       s[6].m_FGColour, s[7].m_FGColour));
    Emit(std::snprintf(Line, sizeof(Line), "Colour\t%x,%x,%x,%x\n      \t%x,%x,%x,%x", s[0].m_BGColour,
                       s[1].m_BGColour, s[2].m_BGColour, s[3].m_BGColour, s[4].m_BGColour, s[5].m_BGColour,
                       s[6].m_BGColour, s[7].m_BGColour));
  }
}

// Measures the height of the preview, passing rY to the callback as its user pointer. A style with
// one set gives 10 general lines and 5 for the set, so rY grows by 15 * 12 = 180.
void tMLStyle::Preview(float&, float& rY) {
  // Walks the lines and advances rY by a line each; the text itself is drawn
  // once the asset browser draws previews.
  PreviewLines([](const char*, float, void* pUser) { *static_cast<float*>(pUser) += PREVIEW_LINE_HEIGHT; }, &rY);
}

#if ORBIAN_RELEASE_BUILD
// Undoes what SetPadding and SetGraphic add for side images. The width and height returned are the
// right and bottom padding alone, not sums. With padding 5 on both sides and a left image taking
// 16, the stored values are 21 and 26; this gives back 21 - 16 = 5 and 26 - 21 = 5.
void tMLStyle::GetPaddingLessEmbeddedImages(int16_t& rLeft, int16_t& rTop, int16_t& rWidth, int16_t& rHeight) const {
  int32_t Left = m_PadLeft;
  int32_t Width = m_PadWidth - m_PadLeft;
  rTop = m_PadTop;
  rHeight = static_cast<int16_t>(m_PadHeight - m_PadTop);
  // Worked out in 32 bits and narrowed only at the end.
  Left -= SideSpace(*this, IMAGE_LEFT);
  Width -= SideSpace(*this, IMAGE_RIGHT);
  rLeft = static_cast<int16_t>(Left);
  rWidth = static_cast<int16_t>(Width);
}
#endif
