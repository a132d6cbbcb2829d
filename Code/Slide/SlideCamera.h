// Moves the main camera onto a finished slide puzzle for its results and back
// again.  Only what the board calls is declared so far.
//
//   GetSlideCamera()->ZoomToSlider();
//   if (GetSlideCamera()->GetTransitionPoint() > 0.7f && GetSlideCamera()->CameraFinsihedMoving()) ...
#pragma once

class SlideCamera {
 public:
  // Onto the board.
  void ZoomToSlider();
  // Back to the slider screen's default position.
  void ZoomOutMoveCentre();
  // The current camera move's progress, 0 to 1.
  float GetTransitionPoint();
  bool CameraFinsihedMoving();
};

extern SlideCamera g_slidercamera;
inline SlideCamera* GetSlideCamera() { return &g_slidercamera; }
