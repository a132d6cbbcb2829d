// The globe's side of the transitions into and out of it (see
// GlobeTransition.h): the incoming transition over the episodes just played,
// the outgoing one of a chosen pin, and where the location window will
// stand for the camera transition.
#include <cmath>
#include <cstdio>

#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "FE/FETransition.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "Jigsaw/JigsawManager.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLVideo.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenSeriesSelect.h"

namespace {

typedef tGlobeTransition tGT;
typedef tGlobePosition tPin;

// The least time between two steps, not a fixed rate. A call that comes 35 ms after the last step
// still makes one step and moves the clock on by all 35 ms, so a slow frame is not made up for.
// The 100 steps of a marker's flight therefore take at least about a second.
constexpr uint32_t STEP_MS = 10;
constexpr uint32_t LINE_STEP_MS = 30;
constexpr uint32_t MARKER_PAUSE_MS = 500;
// The window stands this far from the globe's centre.
constexpr float WINDOW_LIFT = 111.0f;
constexpr const char* SELECT_SOUND = "UI_GLOBE_EPISODE_SELECT_1";
constexpr const char* LOCATOR_GROUP = "//menulib/main/episode_locator";
constexpr const char* VIDEO_CONTROL = "video";
// The puzzle kinds of the series select's parameter.
constexpr int32_t PARAM_JIGSAW = 0;
constexpr int32_t PARAM_SQUARES = 1;
constexpr int32_t PARAM_SLIDER = 2;

// The pin's object is an untyped record whose real type follows from the object type, so the type
// is tested before the cast. A pin of another kind gives null, and callers use that as the test
// for an episode pin.
const tDBEpisode* EpisodeOf(const tPin& rPin) {
  return rPin.GetObjectType() == tPin::OBJECT_TYPE_EPISODE ? static_cast<const tDBEpisode*>(rPin.GetObject())
                                                           : nullptr;
}

// Gives -1 for a null puzzle and for a series the package does not find. The jigsaw case of
// TransitionReady tests for it before asking whether the jigsaw is locked.
int32_t SeriesIndexOf(const tDBPuzzle* pPuzzle) {
  const tDBSeries* pSeries = pPuzzle ? tDBPackage::Get().GetSeriesByID(pPuzzle->GetSeriesID()) : nullptr;
  return pSeries ? pSeries->GetIndex() : -1;
}

// A sound still on its way from the disc.
bool IsLoading(const tSoundEntity* pSE) { return pSE && !pSE->GetIsReady() && pSE->GetHandle(); }

}  // namespace

