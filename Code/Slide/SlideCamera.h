// Moves the main camera onto a finished slide puzzle for its results and back
// again.
//
//   GetSlideCamera()->ZoomToSlider();          // 750 units in front of the slide control, over 4 s
//   if (GetSlideCamera()->GetTransitionPoint() > 0.7f && GetSlideCamera()->CameraFinsihedMoving()) ...
//   GetSlideCamera()->ZoomOutMoveCentre();     // back to "main/slider"'s default over 2 s
#pragma once

#include "Util/ValueTypes.h"

class SlideCamera {
 public:
  static constexpr float ZOOM_DISTANCE = 750.0f;
  static constexpr float ZOOM_SECONDS = 4.0f;
  static constexpr float ZOOM_OUT_SECONDS = 2.0f;
  // The shape of every camera move made here.
  static constexpr float MOVE_SHAPE = 0.644272f;
  static constexpr const char* SLIDE_CONTROL = "//menulib/main/slider/slidecontrol";
  static constexpr const char* SLIDER_SCREEN = "//menulib/main/slider";

  void EnterSlider() {}
  // Onto the board.
  void ZoomToSlider();
  // Back to the slider screen's default position.
  void ZoomOutMoveCentre();
  // At once to the slider screen's default position.
  void ResetCameraToDefaultPosition();
  // The look-at point is vPlanePos (z 0) on the cursor's camera plane; the
  // camera stands vPlanePos.Z units back along vCamDir.
  void BeginNonScreenCameraMove(pvector vPlanePos, const pvector& vCamDir, float fDurationSeconds);
  // The current camera move's progress, 0 to 1.
  float GetTransitionPoint();
  bool CameraFinsihedMoving();
};

extern SlideCamera g_slidercamera;
inline SlideCamera* GetSlideCamera() { return &g_slidercamera; }
