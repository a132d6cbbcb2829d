#include "Screen/ScreenMainMenu.h"

#include <strings.h>

#include <cstdio>

#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "FE/FERenderImage.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/BackgroundManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenUtil.h"
#include "Session/GameSession.h"
#include "Slideshow/Slideshow.h"
#include "XQMem/XQMem.h"

tScreenMainMenu::tProgressDS* tScreenMainMenu::m_pProgressDS = nullptr;
tMLScreen* tScreenMainMenu::m_pScreen = nullptr;
bool tScreenMainMenu::m_Focus = false;
uint32_t tScreenMainMenu::s_LastPlayedTutorialTime = 0;
const tMLBaseControl* tScreenMainMenu::m_pRight = nullptr;
uint32_t tScreenMainMenu::m_RightCol = 0;
qfvector tScreenMainMenu::m_RightTop(0.0f, 0.0f, 0.0f);
qfvector tScreenMainMenu::m_RightBot(0.0f, 0.0f, 0.0f);
uint32_t tScreenMainMenu::m_Modulate = 0xFFFFFFFF;
const char* const tScreenMainMenu::s_pTutorialControls[] = {"",          "c3quiz",    "c3quest",   "c3zantic",
                                                           "c3jigsaws", "c3squares", "c3sliders", nullptr};
#if ORBIAN_RELEASE_BUILD
uint32_t tScreenMainMenu::m_TitleLogo = 0;
tMLScreen* tScreenMainMenu::m_pTitleLogoScreen = nullptr;
#endif