// ---------------------------------------------------------------------------
// Incoming
// ---------------------------------------------------------------------------
void tGlobeMgr::StartGlobeTransition(const tDBEpisode* const* Episodes, int32_t nNumEpisodes) {
  // Collects the pins of the given episodes, turns the globe to their common centre and leaves the
  // rest to UpdateScreenTransition. The marker count starts again at 0, so pins of an earlier
  // transition play no part. A null Episodes counts as an empty list.
  tGlobeTransition& rT = m_Transition;
  rT.m_nNumAnimMarkers = 0;
  for (int32_t e = 0; Episodes && e < nNumEpisodes; ++e) {
    const tDBEpisode* pEpisode = Episodes[e];
    if (!pEpisode) continue;
    // An episode listed twice would take two of the marker places and count twice in the centre.
    // With the ids 5, 7, 5 the third entry matches the first and is skipped, which leaves two
    // markers. Null entries are passed over on both sides of the comparison.
    bool bRepeat = false;
    for (int32_t k = 0; k < e && !bRepeat; ++k)
      bRepeat = Episodes[k] && Episodes[k]->GetEpisodeID() == pEpisode->GetEpisodeID();
    if (bRepeat) continue;
    for (int32_t n = 0; m_PositionList && n < m_nNumPins; ++n) {
      const tDBEpisode* pPinEpisode = EpisodeOf(m_PositionList[n]);
      if (!pPinEpisode || pPinEpisode->GetEpisodeID() != pEpisode->GetEpisodeID()) continue;
      // Episodes past the list's end are left where they are.
      if (rT.m_nNumAnimMarkers < tGT::MAX_MARKERS) {
        m_PositionList[n].SetVisible(true);
        rT.m_anAnimMarkers[rT.m_nNumAnimMarkers++] = n;
      }
      break;
    }
  }
  // Must follow the collecting loop, as it averages the pins listed there. With no pins it leaves
  // the old goal in place, which is why the test below looks at the count as well as at the goal.
  rT.FindCentralAnimPoint(m_PositionList);
  m_nStartLoc = m_nGotoLoc = -1;
  rT.m_nTransitionUpdate = QFSys_GetTime();
  // Without a pin (or with a goal that is not a number) there is nowhere to
  // turn: the window shows what the front shows.
  if (rT.m_nNumAnimMarkers == 0 || !std::isfinite(rT.m_vAnimTarget.X) || !std::isfinite(rT.m_vAnimTarget.Y)) {
    // With the count at 0, IsGlobeTransitioned reports true in this state without waiting for the
    // window to reach its full scale.
    rT.m_nNumAnimMarkers = 0;
    rT.m_bLineAnimStarted = true;
    rT.m_eState = tGT::TRANSITION_STATE_DISPLAY_INFO;
    return;
  }
  // Two ways to the same goal: straight there when the idle spin ran, otherwise along the line
  // path. The wait state covers both, as it asks for the destination to be reached and for the
  // line path to be inactive.
  if (rT.m_bGlobeSpinTriggered)
    GoToLocationNow(rT.m_vAnimTarget.X, rT.m_vAnimTarget.Y, true);
  else
    FollowGlobeLinePath(rT.m_vAnimTarget.X, rT.m_vAnimTarget.Y);
  // The flag is left false only when the previous goal is being shown, and the first step then
  // draws the arc. In the other case it is set at once, meaning that no arc is wanted.
  rT.m_bLineAnimStarted = !rT.m_bShowPrevTarget;
  rT.m_eState = tGT::TRANSITION_STATE_WAIT_FOR_GLOBE;
}

// Makes at most one step a call. While the pause menu is open the step clock is left alone, so the
// time piles up in Elapsed and is used up by a single step after the menu closes.
void tGlobeMgr::UpdateScreenTransition() {
  tGlobeTransition& rT = m_Transition;
  if (rT.m_eState == tGT::TRANSITION_STATE_FINISHED) return;
  const uint32_t Now = QFSys_GetTime();
  const uint32_t Elapsed = QFSys_TimeDiff(rT.m_nTransitionUpdate, Now);
  if (Elapsed < STEP_MS || tScreenGameOptions::IsPauseMenuOpen()) return;

  // The arcs grow on a slower clock of their own and in whatever state the transition is, so an
  // arc begun during the wait can go on growing while the markers fly. The clock is the one the
  // unlock display's episode stage uses.
  if (!m_GlobeArc.FinishedAnimatingGlobeLines()) {
    const uint32_t LineElapsed = QFSys_TimeDiff(m_UnlockDisplay.m_nEpisodeLineUpdate, Now);
    if (LineElapsed >= LINE_STEP_MS) {
      m_GlobeArc.UpdateAnimatingGlobeLines(m_fGlobeRadius);
      m_UnlockDisplay.m_nEpisodeLineUpdate += LineElapsed;
    }
  }

  switch (rT.m_eState) {
    case tGT::TRANSITION_STATE_WAIT_FOR_GLOBE:
      // Runs once, as the flag is set right after. The arc's clock is restarted with it, so that
      // its first growth comes a full 30 ms later.
      if (!rT.m_bLineAnimStarted && !rT.m_bGlobeSpinTriggered) {
        m_GlobeArc.CreateAnimatingGlobeLine(FrontLocation(), rT.m_vAnimTarget, m_fGlobeRadius);
        m_UnlockDisplay.m_nEpisodeLineUpdate = Now;
        rT.m_bLineAnimStarted = true;
      }
      // The markers take off only when the globe has come to rest at the goal, because
      // StartMarkerAnims takes their start places and step sizes at this moment.
      if (m_bDestReached && !m_GlobeLinePath.m_bActive) {
        rT.StartMarkerAnims(m_PositionList, rT.m_vAnimTarget);
        rT.m_eState = tGT::TRANSITION_STATE_ANIMATE_MARKERS;
      }
      break;
    case tGT::TRANSITION_STATE_ANIMATE_MARKERS:
      // All pins are passed in, and those not marked as animating are skipped. The result is true
      // on the first call in which nothing moved, one step after the last marker landed.
      if (rT.UpdateMarkerAnims(m_PositionList, m_nNumPins)) {
        // Index 0 is filled here: StartGlobeTransition enters the waiting state only with at least
        // one marker. The first episode found on the globe thus becomes the nearest target,
        // whichever pin lies closest.
        m_nNearestTarget = rT.m_anAnimMarkers[0];
        SetEpisodeLocInfo(m_nNearestTarget, true);
        rT.m_bShowPrevTarget = false;
        rT.m_bTargetSet = true;
        rT.m_nDisplayMarkerPause = Now;
        rT.m_eState = tGT::TRANSITION_STATE_SHOW_LOCATOR;
      }
      break;
    case tGT::TRANSITION_STATE_SHOW_LOCATOR:
      if (QFSys_TimeDiff(rT.m_nDisplayMarkerPause, Now) >= MARKER_PAUSE_MS)
        rT.m_eState = tGT::TRANSITION_STATE_DISPLAY_INFO;
      break;
    case tGT::TRANSITION_STATE_DISPLAY_INFO:
      // At full size the steps stop: the clock stands where it is.
      if (m_LocationInfo.m_fScale == tGlobeUtils::CalcWindowScale()) return;
      break;
    default:
      break;
  }
  rT.m_nTransitionUpdate += Elapsed;
}

