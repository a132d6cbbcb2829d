// Fake of the camera's set-up and projections (links in place of
// QFLib/Src/QFCamera/Shared/QFCameraPlaceholder.cpp and
// QFCameraProjectionPlaceholder.cpp): a camera module on the CPU only, with
// the camera's arithmetic (defaults, view and perspective matrices, screen
// vectors, projections to the 2D frame) and a 4:3 console, for tests of code
// that projects through the current camera.
//
//   __QFScreen.Width = 640;
//   __QFScreen.Height = 480;
//   qfcamera Camera;
//   QFCamera_Initialise(&Camera);
//   QFCamera_SetCurrent(nullptr, &Camera);
//   QFCamera_WorldToScreen(&vWorld, &vScreen, &InverseW);
//
// The screen rectangle comes from QF2D_GetScreenRect (the 2D layer or its
// placeholder).  Nothing here draws, culls or sets fog.
#pragma once

#include "QFCamera/QFCamera.h"
