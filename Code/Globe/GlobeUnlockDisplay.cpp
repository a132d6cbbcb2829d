// The globe's unlock announcements (see GlobeUnlockDisplay.h) and the marker
// animations their icons and the incoming transition share (see
// GlobeTransition.h).
#include <cmath>

#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenSeriesSelect.h"

namespace {

typedef tGlobeUnlockDisplay tUD;
typedef tDBPackage::tProgression tProgression;
typedef tDBPackage::tUnlockEvent tEvent;

// The stage steps' clock, and the episode stage's arc growth (ms).
constexpr uint32_t STEP_MS = 10;
// Used by the episode stage only. The clue stage grows its arcs on the 10 ms step clock instead.
constexpr uint32_t LINE_STEP_MS = 30;
// The pauses after the stages (ms).
constexpr uint32_t PAUSE_AFTER_ICONS_MS = 400;
// The two episode pauses run one after the other: the message is hidden at 900 ms and the next
// stage begins at 900 + 400 = 1300 ms.
constexpr uint32_t PAUSE_EPISODES_DLG_MS = 900;
constexpr uint32_t PAUSE_EPISODES_AFTER_MS = 400;
constexpr uint32_t PAUSE_PUZZLE_SHOWN_MS = 1000;
constexpr uint32_t PAUSE_AFTER_HIDING_MS = 900;
constexpr const char* CREDITS_SCREEN = "//MenuLib/Main/credits";

tProgression& Progression() { return tDBPackage::Get().GetProgression(); }

// Event n of the queue when it has a record.
const tEvent* EventAt(int32_t n) {
  // The stages that cast an event's record go through here, so they need no null test of their
  // own. Stages that look only at the type peek at the queue directly, and an event without a
  // record still counts there.
  const tEvent* pEvent = Progression().PeekEvent(n);
  return pEvent && pEvent->m_Data ? pEvent : nullptr;
}

bool HasEventOfType(tDBPackage::tUnlockEventType Type) {
  for (int32_t e = 0; e < Progression().GetNumEvents(); ++e) {
    const tEvent* pEvent = Progression().PeekEvent(e);
    if (pEvent && pEvent->m_Type == Type) return true;
  }
  return false;
}

// Longitude comes first and becomes X, latitude becomes Y, the order that marker goals and arcs
// use. For example (180, 45) gives about (3.1416, 0.7854).
pvector2d Radians(float fLongitudeDeg, float fLatitudeDeg) {
  return pvector2d(fLongitudeDeg * tGlobeUtils::DEGREES_TO_RADIANS, fLatitudeDeg * tGlobeUtils::DEGREES_TO_RADIANS);
}

const char* MainText(const char* pID) { return tGlobeUtils::MainText(pID); }

void ShowNotification(const char* pID) { tScreenNotification::DisplayNotification(true, MainText(pID)); }

// The globe menu's bar comes and goes with the announcements in the
// release build.
void DisplayMenuBar(bool bDisplay) {
#if ORBIAN_RELEASE_BUILD
  tScreenGlobeMenu::DisplayMenuBar(bDisplay);
#else
  (void)bDisplay;
#endif
}

// A marker's coordinate x has passed the goal t, moving from the stored
// value s.
bool HasPassed(float x, float s, float t) { return (x > t && s < t) || (x < t && s > t); }

}  // namespace

