// The camera transition's states and legs.  A leg into a window flies the
// main cursor's camera from the globe to where the window (placed on the
// globe's surface once the globe is centred) fills the view; a leg out of
// one places the camera there and returns it to the globe screen's view.
// The window's video box follows the projected window as the camera flies,
// and the leg's end changes to the screen the window becomes.
#include "FE/FETransition.h"

#include <cmath>
#include <cstring>

#include "Audio/QuizSound.h"
#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "FE/FEUtil.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "Main/BackgroundManager.h"
#include "Main/Main.h"
#include "QF2D/QF2DTypes.h"
#include "QFBitmap/QFBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSScreenRecord.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenQuizGlobe.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Util/Util.h"
#include "XQMem/XQMem.h"

tFETransition g_FETransition;

namespace {

// While set, the entry points that begin, update, query or message the transition report to this
// observer and leave the state machine alone.
tFETransitionObserver* s_pObserver = nullptr;
// The screen a leg's end asked the menu library for: the transition counts
// as running until the change is made (or dropped for another), so that a
// caller waiting for the leg goes on only once that screen has entered.
tMLScreen* s_pLandedOn = nullptr;
// The camera height a leg out of a window returns to: the globe screen's
// entry, which runs while the camera returns, clamps the cursor's height to
// its screen's bounds and leaves the placing to the return.
float s_fReturnHeight = -1.0f;
// Replaces the globe manager as the source of the window's place in TakeWindowTowards; null means
// the globe is asked.
tFETransition::tWindowPosFn s_pWindowPosFn = nullptr;

constexpr const char* EPISODE_SCREEN = "//MenuLib/Main/episode";
constexpr const char* QUESTION_SCREEN = "//MenuLib/Main/quiz_standard";
constexpr const char* SLIDER_SCREEN = "//MenuLib/Main/slider";
constexpr const char* JIGSAW_SCREEN = "//MenuLib/Main/jigsaw";
constexpr int32_t HOME_BACK_SCREENS = 3;
// The share of the way in over which the box grows to the window's size.
constexpr float BOX_GROW_END = 0.9f;
constexpr float BOX_START_SCALE = 0.75f;
constexpr float NARROW_ASPECT = 0.75f;
// On the way out, the globe starts turning before this share of the way.
constexpr float GLOBE_TURN_BEFORE = 0.3f;

// Copies a path bounded; a longer one is cut (reported).  Null: empty.
void CopyPath(char* pDest, const char* pSrc) {
  // Terminated first, so that a null source leaves an empty string. The destination must hold
  // ASSET_PATH_SIZE bytes.
  pDest[0] = '\0';
  if (!pSrc) return;
  const size_t Length = std::strlen(pSrc);
  QFASSERT(Length < static_cast<size_t>(tFETransition::ASSET_PATH_SIZE), "4;Window asset path too long: cut");
  const size_t Kept = Length < static_cast<size_t>(tFETransition::ASSET_PATH_SIZE) ? Length
                                                                                    : tFETransition::ASSET_PATH_SIZE - 1;
  std::memcpy(pDest, pSrc, Kept);
  pDest[Kept] = '\0';
}

// May answer null, so callers test the cursor before they use it.
tCursor* MainCursor() { return GetUserCursor(0); }

pvector Normalised(const pvector& v) {
  pvector r(v);
  r.Normalise();
  return r;
}

// The states hold no data of their own, so one shared instance of each is enough; everything that
// changes lives in the tFETransition passed in. Entering this one ends a transition, because
// EnterIdle clears the globe flag and the window paths.
class tIdle : public tState<tFETransition> {
 public:
  static tIdle* Instance() {
    static tIdle s_Instance;
    return &s_Instance;
  }
  const char* Descrip() override { return "Idling State"; }
  bool OnMessage(tFETransition*, tTelegram&) override { return false; }
  void Enter(tFETransition* p) override { p->EnterIdle(); }
  void Execute(tFETransition*) override {}
  void Exit(tFETransition*) override {}
};

// Turns the globe to the destination episodes before the camera moves; used when a transition
// starts on the quiz globe.
class tPreMoveGlobeTransition : public tState<tFETransition> {
 public:
  static tPreMoveGlobeTransition* Instance() {
    static tPreMoveGlobeTransition s_Instance;
    return &s_Instance;
  }
  const char* Descrip() override { return "Pre move globe transition"; }
  bool OnMessage(tFETransition*, tTelegram&) override { return false; }
  void Enter(tFETransition* p) override { p->EnterPreMove(); }
  void Execute(tFETransition* p) override { p->ExecutePreMove(); }
  void Exit(tFETransition*) override {}
};

// Runs a camera leg in either direction. The first step is made on entry, the others once per
// update, until EndLeg picks the next state.
class tMoveToWindow : public tState<tFETransition> {
 public:
  static tMoveToWindow* Instance() {
    static tMoveToWindow s_Instance;
    return &s_Instance;
  }
  const char* Descrip() override { return "MoveToWindow"; }
  bool OnMessage(tFETransition*, tTelegram&) override { return false; }
  void Enter(tFETransition* p) override { p->EnterMoveToWindow(); }
  void Execute(tFETransition* p) override { p->StepMoveToWindow(); }
  void Exit(tFETransition*) override {}
};

// Sits between the two legs of a trip that passes over the quiz globe: the camera is already out,
// and the way in waits for the globe to finish turning.
class tGlobeRotate : public tState<tFETransition> {
 public:
  static tGlobeRotate* Instance() {
    static tGlobeRotate s_Instance;
    return &s_Instance;
  }
  const char* Descrip() override { return "GlobeRotate"; }
  bool OnMessage(tFETransition*, tTelegram&) override { return false; }
  void Enter(tFETransition*) override {}
  void Execute(tFETransition* p) override { p->ExecuteGlobeRotate(); }
  void Exit(tFETransition*) override {}
};

}  // namespace

