// Angles, random numbers, vectors, matrices and quaternions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "QFMaths/QFMaths.h"
#include "Support/AssertRecorder.h"

namespace {

// Checks the maths library against exact values, computed references and identities such as a
// matrix times its inverse. Angles are table units, 4096 to a full turn, so 1024 is a quarter
// turn. The trigonometry, matrix and quaternion suites are aliases of one fixture, which builds
// the shared gQFTrig tables before each test. The random, algebra and vector suites are plain
// tests and run without that set-up. The random tests set the generator's global seed before
// drawing, so they do not depend on test order.
class MathsTest : public ::testing::Test {
 protected:
  void SetUp() override { QFTrig_Initialise(); }
};

// The exact angle of a point in table units, 0 <= a < 4,096.
double ExactAngle(double Y, double X) {
  double a = std::atan2(Y, X) * 4096.0 / (2.0 * M_PI);
  // atan2 answers -pi to pi, so the lower half turn comes out negative: (-1, 0) gives -1024, which
  // becomes 3072.
  if (a < 0.0) a += 4096.0;
  return a;
}

// W is not compared, so callers check pad themselves. A tolerance of zero demands equal values.
void ExpectPoint(const qfvector& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.X, x, tol);
  EXPECT_NEAR(v.Y, y, tol);
  EXPECT_NEAR(v.Z, z, tol);
}

// Compares the three rows that hold rotation and translation; the fourth row, floats 12 to 15, is
// left out.
void ExpectRowsNear(const msmatrix& a, const msmatrix& b, float tol) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a[i], b[i], tol) << "float " << i;
}

}  // namespace

using MathsTrig = MathsTest;

TEST_F(MathsTrig, TablesHoldExactQuarterTurns) {
  EXPECT_EQ(QFTrig_Sin(1024), 1.0f);
  EXPECT_EQ(QFTrig_Sin(2048), 0.0f) << "snapped to zero";
  EXPECT_EQ(QFTrig_Cos(1024), 0.0f);
  EXPECT_EQ(QFTrig_Cos(0), 1.0f);
  // -1024 & 4095 is 3072, three quarters of a turn.
  EXPECT_EQ(QFTrig_Sin(-1024), -1.0f) << "an index is the angle's low 12 bits";
  EXPECT_EQ(gQFTrig.pATan2Table[2048], 512);
  EXPECT_EQ(gQFTrig.pATan2Table[0], 0);
  // Cosine is sine a quarter turn ahead, so both share storage: cosine entry 4095 is sine entry
  // 5119, and the sine table must run on past one full turn.
  EXPECT_EQ(gQFTrig.pCosTable, gQFTrig.pSinTable + 1024);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(gQFTrig.pSinTable) % 16, 0u) << "claimed 16-byte aligned";
}

TEST_F(MathsTrig, ATan2Quadrants) {
  // Arguments go y first, as in std::atan2. The cases cover the four diagonals, the half axes and
  // the origin, which answers 0; negative y gives 2048 to 4096, not a negative angle.
  struct {
    float y, x;
    int32_t angle;
  } const cases[] = {
      {1, 1, 512},   {0, 0, 0},     {1, -1, 1536}, {-1, -1, 2560}, {-1, 1, 3584},
      {5, 0, 1024},  {-5, 0, 3072}, {0, 3, 0},     {0, -3, 2048},
  };
  for (const auto& c : cases) EXPECT_EQ(QFTrig_ATan2(c.y, c.x), c.angle) << c.y << ", " << c.x;
}

