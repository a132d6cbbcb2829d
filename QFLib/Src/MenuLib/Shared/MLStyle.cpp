// The style record: its type record, construction defaults, registration,
// the style sets and the layout setters that construction and controls use.
#include "MenuLib/MLStyle.h"

#include <cstdio>
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLScreen.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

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
// The type record's factory: one frame at 60 frames a second.
constexpr int32_t FACTORY_FRAMES = 1;
constexpr int32_t FACTORY_FPS = 60;

struct tDefaultSound {
  tMLStyle::tSound m_Sound;
  const char* m_pName;
};
constexpr tDefaultSound s_DefaultSounds[] = {
    {tMLStyle::SOUND_PRESS, "UI_GENERIC_PRESSED_1"}, {tMLStyle::SOUND_RELEASE, "UI_GENERIC_RELEASED_1"},
    {tMLStyle::SOUND_OVER, "UI_GENERIC_OVER_1"},     {tMLStyle::SOUND_DROP, "UI_GENERIC_DROP_1"},
    {tMLStyle::SOUND_DRAG, "UI_GENERIC_DRAG_1"},
};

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
  return static_cast<int16_t>(static_cast<int32_t>(pImage->GetWidth()) + rStyle.m_ImageLeftMargin[Graphic] +
                              rStyle.m_ImageRightMargin[Graphic]);
}

}  // namespace

tMLStyle::tType tMLStyle::m_Type;
constinit bool tMLStyle::m_Initalized = true;
constinit bool tMLStyle::m_sEnableCentre = true;
constinit tMLBitmap* tMLStyle::m_pQuickNavCornerSprites[SHORTCUT_MAX] = {};

tMLStyle::tType::tType() : tQFAsset::tType(TypeID, "MLStyle") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tMLStyle::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(pName, "", false, FACTORY_FRAMES, FACTORY_FPS);
}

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
      m_pCheckedAnim(nullptr) {
  if (m_Initalized) Init();
  m_ScrollSpeed = 1;
  m_Flags = 0;
  m_TextFormat = DEFAULT_TEXT_FORMAT;
  m_IgnoreContentsSize = false;
  m_TransitionDelay = 0;
  m_TransitionSpeed = m_HighlightAnimSpeed = m_CheckedAnimSpeed = DEFAULT_SPEED;
  m_pImages[IMAGE_MAIN] = tMLBitmap::MakeOrFind(pBitmapName, Frames, FPS);
  SetMinWidthFromBitmap(true);
  SetMinHeightFromBitmap(true);
  m_InitialWidth = -1;
  m_InitialHeight = -1;
  SetLeft();
  SetTop();
  SetMargin(0);
  SetPadding(0);
  SetNumSets(1);
  SetLineSpacing(0, 0);
  SetMultiLine(false);
  m_LineHeight = -1;
  m_BreakBefore = OPTIONALBREAK;
  SetAlternateLines(false);
  m_AllowHighlight = false;
  if (Register) RegisterAsset(pName);
  SetCheckableDefault(false);
  for (const tDefaultSound& rSound : s_DefaultSounds) SetSound(rSound.m_Sound, rSound.m_pName);
  m_ShortCut = SHORTCUT_NONE;
  m_ShortCutAction = SHORTCUTACTION_NONE;
}

tMLStyle::~tMLStyle() {
  if (m_pSets) tXQMem::Release(m_pSets);
  m_pSets = nullptr;
  if (m_pSpecular) m_pSpecular->DecRef();
  m_pSpecular = nullptr;
  for (tMLBitmap*& rpImage : m_pImages) {
    if (rpImage) rpImage->DecRef();
    rpImage = nullptr;
  }
}

void tMLStyle::Init() {
  for (tMLBitmap*& rpSprite : m_pQuickNavCornerSprites) rpSprite = nullptr;
  m_Initalized = false;
  tMLBaseControl::CreateFunction("//fn/FChangeFont", ChangeFont);
}

tMLStyle* tMLStyle::Find(const char* pName, bool Create) {
  return static_cast<tMLStyle*>(tQFAssetPool::Find(pName, TypeID, Create));
}

void tMLStyle::RegisterAsset(const char* pName) {
  if (tQFAsset* pExisting = tQFAssetPool::Find(pName, TypeID, false)) {
    QFFAILF("5;Style name '%s' already exists", pName);
    pExisting->DecRef();
  }
  tQFAssetPool::RegisterAsset(*this, pName);
  IncRef();
}