namespace {

typedef tScreenMainMenu tMM;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

void DSSetInt(uint32_t ID, int32_t Value) {
  if (tMLDS* pDS = tMM::GetDataSource()) pDS->SetInteger(Id(ID), Value);
}

bool IsMenuPlatform() {
  tMLGlobalDS* pGlobal = tMenuLib::GetGlobalDS();
  return pGlobal && pGlobal->GetPlatform() == tMLGlobalDS::PLATFORM;
}

tTutorialManager* Tutorial() { return tSoundManager::GetTutorialManager(); }

void SetBackground(int32_t Series) {
  if (tBackgroundManager* pManager = tBackgroundManager::GetBackgroundManager()) pManager->SetBackgroundForSeries(Series);
}

// Menu coordinates of a point of the 2D plane: through the 2D 3D-projection
// matrix and the camera when one is set (the menus then draw in 3D), the
// point as it is otherwise.
qfvector ToMenuCoordinates(const qfvector& rPoint) {
  const msmatrix* pM = QF2D_Get3D();
  if (!pM) return rPoint;
  qfvector World;
  World.X = pM->m44[0][0] * rPoint.X + pM->m44[0][1] * rPoint.Y + pM->m44[0][2] * rPoint.Z + pM->m44[0][3];
  World.Y = pM->m44[1][0] * rPoint.X + pM->m44[1][1] * rPoint.Y + pM->m44[1][2] * rPoint.Z + pM->m44[1][3];
  World.Z = pM->m44[2][0] * rPoint.X + pM->m44[2][1] * rPoint.Y + pM->m44[2][2] * rPoint.Z + pM->m44[2][3];
  World.pad = 0.0f;
  qfvector Screen;
  QFCamera_WorldToScreen(&World, &Screen, nullptr);
  const float MenuHeight = MSScreen_IsWideScreen() ? 1080.0f : 1440.0f;
  return qfvector((Screen.X - 320.0f) * 1920.0f / 640.0f, (Screen.Y - 240.0f) * MenuHeight / 480.0f, 0.0f);
}

void SetStrip(tQF2DCoordCol* pOut, float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, float x2, float y2,
              uint32_t c2, float x3, float y3, uint32_t c3) {
  pOut[0] = {x0, y0, c0};
  pOut[1] = {x1, y1, c1};
  pOut[2] = {x2, y2, c2};
  pOut[3] = {x3, y3, c3};
}

// A colour modulated by another, channel by channel.
uint32_t Modulate(uint32_t a, uint32_t b) {
  uint32_t Out = 0;
  for (int32_t Shift = 0; Shift < 32; Shift += 8) {
    const uint32_t Channel = ((a >> Shift) & 0xFF) * ((b >> Shift) & 0xFF) / 255;
    Out |= Channel << Shift;
  }
  return Out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The progress table
// ---------------------------------------------------------------------------
tScreenMainMenu::tProgressDS::tProgressDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister), m_DisplayAllSeries(false), m_pOnDLC(nullptr) {
  typedef tQFVars::tVar tV;
  static const tQFVars::tVarCreationItem s_Vars[] = {{tV::TYPE_CONSTPSTRING, "SeriesName", ID_SNAM, 0},
                                                     {tV::TYPE_INTEGER, "SeriesProgress", ID_SPRO, 0},
                                                     {tV::TYPE_INTEGER, "SeriesColour", ID_SCOL, 0},
                                                     {tV::TYPE_INTEGER, "SeriesDiabled", ID_SDIS, 0},
                                                     {tV::TYPE_INTEGER, "OverallProgress", ID_OPRO, 0},
                                                     {tV::TYPE_INTEGER, "DisplayWiiOverlay", ID_DWII, 0},
                                                     {tV::TYPE_INTEGER, "AwardsVisible", ID_AWAR, 0},
                                                     {tV::TYPE_INTEGER, "DLCVisible", ID_DLCV, 0},
                                                     {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  m_pOnDLC = tMLBaseControl::CreateFunction("//func/OnDLC", OnDLC);
  QFASSERTF(m_pOnDLC, "8;Unable to allocate MLFunc %s", "//func/OnDLC");
  if (m_pOnDLC) m_pOnDLC->SetData(this);
}

void tScreenMainMenu::tProgressDS::OnDLC(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

int32_t tScreenMainMenu::tProgressDS::GetNumIndices(int32_t) {
  tDBPackage& rPackage = tDBPackage::Get();
  const int32_t Count = rPackage.GetSeriesCount();
  bool bAnyUnlocked = false;
  for (int32_t i = 0; i < Count && !bAnyUnlocked; ++i) {
    const tDBSeries* pSeries = rPackage.GetSeries(i);
    bAnyUnlocked = pSeries && rPackage.GetProgression().IsSeriesUnlocked(pSeries);
  }
  m_DisplayAllSeries = !bAnyUnlocked;
  return Count;
}

void tScreenMainMenu::tProgressDS::SetIndex(int32_t Index, tMLTableR*) {
  tDBPackage& rPackage = tDBPackage::Get();
  const tDBSeries* pSeries = rPackage.GetSeries(Index);
  if (!pSeries) return;
  const int32_t Count = rPackage.GetSeriesCount();
  SetString(Id(ID_SNAM), pSeries->GetName());
  SetInteger(Id(ID_SPRO), (Count - Index + 3) * 100 / (Count + 5));
  SetInteger(Id(ID_SCOL), static_cast<int32_t>(pSeries->GetPaletteColour(0)));
  SetInteger(Id(ID_SDIS), !rPackage.GetProgression().IsSeriesUnlocked(pSeries) && !m_DisplayAllSeries ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tScreenMainMenu::InitialisePreLoad() {
  // A second pre-load finds everything made.
  if (m_pProgressDS) return;
  m_pProgressDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tProgressDS(DS_PATH, true);
  tMLRenderFunc::Create(RENDER_RIGHT_PATH, RenderRightBar);
  tMLRenderFunc::Create(RENDER_LEFT_PATH, RenderLeftBar);
}

void tScreenMainMenu::InitialisePreScreenFunctions() {
#if ORBIAN_RELEASE_BUILD
  if (tMLRenderFunc* pFn = tMLRenderFunc::FindOrCreate(RENDER_FADE_PATH)) {
    pFn->SetFn(tFERenderImage::RenderImageFn);
    pFn->DecRef();
  }
#endif
}

void tScreenMainMenu::InitialisePostLoad() {
  m_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, MainMenuEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, MainMenuClose);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, MainMenuGainFocus);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, MainMenuLoseFocus);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, MainMenuUpdate);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_MOUSEHIGHLIGHT, MainMenuMouseHighlight);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE, MainMenuHighlightChange);
#if ORBIAN_RELEASE_BUILD
  // The shortcut bar's bottom padding follows the display's shape.  The
  // padding is set again from its own values without the room of the side
  // images, which SetPadding adds back.
  if (tMLStyle* pStyle = tMLStyle::Find("//menulib/main/shortcuts/navi_bkgd_bar", false)) {
    int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    pStyle->GetPaddingLessEmbeddedImages(Left, Top, Right, Bottom);
    pStyle->SetPadding(Left, Top, Right, MSScreen_IsWideScreen() ? 40 : 105);
    pStyle->DecRef();
  }
#endif
}

