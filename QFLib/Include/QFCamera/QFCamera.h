// The engine's camera.
//
// The camera record keeps its derived matrices in `MSCamera`; the pixel
// pipeline and the hardware lights read the current camera's view matrix
// (world to camera space: points as column vectors, translation in the last
// column).
//
//   qfcamera Camera;
//   QFCamera_Initialise(&Camera);                  // at the origin, looking along +Y, +Z up
//   QFCamera_SetCurrent(nullptr, &Camera);         // derives and snapshots it
//   qfvector vScreen;
//   float InverseW;
//   QFCamera_WorldToScreen(&vWorld, &vScreen, &InverseW);   // 2D coordinates (640 × 480 frame)
//
// The world is Z-up; points in front of the camera have a negative
// camera-space z, and the inverse depth of a projection is negative for them.
#pragma once

#include <cstdint>

#include "QF2D/QF2DTypes.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

struct tMSCamera {
  msmatrix ViewMatrix;
  msmatrix ProjMatrix;
  msmatrix CullViewMatrix;
  msmatrix CullProjMatrix;
};

struct qfcamera {
  qfvector Location;  // eye position
  qfvector Target;    // point looked at
  qfvector Up;        // up hint
  qfvector X, Y, Z;   // camera axes (right, up, backward), derived
  float AspectRatio;  // width / height of the view
  float NearPlane, FarPlane;
  tQF2DCoord ScreenCentre;  // 2D point that the view axis meets; (320, 240) is the centre
  qfvector Direction;       // unit vector from Location to Target, derived
  qfvector TopLeft;         // top-left corner of the near-plane rectangle, derived
  qfvector TopVector;       // TopLeft − Location, derived
  qfvector RightVector;     // world step per display pixel to the right on the near plane, derived
  qfvector DownVector;      // world step per display pixel downward on the near plane, derived
  int32_t Fog;              // fog wanted (non-zero)
  float FogStart, FogEnd;
  uint32_t FogColour;  // RGBA
  tMSCamera MSCamera;
  bool bUpdateMatrices;  // derive the matrices and cull planes when made current
  float m_FovRad;        // vertical field of view in radians

  void SetFovf(float Rad) { m_FovRad = Rad; }
  float GetFovf() const { return m_FovRad; }
  msmatrix* GetProjectionMatrix() { return &MSCamera.ProjMatrix; }
};

// The defaults: at the origin looking at (0, 1, 0) with +Z up, a field of
// view of π/4, planes 32 and 80,000, the aspect of the console's setting.
void QFCamera_Initialise(qfcamera* pCamera);
// The current camera: a copy made when the camera was made current.
qfcamera* QFCamera_GetCurrent();
// Derives the camera's axes, matrices and screen vectors (when it asks for
// it) and makes a copy of it current; pViewMatrix, when given, receives its
// view matrix.
bool QFCamera_SetCurrent(msmatrix* pViewMatrix, qfcamera* pCamera);
// pC = the current camera's view matrix × pW.
void QFCamera_WorldToCamera(qfvector* pW, qfvector* pC);
// Projects a camera-space point (pC) or a world point (pW) through the
// current camera to 2D coordinates in pS; pInverseW receives the inverse of
// the homogeneous w (−1 / 100 for a point 100 units in front).
void QFCamera_CameraToScreen(qfvector* pC, qfvector* pS, float* pInverseW);
void QFCamera_WorldToScreen(qfvector* pW, qfvector* pS, float* pInverseW);
