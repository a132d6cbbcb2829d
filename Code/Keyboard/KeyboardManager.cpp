/*
 * Runs the on-screen keyboard for entering a name, wrapping the textinput kit in the engine's
 * memory, files, drawing and input. The two resource files are requested first,
 * LoadKeyboardResources then builds the kit, InitKeyboard opens it, and ProcessKeyboard updates
 * and draws it every frame until Reset takes everything down. Entered text lives in the kit as
 * UTF-16 and is copied to m_KbText in the engine's encoding on opening and on OK. The kit's OK and
 * cancel events only leave a request in m_sCloseRequest, which the next pass through
 * UpdateKeyboard's closing step carries out.
 */
#include "Keyboard/KeyboardManager.h"

#include <cfloat>
#include <cstring>
#include <new>

#include "Cursor/Cursor.h"
#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "Platform/Layout.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "QFScreen/MSScreen.h"
#include "XQMem/XQMem.h"

// The pending close: -1 for none, 0 after a cancel, 1 after an OK.
int8_t tKeyboardManager::m_sCloseRequest = -1;
MEMAllocator tKeyboardManager::m_sAllocator1 = {};
MEMAllocator tKeyboardManager::m_sAllocator2 = {};
// CheckStringWidthAndSave measures through this pointer, so the measure can be exchanged without
// touching the trimming.
tKeyboardManager::tMeasureFn tKeyboardManager::s_pMeasureFn = tKeyboardManager::MeasureWithNameBar;

namespace {

typedef textinput::extend::memo::Manager tKit;

// The kit's text (UTF-16) in the engine's encoding, within Size bytes.
void EncodeUTF16(char* pOut, const char16_t* pText, int32_t Size) {
  static_assert(sizeof(char16_t) == sizeof(uint16_t), "UTF-16 units are 16 bits");
  QFFont_EncodeString(pOut, reinterpret_cast<const uint16_t*>(pText), Size);
}

// The kit's drawing on the engine's 2D: layout space (y up, 0 at the
// centre, 228 units to the top edge, 300 or 550 to a side) onto the 640 x 480
// 2D units, and its text in the profile name bar's font, so that a name
// looks and measures on the keys as it will in the bar.
class tEngineDrawSink : public textinput::DrawSink {
 public:
  void Rect(float X0, float Y0, float X1, float Y1, uint32_t Colour) override {
    // Layout y grows upwards and 2D y downwards, so the larger Y1 gives the top edge. At 4:3,
    // layout (150, 114) becomes (480, 120).
    const float L = ToX(X0), R = ToX(X1), T = ToY(Y1), B = ToY(Y0);
    const tQF2DCoordCol Quad[4] = {{L, T, Colour}, {R, T, Colour}, {L, B, Colour}, {R, B, Colour}};
    QF2D_PlotQuad(Quad, QF2D_PLOTMODULATEALPHA);
  }
  void Text(float X, float Y, float Height, const char16_t* pText, int32_t Units, uint32_t Colour) override {
    char Encoded[kTextBytes];
    if (!Encode(pText, Units, Encoded)) return;
    msfont* pFont = nullptr;
    const float Scale = FontScale(Height, &pFont);
    // Y is the middle of the line, while the font is plotted from its top, hence the half height.
    // A height of 19 at Y 0 is 20 units tall and starts at 230.
    const float Top = ToY(Y) - Height * kUnitsY * 0.5f;
    QFFont_PlotI(pFont, 0, Colour, Encoded, ToX(X), Top, nullptr, Scale, Scale);
  }
  float Measure(const char16_t* pText, int32_t Units, float Height) override {
    char Encoded[kTextBytes];
    if (!Encode(pText, Units, Encoded)) return 0.0f;
    msfont* pFont = nullptr;
    const float Scale = FontScale(Height, &pFont);
    qffontstyle Style;
    Style.pFont = pFont;
    Style.m_XTextScale = Scale;
    Style.m_YTextScale = Scale;
    // The width comes back in 2D units and is divided by the horizontal scale, since the kit
    // reckons in layout units.
    return QFFont_GetWidth(&Style, Encoded, nullptr) / UnitsX();
  }