// True only in the display state. The scale is compared exactly, so a window that has almost grown
// to full size does not count yet.
bool tGlobeMgr::IsGlobeTransitioned() {
  if (m_Transition.m_eState != tGT::TRANSITION_STATE_DISPLAY_INFO) return false;
  return m_Transition.m_nNumAnimMarkers == 0 || m_LocationInfo.m_fScale == tGlobeUtils::CalcWindowScale();
}

// ---------------------------------------------------------------------------
// Outgoing
// ---------------------------------------------------------------------------
void tGlobeMgr::TurnToPin(int32_t nPin) {
  // nPin must be a valid pin index, which the callers have checked. The start is taken from the
  // nearest target as it stood before the turn.
  const pvector2d vPin = GetPointPos(nPin);
  GoToLocationNow(vPin.X, vPin.Y, true);
  m_nStartLoc = m_nNearestTarget;
  m_nGotoLoc = nPin;
}

// pEpisode is null for the screens that do not show an episode. The commentary pointer is handed
// over and then cleared, so the globe does not go on using a sound it gave away.
void tGlobeMgr::BeginScreenTransition(int32_t To, const tDBEpisode* pEpisode) {
  g_FETransition.BeginTransition(tQuizEngine::SCREEN_GLOBE, To, nullptr, "", nullptr, pEpisode, m_pNarrationSE);
  // The transition owns the commentary now.
  m_pNarrationSE = nullptr;
  m_bExitingGlobe = true;
}