// ---------------------------------------------------------------------------
// Sets
// ---------------------------------------------------------------------------
void tMLStyle::SetNumSets(int32_t Sets) {
  if (Sets < 1) Sets = 1;
  tSet* pNew = static_cast<tSet*>(
      tXQMem::Claim(static_cast<int32_t>(sizeof(tSet)) * Sets, XQMEM_NORMAL, __LINE__, "MLStyle sets"));
  if (!pNew) return;
  for (int32_t i = 0; i < Sets; ++i) DefaultSet(pNew[i]);
  if (m_pSets) {
    const int32_t Kept = m_NumStateSets < Sets ? m_NumStateSets : Sets;
    std::memcpy(pNew, m_pSets, sizeof(tSet) * static_cast<size_t>(Kept));
    tXQMem::Release(m_pSets);
  }
  m_pSets = pNew;
  m_NumStateSets = Sets;
}

void tMLStyle::SetStateValue(uint32_t tState::*pField, uint32_t Value, int32_t State, int32_t StateSet) {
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

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------
void tMLStyle::UpdateTotals() {
  m_TotalHorizSpace = static_cast<int16_t>(m_MarginWidth + m_PadWidth);
  m_TotalVertSpace = static_cast<int16_t>(m_MarginHeight + m_PadHeight);
  m_TotalLeft = static_cast<int16_t>(m_MarginLeft + m_PadLeft);
  m_TotalTop = static_cast<int16_t>(m_MarginTop + m_PadTop);
}

void tMLStyle::SetMargin(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom) {
  m_MarginLeft = Left;
  m_MarginWidth = static_cast<int16_t>(Left + Right);
  m_MarginTop = Top;
  m_MarginHeight = static_cast<int16_t>(Top + Bottom);
  UpdateTotals();
}

void tMLStyle::SetPadding(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom) {
  const int16_t PadLeft = static_cast<int16_t>(Left + SideSpace(*this, IMAGE_LEFT));
  const int16_t PadRight = static_cast<int16_t>(Right + SideSpace(*this, IMAGE_RIGHT));
  m_PadLeft = PadLeft;
  m_PadWidth = static_cast<int16_t>(PadLeft + PadRight);
  m_PadTop = Top;
  m_PadHeight = static_cast<int16_t>(Top + Bottom);
  UpdateTotals();
}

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
  if (!On) return;
  const float Width = m_pImages[IMAGE_MAIN] ? m_pImages[IMAGE_MAIN]->GetWidth() : 0.0f;
  m_Width = static_cast<int16_t>(Width < 1.0f ? tMLScreen::ScaleX(MIN_SIZE_WITHOUT_IMAGE) : static_cast<int32_t>(Width));
}

void tMLStyle::SetMinHeightFromBitmap(bool On) {
  SetFlag(FLAG_MIN_HEIGHT_FROM_BITMAP, On);
  if (!On) return;
  const float Height = m_pImages[IMAGE_MAIN] ? m_pImages[IMAGE_MAIN]->GetHeight() : 0.0f;
  m_Height =
      static_cast<int16_t>(Height < 1.0f ? tMLScreen::ScaleY(MIN_SIZE_WITHOUT_IMAGE) : static_cast<int32_t>(Height));
}

void tMLStyle::SetMultiLine(bool On) {
  SetFlag(FLAG_MULTI_LINE, On);
  m_TextFormat = On ? (m_TextFormat & ~TEXTFORMAT_SINGLE_LINE) : (m_TextFormat | TEXTFORMAT_SINGLE_LINE);
}

void tMLStyle::SetTextFormatting(uint32_t Format) {
  m_TextFormat = GetMultiLine() ? Format : (Format | TEXTFORMAT_SINGLE_LINE);
}

// ---------------------------------------------------------------------------
// Single fields
// ---------------------------------------------------------------------------
tMLBitmap* tMLStyle::GetImage(int32_t Index) const {
  if (Index < 0 || Index >= IMAGE_MAX) {
    QFFAIL("Index out of range!");
    return nullptr;
  }
  return m_pImages[Index];
}

void tMLStyle::SetSound(tSound Sound, const char* pName) {
  if (Sound < 0 || Sound >= SOUND_NUMTYPES) return;
  std::snprintf(m_Sounds[Sound], sizeof(m_Sounds[Sound]), "%s", pName ? pName : "");
}

uint32_t tMLStyle::Modulate(uint32_t Col1, uint32_t Col2) {
  uint32_t Result = 0;
  for (uint32_t Shift = 0; Shift < 32; Shift += 8) {
    const uint32_t Channel = ((Col1 >> Shift) & 0xFF) * ((Col2 >> Shift) & 0xFF) / 255;
    Result |= Channel << Shift;
  }
  return Result;
}
