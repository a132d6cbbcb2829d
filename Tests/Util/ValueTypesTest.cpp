// The game's value types: pvector, pvector2d, pquat, pmatrix and the
// constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFQuat.h"
#include "Util/ValueTypes.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TOLERANCE = 1e-6f;

// Compares X, Y and Z only. The fourth word, pad, is left out, so the tests that care about it
// check it themselves.
void ExpectVector(const qfvector& v, float x, float y, float z, float Tolerance = TOLERANCE) {
  EXPECT_NEAR(v.X, x, Tolerance);
  EXPECT_NEAR(v.Y, y, Tolerance);
  EXPECT_NEAR(v.Z, z, Tolerance);
}

float QuatLength(const qfquat& q) { return std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W); }

// A rotation by Angle about Axis, then a move by Move.
pmatrix RotationAndTranslation(const pvector& Axis, float Angle, const pvector& Move) {
  pmatrix m(true);
  pquat q;
  q.Set(Axis, Angle);
  QFQuat_CreateMatrix(&q, &m);
  // The move goes in last, so writing the rotation into the matrix cannot overwrite it.
  m.SetCol(3, Move);
  return m;
}

// Rotate works in place; taking v by value leaves the caller's vector as it was and lets the
// result be used inside an expression.
pvector Rotated(pvector v, const pquat& q) {
  v.Rotate(q);
  return v;
}

// The fourth word survives only when a pvector is built from another pvector or from a pointer.
// Building from a qfvector reference, any of the assignments and the operators give 0 instead, so
// swapping one form for another in engine code can change pad without touching X, Y or Z.
TEST(GameValue, TheFourthWordIsCopiedOnlyByTheCopyAndPointerConstructors) {
  const qfvector Source(1.0f, 2.0f, 3.0f, 5.0f);
  const pvector FromReference(Source);
  const pvector FromPointer(&Source);
  pvector Assigned(7.0f, 7.0f, 7.0f);
  // Set to something other than 0, so the 0 expected later has to come from the assignment.
  // AssignedFrom2D starts with 5 from its pointer for the same reason.
  Assigned.pad = 9.0f;
  Assigned = Source;
  const pvector WithFive(&Source);
  const pvector Copied(WithFive);
  pvector AssignedFromPvector;
  AssignedFromPvector = WithFive;
  pvector AssignedFrom2D(&Source);
  AssignedFrom2D = pvector2d(4.0f, 6.0f);

  struct tCase {
    const char* m_pName;
    // A reference, so pad is read from the vector under test and not from a copy, whose own
    // construction would take part in the result.
    const pvector& m_Vector;
    float m_Pad;
  };
  const tCase Cases[] = {
      {"built from a qfvector reference", FromReference, 0.0f},
      {"assigned from a qfvector", Assigned, 0.0f},
      {"built from a qfvector pointer", FromPointer, 5.0f},
      {"copied from a pvector", Copied, 5.0f},
      {"assigned from a pvector", AssignedFromPvector, 0.0f},
      {"assigned from a pvector2d", AssignedFrom2D, 0.0f},
  };
  for (const tCase& c : Cases) EXPECT_EQ(c.m_Vector.pad, c.m_Pad) << c.m_pName;
  ExpectVector(Assigned, 1.0f, 2.0f, 3.0f);
  ExpectVector(AssignedFrom2D, 4.0f, 6.0f, 0.0f);
  EXPECT_EQ(pvector().pad, 0.0f);
  EXPECT_EQ((Copied + Copied).pad, 0.0f) << "a new vector has fourth word 0";
  EXPECT_EQ((-Copied).pad, 0.0f);
}

