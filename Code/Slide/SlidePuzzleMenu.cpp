/*
 * Ties the slider screen's open, per-frame, close and focus events to the slide puzzle manager,
 * which owns the boards. Entry unpacks a series and puzzle number, gives the manager the 3D
 * control, activates the board and then fills the HUD from it. Each update settles a pending exit
 * to the globe menu first, then the Restart entry, then runs the board and lastly shows its time.
 * The static flags carry state from one event to the next, so entry and exit have to leave them
 * matching what is registered.
 */
#include "Slide/SlidePuzzleMenu.h"

#include <strings.h>

#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Jigsaw/JigsawParticle.h"
#include "Main/LightsManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFText/QFText.h"
#include "Render/Render.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "SaveGame/ProfileShared.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Slide/SlideCamera.h"
#include "Slide/SlidePuzzle.h"
#include "Slide/SlidePuzzleMgr.h"
#include "XQMem/XQMem.h"

bool tSlidePuzzleMenu::m_bPaused = false;
bool tSlidePuzzleMenu::m_bDisplayingPuzzles = false;
// True while this class has its restart function registered with the options screen. Every
// register and unregister call here goes with a change of this flag, which keeps them in pairs.
bool tSlidePuzzleMenu::m_bResetOptDisplayed = false;
// True from the Back press towards the globe menu until the history step is made. Released buttons
// are swallowed meanwhile.
bool tSlidePuzzleMenu::m_bWaitingForScreenGrab = false;
tTestRender* tSlidePuzzleMenu::m_pRenderer = nullptr;
// Null until InitialisePostLoad() has run; the Restart entry is offered only when it is set.
tMLSelectFunc* tSlidePuzzleMenu::m_pResetFunc = nullptr;
tMLDS* tSlidePuzzleMenu::m_pSliderDS = nullptr;

namespace {
// Can be null, so the caller tests it before asking for a name.
tProfile* ActiveProfile() { return tOrbianSaveSystem::Get()->GetActiveProfile(); }
}  // namespace

tTestRender* tSlidePuzzleMenu::GetRenderer() {
  if (!m_pRenderer) {
    m_pRenderer = new tTestRender;
    m_pRenderer->Initialise(0, "stadium_10");
  }
  return m_pRenderer;
}

void tSlidePuzzleMenu::InitialisePreScreenFunctions() { tMLBaseControl::CreateFunction(HINT_FUNC_PATH, HintFunc); }

void tSlidePuzzleMenu::InitialisePreLoad() {
  // A second call leaves the existing data source and its variables alone.
  if (m_pSliderDS) return;
  m_pSliderDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(DS_PATH, true);
  // The list carries no count: the TYPE_INVALID row ends it, so new variables go above that row.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      // The prompt's text: the one screen file binds it in both builds.
      {tQFVars::tVar::TYPE_CONSTPSTRING, "StartText", ID_START_TEXT, 0},
      {tQFVars::tVar::TYPE_INTEGER, "Start", ID_START, 0},
      {tQFVars::tVar::TYPE_INTEGER, "Back", ID_BACK, 0},
      {tQFVars::tVar::TYPE_INTEGER, "Tips", ID_TIPS, 0},
      {tQFVars::tVar::TYPE_INTEGER, "TipsChecked", ID_TIPS_CHECKED, 0},
      {tQFVars::tVar::TYPE_INTEGER, "ShowShortcutBar", ID_SHORTCUT_BAR, 0},
      {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
  m_pSliderDS->CreateVarsFromList(s_Vars);
}

void tSlidePuzzleMenu::InitialisePostLoad() {
  tMLScreen* pScreen = tMLScreen::Find(SCREEN_PATH, false);
  // Called for its side effect: the first call builds the manager, which creates the boards and
  // registers their save data. It comes before the screen test, so the boards exist even when the
  // screen is not found.
  tSlidePuzzleMgr::Instance();
  if (pScreen) {
    // The screen tree keeps the screen alive.
    pScreen->DecRef();
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, SlidePuzzleEnter);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, SlidePuzzleUpdate);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, SlidePuzzleExit);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, SlidePuzzleLoseFocus);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, SlidePuzzleGainFocus);
  }
  m_pResetFunc = tMLBaseControl::CreateFunction(RESET_FUNC_PATH, tSlidePuzzleMgr::ResetFunc);
}

void tSlidePuzzleMenu::HintFunc(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  // The other actions sent to the button are ignored, so one press gives one hint request.
  if (Action == ACTION_MAINACTION) tSlidePuzzleMgr::Instance()->ShowHint(true);
}

