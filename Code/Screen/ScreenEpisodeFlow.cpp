// The episode screen's frame update, its camera moves and its controls'
// select functions.
#include <cmath>
#include <cstdio>

#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "FE/FEUtil.h"
#include "Main/Main.h"
#include "Messaging/MessageEntity.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLVideo.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenFactSheet.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenUtil.h"

namespace {

// Drives the episode page as a state machine on m_ViewState. Select events or the zoom gesture
// start a camera flight and set a move-to state; EpisodeUpdate then reads the flight's progress
// each frame and steps the state on to full screen, back and idle. Pictures of the strip are left
// to the gallery, which keeps its own viewing state beside this one. Order within a frame matters:
// the gallery updates first, the view state takes the buttons it uses, and narration and leaving
// the page work with what remains.
constexpr uint32_t SELECT_OR_BACK = tQFInput::ACTION_SELECT | tQFInput::ACTION_BACK;
constexpr uint32_t DIRECTIONS =
    tQFInput::ACTION_UP | tQFInput::ACTION_DOWN | tQFInput::ACTION_LEFT | tQFInput::ACTION_RIGHT;
// Just above 1, so the tests for Progress >= 1 read "no flight" as "landed". A state that waits
// for a flight that never started, or has no cursor, still moves on.
constexpr float NO_MOVE_PROGRESS = 1.01f;
constexpr float MIN_NOTE_SIDE = 0.01f;

tTutorialManager* Narration() { return tSoundManager::GetTutorialManager(); }

float CameraProgress() {
  tCursor* pCursor = GetUserCursor(0);
  return pCursor && pCursor->GetCameraMoveInProgress() ? pCursor->GetCameraInterpTime() : NO_MOVE_PROGRESS;
}

// Clears the bits from both the released and the held buttons of player 0, so code later in the
// frame that reads them afresh, such as UpdateGoBack, does not act on the same press. Other bits
// stay.
void ConsumeButtons(uint32_t Bits) {
  tMenuLib* pLib = tMenuLib::Get();
  pLib->SetReleasedButtons(0, pLib->GetReleasedButtons(0) & ~Bits);
  pLib->SetButtons(0, pLib->GetButtons(0) & ~Bits);
}

void PlayClick(tMLBaseControl* pCtrl) {
#if ORBIAN_RELEASE_BUILD
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlayRandomAmbienceClick(pCtrl);
#else
  (void)pCtrl;
#endif
}

tMLBaseControl* FindEpisodeControl(const char* pName) {
  char Path[128];
  std::snprintf(Path, sizeof(Path), "%s/%s", tScreenEpisode::SCREEN_PATH, pName);
  tMLBaseControl* pCtrl = tMLBaseControl::Find(Path, false);
  // The reference is given back at once, so callers hold a borrowed pointer and must not release
  // it.
  if (pCtrl) pCtrl->DecRef();
  return pCtrl;
}

// The video's 3D control: its nearest ancestor that is a 3D control with a
// node, whose frame the video is placed and drawn in.
tMLBaseControl* VideoFrameControl(const tMLBaseControl* pVideo) {
  // The walk starts at the parent, so the video itself is not considered. Null means that no 3D
  // control encloses it and page coordinates apply unchanged.
  for (tMLBaseControl* p = pVideo->GetParent(); p; p = p->GetParent())
    if (p->GetCtrlType() == tMLBaseControl::CONTROL3 && tMLControl3::GetControl3Node(p) != 0) return p;
  return nullptr;
}

}  // namespace