// ---------------------------------------------------------------------------
// Marker animations
// ---------------------------------------------------------------------------
void tGlobeTransition::StartSingleMarkerAnim(tGlobePosition* pPosition, const pvector2d& vTarget) {
  if (!pPosition) return;
  // The flight starts from the marker's real location and moves only its animation location, so
  // the stored place of a pin is not changed by flying.
  const pvector2d L = pPosition->GetLocation();
  float dx = vTarget.X - L.X;
  if (std::fabs(dx) > tGlobeUtils::PI) {
    // The shorter way lies across the date line.
    const float d = tGlobeUtils::TWO_PI - std::fabs(dx);
    // Worked in degrees: from 170 to -170 the plain difference is -340, so d is 20. As the start
    // is positive, h becomes 190 and dx becomes +20, which is 0.2 a step eastward through 180.
    // From -170 to 170 the same lines give -20. Both longitudes must lie within ±180 for this to
    // hold.
    const float h = L.X > 0.0f ? L.X + d : L.X - d;
    dx = std::fabs(h - L.X);
    if (h < L.X) dx = -dx;
  }
  // Latitude does not wrap, so the plain difference will do.
  const float dy = vTarget.Y - L.Y;
  pPosition->SetAnimDelta(pvector2d(dx / ANIM_STEPS, dy / ANIM_STEPS));
  pPosition->SetAnimLocation(L);
  pPosition->SetAnimTarget(vTarget);
  pPosition->SetAnimating(true);
}

// Negative indices are skipped, but an index past the end of PositionList is not noticed: the
// caller must list only valid pins. The count is also held to the size of the index array.
void tGlobeTransition::StartMarkerAnims(tGlobePosition* PositionList, const pvector2d& vTarget) {
  if (!PositionList) return;
  for (int32_t i = 0; i < m_nNumAnimMarkers && i < MAX_MARKERS; ++i)
    if (m_anAnimMarkers[i] >= 0) StartSingleMarkerAnim(&PositionList[m_anAnimMarkers[i]], vTarget);
}

// The result tells whether this call moved anything, so the step that lands the last marker still
// returns false and the following one returns true. A null list or a count of 0 returns true at
// once.
bool tGlobeTransition::UpdateMarkerAnims(tGlobePosition* PositionList, int32_t nNumPos) {
  bool bAllArrived = true;
  for (int32_t i = 0; PositionList && i < nNumPos; ++i) {
    tGlobePosition& rPos = PositionList[i];
    const pvector2d& T = rPos.GetAnimTarget();
    if (!rPos.GetAnimating()) continue;
    pvector2d Stored = rPos.GetAnimLocation();
    // The animating flag is not cleared on arrival; a marker standing exactly on its goal is
    // passed over here instead.
    if (Stored.X == T.X && Stored.Y == T.Y) continue;
    pvector2d P = Stored;
    const pvector2d D = rPos.GetAnimDelta();
    bool bMoved = false;
    // A place or goal that is not a number fails every comparison: the
    // marker then stands still and counts as arrived.
    if (std::fabs(P.X - T.X) > ARRIVED_ANGLE) {
      P.X += D.X;
      // The old place is shifted by the same full turn as the new one, or HasPassed would compare
      // across the seam. In degrees, 179.9 + 0.2 wraps to -179.9 and the old place becomes -180.1,
      // so a goal of -170 is not yet passed. Left at 179.9, the old place would lie on the other
      // side of the goal and the marker would jump onto it.
      if (P.X > tGlobeUtils::PI) {
        P.X -= tGlobeUtils::TWO_PI;
        Stored.X -= tGlobeUtils::TWO_PI;
      } else if (P.X < -tGlobeUtils::PI) {
        P.X += tGlobeUtils::TWO_PI;
        Stored.X += tGlobeUtils::TWO_PI;
      }
      // Keeps a marker from swinging about its goal. A step from -170.1° to -169.9° with the goal
      // at -170° ends on -170° exactly.
      if (HasPassed(P.X, Stored.X, T.X)) P.X = T.X;
      bMoved = true;
    }
    // The axes are settled separately, so one can stand still while the other goes on. An axis
    // that comes within the arrival angle without passing the goal is left there and not moved
    // onto it.
    if (std::fabs(P.Y - T.Y) > ARRIVED_ANGLE) {
      P.Y += D.Y;
      if (HasPassed(P.Y, Stored.Y, T.Y)) P.Y = T.Y;
      bMoved = true;
    }
    if (bMoved) {
      rPos.SetAnimLocation(P);
      bAllArrived = false;
    }
  }
  return bAllArrived;
}

