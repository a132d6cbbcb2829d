// The globe's geometry, and the manager's stateless angle helpers.
#include "Globe/GlobeUtils.h"

#include <cmath>

#include "Cursor/Cursor.h"
#include "FE/FETransition.h"
#include "Globe/GlobeMgr.h"
#include "MenuLib/MLScreen.h"
#include "QFText/QFText.h"
#include "QFCamera/QFCamera.h"
#include "Util/Util.h"

namespace {

constexpr float PI = tGlobeUtils::PI;
constexpr float TWO_PI = tGlobeUtils::TWO_PI;
// The longest remaining distance the braking search walks: the axis limit is
// reached long before it.
constexpr float MAX_BRAKING_DISTANCE = 2.0f * TWO_PI;
// What ReduceError takes off an error each drag step: 1.5°.
constexpr float ERROR_STEP = 0.02617994f;
// Scales GetGreatCircleDistance alone, so its answer is in real kilometres whatever radius the
// drawn globe has.
constexpr float EARTH_RADIUS_KM = 6371.0f;

// The camera height of the scales: user 0's, or the farthest without a
// cursor.
float CurrentHeight() {
  const tCursor* pCursor = GetUserCursor(0);
  return pCursor ? pCursor->GetCameraHeight() : tGlobeUtils::MAX_CAMERA_HEIGHT;
}

// Runs from 0 at height 170 to 1 at 427; 298.5 gives 0.5. The height is capped above but not
// below, so a camera closer than 170 gives a negative fraction, and the scales built on it drop
// under their base values.
float ScaleFraction() {
  return (tGlobeUtils::GetScaleCameraHeight() - tGlobeUtils::MIN_CAMERA_HEIGHT) / tGlobeUtils::CAMERA_HEIGHT_SPAN;
}

}  // namespace

// Both tests are strict, so exactly π and exactly -π stay as they are. An angle of 3.5 becomes
// about -2.783.
float tGlobeUtils::WrapOnce(float fAngle) {
  if (fAngle > PI) return fAngle - TWO_PI;
  if (fAngle < -PI) return fAngle + TWO_PI;
  return fAngle;
}

void tGlobeUtils::ConvertLonLatToGlobePos(float fLongitude, float fLatitude, float fGlobeRadius, pvector& vPos) {
  vPos = pvector(0.0f, fGlobeRadius, 0.0f);
  // Latitude has to be turned first, while the point still lies on +Y. After a longitude turn of
  // 90° the point would sit on the X axis, and a turn about X would no longer move it.
  vPos.Rotate(pvector_x, -fLatitude);
  vPos.Rotate(pvector_z, fLongitude);
}

void tGlobeUtils::ConvertLocToLongLat(const pvector& vLoc, float* pfLong, float* pfLat) {
  // atan2 plus a quarter turn reaches at most 3π/2 in size, so one wrap is always enough. The
  // point (0, -R, 0) gives atan2 = -π/2 and so longitude 0; (R, 0, 0) gives -π/2.
  const float fLong = tGlobeUtils::WrapOnce(-(std::atan2(vLoc.Y, vLoc.X) + HALF_PI));
  const float fLat = std::atan2(vLoc.Z, std::sqrt(vLoc.X * vLoc.X + vLoc.Y * vLoc.Y));
  if (pfLong) *pfLong = fLong;
  if (pfLat) *pfLat = fLat;
}

msmatrix* tGlobeUtils::CreateIR(msmatrix* M, float RX, float RY, float RZ) {
  if (!M) return M;
  const float sX = std::sin(RX), cX = std::cos(RX);
  const float sY = std::sin(RY), cY = std::cos(RY);
  const float sZ = std::sin(RZ), cZ = std::cos(RZ);
  float(&m)[4][4] = M->m44;
  m[0][0] = cZ * cY;
  m[0][1] = cZ * sX * sY - sZ * cX;
  m[0][2] = sZ * sX + cZ * cX * sY;
  m[0][3] = 0.0f;
  m[1][0] = sZ * cY;
  m[1][1] = cZ * cX + sZ * sX * sY;
  m[1][2] = sZ * cX * sY - cZ * sX;
  m[1][3] = 0.0f;
  m[2][0] = -sY;
  m[2][1] = cY * sX;
  m[2][2] = cY * cX;
  m[2][3] = 0.0f;
  m[3][0] = 0.0f;
  m[3][1] = 0.0f;
  m[3][2] = 0.0f;
  m[3][3] = 1.0f;
  return M;
}