// Looks for the camera height Y that puts the quiz button in the centre of the view at the default
// distance and angle, then starts the return to that place. Without the button, the cursor or the
// screen the camera stays where it is.
void tScreenEpisode::MoveCameraToDefault() {
  tMLBaseControl* pQuiz = FindEpisodeControl("quiz_icon");
  QFASSERTL(pQuiz, ASSERT_ERROR, "Failed to find quiz control on episode screen");
  tCursor* pCursor = GetUserCursor(0);
  if (!pQuiz || !pCursor || !m_pScreen) return;
  const float Angle = m_pScreen->GetDefCameraAngle();
  const float Dist = m_pScreen->GetDefCameraDist();
  float R = Dist, Theta = Angle, X = m_pScreen->GetDefCameraX();
#if ORBIAN_RELEASE_BUILD
  // The cursor's centring camera: its debug settings where they are usable,
  // else the screen's default, so both builds return to the same place.
  pCursor->GetCentringCamera(m_pScreen, &R, &Theta);
  // X follows the cursor's settings only when they changed the distance or the angle; otherwise
  // the screen's own default X stays.
  if (R != Dist || Theta != Angle) X = pCursor->m_vDebugTilt2[0];
#endif
  float Y = 0.0f;
  if (!tCursor::SolvePlaneYToCentre(pQuiz->GetScreenY(), pQuiz->GetCurrentHeight(), R, Theta, &Y)) {
    // Settings that give no real camera: the screen's own default instead.
    QFFAILF("6;No default camera centres the quiz button: distance %g, angle %g", static_cast<double>(R),
            static_cast<double>(Theta));
    pCursor->MoveCameraToDefaultNow();
    return;
  }
#if ORBIAN_RELEASE_BUILD
  // Replaces the solved Y in this build, but the solve above is still needed: it is the test that
  // rejects a distance and angle that give no camera.
  Y = pCursor->GetPlaneYPosToCentreInView(m_pScreen, pQuiz);
#endif
  pvector vDir;
  tCursor::GetCamDirFromAngle(&vDir, Theta);
  pCursor->BeginNonScreenCameraReturn(pvector2d(X, Y), vDir, R, 0.0f);
}

// Writes the two outputs only when it returns true, so callers must test the result before they
// use them.
bool tScreenEpisode::GetFullScreenVideoCamera(pvector* pvPos, pvector* pvTarget) {
  // Until a select event has recorded the video control, as during the opening video, it is looked
  // up by name.
  tMLBaseControl* pVideo = m_pVideoMLControl ? m_pVideoMLControl : FindEpisodeControl("episodevideo");
  QFASSERTL(pVideo, ASSERT_ERROR, "Failed to find video control on episode screen");
  if (!pVideo) return false;
  const msmatrix* pM = pVideo->GetMatrix();
  if (!pM) return false;
  const float W = pVideo->GetCurrentWidth(), H = pVideo->GetCurrentHeight();
  // The matrix takes points of the frame it draws in: inside a 3D control
  // they count from that control's corner, not from the page's.
  int32_t FrameX = 0, FrameY = 0;
  if (tMLBaseControl* pFrame = VideoFrameControl(pVideo)) {
    FrameX = pFrame->GetScreenX();
    FrameY = pFrame->GetScreenY();
  }
  // Whole-pixel centre in the frame's coordinates. A video at screen X 300, 200 wide, in a frame
  // at X 100 gives 300 - 100 + 100 = 300; a width of 101 adds 50.
  const pvector vCentre(static_cast<float>(pVideo->GetScreenX() - FrameX + static_cast<int32_t>(W) / 2),
                        static_cast<float>(pVideo->GetScreenY() - FrameY + static_cast<int32_t>(H) / 2), 0.0f);
  float T[3];
  // Rows times the centre point, with the translation in the fourth column.
  for (int32_t r = 0; r < 3; ++r)
    T[r] = pM->m[r][0] * vCentre.X + pM->m[r][1] * vCentre.Y + pM->m[r][2] * vCentre.Z + pM->m[r][3];
  const pvector vTarget(T[0], T[1], T[2]);
  // The third column is the direction of the matrix's z axis, used below to step back from the
  // video.
  const pvector vZ(pM->m[0][2], pM->m[1][2], pM->m[2][2]);
  *pvTarget = vTarget;
  // The frame is the menu's (y down, z into the page): the viewer's side
  // of the video lies back along −z.
  *pvPos = vTarget - vZ * tFEUtil::CalcShowImageCameraDist(W, H);
  return true;
}

