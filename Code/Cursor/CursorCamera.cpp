// The camera half of the game's cursors: the main cursor's camera plane,
// bounds, moves, screen changes, highlight and history events, and the
// camera steps of its poll.
#include <cmath>

#include "Cursor/Cursor.h"
#include "FE/FERenderImage.h"
#include "FE/FETransition.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimTree.h"
#include "QFCamera/QFCamera.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Util/Units.h"
#include "Util/Util.h"
#include "XQMem/XQMem.h"

// The unit direction 19.18 degrees below the plane's y-z horizontal.
constinit const pvector tCursor::s_vDefaultCamDir(0.0f, -0.32858f, 0.944476f);
#if ORBIAN_RELEASE_BUILD
// In this build the bounds are static, so the cursors share one set. X and Y limit the position on
// the camera plane, and Z limits the camera's distance from it, here 800 to 4000, until
// SetCameraBounds replaces them.
constinit pvector tCursor::m_vBoundMin(-1000.0f, -600.0f, 800.0f);
constinit pvector tCursor::m_vBoundMax(1000.0f, 1000.0f, 4000.0f);
// This position and the tilted direction below mean nothing until m_bMultiUserPlanePosSet is true.
// UpdateCamera fills them in when camera sharing begins.
constinit pvector2d tCursor::m_vMultiUserPlanePos(0.0f, 0.0f);
constinit pvector tCursor::m_vMultiUserCamDirTilted(0.0f, 0.0f, 0.0f);
constinit bool tCursor::m_bMultiUserPlanePosSet = false;
#endif

namespace {

// A line in plane space whose z step is no larger than this is taken as
// parallel to the plane.
constexpr float PARALLEL_DZ = 0.001f;
// The pointer's ray reaches this far.
constexpr float RAY_LENGTH = 5000.0f;
// An eased plane move and a height climb take 0.5 s (their fraction grows by
// 2 × the frame time).
constexpr float HALF_SECOND_RATE = 2.0f;
// Zoom: height += frame time × (ZOOM_BASE + height) × request; requests below
// ZOOM_DEAD_ZONE do nothing.
constexpr float ZOOM_BASE = 8.0f;
constexpr float ZOOM_DEAD_ZONE = 0.1f;
// The plane velocity's decay per frame, × the movement speed × the frame
// time: idle, and with the pointer in use below and above the threshold (×
// m_fScreenMetres).
constexpr float DECAY_IDLE = 2.5f;
constexpr float DECAY_POINTER_SLOW = 13.0f;
constexpr float DECAY_POINTER_FAST = 6.5f;
constexpr float DECAY_THRESHOLD = 30.0f;
// When both velocity axes are at or below this, PollCamera leaves the plane position alone and
// does not report a movement, so a fading drift comes to a definite stop.
constexpr float MIN_PLANE_VELOCITY = 0.01f;
// A camera pose's target is this far along its rotated x axis.
constexpr float TARGET_DISTANCE = 1000.0f;
// IsCameraMoveComplete's tolerance on the position and the field of view.
constexpr float MOVE_COMPLETE_TOLERANCE = 0.1f;
// The screen-enter move that only places the camera.
constexpr float NO_MOVE_DURATION = 0.0001f;
// Camera animations: the track's name and its frame rate in menu time.
const char* const CAMERA_TRACK = "Camera01";
constexpr float CAMERA_ANIM_FPS = 30.0f;
// The menu framework's platform value for which highlighted controls of the
// episode and main menu screens are centred in view.
constexpr int32_t CENTRE_IN_VIEW_PLATFORM = 16;
constexpr float DEG_TO_RAD = 0.017453292f;

bool IsFinite(float v) { return std::isfinite(v); }

// Upper bound first, then lower: bounds given the wrong way round end at the
// lower one, never outside both.
float ClampUpperThenLower(float v, float Low, float High) {
  // With Low 10 and High 5, a value of 7 first drops to 5 and then rises to 10, so the lower bound
  // wins.
  if (v > High) v = High;
  if (v < Low) v = Low;
  return v;
}

// Moves v towards 0 by d (d ≥ 0).
float Decay(float v, float d) {
  // A step as large as the value ends at exactly 0 instead of crossing to the other sign: 3 with a
  // step of 5 gives 0, and -3 with a step of 1 gives -2.
  if (std::fabs(v) <= d) return 0.0f;
  return v > 0.0f ? v - d : v + d;
}

bool PauseMenuOpen() { return tScreenGameOptions::IsPauseMenuOpen(); }

qfcamera* MenuCamera() { return tMenuLib::Get()->GetCamera(); }

// The rotation that turns the x axis into the direction from From to To.
pquat LookRotation(const pvector& vFrom, const pvector& vTo) {
  // This is the counterpart of TargetOf. Both take the x axis as the unrotated view direction, so
  // a rotation made here and handed to TargetOf looks the same way again. Changing the axis in one
  // means changing it in the other.
  pvector vDir = vTo - vFrom;
  vDir.Normalise();
  return pvector::GetRotation(pvector_x, vDir);
}

// The point TARGET_DISTANCE along the x axis rotated by q, from vPos.
pvector TargetOf(const pvector& vPos, const pquat& q) {
  pvector vAxis = pvector_x;
  vAxis.Rotate(q);
  return vPos + vAxis * TARGET_DISTANCE;
}

float Distance(const pvector& a, const pvector& b) {
  const pvector d = a - b;
  // The product of two vectors is their dot product here, so this is the root of the summed
  // squares.
  return std::sqrt(d * d);
}

// A null asset gives an empty string, so the result can go straight to a %s in the debug prints.
const char* NameOf(const tQFAsset* pAsset) { return pAsset ? pAsset->GetName() : ""; }

}  // namespace

// --- Plane and bounds ---

pvector tCursor::PlaneToWorld(const pvector2d& vPlanePos) const {
  // The camera plane is z = 0 in its own space, so a plane position becomes a 3D point by adding a
  // zero z before the matrix is applied.
  const qfvector vPlane(vPlanePos.X, vPlanePos.Y, 0.0f, 0.0f);
  qfvector vWorld;
  QFVector_TransformCoord(&vWorld, &vPlane, &m_CamPlaneM);
  return pvector(vWorld);
}

void tCursor::SetCamPlaneFromScreen(tMLScreen* pScreen) {
  // While the pause menu is open the plane stays that of the screen beneath it.
  // SetCameraBoundsFromScreen and UpdateCamera hold back in the same way, so the view is unchanged
  // when the menu closes.
  if (PauseMenuOpen() || !pScreen) return;
  // For a screen with a non-zero screen space the plane is the world's own z = 0 plane. Both
  // matrices are set together because GetPosOnCameraPlane goes in through the inverse and comes
  // out through the forward one.
  if (pScreen->GetScreenSpace() != 0.0f) {
    m_CamPlaneM = *QFMatrix_GetUnity();
    m_CamPlaneInvM = *QFMatrix_GetUnity();
    return;
  }
  m_CamPlaneM = *pScreen->GetMatrix();
  // A matrix that cannot be inverted leaves the inverse as it was.
  QFMatrix_Invert(&m_CamPlaneInvM, &m_CamPlaneM);
}

void tCursor::SetCamPlaneFromCurrentScreen() { SetCamPlaneFromScreen(tMLHistory::GetCurrentScreen()); }

