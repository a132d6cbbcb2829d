// Small static helpers of the game: projections between the world and the
// screen through the camera, angle differences, easing, the distance to a
// segment, interpolation and clamping.
//
//   pvector vScreen;
//   if (tUtil::ConvertTo2D(vScreen, vWorld, nullptr)) DrawMarker(vScreen.X, vScreen.Y);
//   pvector vGround, vRay;
//   tUtil::ConvertTo3D(PointerX, PointerY, 500.0f, vGround, nullptr, &vRay);
//   const float fTurn = tUtil::SRadianDiff(fHeading, fWanted);   // short way round
//   const int32_t Volume = tUtil::Clamp<int32_t>(Wanted, 0, 10);
//
// Screen coordinates are the 2D layer's: a 640 × 480 frame centred on the
// display.  Main thread only.
#pragma once

#include "QFCamera/QFCamera.h"
#include "Util/ValueTypes.h"

class tUtil {
 public:
  static constexpr float PI = 3.1415927f;
  static constexpr float TWO_PI = 6.2831855f;
  static constexpr float INV_TWO_PI = 0.15915494f;  // 1 / (2π)
  // The distance along the ray that the short form of ConvertTo3D uses.
  static constexpr float DEFAULT_UNPROJECT_DISTANCE = 10000.0f;

  // Projects a world point through the current camera (pCamera takes no
  // part).  True when the point is at least one unit in front of the camera
  // and lands within the screen rectangle (bounds included).  For a point
  // behind the camera (or nearer than one unit) vDest is where the same
  // direction one unit in front would land, so it still points the right way
  // across the screen, and the answer is false.
  static bool ConvertTo2D(pvector& vDest, const pvector& vSrc, qfcamera* pCamera);
  // The world point fDistance along the ray through screen point (x, y) of
  // pCamera (the current camera when null); vRayNormal, when given, receives
  // the ray's unit direction.
  static void ConvertTo3D(float x, float y, float fDistance, pvector& vLoc, qfcamera* pCamera,
                          pvector* vRayNormal);
  // The same with x and y taken from vLoc, which receives the point
  // DEFAULT_UNPROJECT_DISTANCE along the ray.
  static void ConvertTo3D(pvector& vLoc, qfcamera* pCamera);
  // The height in pixels of something fSize high seen at fViewDist through
  // the current camera.
  static float ConvertSizeToPixels(float fSize, float fViewDist);
  // The signed difference b − a of two angles in radians, the short way
  // round: within [−π, π].
  static float SRadianDiff(float a, float b);
  // Smooth step 3f² − 2f³ (for f in [0, 1]).
  static float EaseInOut(float fVal) { return 3.0f * fVal * fVal - 2.0f * fVal * fVal * fVal; }
  // The squared distance from vPt to the segment vLinePt1–vLinePt2; the
  // nearest point of the segment goes to vClosestPtOnLine.
  static float GetDistSqToLine2D(const pvector2d& vLinePt1, const pvector2d& vLinePt2, const pvector2d& vPt,
                                 pvector2d& vClosestPtOnLine);

  template <typename T>
  static T LinearInterp(T From, T To, float fBlend) {
    return static_cast<T>(From + fBlend * (To - From));
  }
  template <typename T>
  static T Clamp(T Value, T Min, T Max) {
    return Value < Min ? Min : (Value > Max ? Max : Value);
  }
};