void tScreenMainMenu::ShowDLC(bool bShow) { DSSetInt(ID_DLCV, bShow ? 1 : 0); }

void tScreenMainMenu::ResetBand() {
  m_pRight = nullptr;
  m_RightCol = 0;
  m_RightTop = qfvector(0.0f, 0.0f, 0.0f);
  m_RightBot = qfvector(0.0f, 0.0f, 0.0f);
}

void tScreenMainMenu::Refresh() {
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tScreenMainMenu::SetMenuHighlight(const char* pName) {
  char Path[96];
  std::snprintf(Path, sizeof(Path), "//menulib/main/mainmenu/%s", pName);
  tMLBaseControl* pCtrl = tMLBaseControl::Find(Path, false);
  if (!pCtrl) return;
  if (tMLScreen* pScreen = pCtrl->GetScreen()) pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pCtrl, -1, true);
  pCtrl->DecRef();
}

void tScreenMainMenu::InsertTitleLogo() {
  tMLScreen* pLogo = tMLScreen::Find(LOGO_PATH, false);
  if (!pLogo) return;
  InsertLogoScreen(pLogo);
  pLogo->DecRef();
}

// The logo goes in under the main menu when the menu is open: at index 16 it
// would land on top of a short list, and every screen the menu then opens
// above itself (the series hub, the puzzle boxes) would have the orb and the
// game's name drawn over it.  The title screen puts it at its own index the
// same way, so the menu finds it beneath on a first arrival.
void tScreenMainMenu::InsertLogoScreen(tMLScreen* pLogo) {
  tMenuLib* pLib = tMenuLib::Get();
  if (pLib->GetScreenIndex(pLogo) >= 0) return;
  const int32_t MenuIndex = m_pScreen ? pLib->GetScreenIndex(m_pScreen) : -1;
  pLib->InsertScreen(pLogo, MenuIndex >= 0 && MenuIndex < LOGO_INDEX ? MenuIndex : LOGO_INDEX, false);
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------
void* tScreenMainMenu::MainMenuEnter(tMLScreen*, int32_t, void* p2, void*, void*) {
  const tMLHistory::tChangeScreenReason Reason = tMLHistory::GetChangeScreenReason();
  // The series plus one that the close handler answered (kept by the
  // history); nothing (or the history's "keeps none") on a fresh arrival.
  intptr_t Arg = reinterpret_cast<intptr_t>(p2);
  if (Arg < 0) Arg = 0;
  // Arriving from elsewhere highlights the quiz.
  if (Reason == tMLHistory::CHANGESCREEN_GOTO) SetMenuHighlight("c3quiz");
  // The title logo, held back in the release build while another screen is still going.
#if ORBIAN_RELEASE_BUILD
  tMLScreen* pTo = tMLHistory::GetChangeScreenTo();
  if (pTo && pTo != m_pScreen) {
    m_TitleLogo = QFSys_GetTime();
  } else {
    InsertTitleLogo();
  }
#else
  InsertTitleLogo();
#endif
  // One user drives the menus; the title music and the presence follow.
  tMain::Get().EnableMultiUserInput(false);
  if (tMusicManager* pMusic = tSoundManager::GetMusicManager()) pMusic->ForceTitleMusic(false);
  if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->SetPresence(0, tOrbianGame::PRESENCE_MENUS);
  // The background of the series the player came back from, or the home one.
  SetBackground(Arg == 0 ? HOME_BACKGROUND : static_cast<int32_t>(Arg - 1));
  // The profile and awards buttons' data.
  DSSetInt(ID_OPRO, 50);
  DSSetInt(ID_AWAR, 1);
  // Starter cards and downloaded episodes unlocked for the active profile.
  tDBPackage& rPackage = tDBPackage::Get();
  rPackage.GetProgression().UnlockZanticStarterCards();
  rPackage.GetProgression().CheckDLCEpisodesAreUnlocked();
  // The session is the menus' with the current user in it.
  if (tGameSession* pSession = tGameSession::Get()) {
    pSession->SetGameMode(tGameSession::Menus);
    pSession->AddParticipant(tMenuLib::GetCurrentUser(0));
  }
  // The play clock runs, and the frog walks the menus.
  rPackage.GetProgression().StartPlayTime();
  if (tMascot* pMascot = tMascot::GetMascot()) {
#if ORBIAN_RELEASE_BUILD
    pMascot->SetEnableAI(true, false);
#else
    pMascot->SetEnableAI(true);
#endif
    pMascot->SetPosition(tMascot::GetDefaultMascotPosition());
  }
  // Only on a fresh arrival, not on the way back.
  if (Reason == tMLHistory::CHANGESCREEN_GOTO || Reason == tMLHistory::CHANGESCREEN_NEXT) {
    rPackage.UpdateStringFormatting();
    tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
    tProfile* pProfile = pSave ? pSave->GetActiveProfile() : nullptr;
    tSoundManager::SetProfileLevels(pProfile);
    if (pProfile)
      QFScreen_SetGamma(tScreenGameOptions::RemapOptionValue("Video", "Gamma Range", pProfile->GetBrightness()), true);
    tMLScreen* pMenu = tMLScreen::Find("//menulib/main/mainmenu", false);
    QFASSERT(pMenu, "Screen Mainmenu not found");
    if (pMenu) {
      if (tMLBaseControl* pRoot = pMenu->GetRoot()) pRoot->ResetNonVisibleTransitions(true);
      pMenu->DecRef();
    }
  }
  // Pausing is allowed again, and no picture stays offered for tagging.
  tScreenGameOptions::EnablePause(true);
  tScreenGallery::UnregisterAllTaggableImages();
  return nullptr;
}

void* tScreenMainMenu::MainMenuClose(tMLScreen*, int32_t, void*, void*, void*) {
  tMenuLib* pLib = tMenuLib::Get();
  if (tMLScreen* pLogo = tMLScreen::Find(LOGO_PATH, false)) {
    if (pLib->GetScreenIndex(pLogo) >= 0) pLib->RemoveScreen(pLogo, nullptr);
    pLogo->DecRef();
  }
  Tutorial()->KillTutorial();
  if (tMascot* pMascot = tMascot::GetMascot()) {
    pMascot->SetEnableAI(false);
  }
  tBackgroundManager* pManager = tBackgroundManager::GetBackgroundManager();
  const int32_t Series = pManager ? pManager->GetBackgroundSeriesID() : HOME_BACKGROUND;
  return reinterpret_cast<void*>(static_cast<intptr_t>(Series + 1));
}

void* tScreenMainMenu::MainMenuGainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  tSlideshow::SetEnabled(true);
  if (Tutorial()->GetCurrentTutorial() != tTutorialManager::MAINMENU)
    Tutorial()->PrepareTutorial(tTutorialManager::MAINMENU, false);
  DSSetInt(ID_DWII, IsMenuPlatform() ? 1 : 0);
  Refresh();
  if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->CompletedGameSlotSelection();
  if (g_pLoadingManager) g_pLoadingManager->FileCacheFlush();
  m_Focus = true;
  return nullptr;
}

