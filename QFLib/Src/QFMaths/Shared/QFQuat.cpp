// Quaternion functions of the engine's maths; products, conversions and
// interpolation go to the console's matrix library.
#include "QFMaths/QFQuat.h"

#include <cmath>

#include "Platform/MTX.h"
#include "QFMaths/QFTrig.h"

namespace {
Quaternion ToMTX(const qfquat* pQ) { return Quaternion{pQ->X, pQ->Y, pQ->Z, pQ->W}; }
qfquat* FromMTX(const Quaternion& q, qfquat* pQ) {
  pQ->X = q.x;
  pQ->Y = q.y;
  pQ->Z = q.z;
  pQ->W = q.w;
  return pQ;
}
}  // namespace

void QFQuat_Initialise() {}

qfquat* QFQuat_Identity(qfquat* pQ) {
  pQ->X = 0.0f;
  pQ->Y = 0.0f;
  pQ->Z = 0.0f;
  pQ->W = 1.0f;
  return pQ;
}

// Both operands are copied first, so pP may be pA or pB.
qfquat* QFQuat_Multiply(const qfquat* pA, const qfquat* pB, qfquat* pP) {
  const Quaternion a = ToMTX(pA), b = ToMTX(pB);
  Quaternion p;
  PSQUATMultiply(&a, &b, &p);
  return FromMTX(p, pP);
}

// Rotates the vector as q·v·conj(q), with v as a quaternion of W 0. The conjugate equals the
// inverse only for a unit quaternion; any other length scales the result by its square.
qfvector* QFQuat_Multiply(const qfquat* pA, const qfvector* pB, qfvector* pP) {
  const Quaternion a = ToMTX(pA);
  const Quaternion conj{-a.x, -a.y, -a.z, a.w};
  const Quaternion v{pB->X, pB->Y, pB->Z, 0.0f};
  Quaternion t, r;
  PSQUATMultiply(&a, &v, &t);
  PSQUATMultiply(&t, &conj, &r);
  pP->X = r.x;
  pP->Y = r.y;
  pP->Z = r.z;
  pP->pad = r.w;
  return pP;
}

qfquat* QFQuat_Conjugate(const qfquat* pQ, qfquat* pC) {
  pC->X = -pQ->X;
  pC->Y = -pQ->Y;
  pC->Z = -pQ->Z;
  pC->W = pQ->W;
  return pC;
}

msmatrix* QFQuat_CreateMatrix(const qfquat* pQ, msmatrix* pM) {
  const Quaternion q = ToMTX(pQ);
  PSMTXQuat(pM->m, &q);
  return pM;
}

qfquat* QFQuat_CreateQuat(const msmatrix* pM, qfquat* pQ) {
  Quaternion q;
  C_QUATMtx(&q, pM->m);
  return FromMTX(q, pQ);
}

qfquat* QFQuat_Interpolate(const qfquat* pFrom, const qfquat* pTo, float t, qfquat* pRes) {
  const Quaternion a = ToMTX(pFrom), b = ToMTX(pTo);
  Quaternion r;
  C_QUATSlerp(&a, &b, &r, t);
  return FromMTX(r, pRes);
}

// Normalises the caller's axis in place, so pAxis is changed. A zero axis stays zero and leaves
// only W, the cosine of the half angle.
qfquat* QFQuat_Set(qfquat* pQuat, qfvector* pAxis, float fRadians) {
  QFVector_Normalise(pAxis);
  const float s = std::sin(fRadians * 0.5f);
  pQuat->X = pAxis->X * s;
  pQuat->Y = pAxis->Y * s;
  pQuat->Z = pAxis->Z * s;
  pQuat->W = std::cos(fRadians * 0.5f);
  return pQuat;
}

// Angles are in table units. X = 2048, half a turn, gives a half angle of 1024 and so W = 0, X =
// -1: the vector part is negated here. A full turn of 4096 gives W = -1, which is the same
// rotation as the identity.
qfquat* QFQuat_EulerToQuat(qfquat* pQ, int32_t X, int32_t Y, int32_t Z) {
  // Half angles round toward zero (C++ division), then wrap to the table.
  const int32_t hx = (X / 2) & QFTRIG_MASK, hy = (Y / 2) & QFTRIG_MASK, hz = (Z / 2) & QFTRIG_MASK;
  const float sx = QFTrig_Sin(hx), cx = QFTrig_Cos(hx);
  const float sy = QFTrig_Sin(hy), cy = QFTrig_Cos(hy);
  const float sz = QFTrig_Sin(hz), cz = QFTrig_Cos(hz);
  pQ->W = cx * cy * cz - sx * sy * sz;
  pQ->X = -(sx * cy * cz + cx * sy * sz);
  pQ->Y = -(cx * sy * cz - sx * cy * sz);
  pQ->Z = -(cx * cy * sz + sx * sy * cz);
  return pQ;
}