tFETransition::tFETransition() = default;
tFETransition::~tFETransition() = default;

void tFETransition::SetObserverForTest(tFETransitionObserver* pObserver) { s_pObserver = pObserver; }
tFETransitionObserver* tFETransition::GetObserverForTest() { return s_pObserver; }
void tFETransition::SetWindowPosSourceForTest(tWindowPosFn pFn) { s_pWindowPosFn = pFn; }

// The machine is made on the first call and kept afterwards, so a repeated call only drops back to
// idle, which also clears the window paths.
void tFETransition::ClaimStateMachine() {
  if (!m_pStateMachine)
    m_pStateMachine = new (XQMEM_NORMAL, __LINE__, __FILE__) tStateMachine<tFETransition>(this);
  m_pStateMachine->ChangeState(tIdle::Instance());
}

void tFETransition::Initialise() { ClaimStateMachine(); }

bool tFETransition::GetDoNotRemoveOrbianWindow() {
  if (s_pObserver) return s_pObserver->KeepsLocationWindow();
  return m_ShowImageInfo.m_bNeedToRemoveGlobeLocationScreen;
}

bool tFETransition::HandleMessage(tTelegram& Msg) {
  if (s_pObserver) {
    s_pObserver->Received(Msg.m_Msg);
    return true;
  }
  return m_pStateMachine && m_pStateMachine->HandleMessage(Msg);
}

// The screen a leg ended on is up: the location window the leg kept goes.
void tFETransition::ScreenEnterAfterTransition() {
  if (s_pObserver) {
    s_pObserver->ScreenEntered();
    return;
  }
  // The flag is raised by GotoEpisodeScreenToViewVideo and lowered here, so the globe's window is
  // released once for each landing on the episode screen.
  if (!m_ShowImageInfo.m_bNeedToRemoveGlobeLocationScreen) return;
  tGlobeMgr::Instance()->Release(true);
  m_ShowImageInfo.m_bNeedToRemoveGlobeLocationScreen = false;
}

void tFETransition::Update() {
  if (s_pObserver || !m_pStateMachine) return;
  m_pStateMachine->Update();
}

const char* tFETransition::GetStateDescription() const {
  return m_pStateMachine && m_pStateMachine->CurrentState() ? m_pStateMachine->CurrentState()->Descrip() : "";
}