 private:
  // Room for three bytes for each of the 64 units that Encode accepts, and the terminator.
  static constexpr int32_t kTextBytes = 3 * 64 + 1;
  static constexpr float kUnitsY = 240.0f / 228.0f;
  // 2D units per layout unit across: 320 of them span 300 (or, at 16:9, 412.5).
  static float UnitsX() {
    return QFSys_RestoreScreenAspect(QFSYS_SCREENASPECT_WIDESCREEN) ? 320.0f / 412.5f : 320.0f / 300.0f;
  }
  static float ToX(float X) { return 320.0f + X * UnitsX(); }
  static float ToY(float Y) { return 240.0f - Y * kUnitsY; }
  // Copies the run so that it can be terminated after Units characters, whatever follows it in the
  // kit's text. A run that is empty or longer than 64 units is refused whole, not cut; Text then
  // draws nothing and Measure gives 0.
  static bool Encode(const char16_t* pText, int32_t Units, char* pOut) {
    if (!pText || Units <= 0 || Units > 64) return false;
    uint16_t Run[65];
    for (int32_t i = 0; i < Units; ++i) Run[i] = pText[i];
    Run[Units] = 0;
    QFFont_EncodeString(pOut, Run, kTextBytes);
    return true;
  }
  // The name bar's font and the scale that gives it that height in 2D units.
  static float FontScale(float Height, msfont** ppFont) {
    *ppFont = nullptr;
    if (tMLStyle* pStyle = tMLStyle::Find(tKeyboardManager::NAME_BAR_STYLE, false)) {
      if (const tMLStyle::tFont* pFont = pStyle->GetFont(NORMAL, 0, 0)) *ppFont = pFont->m_pFont;
      pStyle->DecRef();
    }
    // Without the style, its font or a font height, 24 stands in, which also avoids a division by
    // zero. A layout height of 19 is 20 units, so a font 40 high gets the scale 0.5.
    const float FontHeight = *ppFont && (*ppFont)->Height ? static_cast<float>((*ppFont)->Height) : 24.0f;
    return Height * kUnitsY / FontHeight;
  }
};

tEngineDrawSink s_DrawSink;

}  // namespace

tKeyboardManager::tKeyboardManager()
    : m_bClosed(true),
      m_bInputCancelled(false),
      m_KbText(),
      m_awcInputBuffer(),
      m_Layout(PROFILE_LAYOUT),
      m_WideScreen(false),
      m_Release(0),
      m_Trigger(0),
      m_Hold(0),
      m_pHKBMgr(nullptr),
      m_pManager(nullptr),
      m_SaveData(),
      m_pResAccessor(nullptr),
      m_pArcResLink(nullptr),
      m_pResFont1(nullptr),
      m_pGothicLink(nullptr),
      m_pHIDMem(nullptr),
      m_pFileKbArc(nullptr),
      m_pFileBMPFont(nullptr),
#if ORBIAN_RELEASE_BUILD
      m_pBMPFontData(nullptr),
      m_BMPFontBytes(0),
#endif
      m_EventObserver(),
      m_Language(static_cast<tQFSysLanguage>(0)),
      m_Locality(static_cast<tQFSysLocality>(0)),
      m_UserIndex(0) {
  // The initial reset only sets values: it destroys nothing and does not call the menu library.
  Reset(true);
}

tKeyboardManager::~tKeyboardManager() = default;

tKeyboardManager* tKeyboardManager::Get() {
  static tKeyboardManager s_Keyboard;
  return &s_Keyboard;
}

tKeyboardManager* GetKeyboard() { return tKeyboardManager::Get(); }

// ---------------------------------------------------------------------------
// Memory of the kit
// ---------------------------------------------------------------------------
void* tKeyboardManager::Alloc4(MEMAllocator*, uint32_t Size) {
  return tXQMem::Claim(static_cast<int32_t>(Size), CLAIM_ALIGN4, __LINE__, "Keyboard_Alloc4");
}

void* tKeyboardManager::Alloc32(MEMAllocator*, uint32_t Size) {
  return tXQMem::Claim(static_cast<int32_t>(Size), CLAIM_ALIGN32, __LINE__, "Keyboard_Alloc32");
}

// Serves both allocators, as Alloc4 and Alloc32 claim from the same heap interface and differ only
// in alignment.
void tKeyboardManager::Free(MEMAllocator*, void* pBlock) { tXQMem::Release(pBlock); }

