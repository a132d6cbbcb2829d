// The console half of the camera: its projection matrix, the near-plane
// screen vectors and the hardware fog.
#include <cmath>

#include "Platform/GX.h"
#include "Platform/MTX.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSScreenRecord.h"

namespace {

// Supplies the parts of a camera that depend on the display and the graphics hardware.
// QFCamera_UpdateMatrices calls the projection and screen-vector functions once the axes are
// known, and the cull code later multiplies the per-pixel vectors back up by the same display
// size. Fog is separate: a single on/off flag mirrors the hardware state.
constexpr float PI = 3.14159265358979323846f;

// Whether the hardware fog is on (off at start).
bool s_bFogOn = false;

GXColor ToGXColor(uint32_t Colour) {
  // Red is the top byte and alpha the lowest: 0x11223344 gives red 0x11 and alpha 0x44.
  return GXColor{static_cast<uint8_t>(Colour >> 24), static_cast<uint8_t>(Colour >> 16),
                 static_cast<uint8_t>(Colour >> 8), static_cast<uint8_t>(Colour)};
}

qfvector Divided(const qfvector& v, float Divisor) { return qfvector(v.X / Divisor, v.Y / Divisor, v.Z / Divisor); }

}  // namespace

// The fallback of 1 keeps the divisions in MSCamera_SetupScreenVectors defined while no screen
// size is set.
int32_t MSCamera_GetDisplayWidth() { return __QFScreen.Width > 0 ? __QFScreen.Width : 1; }

int32_t MSCamera_GetDisplayHeight() { return __QFScreen.Height > 0 ? __QFScreen.Height : 1; }

void MSCamera_BuildProjectionMatrix(qfcamera* pCamera) {
  QFASSERTL(pCamera != nullptr, ASSERT_CONDITION, "pCamera");
  if (!pCamera) return;
  float(&P)[4][4] = pCamera->MSCamera.ProjMatrix.m44;
  // C_MTXPerspective takes the vertical angle in degrees and fills the whole matrix, so the shifts
  // below must come after it.
  C_MTXPerspective(P, pCamera->m_FovRad * 180.0f / PI, pCamera->AspectRatio, pCamera->NearPlane,
                   pCamera->FarPlane);
  // The view axis meets the screen at ScreenCentre instead of the middle.
  P[0][2] = ((pCamera->ScreenCentre.X - 320.0f) / 320.0f) * P[3][2];
  // Screen Y runs downwards, hence the minus sign that the X shift lacks. A centre of (480, 360)
  // moves the view axis half of a half-screen to the right and down.
  P[1][2] = -((pCamera->ScreenCentre.Y - 240.0f) / 240.0f) * P[3][2];
}

void MSCamera_SetupScreenVectors(qfcamera* pCamera) {
  QFASSERTL(pCamera != nullptr, ASSERT_CONDITION, "pCamera");
  if (!pCamera) return;
  qfcamera& c = *pCamera;
  const float n = c.NearPlane;
  const float t = std::tan(c.m_FovRad / 2.0f);
  // At 45 degrees and a near plane of 32 this is 32 * 0.4142, about 13.25.
  const float HalfHeight = n * t;
  const float HalfWidth = n * t * c.AspectRatio;
  const qfvector Centre = c.Location + c.Direction * n;
  c.TopLeft = Centre - c.X * HalfWidth + c.Y * HalfHeight;
  const qfvector TopRight = Centre + c.X * HalfWidth + c.Y * HalfHeight;
  const qfvector BottomLeft = Centre - c.X * HalfWidth - c.Y * HalfHeight;
  // RightVector and DownVector are the steps of one pixel across the near plane, while TopVector
  // leads from the eye to its top left corner.
  c.RightVector = Divided(TopRight - c.TopLeft, static_cast<float>(MSCamera_GetDisplayWidth()));
  c.DownVector = Divided(BottomLeft - c.TopLeft, static_cast<float>(MSCamera_GetDisplayHeight()));
  c.TopVector = c.TopLeft - c.Location;
}

void QFCamera_ActivateFog(const qfcamera* pCamera, bool bOn) {
  QFASSERTL(pCamera != nullptr, ASSERT_CONDITION, "pCamera");
  if (!pCamera) return;
  if (bOn && !s_bFogOn) {
    // The fog values are read only on the change from off to on, so new ones need the fog switched
    // off and on again.
    GXSetFog(GX_FOG_LIN, pCamera->FogStart, pCamera->FogEnd, pCamera->NearPlane, pCamera->FarPlane,
             ToGXColor(pCamera->FogColour));
    s_bFogOn = true;
  } else if (!bOn && s_bFogOn) {
    GXSetFog(GX_FOG_NONE, 0.0f, 0.0f, 0.0f, 0.0f, ToGXColor(pCamera->FogColour));
    s_bFogOn = false;
  }
}
