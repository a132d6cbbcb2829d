// Placeholder of the camera's set-up and projections until the camera module
// exists: nothing is derived or made current, and every point projects to
// the 2D origin with an inverse depth of 0 (not in front of the camera).
#include "QFCamera/QFCamera.h"

void QFCamera_Initialise(qfcamera*) {}

bool QFCamera_SetCurrent(msmatrix*, qfcamera*) { return true; }

void QFCamera_WorldToCamera(qfvector* pW, qfvector* pC) { *pC = *pW; }

void QFCamera_CameraToScreen(qfvector*, qfvector* pS, float* pInverseW) {
  *pS = qfvector(0.0f, 0.0f, 0.0f);
  *pInverseW = 0.0f;
}

void QFCamera_WorldToScreen(qfvector*, qfvector* pS, float* pInverseW) {
  *pS = qfvector(0.0f, 0.0f, 0.0f);
  *pInverseW = 0.0f;
}