void tGlobeMgr::TransitionReady() {
  // Meant to be called again and again. A plain return below leaves the waiting flag set, and the
  // next call tries again; a break reaches the end of the method and ends the wait. Keep to this
  // when adding a case.
  if (!m_bWaitingForTransition || m_LocationInfo.m_nEpisodeImgAlpha < 255) return;
  if (!m_PositionList || m_nTransitionTarget < 0 || m_nTransitionTarget >= m_nNumPins) {
    m_bWaitingForTransition = false;
    return;
  }
  const int32_t nPin = m_nTransitionTarget;
  tGlobePosition& rPin = m_PositionList[nPin];
  tDBPackage::tProgression& rProgression = tDBPackage::Get().GetProgression();
  tTutorialManager* pTM = tSoundManager::GetTutorialManager();

  switch (rPin.GetObjectType()) {
    case tPin::OBJECT_TYPE_EPISODE: {
      pTM->KillTutorial();
      // This case is entered anew while sounds load, so the queue is asked first and the title is
      // not inserted while it is still in it. The found-clue flag is cleared on use for the same
      // reason.
      if (m_pEpisodeTitleNarration && !pTM->EntityIsInQueue(m_pEpisodeTitleNarration)) {
        pTM->TerminateAnySkipableNarration();
        if (m_bShouldDoCCFound) {
          m_bShouldDoCCFound = false;
          pTM->PrepareTutorial(tTutorialManager::QUEST_CRYPTIC_FOUND, true);
#if ORBIAN_RELEASE_BUILD
          pTM->PlayNextSegment(false);
#else
          pTM->PlayNextSegment();
#endif
        }
        pTM->InsertEntityIntoQueue(m_pEpisodeTitleNarration, false);
      }
      // A sound the disc does not have is not waited for.
      if (!m_pEpisodeTitleNarration && !m_bTitleNarrationMissing) return;
      // IsLoading is false for a null sound and for one without a handle, so neither holds the
      // transition here. The next tests tell a commentary that is still to come from one that is
      // missing.
      if (IsLoading(m_pEpisodeTitleNarration) || IsLoading(m_pNarrationSE)) return;
      if (!m_bAudioTriggered) return;
      if (!m_pNarrationSE && !m_bCommentaryMissing) return;
      // PrepareVideo clears this flag once it has given the window its asset path.
      if (m_bWaitingForVideo) return;
      m_pEpisodeTitleNarration = nullptr;
      GetCurrentGlobePos(m_vLastLoc);
      if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound(SELECT_SOUND, false, false);
      BeginScreenTransition(tQuizEngine::SCREEN_EPISODE, EpisodeOf(rPin));
      break;
    }
    case tPin::OBJECT_TYPE_SLIDEPUZZLE:
    case tPin::OBJECT_TYPE_JIGSAWPUZZLE:
    case tPin::OBJECT_TYPE_SQUAREPUZZLE: {
      const tDBPuzzle* pPuzzle = static_cast<const tDBPuzzle*>(rPin.GetObject());
      // A pin without a puzzle record ends the wait with nothing done.
      if (!pPuzzle) break;
      const int32_t Series = SeriesIndexOf(pPuzzle);
      const int32_t Index = pPuzzle->GetProgressionIndex();
      const tPin::tObjectType Type = rPin.GetObjectType();
      bool bUnlocked = false;
      if (Type == tPin::OBJECT_TYPE_SLIDEPUZZLE)
        bUnlocked = rProgression.IsSlidePuzzleUnlocked(pPuzzle);
      else if (Type == tPin::OBJECT_TYPE_SQUAREPUZZLE)
        bUnlocked = rProgression.IsSquarePuzzleUnlocked(pPuzzle);
      else
        bUnlocked = Series >= 0 && !g_JigsawManager.IsLocked(Series, Index, false);
      if (bUnlocked) {
        TurnToPin(nPin);
        // The globe has already been turned to the pin at this point. If the selected puzzle is
        // not ready, no screen change begins and the wait ends all the same.
        if (tScreenPuzzleSelect::IsSelectedPuzzleReady()) {
          const int32_t Kind = Type == tPin::OBJECT_TYPE_SLIDEPUZZLE    ? PARAM_SLIDER
                               : Type == tPin::OBJECT_TYPE_SQUAREPUZZLE ? PARAM_SQUARES
                                                                        : PARAM_JIGSAW;
          m_nPuzzleParam = tScreenSeriesSelect::MakeParam(Series, Kind, Index);
          // Jigsaws and square puzzles share one screen and differ by the kind packed into the
          // parameter; sliders have their own.
          BeginScreenTransition(Kind == PARAM_SLIDER ? tQuizEngine::SCREEN_SLIDER : tQuizEngine::SCREEN_JIGSAW,
                                nullptr);
        }
      } else if (Type == tPin::OBJECT_TYPE_SLIDEPUZZLE) {
        // A slider or square puzzle that is still locked is unlocked by being chosen: recorded
        // first, then the pins are made anew, then the announcement starts. Type was copied
        // beforehand, so nothing here reads rPin after AddPins. A locked jigsaw matches neither
        // branch and only ends the wait.
        rProgression.SlidePuzzleUnlocked(pPuzzle);
        AddPins(m_nCurrentFilter);
        StartUnlockDisplay(tGlobeUnlockDisplay::PUZZLE_UNLOCK_SLIDER);
      } else if (Type == tPin::OBJECT_TYPE_SQUAREPUZZLE) {
        rProgression.SquarePuzzleUnlocked(pPuzzle);
        AddPins(m_nCurrentFilter);
        StartUnlockDisplay(tGlobeUnlockDisplay::PUZZLE_UNLOCK_SQUARE);
      }
      break;
    }
    case tPin::OBJECT_TYPE_HOME: {
      // A picture that can never load does not hold the way home.
      if (!m_HomeTransitionImage.AreAllLoaded() && m_HomeTransitionImage.AreAnyPending()) return;
      TurnToPin(nPin);
      BeginScreenTransition(tQuizEngine::SCREEN_HOME, nullptr);
      char Path[ASSET_PATH_SIZE];
      GetHomeTransitionImageAssetPath(Path);
      SetWindowAssetPath(Path);
      break;
    }
    case tPin::OBJECT_TYPE_CRYPTIC: {
      const tDBCrypticClue* pClue = static_cast<const tDBCrypticClue*>(rPin.GetObject());
      // A solved clue leads to its episode's pin, an unsolved one to its own. Neither changes the
      // screen. If no pin holds the episode, the globe stays where it is.
      if (pClue && rProgression.IsCrypticClueCompleted(pClue)) {
        const tDBEpisode* pEpisode = pClue->GetEpisode();
        for (int32_t n = 0; pEpisode && n < m_nNumPins; ++n) {
          if (EpisodeOf(m_PositionList[n]) != pEpisode) continue;
          TurnToPin(n);
          break;
        }
      } else {
        TurnToPin(nPin);
      }
      break;
    }
    default:
      break;
  }
  m_bWaitingForTransition = false;
}