void tGlobeTransition::FindCentralAnimPoint(const tGlobePosition* PositionList) {
  // With no list or no markers the previous goal is kept, so callers must look at the count before
  // they trust m_vAnimTarget.
  const int32_t n = m_nNumAnimMarkers < MAX_MARKERS ? m_nNumAnimMarkers : MAX_MARKERS;
  if (!PositionList || n <= 0) return;
  // Two longitude means are taken: the signed one is the centre, and the one of absolute values
  // tells how far the markers lie from 0°.
  float fLong = 0.0f, fLat = 0.0f, fAbsLong = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const pvector2d& L = PositionList[m_anAnimMarkers[i]].GetLocation();
    fLong += L.X;
    fLat += L.Y;
    fAbsLong += std::fabs(L.X);
  }
  const float fCount = static_cast<float>(n);
  fLong /= fCount;
  fLat /= fCount;
  // Markers on both sides of the date line meet on it, not on the far side
  // of the globe: their mean longitude then lies on the near side of 0°
  // while they are far from it.  Markers all on one side keep their mean.
  if (n > 1 && fAbsLong / fCount > tGlobeUtils::HALF_PI && std::fabs(fLong) < tGlobeUtils::HALF_PI)
    fLong += fLong < 0.0f ? tGlobeUtils::PI : -tGlobeUtils::PI;
  // For 170° and -160° the signed mean is 5° and the mean distance 165°, so the longitude becomes
  // 5 - 180 = -175°, halfway across the 30° gap. For 100° and 140° the mean is 120°, which is not
  // below 90°, and it stays.
  m_vAnimTarget = pvector2d(fLong, fLat);
}

// ---------------------------------------------------------------------------
// The stages
// ---------------------------------------------------------------------------
bool tGlobeMgr::AddUnlockIcon(tGlobePosition::tObjectType Type, const pvector2d& vGoal) {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  // A negative count is taken as no icons, since it would otherwise index in front of the array.
  if (rUD.m_nAnimatingIcons < 0) rUD.m_nAnimatingIcons = 0;
  // False means that the array is full, and the callers then stop reading events.
  if (rUD.m_nAnimatingIcons >= tUD::MAX_ICONS) return false;
  tGlobePosition& rIcon = rUD.m_PositionList[rUD.m_nAnimatingIcons];
  // The slots are used again by later stages, so what an earlier icon left behind is overwritten.
  // The location must be set before the animation starts, because StartSingleMarkerAnim reads it
  // as the start of the flight.
  rIcon.SetLocation(FrontLocation());
  rIcon.SetObject(nullptr);
  rIcon.SetObjectType(Type);
  rIcon.SetPinNode(nullptr);
  rIcon.SetPinModel(nullptr);
  rIcon.SetVisible(false);
  m_Transition.StartSingleMarkerAnim(&rIcon, vGoal);
  ++rUD.m_nAnimatingIcons;
  return true;
}