void tCursor::SetCameraBoundsFromScreen(tMLScreen* pScreen) {
  if (PauseMenuOpen()) return;
  tMLBaseControl* pRoot = pScreen ? pScreen->GetRoot() : nullptr;
  if (!pRoot) {
    QFFAIL("6cursor;Failed to get cursor bounding info");
    return;
  }
  // X and Y come from the root control's rectangle: a root at X -400 with a width of 800 allows
  // -400 to 400. Z starts from the current bounds, so a screen that states no distances keeps the
  // range already in force.
  pvector vMin(pRoot->GetRelativeX(), pRoot->GetRelativeY(), m_vBoundMin.Z);
  pvector vMax(static_cast<float>(pRoot->GetRelativeX() + pRoot->GetCurrentWidth()),
               static_cast<float>(pRoot->GetRelativeY() + pRoot->GetCurrentHeight()), m_vBoundMax.Z);
  // Distances read from the description: a value that is not finite is not
  // used, and a minimum that is not finite counts as none.
  const float MinDist = pScreen->GetMinCameraDist();
  // The minimum distance acts as the switch for both values: when it is 0 or not finite, the
  // screen's maximum is not read either.
  if (IsFinite(MinDist) && MinDist != 0.0f) {
    vMin.Z = MinDist;
    if (IsFinite(pScreen->GetMaxCameraDist())) vMax.Z = pScreen->GetMaxCameraDist();
  }
  SetCameraBounds(vMin, vMax);
}

// New bounds take effect at once on the stored position and height. The menu camera itself follows
// at the next UpdateCamera, and a flight already set up keeps its own end pose.
void tCursor::SetCameraBounds(const pvector& vMin, const pvector& vMax) {
  m_vBoundMin = vMin;
  m_vBoundMax = vMax;
  ClampPlanePos();
  ClampCameraHeight();
}

// Returns whether the clamp changed the position. Cursors other than the main one are left alone,
// since the bounds describe the main cursor's camera.
bool tCursor::ClampPlanePos() {
  if (!IsMainCursor()) return false;
  const pvector2d vOld = m_vPlanePos;
  m_vPlanePos.X = ClampUpperThenLower(m_vPlanePos.X, m_vBoundMin.X, m_vBoundMax.X);
  m_vPlanePos.Y = ClampUpperThenLower(m_vPlanePos.Y, m_vBoundMin.Y, m_vBoundMax.Y);
  return m_vPlanePos.X != vOld.X || m_vPlanePos.Y != vOld.Y;
}

void tCursor::ClampCameraHeight() { m_fCamHeight = ClampUpperThenLower(m_fCamHeight, m_vBoundMin.Z, m_vBoundMax.Z); }

// This just records the limit. PollCamera notices a height below it and starts the eased climb,
// for which the same field is the end value. MoveCameraCompleteCommon switches the limit off again
// after a camera move.
void tCursor::SetCameraHeightBounds2(bool bSet, float fHeightMin) {
  m_bCamHeightLimitSet = bSet;
  m_fCamHeightInterpEnd = fHeightMin;
}

// With a limit set, a height still below it counts as zoomed in too, as happens during the climb.
// Without one, exact equality works because ClampCameraHeight assigns the bound itself.
bool tCursor::IsFullyZoomedIn() const {
  if (m_bCamHeightLimitSet) return m_fCamHeight <= m_fCamHeightInterpEnd;
  return m_fCamHeight == m_vBoundMin.Z;
}

// The height is taken as given, without a clamp to the bounds. With the pause menu open it is
// stored, but the camera does not move until a later update.
void tCursor::SetCameraHeight(float fHeight) {
  if (fHeight == m_fCamHeight) return;
  m_fCamHeight = fHeight;
  UpdateCamera();
}

// An angle of 0 gives (0, 0, 1), straight along z, and 90 gives (0, -1, 0). The result has unit
// length, which the callers rely on when they multiply it by a height.
void tCursor::GetCamDirFromAngle(pvector* pvDir, float fAngleDeg) {
  if (!pvDir) return;
  const float a = fAngleDeg * DEG_TO_RAD;
  *pvDir = pvector(0.0f, -std::sin(a), std::cos(a));
}

// Works out a pose without applying it. With no screen, or a screen without a usable minimum
// distance, the result is the default direction, the far height bound and the plane's origin, and
// the screen's other camera settings are not looked at.
void tCursor::GetScreenDefaultPos(tMLScreen* pScreen, pvector2d& rPlanePos, pvector& rCamDir, float& rCamHeight) {
  rCamDir = s_vDefaultCamDir;
  rCamHeight = m_vBoundMax.Z;
  rPlanePos = pvector2d();
  if (!pScreen) return;
  const float MinDist = pScreen->GetMinCameraDist();
  if (!IsFinite(MinDist) || MinDist == 0.0f) return;
  // Each setting that is not finite keeps what the cursor has.
  if (IsFinite(pScreen->GetDefCameraAngle()))
    GetCamDirFromAngle(&rCamDir, pScreen->GetDefCameraAngle());
  else
    rCamDir = m_vCamDir;
  rCamHeight = IsFinite(pScreen->GetDefCameraDist()) ? pScreen->GetDefCameraDist() : m_fCamHeight;
  rPlanePos.X = IsFinite(pScreen->GetDefCameraX()) ? pScreen->GetDefCameraX() : m_vPlanePos.X;
  rPlanePos.Y = IsFinite(pScreen->GetDefCameraY()) ? pScreen->GetDefCameraY() : m_vPlanePos.Y;
}

// Moves the line into plane space, where the plane is z = 0, and solves for the point where its z
// becomes 0. Either output pointer may be null, and on false neither is written.
bool tCursor::GetPosOnCameraPlane(pvector2d* pvPos, pvector* pvWorldPos, const pvector& vLinePos,
                                  const pvector& vLineDir) const {
  qfvector vPos, vDir;
  QFVector_TransformCoord(&vPos, &vLinePos, &m_CamPlaneInvM);
  QFVector_TransformNorm(&vDir, &vLineDir, &m_CamPlaneInvM);
  // Parallel to the plane (or not a number): no point to divide towards.
  if (!(std::fabs(vDir.Z) > PARALLEL_DZ)) return false;
  // With the line starting at z = -1000 and a z step of 0.5, t is 2000, so X and Y advance by 2000
  // times their own steps. A negative t is accepted as well, so a crossing behind the start of the
  // line also counts.
  const float t = -vPos.Z / vDir.Z;
  const pvector2d vPlane(vPos.X + t * vDir.X, vPos.Y + t * vDir.Y);
  if (!IsFinite(vPlane.X) || !IsFinite(vPlane.Y)) return false;
  if (pvPos) *pvPos = vPlane;
  if (pvWorldPos) *pvWorldPos = PlaneToWorld(vPlane);
  return true;
}

// Gives the field of view, in radians, in one convention whatever the screen shape, so stored and
// interpolated values can be compared. Outside widescreen the half-angle's tangent is scaled by
// 9/12: a camera value of 90 degrees is reported as about 73.74.
float tCursor::GetFOV(const qfcamera* pCamera) {
  const float f = pCamera->GetFovf();
  if (tMain::RunningInWideScreen()) return f;
  return 2.0f * std::atan2(9.0f * std::tan(f * 0.5f), 12.0f);
}

// The exact inverse of GetFOV: outside widescreen, about 73.74 degrees is written to the camera as
// 90. The two must change together, or a value would drift each time it is read and set again.
void tCursor::SetFOV(qfcamera* pCamera, float FOV) {
  if (tMain::RunningInWideScreen())
    pCamera->SetFovf(FOV);
  else
    pCamera->SetFovf(2.0f * std::atan2(12.0f * std::tan(FOV * 0.5f), 9.0f));
}