bool tFETransition::IsTransitioning() {
  if (s_pObserver) return s_pObserver->Transitioning();
  if (!m_pStateMachine || !m_pStateMachine->CurrentState()) return false;
  if (!m_pStateMachine->IsState(tIdle::Instance())) return true;
  // Idle alone is not enough: the screen change asked for in EndLeg may still be waiting. Once the
  // menu library no longer names that screen as its target, the wait is over and the pointer is
  // forgotten.
  if (s_pLandedOn && tMenuLib::GetGoToScreen() != s_pLandedOn) s_pLandedOn = nullptr;
  return s_pLandedOn != nullptr;
}

bool tFETransition::IsGlobeTransitionInProgress() {
  if (s_pObserver) return s_pObserver->GlobeTransitionInProgress();
  return m_bGlobeTransition;
}

bool tFETransition::IsWindowAssetPathSet() { return m_bWindowAssetPathSet; }
const char* tFETransition::GetWindowAssetPath() { return m_WindowAssetPath; }
const tDBEpisode* tFETransition::GetStartEPisode() { return m_pStartEpisode; }
const tDBEpisode* const* tFETransition::GetEpisodePointers(int32_t* pCount) const {
  if (pCount) *pCount = m_NumEpisodes;
  return m_pEpisodes;
}
void tFETransition::SetReturnToQuizAssetPath(const char* pPath) { CopyPath(m_ReturnToQuizAssetPath, pPath); }

// The episode list, the start episode and the return path are kept; BeginTransition overwrites
// them.
void tFETransition::ResetAfterTransition() {
  m_ShowImageInfo.m_pEpisode = nullptr;
  m_WindowAssetPath[0] = '\0';
  m_WindowAssetPath2[0] = '\0';
  m_bWindowAssetPathSet = false;
}

void tFETransition::CancelTransition() {
  // Without this, IsTransitioning would go on answering true until the pending screen change was
  // done.
  s_pLandedOn = nullptr;
  if (m_pStateMachine) m_pStateMachine->ChangeState(tIdle::Instance());
  m_pStartEpisode = nullptr;
}

void tFETransition::BeginTransition(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2,
                                    const tDBEpisode* pStartEpisode, const tDBEpisode* pEndEpisode,
                                    tSoundEntity* pNarration) {
  // The list may live on the stack because the other overload copies the pointers out of it. A
  // null end episode becomes an empty list.
  const tDBEpisode* List[1] = {pEndEpisode};
  BeginTransition(From, To, pWindowPath1, pWindowPath2, pStartEpisode, List, pEndEpisode ? 1 : 0, pNarration);
}

void tFETransition::BeginTransition(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2,
                                    const tDBEpisode* pStartEpisode, const tDBEpisode* const* ppEpisodes,
                                    int32_t NumEpisodes, tSoundEntity* pNarration) {
  if (s_pObserver) {
    s_pObserver->Began(From, To, pWindowPath1, pWindowPath2);
    m_pStartEpisode = pStartEpisode;
    return;
  }
  m_pNarrationEntity = pNarration;
  // A trip with a globe screen at either end takes one leg. Any other trip takes two: from the
  // episode screen to the quiz, the first leg flies out to the quiz globe and m_NextDest keeps the
  // quiz for the second, which EndLeg takes up.
  if (IsGlobeScreen(From) || IsGlobeScreen(To)) {
    m_CurrentDest = To;
    m_NextDest = SCREEN_NONE;
  } else {
    m_CurrentDest = SCREEN_QUIZ_GLOBE;
    m_NextDest = To;
  }
  m_pStartEpisode = pStartEpisode;
  if (!ppEpisodes || NumEpisodes < 0) NumEpisodes = 0;
  QFASSERTF(NumEpisodes <= MAX_EPISODES, "4;Too many destination episodes (%d), 8 kept", static_cast<int>(NumEpisodes));
  // Entries past the count are set to null, so no pointer of an earlier trip survives. With ten
  // episodes given, the first eight are kept.
  m_NumEpisodes = NumEpisodes < MAX_EPISODES ? NumEpisodes : MAX_EPISODES;
  for (int32_t i = 0; i < MAX_EPISODES; ++i) m_pEpisodes[i] = i < m_NumEpisodes ? ppEpisodes[i] : nullptr;

  // The flag follows the pointer and not the text, so an empty path that is not null still counts
  // as set.
  m_bWindowAssetPathSet = pWindowPath1 != nullptr;
  CopyPath(m_WindowAssetPath, pWindowPath1);
  CopyPath(m_WindowAssetPath2, pWindowPath2);
  // Cleared for every trip, so SetReturnToQuizAssetPath has to be called after BeginTransition to
  // have an effect.
  m_ReturnToQuizAssetPath[0] = '\0';
  tGlobeMgr::Instance()->SetWindowAssetPath2(m_WindowAssetPath2);
  // Only a single destination can be handed to the episode screen; with several, no episode is
  // chosen.
  m_ShowImageInfo.m_pEpisode = m_NumEpisodes == 1 ? m_pEpisodes[0] : nullptr;

  // From the quiz globe with episodes to show, the globe turns first and ExecutePreMove starts the
  // camera leg later. In the other cases the leg starts at once, towards the window if the trip
  // starts on a globe screen and out of it if not.
  if (From == SCREEN_QUIZ_GLOBE && m_NumEpisodes > 0 && m_pStateMachine)
    m_pStateMachine->ChangeState(tPreMoveGlobeTransition::Instance());
  else
    BeginGlobeToWindowTransition(IsGlobeScreen(From), From);
}