TEST_F(MathsTrig, ATan2IsWithinAUnitOverRandomPoints) {
  // A fixed seed repeats the same points on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-1000.0f, 1000.0f);
  for (int i = 0; i < 20000; ++i) {
    const float y = d(rng), x = d(rng);
    const int32_t a = QFTrig_ATan2(y, x);
    ASSERT_GE(a, 0);
    ASSERT_LT(a, 4096);
    // Whole units: the table and its index both truncate, so the result may
    // lie just over a unit from the real angle but never a unit from its
    // nearest whole angle.
    int32_t diff = std::abs(a - static_cast<int32_t>(std::lround(ExactAngle(y, x))) % 4096);
    // Distance is measured round the circle: 4095 against 0 differs by 4095 one way but by 1 the
    // other.
    if (diff > 2048) diff = 4096 - diff;
    ASSERT_LE(diff, 1) << y << ", " << x;
  }
}

TEST_F(MathsTrig, ATan2OfNonFiniteInputsStaysInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Besides NaN and the infinities, the large and tiny values make a ratio of y to x overflow or
  // underflow.
  const float values[] = {nan, inf, -inf, 0.0f, -0.0f, 1.0f, -1.0f, 3e38f, -3e38f, 1e-38f};
  for (float y : values)
    for (float x : values) {
      const int32_t a = QFTrig_ATan2(y, x);
      EXPECT_GE(a, 0);
      EXPECT_LT(a, 4096);
    }
  EXPECT_EQ(QFTrig_ATan2(inf, 1.0f), 1024);
  EXPECT_EQ(QFTrig_ATan2(1.0f, inf), 0);
}

TEST(MathsRandom, SequenceAndZeroModulus) {
  QFAlgebra_SetRand(0);
  // From seed 0 the step yields 1079528463; its remainder by 131071 is 27707, and 27707 % 100 is
  // 7.
  EXPECT_EQ(QFAlgebra_Rnd(100), 7u);
  EXPECT_EQ(QFAlgebra_GetRand(), 1079528463u);
  EXPECT_EQ(QFAlgebra_Rnd(0), 0u);
  EXPECT_EQ(QFAlgebra_GetRand(), 1079528463u) << "a zero modulus does not move the seed";
  // The next step wraps modulo 2^32.
  const uint32_t next = 1079528463u * 1103515245u + 1079528463u;
  EXPECT_EQ(QFAlgebra_Rnd(1000), (next % 131071u) % 1000u);
  EXPECT_EQ(QFAlgebra_GetRand(), next);
}

TEST(MathsRandom, FloatsStayBelowTheirMaximum) {
  QFAlgebra_SetRand(12345);
  for (int i = 0; i < 10000; ++i) {
    const float f = QFAlgebra_RndF(3.0f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 3.0f);
  }
  QFAlgebra_SetRand(0);
  // The same first step leaves the remainder 27707, and a maximum equal to the divisor 131071
  // shows it unscaled.
  EXPECT_FLOAT_EQ(QFAlgebra_RndF(131071.0f), 27707.0f);
}

TEST(MathsAlgebra, HelpersOnEachType) {
  EXPECT_EQ(QFAlgebra_Min(-3, 2), -3);
  // 4000000000 is negative as a signed 32-bit value, so a signed comparison would pick 3.
  EXPECT_EQ(QFAlgebra_Max(3u, 4000000000u), 4000000000u);
  EXPECT_EQ(QFAlgebra_MinMax(15, 0, 10), 10);
  EXPECT_FLOAT_EQ(QFAlgebra_MinMax(-0.5f, 0.0f, 1.0f), 0.0f);
  // The positive counterpart does not fit in 32 bits, so the result stays negative; callers cannot
  // assume Abs is at least 0.
  EXPECT_EQ(QFAlgebra_Abs(INT32_MIN), INT32_MIN);
  EXPECT_EQ(QFAlgebra_Abs(-7), 7);
  // 4,900,000,000 wraps to 605,032,704. The expected value is multiplied unsigned because signed
  // overflow is undefined.
  EXPECT_EQ(QFAlgebra_Sqr(-70000), static_cast<int32_t>(70000u * 70000u));
  // The test is on magnitude, with 0.001 itself already outside.
  EXPECT_TRUE(QFAlgebra_IsZero(0.0009f));
  EXPECT_FALSE(QFAlgebra_IsZero(-0.001f));
  EXPECT_FLOAT_EQ(QFAlgebra_SqrRootF(16.0f), 4.0f);
  EXPECT_EQ(QFAlgebra_SqrRootF(0.0f), 0.0f);
}

