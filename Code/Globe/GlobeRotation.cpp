// The globe's rotation control: the pointer's drag, click and fling, the
// stick, the digital directions, the braking go-to and the snap onto a pin,
// the great-circle journey, the zoom and the quaternion turns.
#include <cmath>
#include <cstdio>

#include "Audio/SoundManager.h"
#include "Cursor/Cursor.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MenuLib.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFQuat.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/ScreenGameOptions.h"
#include "Util/Units.h"
#include "Util/Util.h"

namespace {

constexpr float PI = tGlobeUtils::PI;
constexpr float TWO_PI = tGlobeUtils::TWO_PI;
constexpr float HALF_PI = tGlobeUtils::HALF_PI;
constexpr float SMALL_STEP = tGlobeUtils::SMALL_STEP;

// The pole limit: 85°.
constexpr float POLE_LIMIT = 1.4835298f;
// A drag off the globe turns it 10° per thirtieth of the screen's width and
// 5.2° per thirtieth of its height.
constexpr float OFF_GLOBE_LONG_GAIN = 10.0f * tGlobeUtils::DEGREES_TO_RADIANS;
constexpr float OFF_GLOBE_LAT_GAIN = 0.09075712f;
constexpr float OFF_GLOBE_DIVISIONS = 30.0f;
// A fling: the drag speed over 5, at most 8° a step on each axis.
constexpr float FLING_DIVISOR = 5.0f;
// Applied to each axis by itself, after the division: a summed drag of 0.5 radians flings at 0.1,
// while 1.0 would give 0.2 and is held to this cap.
constexpr float FLING_CAP = 0.13962634f;
// A click: down and up within 180 ms, dragged under 30°.
constexpr uint32_t CLICK_MS = 180;
constexpr float CLICK_DRAG_LIMIT = 0.5235988f;
// The drag speed: at least 5 history entries, summed over 150 ms.
constexpr int32_t MIN_DRAG_ENTRIES = 5;
constexpr uint32_t DRAG_SPEED_WINDOW_MS = 150;
// The location window's drag speed smoothing.
constexpr float DRAG_SMOOTH_KEEP = 0.95f;
// Adds up to 1 with the part kept, so under a steady drag the smoothed speed settles at the drag's
// own speed. From rest, a speed of 1 reads 0.05 after one step and 0.0975 after two.
constexpr float DRAG_SMOOTH_NEW = 0.05f;
constexpr float STICK_DEAD_ZONE = 0.1f;
// The snap onto a pin: under 2.5° of speed, within 1500 km, at 0.5° at least.
constexpr float SNAP_SPEED = 0.04363323f;
constexpr float SNAP_DISTANCE_KM = 1500.0f;
constexpr float MIN_SNAP_SPEED = 0.008726646f;
// The digital searches' cones: 75° left and right, 45° (plus the latitude
// gap) up and down.
constexpr float SCROLL_CONE_SIDEWAYS = 1.3089970f;
constexpr float SCROLL_CONE_UPDOWN = 0.7853982f;
// A click's reach around a pin.
constexpr float VISIBLE_CLICK_KM = 2200.0f;
// The quaternion turn: 0.025 a frame (40 frames); arrived within 0.0001.
constexpr float TURN_STEP = 0.025f;
constexpr float TURN_ARRIVED = 0.0001f;
// The fact sheet's place moves again when its screen point drifts by this
// much on every axis (model units).
constexpr float SCREEN_LOOKAT_DRIFT = 0.0001f;
// The rotation read back is taken only past this change.
constexpr float LONG_LAT_THRESHOLD = 0.001f;
// The fact sheet's place keeps clear of the poles: 89°.
constexpr float LOOKAT_LATITUDE_LIMIT = 1.5533431f;
// The fact sheet's screen point, from a 1280 × 720 layout, taken from the
// screen's centre; the rays start from the 2D layer's 640 × 480 frame, whose
// origin is its top-left corner.
constexpr float SCREEN_POINT_X = 142.0f / 1280.0f;
constexpr float SCREEN_POINT_Y = 205.0f / 720.0f;
constexpr float SCREEN_POINT_OFFSET_X = 320.0f;
constexpr float SCREEN_POINT_OFFSET_Y = 120.0f;
constexpr float FRAME_CENTRE_X = 320.0f;
constexpr float FRAME_CENTRE_Y = 240.0f;
// The pointer's ray reaches this far into the scene.
constexpr float POINTER_RAY_DEPTH = 5000.0f;
// A hit this close to the top or bottom of the sphere counts as none.
constexpr float POLE_HIT_MARGIN = 5.0f;
// The zoom's speed: the height grows by (8 + h) a second.
constexpr float ZOOM_BASE = 8.0f;
// The step clocks (ms).
constexpr uint32_t DRAG_STEP_MS = 15;
// Movement speeds are angles per step of this length, not per second, so changing it changes how
// fast the globe turns.
constexpr uint32_t MOVE_STEP_MS = 10;
constexpr uint32_t SCROLL_SOUND_MS = 900;
// The scroll sounds play while a speed is above this.
constexpr float SCROLL_SOUND_SPEED = 0.01f;
// Below this squared length a cross product of two directions gives no axis.
constexpr float PARALLEL_CROSS_SQ = 1e-12f;

// Limits f to the range -Limit to Limit, so Limit must not be negative.
float Clamp(float f, float Limit) { return f > Limit ? Limit : (f < -Limit ? -Limit : f); }

bool Paused() { return tScreenGameOptions::IsPauseMenuOpen(); }

qfcamera* MenuCamera() { return tMenuLib::Get()->GetCamera(); }

// The unit direction of a point relative to the origin, and its angles as
// a longitude and latitude of the globe's front (the negated rotation).
float LongitudeOf(const pvector& p) { return tGlobeUtils::WrapOnce(HALF_PI - std::atan2(p.Y, p.X)); }
float LatitudeOf(const pvector& p) { return std::atan2(p.Z, std::sqrt(p.X * p.X + p.Y * p.Y)); }

// The part of vWorldUp perpendicular to vAxis, normalised; false when there
// is none (vAxis along vWorldUp).
bool PerpendicularUp(const pvector& vWorldUp, const pvector& vAxis, pvector& rUp) {
  // The cross product's length shrinks to nothing as the two directions line up, and normalising
  // it then would give a meaningless axis.
  pvector vRight = vWorldUp ^ vAxis;
  if (vRight * vRight < PARALLEL_CROSS_SQ) return false;
  vRight.Normalise();
  // For a unit vAxis this is vWorldUp less its part along vAxis. With up (0, 0, 1) and axis (0,
  // 0.6, 0.8) it is (0, -0.48, 0.36), normalised to (0, -0.8, 0.6).
  rUp = vAxis ^ vRight;
  return rUp.Normalise() > 0.0f;
}

// The turn that brings vModelAxis (turned by rDesiredQ, less its part along
// vAxis) onto vUp, applied after rDesiredQ; nothing when the turned axis has
// no part across vAxis.
void AlignAxis(pquat& rDesiredQ, const pvector& vAxis, const pvector& vModelAxis, const pvector& vUp) {
  pvector vPole = vModelAxis;
  vPole.Rotate(rDesiredQ);
  // Takes out the part along vAxis, which must be a unit vector. What is left and vUp then both
  // lie across vAxis, so the correction spins the globe about vAxis and the point already turned
  // onto that axis stays there.
  vPole -= vAxis * (vAxis * vPole);
  if (vPole * vPole < PARALLEL_CROSS_SQ) return;
  const pquat Correction = pvector::GetRotation(vPole, vUp);
  // The correction stands on the left because it applies to the globe as rDesiredQ has already
  // turned it.
  rDesiredQ = Correction * rDesiredQ;
}


// Silent when the sound manager has not been created; playing a sound never creates it.
void PlayGlobeSound(const char* pName) {
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound(pName, false, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// The scroll search's record
// ---------------------------------------------------------------------------
void tGlobeMgr::tScrollInfo::Initialise(float fGlobeRotX, float fMinHeightScroll) {
  fXDist = fYDist = fBestXDist = fBestAngle = 0.0f;
  // The starting best distance is a limit for the vertical search, whose first pin must already
  // beat it. The sideways search takes its first fitting pin whatever this value is.
  fBestYDist = fMinHeightScroll;
  // The rotation's X is the negated longitude of the front, so this is the front's longitude,
  // directly comparable with a pin's.
  fCurrXRot = -fGlobeRotX;
  nBestFit = -1;
}

void tGlobeMgr::tScrollInfo::SetBestFit(int32_t n, float x, float y, float fAngle) {
  nBestFit = n;
  fBestXDist = x;
  fBestYDist = y;
  fBestAngle = fAngle;
}

// ---------------------------------------------------------------------------
// Setting and reading the rotation
// ---------------------------------------------------------------------------
void tGlobeMgr::SetNodeRotation() {
  // Rebuilds the node's matrix from m_vGlobeRot alone, so whoever changes those angles calls this
  // to make the change show. The look-at angles are added here and never stored in m_vGlobeRot,
  // which keeps the rotation comparable with pin locations. The quaternion m_CurrentQ is not
  // updated; its users read it back from the matrix.
  if (!m_pGlobeNode) return;
  msmatrix Tilt, Turn, M;
  tGlobeUtils::CreateIR(&Tilt, m_vGlobeRot.Y + m_vLookAt.Y, 0.0f, 0.0f);
  tGlobeUtils::CreateIR(&Turn, 0.0f, 0.0f, m_vGlobeRot.X + m_vLookAt.X);
  QFMatrix_Multiply(&M, &Tilt, &Turn);
  m_pGlobeNode->GetLocator().SetMatrix(&M, 0);
  m_pGlobeNode->SetDirty();
}

void tGlobeMgr::RotateGlobeAbs(float fLongitude, float fLatitude) {
  // Takes the rotation itself, not a place: fLongitude goes straight into m_vGlobeRot.X, which is
  // the negated longitude of the front. Drags use it, and it takes control from the other
  // movements.
  if (!m_pGlobeNode) return;
  if (!IsFinitePlace(fLongitude, fLatitude, "RotateGlobeAbs")) return;
  // A go-to under way is dropped together with its speeds; otherwise UpdateRotationSpeed and
  // UpdateGoToLocation would carry on turning the globe against the drag.
  if (!m_bDestReached) {
    m_bDestReached = true;
    m_vMovementSpeed = pvector2d();
    SetDesiredLongMovementSpeed(0.0f, false);
    SetDesiredLatMovementSpeed(0.0f, false);
  }
  // Ends a quaternion turn too, since QuatUpdate does nothing while this is set.
  m_bClickDestReached = true;
  m_vGlobeRot.X = tGlobeUtils::WrapOnce(fLongitude);
  // A latitude beyond the limit may come back, but never go further out.
  const float fCurrent = m_vGlobeRot.Y;
  // From 80°, a request for 90° stops at 85°. From 87°, which a go-to or a fling can reach, 88°
  // leaves the globe at 87° while 86° is accepted.
  if (fLatitude <= -POLE_LIMIT) {
    if (fCurrent > -POLE_LIMIT)
      fLatitude = -POLE_LIMIT;
    else if (fLatitude <= fCurrent)
      fLatitude = fCurrent;
  } else if (fLatitude >= POLE_LIMIT) {
    if (fCurrent < POLE_LIMIT)
      fLatitude = POLE_LIMIT;
    else if (fLatitude >= fCurrent)
      fLatitude = fCurrent;
  }
  m_vGlobeRot.Y = fLatitude;
  SetNodeRotation();
  m_nLastMovement = QFSys_GetTime();
}

void tGlobeMgr::CalculateLookAtAngle(tQFWorldNode_List* pNode) {
  if (!pNode) return;
  const msmatrix* pWorld = pNode->GetWorldMatrix();
  if (!pWorld) return;
  // The translation is in the last column of the matrix, so this is the node's place in the world.
  const pvector vNode(pWorld->m44[0][3], pWorld->m44[1][3], pWorld->m44[2][3]);
  pvector d = pvector(MenuCamera()->Location) - vNode;
  // A camera at the centre looks nowhere: the angles stay.
  if (!(d.Normalise() > 0.0f)) return;
  const float a = std::atan2(d.Y, d.X);
  // Both cases keep the angle within 90° either way. A camera straight along the Y axis from the
  // node gives 0 on either side of it.
  m_vLookAt.X = d.Y < 0.0f ? -a - HALF_PI : HALF_PI - a;
  m_vLookAt.Y = std::atan2(d.Z, std::sqrt(d.X * d.X + d.Y * d.Y));
}

void tGlobeMgr::InitGlobeRotation(tQFWorldNode_List* pNode) {
  // The tilt is multiplied onto the matrix the node already has, so a second call before
  // m_bGlobeMgrInit is set would tilt it twice. The angles come from m_pWorldNode, not from pNode.
  if (m_bGlobeMgrInit || !pNode) return;
  const msmatrix* pMatrix = pNode->GetLocator().GetMatrix();
  if (!pMatrix) return;
  CalculateLookAtAngle(m_pWorldNode);
  msmatrix Tilt, M;
  tGlobeUtils::CreateIR(&Tilt, m_vLookAt.Y, 0.0f, 0.0f);
  QFMatrix_Multiply(&M, &Tilt, pMatrix);
  pNode->GetLocator().SetMatrix(&M, 0);
  pNode->SetDirty();
}

// Undoes the globe's current turn, taking a vector from the world into the globe's own frame,
// where a place keeps its coordinates however the globe is turned. m_CurrentQ must be current, so
// callers that follow a matrix change read it back from the node first.
void tGlobeMgr::GetPosition(pvector& vI) { vI.Rotate(~m_CurrentQ); }

void tGlobeMgr::GetCurrentGlobePos(pvector& vI) {
  vI = pvector(MenuCamera()->Z) * m_fGlobeRadius;
  GetPosition(vI);
}

// Brings m_vGlobeRot back in line after a quaternion turn, which works on the matrix and not on
// the angles. With a screen point the place is the one being looked at, m_vLastLoc; otherwise it
// is found from the camera's direction.
void tGlobeMgr::UpdateLongLat(bool bUseScreenPoint) {
  pvector v;
  if (bUseScreenPoint) {
    v = -m_vLastLoc;
  } else {
    v = pvector(MenuCamera()->Z) * -m_fGlobeRadius;
    GetPosition(v);
  }
  float fLong, fLat;
  tGlobeUtils::ConvertLocToLongLat(v, &fLong, &fLat);
  bool bMoved = false;
  // Each axis is compared with the value last stored, not with the previous frame's. A slow turn
  // therefore adds up until it passes the threshold, while rounding noise neither changes the
  // angles nor counts as movement.
  if (std::fabs(fLong - m_vGlobeRot.X) > LONG_LAT_THRESHOLD) {
    m_vGlobeRot.X = fLong;
    bMoved = true;
  }
  if (std::fabs(fLat - m_vGlobeRot.Y) > LONG_LAT_THRESHOLD) {
    m_vGlobeRot.Y = fLat;
    bMoved = true;
  }
  if (bMoved) m_nLastMovement = QFSys_GetTime();
}

// ---------------------------------------------------------------------------
// The pointer
// ---------------------------------------------------------------------------
void tGlobeMgr::UpdateMouseRotation(uint32_t Buttons) {
  // One step of the pointer's control. The smoothed speed is updated even with the button up, so
  // it fades away after a drag; GetDragSpeedAndDir gives zero when there is no motion to add.
  if (IsIgnoringMouseInput()) return;
  if (!StepDue(m_MouseData.m_nLastMouseUpdate, DRAG_STEP_MS)) return;
  pvector2d vSpeed;
  GetDragSpeedAndDir(&vSpeed);
  m_LocationInfo.m_vLastDragSpeed = m_LocationInfo.m_vLastDragSpeed * DRAG_SMOOTH_KEEP + vSpeed * DRAG_SMOOTH_NEW;
  if (Buttons & tQFInput::ACTION_BUTTON1)
    DragStep(Buttons);
  else if (m_bDragging)
    ReleaseDrag();
}

// One step with the button held, in one of three states: dragging with the pointer on the globe,
// dragging with it off the globe, or not yet dragging. The angles are worked out from the start of
// the drag each time, not added up step by step, so the grabbed point stays under the pointer.
void tGlobeMgr::DragStep(uint32_t) {
  tCursor* pCursor = GetUserCursor(0);
  if (!pCursor || !m_pWorldNode) return;
  pvector2d vPointer;
  pCursor->GetCursorPosition(vPointer);
  const msmatrix* pWorld = m_pWorldNode->GetWorldMatrix();
  const pvector vNode(pWorld->m44[0][3], pWorld->m44[1][3], pWorld->m44[2][3]);
  const uint32_t Now = QFSys_GetTime();
  tGlobeMouseData& rMouse = m_MouseData;

  m_bGoingHome = false;
  SetLastHighlightChangeTime();
  pvector vRayEnd;
  // Through the menu camera, whatever camera the frame's drawing left
  // current.
  tUtil::ConvertTo3D(vPointer.X, vPointer.Y, POINTER_RAY_DEPTH, vRayEnd, MenuCamera(), nullptr);
  pvector vHit;
  bool bHit = tGlobeUtils::FindIntersection(pvector(MenuCamera()->Location), vRayEnd, vNode, m_fGlobeRadius, vHit);
  if (bHit && std::fabs(vHit.Y) > vNode.Y + m_fGlobeRadius - POLE_HIT_MARGIN) bHit = false;

  // The turn is the angle between the point first grabbed and the point now under the pointer,
  // added to the rotation the drag started from.
  if (m_bDragging && bHit) {
    const float fLong = GetLongitudeBetweenPoints(vNode, vHit, rMouse.m_vOrigCursorIntersect);
    const float fLat = GetLatitudeBetweenPoints(vNode, vHit, rMouse.m_vOrigCursorIntersect);
    rMouse.m_fLongitudeDrag = fLong;
    rMouse.m_fLatitudeDrag = fLat;
    rMouse.m_vLastOnGlobePos = vPointer;
    const float fNewLong = rMouse.m_vGlobeRotAtStartDrag.X + fLong;
    const float fNewLat = rMouse.m_vGlobeRotAtStartDrag.Y + fLat;
    if (rMouse.m_bCursorPrevOnGlobe) {
      // The remaining error shrinks a little each step, so the globe slides back under the pointer
      // instead of jumping.
      rMouse.m_fLongError = ReduceError(rMouse.m_fLongError);
      rMouse.m_fLatError = ReduceError(rMouse.m_fLatError);
    } else {
      // Back on the globe: the jump between where the drag off it had turned
      // the globe and where the grab point now puts it is worked off.
      rMouse.m_fLongError = fNewLong - rMouse.m_fPrevLong;
      // Say the drag off the globe had reached 0.5 and the grab point now asks for 0.3. The error
      // is -0.2, so the globe is set to 0.3 + 0.2 = 0.5 and does not move in this step.
      rMouse.m_fLatError = fNewLat - rMouse.m_fPrevLat;
      QFDebug_Printf("Longitude error = %f, Latitude error = %f\n", rMouse.m_fLongError, rMouse.m_fLatError);
    }
    // The history holds the change made in each step, not positions, which is why its users add
    // the entries up.
    rMouse.m_DragHistory.Add({pvector2d(fNewLong - rMouse.m_fPrevLong, fNewLat - rMouse.m_fPrevLat), Now});
    rMouse.m_fPrevLong = fNewLong;
    rMouse.m_fPrevLat = fNewLat;
    rMouse.m_bCursorPrevOnGlobe = true;
    RotateGlobeAbs(fNewLong - rMouse.m_fLongError, fNewLat - rMouse.m_fLatError);
  } else if (m_bDragging) {
    if (rMouse.m_DragHistory.GetCount() > 0 && !pCursor->IsCursorOffScreen()) {
      const float fWidth = static_cast<float>(__QFScreen.Width), fHeight = static_cast<float>(__QFScreen.Height);
      // The drag goes on from the last angle measured on the globe, now by screen distance. On a
      // screen 1280 wide, 64 pixels past the last point on the globe are 1.5 divisions, which adds
      // 15°.
      const float fLong = (vPointer.X - rMouse.m_vLastOnGlobePos.X) / (fWidth / OFF_GLOBE_DIVISIONS) *
                              OFF_GLOBE_LONG_GAIN + rMouse.m_fLongitudeDrag;
      const float fLat = (vPointer.Y - rMouse.m_vLastOnGlobePos.Y) / (fHeight / OFF_GLOBE_DIVISIONS) *
                             OFF_GLOBE_LAT_GAIN + rMouse.m_fLatitudeDrag;
      const float fNewLong = rMouse.m_vGlobeRotAtStartDrag.X + fLong;
      const float fNewLat = rMouse.m_vGlobeRotAtStartDrag.Y + fLat;
      RotateGlobeAbs(fNewLong, fNewLat);
      rMouse.m_DragHistory.Add({pvector2d(fNewLong - rMouse.m_fPrevLong, fNewLat - rMouse.m_fPrevLat), Now});
      rMouse.m_fPrevLong = fNewLong;
      rMouse.m_fPrevLat = fNewLat;
      rMouse.m_bCursorPrevOnGlobe = false;
    } else {
      // A step without motion is still recorded. After two of them the newest entries are equal,
      // GetDragSpeedAndDir reports no motion, and letting go does not fling the globe.
      rMouse.m_DragHistory.Add({pvector2d(), Now});
    }
  } else if (bHit) {
    m_bDragging = true;
    rMouse.m_nMouseDown = Now;
    rMouse.m_DragHistory.Clear();
    m_vMovementSpeed = pvector2d();
    // Both the present and the desired speeds go to zero, so the globe stops under the pointer and
    // no earlier fling or stick speed returns after the drag.
    m_vDesMovementSpeed = pvector2d();
    rMouse.m_vOrigCursorIntersect = vHit;
    rMouse.m_vGlobeRotAtStartDrag = pvector(m_vGlobeRot.X, m_vGlobeRot.Y, 0.0f);
    // Setting both flags drops a go-to and a quaternion turn, which would otherwise fight the
    // drag.
    m_bDestReached = true;
    m_bClickDestReached = true;
    rMouse.m_fPrevLong = m_vGlobeRot.X;
    rMouse.m_fPrevLat = m_vGlobeRot.Y;
    rMouse.m_fLongError = rMouse.m_fLatError = 0.0f;
    rMouse.m_bCursorPrevOnGlobe = true;
  }
}

void tGlobeMgr::ReleaseDrag() {
  // Decides between a click and a fling. The movement is the signed sum over the recorded steps,
  // so a quick wiggle that comes back to its start still counts as a click.
  pvector2d vMoved;
  GetDragMovement(&vMoved);
  const uint32_t Held = QFSys_TimeDiff(m_MouseData.m_nMouseDown, QFSys_GetTime());
  if (Held < CLICK_MS && std::fabs(vMoved.X) < CLICK_DRAG_LIMIT && std::fabs(vMoved.Y) < CLICK_DRAG_LIMIT) {
    QFDebug_Printf("Mouse clicked\n");
    pvector2d vPointer;
    if (tCursor* pCursor = GetUserCursor(0)) pCursor->GetCursorPosition(vPointer);
    ClickAt(vPointer);
  } else {
    pvector2d vDir;
    // Without motion the speed is left as the grab set it, and the globe stays where it was let
    // go.
    if (GetDragSpeedAndDir(&vDir)) {
      // No flinging further over a pole than the limit.
      if (m_vGlobeRot.Y <= -POLE_LIMIT && vDir.Y < 0.0f) vDir.Y = 0.0f;
      if (m_vGlobeRot.Y >= POLE_LIMIT && vDir.Y > 0.0f) vDir.Y = 0.0f;
      // The fling is only a starting speed. The desired speeds are still zero from the grab, and
      // UpdateRotationSpeed works from this speed towards them.
      m_vMovementSpeed = pvector2d(Clamp(vDir.X / FLING_DIVISOR, FLING_CAP), Clamp(vDir.Y / FLING_DIVISOR, FLING_CAP));
    }
  }
  m_bDragging = false;
}

void tGlobeMgr::ClickAt(const pvector2d& vPointer) {
  if (!m_pGlobeNode) return;
  // Drags and go-tos change only the node's matrix, so the quaternion is read back before
  // GetPosition relies on it.
  if (const msmatrix* pMatrix = m_pGlobeNode->GetLocator().GetMatrix()) QFQuat_CreateQuat(pMatrix, &m_CurrentQ);
  qfcamera* pCamera = MenuCamera();
  pvector p(vPointer.X, vPointer.Y, 0.0f);
  // A click whose ray misses the globe does nothing.
  if (!tGlobeUtils::GetIntersectionPoint(p, pCamera, m_vPosition, m_fGlobeRadius)) return;
  GetPosition(p);
  const float fLong = LongitudeOf(p);
  const float fLat = LatitudeOf(p);
  float fDistance = 0.0f;
  const int32_t n = CalculateNearestTarget(-fLong, -fLat, &fDistance, true);
  // All three tests come before the array is indexed below, since the search gives -1 when no pin
  // is shown.
  const bool bPin = n >= 0 && n < m_nNumPins && m_PositionList;
  const float fReach = bPin && m_PositionList[n].IsVisible() ? VISIBLE_CLICK_KM : HiddenClickDistance();
  const bool bInReach = bPin && fDistance <= fReach;
  // A pin in reach takes two clicks unless it is already selected: the first brings it to the
  // front, and the next, once IsTargetSelected agrees, chooses it.
  if (bInReach && IsTargetSelected(n)) {
    SelectTarget(n);
  } else if (bInReach) {
    m_nStartLoc = m_nNearestTarget;
    m_nGotoLoc = n;
    const pvector2d vPin = GetPointPos(n);
    GoToLocationNow(vPin.X, vPin.Y, true);
    PlayGlobeSound("UI_GENERIC_OVER_1");
  } else {
    // Beside every pin: the clicked point turns to the front.
    LookAt(p, pCamera);
    // Clearing this hands the node to QuatUpdate; UpdateGoToLocation stands still until it is set
    // again.
    m_bClickDestReached = false;
  }
}

float tGlobeMgr::HiddenClickDistance() { return fHiddenClickDist[DifficultyIndex()]; }

// Adds up the steps of the last 150 ms. It returns false for a history that is too short or shows
// no motion, and *pvDir is then still written, as zero, so a caller may use it without checking
// the result.
bool tGlobeMgr::GetDragSpeedAndDir(pvector2d* pvDir) {
  pvector2d vSum;
  const tDragHistory& rHistory = m_MouseData.m_DragHistory;
  bool bMoving = rHistory.GetCount() >= MIN_DRAG_ENTRIES;
  if (bMoving) {
    const tDragPos Newest = rHistory.Get(0), Next = rHistory.Get(1);
    bMoving = std::fabs(Newest.m_vPos.X - Next.m_vPos.X) >= SMALL_STEP ||
              std::fabs(Newest.m_vPos.Y - Next.m_vPos.Y) >= SMALL_STEP;
  }
  if (bMoving) {
    const uint32_t Now = QFSys_GetTime();
    for (int32_t i = 0; i < rHistory.GetCount(); ++i) {
      const tDragPos Entry = rHistory.Get(i);
      // Entry 0 is the newest, so the first one that is too old ends the sum.
      if (QFSys_TimeDiff(Entry.m_Time, Now) >= DRAG_SPEED_WINDOW_MS) break;
      vSum += Entry.m_vPos;
    }
  }
  if (pvDir) *pvDir = vSum;
  return bMoving;
}

// Unlike the drag speed, this takes in every entry the history holds, with no time window.
void tGlobeMgr::GetDragMovement(pvector2d* pvDir) {
  pvector2d vSum;
  const tDragHistory& rHistory = m_MouseData.m_DragHistory;
  for (int32_t i = 0; i < rHistory.GetCount(); ++i) vSum += rHistory.Get(i).m_vPos;
  if (pvDir) *pvDir = vSum;
}

// ---------------------------------------------------------------------------
// The stick and the digital directions
// ---------------------------------------------------------------------------
void tGlobeMgr::SetRotationSpeed(float fXAxis, float fYAxis) {
  // The stick sets only the desired speeds; UpdateRotationSpeed moves the real ones towards them.
  // The axes are handled apart, so one may steer while the other rests.
  const float fMax = tGlobeUtils::GetMaxRotationSpeed();
  auto Steering = [this] {
    // Steering takes over from a go-to, a quaternion turn and the way home alike.
    m_bUserScroll = true;
    m_bDestReached = true;
    m_bClickDestReached = true;
    m_bGoingHome = false;
    SetLastHighlightChangeTime();
  };
  if (std::fabs(fXAxis) > STICK_DEAD_ZONE) {
    // The sign is turned because the rotation's X is the negated longitude: half a push to the
    // positive side asks for -0.5 of the top speed.
    SetDesiredLongMovementSpeed(-fXAxis * fMax, false);
    Steering();
  } else if (m_bUserScroll) {
    // A resting axis clears its desired speed only while the stick was steering. Without that test
    // an untouched stick would wipe the speeds of a go-to at every call.
    SetDesiredLongMovementSpeed(0.0f, false);
  }
  if (std::fabs(fYAxis) > STICK_DEAD_ZONE) {
    const float fDesired = fYAxis * fMax;
    // At the limit only a push further out is stopped; a push back towards the equator goes
    // through.
    if ((m_vGlobeRot.Y <= -POLE_LIMIT && fDesired < 0.0f) || (m_vGlobeRot.Y >= POLE_LIMIT && fDesired > 0.0f))
      SetDesiredLatMovementSpeed(0.0f, true);
    else
      SetDesiredLatMovementSpeed(fDesired, false);
    Steering();
  } else if (m_bUserScroll) {
    SetDesiredLatMovementSpeed(0.0f, false);
  }
  // Once both desired speeds are zero the stick no longer holds the globe. MovingToNearestLoc is
  // then free to snap onto a pin while the globe is still slowing down.
  if (m_bUserScroll && m_vDesMovementSpeed.X == 0.0f && m_vDesMovementSpeed.Y == 0.0f) m_bUserScroll = false;
}

void tGlobeMgr::SetDesiredLongMovementSpeed(float vDesiredSpeed, bool bForceStop) {
  // UpdateRotationSpeed passes the stop flag on only while no go-to is under way. The speed itself
  // is used in both cases.
  m_vDesMovementSpeed.X = vDesiredSpeed;
  m_bStopLongMov = bForceStop;
}

void tGlobeMgr::SetDesiredLatMovementSpeed(float vDesiredSpeed, bool bForceStop) {
  m_vDesMovementSpeed.Y = vDesiredSpeed;
  m_bStopLatMov = bForceStop;
}

void tGlobeMgr::SetDesiredLatMovementSpeedDir(float fDestLatitude, float fLatitude) {
  // Reads m_vMaxMovementSpeed, so CalcMaxMovementSpeed or the snap must have set it for this
  // journey first. Equal latitudes give no speed.
  float fSpeed = 0.0f;
  if (fDestLatitude > fLatitude)
    fSpeed = m_vMaxMovementSpeed.Y;
  else if (fDestLatitude < fLatitude)
    fSpeed = -m_vMaxMovementSpeed.Y;
  SetDesiredLatMovementSpeed(fSpeed, false);
}

void tGlobeMgr::CalcMaxMovementSpeed(float fXDist, float fYDist) {
  // Shares the top speed between the axes in proportion to their distances, so both would arrive
  // together at full speed. 30° of longitude and 10° of latitude get three quarters and one
  // quarter of it. Both distances must be positive or zero.
  const float fSum = fXDist + fYDist;
  // No distance on either axis would divide by zero.
  if (fSum == 0.0f) {
    m_vMaxMovementSpeed = pvector2d();
    return;
  }
  const float fMax = tGlobeUtils::GetMaxRotationSpeed();
  m_vMaxMovementSpeed = pvector2d(fMax * fXDist / fSum, fMax * fYDist / fSum);
}

// The search left (bLeft) or right: the pins round the globe that way,
// nearest by longitude and latitude together, within 75° of the horizontal.
static int32_t ScrollSideways(const tGlobePosition* pPins, int32_t NumPins, float fRotX, float fLat, bool bLeft,
                              tGlobeMgr::tScrollInfo& s) {
  s.Initialise(fRotX, HALF_PI);
  for (int32_t i = 0; i < NumPins; ++i) {
    const tGlobePosition& rPin = pPins[i];
    if (!rPin.IsVisible()) continue;
    const pvector2d v = rPin.GetLocation();
    // Leaves out the pin already at the front, which would otherwise win with distance 0. Exact
    // comparison works because a finished go-to lands on the pin's own values.
    if (v.X == s.fCurrXRot && v.Y == fLat) continue;
    // The way round, through -π going left and +π going right.
    float x = 0.0f;
    // Going left from -170° to a pin at 170° crosses the date line: 10° to -180° and 10° more from
    // 180°, so x is 20°, not 340°.
    if (bLeft && v.X < s.fCurrXRot)
      x = s.fCurrXRot - v.X;
    else if (bLeft && v.X > s.fCurrXRot)
      x = (PI + s.fCurrXRot) + (PI - v.X);
    else if (!bLeft && v.X > s.fCurrXRot)
      x = v.X - s.fCurrXRot;
    else if (!bLeft && v.X < s.fCurrXRot)
      x = (PI - s.fCurrXRot) + (v.X + PI);
    float y = std::fabs(v.Y - fLat);
    // Gaps above 1 radian count for more than they are: 1.2 becomes 1.44. Pins far above or below
    // lose to ones more nearly level.
    if (y > 1.0f) y *= y;
    if (s.nBestFit != -1 && !(x + y < s.fBestXDist + s.fBestYDist)) continue;
    // The cone is tested with the true latitude gap, not the enlarged y. A pin 10° along and 40°
    // up lies at about 76° and is refused; at 30° up it lies at about 72° and passes.
    const float a = std::atan2(v.Y - fLat, x);
    if (std::fabs(a) <= SCROLL_CONE_SIDEWAYS) s.SetBestFit(i, x, y, std::fabs(a));
  }
  return s.nBestFit;
}

// The search up (bUp) or down: pins beyond the front's latitude, nearest by
// longitude and latitude together within a cone that widens with the gap.
static int32_t ScrollVertical(const tGlobePosition* pPins, int32_t NumPins, float fRotX, float fLat, bool bUp,
                              tGlobeMgr::tScrollInfo& s) {
  // The starting best is 90° of latitude and no longitude, so even the first pin must have its two
  // distances add up to less than 90°. One 60° aside and 40° up is never chosen.
  s.Initialise(fRotX, HALF_PI);
  for (int32_t i = 0; i < NumPins; ++i) {
    const tGlobePosition& rPin = pPins[i];
    if (!rPin.IsVisible()) continue;
    const pvector2d v = rPin.GetLocation();
    if (bUp ? !(v.Y > fLat) : !(v.Y < fLat)) continue;
    // The sign is kept, as ScrollUp and ScrollDown take the turning direction from it; the
    // comparisons use its size.
    const float x = v.X == s.fCurrXRot ? 0.0f : tGlobeMgr::AngleDiffBetweenLongPts(s.fCurrXRot, v.X);
    const float y = std::fabs(v.Y - fLat);
    if (!(std::fabs(x) + y < std::fabs(s.fBestXDist) + s.fBestYDist)) continue;
    const float a = std::atan2(x, y);
    // The angle is measured from straight up or down. A pin 20° up and 30° aside lies at about
    // 56°, inside 45° + 20°. One 10° up and 20° aside lies at about 63°, outside 45° + 10°.
    if (std::fabs(a) <= SCROLL_CONE_UPDOWN + y) s.SetBestFit(i, x, y, std::fabs(a));
  }
  return s.nBestFit;
}

void tGlobeMgr::ScrollTo(const tScrollInfo& s, int32_t LongSign) {
  // Needs a search that found a pin, as nBestFit is used as an index unchecked.
  const pvector2d vBest = m_PositionList[s.nBestFit].GetLocation();
  // The latitude gap is measured again because the sideways search may have stored it squared.
  // This must come before the two desired speeds, which are taken from the result.
  CalcMaxMovementSpeed(std::fabs(s.fBestXDist), std::fabs(vBest.Y - m_vGlobeRot.Y));
  // A positive sign raises the rotation's X, so the front's longitude falls and the view goes
  // left.
  SetDesiredLongMovementSpeed(static_cast<float>(LongSign) * m_vMaxMovementSpeed.X, false);
  SetDesiredLatMovementSpeedDir(vBest.Y, m_vGlobeRot.Y);
  m_nStartLoc = m_nNearestTarget;
  m_nGotoLoc = s.nBestFit;
  // GoToLocation is used instead of GoToLocationNow, which would pick the shorter way round. Here
  // the globe keeps turning the way the player pressed, even when that is the longer one.
  GoToLocation(vBest.X, vBest.Y);
}

void tGlobeMgr::ScrollLeft() {
  // A press during a go-to is ignored, so each press moves on from a place the globe has reached.
  if (!m_bDestReached || !m_PositionList) return;
  tScrollInfo s;
  if (ScrollSideways(m_PositionList, m_nNumPins, m_vGlobeRot.X, m_vGlobeRot.Y, true, s) != -1) ScrollTo(s, 1);
}

void tGlobeMgr::ScrollRight() {
  if (!m_bDestReached || !m_PositionList) return;
  tScrollInfo s;
  if (ScrollSideways(m_PositionList, m_nNumPins, m_vGlobeRot.X, m_vGlobeRot.Y, false, s) != -1) ScrollTo(s, -1);
}

// Up and down, the longitude turns towards the pin's side (none when it is
// straight above or below).
static int32_t SignOf(float f) { return f < 0.0f ? -1 : (f > 0.0f ? 1 : 0); }

void tGlobeMgr::ScrollUp() {
  if (!m_bDestReached || !m_PositionList) return;
  tScrollInfo s;
  if (ScrollVertical(m_PositionList, m_nNumPins, m_vGlobeRot.X, m_vGlobeRot.Y, true, s) != -1)
    ScrollTo(s, SignOf(s.fBestXDist));
}

void tGlobeMgr::ScrollDown() {
  if (!m_bDestReached || !m_PositionList) return;
  tScrollInfo s;
  if (ScrollVertical(m_PositionList, m_nNumPins, m_vGlobeRot.X, m_vGlobeRot.Y, false, s) != -1)
    ScrollTo(s, SignOf(s.fBestXDist));
}

// ---------------------------------------------------------------------------
// Speeds and movement
// ---------------------------------------------------------------------------
void tGlobeMgr::UpdateRotationSpeed() {
  // Sets the speeds that UpdateGoToLocation then applies. During a go-to they come from the goal;
  // otherwise the present speed is brought towards the desired one.
  if (!StepDue(m_nLastSpeedUpdate, MOVE_STEP_MS) || Paused()) return;
  if (!m_bDestReached) {
    m_vMovementSpeed.X = tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, m_vDesMovementSpeed.X, m_vGlobeRot.X,
                                                                     m_vGotoLoc.X, true, m_vMaxMovementSpeed);
    m_vMovementSpeed.Y = tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, m_vDesMovementSpeed.Y, m_vGlobeRot.Y,
                                                                     m_vGotoLoc.Y, false, m_vMaxMovementSpeed);
  } else {
    // May start a go-to in the middle of this step. The lines below still finish the step as free
    // movement, and the go-to's own speeds take over at the next one.
    MovingToNearestLoc();
    if ((m_vGlobeRot.Y <= -POLE_LIMIT && m_vMovementSpeed.Y < 0.0f) ||
        (m_vGlobeRot.Y >= POLE_LIMIT && m_vMovementSpeed.Y > 0.0f))
      SetDesiredLatMovementSpeed(0.0f, true);
    m_vMovementSpeed.X = tGlobeUtils::GetDesiredRotationSpeed(m_vMovementSpeed.X, m_vDesMovementSpeed.X, m_bStopLongMov);
    m_vMovementSpeed.Y = tGlobeUtils::GetDesiredRotationSpeed(m_vMovementSpeed.Y, m_vDesMovementSpeed.Y, m_bStopLatMov);
  }
  // This is where a go-to ends: UpdateGoToLocation clears each axis's desired speed on arrival,
  // and the journey is over once both real speeds are zero. Until then the scroll methods refuse
  // new presses.
  if (m_vMovementSpeed.X == 0.0f && m_vMovementSpeed.Y == 0.0f) {
    m_bDestReached = true;
    m_bUserScroll = false;
    return;
  }
  if (QFSys_TimeDiff(m_nLastScrollAudioUpdate, QFSys_GetTime()) >= SCROLL_SOUND_MS) {
    if (!m_bSpinningGlobeQuiz) {
      if (std::fabs(m_vMovementSpeed.X) > SCROLL_SOUND_SPEED) PlayGlobeSound("UI_GLOBE_SCROLL_HORIZONTAL#");
      if (std::fabs(m_vMovementSpeed.Y) > SCROLL_SOUND_SPEED) PlayGlobeSound("UI_GLOBE_SCROLL_VERTICAL#");
    }
    // The clock restarts even when neither sound played, so the speeds are looked at again only
    // after the full interval.
    m_nLastScrollAudioUpdate = QFSys_GetTime();
  }
  SetLastHighlightChangeTime();
}

float tGlobeMgr::GetNextGotoLoc(float fCurrentPos, float fGotoPos, float fMoveDist) {
  // An axis with no speed is put straight on its goal, so the exact comparison on arrival can
  // succeed.
  if (fMoveDist == 0.0f) return fGotoPos;
  const float fNext = fCurrentPos + fMoveDist;
  // Stops a step from passing the goal: from 0.98 by 0.05 towards 1.0 gives 1.0. A goal behind the
  // motion does not stop it, which lets a journey run through ±π: from 3.1 towards -3.1 the next
  // place is 3.15, and after the wrap the goal lies ahead.
  if (fMoveDist > 0.0f && fCurrentPos < fGotoPos && fNext > fGotoPos) return fGotoPos;
  if (fMoveDist < 0.0f && fCurrentPos > fGotoPos && fNext < fGotoPos) return fGotoPos;
  return fNext;
}

float tGlobeMgr::GetNextGotoLoc(float fCurrentPos, float fMoveDist) { return fCurrentPos + fMoveDist; }

void tGlobeMgr::UpdateGoToLocation() {
  // Only one movement may turn the node at a time, so this waits for a quaternion turn and for the
  // great-circle journey.
  if (!m_pGlobeNode || !m_bClickDestReached || m_GlobeLinePath.m_bActive) return;
  if (!StepDue(m_nLastMovementUpdate, MOVE_STEP_MS) || Paused()) return;
  if (!m_bDestReached) {
    m_vGlobeRot.X = GetNextGotoLoc(m_vGlobeRot.X, m_vGotoLoc.X, m_vMovementSpeed.X);
    m_vGlobeRot.Y = GetNextGotoLoc(m_vGlobeRot.Y, m_vGotoLoc.Y, m_vMovementSpeed.Y);
  } else {
    m_vGlobeRot.X = GetNextGotoLoc(m_vGlobeRot.X, m_vMovementSpeed.X);
    m_vGlobeRot.Y = GetNextGotoLoc(m_vGlobeRot.Y, m_vMovementSpeed.Y);
  }
  if (m_vMovementSpeed.X != 0.0f || m_vMovementSpeed.Y != 0.0f) m_nLastMovement = QFSys_GetTime();
  m_vGlobeRot.X = tGlobeUtils::WrapOnce(m_vGlobeRot.X);
  // Over a pole the globe comes back down the other side.
  if (m_vGlobeRot.Y > HALF_PI || m_vGlobeRot.Y < -HALF_PI) {
    m_vGlobeRot.Y = m_vGlobeRot.Y > HALF_PI ? -(m_vGlobeRot.Y - PI) : -(m_vGlobeRot.Y + PI);
    m_vMovementSpeed.Y = -m_vMovementSpeed.Y;
    m_vMaxMovementSpeed.Y = -m_vMaxMovementSpeed.Y;
  }
  SetNodeRotation();
  if (!m_bDestReached) {
    // Exact equality works because GetNextGotoLoc returns the goal itself on arrival, not a value
    // near it.
    if (m_vDesMovementSpeed.X != 0.0f && m_vGlobeRot.X == m_vGotoLoc.X) m_vDesMovementSpeed.X = 0.0f;
    if (m_vDesMovementSpeed.Y != 0.0f && m_vGlobeRot.Y == m_vGotoLoc.Y) m_vDesMovementSpeed.Y = 0.0f;
  }
}

void tGlobeMgr::GoToLocationNow(float fLongitude, float fLatitude, bool bRecalcMaxSpeed) {
  if (!IsFinitePlace(fLongitude, fLatitude, "GoToLocationNow")) return;
  // Takes a place's real longitude and picks the way round. It sets the desired speeds before
  // GoToLocation stores the goal, because that method sets no speeds.
  const float fFront = -m_vGlobeRot.X;
  const bool bKeepSpin = m_Transition.m_bGlobeSpinTriggered && m_vMovementSpeed.X != 0.0f;
  if (bKeepSpin) {
    // The spin goes on the way it was turning.
    if (m_vMovementSpeed.X < 0.0f && fLongitude < fFront) fLongitude += TWO_PI;
    // A negative speed makes the front's longitude grow. With the front at 30° and the goal at
    // 10°, the goal becomes 370°, so the spin runs on for 340° rather than turning back by 20°.
    if (m_vMovementSpeed.X > 0.0f && fLongitude > fFront) fLongitude -= TWO_PI;
  } else {
    const float fApart = std::fabs(fLongitude - fFront);
    // Replaces the longer way by the shorter. From 170° to -170° the gap is 340°, so the goal
    // becomes 170° + 20° = 190°, and both the direction and the share of speed come out for 20°.
    if (fApart > PI) fLongitude = fFront > 0.0f ? fFront + (TWO_PI - fApart) : fFront - (TWO_PI - fApart);
  }
  // The snap passes false, because it has already set the top speeds from the globe's present
  // motion.
  if (bRecalcMaxSpeed) CalcMaxMovementSpeed(std::fabs(fLongitude - fFront), std::fabs(fLatitude - m_vGlobeRot.Y));
  float fLongSpeed = 0.0f;
  if (bKeepSpin)
    fLongSpeed = m_vMovementSpeed.X < 0.0f ? -m_vMaxMovementSpeed.X : m_vMaxMovementSpeed.X;
  else if (fLongitude > fFront)
    fLongSpeed = -m_vMaxMovementSpeed.X;
  else if (fLongitude < fFront)
    fLongSpeed = m_vMaxMovementSpeed.X;
  SetDesiredLongMovementSpeed(fLongSpeed, false);
  SetDesiredLatMovementSpeedDir(fLatitude, m_vGlobeRot.Y);
  GoToLocation(tGlobeUtils::WrapOnce(fLongitude), fLatitude);
}

void tGlobeMgr::GoToLocation(float fLongitude, float fLatitude) {
  if (!IsFinitePlace(fLongitude, fLatitude, "GoToLocation")) return;
  // Stored as a rotation, hence the negated longitude, so it compares directly with m_vGlobeRot.
  m_vGotoLoc = pvector2d(-fLongitude, fLatitude);
  m_bClickDestReached = true;
  m_bDestReached = false;
  m_nLastMovementUpdate = QFSys_GetTime();
}

bool tGlobeMgr::MovingToNearestLoc() {
  // Catches a globe that is slowing down by itself and turns the rest of its motion into a go-to
  // onto a nearby pin. Nothing happens while the stick steers, a journey runs or the globe stands
  // still.
  if (!m_bDestReached || m_bUserScroll || m_GlobeLinePath.m_bActive) return false;
  if (m_vMovementSpeed.X == 0.0f && m_vMovementSpeed.Y == 0.0f) return false;
  // Both axes must be slow; a globe still fast on one of them keeps rolling.
  if (!(std::fabs(m_vMovementSpeed.X) < SNAP_SPEED && std::fabs(m_vMovementSpeed.Y) < SNAP_SPEED)) return false;
  float fDistance = 0.0f;
  const int32_t n = CalculateNearestTarget(-m_vGlobeRot.X, m_vGlobeRot.Y, &fDistance, false);
  if (n < 0 || !(fDistance < SNAP_DISTANCE_KM)) return false;
  const pvector2d vPin = GetPointPos(n);
  // Only a pin ahead of the motion, on both axes.
  if (m_vMovementSpeed.Y > 0.0f && vPin.Y < m_vGlobeRot.Y) return false;
  if (m_vMovementSpeed.Y < 0.0f && vPin.Y > m_vGlobeRot.Y) return false;
  float fLong = -vPin.X;
  if (std::fabs(fLong - m_vGlobeRot.X) > PI) {
    // Puts the pin on the same side of ±180° as the rotation before the two are compared. With the
    // rotation at 170° and the pin at -170°, the pin becomes 190°, which is ahead of a positive
    // motion.
    if (m_vGlobeRot.X > 0.0f) fLong += TWO_PI;
    if (m_vGlobeRot.X < 0.0f) fLong -= TWO_PI;
  }
  if (m_vMovementSpeed.X > 0.0f && fLong < m_vGlobeRot.X) return false;
  if (m_vMovementSpeed.X < 0.0f && fLong > m_vGlobeRot.X) return false;

  m_nStartLoc = m_nNearestTarget;
  m_nGotoLoc = n;
  // The snap starts at the speed the globe already has, so there is no jerk.
  m_vMaxMovementSpeed = pvector2d(std::fabs(m_vMovementSpeed.X), std::fabs(m_vMovementSpeed.Y));
  // An axis that has almost stopped but is not yet level with the pin gets the least speed, as
  // with none it would not travel there.
  if (m_vMaxMovementSpeed.X < MIN_SNAP_SPEED && -m_vGlobeRot.X != vPin.X) m_vMaxMovementSpeed.X = MIN_SNAP_SPEED;
  if (m_vMaxMovementSpeed.Y < MIN_SNAP_SPEED && m_vGlobeRot.Y != vPin.Y) m_vMaxMovementSpeed.Y = MIN_SNAP_SPEED;
  QFDebug_Printf("Globe Rotation X = %f, Y = %f, Position X = %f, Y = %f, Max Speed X = %f, Y = %f", m_vGlobeRot.X,
                 m_vGlobeRot.Y, vPin.X, vPin.Y, m_vMaxMovementSpeed.X, m_vMaxMovementSpeed.Y);
  GoToLocationNow(vPin.X, vPin.Y, false);
  return false;
}

// ---------------------------------------------------------------------------
// The great-circle journey
// ---------------------------------------------------------------------------
void tGlobeMgr::FollowGlobeLinePath(float fLongitude, float fLatitude) {
  // Only sets the journey up; UpdateFollowGlobeLinePath moves the globe along it. While it is
  // active, go-tos and snaps wait.
  if (!IsFinitePlace(fLongitude, fLatitude, "FollowGlobeLinePath")) return;
  tGlobeLinePath& rPath = m_GlobeLinePath;
  tGlobeUtils::ConvertLonLatToGlobePos(m_vGlobeRot.X, m_vGlobeRot.Y, m_fGlobeRadius, rPath.m_vStart);
  // The longitude is negated to match the start, which is made from the rotation and not from a
  // place.
  tGlobeUtils::ConvertLonLatToGlobePos(-fLongitude, fLatitude, m_fGlobeRadius, rPath.m_vEnd);
  rPath.m_fAngle = pvector::RadianDiff(rPath.m_vStart, rPath.m_vEnd);
  rPath.m_vRotationAxis = rPath.m_vStart ^ rPath.m_vEnd;
  // Opposite places have no plane of their own: any great circle through
  // both will do.
  if (rPath.m_vRotationAxis * rPath.m_vRotationAxis < PARALLEL_CROSS_SQ * m_fGlobeRadius * m_fGlobeRadius) {
    pvector vStart = rPath.m_vStart;
    vStart.Normalise();
    rPath.m_vRotationAxis = tGlobeUtils::PerpendicularTo(vStart);
  }
  // About one degree a step: 90.5° gives 90 steps of roughly 1.006°. Anything under 1° gives no
  // steps and ends at the first update.
  rPath.m_nMaxSteps = static_cast<int32_t>(rPath.m_fAngle / tGlobeUtils::DEGREES_TO_RADIANS);
  // The same place ends the journey at its first step.
  rPath.m_fAngleChange = rPath.m_nMaxSteps > 0 ? rPath.m_fAngle / static_cast<float>(rPath.m_nMaxSteps) : 0.0f;
  rPath.m_nCurrStep = 0;
  rPath.m_bActive = true;
  m_nLastMovementUpdate = QFSys_GetTime();
}

void tGlobeMgr::UpdateFollowGlobeLinePath() {
  tGlobeLinePath& rPath = m_GlobeLinePath;
  if (!rPath.m_bActive) return;
  if (!StepDue(m_nLastMovementUpdate, MOVE_STEP_MS) || Paused()) return;
  ++rPath.m_nCurrStep;
  pvector p = rPath.m_vEnd;
  // Each place is turned from the start by the whole angle so far, so rounding does not build up
  // from step to step. The last step takes the end point itself.
  if (rPath.m_nCurrStep < rPath.m_nMaxSteps) {
    p = rPath.m_vStart;
    p.Rotate(rPath.m_vRotationAxis, rPath.m_fAngleChange * static_cast<float>(rPath.m_nCurrStep));
  } else {
    rPath.m_bActive = false;
  }
  m_vGlobeRot = pvector2d(-LongitudeOf(p), -LatitudeOf(p));
  SetNodeRotation();
  m_nLastMovement = QFSys_GetTime();
}

// ---------------------------------------------------------------------------
// The zoom
// ---------------------------------------------------------------------------
void tGlobeMgr::UpdateZoom(float fZoomInOut) {
  tCursor* pCursor = GetUserCursor(0);
  if (!pCursor) return;
  // Written as a negation so that a value that is not a number also counts as no zoom.
  if (!(std::fabs(fZoomInOut) > 0.1f)) {
    m_fCamSpeed = 0.0f;
    // The next zoom's first step measures from here.
    m_fLastCamHeight = pCursor->GetCameraHeight();
    return;
  }
  float h = pCursor->GetCameraHeight();
  // The higher the camera, the faster it moves: at a height of 12 a full push changes it by 20 a
  // second, and half a push by 10.
  h += (ZOOM_BASE + h) * fZoomInOut * g_fInvFrameTime;
  tGlobeUtils::ClampCameraHeight(&h);
  pCursor->SetCameraHeight(h);
  // Taken after the clamp, so the speed reads zero once the camera rests against a limit.
  m_fCamSpeed = h - m_fLastCamHeight;
  m_fLastCamHeight = h;
}

// ---------------------------------------------------------------------------
// Turning a point to the front
// ---------------------------------------------------------------------------
void tGlobeMgr::LookAt(pvector& vI, qfcamera* pCam) {
  // Sets the goal of a quaternion turn that brings vI, a point in the globe's own frame, to face
  // the camera. The caller clears m_bClickDestReached to let QuatUpdate run it.
  if (!pCam) return;
  pvector dc = pvector(pCam->Location) - m_vPosition;
  // A camera at the centre has no direction to turn to.
  if (!(dc.Normalise() > 0.0f)) return;
  m_DesiredQ = pvector::GetRotation(vI, dc);
  // The north pole up: world +Z across the view.
  pvector vUp;
  if (PerpendicularUp(pvector_z, dc, vUp)) AlignAxis(m_DesiredQ, dc, pvector_z, vUp);
  m_fTime = 0.0f;
  // The turn eases from this fixed start, so m_CurrentQ must match the node when this is called.
  m_TempQ = m_CurrentQ;
}

void tGlobeMgr::LookAt(pvector& vI, float fScreenX, float fScreenY, qfcamera* pCamera) {
  pvector vHit(fScreenX, fScreenY, 0.0f);
  // A screen point beside the globe leaves the present goal as it was.
  if (!tGlobeUtils::GetIntersectionPoint(vHit, pCamera, m_vPosition, m_fGlobeRadius)) return;
  pvector vDir = vHit - m_vPosition;
  if (!(vDir.Normalise() > 0.0f)) return;
  m_DesiredQ = pvector::GetRotation(vI, vDir);
  m_fTime = 0.0f;
  m_TempQ = m_CurrentQ;
  // The spin about vDir is settled last, after the place has been turned onto it, and leaves that
  // place where it is.
  AlignPoles(m_DesiredQ, pCamera, vDir);
}

void tGlobeMgr::AlignPoles(pquat& rDesiredQ, qfcamera*, pvector& vAxis) {
  pvector vUp;
  // Turns the globe about vAxis until its own -Z axis points as nearly along the world's -Y as it
  // can. With vAxis along Y there is no such direction, and the turn stays as it was.
  if (PerpendicularUp(pvector(0.0f, -1.0f, 0.0f), vAxis, vUp)) AlignAxis(rDesiredQ, vAxis, pvector(0.0f, 0.0f, -1.0f), vUp);
}

void tGlobeMgr::SetNewLookAt(float fLongitude, float fLatitude) {
  if (!IsFinitePlace(fLongitude, fLatitude, "SetNewLookAt")) return;
  // Near a pole the direction of the poles across the view fades away, and the alignment would
  // have little to work with.
  fLatitude = Clamp(fLatitude, LOOKAT_LATITUDE_LIMIT);
  // Only stores the place, in the globe's own frame; CalculateScreenLookAt notices the difference
  // and starts the turn.
  tGlobeUtils::ConvertLonLatToGlobePos(fLongitude, fLatitude, m_fGlobeRadius, m_vLastLoc);
}

void tGlobeMgr::CalculateScreenLookAt() {
  if (!m_pGlobeNode) return;
  const float fWidth = static_cast<float>(__QFScreen.Width), fHeight = static_cast<float>(__QFScreen.Height);
  // At 1280 × 720 this gives (-178, 85), and GetScreenLookAtPoint turns it into (142, 325).
  m_vScreenPt = pvector2d(SCREEN_POINT_X * fWidth - SCREEN_POINT_OFFSET_X, SCREEN_POINT_Y * fHeight - SCREEN_POINT_OFFSET_Y);
  const pvector2d vPoint = GetScreenLookAtPoint();
  qfcamera* pCamera = MenuCamera();
  pvector vHit(vPoint.X, vPoint.Y, 0.0f);
  if (!tGlobeUtils::GetIntersectionPoint(vHit, pCamera, m_vPosition, m_fGlobeRadius)) return;
  if (const msmatrix* pMatrix = m_pGlobeNode->GetLocator().GetMatrix()) QFQuat_CreateQuat(pMatrix, &m_CurrentQ);
  // Takes the hit into the globe's own frame, the one m_vLastLoc is kept in, so the difference
  // shows how far the wanted place is from the screen point.
  GetPosition(vHit);
  const pvector vDrift = vHit - m_vLastLoc;
  if (std::fabs(vDrift.X) > SCREEN_LOOKAT_DRIFT && std::fabs(vDrift.Y) > SCREEN_LOOKAT_DRIFT &&
      std::fabs(vDrift.Z) > SCREEN_LOOKAT_DRIFT) {
    m_bClickDestReached = false;
    LookAt(m_vLastLoc, vPoint.X, vPoint.Y, pCamera);
  }
}

pvector2d tGlobeMgr::GetScreenLookAtPoint() const {
  return pvector2d(m_vScreenPt.X + FRAME_CENTRE_X, m_vScreenPt.Y + FRAME_CENTRE_Y);
}

void tGlobeMgr::QuatUpdate(bool bUseScreenPoint) {
  // Runs a turn set up by either LookAt, one step a call. The node's matrix is the starting point
  // each time, so arrival is noticed on the call after the last step.
  if (m_bClickDestReached || !m_pGlobeNode || Paused()) return;
  tQFLocator& rLocator = m_pGlobeNode->GetLocator();
  if (const msmatrix* pMatrix = rLocator.GetMatrix()) QFQuat_CreateQuat(pMatrix, &m_CurrentQ);
  // A quaternion read back from a matrix may come out negated (the same
  // turn): compared as it is, an arrived turn would never end.
  const float fSign = m_CurrentQ.X * m_DesiredQ.X + m_CurrentQ.Y * m_DesiredQ.Y + m_CurrentQ.Z * m_DesiredQ.Z +
                                  m_CurrentQ.W * m_DesiredQ.W < 0.0f
                          ? -1.0f
                          : 1.0f;
  // With a goal of (0, 0, 0.6, 0.8) and (0, 0, -0.6, -0.8) read back, the product is -1, the sign
  // turns the goal round, and the two match.
  if (std::fabs(m_CurrentQ.X - fSign * m_DesiredQ.X) < TURN_ARRIVED &&
      std::fabs(m_CurrentQ.Y - fSign * m_DesiredQ.Y) < TURN_ARRIVED &&
      std::fabs(m_CurrentQ.Z - fSign * m_DesiredQ.Z) < TURN_ARRIVED) {
    m_bClickDestReached = true;
    return;
  }
  if (bUseScreenPoint) {
    // The fact sheet's place goes to its goal at once; only a clicked point is eased.
    m_CurrentQ = m_DesiredQ;
  } else {
    QFQuat_Interpolate(&m_TempQ, &m_DesiredQ, tUtil::EaseInOut(m_fTime), &m_CurrentQ);
    // Advances by calls, not by time, and is held at 1 so that the last steps stay on the goal.
    m_fTime += TURN_STEP;
    if (m_fTime > 1.0f) m_fTime = 1.0f;
  }
  msmatrix M = *QFMatrix_GetUnity();
  QFQuat_CreateMatrix(&m_CurrentQ, &M);
  // Comes after m_CurrentQ is set, since the angles may be read through it. Without this, the next
  // drag or go-to would start from the angles held before the turn.
  UpdateLongLat(bUseScreenPoint);
  rLocator.SetMatrix(&M, 0);
  m_pGlobeNode->SetDirty();
}
