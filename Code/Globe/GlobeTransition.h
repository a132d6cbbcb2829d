// The globe's side of the transitions into and out of it: a state machine
// the manager keeps by value.  The fields the manager reads and writes so
// far, in their order, with the states; the transitions' own module
// completes the record and its steps.
//
//   m_Transition.m_eState = tGlobeTransition::TRANSITION_STATE_FINISHED;
//   if (m_Transition.m_eState != tGlobeTransition::TRANSITION_STATE_WAIT_FOR_GLOBE) ...
#pragma once

#include <cstdint>

#include "Util/ValueTypes.h"

class tGlobeTransition {
 public:
  enum tTransitionState : int32_t {
    TRANSITION_STATE_WAIT_FOR_GLOBE = 0,
    TRANSITION_STATE_ANIMATE_MARKERS = 1,
    TRANSITION_STATE_SHOW_LOCATOR = 2,
    TRANSITION_STATE_DISPLAY_INFO = 3,
    TRANSITION_STATE_FINISHED = 4,
  };

  // The previous transition's goal is shown instead of the nearest pin.
  bool m_bShowPrevTarget = false;
  // A transition reached its goal since the last quiz ended.
  bool m_bTargetSet = false;
  // The quiz globe's idle spin ran.
  bool m_bGlobeSpinTriggered = false;
  // The common goal of the markers, and the goal kept for the next visit
  // (longitude, latitude, radians).
  pvector2d m_vAnimTarget;
  pvector2d m_vPrevTarget;
  tTransitionState m_eState = TRANSITION_STATE_FINISHED;
};
