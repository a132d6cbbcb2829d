// The camera record's defaults, its derived axes and view matrix, the current
// camera and the projections through it to the 2D screen space.
#include "QFCamera/QFCamera.h"

#include "QF2D/QF2D.h"
#include "QFCull/QFCull.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSScreenProjection.h"
#include "QFScreen/MSScreenRecord.h"

namespace {

// Derives a camera's axes and view matrix from its location, target and up vector, and projects
// points through the current camera to 2D screen coordinates. A camera is filled with defaults,
// adjusted by its owner and then passed to QFCamera_SetCurrent, which updates the matrices,
// rebuilds the cull planes and copies the record. The projection functions read only that copy, so
// later changes to the owner's record have no effect on them until it is made current again.
constexpr float PI = 3.14159265358979323846f;

// The current camera: a copy of the camera last made current.  Its
// constructor writes nothing, so it stays zero until then.
qfcamera s_CurrentCamera;

}  // namespace

void QFCamera_Initialise(qfcamera* pCamera) {
  QFASSERTL(pCamera != nullptr, ASSERT_CONDITION, "pCamera");
  if (!pCamera) return;
  pCamera->Location = qfvector(0.0f, 0.0f, 0.0f);
  // By default the camera looks along +Y with +Z up, which makes +X the right-hand side.
  pCamera->Target = qfvector(0.0f, 1.0f, 0.0f);
  pCamera->Up = qfvector(0.0f, 0.0f, 1.0f);
  pCamera->SetFovf(PI / 4.0f);
  // The middle of a 640 by 480 screen, for which the projection matrix gets no sideways shift.
  pCamera->ScreenCentre = tQF2DCoord{320.0f, 240.0f};
  pCamera->Fog = 0;
  pCamera->FogColour = 0x80808080u;
  pCamera->FogStart = 0.0f;
  pCamera->FogEnd = 10000.0f;
  pCamera->NearPlane = 32.0f;
  pCamera->FarPlane = 80000.0f;
  pCamera->bUpdateMatrices = true;
  // The screen shape is sampled here once; nothing in the update path refreshes the ratio if the
  // wide-screen setting changes later.
  pCamera->AspectRatio = MSScreen_IsWideScreen() ? 16.0f / 9.0f : 4.0f / 3.0f;
}

void QFCamera_SetFovf(qfcamera* pCamera, float Radians) {
  QFASSERTL(pCamera != nullptr, ASSERT_CONDITION, "pCamera");
  if (pCamera) pCamera->SetFovf(Radians);
}

float QFCamera_GetFovf(const qfcamera* pCamera) {
  QFASSERTL(pCamera != nullptr, ASSERT_CONDITION, "pCamera");
  return pCamera ? pCamera->GetFovf() : 0.0f;
}

qfcamera* QFCamera_GetCurrent() { return &s_CurrentCamera; }

void QFCamera_UpdateMatrices(qfcamera* pCamera) {
  QFASSERTL(pCamera != nullptr, ASSERT_CONDITION, "pCamera");
  if (!pCamera) return;
  qfcamera& c = *pCamera;
  c.Direction = c.Target - c.Location;
  QFVector_Normalise(&c.Direction);
  // Camera space looks down its negative Z, so points in front of the camera have a negative Z
  // there.
  c.Z = -c.Direction;
  // Target must differ from Location and Up must not be parallel to the view direction, or there
  // is no sideways axis to derive. Y needs no normalising, being the cross product of two
  // perpendicular unit vectors.
  c.X = c.Up.Cross(c.Z);
  QFVector_Normalise(&c.X);
  c.Y = c.Z.Cross(c.X);

  // Rotation rows X, Y, Z times the translation by −Location.
  msmatrix& V = c.MSCamera.ViewMatrix;
  const qfvector* pAxes[3] = {&c.X, &c.Y, &c.Z};
  for (int Row = 0; Row < 3; ++Row) {
    // With the location at (0, -10, 0) and the default direction, the Z axis is (0, -1, 0) and its
    // last element -10, so the world origin lies 10 units in front.
    const qfvector& Axis = *pAxes[Row];
    V.m44[Row][0] = Axis.X;
    V.m44[Row][1] = Axis.Y;
    V.m44[Row][2] = Axis.Z;
    V.m44[Row][3] = 0.0f - Axis.Dot(c.Location);  // +0 rather than −0 for a location on the axis
  }
  V.m44[3][0] = 0.0f;
  V.m44[3][1] = 0.0f;
  V.m44[3][2] = 0.0f;
  V.m44[3][3] = 1.0f;

  MSCamera_BuildProjectionMatrix(pCamera);
  // This comes last because it uses the X, Y and Direction just computed.
  MSCamera_SetupScreenVectors(pCamera);
}

