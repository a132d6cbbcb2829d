/*
 * Builds a camera's view and projection matrices and carries points from world to camera space and
 * on to screen pixels. QFCamera_SetCurrent copies the given camera into one shared current camera,
 * which the transforms read, so later changes to the caller's camera count only once it is set
 * again.
 */
#include "Support/Fakes/FakeCamera.h"

#include <cmath>

#include "Platform/MTX.h"
#include "QF2D/QF2D.h"
#include "QFScreen/MSScreenRecord.h"

namespace {

constexpr float PI = 3.14159265358979f;

// Starts with the defaults, for which no matrices have been built: call QFCamera_SetCurrent before
// any transform.
qfcamera& CurrentCamera() {
  static qfcamera s_Camera = [] {
    qfcamera Camera;
    QFCamera_Initialise(&Camera);
    return Camera;
  }();
  return s_Camera;
}

void SetRow(msmatrix& m, int Row, const qfvector& Axis, float Translation) {
  m.m44[Row][0] = Axis.X;
  m.m44[Row][1] = Axis.Y;
  m.m44[Row][2] = Axis.Z;
  m.m44[Row][3] = Translation;
}

void UpdateMatrices(qfcamera& c) {
  // Z points backwards, so what the camera sees has negative Z. The default camera looks along
  // (0,1,0) with Up (0,0,1), which gives Z (0,-1,0), X (1,0,0) and Y (0,0,1). Target must differ
  // from Location and Up must not lie along the view, or there is no axis to normalise.
  c.Direction = (c.Target - c.Location).Normalised();
  c.Z = -c.Direction;
  c.X = c.Up.Cross(c.Z).Normalised();
  c.Y = c.Z.Cross(c.X);

  msmatrix& View = c.MSCamera.ViewMatrix;
  SetRow(View, 0, c.X, -c.X.Dot(c.Location));
  SetRow(View, 1, c.Y, -c.Y.Dot(c.Location));
  SetRow(View, 2, c.Z, -c.Z.Dot(c.Location));
  SetRow(View, 3, qfvector(0.0f, 0.0f, 0.0f), 1.0f);

  msmatrix& Proj = c.MSCamera.ProjMatrix;
  C_MTXPerspective(Proj.m44, c.m_FovRad * 180.0f / PI, c.AspectRatio, c.NearPlane, c.FarPlane);
  // Set after C_MTXPerspective, which writes the whole matrix and puts -1 in [3][2]. A centre X of
  // 480 gives -0.5 here, and a point on the view axis then lands three quarters across the screen.
  Proj.m44[0][2] = ((c.ScreenCentre.X - 320.0f) / 320.0f) * Proj.m44[3][2];
  Proj.m44[1][2] = -((c.ScreenCentre.Y - 240.0f) / 240.0f) * Proj.m44[3][2];

  // Half the near plane's size: near 32 and a field of view of 45 degrees give h of about 13.25.
  // RightVector and DownVector become the world steps of one pixel from TopLeft.
  const float n = c.NearPlane, t = std::tan(c.m_FovRad * 0.5f);
  const float h = n * t, w = n * t * c.AspectRatio;
  const qfvector Centre = c.Location + c.Direction * n;
  c.TopLeft = Centre - c.X * w + c.Y * h;
  const qfvector TopRight = Centre + c.X * w + c.Y * h;
  const qfvector BottomLeft = Centre - c.X * w - c.Y * h;
  c.RightVector = (TopRight - c.TopLeft) * (1.0f / static_cast<float>(__QFScreen.Width));
  c.DownVector = (BottomLeft - c.TopLeft) * (1.0f / static_cast<float>(__QFScreen.Height));
  c.TopVector = c.TopLeft - c.Location;
}

}  // namespace

void QFCamera_Initialise(qfcamera* pCamera) {
  pCamera->Location = qfvector(0.0f, 0.0f, 0.0f);
  pCamera->Target = qfvector(0.0f, 1.0f, 0.0f);
  pCamera->Up = qfvector(0.0f, 0.0f, 1.0f);
  pCamera->SetFovf(PI / 4.0f);
  pCamera->ScreenCentre = tQF2DCoord{320.0f, 240.0f};
  pCamera->Fog = 0;
  pCamera->FogColour = 0x80808080u;
  pCamera->FogStart = 0.0f;
  pCamera->FogEnd = 10000.0f;
  pCamera->NearPlane = 32.0f;
  pCamera->FarPlane = 80000.0f;
  pCamera->bUpdateMatrices = true;
  pCamera->AspectRatio = 4.0f / 3.0f;
}

qfcamera* QFCamera_GetCurrent() { return &CurrentCamera(); }

bool QFCamera_SetCurrent(msmatrix* pViewMatrix, qfcamera* pCamera) {
  // With the flag clear the camera's own matrices stand as given and only Direction is renewed, at
  // the full distance to the target instead of length 1.
  if (pCamera->bUpdateMatrices)
    UpdateMatrices(*pCamera);
  else
    pCamera->Direction = pCamera->Target - pCamera->Location;
  if (pViewMatrix) *pViewMatrix = pCamera->MSCamera.ViewMatrix;
  CurrentCamera() = *pCamera;
  return true;
}

void QFCamera_WorldToCamera(qfvector* pW, qfvector* pC) {
  // Copied first, so that pW and pC may be the same vector.
  const qfvector w = *pW;
  QFVector_TransformCoord(pC, &w, &CurrentCamera().MSCamera.ViewMatrix);
}

void QFCamera_CameraToScreen(qfvector* pC, qfvector* pS, float* pInverseW) {
  const msmatrix& P = CurrentCamera().MSCamera.ProjMatrix;
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  const float W = static_cast<float>(__QFScreen.Width), H = static_cast<float>(__QFScreen.Height);
  const qfvector c = *pC;
  // Negative for a point in front: Z of -100 gives -0.01. This flips x and y, which the 1 - x and
  // 1 + y below allow for, so right stays right and up means a smaller screen Y. Depth runs from 1
  // at the near plane to 0 at the far one. Z must not be 0.
  const float InvW = -1.0f / (P.m44[3][2] * c.Z);
  const float x = (P.m44[0][0] * c.X + P.m44[0][2] * c.Z) * InvW;
  const float y = (P.m44[1][1] * c.Y + P.m44[1][2] * c.Z) * InvW;
  const float z = (P.m44[2][2] * c.Z + P.m44[2][3]) * InvW;
  *pS = qfvector(Screen.TopLeft.X + W / 2.0f * (1.0f - x), Screen.TopLeft.Y + H / 2.0f * (1.0f + y), z);
  *pInverseW = InvW;
}

void QFCamera_WorldToScreen(qfvector* pW, qfvector* pS, float* pInverseW) {
  qfvector c;
  QFCamera_WorldToCamera(pW, &c);
  QFCamera_CameraToScreen(&c, pS, pInverseW);
}
