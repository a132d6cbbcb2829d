// The jigsaw's camera moves, all through the main user's pointer cursor.
//
//   GetJigsawCamera()->ZoomToJigsaw();                 // close over the finished picture
//   if (GetJigsawCamera()->CameraFinsihedMoving()) ...
//   GetJigsawCamera()->ZoomOutMoveCentre();            // back to the screen's own camera
//
// Plane positions are in the jigsaw screen's camera plane, scaled by the
// jigsaw node's scale (the manager's screen scale).
#pragma once

#include "Util/ValueTypes.h"

class JigsawCamera {
 public:
  static constexpr float ZOOM_HEIGHT = 750.0f;
  static constexpr float ZOOM_SECONDS = 4.0f;
  static constexpr float OUT_SECONDS = 2.0f;
  static constexpr float FOV = 0.644272f;

  // The cursor to the current screen's default position.
  void EnterJigsaw();
  // The cursor to the jigsaw screen's default position.
  void ResetCameraToDefaultPosition();
  // Looks straight down on the jigsaw control from 750 units over 4 s.
  void ZoomToJigsaw();
#if ORBIAN_RELEASE_BUILD
  // The same move aimed at the lid.
  void ZoomToCover();
#endif
  // The camera goes back to the jigsaw screen's default camera over 2 s.
  void ZoomOutMoveCentre();
  // Looks along vCamDir at the camera plane's point vPlanePos from fCamHeight
  // units away, reached in fDurationSeconds.
  void BeginNonScreenCameraMove(const pvector& vPlanePos, const pvector& vCamDir, float fCamHeight,
                                float fDurationSeconds);
  void EndNonScreenCameraMove();
  // The cursor's transition point (1 with no cursor).
  float GetTransitionPoint();
  // The cursor's camera move is complete (true with no cursor).
  bool CameraFinsihedMoving();

  // The jigsaw control's node position scaled by the node scale (false
  // without the control).
  static bool GetJigsawCentre(pvector& rvPlanePos);
};

JigsawCamera* GetJigsawCamera();