// Sets the full-screen view without a flight. It runs on each frame of the opening video and reads
// the control's matrix anew, so the camera keeps to the video if the layout shifts.
void tScreenEpisode::InitTransitionFromFullScreen() {
  pvector vPos, vTarget;
  if (!GetFullScreenVideoCamera(&vPos, &vTarget)) return;
  tCursor* pCursor = GetUserCursor(0);
  if (!pCursor) return;
  pCursor->ScreenEnterNoMove(m_pScreen, vPos, vTarget, FULL_SCREEN_FOV);
  pCursor->SetNonScreenCameraMoveToViewVideoFullScreen(true);
}

void tScreenEpisode::ViewVideoFullScreen() {
  SetWiiBarVisiblity(false);
  RefreshScreen(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
  // Running narration has to end before the replay is asked for; in the other order this call
  // could cut off what was just started.
  Narration()->TerminateAnySkipableNarration();
  ReplayNarration();
  pvector vPos, vTarget;
  tCursor* pCursor = GetUserCursor(0);
  if (pCursor && GetFullScreenVideoCamera(&vPos, &vTarget)) {
    pCursor->BeginNonScreenCameraMove(vPos, vTarget, 0.0f, FULL_SCREEN_FOV);
    pCursor->SetNonScreenCameraMoveToViewVideoFullScreen(true);
  }
  // Set even when no flight could begin: progress then reads 1.01 and the next idle-chain update
  // goes straight to full screen.
  m_ViewState = VSTATE_VIDEO_MOVE_TO;
}

// Starts the way back but leaves m_ViewState alone; UpdateViewState sets the move-from state right
// after the call.
void tScreenEpisode::ReturnFromViewingVideoFullScreen() {
  SetWiiBarVisiblity(true);
  RefreshScreen(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
  TerminatePlayingNarration();
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->BeginNonScreenCameraReturn(0.0f);
}

void tScreenEpisode::ReturnFromViewingNote() {
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->BeginNonScreenCameraReturn(0.0f);
  SetWiiBarVisiblity(true);
  RefreshScreen(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

void tScreenEpisode::SelectVideo(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  m_pSelectedMLControl = pCtrl;
  // Kept after focus is lost, unlike the selection. UpdateViewState compares the two to tell
  // whether the video is selected.
  m_pVideoMLControl = pCtrl;
  // The opening video already fills the view, so events during it record the control and do
  // nothing else.
  if (m_ViewState == VSTATE_INITIAL_VIDEO) return;
  if (Action == ACTION_LOSTFOCUS) {
    if (pCtrl) pCtrl->SetChecked(false);
    PauseImageLoading(false);
    SetDSInt(ID_VANI, 0);
    m_pSelectedMLControl = nullptr;
  } else if (Action == ACTION_GAINEDFOCUS) {
    if (pCtrl) pCtrl->SetChecked(true);
    // Picture loading is held while the video has focus and let go again when focus leaves it.
    PauseImageLoading(true);
    SetDSInt(ID_VANI, 1);
  } else if (Action == ACTION_MAINACTION) {
    PlayClick(pCtrl);
    ViewVideoFullScreen();
  }
}

void tScreenEpisode::QuizClicked(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action == ACTION_GAINEDFOCUS) {
    m_pSelectedMLControl = nullptr;
    return;
  }
  if (Action != ACTION_MAINACTION) return;
  PlayClick(pCtrl);
  TerminatePlayingNarration();
  QFASSERTL(m_CurrentEpisode, ASSERT_DEFAULT, "Episode pointer is NULL! Do not know which quiz to load!");
  // Must come before the flag is set: with m_bWaitingForQuiz true, EpisodeUpdate clears all
  // buttons each frame, and without an episode no quiz would follow to end that.
  if (!m_CurrentEpisode) return;
  m_bWaitingForQuiz = true;
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetEnableMotion(false);
  m_Gallery.CancelLoading();
  if (g_pLoadingManager) g_pLoadingManager->SuspendLoading(false);
  tQuizEngine::Instance()->InitQuiz(const_cast<tDBEpisode*>(m_CurrentEpisode), true);
}

void tScreenEpisode::ImageControlFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action == ACTION_GAINEDFOCUS) {
    m_pSelectedMLControl = pCtrl && pCtrl->GetCtrlType() == tMLBaseControl::CONTROL3 ? pCtrl : nullptr;
  } else if (Action == ACTION_LOSTFOCUS) {
    // A press counts only for the control that holds the selection, so dropping it here makes a
    // later press on this picture do nothing until it gains focus again.
    m_pSelectedMLControl = nullptr;
  } else if (Action == ACTION_MAINACTION && pCtrl && pCtrl == m_pSelectedMLControl &&
             pCtrl->GetCtrlType() == tMLBaseControl::CONTROL3 && m_ViewState == VSTATE_IDLE &&
             !m_Gallery.IsViewingImage()) {
    PlayClick(pCtrl);
    m_Gallery.ShowImageFullScreen(pCtrl);
  }
}

void tScreenEpisode::NoteControlFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  NoteHandler(pCtrl, Action, false);
}