// Progress is measured by distance travelled, not by time, so it carries the easing of the flight:
// 250 units into a 1000 unit path gives 0.25. A flight that starts where it ends counts as
// finished, which also avoids a division by zero.
float tCursor::GetTransitionPoint() const {
  const pvector vCam(MenuCamera()->Location);
  const float Whole = Distance(m_CamInterp.m_End.m_vPos, m_CamInterp.m_Start.m_vPos);
  if (!(Whole > 0.0f)) return 1.0f;
  const float f = Distance(vCam, m_CamInterp.m_Start.m_vPos) / Whole;
  return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// Compares the real camera with the end pose and does not consult m_bCamInterp or the rotation.
// The field of view is in radians, so the tolerance there is nearly 6 degrees.
bool tCursor::IsCameraMoveComplete() const {
  const qfcamera* pCam = MenuCamera();
  return Distance(pvector(pCam->Location), m_CamInterp.m_End.m_vPos) <= MOVE_COMPLETE_TOLERANCE &&
         std::fabs(GetFOV(pCam) - m_CamInterp.m_End.m_FOV) <= MOVE_COMPLETE_TOLERANCE;
}

// --- Moves ---

void tCursor::MoveCameraTo(const pvector& vCamPos, const pvector& vCamTarget, float FOV, float fDurationSeconds) {
  // The start pose is read from the menu camera, not from the cursor's fields, so a move begun in
  // the middle of another carries on from what is on screen without a jump. This sets the flight
  // up, and PollCamera advances it.
  if (!IsMainCursor()) QFFAIL("6cursor;Unexpected call to MoveCameraTo");
  const qfcamera* pCam = MenuCamera();
  m_CamInterp.m_Start.m_vPos = pvector(pCam->Location);
  m_CamInterp.m_Start.m_qRot = LookRotation(pvector(pCam->Location), pvector(pCam->Target));
  m_CamInterp.m_Start.m_FOV = GetFOV(pCam);
  m_CamInterp.m_End.m_vPos = vCamPos;
  m_CamInterp.m_End.m_qRot = LookRotation(vCamPos, vCamTarget);
  m_CamInterp.m_End.m_FOV = FOV;
  // The real target is kept beside the end rotation because the rotation holds a direction and not
  // a distance. MoveCameraComplete needs the target to rebuild the cursor's pose.
  m_CamInterp.m_vEndTarget = vCamTarget;
  m_CamInterp.m_fTime = 0.0f;
  // Time runs from 0 to 1, so the inverse is stored: a move of 0.5 s advances by 2 per second. A
  // duration of 0 selects the default, which is why an immediate placement passes a tiny non-zero
  // duration.
  m_CamInterp.m_fInvDuration = fDurationSeconds == 0.0f ? DEFAULT_INV_DURATION : 1.0f / fDurationSeconds;
  m_bCamInterp = true;
  // Drift left over from before the flight would otherwise push the camera on as soon as free
  // motion resumes.
  m_vPlaneVel = pvector2d();
  m_bCursorMoved = false;
}

void tCursor::BeginCameraMoveOnPlane(const pvector2d& vNewPos) {
  m_vPlanePosStart = m_vPlanePos;
  m_vPlanePosEnd = vNewPos;
  m_fPlaneInterpPos = 0.0f;
  m_bMovingCamToCursor = true;
  // The velocity must be cleared here, because PollCamera cancels the eased move as soon as the
  // velocity exceeds its minimum.
  m_vPlaneVel = pvector2d();
}

void tCursor::InterpCameraPosOnPlane() {
  // At 60 frames per second this adds about 0.033 a frame, so the move lasts 30 frames. The last
  // step assigns the end position itself, leaving no rounding error behind.
  m_fPlaneInterpPos += HALF_SECOND_RATE * g_fInvFrameTime;
  if (m_fPlaneInterpPos >= 1.0f) {
    m_vPlanePos = m_vPlanePosEnd;
    m_bMovingCamToCursor = false;
    return;
  }
  const float e = tUtil::EaseInOut(m_fPlaneInterpPos);
  m_vPlanePos = m_vPlanePosStart + (m_vPlanePosEnd - m_vPlanePosStart) * e;
}

void tCursor::BeginNonScreenCameraMove(const pvector& vCamPos, const pvector& vCamTarget, float fDurationSeconds,
                                       float fov) {
  MoveCameraTo(vCamPos, vCamTarget, fov, fDurationSeconds);
  // With this flag set, reaching the end does not finish the move: m_bCamInterp stays on and
  // InterpCameraPos sets the end pose again at each poll, until a return flight or another camera
  // move takes over.
  m_bNonScreenCameraMove = true;
  m_bNonScreenCameraMoveReturn = false;
  m_bNonScreenCameraMoveVideoFullScreen = false;
}

void tCursor::BeginNonScreenCameraMove(const pvector2d&, const pvector& vCamDir, float fCamHeight,
                                       float fDurationSeconds) {
  // The camera is placed fCamHeight back from the point it looks at, against the view direction:
  // with direction (0, 0, 1) and a height of 1000 it stands at z -1000 from the target.
  const pvector vTarget = PlaneToWorld(m_vPlanePos);
  BeginNonScreenCameraMove(vTarget - vCamDir * fCamHeight, vTarget, fDurationSeconds, DEFAULT_FOV);
}

// A non-screen move leaves the plane position, direction and height untouched, so they still
// describe the screen's own view, and the way back is computed from them.
void tCursor::BeginNonScreenCameraReturn(float fDurationSeconds) {
  if (!m_bNonScreenCameraMove)
    QFFAIL("5cursor;Expected BeginNonScreenCameraReturn to be used after previously calling BeginNonScreenCameraMove");
  m_bNonScreenCameraMoveReturn = true;
  // This has to happen before the flight is of use: while m_pCameraAnim is set, PollCamera steps
  // the animation instead of the flight.
  StopAnimations();
  const pvector vTarget = PlaneToWorld(m_vPlanePos);
  MoveCameraTo(vTarget - m_vCamDir * m_fCamHeight, vTarget, DEFAULT_FOV, fDurationSeconds);
}

void tCursor::BeginNonScreenCameraReturn(const pvector2d& vPlanePos, const pvector& vCamDir, float fCamHeight,
                                         float fDurationSeconds) {
  // Set first so that the check in the overload called below accepts a return with no earlier
  // non-screen move.
  m_bNonScreenCameraMove = true;
  m_vPlanePos = vPlanePos;
  m_vCamDir = vCamDir;
  m_vCamDirTilted = vCamDir;
  m_fCamHeight = fCamHeight;
  BeginNonScreenCameraReturn(fDurationSeconds);
}

void tCursor::BeginNonScreenCameraReturnToDefault(tMLScreen* pScreen, float fDurationSeconds) {
  pvector2d vPlanePos;
  pvector vCamDir;
  float fCamHeight = 0.0f;
  GetScreenDefaultPos(pScreen, vPlanePos, vCamDir, fCamHeight);
  BeginNonScreenCameraReturn(vPlanePos, vCamDir, fCamHeight, fDurationSeconds);
}

// Unlike MoveCameraComplete, this does not derive the pose from the camera, since the cursor's
// fields already hold the view that was returned to. The tilt is dropped, so the next UpdateCamera
// looks along the plain direction.
void tCursor::EndNonScreenCameraMove() {
  StopAnimations();
  m_vCamDirTilted = m_vCamDir;
  MoveCameraCompleteCommon();
}

// Turns a finished pose back into plane position, direction and height, so that the next
// UpdateCamera rebuilds the same view. The plane is refreshed first because the current screen may
// have changed during the flight. If the view runs parallel to the plane, the old values stay.
void tCursor::MoveCameraComplete(const pvector& vCamPos, const pvector& vCamTarget) {
  SetCamPlaneFromCurrentScreen();
  pvector vDir = vCamTarget - vCamPos;
  vDir.Normalise();
  pvector2d vPlane;
  pvector vWorld;
  if (GetPosOnCameraPlane(&vPlane, &vWorld, vCamPos, vDir)) {
    m_vPlanePos = vPlane;
    m_vCamDir = vDir;
    m_vCamDirTilted = vDir;
    // The height is the distance along the view line to the plane, not the perpendicular distance,
    // which matches how UpdateCamera steps back from the plane point.
    m_fCamHeight = Distance(vCamPos, vWorld);
  }
  MoveCameraCompleteCommon();
}

// Resets the state of moves, climbs and tilt for both ways of ending. A pending screen-enter
// flight is dropped too, so a new one must be requested after this call. Animations are left to
// StopAnimations, which the callers use themselves.
void tCursor::MoveCameraCompleteCommon() {
  m_vInputTilt = pvector2d();
  m_vCurTilt = pvector2d();
  m_bCamInterp = false;
  m_bNonScreenCameraMove = false;
  m_bNonScreenCameraMoveReturn = false;
  m_bNonScreenCameraMoveVideoFullScreen = false;
  m_bCamHeightLimitSet = false;
  m_bCamHeightInterp = false;
  m_bMovingCamToCursor = false;
  m_bPendingCamMove = false;
  m_bCursorMovedAfterMoveCam = true;
#if ORBIAN_RELEASE_BUILD
  // The next shared frame then takes the new position and direction as its fixed view.
  m_bMultiUserPlanePosSet = false;
#endif
}

void tCursor::SetCameraAnimation(tQFAnim* pCamAnim, bool bNonScreenCameraMove) {
  // Must come first, as it clears m_pCameraAnim. The new animation's pointer is stored without
  // taking a reference, so it has to stay loaded while it plays.
  StopAnimations();
  m_bNonScreenCameraMove = bNonScreenCameraMove;
  m_bNonScreenCameraMoveVideoFullScreen = false;
  m_pCameraAnim = pCamAnim;
  m_CameraAnimFrame = 0.0f;
  m_bCamInterp = true;
}

// Input is handed back even if nothing was playing. The tree's reference is released and the
// pointer cleared, so a second call does no harm. m_bCamInterp is not touched: the caller decides
// whether a flight follows.
void tCursor::StopAnimations() {
  tMenuLib::Get()->SetIgnoreInput(false);
  m_pCameraAnim = nullptr;
  if (m_pAnimTree) {
    m_pAnimTree->DecRef();
    m_pAnimTree = nullptr;
  }
}

// --- Screen changes ---

void tCursor::ScreenEnter(tMLScreen* pScreen) {
  // ScreenEnterNoMove sets this flag, and it lasts until the next PollCamera, so other
  // screen-enter calls made in between cannot replace the pose it chose.
  if (m_bScreenEnterProtectPos) return;
  const int32_t Reason = tMLHistory::GetChangeScreenReason();
  // Going forward to a screen brings up its default view. When going back, the view comes from the
  // record that OldHighlightFn stored.
  if (Reason != tMLHistory::CHANGESCREEN_GOTO) {
    QFDebug_Printf("IGNORE tCursor::ScreenEnter screen '%s' reason %d\n", NameOf(pScreen), static_cast<int>(Reason));
    return;
  }
  MoveCameraToDefault(pScreen);
}

void tCursor::ScreenEnter(tMLScreen* pScreen, const pvector2d& vPlanePos, const pvector& vCamDir, float fCamHeight,
                          float FOV) {
  if (m_bScreenEnterProtectPos) return;
  // Marks the screen so that OldHighlightFn does not overwrite this position with a stored one.
  // The mark is cleared at the next PollCamera.
  m_pSetExplicitScreenEnterPos = pScreen;
  QFDebug_Printf("Screen enter X/Y (%f,%f) %f on screen '%s' \n", static_cast<double>(vPlanePos.X),
                 static_cast<double>(vPlanePos.Y), static_cast<double>(fCamHeight), NameOf(pScreen));
  DoScreenEnter(vPlanePos, vCamDir, fCamHeight, FOV);
}

void tCursor::ScreenEnterNoMove(tMLScreen* pScreen, const pvector& vCamPos, const pvector& vCamTarget, float FOV) {
  // A pending flight would start at the next poll and replace the placement made here.
  m_bPendingCamMove = false;
  m_pSetExplicitScreenEnterPos = pScreen;
  BeginNonScreenCameraMove(vCamPos, vCamTarget, NO_MOVE_DURATION, FOV);
  m_bScreenEnterProtectPos = true;
}

void tCursor::ScreenEnterDefaultPos(tMLScreen* pScreen) {
  pvector2d vPlanePos;
  pvector vCamDir;
  float fCamHeight = 0.0f;
  GetScreenDefaultPos(pScreen, vPlanePos, vCamDir, fCamHeight);
  QFDebug_Printf("Explicit move to default screen position X/Y (%f,%f) %f on screen '%s' \n",
                 static_cast<double>(vPlanePos.X), static_cast<double>(vPlanePos.Y), static_cast<double>(fCamHeight),
                 NameOf(pScreen));
  ScreenEnter(pScreen, vPlanePos, vCamDir, fCamHeight, DEFAULT_FOV);
}

void tCursor::MoveCameraToDefault(tMLScreen* pScreen) {
  // With either menu open, the camera stays where it is and no pending move is created.
  if (tScreenGlobeMenu::IsGlobeMenuOpen() || PauseMenuOpen()) return;
  pvector2d vPlanePos;
  pvector vCamDir;
  float fCamHeight = 0.0f;
  GetScreenDefaultPos(pScreen, vPlanePos, vCamDir, fCamHeight);
  QFDebug_Printf("Move to default screen position X/Y (%f,%f) %f on screen '%s' \n", static_cast<double>(vPlanePos.X),
                 static_cast<double>(vPlanePos.Y), static_cast<double>(fCamHeight), NameOf(pScreen));
  DoScreenEnter(vPlanePos, vCamDir, fCamHeight, DEFAULT_FOV);
}

void tCursor::DoScreenEnter(const pvector2d& vPlanePos, const pvector& vCamDir, float fCamHeight, float FOV) {
  // The return flight ends by trusting the plane position, direction and height. Changing them on
  // the way would make the view jump at the end of the flight.
  if (m_bNonScreenCameraMoveReturn) return;
  m_vPlanePos = vPlanePos;
  m_vCamDir = vCamDir;
  m_vCamDirTilted = vCamDir;
  m_fCamHeight = fCamHeight;
  m_FOV = FOV;
  // The flight waits for PollCamera, which first refreshes the plane of the current screen. The
  // separate copy keeps the requested pose intact even if the cursor's own fields are clamped in
  // the meantime.
  m_PendingCamMove.m_vPlanePos = vPlanePos;
  m_PendingCamMove.m_vCamDir = vCamDir;
  m_PendingCamMove.m_fCamHeight = fCamHeight;
  m_PendingCamMove.m_FOV = FOV;
  // The first screen is placed at once: its call only enables later moves.
  if (!m_bPendingCamMoveEnable)
    m_bPendingCamMoveEnable = true;
  else
    m_bPendingCamMove = true;
}

// Places the camera in this call, without a flight.
void tCursor::MoveCameraToDefaultNow() {
  if (m_bCamInterp) QFFAIL("5cursor;MoveCameraToDefaultNow called during camera move - was this intended?");
  tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  pvector2d vPlanePos;
  pvector vCamDir;
  float fCamHeight = 0.0f;
  GetScreenDefaultPos(pScreen, vPlanePos, vCamDir, fCamHeight);
  m_vCamDir = vCamDir;
  m_vCamDirTilted = vCamDir;
  m_fCamHeight = fCamHeight;
  m_vPlanePos = vPlanePos;
  m_vPlaneVel = pvector2d();
  // The plane has to be set before UpdateCamera, which converts the plane position to world space
  // with its matrix.
  SetCamPlaneFromScreen(pScreen);
  UpdateCamera();
  // A flight still pending would carry the camera away again, and the mark on the next line keeps
  // a stored view from replacing this one.
  m_bPendingCamMove = false;
  m_pSetExplicitScreenEnterPos = pScreen;
}

void tCursor::BeginScreenEnterCameraMove() {
  const pvector vTarget = PlaneToWorld(m_PendingCamMove.m_vPlanePos);
  MoveCameraTo(vTarget - m_PendingCamMove.m_vCamDir * m_PendingCamMove.m_fCamHeight, vTarget,
               m_PendingCamMove.m_FOV, 0.0f);
  // The clamp done here affects the cursor's fields but not the flight, whose end was taken from
  // the pending copy above.
  SetCameraBoundsFromScreen(tMLHistory::GetCurrentScreen());
  m_pSetExplicitScreenEnterPos = nullptr;
  m_bPendingCamMove = false;
}

// --- Events ---

void tCursor::ControlHighlightChange(tMLBaseControl* pCtrl, int32_t HighlightChangeReason) {
  if (!IsMainCursor()) {
    QFFAIL("6cursor;Highlight change event for non-main cursor");
    return;
  }
  // The current screen, and whether its camera is locked.
  tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  if (!pScreen) return;
  const bool bLocked = pScreen->GetLockCamera();
  // With a full-screen image on the episode screen, highlight changes are still followed during a
  // non-screen move, but in a different way, as handled at the end of this method.
  const bool bFullImage = pScreen == tScreenEpisode::GetScreen() && tFERenderImage::IsAnyImageFullScreen();
  if (!m_bEnableMotion || bLocked) return;
  if (!bFullImage && m_bNonScreenCameraMove) return;
  // Highlights the camera does not follow.
  if (!pCtrl || HighlightChangeReason == HIGHLIGHTCHANGE_OLDHIGHLIGHTINVALID ||
      HighlightChangeReason == HIGHLIGHTCHANGE_SCREENCHANGE || HighlightChangeReason == HIGHLIGHTCHANGE_MOUSE)
    return;
  if (pCtrl->GetCtrlType() != tMLBaseControl::CONTROL3) return;
  tQFWorldNode_Base* pNode = tMLControl3::GetWorldNode(pCtrl);
  if (!pNode) return;
  const msmatrix* pM = pNode->GetWorldMatrix();
  pvector vTarget(pM->mat.X, pM->mat.Y, pM->mat.Z);
  // On the centring platform, the episode and main menu centre the control in view.
  tMLGlobalDS* pGlobal = tMenuLib::GetGlobalDS();
  if (pGlobal && pGlobal->GetPlatform() == CENTRE_IN_VIEW_PLATFORM &&
      (IsScreenNamed(pScreen, "episode") || IsScreenNamed(pScreen, "mainmenu"))) {
    tMLBaseControl* pBox = pCtrl;
    // Finds the nearest HOOKS control, starting with the highlighted one itself, so that the whole
    // box is centred. Without one, the control's own box is used.
    for (tMLBaseControl* p = pCtrl; p; p = p->GetParent())
      if (p->GetCtrlType() == tMLBaseControl::HOOKS) {
        pBox = p;
        break;
      }
    const float y = pBox->GetScreenY();
    const float h = pBox->GetCurrentHeight();
    // This equals the sine of the default camera angle: 0 for a view square to the plane, and
    // about 0.33 at 19.18 degrees.
    const float c = std::cos((90.0f - pScreen->GetDefCameraAngle()) * DEG_TO_RAD);
    const float d = pScreen->GetDefCameraDist();
    // t = (2(d + ch) − √(4(d + ch)² − 8cdh)) / 4c, written without the
    // difference of two nearly equal numbers over c (c near 0 for an angle
    // of 0): t = dh / ((d + ch) + √(d² + c²h²)).
    const float Denominator = (d + c * h) + std::sqrt(d * d + c * c * h * h);
    // With d 1000, h 200 and an angle of 0, t is 200000 / 2000 = 100, the middle of the box. At 30
    // degrees c is 0.5 and t falls to about 95, so the aim point moves to about y + 105 to allow
    // for perspective.
    const float t = d * h / Denominator;
    // If distance and height are both 0, or a setting is not finite, the control's own world
    // position stays the target.
    if (Denominator != 0.0f && IsFinite(t) && IsFinite(pScreen->GetDefCameraX())) {
      vTarget.Y = y + (h - t);
      vTarget.X = pScreen->GetDefCameraX();
    }
  }
  // The camera moves to the control's point on its plane.
  pvector2d vPlane;
  // The control is projected along the view direction, so the camera's line of sight passes
  // through it once the plane point is reached. If the view is parallel to the plane, the camera
  // stays put.
  if (GetPosOnCameraPlane(&vPlane, nullptr, vTarget, m_vCamDir)) {
    // During a full-screen image the position is changed without easing. The visible camera
    // belongs to the non-screen move, and the return flight will then land at the newly
    // highlighted control.
    if (bFullImage)
      m_vPlanePos = vPlane;
    else
      BeginCameraMoveOnPlane(vPlane);
  }
  // PollCamera now takes the cursor's 3D line from the camera instead of leaving it to the
  // pointer.
  m_bCheckMouse = false;
}

// Stores, restores or releases the camera view kept with a screen's history. The return value is
// the record after the action: null once released, a new record after a first store, and otherwise
// the pointer passed in.
void* tCursor::OldHighlightFn(int32_t OldHighlightAction, void* pData, tMLBaseControl* pCtrl, tMLScreen* pScreen,
                              tMLBaseControl* pParent) {
  if (!IsMainCursor()) {
    QFFAIL("6cursor;OldHighlight (screen history) event for non-main cursor");
    return pData;
  }
  tCursorOldHighlight* pRecord = static_cast<tCursorOldHighlight*>(pData);
  if (OldHighlightAction == tMLOldHighlight::OLDHIGHLIGHT_RELEASE) {
    if (pRecord) {
      // A later record could be allocated at the same address and would then be taken for one
      // already restored.
      if (m_pLastRestoredHighlight == pRecord) m_pLastRestoredHighlight = nullptr;
      // The record was made with new: it goes back the same way.
      QFDelete(pRecord);
    }
    return nullptr;
  }
  // Only the screen's own record: the current screen, a container at the
  // root of its tree.
  const tMLBaseControl* pOwner = pParent ? pParent : pCtrl;
  if (pScreen != tMLHistory::GetCurrentScreen() || (pOwner && pOwner->GetParent())) return pData;

  if (OldHighlightAction == tMLOldHighlight::OLDHIGHLIGHT_STORE) {
    if (!pRecord) {
      pRecord = new (CLAIM_FLAGS, __LINE__, "CursorCamera.cpp") tCursorOldHighlight();
      if (!pRecord) return nullptr;
    }
    pRecord->m_vPlanePos = m_vPlanePos;
    pRecord->m_fCamHeight = m_fCamHeight;
    pRecord->m_FOV = m_FOV;
    pRecord->m_vCamDir = m_vCamDir;
    pRecord->m_CamInterp = m_CamInterp;
    tMLScreen* pPause = tScreenGameOptions::GetScreen();
    // A flight or animation is recorded just when the pause menu interrupts it, so that it can go
    // on afterwards. In other cases its flags are cleared, and coming back uses the plain view.
    if (pPause && tMLHistory::GetChangeScreenTo() == pPause && m_bCamInterp) {
      pRecord->m_bNonScreenCameraMove = m_bNonScreenCameraMove;
      pRecord->m_bNonScreenCameraMoveReturn = m_bNonScreenCameraMoveReturn;
      pRecord->m_bNonScreenCameraMoveVideoFullScreen = m_bNonScreenCameraMoveVideoFullScreen;
      pRecord->m_pCameraAnim = m_pCameraAnim;
      pRecord->m_CameraAnimFrame = m_CameraAnimFrame;
    } else {
      pRecord->m_bNonScreenCameraMove = false;
      pRecord->m_bNonScreenCameraMoveReturn = false;
      pRecord->m_bNonScreenCameraMoveVideoFullScreen = false;
      pRecord->m_pCameraAnim = nullptr;
      pRecord->m_CameraAnimFrame = 0.0f;
    }
    // The record now holds fresh data, so it may be restored again.
    if (m_pLastRestoredHighlight == pRecord) m_pLastRestoredHighlight = nullptr;
    return pRecord;
  }

  if (OldHighlightAction != tMLOldHighlight::OLDHIGHLIGHT_USE &&
      OldHighlightAction != tMLOldHighlight::OLDHIGHLIGHT_USE_SCREENCHANGE)
    return pData;
  // The use action can arrive more than once for the same record, and repeating it would pull the
  // camera back after the player has moved on. An explicitly chosen position for this screen takes
  // precedence over the stored one.
  if (!pRecord || pRecord == m_pLastRestoredHighlight || m_pSetExplicitScreenEnterPos == pScreen) return pData;
  m_pLastRestoredHighlight = pRecord;
  const char* pCtrlName = NameOf(pCtrl);
  if (pRecord->m_bNonScreenCameraMove && tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV) {
    QFDebug_Printf("Restore cam interp on screen '%s' ctrl '%s'\n", NameOf(pScreen), pCtrlName);
    m_vPlanePos = pRecord->m_vPlanePos;
    m_fCamHeight = pRecord->m_fCamHeight;
    m_FOV = pRecord->m_FOV;
    m_vCamDir = pRecord->m_vCamDir;
    // This includes the flight's time, so one interrupted at 0.4 goes on from 0.4 instead of
    // starting again.
    m_CamInterp = pRecord->m_CamInterp;
    m_bNonScreenCameraMove = true;
    m_bNonScreenCameraMoveReturn = pRecord->m_bNonScreenCameraMoveReturn;
    m_bNonScreenCameraMoveVideoFullScreen = pRecord->m_bNonScreenCameraMoveVideoFullScreen;
    m_pCameraAnim = pRecord->m_pCameraAnim;
    m_CameraAnimFrame = pRecord->m_CameraAnimFrame;
    m_bCamInterp = true;
  } else {
    // This must end before DoScreenEnter, which ignores requests during a return flight. Done
    // afterwards, it would also clear the pending move just requested.
    if (m_bNonScreenCameraMove) {
      QFFAIL("5cursor;m_bNonScreenCameraMove being reset when restoring screen history");
      EndNonScreenCameraMove();
    }
    // A locked screen goes back to its default view whatever the record holds.
    if (pScreen->GetLockCamera()) {
      QFDebug_Printf("Restore to default on screen '%s' ctrl '%s'\n", NameOf(pScreen), pCtrlName);
      pvector2d vPlanePos;
      pvector vCamDir;
      float fCamHeight = 0.0f;
      GetScreenDefaultPos(pScreen, vPlanePos, vCamDir, fCamHeight);
      DoScreenEnter(vPlanePos, vCamDir, fCamHeight, DEFAULT_FOV);
    } else {
      QFDebug_Printf("Restore X/Y (%f,%f) on screen '%s' ctrl '%s'\n", static_cast<double>(pRecord->m_vPlanePos.X),
                     static_cast<double>(pRecord->m_vPlanePos.Y), NameOf(pScreen), pCtrlName);
      DoScreenEnter(pRecord->m_vPlanePos, pRecord->m_vCamDir, pRecord->m_fCamHeight, pRecord->m_FOV);
    }
  }
  SetCameraBoundsFromScreen(pScreen);
  return pData;
}

// --- Camera steps ---

bool tCursor::SharingCamera() const {
#if ORBIAN_RELEASE_BUILD
  const tCursor* pMain = s_pMainCursor;
  return s_bEnableMultiUser && pMain && pMain->m_bRenderAllCursors;
#else
  return false;
#endif
}

// Adds up the zoom requests of the players sharing the camera: 0.8 and 0.7 are cut to 1, while 1
// and -1 cancel out. The cursor's own request is the starting value, so the loop skips it.
float tCursor::SharedZoom() const {
  float Zoom = m_fZoomInOut;
#if ORBIAN_RELEASE_BUILD
  if (SharingCamera()) {
    for (int32_t User = 1; User < MAX_CURSORS; ++User) {
      const tCursor* pOther = GetUserCursor(User);
      if (!pOther || pOther == this || !pOther->m_bControllerConnected || pOther->m_bCursorIsOffScreen) continue;
      if (m_bHideInactiveCursors && !pOther->m_bIsCursorActive) continue;
      Zoom += pOther->m_fZoomInOut;
    }
    Zoom = Zoom < -1.0f ? -1.0f : (Zoom > 1.0f ? 1.0f : Zoom);
  }
#endif
  return Zoom;
}

// Returns true when a flight or animation step was made, and false after the free-motion path or
// with the debug camera. rbCamMoved is set to true on zoom or drift but is not reset here, so the
// caller must initialise it.
bool tCursor::PollCamera(bool& rbCamMoved) {
  // The debug camera moves itself.
  if (IsDebugCamera()) return false;
  // The current screen's camera plane.
  SetCamPlaneFromCurrentScreen();
  // Both screen-enter marks last just until this poll: they guard against other calls made during
  // the same screen change, not against later ones.
  m_pSetExplicitScreenEnterPos = nullptr;
  m_bScreenEnterProtectPos = false;
  // A pending screen-enter flight begins.
  if (m_bPendingCamMove) BeginScreenEnterCameraMove();
  // A flight or camera animation in progress.
  if (m_bCamInterp && !PauseMenuOpen()) {
    if (m_pCameraAnim)
      AnimateCameraPos((m_PadButtonsReleased & BUTTON_POINTER) != 0);
    else
      InterpCameraPos();
    // The camera has moved under a pointer that stayed still, so the line through the pointer must
    // be rebuilt before its 3D position is updated.
    Calc3DLineFromScreenPos();
    Update3DCursorPos();
    if (m_vPos.X != m_vPrevPos.X || m_vPos.Y != m_vPrevPos.Y) m_bCursorMoved = true;
    g_FETransition.Update();
    return true;
  }
  // Whether free motion is allowed.
  tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  const bool bLocked = pScreen && pScreen->GetLockCamera();
  bool bMotion = m_bEnableMotion && !m_bNonScreenCameraMove;
#if ORBIAN_RELEASE_BUILD
  bMotion = bMotion && m_EnableMotion;
#endif
  const float dt = g_fInvFrameTime;
  // Zoom: a climb to the height limit, or the zoom input.
  if (m_bEnableZoomInOut && !bLocked && !m_bNonScreenCameraMove) {
    // Starts the climb once, when the height is below the limit. Zoom input is ignored until the
    // climb ends.
    if (m_bCamHeightLimitSet && !m_bCamHeightInterp && m_fCamHeight < m_fCamHeightInterpEnd) {
      m_bCamHeightInterp = true;
      m_fCamHeightInterpStart = m_fCamHeight;
      m_fCamHeightInterpTime = 0.0f;
    }
    if (m_bCamHeightInterp) {
      m_fCamHeightInterpTime += HALF_SECOND_RATE * dt;
      if (m_fCamHeightInterpTime >= 1.0f) {
        m_fCamHeight = m_fCamHeightInterpEnd;
        m_bCamHeightInterp = false;
      } else {
        m_fCamHeight = m_fCamHeightInterpStart +
                       tUtil::EaseInOut(m_fCamHeightInterpTime) * (m_fCamHeightInterpEnd - m_fCamHeightInterpStart);
      }
    } else {
      const float Zoom = SharedZoom();
      if (std::fabs(Zoom) > ZOOM_DEAD_ZONE) {
        // The speed grows with the height, so zooming feels alike near and far: at full request
        // and 60 frames per second, a height of 992 changes by about 16.7 a frame and a height of
        // 92 by about 1.7.
        m_fCamHeight += dt * (ZOOM_BASE + m_fCamHeight) * Zoom;
        ClampCameraHeight();
        // Applied after the ordinary clamp, so the height limit wins over the bounds.
        if (m_bCamHeightLimitSet && m_fCamHeight < m_fCamHeightInterpEnd) m_fCamHeight = m_fCamHeightInterpEnd;
        rbCamMoved = true;
      }
    }
  }
  // Free motion by the pointer and stick.
  if (bMotion && !bLocked) {
    pvector2d vSpeed;
    // Must come before the decay is worked out, as it also refreshes m_fScreenMetres, which the
    // threshold uses.
    CalcMovementSpeed(vSpeed);
    // The argument is the movement speed from CalcMovementSpeed, not the current velocity, so the
    // velocity falls in even steps. A speed of 500 at rest and 60 frames per second takes off
    // about 20.8 a frame.
    auto DecayOf = [&](float s) {
      float Factor = DECAY_IDLE;
      if (m_bCheckMouse) Factor = std::fabs(s) < DECAY_THRESHOLD * m_fScreenMetres ? DECAY_POINTER_SLOW : DECAY_POINTER_FAST;
      return std::fabs(Factor * s * dt);
    };
    m_vPlaneVel.X = Decay(m_vPlaneVel.X, DecayOf(vSpeed.X));
    m_vPlaneVel.Y = Decay(m_vPlaneVel.Y, DecayOf(vSpeed.Y));
    if (std::fabs(m_vPlaneVel.X) > MIN_PLANE_VELOCITY || std::fabs(m_vPlaneVel.Y) > MIN_PLANE_VELOCITY) {
      // Movement by the player takes over from an eased move to a highlighted control.
      m_bMovingCamToCursor = false;
      m_vPlanePos.X += m_vPlaneVel.X * dt;
      // The velocity's y runs opposite to the plane's y, hence the subtraction.
      m_vPlanePos.Y -= m_vPlaneVel.Y * dt;
      ClampPlanePos();
      rbCamMoved = true;
    }
  }
  // The camera itself.
  UpdateCamera();
  // The pointer's 3D line from the camera.
  pvector vOrigin = m_vCamCursorWorldPos;
  pvector vDir = m_vCamDir;
  // The pause menu can hold up an animation and bring the poll here. The view is then the pose
  // AnimateCameraPos left in m_CamInterp, which the plane fields do not describe.
  if (m_pCameraAnim) {
    vOrigin = m_CamInterp.m_End.m_vPos;
    vDir = m_CamInterp.m_vEndTarget - m_CamInterp.m_End.m_vPos;
    vDir.Normalise();
  }
  if (m_bMovingCamToCursor) {
    // This runs after UpdateCamera, so the new plane position shows in the camera at the next
    // poll.
    InterpCameraPosOnPlane();
    Calc3DLineFromCameraPos(vOrigin, vDir);
  } else if (!m_bCheckMouse) {
    Calc3DLineFromCameraPos(vOrigin, vDir);
  }
  return false;
}

void tCursor::CalcMovementSpeed(pvector2d& rSpeed) {
  const tCursor* pMain = s_pMainCursor ? s_pMainCursor : this;
  // Measures how many pixels 100 units take up at the main camera's height. If the result is
  // unusable, the previous m_fScreenMetres is kept.
  const float Pixels = tUtil::ConvertSizeToPixels(100.0f, pMain->m_fCamHeight);
  if (Pixels > 0.0f && IsFinite(Pixels)) m_fScreenMetres = static_cast<float>(__QFScreen.Width) / Pixels;
  // With a width of 1280 and 32 pixels per 100 units, m_fScreenMetres is 40 and the speed is 500 +
  // 0.4 × (2000 - 500) = 1100. The factor 0.4 softens the effect of height, and at 10 the speed is
  // exactly 500.
  const float s = 500.0f + 0.4f * (0.5f * 100.0f * m_fScreenMetres - 500.0f);
  rSpeed = pvector2d(s, s);
}

void tCursor::UpdateCamera() {
  if (PauseMenuOpen()) return;
  const pvector vPlaneWorld = PlaneToWorld(m_vPlanePos);
  // Computed for other cursors as well, and from the untilted direction. The menu camera below
  // uses the tilted one, so the tilt shows on screen without shifting this point.
  m_vCamCursorWorldPos = vPlaneWorld - m_vCamDir * m_fCamHeight;
  if (!IsMainCursor()) return;
  pvector vLookAt = vPlaneWorld;
  pvector vDir = m_vCamDirTilted;
#if ORBIAN_RELEASE_BUILD
  // Several players share the camera: the point and direction of the moment
  // sharing began stay until it ends or a camera move finishes.
  if (SharingCamera()) {
    if (!m_bMultiUserPlanePosSet) {
      m_vMultiUserPlanePos = m_vPlanePos;
      m_vMultiUserCamDirTilted = m_vCamDirTilted;
      m_bMultiUserPlanePosSet = true;
    }
    vLookAt = PlaneToWorld(m_vMultiUserPlanePos);
    vDir = m_vMultiUserCamDirTilted;
  } else {
    m_bMultiUserPlanePosSet = false;
  }
#endif
  qfcamera* pCam = MenuCamera();
  // The height is the live one even while the view is shared, so zooming still works around the
  // fixed point.
  pCam->Location = vLookAt - vDir * m_fCamHeight;
  pCam->Target = vLookAt;
  m_FOV = GetFOV(pCam);
  QFCamera_SetCurrent(nullptr, pCam);
}

// Sets an arbitrary pose without touching the plane position, direction or height, so a flight or
// animation leaves the screen's own view intact. An FOV of 0 keeps what the camera has.
void tCursor::UpdateCamera(const pvector& vCamPos, const pvector& vCamTarget, float FOV) {
  if (!IsMainCursor()) QFFAIL("6cursor;Unexpected call to UpdateCamera");
  qfcamera* pCam = MenuCamera();
  pCam->Location = vCamPos;
  pCam->Target = vCamTarget;
  if (FOV == 0.0f) {
    m_FOV = GetFOV(pCam);
  } else {
    SetFOV(pCam, FOV);
    m_FOV = FOV;
  }
  QFCamera_SetCurrent(nullptr, pCam);
}

// Advances the flight by one frame. Returns true when there is no flight or its time has run out.
bool tCursor::InterpCameraPos() {
  if (!m_bCamInterp) return true;
  // The flight's time.
  m_CamInterp.m_fTime += m_CamInterp.m_fInvDuration * g_fInvFrameTime;
  const tCamPos& rStart = m_CamInterp.m_Start;
  const tCamPos& rEnd = m_CamInterp.m_End;
  // The flight's end.
  if (m_CamInterp.m_fTime >= 1.0f) {
    // There are three ways to end. A return flight trusts the stored view, a non-screen move holds
    // its end pose and comes through here again at each poll, and a screen move converts its end
    // pose into the cursor's fields.
    if (m_bNonScreenCameraMoveReturn)
      EndNonScreenCameraMove();
    else if (m_bNonScreenCameraMove)
      UpdateCamera(rEnd.m_vPos, TargetOf(rEnd.m_vPos, rEnd.m_qRot), rEnd.m_FOV);
    else
      MoveCameraComplete(rEnd.m_vPos, m_CamInterp.m_vEndTarget);
    return true;
  }
  // The eased position and rotation.
  const float e = tUtil::EaseInOut(m_CamInterp.m_fTime);
  const pvector vPos = rStart.m_vPos + (rEnd.m_vPos - rStart.m_vPos) * e;
  pquat qRot;
  // The rotation is interpolated, not the target point, so the turn does not depend on how far
  // away the two targets are. TargetOf then supplies a point to look at along the result.
  QFQuat_Interpolate(&rStart.m_qRot, &rEnd.m_qRot, e, &qRot);
  const float FOV = rStart.m_FOV + e * (rEnd.m_FOV - rStart.m_FOV);
  UpdateCamera(vPos, TargetOf(vPos, qRot), FOV);
  return false;
}

// Shows the current frame, advances the time and then deals with the end or a skip. The pose is
// kept in m_CamInterp's end, where PollCamera and GetTransitionPoint read it.
void tCursor::AnimateCameraPos(bool bSkip) {
  if (!m_pCameraAnim) return;
  // The track in the menu's space: y and z mirrored.
  auto ReadTrack = [this](float Frame, pvector& rPos, pvector& rTarget) {
    qfvector vLoc(0.0f, 0.0f, 0.0f, 0.0f), vTarget(0.0f, 0.0f, 0.0f, 0.0f);
    float Fov = 0.0f, Roll = 0.0f;
    // A failed read leaves both outputs as they were, so the camera holds the last good pose.
    if (!m_pCameraAnim->GetCamera(CAMERA_TRACK, &vLoc, &Fov, &Roll, Frame, &vTarget)) return false;
    rPos = pvector(vLoc.X, -vLoc.Y, -vLoc.Z);
    rTarget = pvector(vTarget.X, -vTarget.Y, -vTarget.Z);
    return true;
  };
  ReadTrack(m_CameraAnimFrame, m_CamInterp.m_End.m_vPos, m_CamInterp.m_vEndTarget);
  // The step is in milliseconds: 16 ms advances the animation by 0.48 of a frame.
  m_CameraAnimFrame += CAMERA_ANIM_FPS * tMenuLib::Get()->GetTimeStepMS() / 1000.0f;
  UpdateCamera(m_CamInterp.m_End.m_vPos, m_CamInterp.m_vEndTarget, 0.0f);
  // The animation's end, or a skip.
  const float LastFrame = static_cast<float>(m_pCameraAnim->NumFrames() - 1);
  const bool bEnd = m_CameraAnimFrame >= LastFrame;
  if (!bEnd && !bSkip) return;
  tMenuLib::Get()->SetIgnoreInput(false);
  if (bEnd) {
    // The end is the last frame's pose, not the one read before the step.
    ReadTrack(LastFrame, m_CamInterp.m_End.m_vPos, m_CamInterp.m_vEndTarget);
    UpdateCamera(m_CamInterp.m_End.m_vPos, m_CamInterp.m_vEndTarget, 0.0f);
  }
  if (m_bNonScreenCameraMove) return;  // a non-screen animation holds its last pose
  // A skip becomes an ordinary flight from the present view to the last frame's pose. m_bCamInterp
  // is still set, so the next poll goes on with InterpCameraPos, which finishes through
  // MoveCameraComplete.
  if (bSkip && !bEnd) {
    const qfcamera* pCam = MenuCamera();
    m_CamInterp.m_Start.m_vPos = pvector(pCam->Location);
    m_CamInterp.m_Start.m_qRot = LookRotation(pvector(pCam->Location), pvector(pCam->Target));
    m_CamInterp.m_Start.m_FOV = GetFOV(pCam);
    ReadTrack(LastFrame, m_CamInterp.m_End.m_vPos, m_CamInterp.m_vEndTarget);
    m_CamInterp.m_End.m_qRot = LookRotation(m_CamInterp.m_End.m_vPos, m_CamInterp.m_vEndTarget);
    // The field of view is kept equal at both ends, so it does not change during the flight.
    m_CamInterp.m_End.m_FOV = m_CamInterp.m_Start.m_FOV;
    m_CamInterp.m_fTime = 0.0f;
    m_CamInterp.m_fInvDuration = DEFAULT_INV_DURATION;
    // The running move flies there.
    m_pCameraAnim = nullptr;
    return;
  }
  MoveCameraComplete(m_CamInterp.m_End.m_vPos, m_CamInterp.m_vEndTarget);
  StopAnimations();
}

// Builds the line from the camera through the pointer's place on screen, so it must be called
// after the camera has been updated for the frame.
void tCursor::Calc3DLineFromScreenPos() {
  qfcamera* pCam = MenuCamera();
  m_vLineStart = pvector(pCam->Location);
  pvector vEnd;
  tUtil::ConvertTo3D(m_vPos.X, m_vPos.Y, RAY_LENGTH, vEnd, pCam, nullptr);
  m_vLineEnd = vEnd;
}

void tCursor::Calc3DLineFromCameraPos(const pvector& vOrigin, const pvector& vDir) {
  m_vLineStart = vOrigin;
  // vDir is expected to have unit length, otherwise the line would not be RAY_LENGTH long.
  m_vLineEnd = vOrigin + vDir * RAY_LENGTH;
}

void tCursor::CalcScreenPosFromPlanePos() {
  // The plane is the main cursor's (the current screen's).
  const tCursor* pMain = s_pMainCursor ? s_pMainCursor : this;
  // The position is this cursor's own, but the matrix is taken from the main cursor, whose plane
  // PollCamera keeps current. Projection to the screen then gives m_vPos, and the depth is
  // dropped.
  const pvector vWorld = pMain->PlaneToWorld(m_vPlanePos);
  pvector vScreen;
  tUtil::ConvertTo2D(vScreen, vWorld, nullptr);
  m_vPos = pvector2d(vScreen.X, vScreen.Y);
}
