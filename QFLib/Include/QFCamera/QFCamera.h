// The engine's camera.
//
// The camera record keeps its derived matrices in `MSCamera`; the pixel
// pipeline and the hardware lights read the current camera's view matrix
// (world to camera space: points as column vectors, translation in the last
// column).
#pragma once

#include "QFMaths/QFMatrix.h"

struct tMSCamera {
  msmatrix ViewMatrix;
  msmatrix ProjMatrix;
  msmatrix CullViewMatrix;
  msmatrix CullProjMatrix;
};

struct qfcamera {
  tMSCamera MSCamera;
};

// The current camera: a copy made when the camera was made current.
qfcamera* QFCamera_GetCurrent();