void* tScreenMainMenu::MainMenuLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  DSSetInt(ID_DWII, 0);
#if ORBIAN_RELEASE_BUILD
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME | tMLScreen::UPDATE_POSITIONONEFRAME);
#else
  Refresh();
#endif
  tSlideshow::SetEnabled(false);
  m_Focus = false;
  return nullptr;
}

void* tScreenMainMenu::MainMenuUpdate(tMLScreen*, int32_t, void*, void*, void*) {
#if ORBIAN_RELEASE_BUILD
  // The logo waits for the screen being changed to, at most a second.
  if (!m_pTitleLogoScreen) m_pTitleLogoScreen = tScreenUtil::FindScreen(LOGO_PATH);
  if (m_pTitleLogoScreen && tMenuLib::Get()->GetScreenIndex(m_pTitleLogoScreen) < 0) {
    const bool bWait = m_TitleLogo != 0 && tMLHistory::GetCurrentScreen() != m_pScreen &&
                       QFSys_GetTime() - m_TitleLogo <= LOGO_DELAY_MS;
    if (!bWait) {
      InsertLogoScreen(m_pTitleLogoScreen);
      m_TitleLogo = 0;
    }
  } else {
    m_TitleLogo = 0;
  }
#endif
  if (!m_Focus) return nullptr;
  tTutorialManager* pTM = Tutorial();
  // Only once the last segment finished and the next is ready.
  if (!pTM->GetCurrentSegmentFinished() || !pTM->GetNextSegmentReady()) return nullptr;
  // After the first segment, wait while the player keeps moving the highlight.
  const int32_t Progress = pTM->GetProgress();
  const uint32_t Now = QFSys_GetTime();
  if (Progress != 0 && Now - tMenuLib::Get()->GetLastHighlightChangeTime(0) <= TUTORIAL_WAIT_MS) return nullptr;
  // Play the next one.
  s_LastPlayedTutorialTime = Now;
  constexpr int32_t Entries = static_cast<int32_t>(sizeof(s_pTutorialControls) / sizeof(s_pTutorialControls[0])) - 1;
  if (Progress < 0 || Progress >= Entries) return nullptr;
  // Its control takes the highlight once the camera has settled.
  const char* pName = s_pTutorialControls[Progress];
  if (pName[0] != '\0') {
    tCursor* pCursor = GetUserCursor(0);
    if (pCursor && !pCursor->CameraAnimationFinished()) return nullptr;
    SetMenuHighlight(pName);
  }
  // And its narration.
  tScreenUtil::PlayNextTutorialSegment();
  return nullptr;
}