// For objects built by placement new in memory of the first allocator: the destructor is called by
// hand, the block given back and the caller's pointer cleared. An object from m_sAllocator2 must
// not be passed here.
template <typename T>
void tKeyboardManager::Destroy(T*& rpObject) {
  if (!rpObject) return;
  rpObject->~T();
  MEMFreeToAllocator(&m_sAllocator1, rpObject);
  rpObject = nullptr;
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
void tKeyboardManager::LoadResourceFiles() {
  tKeyboardManager* pKb = Get();
  if (!g_pLoadingManager) return;
#if ORBIAN_RELEASE_BUILD
  // Once either handle is held the files are not requested again until Reset has dropped them.
  if (pKb->m_pFileKbArc || pKb->m_pFileBMPFont) return;
  pKb->m_pFileKbArc = g_pLoadingManager->LoadFile(ARCHIVE_PATH, nullptr, nullptr, nullptr, nullptr);
  // The keyboard is passed along as the load's data, and LMInitialisePreLoad gets it back as
  // m_pLoadFnData.
  pKb->m_pFileBMPFont = g_pLoadingManager->LoadFileCustom(FONT_LOAD_NAME, nullptr, nullptr, LMInitialisePreLoad,
                                                          pKb, nullptr, nullptr);
#else
  // Queued on every call; a repeated request shares the cached load, and the
  // handle it replaces is dropped so that no reference is left behind.
  tLMFile* pArc = g_pLoadingManager->LoadFile(ARCHIVE_PATH, nullptr, nullptr, nullptr, nullptr);
  tLMFile* pFont = g_pLoadingManager->LoadFile(FONT_PATH, nullptr, nullptr, nullptr, nullptr);
  if (pKb->m_pFileKbArc) pKb->m_pFileKbArc->DecRef();
  if (pKb->m_pFileBMPFont) pKb->m_pFileBMPFont->DecRef();
  pKb->m_pFileKbArc = pArc;
  pKb->m_pFileBMPFont = pFont;
#endif
}

bool tKeyboardManager::BusyLoadingFiles() {
  const tKeyboardManager* pKb = Get();
  // False also covers files that were not requested, so it does not mean that they are ready;
  // LoadKeyboardResources asks IsReady itself.
  if (!pKb->m_pFileKbArc || !pKb->m_pFileBMPFont) return false;
  return pKb->m_pFileKbArc->IsPending() || pKb->m_pFileBMPFont->IsPending();
}

tLMFileResult tKeyboardManager::LMInitialisePreLoad(tLMCustomLoadParams& rParams) {
#if ORBIAN_RELEASE_BUILD
  tKeyboardManager* pKb = static_cast<tKeyboardManager*>(rParams.m_pLoadFnData);
  if (!pKb) return LM_RESULT_ERROR;
  void* pData = nullptr;
  const int32_t Bytes = QFFile_ReadAll(FONT_PATH, CLAIM_FONT, &pData, 0);
  // A failed read can still have left a block behind, which is released here because nothing else
  // would hold it.
  if (Bytes < 0 || !pData) {
    if (pData) tXQMem::Release(pData);
    return LM_RESULT_NO_FILE;
  }
  // The loader owns the block until the load completes; the file keeps no
  // copy (m_bReleaseData stays false) and Reset releases it.
  if (pKb->m_pBMPFontData) tXQMem::Release(pKb->m_pBMPFontData);
  pKb->m_pBMPFontData = pData;
  pKb->m_BMPFontBytes = static_cast<uint32_t>(Bytes);
  return LM_RESULT_LOADED;
#else
  (void)rParams;
  return LM_RESULT_ERROR;
#endif
}

const void* tKeyboardManager::GetFontData() const {
#if ORBIAN_RELEASE_BUILD
  return m_pBMPFontData;
#else
  return m_pFileBMPFont && m_pFileBMPFont->IsReady() ? m_pFileBMPFont->GetFileData() : nullptr;
#endif
}

// ---------------------------------------------------------------------------
// Building and opening
// ---------------------------------------------------------------------------
void tKeyboardManager::LoadKeyboardResources() {
  // An existing kit is kept, so calling this again is harmless until Reset.
  if (m_pManager) return;
  // The layout's allocators.
  static const MEMAllocatorFunc s_Funcs4 = {Alloc4, Free};
  static const MEMAllocatorFunc s_Funcs32 = {Alloc32, Free};
  // Both allocators must be filled in before the first MEMAllocFromAllocator below, as that is how
  // the kit's memory reaches Alloc4 and Alloc32.
  m_sAllocator1 = {&s_Funcs4, nullptr, 0, 0};
  m_sAllocator2 = {&s_Funcs32, nullptr, 0, 0};
  if (!m_pHIDMem) m_pHIDMem = tXQMem::Claim(static_cast<int32_t>(HID_WORK_SIZE), CLAIM_ALIGN32, __LINE__, __FILE__);
  m_pHKBMgr = textinput::input::HKBManager::GetInstance();
  // The memory is tested first, so Initialize is not called without it. A null m_pHKBMgr just
  // means that UpdateKeyboard skips this input and the pointer still works.
  if (!m_pHIDMem || !m_pHKBMgr->Initialize(m_pHIDMem, HID_WORK_SIZE)) m_pHKBMgr = nullptr;

  // Only when both files are ready.
  const bool bArcReady = m_pFileKbArc && m_pFileKbArc->IsReady();
  const bool bFontReady = m_pFileBMPFont && m_pFileBMPFont->IsReady();
  // When the files are not ready, or one of the four blocks is missing, m_pResAccessor stays as it
  // was, null after a Reset, and the kit is built with that.
  if (bArcReady && bFontReady) {
    void* pArc = MEMAllocFromAllocator(&m_sAllocator1, sizeof(lyt::ArcResourceLink));
    void* pAccessor = MEMAllocFromAllocator(&m_sAllocator1, sizeof(lyt::MultiArcResourceAccessor));
    void* pFont = MEMAllocFromAllocator(&m_sAllocator2, sizeof(lyt::ResFont));
    void* pLink = MEMAllocFromAllocator(&m_sAllocator1, sizeof(lyt::FontRefLink));
    // The four objects depend on one another, so they are built together or not at all; otherwise
    // the blocks that were obtained go back to the allocators they came from.
    if (pArc && pAccessor && pFont && pLink) {
      m_pArcResLink = new (pArc) lyt::ArcResourceLink();
      m_pArcResLink->Set(m_pFileKbArc->GetFileData(), static_cast<uint32_t>(m_pFileKbArc->GetFileDataBytes()), "arc");
      m_pResAccessor = new (pAccessor) lyt::MultiArcResourceAccessor();
      m_pResAccessor->Attach(m_pArcResLink);
      m_pResFont1 = new (pFont) lyt::ResFont();
#if ORBIAN_RELEASE_BUILD
      if (m_pBMPFontData) m_pResFont1->SetResource(m_pBMPFontData, m_BMPFontBytes);
#else
      m_pResFont1->SetResource(m_pFileBMPFont->GetFileData(), static_cast<uint32_t>(m_pFileBMPFont->GetFileDataBytes()));
#endif
      m_pGothicLink = new (pLink) lyt::FontRefLink();
      // The link ties the font's name to m_pResFont1, so the font must have its resource first and
      // must outlive the link; Reset destroys them in the reverse order.
      m_pGothicLink->Set("WiiBitmapFontType1.brfnt", m_pResFont1);
      m_pResAccessor->RegistFont(m_pGothicLink);
    } else {
      MEMFreeToAllocator(&m_sAllocator1, pArc);
      MEMFreeToAllocator(&m_sAllocator1, pAccessor);
      MEMFreeToAllocator(&m_sAllocator2, pFont);
      MEMFreeToAllocator(&m_sAllocator1, pLink);
    }
  }

  // The layout's allocator and the screen's aspect.
  lyt::Layout::SetAllocator(&m_sAllocator1);
  // Kept for FeedPointer, which has to map the cursor by the same aspect as the layout set here.
  m_WideScreen = QFSys_RestoreScreenAspect(QFSYS_SCREENASPECT_WIDESCREEN);
  textinput::SetWideLayout(m_WideScreen);
  textinput::SetDrawSink(&s_DrawSink);
  void* pKit = MEMAllocFromAllocator(&m_sAllocator1, sizeof(tKit));
  if (!pKit) return;
  m_pManager = new (pKit) tKit(&m_sAllocator1, m_pResAccessor, &m_EventObserver);
  if (!m_pManager->create()) {
    // Destroy also clears m_pManager, so the other methods treat the keyboard as absent and
    // IsClosed returns true.
    Destroy(m_pManager);
    return;
  }
  // The input mode, language and name length.
  m_pManager->setSecretInputMode(false);
  ChangeLanguage();
  m_pManager->limitStringLength(NAME_CHARACTERS);
  m_pManager->limitRowNum(1);
  // The keyboard's saved settings.
  m_SaveData = textinput::MemoSetting();
  m_SaveData.uRevisionAndType = 0x11;
  m_SaveData.uDictionary = 0;
  m_SaveData.uPredictOnOff = 0;
  m_SaveData.uSignPage = 0;
  m_SaveData.uKeitaiUpperCaseJP = 1;
  m_SaveData.uKeitaiInputMode = 2;
  m_SaveData.uQwertyABC = 1;
  m_SaveData.uNumLockOff = 0;
  m_SaveData.uReserve2 = 0;
  m_SaveData.uABCInputMode = 1;
  m_SaveData.uAIUInputMode = 0;
  m_SaveData.uReserve3 = 0;
  m_SaveData.uReserve4 = 0;
  // No title text.
  if (lyt::TextBox* pTitle = m_pManager->getInputForm()->FindTextBoxByName("T_title_text")) pTitle->SetString(u"");
}

void tKeyboardManager::ChangeLanguage() {
  // Called when the kit is built and again at every opening from the closed state, so a change of
  // language or locality takes effect the next time the keyboard opens.
  if (!m_pManager) return;
  using namespace textinput::extend::memo;
  m_pManager->setDestination(m_Locality == QFSYS_US || m_Locality == QFSYS_CA ? DESTINATION_US : DESTINATION_EU);
  Language Lang = LANGUAGE_UK;
  switch (m_Language) {
    case QFSYS_ENGLISH:
      // The locality matters to the language only for English: Canada gets the US destination
      // above but the UK language here.
      Lang = m_Locality == QFSYS_US ? LANGUAGE_USA : LANGUAGE_UK;
      break;
    case QFSYS_GERMAN:
      Lang = LANGUAGE_DE;
      break;
    case QFSYS_FRENCH:
      Lang = LANGUAGE_FR;
      break;
    case QFSYS_SPANISH:
      Lang = LANGUAGE_SP;
      break;
    case QFSYS_ITALIAN:
      Lang = LANGUAGE_IT;
      break;
    case QFSYS_JAPANESE:
      Lang = LANGUAGE_JP;
      break;
    case QFSYS_DANISH:
      Lang = LANGUAGE_NL;
      break;
    default:
      Lang = LANGUAGE_UK;
      break;
  }
  m_pManager->setLanguage(Lang);
}

namespace {

void ApplyLayout(tKit* pKit, int32_t Layout) {
  // Layouts 1 to 11 each have a configuration of their own; 0 and any other number take the
  // default one.
  switch (Layout) {
    case 1: pKit->configNumeric(); break;
    case 2: pKit->configNormalWithoutLineFeed(); break;
    case 3: pKit->configNormalBigTextWithoutLineFeed(); break;
    case 4: pKit->configOnlyQwertyWithoutLineFeedAndSign(); break;
    case 5: pKit->configOnlyQwertyBigTextWithoutLineFeedAndSign(); break;
    case 6: pKit->configNumericWithDot(); break;
    case 7: pKit->configNumericBigTextWithDot(); break;
    case 8: pKit->configNormalBigTextWithoutLineFeedWithSign(); break;
    case 9: pKit->configNumericWithSeparator(); break;
    case 10: pKit->configNormalWithoutLineFeedWithSign(); break;
    case 11: pKit->configPredictWithoutLineFeed(); break;
    default: pKit->configDefault(); break;
  }
}

}  // namespace

void tKeyboardManager::InitKeyboard() {
  m_bClosed = false;
  tMenuLib::Get()->SetIgnoreInput(true);
  // A keyboard that is open or still moving is not configured again; its text and settings stay as
  // they are.
  if (m_pManager && m_pManager->getState() == tKit::STATE_CLOSED) {
    ChangeLanguage();
    ApplyLayout(m_pManager, m_Layout);
    // CheckStringWidthAndSave may have left a lower limit from the last name, so the full length
    // is set again before the new text goes in.
    m_pManager->limitStringLength(NAME_CHARACTERS);
    m_pManager->limitRowNum(1);
    m_pManager->setSaveData(&m_SaveData);
    m_pManager->reflectSaveData();
    // The same call serves both ways: from the closed state it opens the keyboard, and in
    // CloseKeyboard, from the open state, it closes it.
    m_pManager->changeState(1);
    m_pManager->setWCString(m_awcInputBuffer);
    // m_KbText matches the starting text from the outset, which is also what it still holds after
    // a cancel.
    EncodeKitText();
  }
  m_UserIndex = 0;
}

bool tKeyboardManager::IsClosed() { return !m_pManager || m_pManager->getState() == tKit::STATE_CLOSED; }

void tKeyboardManager::ClearInputTextBuffer() {
  std::memset(m_KbText, 0, sizeof(m_KbText));
  std::memset(m_awcInputBuffer, 0, sizeof(m_awcInputBuffer));
}

void tKeyboardManager::EncodeKitText() {
  // Cleared first, so without a kit the text is empty and not left over.
  std::memset(m_KbText, 0, sizeof(m_KbText));
  if (m_pManager) EncodeUTF16(m_KbText, m_pManager->getWCString(), TEXT_SIZE);
}

// ---------------------------------------------------------------------------
// Every frame
// ---------------------------------------------------------------------------
void tKeyboardManager::ProcessKeyboard() {
  // Updating first lets the frame drawn show the input of the same frame.
  UpdateKeyboard();
  RenderKeyboard();
}

uint32_t tKeyboardManager::ButtonsFromHeld(const bool* pHeld) {
  static const struct {
    tQFInput::tIndex m_Index;
    uint32_t m_Bit;
  } s_Order[] = {
      {tQFInput::INDEX_LEFT, 0x0001},      {tQFInput::INDEX_RIGHT, 0x0002},    {tQFInput::INDEX_UP, 0x0008},
      {tQFInput::INDEX_DOWN, 0x0004},      {tQFInput::INDEX_BUTTON1, 0x0800},  {tQFInput::INDEX_BUTTON2, 0x0400},
      {tQFInput::INDEX_BUTTON5, 0x8000},   {tQFInput::INDEX_BUTTON3, 0x0200},  {tQFInput::INDEX_BUTTON4, 0x0100},
      {tQFInput::INDEX_WINGLEFT, 0x1000},  {tQFInput::INDEX_WINGRIGHT, 0x0010},
  };
  // One button at most is reported, the first held in the table's order: with left and BUTTON1
  // both held the result is 0x0001.
  for (const auto& rEntry : s_Order)
    if (pHeld[rEntry.m_Index]) return rEntry.m_Bit;
  return 0;
}

void tKeyboardManager::MapPointer(float X, float Y, float Width, float Height, bool bWide, float& rX, float& rY) {
  // At 16:9 the 640 units cover only part of the 550 to a side. With a width of 640, X 640 gives
  // 300 at 4:3 and 412.5 when wide, which agrees with the drawing's ToX.
  const float W = bWide ? Width * 4.0f / 3.0f : Width;
  rX = (X - 320.0f) / (W * 0.5f) * (bWide ? 550.0f : 300.0f);
  rY = 228.0f * (Y - 240.0f) / (Height * 0.5f);
}

void tKeyboardManager::FeedPointer() {
  tCursor* pCursor = GetUserCursor(0);
  const int32_t Port = pCursor ? pCursor->GetActiveUser() : -1;
  tQFInput::tUser* pUser = Port >= 0 ? tQFInput::Get()->GetUser(Port) : nullptr;
  const uint32_t PrevHeld = static_cast<uint32_t>(m_Hold);
  // Without a connected user, whatever was held is reported as released, so no key stays down, and
  // the pointer is put at FLT_MAX, far off the layout.
  if (!pUser || !pUser->IsInputConnected()) {
    m_Trigger = 0;
    m_Release = static_cast<int32_t>(PrevHeld);
    m_Hold = 0;
    m_pManager->updateInput(0, FLT_MAX, FLT_MAX, 0, 0, PrevHeld);
    return;
  }
  const tQFInput::tReadData* pRead = pUser->ReadInput();
  bool Held[tQFInput::NUM_INDICES] = {};
  for (int32_t i = 0; i < tQFInput::NUM_DIGITAL; ++i) Held[i] = pRead && pRead->m_AnalogueValues[i] > 0.5f;
  const uint32_t Buttons = ButtonsFromHeld(Held);
  // The exclusive or leaves the bits that changed; those held now were pressed and those held
  // before were released. Going from 0x0800 to 0x0001 triggers 0x0001 and releases 0x0800.
  m_Trigger = static_cast<int32_t>(Buttons & (PrevHeld ^ Buttons));
  m_Release = static_cast<int32_t>(PrevHeld & (PrevHeld ^ Buttons));
  m_Hold = static_cast<int32_t>(Buttons);
  pvector2d Pos;
  pCursor->GetCursorPosition(Pos);
  float X = 0.0f;
  float Y = 0.0f;
  MapPointer(Pos.X, Pos.Y, static_cast<float>(MSCamera_GetDisplayWidth()),
             static_cast<float>(MSCamera_GetDisplayHeight()), m_WideScreen, X, Y);
  // MapPointer's Y grows downwards like the screen's, so it is negated for the kit, whose y grows
  // upwards.
  m_pManager->updateInput(0, X, -Y, static_cast<uint32_t>(m_Trigger), static_cast<uint32_t>(m_Hold),
                          static_cast<uint32_t>(m_Release));
}

void tKeyboardManager::UpdateKeyboard() {
  if (!m_pManager) return;
  // The keyboard's frame.
  m_pManager->limitStringLength(NAME_CHARACTERS);
  if (m_pHKBMgr) m_pHKBMgr->Update();
  m_pManager->calc();
  // The pointer.
  FeedPointer();
  // The keys' input, and the entered text kept within its width.
  if (m_pHKBMgr) m_pManager->updateInput(m_pHKBMgr);
  CheckStringWidthAndSave();
  if (lyt::TextBox* pTitle = m_pManager->getInputForm()->FindTextBoxByName("T_title_text")) pTitle->SetString(u"");
  // A requested close.
  if (m_sCloseRequest != -1) {
    CloseKeyboard();
    // Only an OK takes over the entered text. The request is cleared after either answer, even if
    // CloseKeyboard found the keyboard not open and did nothing.
    if (m_sCloseRequest == 1) EncodeKitText();
    m_sCloseRequest = -1;
  }
  // Input returns to the menus once the keyboard closes.
  if (IsClosed()) tMenuLib::Get()->SetIgnoreInput(false);
}

float tKeyboardManager::MeasureWithNameBar(const char* pText) {
  tMLStyle* pStyle = tMLStyle::Find(NAME_BAR_STYLE, false);
  qffontstyle Style;
  if (pStyle) {
    if (const tMLStyle::tFont* pFont = pStyle->GetFont(NORMAL, 0, 0)) {
      Style.pFont = pFont->m_pFont;
      Style.m_XTextScale = pFont->m_XTextScale;
      Style.m_YTextScale = pFont->m_YTextScale;
    }
    // The font and scales have been copied out by now, so the reference from Find can go. If the
    // style was not found, the measure uses the default qffontstyle.
    pStyle->DecRef();
  }
  return QFFont_GetWidth(&Style, pText, nullptr);
}

void tKeyboardManager::CheckStringWidthAndSave() {
  if (!m_pManager) return;
  char Text[TEXT_SIZE] = {};
  EncodeUTF16(Text, m_pManager->getWCString(), TEXT_SIZE);
  // The byte offset of each character.
  int32_t Offsets[256];
  int32_t Count = 0;
  // A character can take several bytes, so the start of each is recorded and the text is cut only
  // at such a start.
  for (const char* p = Text; *p && Count < 256; p = QFFont_EncodeStringNextChar(p))
    Offsets[Count++] = static_cast<int32_t>(p - Text);
  int32_t Kept = Count;
  // Drops one character at a time from the end until the rest fits. With characters at offsets 0,
  // 1 and 3, the first cut writes the terminator at 3 and keeps two.
  while (Kept > 0 && s_pMeasureFn(Text) > NAME_BAR_WIDTH) {
    --Kept;
    Text[Offsets[Kept]] = '\0';
  }
  // A first character wider than the bar alone leaves no character: the
  // loop stops there instead of running past the start.
  if (Kept == 0 && Count > 0) QFFAIL("Issue with string char count");
  // The copy in Text was only for measuring. The kit itself is held to the number of characters
  // that fitted, and nothing is changed when all of them did.
  if (Kept < Count) {
    m_pManager->limitStringLength(Kept);
    m_pManager->reflectSaveData();
  }
}

void tKeyboardManager::RenderKeyboard() {
  if (m_bClosed || !m_pManager) return;
  m_pManager->draw();
  // The kit's drawing goes around the engine's own record of its render state, so these are marked
  // dirty to be set up anew.
  MSScreen_SetDirty();
  tTEV::SetDirty();
  tWIILightManager::SetDirty();
}

void tKeyboardManager::CloseKeyboard() {
  // Only a fully open keyboard is closed, so a second request while it is closing has no effect.
  if (!m_pManager || m_pManager->getState() != tKit::STATE_OPEN) return;
  m_pManager->setSaveData();
  // Copied into a member so that the player's settings outlast the close and return at the next
  // opening; Reset puts them back to a blank MemoSetting.
  m_SaveData = *m_pManager->getSaveData();
  m_pManager->changeState(1);
}

void tKeyboardManager::tEventObserver::onOK() {
  // Closing is left to UpdateKeyboard, after the kit has handled its input, and not done inside
  // the kit's own callback.
  m_sCloseRequest = 1;
  tKeyboardManager::Get()->m_bInputCancelled = false;
}

void tKeyboardManager::tEventObserver::onCancel() {
  m_sCloseRequest = 0;
  tKeyboardManager::Get()->m_bInputCancelled = true;
}

// ---------------------------------------------------------------------------
// Reset
// ---------------------------------------------------------------------------
void tKeyboardManager::Reset(bool Initial) {
  m_UserIndex = 0;
  m_bClosed = true;
  std::memset(m_KbText, 0, sizeof(m_KbText));
  std::memset(m_awcInputBuffer, 0, sizeof(m_awcInputBuffer));
  m_bInputCancelled = false;
  // Comes before m_pHIDMem is released below, because the manager was given that memory to work
  // in.
  if (m_pHKBMgr) m_pHKBMgr->Terminate();
  if (!Initial) {
    // The kit goes first, as it uses the accessor; then the link, the font it points to, the
    // accessor and the archive, the reverse of how they were built.
    Destroy(m_pManager);
    Destroy(m_pGothicLink);
    // This block came from m_sAllocator2, so it is destroyed by hand and not through Destroy.
    if (m_pResFont1) {
      m_pResFont1->~ResFont();
      MEMFreeToAllocator(&m_sAllocator2, m_pResFont1);
    }
    Destroy(m_pResAccessor);
    Destroy(m_pArcResLink);
    if (m_pHIDMem) tXQMem::Release(m_pHIDMem);
#if ORBIAN_RELEASE_BUILD
    // The font object that was set on this data is already gone at this point, and so is the
    // archive link that reads from m_pFileKbArc.
    if (m_pBMPFontData) tXQMem::Release(m_pBMPFontData);
    m_pBMPFontData = nullptr;
    m_BMPFontBytes = 0;
#endif
    if (m_pFileKbArc) m_pFileKbArc->DecRef();
    if (m_pFileBMPFont) m_pFileBMPFont->DecRef();
  }
  // Some of these were released above without being cleared, so setting them all to null keeps a
  // later LoadKeyboardResources or Reset from using them.
  m_pManager = nullptr;
  m_pGothicLink = nullptr;
  m_pResFont1 = nullptr;
  m_pResAccessor = nullptr;
  m_pArcResLink = nullptr;
  m_pHIDMem = nullptr;
  m_pHKBMgr = nullptr;
  m_SaveData = textinput::MemoSetting();
  m_WideScreen = false;
  m_Release = 0;
  m_Trigger = 0;
  m_Hold = 0;
  m_Layout = PROFILE_LAYOUT;
  m_pFileKbArc = nullptr;
  m_pFileBMPFont = nullptr;
  // The kit may have asked the menus to ignore input as it opened.
  if (!Initial) tMenuLib::Get()->SetIgnoreInput(false);
}