void tScreenEpisode::NotepadControlFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  NoteHandler(pCtrl, Action, true);
}

// Works out a camera in front of the note from its corner positions and flies there.
// UpdateViewState then carries the note through full screen and back.
void tScreenEpisode::NoteHandler(tMLBaseControl* pCtrl, tAction Action, bool bNotepad) {
  if (Action == ACTION_GAINEDFOCUS) {
    m_pSelectedMLControl = nullptr;
    return;
  }
  if (Action != ACTION_MAINACTION || !pCtrl || pCtrl->GetCtrlType() != tMLBaseControl::CONTROL3) return;
  // One flight at a time: a note is not opened while the video, another note or a picture has the
  // camera.
  if (m_ViewState != VSTATE_IDLE || m_Gallery.IsViewingImage()) return;
  PlayClick(pCtrl);
  const char* pNode = bNotepad ? "fact_pencil_picture_nodes over" : "post_it_picture_nodes over";
  // The note's 3D control carries the note animations among its triggers.
  qfvector vRaw[4];
  const bool bFound = tFEUtil::GetImageDisplayCorners(pCtrl, pNode, vRaw);
  QFASSERTL(bFound, ASSERT_SAFE, "Failed to get post-it note corner positions");
  // Corners that were never written move nothing.
  if (!bFound) return;
  pvector vCorners[4];
  for (int32_t n = 0; n < 4; ++n) vCorners[n] = pvector(vRaw[n]);
  const pvector vAcross = vCorners[1] - vCorners[0];
  const pvector vDown = vCorners[0] - vCorners[2];
  const float Width = vAcross.Magnitude();
  const float Height = vDown.Magnitude();
  // Also guards the divisions by Width and Height below, which a collapsed note would turn into
  // infinities.
  const bool bValid = Width >= MIN_NOTE_SIDE && Height >= MIN_NOTE_SIDE;
  QFASSERTL(bValid, ASSERT_ERROR, "Post-it note corner positions are not valid");
  if (!bValid) return;
  // The cross product of the two unit sides points out of the note. It is normalised again because
  // sides that are not quite square to each other give a length below 1.
  pvector vNormal = (vAcross * (1.0f / Width)) ^ (vDown * (1.0f / Height));
  vNormal.Normalise();
  // Corners 1 and 2 are diagonal opposites, so their midpoint is the centre: with corner 0 at (0,
  // 0), 1 at (4, 0) and 2 at (0, -2) it is (2, -1).
  const pvector vTarget = (vCorners[1] + vCorners[2]) * 0.5f;
  const pvector vPos = vTarget + vNormal * tFEUtil::CalcShowImageCameraDist(Width, Height);
  SetWiiBarVisiblity(false);
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->BeginNonScreenCameraMove(vPos, vTarget, 0.0f, FULL_SCREEN_FOV);
  m_ViewState = VSTATE_NOTE_MOVE_TO;
}

