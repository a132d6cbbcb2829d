// The jigsaw's camera moves, through the main pointer cursor.
//
//   GetJigsawCamera()->ZoomToJigsaw();
//   if (GetJigsawCamera()->CameraFinsihedMoving()) ...
#pragma once

class JigsawCamera {
 public:
  void ZoomToJigsaw();
  void ZoomOutMoveCentre();
  void EndNonScreenCameraMove();
  void ResetCameraToDefaultPosition();
  bool CameraFinsihedMoving();
};

JigsawCamera* GetJigsawCamera();
