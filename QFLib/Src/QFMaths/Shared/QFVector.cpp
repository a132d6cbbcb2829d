// Vector functions of the engine's maths.
#include "QFMaths/QFVector.h"

namespace {
// One Newton step on the reciprocal-square-root estimate of L2 (> 0): the
// estimate comes from the host's square root, the step is the engine's own.
float RefinedRecipSqrt(float L2) {
  // L2 must be above 0, or the division gives infinity. For L2 = 4 the estimate is 0.5, and the
  // step gives 0.5 · 0.5 · (3 - 1) = 0.5: an exact estimate is left as it is.
  const float e = 1.0f / std::sqrt(L2);
  return e * 0.5f * (3.0f - e * e * L2);
}
}  // namespace

qfvector* QFVector_Add(qfvector* pA, const qfvector* pB, const qfvector* pC) {
  pA->X = pB->X + pC->X;
  pA->Y = pB->Y + pC->Y;
  pA->Z = pB->Z + pC->Z;
  return pA;
}

qfvector* QFVector_Sub(qfvector* pA, const qfvector* pB, const qfvector* pC) {
  pA->X = pB->X - pC->X;
  pA->Y = pB->Y - pC->Y;
  pA->Z = pB->Z - pC->Z;
  return pA;
}

qfvector* QFVector_Scale(qfvector* pA, const qfvector* pB, float S) {
  pA->X = pB->X * S;
  pA->Y = pB->Y * S;
  pA->Z = pB->Z * S;
  return pA;
}

// Copies the three coordinates only; pad is left alone.
qfvector* QFVector_Copy(qfvector* pA, const qfvector* pB) {
  pA->X = pB->X;
  pA->Y = pB->Y;
  pA->Z = pB->Z;
  return pA;
}

qfvector* QFVector_Set(qfvector* pV, float X, float Y, float Z) {
  pV->X = X;
  pV->Y = Y;
  pV->Z = Z;
  return pV;
}

qfvector* QFVector_Neg(qfvector* pA) {
  pA->X = -pA->X;
  pA->Y = -pA->Y;
  pA->Z = -pA->Z;
  return pA;
}

float QFVector_Dot(const qfvector* pA, const qfvector* pB) { return pA->X * pB->X + pA->Y * pB->Y + pA->Z * pB->Z; }

// Computed in locals first, so pA may be pB or pC.
qfvector* QFVector_Cross(qfvector* pA, const qfvector* pB, const qfvector* pC) {
  const float x = pB->Y * pC->Z - pB->Z * pC->Y;
  const float y = pB->Z * pC->X - pB->X * pC->Z;
  const float z = pB->X * pC->Y - pB->Y * pC->X;
  pA->X = x;
  pA->Y = y;
  pA->Z = z;
  return pA;
}

// An exact comparison with no tolerance: 0 and -0 are equal, and a NaN makes the result false.
bool QFVector_IsEqual(const qfvector* pA, const qfvector* pB) {
  return pA->X == pB->X && pA->Y == pB->Y && pA->Z == pB->Z;
}

float QFVector_LengthSquared(const qfvector* pV) { return pV->X * pV->X + pV->Y * pV->Y + pV->Z * pV->Z; }

// Uses L2 · (1 / √L2) = √L2. The zero test is needed because the reciprocal would be infinite.
float QFVector_Length(const qfvector* pV) {
  const float L2 = QFVector_LengthSquared(pV);
  if (L2 == 0.0f) return 0.0f;
  return L2 * RefinedRecipSqrt(L2);
}

// Scales the vector to length 1 and returns its old length. (3, 0, 4) has L2 = 25 and e = 0.2, so
// it becomes (0.6, 0, 0.8) and 5 is returned. A zero vector is left unchanged.
float QFVector_NormaliseLength(qfvector* pV) {
  const float L2 = QFVector_LengthSquared(pV);
  // A vector so short that its squared length underflows to 0 is treated as
  // the zero vector: its reciprocal length would be infinite.
  if (L2 == 0.0f) return 0.0f;
  const float e = RefinedRecipSqrt(L2);
  pV->X *= e;
  pV->Y *= e;
  pV->Z *= e;
  return L2 * e;
}

qfvector* QFVector_Normalise(qfvector* pV) {
  QFVector_NormaliseLength(pV);
  return pV;
}

// Treats the input as a point: each row's dot product plus the translation in column 3. The copies
// allow pA and pB to be the same vector.
qfvector* QFVector_TransformCoord(qfvector* pA, const qfvector* pB, const msmatrix* pC) {
  const float x = pB->X, y = pB->Y, z = pB->Z;
  pA->X = x * pC->m44[0][0] + y * pC->m44[0][1] + z * pC->m44[0][2] + pC->m44[0][3];
  pA->Y = x * pC->m44[1][0] + y * pC->m44[1][1] + z * pC->m44[1][2] + pC->m44[1][3];
  pA->Z = x * pC->m44[2][0] + y * pC->m44[2][1] + z * pC->m44[2][2] + pC->m44[2][3];
  return pA;
}

// For directions: the translation is left out, but a scale in the matrix still changes the length.
qfvector* QFVector_TransformNorm(qfvector* pA, const qfvector* pB, const msmatrix* pC) {
  const float x = pB->X, y = pB->Y, z = pB->Z;
  pA->X = x * pC->m44[0][0] + y * pC->m44[0][1] + z * pC->m44[0][2];
  pA->Y = x * pC->m44[1][0] + y * pC->m44[1][1] + z * pC->m44[1][2];
  pA->Z = x * pC->m44[2][0] + y * pC->m44[2][1] + z * pC->m44[2][2];
  return pA;
}