// Records the window's place, size and viewing distance for the later way out, which no longer
// asks the globe. On failure the earlier record stays as it was.
bool tFETransition::TakeWindowTowards(pvector* pvPos, float* pfWidth, float* pfHeight, const pvector& vDir) {
  const bool bHave = s_pWindowPosFn ? s_pWindowPosFn(pvPos, pfWidth, pfHeight)
                                    : tGlobeMgr::Instance()->GetWindowPosOnceCentred(pvPos, pfWidth, pfHeight);
  if (!bHave) return false;
  m_PrevWindowInfo.m_vPos = *pvPos;
  m_PrevWindowInfo.m_fWidth = *pfWidth;
  m_PrevWindowInfo.m_fHeight = *pfHeight;
  m_PrevWindowInfo.m_vCamDir = vDir;
  m_PrevWindowInfo.m_fWindowCamDist = tFEUtil::CalcShowImageCameraDist(*pfWidth, *pfHeight);
  const tCursor* pCursor = MainCursor();
  // The height before the flight, which RestorePreviousCameraHeight gives back to the cursor.
  m_PrevWindowInfo.m_fCursorCameraHeight = pCursor ? pCursor->GetCameraHeight() : 0.0f;
  m_bPrevWindowInfoSet = true;
  return true;
}

