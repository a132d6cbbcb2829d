// Cameras for drawing tests, made current through the camera module.
#pragma once

#include "QFCamera/QFCamera.h"
#include "QFMaths/QFVector.h"

// Makes a default camera (QFCamera_Initialise) current, placed at Location
// looking at Target with the up hint Up; answers its view matrix.
msmatrix TestCamera_MakeCurrent(const qfvector& Location, const qfvector& Target, const qfvector& Up);
// A camera whose view matrix is the identity: at the origin looking along −Z
// with +Y up.
void TestCamera_MakeIdentityCurrent();