// Holds the camera on the opening video until its running time has passed and the narration is
// finished, or a button skips it, then hands the page over to the idle state.
void tScreenEpisode::UpdateInitialVideo(tMLScreen*) {
  InitTransitionFromFullScreen();
  tMenuLib* pLib = tMenuLib::Get();
  const bool bPauseOpen = tScreenGameOptions::IsPauseMenuOpen();
  tMLBaseControl* pVideo = FindEpisodeControl("episodevideo");
  const tMLVideo* pMovie = pVideo && pVideo->GetCtrlType() == tMLBaseControl::VIDEO ? static_cast<tMLVideo*>(pVideo) : nullptr;
  // A movie still reading its header has no length yet: its time has not
  // begun, and it is not watched before it has played.
  const bool bOpening = pMovie && pMovie->IsStreamOpening();
  if (!bPauseOpen && !bOpening) m_VideoTimeViewedMS += static_cast<uint32_t>(pLib->GetTimeStepMS());
  // Without a movie the length is 0, so the time test passes at once and the narration alone
  // decides.
  const uint32_t Duration = pMovie ? pMovie->GetDuration() : 0;
  bool bWatched = (!pVideo || (!bOpening && m_VideoTimeViewedMS >= Duration)) && Narration()->IsNarrationFinished();
  if (pLib->GetReleasedButtons(0) & SELECT_OR_BACK) {
    // The press is taken here because the page may turn idle in this same call; UpdateGoBack would
    // then see the Back and leave the page.
    ConsumeButtons(SELECT_OR_BACK);
    TerminatePlayingNarration();
    bWatched = true;
  }
  // An open pause menu keeps the page in this state, and its time is not counted as viewed.
  if (!bWatched || bPauseOpen) return;
  MoveCameraToDefault();
  SetWiiBarVisiblity(true);
  m_ViewState = VSTATE_IDLE;
}

// Steps a flight or a full-screen view, or handles input when idle. False tells EpisodeUpdate to
// hold the narration tour for this frame.
bool tScreenEpisode::UpdateViewState(uint32_t Released) {
  tCursor* pCursor = GetUserCursor(0);
  const float Progress = CameraProgress();
  switch (m_ViewState) {
    case VSTATE_VIDEO_MOVE_TO:
    case VSTATE_NOTE_MOVE_TO:
      ConsumeButtons(SELECT_OR_BACK);
      if (Progress >= 1.0f)
        m_ViewState = m_ViewState == VSTATE_VIDEO_MOVE_TO ? VSTATE_VIDEO_FULL_SCREEN : VSTATE_NOTE_FULL_SCREEN;
      return false;
    case VSTATE_VIDEO_MOVE_FROM:
    case VSTATE_NOTE_MOVE_FROM:
      // Taken even on the frame the flight lands: a Back then must not
      // leave the page.
      ConsumeButtons(SELECT_OR_BACK);
      if (Progress >= 1.0f) m_ViewState = VSTATE_IDLE;
      return false;
    case VSTATE_VIDEO_FULL_SCREEN:
    case VSTATE_NOTE_FULL_SCREEN:
      // Besides Select and Back, a zoom input above 0.5 also ends the view.
      if ((Released & SELECT_OR_BACK) || (pCursor && pCursor->GetZoomInOut() > 0.5f)) {
        ConsumeButtons(SELECT_OR_BACK);
        if (m_ViewState == VSTATE_VIDEO_FULL_SCREEN) {
          ReturnFromViewingVideoFullScreen();
          m_ViewState = VSTATE_VIDEO_MOVE_FROM;
        } else {
          ReturnFromViewingNote();
          m_ViewState = VSTATE_NOTE_MOVE_FROM;
        }
      }
      return false;
    default:
      break;
  }
  tMenuLib* pLib = tMenuLib::Get();
  if (Released & SELECT_OR_BACK) {
    tTelegram Msg(0, 0, Msg_ReleasedButtons, nullptr);
    m_Gallery.HandleMessage(Msg);
  }
  if (pLib->GetButtons(0) & (tQFInput::ACTION_LEFT | tQFInput::ACTION_RIGHT)) {
    tTelegram Msg(0, 0, Msg_Buttons, nullptr);
    m_Gallery.HandleMessage(Msg);
  }
  // The gallery's check comes first in the condition, so it runs on each idle frame whatever is
  // selected. The null test matters: with no selection and no recorded video the two pointers
  // would compare equal.
  if (m_Gallery.CheckInputForZoomToImage() && m_pSelectedMLControl && m_pSelectedMLControl == m_pVideoMLControl)
    ViewVideoFullScreen();
  // The height limit of 1500 is switched on while the camera's Y is below 300 and off at or above
  // it.
  if (pCursor) pCursor->SetCameraHeightBounds2(pCursor->GetCameraPosition().Y < HEIGHT_LIMIT_BELOW_Y, HEIGHT_LIMIT);
  return true;
}