TEST(MathsVector, NormaliseLengthKeepsW) {
  qfvector v(3.0f, 4.0f, 0.0f, 7.0f);
  EXPECT_NEAR(QFVector_NormaliseLength(&v), 5.0f, 1e-5f);
  ExpectPoint(v, 0.6f, 0.8f, 0.0f);
  EXPECT_EQ(v.pad, 7.0f);

  qfvector zero(0.0f, 0.0f, 0.0f, 2.0f);
  EXPECT_EQ(QFVector_NormaliseLength(&zero), 0.0f);
  ExpectPoint(zero, 0.0f, 0.0f, 0.0f, 0.0f);
  qfvector tiny(1e-30f, 0.0f, 0.0f, 0.0f);  // its squared length underflows
  // 1e-60 is below the smallest float, so the vector counts as zero length and must not be divided
  // by it.
  EXPECT_EQ(QFVector_NormaliseLength(&tiny), 0.0f);
  EXPECT_FALSE(std::isnan(tiny.X));
  // v is still the unit vector from above; its W of 7 must not enter the length.
  EXPECT_NEAR(QFVector_Length(&v), 1.0f, 1e-6f);
}

TEST(MathsVector, NormalisedOfZeroAsserts) {
  // Must be alive before the call below, so that the assert is recorded.
  AssertRecorder Asserts;
  const qfvector n = qfvector(0.0f, 0.0f, 0.0f, 5.0f).Normalised();
  EXPECT_EQ(n.X, 0.0f);
  EXPECT_EQ(n.Y, 0.0f);
  EXPECT_EQ(n.Z, 0.0f);
  EXPECT_EQ(n.pad, 0.0f);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("Normalizing a zero vector")) << Asserts.Describe();
#else
  EXPECT_EQ(Asserts.Count(), 0);
#endif
  const qfvector u = qfvector(0.0f, 2.0f, 0.0f, 9.0f).Normalised();
  ExpectPoint(u, 0.0f, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(u.pad, 0.0f);
}

TEST(MathsVector, OperatorsSetWOnlyForNewVectors) {
  qfvector a(1.0f, 2.0f, 3.0f, 9.0f);
  const qfvector b(1.0f, 1.0f, 1.0f, 5.0f);
  a += b;
  // Adding W as well would give 14.
  EXPECT_EQ(a.pad, 9.0f);
  ExpectPoint(a, 2.0f, 3.0f, 4.0f, 0.0f);
  const qfvector c = a - b;
  // A new vector starts with W at 0; subtracting would have given 4.
  EXPECT_EQ(c.pad, 0.0f);
  const qfvector d = 2.0f * b;
  ExpectPoint(d, 2.0f, 2.0f, 2.0f, 0.0f);
  qfvector cross;
  const qfvector x(1, 0, 0), y(0, 1, 0);
  QFVector_Cross(&cross, &x, &y);
  ExpectPoint(cross, 0.0f, 0.0f, 1.0f, 0.0f);
  ExpectPoint(x.Cross(y), 0.0f, 0.0f, 1.0f, 0.0f);
}

using MathsMatrix = MathsTest;

TEST_F(MathsMatrix, RotationAboutZTurnsXIntoY) {
  msmatrix M;
  QFMatrix_CreateIR(&M, 0, 0, 1024);
  qfvector p(1.0f, 0.0f, 0.0f), r;
  QFVector_TransformCoord(&r, &p, &M);
  ExpectPoint(r, 0.0f, 1.0f, 0.0f);
  EXPECT_EQ(M[12], 0.0f);
  EXPECT_EQ(M[15], 1.0f);
  // The named elements of the row-vector form sit at float 4·C + R.
  EXPECT_EQ(&M.mat.m10, &M.m44[0][1]);
  EXPECT_EQ(&M.mat.X, &M.m44[0][3]);
  EXPECT_EQ(&M.mat.m01, &M.m44[1][0]);
}