bool tGlobeUtils::FindIntersection(const pvector& vLineOrigin, const pvector& vLineEnd, const pvector& vGlobeCenter,
                                   float fGlobeRadius, pvector& vIntersect) {
  const pvector L = vGlobeCenter - vLineOrigin;
  pvector d = vLineEnd - vLineOrigin;
  // A line of no length has no direction to meet the sphere along.
  if (d.Normalise() <= 0.0f) return false;
  // The distance along the line to its point nearest the centre; below zero, the centre lies
  // behind the origin. vLineEnd supplies only the direction, so a hit may lie beyond it.
  const float tca = L * d;
  if (tca < 0.0f) return false;
  // The square of half the chord the line cuts through the sphere. With the centre 10 ahead on the
  // line and radius 3, tca is 10, h is 9 - 100 + 100 = 9, and the hit lies 10 - 3 = 7 from the
  // origin.
  const float h = (fGlobeRadius * fGlobeRadius - L * L) / (d * d) + tca * tca;
  // Written as a negation so that a not-a-number h also counts as a miss, as does a line that just
  // touches the sphere. vIntersect keeps its old value on each failure.
  if (!(h > 0.0f)) return false;
  vIntersect = vLineOrigin + d * (tca - std::sqrt(h));
  return true;
}

bool tGlobeUtils::GetIntersectionPoint(pvector& vI, pvector& vCamPos, pvector&, const pvector& vRay,
                                       const pvector& vGlobePos, float fGlobeRadius) {
  // The ray's point nearest the centre, relative to the centre. The projection holds only for a
  // vRay of unit length.
  pvector v = vRay * (vRay * (vGlobePos - vCamPos)) + vCamPos - vGlobePos;
  const float fDistSq = v * v;
  if (fDistSq < fGlobeRadius * fGlobeRadius) {
    // Steps back along the ray by half the chord to reach the near side: with radius 5 and the ray
    // passing 3 from the centre, it steps back 4.
    v -= vRay * std::sqrt(fGlobeRadius * fGlobeRadius - fDistSq);
    v.X = -v.X;
    vI = v;
    return true;
  }
  // A miss leaves x unmirrored, unlike a hit, so a caller has to look at the result before using
  // the two alike.
  vI = v;
  return false;
}

bool tGlobeUtils::GetIntersectionPoint(pvector& vI, qfcamera* pCam, const pvector& vRay, const pvector& vGlobePos,
                                       float fGlobeRadius) {
  if (!pCam) return false;
  pvector vCamPos(pCam->Location);
  pvector vUnused;
  return GetIntersectionPoint(vI, vCamPos, vUnused, vRay, vGlobePos, fGlobeRadius);
}

// vI is both input and output: its screen x and y are replaced on a hit and on a miss alike, so it
// must be filled again before each call. Only a null camera leaves it untouched.
bool tGlobeUtils::GetIntersectionPoint(pvector& vI, qfcamera* pCam, const pvector& vGlobePos, float fGlobeRadius) {
  if (!pCam) return false;
  // Through the camera given: the frame's drawing may leave another current.
  pvector vPoint(vI.X, vI.Y, 0.0f);
  tUtil::ConvertTo3D(vPoint, pCam);
  pvector vRay = vPoint - pCam->Location;
  vRay.Normalise();
  return GetIntersectionPoint(vI, pCam, vRay, vGlobePos, fGlobeRadius);
}

bool tGlobeUtils::GetIntersectionPointAheadOfCamera(pvector& vI, pvector& vCamPos, pvector& vCamDir,
                                                    const pvector& vGlobePos, float fGlobeRadius) {
  pvector vUnused;
  return GetIntersectionPoint(vI, vCamPos, vUnused, vCamDir, vGlobePos, fGlobeRadius);
}

bool tGlobeUtils::GetIntersectionPointAheadOfCamera(pvector& vI, qfcamera* pCam, const pvector& vGlobePos,
                                                    float fGlobeRadius) {
  if (!pCam) return false;
  pvector vCamPos(pCam->Location);
  pvector vCamDir(pCam->Direction);
  return GetIntersectionPointAheadOfCamera(vI, vCamPos, vCamDir, vGlobePos, fGlobeRadius);
}

