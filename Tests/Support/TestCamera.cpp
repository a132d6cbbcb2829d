/*
 * Fills in a default camera's place, target and up hint, then has the camera module make it
 * current and hand back the view matrix.
 */
#include "Support/TestCamera.h"

msmatrix TestCamera_MakeCurrent(const qfvector& Location, const qfvector& Target, const qfvector& Up) {
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  Camera.Location = Location;
  Camera.Target = Target;
  Camera.Up = Up;
  msmatrix View;
  QFCamera_SetCurrent(&View, &Camera);
  return View;
}

void TestCamera_MakeIdentityCurrent() {
  TestCamera_MakeCurrent(qfvector(0.0f, 0.0f, 0.0f), qfvector(0.0f, 0.0f, -1.0f), qfvector(0.0f, 1.0f, 0.0f));
}
