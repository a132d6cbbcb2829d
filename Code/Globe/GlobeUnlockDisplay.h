// The globe's unlock announcements: a state machine the manager keeps by
// value.  The fields the manager reads and writes so far, in their order,
// with the states; the announcements' own module completes the record and
// its steps.
//
//   m_UnlockDisplay.m_eState = tGlobeUnlockDisplay::UNLOCK_STATE_FINISHED;
//   if (m_UnlockDisplay.m_eState != tGlobeUnlockDisplay::UNLOCK_STATE_FINISHED) ...   // no turning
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

  // The display has been started during this globe visit.
  bool m_bUnlocksTriggered = false;
  // Cryptic pins are waiting to be revealed.
  bool m_bWaitingToShowCryptic = false;
  // The icons of the current stage.
  int32_t m_nAnimatingIcons = 0;
  tUnlockState m_eState = UNLOCK_STATE_FINISHED;
  // The icons of the current stage: the first m_nAnimatingIcons entries.
  static constexpr int32_t MAX_ICONS = 10;
  tGlobePosition m_PositionList[MAX_ICONS];
};
