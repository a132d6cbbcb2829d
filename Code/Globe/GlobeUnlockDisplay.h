// The globe's unlock announcements: a state machine the manager keeps by
// value and drives with its own operations (GlobeUnlockDisplay.cpp).  On
// coming back to the globe after play that unlocked something, the queued
// unlock events are announced once per visit, stage by stage: jigsaw
// pieces and card-game cards fly as icons from the front to where they
// belong, cryptic clues fly with growing arcs, arcs grow to new episodes,
// and a new puzzle, a new series or the end of the game is announced.
//
//   pGlobe->StartUnlockDisplay(tGlobeUnlockDisplay::PUZZLE_UNLOCK_NONE);
//   while (!pGlobe->HasUnlockDisplayFinished()) pGlobe->UpdateGlobe(...);   // a step every 10 ms
//
// The stages, in their order: PUZZLE, CARDS, CRYPTIC, EPISODES, PUZZLES,
// PUZZLES_FINISHED, SERIES or CREDITS, FINISHED, each only when it has
// something to show, with a WAIT before each stage that follows an
// announced one.  Main thread only.
#pragma once

#include <cstdint>

#include "Globe/GlobePosition.h"

class tGlobeUnlockDisplay {
 public:
  enum tUnlockState : int32_t {
    UNLOCK_STATE_PUZZLE = 0,
    UNLOCK_STATE_CARDS = 1,
    UNLOCK_STATE_CRYPTIC = 2,
    UNLOCK_STATE_EPISODES = 3,
    UNLOCK_STATE_PUZZLES = 4,
    UNLOCK_STATE_PUZZLES_FINISHED = 5,
    UNLOCK_STATE_SERIES = 6,
    UNLOCK_STATE_CREDITS = 7,
    UNLOCK_STATE_FINISHED = 8,
    UNLOCK_STATE_WAIT = 9,
  };
  enum tPuzzleUnlock : int32_t {
    PUZZLE_UNLOCK_SLIDER = 0,
    PUZZLE_UNLOCK_SQUARE = 1,
    PUZZLE_UNLOCK_JIGSAW = 2,
    PUZZLE_UNLOCK_NONE = 3,
  };

  // At most this many icons fly at a time; a stage with more matching
  // events stops adding icons here.
  static constexpr int32_t MAX_ICONS = 10;

  // The display has been started during this globe visit.
  bool m_bUnlocksTriggered = false;
  // The series stage found a series unlock; the credits stage a completed
  // game.
  bool m_bSeriesUnlocked = false;
  bool m_bGameCompleted = false;
  // The notification of the current pause has been hidden (or needs none).
  bool m_bDlgCleared = true;
  // Cryptic pins are waiting to be revealed.
  bool m_bWaitingToShowCryptic = false;
  // The icons of the current stage.
  int32_t m_nAnimatingIcons = 0;
  // Clocks (ms): the last stage step, the last growth step of the episode
  // stage's arcs, and the start of the current pause.
  uint32_t m_nUnlockUpdate = 0;
  uint32_t m_nEpisodeLineUpdate = 0;
  uint32_t m_nUnlockPause = 0;
  // The current pause: when its notification is hidden (after its start)
  // and how long it lasts (ms).
  uint32_t m_nUnlockClearDlgTime = 0;
  uint32_t m_nUnlockPauseTime = 0;
  tUnlockState m_eState = UNLOCK_STATE_FINISHED;
  // The stage the current pause leads to.
  tUnlockState m_ePostPauseStateState = UNLOCK_STATE_FINISHED;
  // The puzzle kind to announce.
  tPuzzleUnlock m_ePuzzleUnlock = PUZZLE_UNLOCK_NONE;
  // The icons of the current stage: the first m_nAnimatingIcons entries.
  tGlobePosition m_PositionList[MAX_ICONS];
};