// Entry to the chain of stages: puzzle pieces, cards, clues, episodes, puzzles, series, credits. A
// stage with nothing to announce calls the next one directly, so one call may run through several.
// A stage that has something shows its message, sets its state and leaves the rest to
// UpdateUnlockDisplay. Events are only peeked at on the way and cleared at the end.
void tGlobeMgr::StartUnlockDisplay(tGlobeUnlockDisplay::tPuzzleUnlock ePuzzleUnlock) {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  rUD.m_nAnimatingIcons = 0;
  rUD.m_bUnlocksTriggered = true;
  rUD.m_bSeriesUnlocked = false;
  rUD.m_bGameCompleted = false;
  rUD.m_ePuzzleUnlock = ePuzzleUnlock;
  rUD.m_nUnlockUpdate = QFSys_GetTime();
  DisplayMenuBar(false);
  if (tSoundManager::GetIfCreated()) tSoundManager::GetMusicManager()->PlayRandomJingle(true, true);

  if (m_nNearestTarget == -1 || Progression().GetNumEvents() <= 0) {
    StartZanticUnlockDisplay();
    return;
  }
  for (int32_t e = 0; e < Progression().GetNumEvents(); ++e) {
    const tEvent* pEvent = EventAt(e);
    if (!pEvent || pEvent->m_Type != tDBPackage::JigsawPieceUnlocked) continue;
    // The event names the episode's piece slot; the icon flies to the
    // slot's puzzle, and a slot without one gives none.
    const tDBPuzzle* pPuzzle = static_cast<const tDBEpisode::tPuzzlePiece*>(pEvent->m_Data)->m_pPuzzle;
    if (!pPuzzle) continue;
    if (!AddUnlockIcon(tGlobePosition::OBJECT_TYPE_JIGSAWPUZZLEPIECE,
                       Radians(pPuzzle->GetLongitude(), pPuzzle->GetLatitude())))
      break;
  }
  if (rUD.m_nAnimatingIcons == 0) {
    StartZanticUnlockDisplay();
    return;
  }
  ShowNotification(rUD.m_nAnimatingIcons == 1 ? "puzzle_pieces_unlock" : "multiple_puzzle_pieces_unlock");
  // The clock is set again after the icons are built, so the time spent on that does not count
  // toward the first step.
  rUD.m_nUnlockUpdate = QFSys_GetTime();
  rUD.m_eState = tUD::UNLOCK_STATE_PUZZLE;
}

void tGlobeMgr::StartZanticUnlockDisplay() {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  rUD.m_nAnimatingIcons = 0;
  if (m_nNearestTarget != -1 && Progression().GetNumEvents() > 0) {
    for (int32_t e = 0; e < Progression().GetNumEvents(); ++e) {
      // The card's record is not needed, since all the icons fly to the same place, so the event's
      // type alone is enough.
      const tEvent* pEvent = Progression().PeekEvent(e);
      if (!pEvent || pEvent->m_Type != tDBPackage::ZanticCardUnlocked) continue;
      // The home constants are passed without conversion, unlike the database's places, which are
      // in degrees.
      if (!AddUnlockIcon(tGlobePosition::OBJECT_TYPE_ZANTICCARD, pvector2d(HOME_LONGITUDE, HOME_LATITUDE))) break;
    }
  }
  if (rUD.m_nAnimatingIcons == 0) {
    StartCrypticUnlockDisplay();
    return;
  }
  ShowNotification(rUD.m_nAnimatingIcons == 1 ? "zantic_card_unlock" : "multiple_zantic_cards_unlock");
  rUD.m_eState = tUD::UNLOCK_STATE_CARDS;
}

void tGlobeMgr::StartCrypticUnlockDisplay() {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  rUD.m_nAnimatingIcons = 0;
  if (m_nNearestTarget == -1 || Progression().GetNumEvents() <= 0) {
    StartEpisodeUnlockDisplay();
    return;
  }
  for (int32_t e = 0; e < Progression().GetNumEvents(); ++e) {
    const tEvent* pEvent = EventAt(e);
    if (!pEvent || pEvent->m_Type != tDBPackage::EpisodeUnlocked) continue;
    const tDBEpisode* pEpisode = static_cast<const tDBEpisode*>(pEvent->m_Data);
    const tDBCrypticClue* pClue = pEpisode->GetCrypticClue();
    // Only episodes whose clue is still to be solved belong here. Those without a clue, or with a
    // solved one, are left to the episode stage, which makes the opposite test; the two must stay
    // matched or an episode would be announced twice or not at all.
    if (!pClue || Progression().IsCrypticClueCompleted(pClue)) continue;
    const pvector2d vGoal = Radians(pEpisode->GetCrypticClueLongitude(), pEpisode->GetCrypticClueLatitude());
    // The icon comes first, so that no arc is drawn for a clue that found no free slot.
    if (!AddUnlockIcon(tGlobePosition::OBJECT_TYPE_CRYPTIC, vGoal)) break;
    m_GlobeArc.CreateAnimatingGlobeLine(FrontLocation(), vGoal, m_fGlobeRadius);
  }
  if (rUD.m_nAnimatingIcons == 0) {
    StartEpisodeUnlockDisplay();
    return;
  }
  // The flag keeps a second run of this stage from starting the narration over. It is not reset in
  // this method.
  if (!m_bRunningCCUnlockNarration) {
    m_bRunningCCUnlockNarration = true;
    tTutorialManager* pTM = tSoundManager::GetTutorialManager();
    pTM->PrepareTutorial(tTutorialManager::QUEST_CRYPTIC, true);
#if ORBIAN_RELEASE_BUILD
    pTM->PlayNextSegment(false);
#else
    pTM->PlayNextSegment();
#endif
  }
  ShowNotification("cryptic_clue_unlock");
  rUD.m_eState = tUD::UNLOCK_STATE_CRYPTIC;
}

