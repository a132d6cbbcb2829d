#include <cmath>

#include "Cursor/Cursor.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"

namespace {

constexpr float PI = 3.14159265358979f;
// The parent kind (a 3D control) whose vertical offset does not move its
// children's y.
constexpr tMLBaseControl::tCtrlType UNSCROLLED_PARENT_KIND = tMLBaseControl::CONTROL3;

constexpr double MIN_COSINE = 1e-6;

bool IsUsableCamera(float R, float fAngleDeg) { return R > 0.0f && fAngleDeg > 0.0f && fAngleDeg < 90.0f; }

}  // namespace

bool tCursor::SolvePlaneYToCentre(float Y0, float H, float R, float fAngleDeg, float* pY) {
  // A camera at height R over the plane point y, tilted by the angle, sees
  // the control centred when this quadratic's smaller root x is the
  // distance from the control's bottom edge to y.
  const double c = std::cos(static_cast<double>(PI) * (90.0 - fAngleDeg) / 180.0);
  const double Sum = static_cast<double>(R) + c * H;
  const double D = 4.0 * Sum * Sum - 8.0 * c * R * H;
  // A camera looking along the plane (c near 0) centres nothing.
  if (!(c > MIN_COSINE) || !(D >= 0.0) || !std::isfinite(D)) return false;
  const double X = (2.0 * Sum - std::sqrt(D)) / (4.0 * c);
  const double Y = static_cast<double>(Y0) + H - X;
  if (!std::isfinite(Y)) return false;
  if (pY) *pY = static_cast<float>(Y);
  return true;
}

void tCursor::GetCentringCamera(const tMLScreen* pScreen, float* pR, float* pAngleDeg) const {
  float R = m_vDebugTilt[2];
  float Angle = m_vDebugTilt[3];
  if (!IsUsableCamera(R, Angle) && pScreen) {
    R = pScreen->GetDefCameraDist();
    Angle = pScreen->GetDefCameraAngle();
  }
  if (pR) *pR = R;
  if (pAngleDeg) *pAngleDeg = Angle;
}

float tCursor::GetPlaneYPosToCentreInView(tMLScreen* pScreen, tMLBaseControl* pCtrl) {
  const float DefaultY = pScreen ? pScreen->GetDefCameraY() : 0.0f;
  if (!pCtrl) return DefaultY;
  float R = 0.0f, Angle = 0.0f;
  GetCentringCamera(pScreen, &R, &Angle);
  float Y0 = pCtrl->GetRelativeY();
  tMLBaseControl* pParent = pCtrl->GetParent();
  if (pParent && pParent->GetCtrlType() != UNSCROLLED_PARENT_KIND) Y0 -= pParent->GetVertOffset();
  float Y = DefaultY;
  if (!SolvePlaneYToCentre(Y0, pCtrl->GetCurrentHeight(), R, Angle, &Y)) {
    QFFAILF("6;No camera centres the control: height %g, angle %g", static_cast<double>(R), static_cast<double>(Angle));
    return DefaultY;
  }
  return Y;
}
