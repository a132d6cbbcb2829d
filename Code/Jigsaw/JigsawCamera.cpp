/*
 * Moves the main user's camera for the jigsaw by passing requests on to that user's cursor, which
 * runs the moves. A zoom takes the jigsaw control's position, scales it onto the camera plane and
 * has BeginNonScreenCameraMove turn it into a world-space eye and target. Without a cursor, or the
 * screen or control a move needs, that move does nothing.
 */
#include "Jigsaw/JigsawCamera.h"

#include "Cursor/Cursor.h"
#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawManager.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFMaths/QFLocator.h"
#include "QFWorld/QFWorld.h"

namespace {
constexpr const char* JIGSAW_SCREEN = "//menulib/main/jigsaw";

// The main user's cursor.
tCursor* MainCursor() { return GetUserCursor(0); }

// The jigsaw screen (no reference kept), or null.
tMLScreen* JigsawScreen() {
  tMLScreen* pScreen = tMLScreen::Find(JIGSAW_SCREEN, false);
  if (pScreen) pScreen->DecRef();
  return pScreen;
}
}  // namespace

JigsawCamera* GetJigsawCamera() {
  static JigsawCamera s_Camera;
  return &s_Camera;
}

void JigsawCamera::EnterJigsaw() {
  tCursor* pCursor = MainCursor();
  tMenuLib* pML = tMenuLib::Get();
  tMLScreen* pScreen = pML->GetScreen(pML->GetCurrentScreenIndex());
  if (pCursor && pScreen) pCursor->MoveCameraToDefault(pScreen);
}

void JigsawCamera::ResetCameraToDefaultPosition() {
  tCursor* pCursor = MainCursor();
  tMLScreen* pScreen = JigsawScreen();
  if (pCursor && pScreen) pCursor->MoveCameraToDefault(pScreen);
}

// Leaves rvPlanePos untouched when it returns false, so callers must test the result. The scale
// works per axis: a control at (2, 3) with scale (0.5, 2) gives (1, 6, 0).
bool JigsawCamera::GetJigsawCentre(pvector& rvPlanePos) {
  tMLControl3* pControl = tJigsawFrontend::m_pJigsawControl;
  tQFWorldNode_List* pNode = pControl ? pControl->GetWorldNode() : nullptr;
  if (!pNode) return false;
  const qfvector* pPos = pNode->GetLocator().GetPosition();
  if (!pPos) return false;
  const pvector& rScale = g_JigsawManager.m_ScreenScale;
  rvPlanePos = pvector(pPos->X * rScale.X, pPos->Y * rScale.Y, 0.0f);
  return true;
}

void JigsawCamera::ZoomToJigsaw() {
  pvector vTarget;
  if (!GetJigsawCentre(vTarget)) return;
  BeginNonScreenCameraMove(vTarget, pvector(0.0f, 0.0f, 1.0f), ZOOM_HEIGHT, ZOOM_SECONDS);
}

#if ORBIAN_RELEASE_BUILD
void JigsawCamera::ZoomToCover() {
  // The lid lies over the assembled picture at the jigsaw's centre.
  ZoomToJigsaw();
}
#endif

void JigsawCamera::ZoomOutMoveCentre() {
  tCursor* pCursor = MainCursor();
  tMLScreen* pScreen = JigsawScreen();
  if (pCursor && pScreen) pCursor->BeginNonScreenCameraReturnToDefault(pScreen, OUT_SECONDS);
}

// Only the position goes through the plane matrix; vCamDir is used as a world direction from eye
// to target. It needs unit length for fCamHeight to be the true distance: direction (0, 0, 1) and
// height 10 put the eye 10 below the target in Z.
void JigsawCamera::BeginNonScreenCameraMove(const pvector& vPlanePos, const pvector& vCamDir, float fCamHeight,
                                            float fDurationSeconds) {
  tCursor* pCursor = MainCursor();
  if (!pCursor) return;
  qfvector vOnPlane(vPlanePos.X, vPlanePos.Y, 0.0f, 1.0f);
  qfvector vWorld;
  QFVector_TransformCoord(&vWorld, &vOnPlane, pCursor->GetPosOnCameraPlaneMatrix());
  const pvector vTarget(vWorld.X, vWorld.Y, vWorld.Z);
  pCursor->BeginNonScreenCameraMove(vTarget - vCamDir * fCamHeight, vTarget, fDurationSeconds, FOV);
}

void JigsawCamera::EndNonScreenCameraMove() {
  if (tCursor* pCursor = MainCursor()) pCursor->EndNonScreenCameraMove();
}

float JigsawCamera::GetTransitionPoint() {
  tCursor* pCursor = MainCursor();
  return pCursor ? pCursor->GetTransitionPoint() : 1.0f;
}

// With no cursor there is no move to wait for, so this reports finished, matching the 1.0 of
// GetTransitionPoint.
bool JigsawCamera::CameraFinsihedMoving() {
  tCursor* pCursor = MainCursor();
  return pCursor ? pCursor->IsCameraMoveComplete() : true;
}
