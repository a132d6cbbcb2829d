// The engine's quaternion (X, Y, Z vector part, W scalar part).
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

struct qfquat {
  float X, Y, Z, W;
};
static_assert(sizeof(qfquat) == 16, "qfquat is four floats");

void QFQuat_Initialise();
qfquat* QFQuat_Identity(qfquat* pQ);
// P = A·B (Hamilton product): rotating by P rotates by B first, then by A.
qfquat* QFQuat_Multiply(const qfquat* pA, const qfquat* pB, qfquat* pP);
// P = A·(B, 0)·A*: the vector B rotated by A; the product's W goes to P's
// fourth float.
qfvector* QFQuat_Multiply(const qfquat* pA, const qfvector* pB, qfvector* pP);
// C = (-X, -Y, -Z, W).
qfquat* QFQuat_Conjugate(const qfquat* pQ, qfquat* pC);
// The rotation rows of M from Q (translation 0, the fourth row left alone) /
// the unit quaternion of M's rotation rows.
msmatrix* QFQuat_CreateMatrix(const qfquat* pQ, msmatrix* pM);
qfquat* QFQuat_CreateQuat(const msmatrix* pM, qfquat* pQ);
// Spherical linear interpolation from pFrom (t = 0) to pTo (t = 1).
qfquat* QFQuat_Interpolate(const qfquat* pFrom, const qfquat* pTo, float t, qfquat* pRes);
// The rotation by fRadians about vAxis; normalises the caller's axis in place.
qfquat* QFQuat_Set(qfquat* pQuat, qfvector* pAxis, float fRadians);
// The quaternion whose matrix (QFQuat_CreateMatrix) is the one that
// QFMatrix_CreateIR builds from (-X, -Y, -Z).
qfquat* QFQuat_EulerToQuat(qfquat* pQ, int32_t X, int32_t Y, int32_t Z);