// Plays the page's spoken tour segment by segment. False means that a segment is due but the
// camera is still moving; EpisodeUpdate then ends its frame early and tries again on the next one.
bool tScreenEpisode::UpdateNarrationTour() {
  tTutorialManager* pTour = Narration();
  if (pTour->GetCurrentTutorial() != tTutorialManager::QUEST_EPISODE) {
    pTour->PrepareTutorial(tTutorialManager::QUEST_EPISODE, false);
    return true;
  }
  const uint32_t SinceHighlight = QFSys_GetTime() - tMenuLib::Get()->GetLastHighlightChangeTime(0);
  const int32_t Progress = pTour->GetProgress();
  // Exactly 5000 ms since the last highlight change still waits; 5001 goes on. A user who keeps
  // moving the highlight therefore holds the tour back.
  if (!pTour->IsNarrationFinished() || !pTour->GetCurrentSegmentFinished() || !pTour->GetNextSegmentReady() ||
      SinceHighlight <= NARRATION_TOUR_WAIT_MS || (Progress != 0 && Progress != 1))
    return true;
  tCursor* pCursor = GetUserCursor(0);
  if (pCursor && !pCursor->CameraAnimationFinished()) return false;
  // Progress 0 moves the highlight to area 2 and progress 1 to area 3, before the segment that
  // goes with it starts.
  tMLScreen::MoveToNextQuickNavArea(0, Progress + 2, 0);
  tScreenUtil::PlayNextTutorialSegment();
  return true;
}

// Leaving takes two steps. A Back press asks for a screen grab and sets m_bGoBack; a later frame,
// once the grab request has cleared, restores the buttons setting and goes back in the history.
void tScreenEpisode::UpdateGoBack() {
  tMenuLib* pLib = tMenuLib::Get();
  if (m_bGoBack) {
    if (tMain::Get().IsGrabScreenSet()) return;
    tMenuLib::SetAllowNextPrevButtons(m_bGoBackPrevAllowNextPrevButtons);
#if ORBIAN_RELEASE_BUILD
    Narration()->TerminateAllNarration(true);
#endif
    tMLHistory::Prev(false, 1);
    m_bGoBack = false;
    return;
  }
  if (!(pLib->GetReleasedButtons(0) & tQFInput::ACTION_BACK)) return;
  ConsumeButtons(tQFInput::ACTION_BACK);
  m_bGoBack = true;
  tMain::Get().SetGrabScreen();
  // Saved before it is switched off; the other way round, the later restore would leave the next
  // and previous buttons disabled.
  m_bGoBackPrevAllowNextPrevButtons = tMenuLib::GetAllowNextPrevButtons();
  tMenuLib::SetAllowNextPrevButtons(false);
}