TEST_F(MathsMatrix, CopyLeavesTheFourthRow) {
  msmatrix src, dst;
  for (int i = 0; i < 16; ++i) {
    src[i] = float(i);
    // The marker value shows which floats the copy wrote.
    dst[i] = -1.0f;
  }
  QFMatrix_Copy(&dst, &src);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(dst[i], float(i));
  for (int i = 12; i < 16; ++i) EXPECT_EQ(dst[i], -1.0f);
}

TEST_F(MathsMatrix, IRSTScalesRowsAfterRotation) {
  msmatrix M, R;
  QFMatrix_CreateIRST(&M, 100, 200, 300, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
  QFMatrix_CreateIR(&R, 100, 200, 300);
  for (int c = 0; c < 3; ++c) {
    // Different factors for each row expose a swapped axis or a scale applied to columns.
    EXPECT_FLOAT_EQ(M.m44[0][c], R.m44[0][c] * 2.0f);
    EXPECT_FLOAT_EQ(M.m44[1][c], R.m44[1][c] * 3.0f);
    EXPECT_FLOAT_EQ(M.m44[2][c], R.m44[2][c] * 4.0f);
  }
  EXPECT_EQ(M.mat.X, 5.0f);
  EXPECT_EQ(M.mat.Y, 6.0f);
  EXPECT_EQ(M.mat.Z, 7.0f);
}

TEST_F(MathsMatrix, MultiplyOrderAndInverse) {
  msmatrix T, R, M, L;
  QFMatrix_CreateIT(&T, 10.0f, 0.0f, 0.0f);
  QFMatrix_CreateIR(&R, 0, 0, 1024);
  QFMatrix_Multiply(&M, &T, &R);  // R first, then T
  qfvector p(1.0f, 0.0f, 0.0f), r;
  QFVector_TransformCoord(&r, &p, &M);
  // R takes (1, 0, 0) to (0, 1, 0), then T adds 10 to X. The other order would give (0, 11, 0).
  ExpectPoint(r, 10.0f, 1.0f, 0.0f);
  QFMatrix_MultiplyLogicalOrder(&L, &R, &T);  // the same product in reading order
  ExpectRowsNear(L, M, 0.0f);

  msmatrix A, Inv, P;
  QFMatrix_CreateIRST(&A, 300, 1200, 2900, 2.0f, 0.5f, 3.0f, 4.0f, -5.0f, 6.0f);
  QFMatrix_Invert(&Inv, &A);
  QFMatrix_Multiply(&P, &A, &Inv);
  ExpectRowsNear(P, *QFMatrix_GetUnity(), 1e-5f);
  // A is overwritten here, so its original transform is gone afterwards.
  QFMatrix_Multiply(&A, &A, &Inv);  // the result may be an operand
  ExpectRowsNear(A, *QFMatrix_GetUnity(), 1e-5f);

  msmatrix Singular, Dst;
  // A zero Y scale makes the determinant 0, so no inverse exists.
  QFMatrix_CreateIS(&Singular, 1.0f, 0.0f, 1.0f);
  for (int i = 0; i < 16; ++i) Dst[i] = 42.0f;
  QFMatrix_Invert(&Dst, &Singular);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Dst[i], 42.0f) << "a singular matrix leaves the destination";
}

TEST_F(MathsMatrix, QFToMSTransposes) {
  qfmatrix q;
  float v[16];
  // Sixteen different values, so an element landing in the wrong place cannot match by chance.
  for (int i = 0; i < 16; ++i) v[i] = float(i + 1);
  std::memcpy(&q, v, sizeof(q));
  msmatrix M;
  QFMatrix_QFToMS(&M, &q);
  EXPECT_EQ(M.mat.m10, q.M10);
  EXPECT_EQ(M.mat.X, q.M30);
  EXPECT_EQ(M.mat.Z, q.M32);
  EXPECT_EQ(M.mat.m03, q.M03);
  EXPECT_EQ(M.mat.W, q.M33);
}