bool QFCamera_SetCurrent(msmatrix* pViewMatrix, qfcamera* pCamera) {
  QFASSERTL(pCamera != nullptr, ASSERT_CONDITION, "pCamera");
  if (!pCamera) return false;
  if (pCamera->bUpdateMatrices)
    QFCamera_UpdateMatrices(pCamera);
  else
    pCamera->Direction = pCamera->Target - pCamera->Location;
  // Without bUpdateMatrices the matrices are used as the caller left them, and the cull planes
  // stay those of the last camera that had updates on.
  if (pViewMatrix) *pViewMatrix = pCamera->MSCamera.ViewMatrix;
  if (pCamera->bUpdateMatrices) QFCull_BuildFrustumPlanes(pCamera);
  s_CurrentCamera = *pCamera;
  MSScreen_SetDirty();
  return true;
}

void QFCamera_WorldToCamera(const qfvector* pW, qfvector* pC) {
  QFASSERTL(pW != nullptr, ASSERT_CONDITION, "pW");
  QFASSERTL(pC != nullptr, ASSERT_CONDITION, "pC");
  if (!pW || !pC) return;
  QFVector_TransformCoord(pC, pW, &s_CurrentCamera.MSCamera.ViewMatrix);
}

void QFCamera_CameraToScreen(const qfvector* pC, qfvector* pS, float* pInverseW) {
  QFASSERTL(pC != nullptr, ASSERT_CONDITION, "pC");
  QFASSERTL(pS != nullptr, ASSERT_CONDITION, "pS");
  if (!pC || !pS) return;
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  float Left = Screen.TopLeft.X;
  const float Top = Screen.TopLeft.Y;
  float Width = static_cast<float>(__QFScreen.Width);
  const float Height = static_cast<float>(__QFScreen.Height);
  // Squashed 4:3 drawing spans a third more than the display, centred.
  if (MSScreen_IsWideScreen() && MSScreen_GetWideScreenSquashEnabled()) {
    // A 640 wide display gives a width of 853.33 and a left edge of -106.67.
    Width = Width * 4.0f / 3.0f;
    Left = (640.0f - Width) / 2.0f;
  }
  const float(&P)[4][4] = s_CurrentCamera.MSCamera.ProjMatrix.m44;
  const qfvector c = *pC;
  // P[3][2] is -1, so a point at Z = -10 gives -0.1: the value is negative in front of the camera.
  // That turns the signs of x and y round, which 1 - x and 1 + y below allow for.
  const float InverseW = -1.0f / (P[3][2] * c.Z);
  const float x = (P[0][0] * c.X + P[0][2] * c.Z) * InverseW;
  const float y = (P[1][1] * c.Y + P[1][2] * c.Z) * InverseW;
  const float z = (P[2][2] * c.Z + P[2][3]) * InverseW;
  // The results are complete before pS is written, so pS and pC may be the same vector.
  pS->X = Left + Width / 2.0f * (1.0f - x);
  pS->Y = Top + Height / 2.0f * (1.0f + y);
  pS->Z = z;
  if (pInverseW) *pInverseW = InverseW;
}

void QFCamera_WorldToScreen(const qfvector* pW, qfvector* pS, float* pInverseW) {
  QFASSERTL(pW != nullptr, ASSERT_CONDITION, "pW");
  QFASSERTL(pS != nullptr, ASSERT_CONDITION, "pS");
  if (!pW || !pS) return;
  qfvector Camera;
  QFVector_TransformCoord(&Camera, pW, &s_CurrentCamera.MSCamera.ViewMatrix);
  QFCamera_CameraToScreen(&Camera, pS, pInverseW);
}