float tGlobeUtils::GetScaleCameraHeight() {
  float h = CurrentHeight();
  const tCursor* pCursor = GetUserCursor(0);
  // During a camera move the scales take the destination's height at once, while
  // GetMaxRotationSpeed keeps following the actual height.
  if (pCursor && pCursor->GetCameraMoveInProgress() && !g_FETransition.IsGlobeTransitionInProgress())
    h = pCursor->GetCameraMoveEndCamHeight();
  return h > MAX_CAMERA_HEIGHT ? MAX_CAMERA_HEIGHT : h;
}

// Gives 0.061 at the closest height and 0.0915 at the farthest.
float tGlobeUtils::CalcWindowScale() { return 0.0305f * ScaleFraction() + 0.061f; }

float tGlobeUtils::GetEpisodeMarkerScale() { return 0.05f * ScaleFraction() + 0.04f; }

float tGlobeUtils::GetMaxRotationSpeed() {
  const float t = (CurrentHeight() - MIN_CAMERA_HEIGHT) / CAMERA_HEIGHT_SPAN;
  // Gives 1° a step at height 170 and 2.5° at 427, so rotation is finer when zoomed in.
  return 1.5f * LARGE_STEP * t + LARGE_STEP;
}

void tGlobeUtils::ClampCameraHeight(float* fCamHeight) {
  if (!fCamHeight) return;
  if (*fCamHeight < MIN_CAMERA_HEIGHT) *fCamHeight = MIN_CAMERA_HEIGHT;
  if (*fCamHeight > MAX_CAMERA_HEIGHT) *fCamHeight = MAX_CAMERA_HEIGHT;
}

// The last step is cut to land exactly on the goal, which keeps the speed from swinging around it:
// from 0 towards 0.25° in small steps it goes 0.1°, 0.2°, 0.25°.
float tGlobeUtils::GetDesiredRotationSpeed(float fSpeed, float fDesSpeed, bool bStopRot) {
  const float fStep = bStopRot ? LARGE_STEP : SMALL_STEP;
  if (fSpeed < fDesSpeed) {
    fSpeed += fStep;
    return fSpeed > fDesSpeed ? fDesSpeed : fSpeed;
  }
  if (fSpeed > fDesSpeed) {
    fSpeed -= fStep;
    return fSpeed < fDesSpeed ? fDesSpeed : fSpeed;
  }
  return fSpeed;
}

float tGlobeUtils::GetDesiredRotationSpeedForGoto(float, float fDesSpeed, float fPos, float fDesPos, bool bXAxis,
                                                  pvector2d& vMaxMovementSpeed) {
  const float fSign = fDesSpeed < 0.0f ? -1.0f : 1.0f;
  float fDist = 0.0f;
  if (!bXAxis) {
    fDist = std::fabs(fPos - fDesPos);
  } else if (fDesSpeed > 0.0f) {
    // When the goal lies behind the direction of travel, the way leads through ±π: going up from
    // 170° to -170° is 10° to the seam and 10° beyond it, 20° in all.
    fDist = fDesPos > fPos ? std::fabs(fDesPos - fPos) : (PI - fPos) + std::fabs(-PI - fDesPos);
  } else if (fDesSpeed < 0.0f) {
    fDist = fPos > fDesPos ? fPos - fDesPos : (PI + fPos) + (PI - fDesPos);
  }
  // Far-away (or not-a-number) goals brake from the axis limit anyway; the
  // search below then ends within about 120 additions.
  if (!(fDist <= MAX_BRAKING_DISTANCE)) fDist = MAX_BRAKING_DISTANCE;

  // The stopping distance from speed k steps, slowing a step at a time,
  // summed as the rotation would cover it.
  float fSpeed = 0.0f, fStopping = 0.0f;
  // For 1.2° left, the sums are 0.1°, 0.3°, 0.6°, 1.0° and 1.5°; the fifth exceeds the distance at
  // speed 0.5°, so the top speed is one step less, 0.4°.
  do {
    fSpeed += SMALL_STEP;
    fStopping += fSpeed;
  } while (!(fStopping > fDist));
  const float fTopSpeed = fSpeed - SMALL_STEP;

  const float fLimit = bXAxis ? vMaxMovementSpeed.X : vMaxMovementSpeed.Y;
  if (fTopSpeed > fLimit) return fLimit * fSign;
  // The very first step already overshot, so less than 0.1° is left and moving by exactly that
  // lands on the goal. A longitude call with zero fDesSpeed also ends here, with distance 0 and so
  // speed 0.
  if (fTopSpeed <= 0.0f) return fDist * fSign;
  return fTopSpeed * fSign;
}