void tGlobeMgr::StartEpisodeUnlockDisplay() {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  rUD.m_nAnimatingIcons = 0;
  // The index is checked against the pin array before it is used, so a nearest target of -1 or one
  // past the end skips this stage.
  const bool bEpisodeNearest = m_PositionList && m_nNearestTarget >= 0 && m_nNearestTarget < m_nNumPins &&
                               m_PositionList[m_nNearestTarget].GetObjectType() == tGlobePosition::OBJECT_TYPE_EPISODE;
  if (!bEpisodeNearest || Progression().GetNumEvents() <= 0) {
    StartPuzzleUnlockDisplay();
    return;
  }
  // Looks up which episode, if any, the globe is already facing. That one is still announced, but
  // an arc to it would have no length worth drawing.
  const pvector2d vFront = FrontLocation();
  const int32_t nFrontPin = CalculateNearestTarget(vFront.X, vFront.Y, nullptr, false);
  const tDBEpisode* pFrontEpisode =
      nFrontPin >= 0 && nFrontPin < m_nNumPins &&
              m_PositionList[nFrontPin].GetObjectType() == tGlobePosition::OBJECT_TYPE_EPISODE
          ? static_cast<const tDBEpisode*>(m_PositionList[nFrontPin].GetObject())
          : nullptr;
  int32_t c = 0;
  for (int32_t e = 0; e < Progression().GetNumEvents(); ++e) {
    const tEvent* pEvent = EventAt(e);
    if (!pEvent) continue;
    const tDBEpisode* pEpisode = nullptr;
    if (pEvent->m_Type == tDBPackage::EpisodeUnlocked) {
      pEpisode = static_cast<const tDBEpisode*>(pEvent->m_Data);
      const tDBCrypticClue* pClue = pEpisode->GetCrypticClue();
      if (pClue && !Progression().IsCrypticClueCompleted(pClue)) continue;
    } else if (pEvent->m_Type == tDBPackage::CrypticClueCompleted) {
      pEpisode = static_cast<const tDBCrypticClue*>(pEvent->m_Data)->GetEpisode();
      if (!pEpisode) continue;
      rUD.m_nEpisodeLineUpdate = QFSys_GetTime();
    } else {
      continue;
    }
    const bool bLookingAtIt = pFrontEpisode && pFrontEpisode->GetEpisodeID() == pEpisode->GetEpisodeID();
    if (!bLookingAtIt)
      m_GlobeArc.CreateAnimatingGlobeLine(vFront, Radians(pEpisode->GetLongitude(), pEpisode->GetLatitude()),
                                          m_fGlobeRadius);
    // Counts the announced events, including one without an arc, and so decides between the two
    // texts and whether the stage is skipped.
    ++c;
  }
  if (c == 0) {
    StartPuzzleUnlockDisplay();
    return;
  }
  ShowNotification(c == 1 ? "episode_unlock" : "multiple_episode_unlock");
  rUD.m_eState = tUD::UNLOCK_STATE_EPISODES;
}