void* tScreenMainMenu::MainMenuMouseHighlight(tMLScreen*, int32_t, void* p2, void*, void*) {
  tMLBaseControl* pCtrl = static_cast<tMLBaseControl*>(p2);
  if (!pCtrl || !IsMenuPlatform()) return nullptr;
  if (pCtrl->GetStyle() && pCtrl->GetStyle()->GetMouseOnly()) return nullptr;
  tMLBaseControl* pFound = pCtrl;
  while (pFound && pFound->GetSelectFnParam() == 0) {
#if ORBIAN_RELEASE_BUILD
    // The fact panels' children pass their pointer to the panel's parent.
    if (strncasecmp(pFound->GetName(), "facts_", 6) == 0) {
      pFound = pFound->GetParent();
      continue;
    }
#endif
    pFound = pFound->GetParent();
  }
  if (!pFound) return nullptr;
  tMLGlobalDS* pGlobal = tMenuLib::GetGlobalDS();
  if (pGlobal && pGlobal->GetHighlight() == pFound->GetSelectFnParam()) return nullptr;
  return pFound;
}

void* tScreenMainMenu::MainMenuHighlightChange(tMLScreen*, int32_t, void* p2, void*, void*) {
  // The band is drawn at the checked item, and the select button acts on
  // the highlighted one: the item taking the highlight, by the buttons, the
  // pointer (a resting one too, as the player comes back from another
  // screen) or the narration, becomes the checked item of its group, so the
  // band always stands where the button acts.  A highlight given up over
  // empty space leaves the band where it was.
  tMLBaseControl* pCtrl = static_cast<tMLBaseControl*>(p2);
  if (pCtrl && pCtrl->GetCheckable() && pCtrl->GetRadioGroup() != 0 && !pCtrl->GetChecked()) pCtrl->Check();
  return nullptr;
}

// ---------------------------------------------------------------------------
// The highlight band
// ---------------------------------------------------------------------------
void tScreenMainMenu::RightBarStrip(float x0, float y0, float Width, float Height, uint32_t Colour,
                                    tQF2DCoordCol* pOut) {
  const float x1 = x0 + Width + BAND_LENGTH;
  const float y1 = y0 + Height;
  SetStrip(pOut, x0, y0, Colour, x1, y0, Colour, x0, y1, Colour, x1, y1, Colour);
}