// Works on the nearest target, not on the transition target. It may be called repeatedly: the flag
// stays set until the clue narration's segment is over, the audio was triggered and the commentary
// is settled.
void tGlobeMgr::PrepareVideo() {
  if (!m_bWaitingForVideo || !m_PositionList || m_nNearestTarget < 0 || m_nNearestTarget >= m_nNumPins) return;
  tTutorialManager* pTM = tSoundManager::GetTutorialManager();
  if (pTM->GetCurrentTutorial() == tTutorialManager::QUEST_CRYPTIC && !pTM->GetCurrentSegmentFinished()) return;
  const tDBEpisode* pEpisode = EpisodeOf(m_PositionList[m_nNearestTarget]);
  if (!pEpisode || !m_bAudioTriggered) return;
  // A commentary the disc does not have leaves the video without one.
  const bool bCommentaryReady = m_pNarrationSE ? !IsLoading(m_pNarrationSE) : m_bCommentaryMissing;
  if (!bCommentaryReady) return;
  // A path already chosen by the transition goes before the episode's own video.
  SetWindowAssetPath(g_FETransition.IsWindowAssetPathSet() ? g_FETransition.GetWindowAssetPath()
                                                           : tScreenEpisode::GetVideoPathForEpisode(pEpisode));
  m_bWaitingForVideo = false;
}

// ---------------------------------------------------------------------------
// Where the window will stand
// ---------------------------------------------------------------------------
tMLVideo* tGlobeMgr::FindEpisodeLocatorVideoMLControl() {
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(LOCATOR_GROUP);
  tQFAsset* pAsset = pGroup ? pGroup->FindAsset(VIDEO_CONTROL, tMLBaseControl::TypeID) : nullptr;
  if (!pAsset) {
    QFFAIL("1;Failed to find video control on episode_locator screen");
    return nullptr;
  }
  // The screen holds the control for as long as it exists.
  pAsset->DecRef();
  // The search was made by the base control type, so the cast relies on the control named "video"
  // being a tMLVideo.
  return static_cast<tMLVideo*>(static_cast<tMLBaseControl*>(pAsset));
}