// This stage does not read the event queue: what it announces was passed to StartUnlockDisplay and
// kept in m_ePuzzleUnlock. Kinds other than slider and square get the jigsaw text.
void tGlobeMgr::StartPuzzleUnlockDisplay() {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  if (m_nNearestTarget == -1 || rUD.m_ePuzzleUnlock == tUD::PUZZLE_UNLOCK_NONE) {
    StartSeriesUnlockDisplay();
    return;
  }
  switch (rUD.m_ePuzzleUnlock) {
    case tUD::PUZZLE_UNLOCK_SLIDER:
      ShowNotification("new_slidepuzzle_unlocked");
      break;
    case tUD::PUZZLE_UNLOCK_SQUARE:
      ShowNotification(AllSquarePuzzlesUnlocked() ? "all_squarepuzzles_unlocked" : "new_squarepuzzle_unlocked");
      break;
    default:
      ShowNotification("new_jigsawpuzzle_unlocked");
      break;
  }
  rUD.m_eState = tUD::UNLOCK_STATE_PUZZLES;
}

void tGlobeMgr::TurnHomeForUnlock() {
  // The old nearest target is kept as the start before the turn begins. The goal is the pin
  // closest to home, while the turn itself goes to the home coordinates.
  m_nStartLoc = m_nNearestTarget;
  m_nGotoLoc = CalculateNearestTarget(HOME_LONGITUDE, HOME_LATITUDE, nullptr, false);
  GoToLocationNow(HOME_LONGITUDE, HOME_LATITUDE, true);
}

void tGlobeMgr::StartSeriesUnlockDisplay() {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  rUD.m_bSeriesUnlocked = false;
  if (Progression().GetNumEvents() <= 0 || !HasEventOfType(tDBPackage::SeriesUnlocked)) {
    StartCreditsUnlockDisplay();
    return;
  }
  // The flag outlives the stage: UpdateUnlockPause reads it when the display ends, to choose the
  // next screen.
  rUD.m_bSeriesUnlocked = true;
  ShowNotification("new_series_unlocked");
  rUD.m_eState = tUD::UNLOCK_STATE_SERIES;
  TurnHomeForUnlock();
  // The queue can be emptied here because the step after this stage leads to the end of the
  // display and not on to the credits stage.
  Progression().ClearEvents();
}

void tGlobeMgr::StartCreditsUnlockDisplay() {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  rUD.m_bGameCompleted = false;
  DisplayMenuBar(false);
  if (Progression().GetNumEvents() <= 0 || !HasEventOfType(tDBPackage::GameCompleted)) {
    // Finishing here goes round the pause, so neither of the screen changes in UpdateUnlockPause
    // takes place. Clearing the events keeps them from being announced again by the next display.
    rUD.m_eState = tUD::UNLOCK_STATE_FINISHED;
    Progression().ClearEvents();
    return;
  }
  rUD.m_bGameCompleted = true;
  ShowNotification("congrats_game_completed");
  rUD.m_eState = tUD::UNLOCK_STATE_CREDITS;
  TurnHomeForUnlock();
  Progression().ClearEvents();
}