void tFETransition::BeginGlobeToWindowTransition(bool bTowardsWindow, int32_t CurrentScreen) {
  m_bGlobeTransition = true;
  qfcamera* pCam = tMenuLib::Get()->GetCamera();
  const pvector vDir(pCam->Direction);
  pvector vPos;
  float fWidth = 0.0f, fHeight = 0.0f, fDist = 0.0f;
  if (bTowardsWindow) {
    if (!TakeWindowTowards(&vPos, &fWidth, &fHeight, vDir)) return;
    fDist = m_PrevWindowInfo.m_fWindowCamDist;
  } else {
    QFASSERT(m_bPrevWindowInfoSet, "6;Previous Orbian window position, etc, not available");
    // Without the way in there is nowhere to fly out from.
    if (!m_bPrevWindowInfoSet) return;
    vPos = m_PrevWindowInfo.m_vPos;
    fWidth = m_PrevWindowInfo.m_fWidth;
    fHeight = m_PrevWindowInfo.m_fHeight;
    fDist = m_PrevWindowInfo.m_fWindowCamDist;
    // The way out uses the record up: another one needs a new way in, or the defaults that
    // RestorePreviousCameraHeight fills in.
    m_bPrevWindowInfoSet = false;
  }
  tWindowInfo& rInfo = m_ShowImageInfo;
  rInfo.m_bGlobeTransitionBegun = false;
  rInfo.m_fWidth = fWidth;
  rInfo.m_fHeight = fHeight;
  rInfo.m_fClosestDist = fDist;
  rInfo.m_bNeedToRemoveGlobeLocationScreen = false;
  // The window faces the camera, so its axes come from the view direction: right is perpendicular
  // to the vertical and the view, up to the view and right. The view must not be vertical, or the
  // first cross product would be zero.
  rInfo.m_vRight = Normalised(pvector(0.0f, -1.0f, 0.0f) ^ vDir);
  rInfo.m_vUp = Normalised(vDir ^ rInfo.m_vRight);
  if (bTowardsWindow) {
    // The lifted place is written back to the record, so the way out starts from the same point
    // and needs no lift of its own.
    vPos += rInfo.m_vUp * WINDOW_LIFT;
    m_PrevWindowInfo.m_vPos = vPos;
  }
  rInfo.m_vWindowPos = vPos;

  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  // The window's place was taken as it will be once the globe is centred, so the globe is sent to
  // its target now to agree with it. On a return to the globe screen, the first episode gives the
  // location instead.
  if (CurrentScreen == SCREEN_GLOBE && bTowardsWindow) {
    pGlobe->GoToNearestTargetNow();
  } else if (m_CurrentDest == SCREEN_GLOBE && m_NumEpisodes > 0) {
    QFASSERT(m_pEpisodes[0], "6;Null episode on return to globe screen");
    tScreenGlobeMenu::SetGlobeLocation(m_pEpisodes[0]);
  }

  // Backs off from the window along the view. With the window at (0, 0, 50), a direction of (0, 0,
  // 1) and a distance of 10, the camera stands at (0, 0, 40).
  const pvector vCamPos = vPos - vDir * fDist;
  tCursor* pCursor = MainCursor();
  if (bTowardsWindow) {
    if (pCursor) {
      pCursor->BeginNonScreenCameraMove(vCamPos, vPos, MOVE_SECONDS, MOVE_FOV);
      pCursor->SetNonScreenCameraMoveToViewVideoFullScreen(true);
    }
  } else {
    // The camera is put in front of the window before the return is begun, so that the flight
    // starts where the full-screen picture was seen.
    pCam->Location = vCamPos;
    pCam->Target = vPos;
    ReturnCameraToGlobeScreen(CurrentScreen);
  }
  // This comes last because entering the state makes the first step at once, and that step reads
  // the window info and the cursor's camera progress set above.
  if (m_pStateMachine) m_pStateMachine->ChangeState(tMoveToWindow::Instance());
}

void tFETransition::ReturnCameraToGlobeScreen(int32_t CurrentScreen) {
  const bool bQuizGlobe = CurrentScreen == SCREEN_QUIZ_GLOBE || m_CurrentDest == SCREEN_QUIZ_GLOBE;
  tMLScreen* pScreen = bQuizGlobe ? tScreenQuizGlobe::GetScreen() : tScreenGlobeMenu::GetScreen();
  // Both show the one globe screen: without the screen asked for, the
  // camera takes the other's plane (a disc may hold only one of them).
  if (!pScreen) pScreen = bQuizGlobe ? tScreenGlobeMenu::GetScreen() : tScreenQuizGlobe::GetScreen();
  QFASSERT(pScreen, "6;Failed to find globe screen");
  tCursor* pCursor = MainCursor();
  if (!pCursor) return;
  if (pScreen) pCursor->SetCamPlaneFromScreen(pScreen);
  tQFWorldNode_Base* pAnimNode = nullptr;
  tQFWorldNode_Base* pWorldNode = nullptr;
  pvector2d vPlane;
  // Direction, height and plane position start from defaults, which stand when there is no screen
  // or its globe nodes are not found.
  pvector vCamDir = tCursor::GetDefaultCamDir();
  float fHeight = bQuizGlobe ? tScreenGlobeMenu::QUIZ_GLOBE_HEIGHT : tScreenGlobeMenu::GLOBE_HEIGHT;
  if (pScreen && tScreenGlobeMenu::FindGlobeControlNodes(&pAnimNode, &pWorldNode))
    tScreenGlobeMenu::GetCursorScreenEnterParams(pWorldNode, bQuizGlobe, &vPlane, &vCamDir, &fHeight);
  pCursor->BeginNonScreenCameraReturn(vPlane, vCamDir, fHeight, MOVE_SECONDS);
  // Kept for EndLeg, which sets the cursor to this height again after landing on a globe screen.
  s_fReturnHeight = fHeight;
}

