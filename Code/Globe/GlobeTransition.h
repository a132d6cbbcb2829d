// The globe's side of the transitions into and out of it, and the marker
// animations the unlock display's icons share: a state machine the manager
// keeps by value (its steps are the manager's, GlobeTransition.cpp).
//
//   m_Transition.m_anAnimMarkers[m_Transition.m_nNumAnimMarkers++] = nPin;
//   m_Transition.FindCentralAnimPoint(m_PositionList);        // the common goal
//   m_Transition.StartMarkerAnims(m_PositionList, m_Transition.m_vAnimTarget);
//   while (!m_Transition.UpdateMarkerAnims(m_PositionList, m_nNumPins)) ...   // one step a call
//
// A marker flies from its place to the goal in 100 equal steps, across the
// date line when that is the shorter way; it counts as arrived within
// 0.05° of the goal on both axes, and one that passes the goal is snapped
// onto it.  Main thread only.
#pragma once

#include <cstdint>

#include "Util/ValueTypes.h"

class tGlobePosition;

class tGlobeTransition {
 public:
  enum tTransitionState : int32_t {
    TRANSITION_STATE_WAIT_FOR_GLOBE = 0,
    TRANSITION_STATE_ANIMATE_MARKERS = 1,
    TRANSITION_STATE_SHOW_LOCATOR = 2,
    TRANSITION_STATE_DISPLAY_INFO = 3,
    TRANSITION_STATE_FINISHED = 4,
  };

  // At most this many markers fly together.
  static constexpr int32_t MAX_MARKERS = 10;
  // A flight's steps.
  static constexpr float ANIM_STEPS = 100.0f;
  // A marker this near its goal on an axis has arrived there (0.05°).
  static constexpr float ARRIVED_ANGLE = 0.00087266f;

  // Starts the one marker pPosition toward vTarget.
  void StartSingleMarkerAnim(tGlobePosition* pPosition, const pvector2d& vTarget);
  // Starts the listed markers (indices into PositionList) toward vTarget.
  void StartMarkerAnims(tGlobePosition* PositionList, const pvector2d& vTarget);
  // One step of the first nNumPos positions: true when none of them moved.
  bool UpdateMarkerAnims(tGlobePosition* PositionList, int32_t nNumPos);
  // m_vAnimTarget = the centre of the listed markers.
  void FindCentralAnimPoint(const tGlobePosition* PositionList);

  // The previous transition's goal is shown instead of the nearest pin.
  bool m_bShowPrevTarget = false;
  // A transition reached its goal since the last quiz ended.
  bool m_bTargetSet = false;
  // The arc toward the goal has been started, or is not wanted.
  bool m_bLineAnimStarted = false;
  // The quiz globe's idle spin ran.
  bool m_bGlobeSpinTriggered = false;
  // The pins of the transition's episodes (indices into the pin array).
  int32_t m_anAnimMarkers[MAX_MARKERS] = {};
  int32_t m_nNumAnimMarkers = 0;
  // The steps' clock, and when the markers arrived (ms).
  uint32_t m_nTransitionUpdate = 0;
  uint32_t m_nDisplayMarkerPause = 0;
  // The common goal of the markers, and the goal kept for the next visit
  // (longitude, latitude, radians).
  pvector2d m_vAnimTarget;
  pvector2d m_vPrevTarget;
  tTransitionState m_eState = TRANSITION_STATE_FINISHED;
};
