// Placeholder of the jigsaw's camera moves until they are built: none, and
// every move finished.
#include "Jigsaw/JigsawCamera.h"

JigsawCamera* GetJigsawCamera() {
  static JigsawCamera s_Camera;
  return &s_Camera;
}
void JigsawCamera::ZoomToJigsaw() {}
void JigsawCamera::ZoomOutMoveCentre() {}
void JigsawCamera::EndNonScreenCameraMove() {}
void JigsawCamera::ResetCameraToDefaultPosition() {}
bool JigsawCamera::CameraFinsihedMoving() { return true; }