void tFETransition::EnterIdle() {
  m_bGlobeTransition = false;
  ResetAfterTransition();
}

void tFETransition::EnterPreMove() {
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  // The globe is put at the start episode before the turn begins; without one it turns from where
  // it stands. Episodes store degrees, the globe takes radians.
  if (m_pStartEpisode)
    pGlobe->SetGlobeLocation(m_pStartEpisode->GetLongitude() * tGlobeUtils::DEGREES_TO_RADIANS,
                             m_pStartEpisode->GetLatitude() * tGlobeUtils::DEGREES_TO_RADIANS, true);
  pGlobe->StartGlobeTransition(m_pEpisodes, m_NumEpisodes);
}

void tFETransition::ExecutePreMove() {
  // If the window's place is not available yet, no state change is made, so the next update tries
  // again.
  if (tGlobeMgr::Instance()->IsGlobeTransitioned()) BeginGlobeToWindowTransition(true, SCREEN_QUIZ_GLOBE);
}

void tFETransition::EnterMoveToWindow() {
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound("UI_GENERIC_CAMERA_ZOOMIN#", false, false);
  // Stepping on entry gives the window its video box right away instead of one update later.
  StepMoveToWindow();
}

void tFETransition::CalcVideoBox(tQF2DBox* pBox, float fProjW, float fProjH, float t, bool bTowardsWindow,
                                 bool bWideScreen) {
  // The box is centred on the screen in fractions of its size, and dividing by s makes it larger
  // than the projected window early on. A projection of 0.3 by 0.3 at t = 0 gives 0.3 / 0.75 =
  // 0.4, so the box runs from 0.3 to 0.7. On a narrow display moving in, the width is 0.4 * 0.75 =
  // 0.3, from 0.35 to 0.65. From t = 0.9 on, s is 1.
  const float s = t < BOX_GROW_END ? tUtil::LinearInterp(BOX_START_SCALE, 1.0f, t / BOX_GROW_END) : 1.0f;
  const float a = !bWideScreen && bTowardsWindow ? NARROW_ASPECT : 1.0f;
  const float w = fProjW / s * a;
  const float h = fProjH / s;
  pBox->Set(0.5f - w * 0.5f, 0.5f - h * 0.5f, 0.5f + w * 0.5f, 0.5f + h * 0.5f);
}

void tFETransition::StepMoveToWindow() {
  const tWindowInfo& rInfo = m_ShowImageInfo;
  // The offset from the window's centre to one corner; adding and subtracting it gives two
  // opposite corners, enough to measure the projected width and height.
  const pvector k = rInfo.m_vRight * (-0.5f * rInfo.m_fWidth) + rInfo.m_vUp * (0.5f * rInfo.m_fHeight);
  pvector vA, vB;
  tUtil::ConvertTo2D(vA, rInfo.m_vWindowPos + k, nullptr);
  tUtil::ConvertTo2D(vB, rInfo.m_vWindowPos - k, nullptr);
  // A screen size of zero is replaced by 1 to keep the divisions below defined.
  const float fScreenW = __QFScreen.Width > 0 ? static_cast<float>(__QFScreen.Width) : 1.0f;
  const float fScreenH = __QFScreen.Height > 0 ? static_cast<float>(__QFScreen.Height) : 1.0f;
  const float fProjW = (vA.X - vB.X) / fScreenW;
  const float fProjH = (vB.Y - vA.Y) / fScreenH;

  const tCursor* pCursor = MainCursor();
  // Without a cursor no camera is flying, so the leg counts as finished and ends on its first
  // step.
  const float fProgress = pCursor ? pCursor->GetCameraInterpTime() : 1.0f;
  const bool bTowards = MovingTowardsWindow();
  float t = tUtil::EaseInOut(fProgress < 1.0f ? fProgress : 1.0f);
  // Reversed on the way out, so that t is 1 at the window and 0 at the globe in both directions.
  if (!bTowards) t = 1.0f - t;
  tQF2DBox Box;
  CalcVideoBox(&Box, fProjW, fProjH, t, bTowards, tMain::RunningInWideScreen());
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  pGlobe->SetWindowVideoParams(&Box);

  // Only a trip with a second leg turns the globe here, during the last part of the way out. The
  // flag keeps the turn from being started again on each later step.
  if (!bTowards && m_NextDest != SCREEN_NONE && !m_ShowImageInfo.m_bGlobeTransitionBegun && t < GLOBE_TURN_BEFORE) {
    pGlobe->StartGlobeTransition(m_pEpisodes, m_NumEpisodes);
    m_ShowImageInfo.m_bGlobeTransitionBegun = true;
  }
  if (fProgress >= 1.0f) EndLeg();
}