// ---------------------------------------------------------------------------
// The manager's stateless angle helpers
// ---------------------------------------------------------------------------
float tGlobeMgr::GetLongitudeBetweenPoints(const pvector& vGlobeOrigin, const pvector& vGlobePos1,
                                           const pvector& vGlobePos2) {
  // Only x and z are compared, so the angle is the one seen along the Y axis;
  // GetLatitudeBetweenPoints does the same with y and z, along the X axis.
  const pvector a = vGlobeOrigin - vGlobePos1;
  const pvector b = vGlobeOrigin - vGlobePos2;
  return pvector2d::SRadianDiff(pvector2d(b.X, b.Z), pvector2d(a.X, a.Z));
}

float tGlobeMgr::GetLatitudeBetweenPoints(const pvector& vGlobeOrigin, const pvector& vGlobePos1,
                                          const pvector& vGlobePos2) {
  const pvector a = vGlobeOrigin - vGlobePos1;
  const pvector b = vGlobeOrigin - vGlobePos2;
  return pvector2d::SRadianDiff(pvector2d(b.Y, b.Z), pvector2d(a.Y, a.Z));
}

// Moves the error towards zero without crossing it: 2° becomes 0.5°, then 0.
float tGlobeMgr::ReduceError(float fErrorVal) {
  if (fErrorVal > 0.0f) return fErrorVal > ERROR_STEP ? fErrorVal - ERROR_STEP : 0.0f;
  if (fErrorVal < 0.0f) return fErrorVal < -ERROR_STEP ? fErrorVal + ERROR_STEP : 0.0f;
  return 0.0f;
}

float tGlobeMgr::AngleDiffBetweenLongPts(float fLong1, float fLong2) {
  float fApart = std::fabs(fLong2 - fLong1);
  if (fApart > PI) {
    // Within [-π, π], places more than half a turn apart have opposite signs, so the sign of
    // fLong1 tells which side to unroll fLong2 to. For 170° and -170°, fLong2 becomes 190° and the
    // answer is -20°: fLong1 less fLong2, the short way round.
    fLong2 = fLong1 > 0.0f ? fLong1 + (TWO_PI - fApart) : fLong1 - (TWO_PI - fApart);
    fApart = std::fabs(fLong2 - fLong1);
  }
  return fLong2 > fLong1 ? -fApart : fApart;
}

float tGlobeMgr::GetGreatCircleDistance(const pvector2d& vFrom, const pvector2d& vTo) {
  const float fSinLat = std::sin((vFrom.Y - vTo.Y) * 0.5f);
  const float fSinLong = std::sin((vFrom.X - vTo.X) * 0.5f);
  // The haversine formula, which needs no wrapped longitudes because the squared half-angle sine
  // repeats every full turn. Two equator points 90° apart give a = 0.5, c = π/2 and about 10008
  // km.
  float a = fSinLat * fSinLat + std::cos(vFrom.Y) * std::cos(vTo.Y) * fSinLong * fSinLong;
  // Rounding can take antipodal places a hair past 1.
  if (a > 1.0f) a = 1.0f;
  if (a < 0.0f) a = 0.0f;
  const float c = 2.0f * std::atan2(std::sqrt(a), std::sqrt(1.0f - a));
  return EARTH_RADIUS_KM * c;
}

pvector tGlobeUtils::PerpendicularTo(const pvector& v) {
  const float ax = std::fabs(v.X), ay = std::fabs(v.Y), az = std::fabs(v.Z);
  // Crosses v with the axis of its smallest component, the one farthest from parallel to it; a
  // parallel axis would give a zero vector with no direction. For (0, 0, 5) that is X, and the
  // result is (0, 1, 0).
  pvector vAxis = (ax <= ay && ax <= az) ? v ^ pvector_x : (ay <= az ? v ^ pvector_y : v ^ pvector_z);
  vAxis.Normalise();
  return vAxis;
}

const char* tGlobeUtils::MainText(const char* pID) {
  tQFText* pText = tMLScreen::GetMainText();
  // Without a table the caller's own pointer comes back, so the result then lives only as long as
  // pID's storage.
  return pText ? pText->MessageToString(pID) : pID;
}
