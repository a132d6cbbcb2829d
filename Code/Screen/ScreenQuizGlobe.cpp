/*
 * Runs the globe view of a quiz through four handlers that InitialisePostLoad registers on the
 * screen. Opening stills the cursor, puts the shared globe screen into the screen stack and binds
 * the globe; the next handler starts a camera transition if one was requested. Each input pass
 * then updates the globe and gives Select and Back to a running transition. The globe screen
 * pointer and the bound flag record what opening obtained, so closing gives back just that, even
 * after an opening that got only part of the way.
 */
#include "Screen/ScreenQuizGlobe.h"

#include "Cursor/Cursor.h"
#include "FE/FETransition.h"
#include "Globe/GlobeMgr.h"
#include "Main/BackgroundManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "Messaging/MessageEntity.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenUtil.h"
#include "Util/ValueTypes.h"

tMLScreen* tScreenQuizGlobe::s_pScreen = nullptr;
tMLScreen* tScreenQuizGlobe::m_pGlobeScreen = nullptr;
bool tScreenQuizGlobe::m_bWaitingForGlobeTransition = false;
bool tScreenQuizGlobe::s_bGlobeBound = false;

namespace {

constexpr int32_t GRAB_PATH_SIZE = 128;
constexpr uint32_t TRANSITION_BUTTONS = tQFInput::ACTION_SELECT | tQFInput::ACTION_BACK;

void SetBackground(int32_t Series) {
  if (tBackgroundManager* pManager = tBackgroundManager::GetBackgroundManager()) pManager->SetBackgroundForSeries(Series);
}

}  // namespace

void tScreenQuizGlobe::InitialisePostLoad() {
  s_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  if (!s_pScreen) return;
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, GlobeMenuEnter);
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREENPOSTUPDATE, GlobeMenuTransition);
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, GlobeMenuUpdate);
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, GlobeMenuExit);
}

void* tScreenQuizGlobe::GlobeMenuEnter(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  // The mascot neither walks nor shows over the globe.
  if (tMascot* pMascot = tMascot::m_pGlobalMascot) {
    pMascot->StopAIAndHide();
  }

  // The globe screen, held until the quiz globe closes, goes under the
  // score widgets (or at the current screen's place without them).
  tMenuLib* pLib = tMenuLib::Get();
  // A pointer still held from an earlier opening skips the search and the insertion, so
  // GlobeMenuExit has just one reference to drop.
  if (!m_pGlobeScreen) {
    m_pGlobeScreen = tMLScreen::Find(GLOBE_SCREEN_PATH, false);
    QFASSERT(m_pGlobeScreen, "globe screen not found");
    if (m_pGlobeScreen) {
      const int32_t WidgetsIndex = pLib->GetScreenIndex(tScreenUtil::FindScreen(SCORE_WIDGETS_PATH));
      // A negative index selects the fallback. With the widgets at index 3 the globe screen is
      // inserted with index 2; without them the current screen's index is used.
      pLib->InsertScreen(m_pGlobeScreen, WidgetsIndex >= 0 ? WidgetsIndex - 1 : pLib->GetCurrentScreenIndex(), false);
    }
  }

  // The globe control's nodes.
  tQFWorldNode_Base* pAnimNode = nullptr;
  tQFWorldNode_Base* pWorldNode = nullptr;
  if (m_pGlobeScreen) tScreenGlobeMenu::FindGlobeControlNodes(&pAnimNode, &pWorldNode);
  const bool bHaveGlobe = pAnimNode && pWorldNode;

  // The main cursor holds still over the globe.
  tCursor* pCursor = GetUserCursor(0);
  if (pCursor) {
    pCursor->SetEnableMotion(false);
    pCursor->SetEnableTilt(0, false);
  }

  // The cursor enters the globe's view and the globe binds to the
  // control; without a control there is nothing to look at or to bind.
  if (bHaveGlobe) {
    pvector2d PlanePos;
    pvector CamDir;
    float CamHeight = 0.0f;
    tScreenGlobeMenu::GetCursorScreenEnterParams(pWorldNode, true, &PlanePos, &CamDir, &CamHeight);
    if (pCursor) pCursor->ScreenEnter(pScreen, PlanePos, CamDir, CamHeight, GLOBE_FOV);
    tGlobeMgr* pGlobe = tGlobeMgr::Instance();
    pGlobe->Initialise(pAnimNode, pWorldNode, true, true, false, true);
    pGlobe->SetCurrentFilter(1, true);
    s_bGlobeBound = true;
  }

  // The series' globe background.
  SetBackground(GLOBE_BACKGROUND_SERIES);
  return nullptr;
}