// Between two vectors * is the dot product and ^ the cross product. For a and b the dot is 4 - 10
// + 18 = 12, and the X of the cross is 2 * 6 - 3 * -5 = 27.
TEST(GameValue, VectorArithmetic) {
  const pvector a(1.0f, 2.0f, 3.0f), b(4.0f, -5.0f, 6.0f);
  ExpectVector(a + b, 5.0f, -3.0f, 9.0f);
  ExpectVector(a - b, -3.0f, 7.0f, -3.0f);
  ExpectVector(a * 2.0f, 2.0f, 4.0f, 6.0f);
  ExpectVector(-a, -1.0f, -2.0f, -3.0f);
  EXPECT_FLOAT_EQ(a * b, 12.0f);
  EXPECT_FLOAT_EQ(pvector::Dot(a, b), 12.0f);
  ExpectVector(pvector_x ^ pvector_y, 0.0f, 0.0f, 1.0f);
  ExpectVector(a ^ b, 27.0f, 6.0f, -13.0f);
  pvector c(a);
  c += b;
  c -= pvector(1.0f, 1.0f, 1.0f);
  c *= 0.5f;
  ExpectVector(c, 2.0f, -2.0f, 4.0f);
  c.Reverse();
  ExpectVector(c, -2.0f, 2.0f, -4.0f);
  c.Zero();
  // Compares bytes, so pad has to be 0 as well, and a negative zero left by Reverse would fail
  // although it equals 0.
  EXPECT_EQ(std::memcmp(&c, &pvector_zero, sizeof(c)), 0);
}

TEST(GameValue, LengthsHeadingsAndInterpolation) {
  pvector v(3.0f, 4.0f, 12.0f);
  EXPECT_FLOAT_EQ(v.Magnitude2D(), 5.0f);
  EXPECT_FLOAT_EQ(v.MagnitudeSQR2D(), 25.0f);
  EXPECT_FLOAT_EQ(v.Magnitude(), 13.0f);
  // Normalise returns the length from before the change, here 13. For a zero vector it returns 0
  // and leaves the vector alone, so callers can test the result instead of dividing by it.
  EXPECT_FLOAT_EQ(v.Normalise(), 13.0f);
  EXPECT_NEAR(v.Magnitude(), 1.0f, TOLERANCE);
  pvector Zero;
  EXPECT_EQ(Zero.Normalise(), 0.0f);
  ExpectVector(Zero, 0.0f, 0.0f, 0.0f);

  EXPECT_NEAR(pvector_zero.DirectionTo(pvector(0.0f, 2.0f, 0.0f)), PI / 2.0f, TOLERANCE);
  // The step is (-1, 0), which points along -X and gives pi; the difference of 9 in Z plays no
  // part.
  EXPECT_NEAR(pvector(1.0f, 1.0f, 0.0f).DirectionTo(pvector(0.0f, 1.0f, 9.0f)), PI, TOLERANCE);

  pvector From(0.0f, 4.0f, 8.0f);
  // Changes the vector itself and returns it. A quarter of the way from (0, 4, 8) to (4, 0, 0) is
  // (1, 3, 6).
  pvector& Result = From.InterpTo(pvector(4.0f, 0.0f, 0.0f), 0.25f);
  EXPECT_EQ(&Result, &From);
  ExpectVector(From, 1.0f, 3.0f, 6.0f);

  EXPECT_NEAR(pvector::RadianDiff(pvector(1.0f, 0.0f, 0.0f), pvector(0.0f, 3.0f, 0.0f)), PI / 2.0f, TOLERANCE);
  // The engine's normalisation is close to, not exactly, unit length; the
  // dot is clamped, so opposite directions give no not-a-number.
  EXPECT_NEAR(pvector::RadianDiff(pvector(2.0f, 0.0f, 0.0f), pvector(-5.0f, 0.0f, 0.0f)), PI, 1e-3f);
}

// Three ways to turn about Z must agree in direction and size: RotateByRad, a quaternion, and an
// axis with an angle. A positive angle takes X towards Y, and Z is kept.
TEST(GameValue, RotationsAboutZAgreeWithQuaternions) {
  pvector v(1.0f, 0.0f, 7.0f);
  v.RotateByRad(PI / 2.0f);
  ExpectVector(v, 0.0f, 1.0f, 7.0f);

  for (const float r : {0.3f, -1.2f, 2.5f}) {
    // The copies are made here, before ByRad is turned, so all three start from the same vector.
    // The axis given to ByAxis below has length 3, which must not affect the angle.
    pvector ByRad(2.0f, -1.0f, 4.0f), ByQuat(ByRad), ByAxis(ByRad);
    ByRad.RotateByRad(r);
    pquat q;
    q.Set(pvector_z, r);
    ByQuat.Rotate(q);
    ByAxis.Rotate(pvector(0.0f, 0.0f, 3.0f), r);
    ExpectVector(ByQuat, ByRad.X, ByRad.Y, ByRad.Z, 1e-5f);
    ExpectVector(ByAxis, ByRad.X, ByRad.Y, ByRad.Z, 1e-5f);
  }
}