void tGlobeMgr::WindowPlacement(const pvector& vSurface, const pvector& vCamDir, pvector* pvPos, float* pWidth,
                                float* pHeight) {
  // Without the control the size falls back to 1 by 1 before scaling. The position is found by
  // stepping back along the view direction: with a radius of 100, a globe centred on the origin
  // and a camera looking along +Z, the surface point (0, 0, -100) moves back 11 to (0, 0, -111).
  // Each output may be null and is then skipped.
  float fWidth = 1.0f, fHeight = 1.0f;
  if (tMLVideo* pVideo = FindEpisodeLocatorVideoMLControl()) {
    fWidth = pVideo->GetCurrentWidth();
    fHeight = pVideo->GetCurrentHeight();
  }
  const float s = tGlobeUtils::GetEpisodeMarkerScale();
  // The window stands above the surface, toward the camera.
  if (pvPos) *pvPos = vSurface - vCamDir * (WINDOW_LIFT - m_fGlobeRadius);
  if (pWidth) *pWidth = fWidth * s;
  if (pHeight) *pHeight = fHeight * s;
}

bool tGlobeMgr::GetWindowPosOnceCentred(pvector* pvPos, float* pWidth, float* pHeight) {
  qfcamera* pCam = tMenuLib::Get()->GetCamera();
  pvector vCamPos(pCam->Location);
  pvector vCamDir(pCam->Direction);
  pvector vPoint;
  if (!tGlobeUtils::GetIntersectionPointAheadOfCamera(vPoint, vCamPos, vCamDir, m_vPosition, m_fGlobeRadius)) {
    QFFAIL("1;Failed to intesect camera dir with globe - is the camera in the wrong position?  Using hack instead..");
    // The second try aims from the camera at the globe's centre. The length is tested before
    // dividing, and the negated test below also stops a length that is not a number. On failure
    // the outputs stay untouched.
    pvector vToCentre = m_vPosition - vCamPos;
    const float fLength = vToCentre.Length();
    if (fLength > 0.0f) vToCentre = vToCentre * (1.0f / fLength);
    if (!(fLength > 0.0f) ||
        !tGlobeUtils::GetIntersectionPointAheadOfCamera(vPoint, vCamPos, vToCentre, m_vPosition, m_fGlobeRadius)) {
      QFFAIL("1;Failed to intesect camera dir with globe - completely failed!");
      return false;
    }
  }
  // The camera's own direction is used for the lift even when the point came from the second try.
  WindowPlacement(vPoint, vCamDir, pvPos, pWidth, pHeight);
  return true;
}

// The same for a camera given by the caller, with no second try and no report: a ray that misses
// the globe simply gives false.
bool tGlobeMgr::GetWindowPosOnceCentred(pvector* pvPos, float* pWidth, float* pHeight, pvector* vCamPos,
                                        pvector* vCamDir) {
  if (!vCamPos || !vCamDir) return false;
  pvector vPoint;
  if (!tGlobeUtils::GetIntersectionPointAheadOfCamera(vPoint, *vCamPos, *vCamDir, m_vPosition, m_fGlobeRadius))
    return false;
  WindowPlacement(vPoint, *vCamDir, pvPos, pWidth, pHeight);
  return true;
}

void tGlobeMgr::GoToNearestTargetNow() {
  if (m_nNearestTarget == -1 || !m_PositionList || m_nNearestTarget >= m_nNumPins) {
    QFFAIL("1;m_nNearestTarget not set");
    return;
  }
  const pvector2d vPin = GetPointPos(m_nNearestTarget);
  GoToLocationNow(vPin.X, vPin.Y, true);
  // Start and goal are the same pin here, unlike in TurnToPin, since the globe is only being
  // centred on the pin already nearest.
  m_nStartLoc = m_nGotoLoc = m_nNearestTarget;
}