void tScreenMainMenu::LeftBarStrips(float xR, float Width, float yT, float yB, const qfvector& rTop,
                                    const qfvector& rBot, uint32_t Colour, tBandStrips* pOut) {
  const uint32_t Clear = Colour & 0xFFFFFF00u;
  // From the panel's edge to the item band's left edge.
  SetStrip(pOut->m_Join, xR, rTop.Y, Colour, rTop.X, rTop.Y, Colour, xR, rBot.Y, Colour, rBot.X, rBot.Y, Colour);
  // Above the band: solid across the panel down to its top edge when the
  // top lies below the band, else a fade between the two to the right.
  if (yT > rTop.Y) {
    SetStrip(pOut->m_Above, xR, rTop.Y, Colour, xR - Width, rTop.Y, Colour, xR, yT, Colour, xR - Width, yT, Colour);
  } else {
    SetStrip(pOut->m_Above, xR, rTop.Y, Colour, xR + BAND_FADE, rTop.Y, Clear, xR, yT, Colour, xR + BAND_FADE, yT,
             Clear);
  }
  // Below, the same between the band's bottom and the panel's bottom edge.
  if (rBot.Y > yB) {
    SetStrip(pOut->m_Below, xR, yB, Colour, xR - Width, yB, Colour, xR, rBot.Y, Colour, xR - Width, rBot.Y, Colour);
  } else {
    SetStrip(pOut->m_Below, xR, yB, Colour, xR + BAND_FADE, yB, Clear, xR, rBot.Y, Colour, xR + BAND_FADE, rBot.Y,
             Clear);
  }
}

bool tScreenMainMenu::RenderRightBar(tMLBaseControl* pCtrl, uint32_t Colour, void*) {
  if (!pCtrl || !pCtrl->GetChecked() || !IsMenuPlatform() || pCtrl->GetScreen() != tMLHistory::GetCurrentScreen())
    return false;
  tMLStyle* pStyle = pCtrl->GetStyle();
  const float Left = pStyle ? pStyle->GetInternalLeft() : 0.0f;
  const float Top = pStyle ? pStyle->GetInternalTop() : 0.0f;
  const float x0 = static_cast<float>(tMLBaseControl::m_RenderOffsetX) - Left;
  const float y0 = static_cast<float>(tMLBaseControl::m_RenderOffsetY) - Top;
  const float Width = pCtrl->GetCurrentWidth();
  const float Height = pCtrl->GetCurrentHeight();
  // Drawn in the colour of the previous frame.
  tQF2DCoordCol Strip[4];
  RightBarStrip(x0, y0, Width, Height, m_RightCol, Strip);
  QF2D_PlotStrip(Strip, 4, QF2D_PLOTMODULATEALPHA);
  // Kept for the next frame's strip and for the pointer's hit test.
  m_pRight = pCtrl;
  m_RightTop = ToMenuCoordinates(qfvector(x0, y0, 0.0f));
  m_RightBot = ToMenuCoordinates(qfvector(x0, y0 + Height, 0.0f));
  // The colour the next frame draws with.
  m_RightCol = Modulate(pStyle ? pStyle->GetColour(pCtrl->GetRenderState(), 1) : 0xFFFFFFFF, Colour);
  return true;
}

bool tScreenMainMenu::RenderLeftBar(tMLBaseControl* pCtrl, uint32_t, void*) {
  if (!pCtrl || !IsMenuPlatform()) return true;
  if (!m_pRight) m_pRight = pCtrl;
  tMLStyle* pStyle = pCtrl->GetStyle();
  const float Left = pStyle ? pStyle->GetInternalLeft() : 0.0f;
  const float Top = pStyle ? pStyle->GetInternalTop() : 0.0f;
  const float Width = pCtrl->GetCurrentWidth();
  const float xR = Width + static_cast<float>(tMLBaseControl::m_RenderOffsetX) - Left;
  const float yT = static_cast<float>(tMLBaseControl::m_RenderOffsetY) - Top;
  const float yB = yT + pCtrl->GetCurrentHeight();
  tBandStrips Strips;
  LeftBarStrips(xR, Width, yT, yB, m_RightTop, m_RightBot, m_RightCol, &Strips);
  QF2D_PlotStrip(Strips.m_Join, 4, QF2D_PLOTMODULATEALPHA);
  QF2D_PlotStrip(Strips.m_Above, 4, QF2D_PLOTMODULATEALPHA);
  QF2D_PlotStrip(Strips.m_Below, 4, QF2D_PLOTMODULATEALPHA);
  return true;
}