using MathsQuat = MathsTest;

TEST_F(MathsQuat, EulerToQuatMatchesNegatedRotation) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> d(-10000, 10000);
  for (int i = 0; i < 500; ++i) {
    const int32_t x = d(rng) & ~1, y = d(rng) & ~1, z = d(rng) & ~1;  // even: halves are exact
    qfquat q;
    msmatrix FromQuat, FromAngles;
    QFQuat_CreateMatrix(QFQuat_EulerToQuat(&q, x, y, z), &FromQuat);
    // The quaternion turns the opposite way to the matrix built from the same angles, hence the
    // negated arguments.
    QFMatrix_CreateIR(&FromAngles, -x, -y, -z);
    ExpectRowsNear(FromQuat, FromAngles, 2e-5f);
  }
  // Half angles round toward zero: half of -3 is -1, not -2.
  qfquat q;
  QFQuat_EulerToQuat(&q, -3, 0, 0);
  // With y and z at 0 their half-angle sines are 0 and cosines 1, leaving the X half angle alone
  // in X and W.
  EXPECT_EQ(q.X, -QFTrig_Sin(-1));
  EXPECT_EQ(q.W, QFTrig_Cos(-1));
}

TEST_F(MathsQuat, RotationConversionsAndInterpolation) {
  qfquat q, back, conj, r;
  // Length 2 on purpose, to show that Set normalises it in place.
  qfvector axis(0.0f, 0.0f, 2.0f);
  QFQuat_Set(&q, &axis, float(M_PI / 2));
  ExpectPoint(axis, 0.0f, 0.0f, 1.0f, 0.0f);  // the caller's axis is normalised

  qfvector p(1.0f, 0.0f, 0.0f), rotated;
  QFQuat_Multiply(&q, &p, &rotated);
  ExpectPoint(rotated, 0.0f, 1.0f, 0.0f);
  EXPECT_NEAR(rotated.pad, 0.0f, 1e-6f);

  msmatrix M;
  QFQuat_CreateMatrix(&q, &M);
  qfvector viaM;
  QFVector_TransformCoord(&viaM, &p, &M);
  ExpectPoint(viaM, 0.0f, 1.0f, 0.0f);
  QFQuat_CreateQuat(&M, &back);
  // q and -q are the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::fabs(back.X * q.X + back.Y * q.Y + back.Z * q.Z + back.W * q.W), 1.0f, 1e-5f);

  QFQuat_Conjugate(&q, &conj);
  QFQuat_Multiply(&q, &conj, &r);
  // For a unit quaternion the conjugate is the inverse, so the product is the identity.
  EXPECT_NEAR(r.W, 1.0f, 1e-6f);

  qfquat id, half;
  QFQuat_Identity(&id);
  // Halfway from no turn to 90 degrees is 45 degrees, which takes +X to equal parts of X and Y.
  QFQuat_Interpolate(&id, &q, 0.5f, &half);
  QFQuat_Multiply(&half, &p, &rotated);
  ExpectPoint(rotated, float(M_SQRT1_2), float(M_SQRT1_2), 0.0f);

  // A rotation about X, then about Y: the product applies its right operand first.
  qfquat qx, qy, qyx;
  qfvector ax(1, 0, 0), ay(0, 1, 0);
  QFQuat_Set(&qx, &ax, float(M_PI / 2));
  QFQuat_Set(&qy, &ay, float(M_PI / 2));
  QFQuat_Multiply(&qy, &qx, &qyx);
  qfvector pz(0, 1, 0);
  // Applied the other way round, +Y would stay put about Y and then end at +Z.
  QFQuat_Multiply(&qyx, &pz, &rotated);  // +Y -> +Z (about X) -> +X (about Y)
  ExpectPoint(rotated, 1.0f, 0.0f, 0.0f);
}
