// The globe's geometry: between geographic places, the globe model, the
// camera and the screen, and how the camera height (the zoom) scales pins,
// the location window and the rotation speed.  Static operations, no data.
//
//   pvector vPos;
//   tGlobeUtils::ConvertLonLatToGlobePos(fLong, fLat, fRadius, vPos);    // radians
//   float fLong, fLat;
//   tGlobeUtils::ConvertLocToLongLat(-vPos, &fLong, &fLat);               // (-fLong, fLat)
//   pvector vHit(PointerX, PointerY, 0.0f);                               // a screen point in
//   if (tGlobeUtils::GetIntersectionPoint(vHit, pCamera, vCentre, fRadius)) ...   // the hit out
//   const float fMax = tGlobeUtils::GetMaxRotationSpeed();                // per rotation step
//
// Conventions.  Angles are radians (π is the single-precision 3.1415927); a
// geographic position is a pvector2d (x longitude, y latitude).  The globe
// model frame: the polar axis is Z with the north pole at -Z, (0, 0) at +Y
// and longitude +90° on the equator at -X; ConvertLonLatToGlobePos gives
// that point.  Drawn places (the map's texels, pins, arcs) lie at the
// opposite point, -ConvertLonLatToGlobePos: the globe's parent frame turns
// the model half a turn towards the camera (a 3D control's node flips Y and
// Z), so every formula here and in the manager meets the drawn map there.
// Matrices hold a rotation in rows and columns 0-2 and transform column
// vectors.  The camera height is user 0's (tCursor::GetCameraHeight), 170
// (closest) to 427 (farthest).
//
// Outside input: a non-finite angle or height gives a non-finite answer, but
// every loop here ends (the braking search of GetDesiredRotationSpeedForGoto
// takes a remaining distance above 4π, or not a number, as 4π).
//
// Main thread only (the camera height is the main cursor's).
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "Util/ValueTypes.h"

struct qfcamera;

class tGlobeUtils {
 public:
  static constexpr float PI = 3.1415927f;
  static constexpr float TWO_PI = 6.2831855f;
  static constexpr float HALF_PI = 1.5707964f;
  static constexpr float DEGREES_TO_RADIANS = PI / 180.0f;
  // The camera heights of the zoom, and the span between them.
  static constexpr float MIN_CAMERA_HEIGHT = 170.0f;
  static constexpr float MAX_CAMERA_HEIGHT = 427.0f;
  static constexpr float CAMERA_HEIGHT_SPAN = 257.0f;
  // The two rotation steps: 0.1° and 1° a step.
  static constexpr float SMALL_STEP = 0.0017453294f;
  static constexpr float LARGE_STEP = 0.017453292f;
  // How far along a screen point's ray its world point is taken.
  static constexpr float SCREEN_RAY_DEPTH = 10000.0f;

  // An angle brought into [-π, π] by one subtraction or addition of 2π (an
  // angle further out stays outside).
  static float WrapOnce(float fAngle);
  // The model point of a geographic position (radians) on a globe of that
  // radius: (0, R, 0) turned about X by -latitude, then about Z by
  // +longitude, so (-R·cos φ·sin λ, R·cos φ·cos λ, -R·sin φ).
  static void ConvertLonLatToGlobePos(float fLongitude, float fLatitude, float fGlobeRadius, pvector& vPos);
  // The angles of a model direction: longitude -(atan2(y, x) + π/2) brought
  // into [-π, π], latitude atan2(z, |xy|).  Used on the point behind the
  // globe's centre as the camera sees it, for which it answers the rotation
  // angles: the negated model point of (λ, φ) gives (-λ, φ).
  static void ConvertLocToLongLat(const pvector& vLoc, float* pfLong, float* pfLat);
  // M = Rz(RZ)·Ry(RY)·Rx(RX) (X turned first), with the identity's bottom
  // row and no translation; answers M.
  static msmatrix* CreateIR(msmatrix* M, float RX, float RY, float RZ);
  // A unit axis perpendicular to the direction v (a great circle's axis
  // through a point when the other end gives none).
  static pvector PerpendicularTo(const pvector& v);

  // The nearer point where the line from vLineOrigin towards vLineEnd meets
  // the sphere; false when it does not (nor for a sphere behind the origin,
  // nor for a line of no length).
  static bool FindIntersection(const pvector& vLineOrigin, const pvector& vLineEnd, const pvector& vGlobeCenter,
                               float fGlobeRadius, pvector& vIntersect);
  // The near point where the ray (vRay of unit length, from vCamPos) meets
  // the sphere, relative to its centre and with x negated; false, with the
  // ray's point nearest the centre (relative to it) in vI, when it misses.
  // The third vector takes no part.
  static bool GetIntersectionPoint(pvector& vI, pvector& vCamPos, pvector& vUnused, const pvector& vRay,
                                   const pvector& vGlobePos, float fGlobeRadius);
  // The same from the camera's location.
  static bool GetIntersectionPoint(pvector& vI, qfcamera* pCam, const pvector& vRay, const pvector& vGlobePos,
                                   float fGlobeRadius);
  // The same along the ray through the screen point (vI.X, vI.Y) of pCam
  // (its point 10000 deep, less its location).
  static bool GetIntersectionPoint(pvector& vI, qfcamera* pCam, const pvector& vGlobePos, float fGlobeRadius);
  // The same along the view direction.
  static bool GetIntersectionPointAheadOfCamera(pvector& vI, pvector& vCamPos, pvector& vCamDir,
                                                const pvector& vGlobePos, float fGlobeRadius);
  static bool GetIntersectionPointAheadOfCamera(pvector& vI, qfcamera* pCam, const pvector& vGlobePos,
                                                float fGlobeRadius);

  // The height the scales follow: the camera height, or the height a
  // running camera move ends at (unless a globe transition runs, which
  // moves the camera itself), capped at 427 with no lower bound.
  static float GetScaleCameraHeight();
  // With t = (h - 170) / 257 of that height: the location window's scale
  // 0.0305·t + 0.061 ...
  static float CalcWindowScale();
  // ... and the pins' and markers' 0.05·t + 0.04.
  static float GetEpisodeMarkerScale();
  // 1.5°·t + 1° a step, on the current height, neither capped nor replaced.
  static float GetMaxRotationSpeed();
  // Into [170, 427].
  static void ClampCameraHeight(float* fCamHeight);
  // The main text table's text of an id (the id itself without a table).
  static const char* MainText(const char* pID);

  // fSpeed one step (1° with bStopRot, else 0.1°) towards fDesSpeed, not
  // beyond it.
  static float GetDesiredRotationSpeed(float fSpeed, float fDesSpeed, bool bStopRot);
  // The speed to move at now on one axis (the longitude axis with bXAxis,
  // passing through ±π in fDesSpeed's direction) so that the rotation,
  // slowing 0.1° a step, arrives at fDesPos: the remaining distance itself
  // when it is under a step, else the highest speed that can still stop in
  // time, at most that axis's limit of vMaxMovementSpeed; signed as
  // fDesSpeed.  The first argument takes no part.
  static float GetDesiredRotationSpeedForGoto(float fUnused, float fDesSpeed, float fPos, float fDesPos, bool bXAxis,
                                              pvector2d& vMaxMovementSpeed);
};