// ---------------------------------------------------------------------------
// Steps and pauses
// ---------------------------------------------------------------------------
void tGlobeMgr::UpdateUnlockDisplay() {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  if (rUD.m_eState == tUD::UNLOCK_STATE_FINISHED) return;
  // One step a call at most, however late the call is: the clock moves on by the whole elapsed
  // time.
  const uint32_t Elapsed = QFSys_TimeDiff(rUD.m_nUnlockUpdate, QFSys_GetTime());
  if (Elapsed < STEP_MS) return;
  rUD.m_nUnlockUpdate += Elapsed;
  if (tScreenGameOptions::IsPauseMenuOpen()) {
    // The pause clock is held back by the time the menu is open.
    rUD.m_nUnlockPause += Elapsed;
    return;
  }
  tGlobePosition* Icons = rUD.m_PositionList;
  const int32_t nIcons = rUD.m_nAnimatingIcons;
  switch (rUD.m_eState) {
    case tUD::UNLOCK_STATE_PUZZLE:
    case tUD::UNLOCK_STATE_CARDS:
      if (nIcons <= 0 || m_Transition.UpdateMarkerAnims(Icons, nIcons)) {
        tScreenNotification::HideNotification();
        // Read before StartUnlockPause, which overwrites the state with the waiting one.
        const bool bPieces = rUD.m_eState == tUD::UNLOCK_STATE_PUZZLE;
        StartUnlockPause(PAUSE_AFTER_ICONS_MS);
        rUD.m_ePostPauseStateState = bPieces ? tUD::UNLOCK_STATE_CARDS : tUD::UNLOCK_STATE_CRYPTIC;
      }
      break;
    case tUD::UNLOCK_STATE_CRYPTIC:
      m_GlobeArc.UpdateAnimatingGlobeLines(m_fGlobeRadius);
      // The icons are moved twice in each step of this stage, so a flight of 100 steps takes about
      // 50 of them. The arcs grow once a step.
      if (nIcons > 0 && m_Transition.UpdateMarkerAnims(Icons, nIcons)) ShowUnlockedCrypticClues();
      if (m_Transition.UpdateMarkerAnims(Icons, nIcons)) {
        // Icons that arrive on the second step are revealed too: the stage
        // may end on this very step.
        if (nIcons > 0) ShowUnlockedCrypticClues();
        // The icons may land before the arcs are complete. The stage then stays as it is and tests
        // again on the next step.
        if (!m_GlobeArc.FinishedAnimatingGlobeLines()) break;
        tScreenNotification::HideNotification();
        StartUnlockPause(PAUSE_AFTER_ICONS_MS);
        rUD.m_ePostPauseStateState = tUD::UNLOCK_STATE_EPISODES;
      }
      break;
    case tUD::UNLOCK_STATE_EPISODES: {
      // The arcs have a clock of their own here, so they grow every third 10 ms step at the
      // fastest.
      const uint32_t LineElapsed = QFSys_TimeDiff(rUD.m_nEpisodeLineUpdate, QFSys_GetTime());
      if (LineElapsed >= LINE_STEP_MS) {
        m_GlobeArc.UpdateAnimatingGlobeLines(m_fGlobeRadius);
        rUD.m_nEpisodeLineUpdate += LineElapsed;
      }
      if (m_GlobeArc.FinishedAnimatingGlobeLines()) {
        StartUnlockPause(PAUSE_EPISODES_DLG_MS, PAUSE_EPISODES_AFTER_MS);
        rUD.m_ePostPauseStateState = tUD::UNLOCK_STATE_PUZZLES;
      }
      break;
    }
    case tUD::UNLOCK_STATE_PUZZLES:
      // The puzzle message takes two rounds: it stays up for 1000 ms, then the finished state
      // hides it and waits another 900 ms before the series stage.
      StartUnlockPause(PAUSE_PUZZLE_SHOWN_MS);
      rUD.m_ePostPauseStateState = tUD::UNLOCK_STATE_PUZZLES_FINISHED;
      break;
    case tUD::UNLOCK_STATE_PUZZLES_FINISHED:
      tScreenNotification::HideNotification();
      StartUnlockPause(PAUSE_AFTER_HIDING_MS);
      rUD.m_ePostPauseStateState = tUD::UNLOCK_STATE_SERIES;
      break;
    case tUD::UNLOCK_STATE_SERIES:
    case tUD::UNLOCK_STATE_CREDITS: {
      // The message stays up for as long as the globe takes to turn home.
      const bool bArrived =
          rUD.m_eState == tUD::UNLOCK_STATE_SERIES ? UpdateSeriesUnlockMsg() : UpdateCreditsUnlockMsg();
      if (bArrived) {
        tScreenNotification::HideNotification();
        StartUnlockPause(PAUSE_AFTER_HIDING_MS);
        rUD.m_ePostPauseStateState = tUD::UNLOCK_STATE_FINISHED;
      }
      break;
    }
    case tUD::UNLOCK_STATE_WAIT:
      UpdateUnlockPause();
      break;
    default:
      break;
  }
}