// Runs one frame of the page. bNarrate starts from the focus flag and each later step may only
// clear it, so the tour speaks when nothing else claims the page.
void* tScreenEpisode::EpisodeUpdate(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  tMenuLib* pLib = tMenuLib::Get();
  bool bNarrate = m_sFocus;
#if ORBIAN_RELEASE_BUILD
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->SetRandomHighlightsActive(m_ViewState == VSTATE_IDLE);
#endif
  m_Gallery.Update();
  if (m_bWaitingForQuiz) {
    pLib->SetReleasedButtons(0, 0);
    pLib->SetButtons(0, 0);
  }

  if (m_ViewState == VSTATE_INITIAL_VIDEO) {
    UpdateInitialVideo(pScreen);
  } else if (m_Gallery.IsAddingItemsPaused()) {
    QFASSERTL(m_ViewState == VSTATE_IDLE, ASSERT_SAFE, "Waiting for camera move, but m_ViewState isn't 'idle'");
    const float Progress = CameraProgress();
    // Past half of the flight the selection moves to the quiz button, once, as the flag records.
    // With no flight the progress is 1.01, so this and the step below run in the same frame.
    if (Progress > 0.5f && !m_bHaveMovedSelectionToQuiz) {
      m_bHaveMovedSelectionToQuiz = true;
      SetDSInt(ID_VPLA, 0);
      RefreshScreen(tMLScreen::UPDATE_TEXTONEFRAME);
      tMLScreen::MoveToNextQuickNavArea(0, 2, 0);
    }
    if (Progress >= 1.0f) {
      SetDSInt(ID_VPLA, 0);
      m_Gallery.PauseAddingItems(false);
    }
    bNarrate = false;
  } else {
    if (!UpdateViewState(pLib->GetReleasedButtons(0))) bNarrate = false;
#if ORBIAN_RELEASE_BUILD
    if (m_ViewState == VSTATE_IDLE && m_bViewAnImage) DoViewImage();
#endif
  }

  // Comes after the state steps so that the stream follows the state reached in this frame.
  UpdateVideoStream();
  // Read afresh here, since the idle step may just have opened a picture, the video or a note and
  // still have returned true.
  const bool bBusy = m_Gallery.IsViewingImage() || m_ViewState != VSTATE_IDLE;
  if (bBusy) {
    ConsumeButtons(SELECT_OR_BACK);
    pLib->SetButtons(0, pLib->GetButtons(0) & ~DIRECTIONS);
    bNarrate = false;
  }
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetEnableHasMoved(!bBusy);

  const int32_t Added = m_Gallery.GetItemsAddedCount();
  // The smaller of the item count and 3: a strip of 2 waits for 2 pictures before narration, a
  // strip of 10 waits for 3.
  const int32_t Wanted = m_Gallery.GetItemCount() < 3 ? m_Gallery.GetItemCount() : 3;
  if (Added < Wanted) bNarrate = false;
  tFEMediaItem* pFirst = m_Gallery.GetFirstItem();
  if (!m_bHasAdded1Image && Added >= 2 && pFirst && pFirst->IsLoaded()) {
    m_bHasAdded1Image = true;
    char Path[tFEGallery::PATH_SIZE];
    pFirst->GetPath(Path);
    tScreenFactSheet::SetImage(0, Path);
    RefreshScreen(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
  }

  // This early return also skips UpdateGoBack, so a Back press is not handled in a frame where the
  // tour waits for the camera.
  if (bNarrate && !UpdateNarrationTour()) return nullptr;
  UpdateGoBack();
  m_PrevViewState = m_ViewState;
  return nullptr;
}

#if ORBIAN_RELEASE_BUILD
// Only records the request; EpisodeUpdate serves it when the view state is idle and the strip is
// not holding back its pictures.
void tScreenEpisode::ViewAnImage() { m_bViewAnImage = true; }

bool tScreenEpisode::CanViewAnImage() {
  return m_ViewState == VSTATE_IDLE && !m_Gallery.IsViewingImage() && !m_Gallery.IsAddingItemsPaused() &&
         m_Gallery.GetItemsAddedCount() > 0;
}

void tScreenEpisode::DoViewImage() {
  // Cleared before anything can fail, so a request that finds no picture is dropped and not
  // retried each frame.
  m_bViewAnImage = false;
  // The highlighted picture frame, else the strip's first picture.
  tMLBaseControl* pHighlighted = m_pScreen ? m_pScreen->GetHighlighted(0) : nullptr;
  if (pHighlighted && pHighlighted->GetCtrlType() != tMLBaseControl::CONTROL3) pHighlighted = nullptr;
  tFEGalleryItem* pItem = m_Gallery.GetGalleryItemFromControl(pHighlighted);
  if (!pItem) pItem = static_cast<tFEGalleryItem*>(m_Gallery.GetFirstItem());
  // An item without a control has no place on the page to highlight or fly to.
  if (!pItem || !pItem->GetControl()) return;
  if (m_pScreen)
    m_pScreen->SetHighlight(0, static_cast<tHighlightChangeReason>(7), pItem->GetControl(), -1, true);
  // A strip flying to or showing a picture is left to it.
  if (m_ViewState == VSTATE_IDLE && !m_Gallery.IsViewingImage()) m_Gallery.ShowImageFullScreen(pItem);
}
#endif
