// Small static helpers of the game.
#include "Util/Util.h"

#include <cmath>

#include "QF2D/QF2D.h"
#include "QFScreen/QFScreen.h"

namespace {

// The 2D layer's reference frame, which the display is centred in.
constexpr float REFERENCE_WIDTH = 640.0f;
constexpr float REFERENCE_HEIGHT = 480.0f;

// An angle less whole turns (towards zero), then moved below π.
float ReduceAngle(float a) {
  a -= tUtil::TWO_PI * std::trunc(a * tUtil::INV_TWO_PI);
  if (a > tUtil::PI) a -= tUtil::TWO_PI;
  return a;
}

}  // namespace

bool tUtil::ConvertTo2D(pvector& vDest, const pvector& vSrc, qfcamera*) {
  pvector vWorld(vSrc);
  float InverseW;
  QFCamera_WorldToScreen(&vWorld, &vDest, &InverseW);
  const float fDepth = -1.0f / InverseW;
  if (fDepth < 1.0f) {
    // Behind the camera, or too near: project the point's direction one unit
    // in front instead.
    pvector vCamera;
    QFCamera_WorldToCamera(&vWorld, &vCamera);
    vCamera.Z = -1.0f;
    QFCamera_CameraToScreen(&vCamera, &vDest, &InverseW);
    return false;
  }
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  return vDest.X >= Screen.TopLeft.X && vDest.X <= Screen.BotRight.X && vDest.Y >= Screen.TopLeft.Y &&
         vDest.Y <= Screen.BotRight.Y;
}

void tUtil::ConvertTo3D(float x, float y, float fDistance, pvector& vLoc, qfcamera* pCamera, pvector* vRayNormal) {
  const qfcamera* pCam = pCamera ? pCamera : QFCamera_GetCurrent();
  // x and y are in the reference frame centred on the display.
  const float fX = x - 0.5f * (REFERENCE_WIDTH - static_cast<float>(__QFScreen.Width));
  const float fY = y - 0.5f * (REFERENCE_HEIGHT - static_cast<float>(__QFScreen.Height));
  const pvector vOnPlane = pvector(pCam->TopLeft) + pvector(pCam->RightVector) * fX + pvector(pCam->DownVector) * fY;
  pvector vDirection = vOnPlane - pCam->Location;
  vDirection.Normalise();
  vLoc = pvector(pCam->Location) + vDirection * fDistance;
  if (vRayNormal) *vRayNormal = vDirection;
}

void tUtil::ConvertTo3D(pvector& vLoc, qfcamera* pCamera) {
  ConvertTo3D(vLoc.X, vLoc.Y, DEFAULT_UNPROJECT_DISTANCE, vLoc, pCamera, nullptr);
}

float tUtil::ConvertSizeToPixels(float fSize, float fViewDist) {
  const float fHalfFov = 0.5f * QFCamera_GetCurrent()->GetFovf();
  const float fHalfHeight = (fViewDist / std::cos(fHalfFov)) * std::sin(fHalfFov);
  return 0.5f * static_cast<float>(__QFScreen.Height) * (fSize / fHalfHeight);
}

float tUtil::SRadianDiff(float a, float b) {
  a = ReduceAngle(a);
  b = ReduceAngle(b);
  float d = b - a;
  if (d > PI) d -= TWO_PI;
  if (d < -PI) d += TWO_PI;
  return d;
}

float tUtil::GetDistSqToLine2D(const pvector2d& vLinePt1, const pvector2d& vLinePt2, const pvector2d& vPt,
                               pvector2d& vClosestPtOnLine) {
  const pvector2d d = vLinePt2 - vLinePt1;
  const pvector2d w = vPt - vLinePt1;
  const float t = w * d;
  if (t <= 0.0f) {
    vClosestPtOnLine = vLinePt1;
    return w.MagnitudeSQR();
  }
  const float fLengthSQR = d * d;
  if (t >= fLengthSQR) {
    vClosestPtOnLine = vLinePt2;
    return (vPt - vLinePt2).MagnitudeSQR();
  }
  vClosestPtOnLine = vLinePt1 + d * (t / fLengthSQR);
  return (vClosestPtOnLine - vPt).MagnitudeSQR();
}