// Puts the display into the waiting state. The caller must also set m_ePostPauseStateState, which
// is not touched here and names what follows. The message counts as already cleared, so this form
// hides nothing itself.
void tGlobeMgr::StartUnlockPause(uint32_t nPauseTime) {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  rUD.m_nUnlockPause = QFSys_GetTime();
  rUD.m_nUnlockClearDlgTime = 0;
  rUD.m_bDlgCleared = true;
  rUD.m_nUnlockPauseTime = nPauseTime;
  rUD.m_eState = tUD::UNLOCK_STATE_WAIT;
}

void tGlobeMgr::StartUnlockPause(uint32_t nPreDlgPauseTime, uint32_t nPostDlgPauseTime) {
  // The total goes to the simple form first, as it resets the two message fields that are then set
  // below. In the other order the message would not be hidden during the pause.
  StartUnlockPause(nPreDlgPauseTime + nPostDlgPauseTime);
  m_UnlockDisplay.m_nUnlockClearDlgTime = nPreDlgPauseTime;
  m_UnlockDisplay.m_bDlgCleared = false;
}

// Hides the message once when its time is reached and returns false until the whole pause is over.
// Then it brings back the menu bar and starts the stage that was noted.
bool tGlobeMgr::UpdateUnlockPause() {
  tGlobeUnlockDisplay& rUD = m_UnlockDisplay;
  const uint32_t Elapsed = QFSys_TimeDiff(rUD.m_nUnlockPause, QFSys_GetTime());
  if (!rUD.m_bDlgCleared && Elapsed >= rUD.m_nUnlockClearDlgTime) {
    tScreenNotification::HideNotification();
    rUD.m_bDlgCleared = true;
  }
  if (Elapsed < rUD.m_nUnlockPauseTime) return false;
  DisplayMenuBar(true);
  switch (rUD.m_ePostPauseStateState) {
    case tUD::UNLOCK_STATE_CARDS:
      StartZanticUnlockDisplay();
      break;
    case tUD::UNLOCK_STATE_CRYPTIC:
      StartCrypticUnlockDisplay();
      break;
    case tUD::UNLOCK_STATE_EPISODES:
      StartEpisodeUnlockDisplay();
      break;
    case tUD::UNLOCK_STATE_PUZZLES:
      StartPuzzleUnlockDisplay();
      break;
    // This state has no starting method, so it is set directly and handled on the next step.
    case tUD::UNLOCK_STATE_PUZZLES_FINISHED:
      rUD.m_eState = tUD::UNLOCK_STATE_PUZZLES_FINISHED;
      break;
    case tUD::UNLOCK_STATE_SERIES:
      StartSeriesUnlockDisplay();
      break;
    case tUD::UNLOCK_STATE_CREDITS:
      StartCreditsUnlockDisplay();
      break;
    case tUD::UNLOCK_STATE_FINISHED:
      rUD.m_eState = tUD::UNLOCK_STATE_FINISHED;
      // The series flag is tested first, so a newly unlocked series takes precedence over the
      // credits. With neither set, the globe stays on the screen.
      if (rUD.m_bSeriesUnlocked) {
        tScreenSeriesSelect::UnlockSeries();
        tMLHistory::Prev(false, 2);
      } else if (rUD.m_bGameCompleted) {
        tMenuLib::GoTo(CREDITS_SCREEN, 0, false);
      }
      break;
    default:
      // An unexpected state ends the display; otherwise it would stay in the waiting state and
      // come back here on each step.
      rUD.m_eState = tUD::UNLOCK_STATE_FINISHED;
      break;
  }
  return true;
}

bool tGlobeMgr::UpdateSeriesUnlockMsg() { return m_bDestReached; }

bool tGlobeMgr::UpdateCreditsUnlockMsg() { return m_bDestReached; }