void tFETransition::ChangeScreen(const char* pPath, int32_t Param) {
  tMenuLib::GoTo(pPath, Param, false);
  // Remembered so that IsTransitioning stays true until the menu library has dealt with this
  // request.
  s_pLandedOn = tMenuLib::GetGoToScreen();
}

void tFETransition::EndLeg() {
  tCursor* pCursor = MainCursor();
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  // Idle follows unless a second leg is due, in which case the quiz globe case below chooses the
  // rotation instead.
  tState<tFETransition>* pNext = tIdle::Instance();
  switch (m_CurrentDest) {
    case SCREEN_EPISODE:
      m_ShowImageInfo.m_TimeViewedMS = 0;
      GotoEpisodeScreenToViewVideo();
      break;
    case SCREEN_QUIZ:
      ChangeScreen(QUESTION_SCREEN, 0);
      if (tQuizEngine* pEngine = tQuizEngine::Instance())
        if (tQuizSound* pSound = pEngine->GetQuizSound()) pSound->PlayPreQuestionNarration();
      if (pCursor) pCursor->EndNonScreenCameraMove();
      break;
    case SCREEN_SLIDER:
    case SCREEN_JIGSAW: {
      const int32_t Param = pGlobe->GetPuzzleParam();
      ChangeScreen(m_CurrentDest == SCREEN_SLIDER ? SLIDER_SCREEN : JIGSAW_SCREEN, Param);
      if (tBackgroundManager* pManager = tBackgroundManager::GetBackgroundManager())
        pManager->SetBackgroundForSeries(tScreenSeriesSelect::SeriesFromParam(Param));
      if (pCursor) pCursor->EndNonScreenCameraMove();
      break;
    }
    case SCREEN_HOME:
      // Goes back through the menu history instead of calling ChangeScreen, so no landing screen
      // is recorded to wait for.
      tMLHistory::Prev(false, HOME_BACK_SCREENS);
      if (pCursor) {
        pCursor->EndNonScreenCameraMove();
        pCursor->MoveCameraToDefaultNow();
      }
      break;
    case SCREEN_QUIZ_GLOBE:
      pGlobe->SetWindowAssetPath2("");
      if (m_NextDest != SCREEN_NONE) {
        QFASSERT(m_ShowImageInfo.m_bGlobeTransitionBegun, "6;Globe transition/rotation should have been triggered");
        // The second leg's destination moves up, and m_NextDest is emptied so that the coming
        // landing is final. ExecuteGlobeRotate then starts the way in.
        m_CurrentDest = m_NextDest;
        m_NextDest = SCREEN_NONE;
        pNext = tGlobeRotate::Instance();
      } else if (pCursor) {
        pCursor->EndNonScreenCameraMove();
      }
      break;
    default:  // the globe, and a leg that lands nowhere
      pGlobe->SetWindowAssetPath2("");
      if (pCursor) pCursor->EndNonScreenCameraMove();
      break;
  }
  // Landed on a globe screen: the camera stays where it returned to.
  if (pCursor && IsGlobeScreen(m_CurrentDest) && s_fReturnHeight >= 0.0f && pNext == tIdle::Instance())
    pCursor->SetCameraHeightOnly(s_fReturnHeight);
  // A negative height means none, so a height serves only the leg that set it.
  s_fReturnHeight = -1.0f;
  // Done after the switch because entering idle clears the episode and the window paths that the
  // landing may still need.
  if (m_pStateMachine) m_pStateMachine->ChangeState(pNext);
}

