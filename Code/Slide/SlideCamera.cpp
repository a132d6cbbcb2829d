/*
 * Turns camera requests into calls on user 0's cursor, which carries out the moves and knows their
 * progress; no state is kept here. Zooming in starts from the slide control's centre and goes
 * through BeginNonScreenCameraMove, while both ways back look up the slider screen. With no cursor
 * the moves do nothing and the progress queries answer as finished, so a caller waiting on them is
 * not held up.
 */
#include "Slide/SlideCamera.h"

#include "Cursor/Cursor.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "QFMaths/QFVector.h"

SlideCamera g_slidercamera;

namespace {
// The slider screen; the group keeps it, so the lookup's reference goes.
tMLScreen* FindSliderScreen() {
  tMLScreen* pScreen = tMLScreen::Find(SlideCamera::SLIDER_SCREEN, false);
  if (pScreen) pScreen->Release();
  return pScreen;
}
}  // namespace

void SlideCamera::ZoomToSlider() {
  tMLBaseControl* pControl = tMLBaseControl::Find(SLIDE_CONTROL, false);
  if (!pControl) return;
  pControl->Release();
  // The control's centre on the camera plane, the camera 750 units back.
  const pvector vPlanePos(pControl->GetCentreX(), pControl->GetCentreY(), ZOOM_DISTANCE);
  BeginNonScreenCameraMove(vPlanePos, pvector(0.0f, 0.0f, 1.0f), ZOOM_SECONDS);
}

// vPlanePos is taken by value because its Z carries the distance, which is read before Z is
// cleared to put the point on the plane.
void SlideCamera::BeginNonScreenCameraMove(pvector vPlanePos, const pvector& vCamDir, float fDurationSeconds) {
  tCursor* pCursor = GetUserCursor(0);
  if (!pCursor) return;
  const float Distance = vPlanePos.Z;
  vPlanePos.Z = 0.0f;
  qfvector Point(vPlanePos.X, vPlanePos.Y, 0.0f, 1.0f), LookAt;
  QFVector_TransformCoord(&LookAt, &Point, pCursor->GetPosOnCameraPlaneMatrix());
  const pvector vTarget(LookAt);
  // vCamDir is used as given, without the matrix. For a target of (10, 20, 5), direction (0, 0, 1)
  // and distance 750, the camera stands at (10, 20, -745).
  const pvector vCamPos = vTarget - vCamDir * Distance;
  pCursor->BeginNonScreenCameraMove(vCamPos, vTarget, fDurationSeconds, MOVE_SHAPE);
}

void SlideCamera::ZoomOutMoveCentre() {
  tMLScreen* pScreen = FindSliderScreen();
  tCursor* pCursor = GetUserCursor(0);
  if (pScreen && pCursor) pCursor->BeginNonScreenCameraReturnToDefault(pScreen, ZOOM_OUT_SECONDS);
}

void SlideCamera::ResetCameraToDefaultPosition() {
  tMLScreen* pScreen = FindSliderScreen();
  tCursor* pCursor = GetUserCursor(0);
  if (!pScreen || !pCursor) return;
  pCursor->ScreenEnterDefaultPos(pScreen);
  pCursor->EndCameraInterpMove();
}

float SlideCamera::GetTransitionPoint() {
  tCursor* pCursor = GetUserCursor(0);
  // 1.0 passes any threshold below the end of a move.
  return pCursor ? pCursor->GetTransitionPoint() : 1.0f;
}

bool SlideCamera::CameraFinsihedMoving() {
  tCursor* pCursor = GetUserCursor(0);
  return !pCursor || pCursor->IsCameraMoveComplete();
}