void* tScreenQuizGlobe::GlobeMenuTransition(tMLScreen*, int32_t, void*, void*, void*) {
  if (!m_bWaitingForGlobeTransition) return nullptr;
  char GrabPath[GRAB_PATH_SIZE] = "";
  tMain::Get().GetGrabScreenAssetPath(GrabPath, GRAB_PATH_SIZE);
  tGlobeMgr::Instance()->SetGlobeLocationToHome();
  g_FETransition.RestorePreviousCameraHeight(false);
  g_FETransition.BeginTransition(tQuizEngine::SCREEN_HOME, tQuizEngine::SCREEN_QUIZ_GLOBE, nullptr, GrabPath, nullptr,
                                 static_cast<const tDBEpisode*>(nullptr), nullptr);
  // Cleared once the transition has begun, so later runs of this handler return at the top instead
  // of starting it again.
  m_bWaitingForGlobeTransition = false;
  return nullptr;
}

void* tScreenQuizGlobe::GlobeMenuUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  tGlobeMgr::Instance()->UpdateGlobe(false, true);
  if (g_FETransition.IsTransitioning()) {
    tMenuLib* pLib = tMenuLib::Get();
    const uint32_t Released = pLib->GetReleasedButtons(0);
    if (Released & TRANSITION_BUTTONS) {
      // Select and Back belong to the transition while it runs: nothing
      // else on the screens sees them.
      tTelegram Msg(0, 0, Msg_ReleasedButtons, nullptr);
      g_FETransition.HandleMessage(Msg);
      // The buttons are read again after HandleMessage, so a change made there is not overwritten.
      // Only the two transition bits are cleared: if Select and some other button are released
      // together, the other one stays set.
      pLib->SetReleasedButtons(0, pLib->GetReleasedButtons(0) & ~TRANSITION_BUTTONS);
    }
  }
  return nullptr;
}

void* tScreenQuizGlobe::GlobeMenuExit(tMLScreen*, int32_t, void*, void*, void*) {
  if (tCursor* pCursor = GetUserCursor(0)) {
    pCursor->SetEnableMotion(true);
    pCursor->SetEnableTilt(0, true);
    pCursor->ResetCursorScale();
  }
  if (s_bGlobeBound) {
    tGlobeMgr::Instance()->Release(!g_FETransition.GetDoNotRemoveOrbianWindow());
    s_bGlobeBound = false;
  }
  tQuizEngine* pEngine = tQuizEngine::Instance();
  SetBackground(pEngine->GetSeriesIndex());
  if (m_pGlobeScreen) {
    // The screen leaves the stack while the reference is still held; clearing the pointer
    // afterwards makes the next opening search and insert again.
    tMenuLib::Get()->RemoveScreen(m_pGlobeScreen, nullptr);
    m_pGlobeScreen->DecRef();
    m_pGlobeScreen = nullptr;
  }
  // Going to an options screen during a running quiz returns null in place of CloseAnswer's
  // result. The clean-up above has run by then, so coming back relies on GlobeMenuEnter to set
  // everything up again.
  if (pEngine->isQuizRunning() && tScreenUtil::IsOptionsScreen(tMLHistory::GetChangeScreenTo())) return nullptr;
  return tScreenUtil::CloseAnswer();
}