void tFETransition::ExecuteGlobeRotate() {
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  if (!pGlobe->IsGlobeTransitioned()) return;
  // The window must not open on a picture that is not there yet, so the state waits, asking again
  // each update, until the bitmap can be found. With no return path there is nothing to wait for.
  if (m_ReturnToQuizAssetPath[0]) {
    tQFBitmap* pBitmap = tQFBitmap::Find(m_ReturnToQuizAssetPath);
    if (!pBitmap) return;
    pBitmap->DecRef();  // the asset group keeps it
  }
  pGlobe->SetWindowAssetPath(m_ReturnToQuizAssetPath);
  pGlobe->SetWindowAssetPath2("");
  BeginGlobeToWindowTransition(true, SCREEN_QUIZ_GLOBE);
}

void tFETransition::GotoEpisodeScreenToViewVideo() {
  m_bGlobeTransition = false;
  tCursor* pCursor = MainCursor();
  if (pCursor) pCursor->EndNonScreenCameraMove();
  // Keeps the location window up until the episode screen has entered; ScreenEnterAfterTransition
  // then releases it.
  m_ShowImageInfo.m_bNeedToRemoveGlobeLocationScreen = true;
  const tDBEpisode* pEpisode = m_ShowImageInfo.m_pEpisode;
  QFASSERT(pEpisode, "4;No episode set");
  if (pEpisode) {
#if ORBIAN_RELEASE_BUILD
    // Set before the narration is handed over, so that the sound entity is not reset by itself
    // while the episode holds it.
    if (m_pNarrationEntity) m_pNarrationEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
#endif
    // The narration now belongs to the episode record, which has to be changed for that although
    // it is passed around as const. The member is cleared below, so this object does not use the
    // entity again.
    const_cast<tDBEpisode*>(pEpisode)->SetNarration(m_pNarrationEntity);
    tScreenEpisode::HandOverVideoFromGlobeScreen(pEpisode);
  } else if (m_pNarrationEntity) {
    // Nobody takes the narration: back to its pool.
    m_pNarrationEntity->Stop();
    m_pNarrationEntity->Reset();
  }
  m_pNarrationEntity = nullptr;
  ChangeScreen(EPISODE_SCREEN, tScreenEpisode::EpisodeToParam(pEpisode));
  if (pCursor) pCursor->SetNonScreenCameraMoveToViewVideoFullScreen(true);
  // The episode has been handed over, and the parameter for the screen change was made from it
  // above, so it is dropped only here.
  m_ShowImageInfo.m_pEpisode = nullptr;
}

void tFETransition::RestorePreviousCameraHeight(bool bQuizGlobe) {
  if (s_pObserver) {
    s_pObserver->RestoredCameraHeight();
    return;
  }
  if (!m_bPrevWindowInfoSet) {
    tOrbianWindowInfo& r = m_PrevWindowInfo;
    // A negative height marks the record as unfilled, which shows after the call whether the globe
    // screen supplied defaults.
    r.m_fCursorCameraHeight = -1.0f;
    tScreenGlobeMenu::SetDefaultTransitionCameraParams(&r.m_vCamDir, &r.m_vPos, &r.m_fWidth, &r.m_fHeight,
                                                       &r.m_fWindowCamDist, &r.m_fCursorCameraHeight, bQuizGlobe);
    QFASSERT(r.m_fCursorCameraHeight >= 0.0f, "6;Previous Orbian window position, etc, not available");
    // Kept only when the globe screen filled it.
    if (r.m_fCursorCameraHeight < 0.0f) return;
    // The defaults now count as a full record, so a following way out can start from them even
    // though no way in was flown.
    m_bPrevWindowInfoSet = true;
  }
  if (tCursor* pCursor = MainCursor()) pCursor->SetCameraHeightOnly(m_PrevWindowInfo.m_fCursorCameraHeight);
}