// Runs each frame after the board's own update. The time is shown on every call with an active
// board, while the part below the finished test runs once per finish, guarded by the board's
// score-saved flag.
void tSlidePuzzleMenu::SetSlideHUDCurrentTime() {
  tSlidePuzzleMgr* pMgr = tSlidePuzzleMgr::Instance();
  tSlidePuzzle* pBoard = pMgr->GetActivePuzzle();
  if (!pBoard) return;
  tScreenPuzzleHUD::SetCurrentTime(0, pBoard->GetTotalPlayTime());
  if (!pBoard->IsPuzzleFinished() || pBoard->GetScoreSaved()) return;
  // Set before the index test, so a board without a valid series or number is not tried again on
  // the next frame.
  pBoard->SetScoreSaved(true);
  const int32_t Series = pMgr->GetActiveSeriesIndex(), Number = pMgr->GetActivePuzzleIndex();
  if (Series < 0 || Number < 0) return;
  tProfileShared* pShared = tOrbianSaveSystem::Get()->GetProfileShared();
  const uint32_t Time = pBoard->GetTotalPlayTime();
#if ORBIAN_RELEASE_BUILD
  const tProfileShared::tHighScore* pBest = pShared->GetSliderHighScore(uint32_t(Series), uint32_t(Number));
  // Compared before UpdateSliderHighScores() below, which may put this very time in the table. A
  // stored time of 0 counts as no entry. With a best of 90, a time of 85 is a new best, but 90 is
  // not, since a tie does not beat it.
  pBoard->SetNewHighScore(!pBest || pBest->Time == 0 || Time < pBest->Time);
#endif
  tProfile* pProfile = ActiveProfile();
  pShared->UpdateSliderHighScores(pProfile ? pProfile->GetPlayerName() : "", Time, uint32_t(Number), uint32_t(Series));
}

void* tSlidePuzzleMenu::SlidePuzzleEnter(tMLScreen*, int32_t Param, void*, void*, void*) {
  m_bPaused = false;
  tSlidePuzzleMgr* pMgr = tSlidePuzzleMgr::Instance();
#if ORBIAN_RELEASE_BUILD
  // Coming back from the gallery or the options finds the board still active, because
  // SlidePuzzleExit() skipped its clean-up on the way out. Running the set-up below would load the
  // resources and add the HUD and the light a second time.
  if (tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV) {
    tMLScreen* pPrev = tMLHistory::GetPrevScreen();
    if (pPrev && (pPrev == tScreenGallery::GetScreen() || pPrev == tScreenGameOptions::m_pScreen)) {
      tSlidePuzzle* pBoard = pMgr->GetActivePuzzle();
      if (pBoard && pBoard->GetState() == tSlidePuzzle::STATE_VIEWING_SCORE) GetSlideCamera()->ZoomToSlider();
      return nullptr;
    }
  }
#endif
  if (tMascot* pFrog = tMascot::GetMascot()) {
    pFrog->StopAIAndHide();
  }
  tOrbianGame::Get()->SetPresence(0, static_cast<tOrbianGame::tPresence>(PRESENCE_SLIDERS));
  const int32_t Series = tScreenSeriesSelect::SeriesFromParam(Param);
  const int32_t Number = tScreenSeriesSelect::PuzzleIndexFromParam(Param);
  tMLBaseControl* pControl = tMLBaseControl::Find(SLIDE_CONTROL_PATH, false);
  // The reference taken by Find() is dropped at once, and the pointer is used afterwards on the
  // strength of the menu tree's own hold on the control.
  if (pControl) pControl->DecRef();
  // The type is checked before the cast; a control of another type is treated as if there were
  // none, and the code below accepts null.
  tMLControl3* pSlideCtrl = pControl && pControl->GetCtrlType() == tMLBaseControl::CONTROL3 ? static_cast<tMLControl3*>(pControl) : nullptr;
  // Has to come before SetActivePuzzle(), which passes the stored control and node on to the
  // board.
  pMgr->SetWorldNode(pSlideCtrl);
  tQFBitmap* pBitmap = nullptr;
  int32_t ImageID = -1;
  tScreenPuzzleSelect::GetImageForSelectedPuzzle(&pBitmap, &ImageID);
  GetJigsawParticle()->LoadResources(pSlideCtrl ? pSlideCtrl->GetWorldNode() : nullptr);
  // With the reset argument true, a board that was left finished is restarted as it is activated.
  pMgr->SetActivePuzzle(Series, true, Number, pBitmap, ImageID);
  m_bDisplayingPuzzles = true;
  ShowNavBar(false);
  // Reads the active board and its indexes from the manager, so it follows the activation.
  SetSlideHUDInfo();
  tScreenPuzzleHUD::AddScreen();
  tScreenPuzzleHUD::ResetSwapScoreAnims();
  m_bResetOptDisplayed = false;
  m_bWaitingForScreenGrab = false;
#if ORBIAN_RELEASE_BUILD
  // Registers Restart at once for a board resumed part-way; for an untouched one
  // SlidePuzzleUpdate() does it when the board becomes modified.
  if (tSlidePuzzle* pBoard = pMgr->GetActivePuzzle())
    if (pBoard->GetModified() && !pBoard->ViewingHighScore() && m_pResetFunc) {
      tScreenGameOptions::RegisterRestartFunction(m_pResetFunc);
      m_bResetOptDisplayed = true;
    }
#endif
  GetLightsManager()->AddCustomLight(LIGHT_PATH, false, false, false);
#if ORBIAN_RELEASE_BUILD
  GetSlideCamera()->ResetCameraToDefaultPosition();
#endif
  return nullptr;
}

