// The engine's camera: where the eye is, what it looks at, the field of view,
// aspect ratio and clip planes, fog, and what is derived from them (camera
// axes, view and projection matrices, the near-plane screen vectors used for
// picking).  One camera at a time is current: making a camera current copies
// it into the module, rebuilds the cull planes from it and marks the screen's
// projection stale.
//
//   qfcamera Camera;
//   QFCamera_Initialise(&Camera);             // at the origin, looking along +Y, +Z up
//   Camera.Location = qfvector(0.0f, -500.0f, 100.0f);
//   Camera.Target = qfvector(0.0f, 0.0f, 0.0f);
//   QFCamera_SetCurrent(nullptr, &Camera);    // derives the matrices, culls with it from now on
//   qfvector Screen;
//   float InverseW;
//   QFCamera_WorldToScreen(&Point, &Screen, &InverseW);   // 2D units; InverseW < 0 in front
//
// The world is Z-up and a camera looks along -Z of its own space.  Matrices
// are the engine's `msmatrix` read as the console's: points are column
// vectors and the translation is the last column.  The view matrix takes a
// world point p to (X·(p − L), Y·(p − L), Z·(p − L)), so points in front of
// the camera have a negative camera-space z.  A point at camera-space z = 0
// has no projection; callers project only points in front of the camera.
//
// Every function reports a null pointer argument (level 3, naming it) and
// then does nothing.  Main thread only.
#pragma once

#include <cstdint>

#include "QF2D/QF2DTypes.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

// The console part of the camera: its derived matrices.  The pixel pipeline
// and the hardware lights read the current camera's ViewMatrix.  The cull
// matrices are kept for the record; culling works from the frustum planes.
struct tMSCamera {
  msmatrix ViewMatrix;
  msmatrix ProjMatrix;
  msmatrix CullViewMatrix;
  msmatrix CullProjMatrix;
};

// The camera record (a value type).  The constructor leaves every field
// unset, like the console's: QFCamera_Initialise gives the defaults.
struct qfcamera {
  qfvector Location;  // eye position (world)
  qfvector Target;    // the point looked at
  qfvector Up;        // up hint
  qfvector X, Y, Z;   // camera axes (right, up, backward), derived
  float AspectRatio;  // width / height of the view
  float NearPlane;
  float FarPlane;
  // The 2D point (640 × 480 units) that the view axis meets; (320, 240) is
  // the centre of the screen.
  tQF2DCoord ScreenCentre;
  qfvector Direction;    // unit vector from Location to Target, derived
  qfvector TopLeft;      // top-left corner of the near-plane rectangle (world), derived
  qfvector TopVector;    // TopLeft − Location, derived
  qfvector RightVector;  // world step per display pixel to the right on the near plane, derived
  qfvector DownVector;   // world step per display pixel downward on the near plane, derived
  int32_t Fog;           // fog wanted (non-zero)
  float FogStart;
  float FogEnd;
  uint32_t FogColour;  // 0xRRGGBBAA
  tMSCamera MSCamera;
  // Derive the matrices and the cull planes when the camera is made current.
  bool bUpdateMatrices;
  float m_FovRad;  // vertical field of view in radians

  qfcamera() {}

  void SetFovf(float Radians) { m_FovRad = Radians; }
  float GetFovf() const { return m_FovRad; }
  msmatrix* GetProjectionMatrix() { return &MSCamera.ProjMatrix; }
};

// The defaults: at the origin looking at (0, 1, 0) with +Z up, a field of
// view of π/4, screen centre (320, 240), no fog (colour 0x80808080, range
// 0 to 10,000), planes 32 and 80,000, matrix updates on, and the aspect
// ratio of the console's output (16/9 or 4/3).
void QFCamera_Initialise(qfcamera* pCamera);
void QFCamera_SetFovf(qfcamera* pCamera, float Radians);
float QFCamera_GetFovf(const qfcamera* pCamera);

// The current camera: the copy made when a camera was last made current
// (all zero before the first).
qfcamera* QFCamera_GetCurrent();
// Makes the camera current: with bUpdateMatrices its matrices, screen vectors
// and the cull planes are derived first; without, only Direction becomes
// Target − Location (not normalised) and the old matrices and planes stay.
// pViewMatrix (may be null) receives the camera's view matrix.  The screen's
// projection is marked stale.  Answers true.
bool QFCamera_SetCurrent(msmatrix* pViewMatrix, qfcamera* pCamera);
// The camera axes, the view and projection matrices and the screen vectors.
void QFCamera_UpdateMatrices(qfcamera* pCamera);

// pC = the current camera's view matrix × pW.
void QFCamera_WorldToCamera(const qfvector* pW, qfvector* pC);
// Projects a camera-space point through the current camera into 2D units:
// pS = (x, y, projected depth); pInverseW (may be null) receives −1 / the
// point's distance in front of the camera.  With the console at 16:9 and the
// squash on, the x span is the display width × 4/3 centred on x = 320.
void QFCamera_CameraToScreen(const qfvector* pC, qfvector* pS, float* pInverseW);
// QFCamera_CameraToScreen of the current camera's view matrix × pW.
void QFCamera_WorldToScreen(const qfvector* pW, qfvector* pS, float* pInverseW);

// Switches the hardware fog: on (linear, with the camera's colour, range and
// planes) only while it is off, off only while it is on; a fog already on
// keeps the colour and range it was set with.
void QFCamera_ActivateFog(const qfcamera* pCamera, bool bOn);

// Parts of QFCamera_UpdateMatrices: the projection (the console's
// perspective with the view axis moved to ScreenCentre) and the near-plane
// screen vectors.
void MSCamera_BuildProjectionMatrix(qfcamera* pCamera);
void MSCamera_SetupScreenVectors(qfcamera* pCamera);
// The display size in pixels that the screen vectors span: the screen
// record's (QFScreen/MSScreenRecord.h), taken as 1 while the screen is not set
// up, so that the vectors and the cull planes built from them stay finite.
int32_t MSCamera_GetDisplayWidth();
int32_t MSCamera_GetDisplayHeight();