TEST(GameValue, Quaternions) {
  const pquat Identity(1.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(Identity.W, 1.0f);
  EXPECT_EQ(Identity.X, 0.0f);
  ExpectVector(Rotated(pvector(1.0f, 2.0f, 3.0f), Identity), 1.0f, 2.0f, 3.0f);

  // The constructor takes W first, then X, Y and Z. Four different values show any mix-up of the
  // order.
  const pquat Stored(4.0f, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(Stored.X, 1.0f);
  EXPECT_EQ(Stored.Y, 2.0f);
  EXPECT_EQ(Stored.Z, 3.0f);
  EXPECT_EQ(Stored.W, 4.0f);
  const pquat Conjugate = ~Stored;
  EXPECT_EQ(Conjugate.X, -1.0f);
  EXPECT_EQ(Conjugate.W, 4.0f);

  pquat Quarter;
  const pvector Axis(0.0f, 0.0f, 2.0f);
  Quarter.Set(Axis, PI / 2.0f);
  ExpectVector(Axis, 0.0f, 0.0f, 2.0f);  // the caller's axis is not normalised
  EXPECT_NEAR(QuatLength(Quarter), 1.0f, TOLERANCE);
  // Two quarter turns multiplied make a half turn, which takes X to -X. The axis of length 2 still
  // gave a unit quaternion.
  ExpectVector(Rotated(pvector_x, Quarter * Quarter), -1.0f, 0.0f, 0.0f);

  pquat FromFloats;
  FromFloats.Set(0.0f, 0.0f, 5.0f, PI / 2.0f);
  EXPECT_NEAR(FromFloats.Z, Quarter.Z, TOLERANCE);
  EXPECT_NEAR(FromFloats.W, Quarter.W, TOLERANCE);

  // q ⊗ (v, 0) ⊗ ~q by hand equals Rotate.
  const pvector v(1.0f, 2.0f, 3.0f);
  // The vector enters the product as a quaternion with W 0, and the W of the finished product is 0
  // again, so its X, Y and Z are the turned vector.
  const pquat Product = (Quarter * v) * ~Quarter;
  const pvector Expected = Rotated(v, Quarter);
  EXPECT_NEAR(Product.X, Expected.X, TOLERANCE);
  EXPECT_NEAR(Product.Y, Expected.Y, TOLERANCE);
  EXPECT_NEAR(Product.Z, Expected.Z, TOLERANCE);
  EXPECT_NEAR(Product.W, 0.0f, TOLERANCE);
  const pquat i(0.0f, 1.0f, 0.0f, 0.0f), j(0.0f, 0.0f, 1.0f, 0.0f);
  const pquat k = i * j;  // Hamilton: i j = k
  EXPECT_EQ(k.Z, 1.0f);
  EXPECT_EQ(k.W, 0.0f);
}

// Covers right angles, parallel and opposite directions and a general pair, with lengths other
// than 1. Opposite directions are the special case: their cross product is zero and gives no axis,
// so another perpendicular one has to be found. The pair along (1, 1, 1) tries this away from the
// coordinate axes.
TEST(GameValue, GetRotationTurnsTheFirstDirectionOntoTheSecond) {
  struct tCase {
    pvector m_From, m_To;
  };
  const tCase Cases[] = {
      {pvector(1.0f, 0.0f, 0.0f), pvector(0.0f, 1.0f, 0.0f)},
      {pvector(1.0f, 0.0f, 0.0f), pvector(1.0f, 0.0f, 0.0f)},
      {pvector(1.0f, 0.0f, 0.0f), pvector(-1.0f, 0.0f, 0.0f)},
      {pvector(0.0f, 0.0f, 2.0f), pvector(0.0f, 0.0f, -3.0f)},
      {pvector(1.0f, 1.0f, 1.0f), pvector(-2.0f, -2.0f, -2.0f)},
      {pvector(3.0f, -1.0f, 2.0f), pvector(-1.0f, 4.0f, 0.5f)},
  };
  for (const tCase& c : Cases) {
    const pquat q = pvector::GetRotation(c.m_From, c.m_To);
    EXPECT_NEAR(QuatLength(q), 1.0f, 1e-5f);
    pvector From(c.m_From), To(c.m_To);
    // GetRotation ignores lengths and a rotation keeps them, so both vectors are brought to unit
    // length before they are compared.
    From.Normalise();
    To.Normalise();
    const pvector Turned = Rotated(From, q);
    ExpectVector(Turned, To.X, To.Y, To.Z, 1e-5f);
  }
  const pquat Same = pvector::GetRotation(pvector_x, pvector(4.0f, 0.0f, 0.0f));
  // Exact equality, because parallel directions must give the identity itself and not something
  // close to it.
  EXPECT_EQ(Same.W, 1.0f) << "parallel directions give the identity";
  EXPECT_EQ(Same.X, 0.0f);
  const pquat Opposite = pvector::GetRotation(pvector_x, -pvector_x);
  EXPECT_NEAR(Opposite.W, 0.0f, TOLERANCE) << "a half turn";
  EXPECT_NEAR(Opposite.X, 0.0f, TOLERANCE) << "about an axis perpendicular to the first direction";
}

TEST(GameValue, Vector2D) {
  pvector2d Zero;
  EXPECT_EQ(Zero.Normalise(), 0.0f);
  EXPECT_EQ(Zero.X, 0.0f);
  EXPECT_EQ(Zero.Y, 0.0f);
  pvector2d v(3.0f, 4.0f);
  EXPECT_FLOAT_EQ(v.MagnitudeSQR(), 25.0f);
  EXPECT_FLOAT_EQ(v.Normalise(), 5.0f);
  EXPECT_FLOAT_EQ(v.GetX(), 0.6f);
  EXPECT_FLOAT_EQ(v.GetY(), 0.8f);

  const pvector2d FromVector(pvector(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(FromVector.X, 1.0f);
  EXPECT_EQ(FromVector.Y, 2.0f);
  pvector2d a(1.0f, 2.0f), b(3.0f, -1.0f);
  EXPECT_FLOAT_EQ(a * b, 1.0f);
  const pvector2d Scaled = 2.0f * a;
  EXPECT_EQ(Scaled.X, 2.0f);
  EXPECT_EQ((a + b).X, 4.0f);
  EXPECT_EQ((a - b).Y, 3.0f);
  a += b;
  a -= pvector2d(1.0f, 1.0f);
  a *= 2.0f;
  // Adding b gives (4, 1), taking off (1, 1) leaves (3, 0), and doubling gives (6, 0).
  EXPECT_EQ(a.X, 6.0f);
  EXPECT_EQ(a.Y, 0.0f);

  // The angle is signed: turning from X towards Y is positive, the other way negative. Exactly
  // opposite directions give +pi.
  EXPECT_NEAR(pvector2d::SRadianDiff(pvector2d(1.0f, 0.0f), pvector2d(0.0f, 1.0f)), PI / 2.0f, TOLERANCE);
  EXPECT_NEAR(pvector2d::SRadianDiff(pvector2d(0.0f, 1.0f), pvector2d(1.0f, 0.0f)), -PI / 2.0f, TOLERANCE);
  EXPECT_NEAR(pvector2d::SRadianDiff(pvector2d(2.0f, 0.0f), pvector2d(-3.0f, 0.0f)), PI, TOLERANCE);
}

// Elements are stored row by row, so column 3 is m[3], m[7] and m[11], with m[15] below them.
// Right, up and look are columns 0, 1 and 2.
TEST(GameValue, MatrixColumnsAndProducts) {
  pmatrix m(true);
  m.SetCol(3, pvector(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(m[3], 1.0f);
  EXPECT_EQ(m[7], 2.0f);
  EXPECT_EQ(m[11], 3.0f);
  EXPECT_EQ(m[15], 1.0f);
  // Spoils the bottom element of column 0 so that the 0 expected below shows SetCol writing it
  // along with the three values.
  m[12] = 9.0f;
  m.SetCol(0, 5.0f, 6.0f, 7.0f);
  EXPECT_EQ(m[0], 5.0f);
  EXPECT_EQ(m[4], 6.0f);
  EXPECT_EQ(m[8], 7.0f);
  EXPECT_EQ(m[12], 0.0f);
  const pmatrix Before(m);
  m.SetCol(4, pvector_unity);
  m.SetCol(-1, pvector_unity);
  EXPECT_EQ(std::memcmp(m.m44, Before.m44, sizeof(m.m44)), 0) << "an index outside 0 to 3 changes nothing";

  ExpectVector(m.GetRight(), 5.0f, 6.0f, 7.0f);
  ExpectVector(m.GetUp(), 0.0f, 1.0f, 0.0f);
  ExpectVector(m.GetLook(), 0.0f, 0.0f, 1.0f);
  ExpectVector(m * pvector(1.0f, 0.0f, 0.0f), 5.0f, 6.0f, 7.0f);  // the translation is ignored
  ExpectVector(m * pvector(0.0f, 2.0f, 0.0f), 0.0f, 2.0f, 0.0f);

  const pmatrix Turn = RotationAndTranslation(pvector_z, PI / 2.0f, pvector_zero);
  pmatrix Move(true);
  Move.SetCol(3, 10.0f, 0.0f, 0.0f);
  // The right-hand matrix acts first: (1, 0, 0) turns to (0, 1, 0) and moves to (10, 1, 0). The
  // other order would give (0, 11, 0).
  const pmatrix Both = Move * Turn;  // turn first, then move
  qfvector Point;
  const qfvector Origin(1.0f, 0.0f, 0.0f);
  QFVector_TransformCoord(&Point, &Origin, &Both);
  ExpectVector(Point, 10.0f, 1.0f, 0.0f, 1e-5f);
  EXPECT_EQ(Both[15], 1.0f);
}

TEST(GameValue, InverseKeepsTheBottomRowAndLeavesASingularMatrix) {
  const pmatrix m = RotationAndTranslation(pvector(1.0f, -2.0f, 0.5f), 1.1f, pvector(4.0f, -8.0f, 2.5f));
  pmatrix Inverse(m);
  Inverse.Inverse();
  // The three upper rows must come out as the identity within the tolerance, translation column
  // included. The bottom row of the inverse is compared exactly, as 0, 0, 0, 1.
  const pmatrix Product = m * Inverse;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(Product.m44[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
  EXPECT_EQ(Inverse.m44[3][0], 0.0f);
  EXPECT_EQ(Inverse.m44[3][1], 0.0f);
  EXPECT_EQ(Inverse.m44[3][2], 0.0f);
  EXPECT_EQ(Inverse.m44[3][3], 1.0f);

  pmatrix Zero;
  // An all-zero matrix has determinant 0 and so no inverse. Inverse has to leave its elements at
  // 0, with no infinities or not-a-numbers from a division.
  std::memset(Zero.m44, 0, sizeof(Zero.m44));
  Zero.Inverse();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Zero[i], 0.0f) << i;
}

TEST(GameValue, TheNineConstants) {
  struct tCase {
    // References, so the values are read from the constants themselves, pad included.
    const pvector& m_Vector;
    float m_X, m_Y, m_Z;
  };
  const tCase Vectors[] = {{pvector_zero, 0, 0, 0},
                           {pvector_unity, 1, 1, 1},
                           {pvector_x, 1, 0, 0},
                           {pvector_y, 0, 1, 0},
                           {pvector_z, 0, 0, 1}};
  for (const tCase& c : Vectors) {
    EXPECT_EQ(c.m_Vector.X, c.m_X);
    EXPECT_EQ(c.m_Vector.Y, c.m_Y);
    EXPECT_EQ(c.m_Vector.Z, c.m_Z);
    EXPECT_EQ(c.m_Vector.pad, 0.0f);
  }
  struct tCase2D {
    const pvector2d& m_Vector;
    float m_X, m_Y;
  };
  const tCase2D Vectors2D[] = {
      {pvector2d_zero, 0, 0}, {pvector2d_unity, 1, 1}, {pvector2d_x, 1, 0}, {pvector2d_y, 0, 1}};
  for (const tCase2D& c : Vectors2D) {
    EXPECT_EQ(c.m_Vector.X, c.m_X);
    EXPECT_EQ(c.m_Vector.Y, c.m_Y);
  }
}

// A static object of another file may use the constants while it is built:
// they need no code to run first.
const pvector s_Diagonal = pvector_x + pvector_y + pvector_z;

// s_Diagonal was summed before any test ran, so it keeps whatever the constants held at that
// moment; had they still been zero, this would show zeros.
TEST(GameValue, StaticObjectsMayUseTheConstants) { ExpectVector(s_Diagonal, 1.0f, 1.0f, 1.0f); }

}  // namespace