void* tSlidePuzzleMenu::SlidePuzzleUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  tMenuLib* pLib = tMenuLib::Get();
  tSlidePuzzleMgr* pMgr = tSlidePuzzleMgr::Instance();
  if (m_bWaitingForScreenGrab) {
    // Clears the buttons on each waiting frame, so that no second press acts while the exit is
    // pending.
    pLib->SetReleasedButtons(0, 0);
    // Both must be done before leaving: the particle resources have finished loading, and the
    // screen grab asked for below is no longer pending.
    if (GetJigsawParticle()->AreResourcesLoaded() && !tMain::Get().IsGrabScreenSet()) {
      m_bWaitingForScreenGrab = false;
      tScreenGlobeMenu::SetWaitingForGlobeTransition();
      tMLHistory::Prev(false, 1);
    }
  } else if ((pLib->GetReleasedButtons(0) & tQFInput::ACTION_BACK) && tScreenGlobeMenu::GetScreen() &&
             tMLHistory::GetPrevScreen() == tScreenGlobeMenu::GetScreen()) {
    // Back to the globe menu is delayed rather than done here. The grab is requested, the press is
    // swallowed, and the waiting branch above makes the history step on the next update at the
    // earliest.
    tMain::Get().SetGrabScreen();
    m_bWaitingForScreenGrab = true;
    pLib->SetReleasedButtons(0, 0);
  }
  tSlidePuzzle* pBoard = pMgr->GetActivePuzzle();
  // Restart makes sense only for a board that has been changed and is not showing its score. The
  // two branches below act only when this answer differs from what is registered, so nothing is
  // registered afresh each frame.
  const bool bOffer = pBoard && pBoard->GetModified() && !pBoard->ViewingHighScore();
  if (m_bResetOptDisplayed && !bOffer) {
    tScreenGameOptions::UnregisterRestartFunction();
    m_bResetOptDisplayed = false;
  } else if (!m_bResetOptDisplayed && bOffer && m_pResetFunc) {
    tScreenGameOptions::RegisterRestartFunction(m_pResetFunc);
    m_bResetOptDisplayed = true;
  }
  // The board runs before the HUD call, so the time shown is this frame's and a finish is noticed
  // in the same frame.
  pMgr->Update(m_bPaused);
  SetSlideHUDCurrentTime();
  return nullptr;
}

void* tSlidePuzzleMenu::SlidePuzzleExit(tMLScreen*, int32_t, void*, void*, void*) {
#if ORBIAN_RELEASE_BUILD
  // Stepping out to the gallery or the options keeps the board as it is.
  if (tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_GOTO) return nullptr;
#endif
  tSlidePuzzleMgr* pMgr = tSlidePuzzleMgr::Instance();
  GetJigsawParticle()->ReleaseResources();
  // Read while the board is still active: after SetActivePuzzle(-1, ...) there is none, and the
  // answer would be false and the save skipped.
  const bool bAltered = pMgr->ActivePuzzleAltered();
  if (m_bResetOptDisplayed) {
    tScreenGameOptions::UnregisterRestartFunction();
    tScreenGameOptions::SetPauseOnReconnection(false);
    m_bResetOptDisplayed = false;
  }
  tScreenPuzzleHUD::RemoveScreen();
  // A series of -1 selects no board: the current one is deactivated, without a state reset, and
  // the manager's indexes go back to -1.
  pMgr->SetActivePuzzle(-1, false, -1, nullptr, -1);
  m_bDisplayingPuzzles = false;
  if (bAltered) tOrbianSaveSystem::Get()->SaveProgress();
  GetLightsManager()->RemoveCustomLight();
  return nullptr;
}

// Pausing takes two steps: the flag is handed to the board at each update, while the timer is
// stopped here directly. SlidePuzzleGainFocus() undoes both.
void* tSlidePuzzleMenu::SlidePuzzleLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  m_bPaused = true;
  tSlidePuzzleMgr::Instance()->PauseTimer(true);
  return nullptr;
}

void* tSlidePuzzleMenu::SlidePuzzleGainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  m_bPaused = false;
  tSlidePuzzleMgr::Instance()->PauseTimer(false);
#if ORBIAN_RELEASE_BUILD
  tSlidePuzzle* pBoard = tSlidePuzzleMgr::Instance()->GetActivePuzzle();
  // A board still showing its score gets the camera's slider zoom again, as on the return path of
  // SlidePuzzleEnter().
  if (pBoard && pBoard->GetState() == tSlidePuzzle::STATE_VIEWING_SCORE) GetSlideCamera()->ZoomToSlider();
#endif
  return nullptr;
}
