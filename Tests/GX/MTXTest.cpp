// The matrix library: products, inverses, projections and their depth
// convention, light-space texture matrices, quaternions.
#include <cmath>

#include <gtest/gtest.h>

#include "Platform/MTX.h"

namespace {

// Checks the matrix library by building matrices, applying them to known points and comparing with
// hand-worked numbers or a second route to the same result. Affine 3×4 matrices are compared
// element by element here, while 4×4 projections go through Project, which leaves the division by
// w to its caller. The tests share no state, so they can run in any order.
void ExpectMtxNear(const Mtx a, const Mtx b, float eps = 1e-5f) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], eps) << "at " << r << "," << c;
}

// Projects a view-space point: clip x, y, z, w.
void Project(const Mtx44 p, float x, float y, float z, float out[4]) {
  // The point's own w is taken as 1, so column 3 is added whole.
  for (int r = 0; r < 4; ++r) out[r] = p[r][0] * x + p[r][1] * y + p[r][2] * z + p[r][3];
}

TEST(MTXLibrary, ConcatAppliesTheRightMatrixFirstAndAllowsAliasing) {
  Mtx t, r, tr, check;
  PSMTXTrans(t, 10, 0, 0);
  PSMTXRotRad(r, 'z', static_cast<float>(M_PI / 2));
  // The point (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0); the opposite order would
  // give (0, 11, 0).
  PSMTXConcat(t, r, tr);  // rotate, then translate
  Vec p{1, 0, 0}, out;
  PSMTXMultVec(tr, &p, &out);
  EXPECT_NEAR(out.x, 10.0f, 1e-5f);
  EXPECT_NEAR(out.y, 1.0f, 1e-5f);
  PSMTXCopy(t, check);
  PSMTXConcat(check, r, check);  // output aliases the first input
  ExpectMtxNear(check, tr);
  PSMTXMultVecSR(tr, &p, &out);  // directions ignore the translation
  EXPECT_NEAR(out.x, 0.0f, 1e-5f);
}

TEST(MTXLibrary, InverseUndoesAnAffineMatrixAndLeavesTheResultWhenSingular) {
  Mtx a, s, r, inv, id, product;
  PSMTXScale(s, 2, 3, 4);
  PSMTXRotRad(r, 'y', 0.7f);
  PSMTXConcat(r, s, a);
  // The offset is added in place after rotation and scale, so the inverse has to undo all three.
  PSMTXTransApply(a, a, 5, -6, 7);
  ASSERT_EQ(PSMTXInverse(a, inv), 1u);
  PSMTXConcat(a, inv, product);
  PSMTXIdentity(id);
  ExpectMtxNear(product, id);

  Mtx singular;
  // A zero scale on y makes the determinant 0, so no inverse exists.
  PSMTXScale(singular, 1, 0, 1);
  Mtx keep;
  PSMTXTrans(keep, 1, 2, 3);
  Mtx before;
  PSMTXCopy(keep, before);
  // The output starts as a recognisable translation, so even a partial write before the refusal
  // would show in the comparison.
  EXPECT_EQ(PSMTXInverse(singular, keep), 0u);
  ExpectMtxNear(keep, before);
  EXPECT_EQ(PSMTXInvXpose(singular, keep), 0u);
  ExpectMtxNear(keep, before);
}

TEST(MTXLibrary, InverseTransposeKeepsNormalsPerpendicular) {
  Mtx s, it;
  PSMTXScale(s, 1, 4, 1);
  ASSERT_EQ(PSMTXInvXpose(s, it), 1u);
  EXPECT_FLOAT_EQ(it[1][1], 0.25f);
  EXPECT_FLOAT_EQ(it[0][3], 0.0f);
  // The plane x + y = 0 with normal (1, 1, 0) scaled by y×4.
  Vec tangent{1, -1, 0}, normal{1, 1, 0}, t2, n2;
  // The tangent becomes (1, -4, 0) and the normal (1, 0.25, 0), so their dot product is 1 - 1 = 0.
  // Scaling the normal by s itself would give (1, 4, 0) and -15.
  PSMTXMultVecSR(s, &tangent, &t2);
  PSMTXMultVecSR(it, &normal, &n2);
  EXPECT_NEAR(PSVECDotProduct(&t2, &n2), 0.0f, 1e-6f);
}

TEST(MTXLibrary, PerspectiveMapsNearToMinusWAndFarToZero) {
  Mtx44 p;
  const float n = 32, f = 80000;
  C_MTXPerspective(p, 45.0f, 4.0f / 3.0f, n, f);
  // The angle is the full vertical field, so the cotangent takes half of 45 degrees, π/8.
  EXPECT_NEAR(p[1][1], 1.0f / std::tan(static_cast<float>(M_PI) / 8), 1e-5f);
  EXPECT_NEAR(p[0][0], p[1][1] * 0.75f, 1e-5f);
  EXPECT_FLOAT_EQ(p[3][2], -1.0f);
  float c[4];
  // The view looks down -z, so points in front have negative z and the -1 in row 3 turns that into
  // a positive w.
  Project(p, 0, 0, -n, c);
  EXPECT_NEAR(c[2] / c[3], -1.0f, 1e-5f);
  Project(p, 0, 0, -f, c);
  EXPECT_NEAR(c[2] / c[3], 0.0f, 1e-5f);
  // The camera's inverse depth −1 / (P32 · z) for a point 100 in front.
  EXPECT_NEAR(-1.0f / (p[3][2] * -100.0f), -1.0f / 100.0f, 1e-7f);
}

TEST(MTXLibrary, FrustumAndOrthoFollowTheirFormulas) {
  Mtx44 fr;
  // The bounds come as top, bottom, left, right, near, far: width 8, height 3, depth 90. The
  // off-centre terms are sum over size, (5 - 3) / 8 and (2 - 1) / 3.
  C_MTXFrustum(fr, 2, -1, -3, 5, 10, 100);
  EXPECT_FLOAT_EQ(fr[0][0], 20.0f / 8);
  EXPECT_FLOAT_EQ(fr[0][2], 2.0f / 8);
  EXPECT_FLOAT_EQ(fr[1][1], 20.0f / 3);
  EXPECT_FLOAT_EQ(fr[1][2], 1.0f / 3);
  EXPECT_FLOAT_EQ(fr[2][2], -10.0f / 90);
  EXPECT_FLOAT_EQ(fr[2][3], -1000.0f / 90);

  Mtx44 o;
  // Top 0 lies above bottom 480, so y grows downwards on screen and y = 480 lands at clip -1.
  C_MTXOrtho(o, 0, 480, 0, 640, 0, 1);
  float c[4];
  Project(o, 640, 480, -0.999999f, c);
  EXPECT_NEAR(c[0], 1.0f, 1e-6f);
  EXPECT_NEAR(c[1], -1.0f, 1e-6f);
  // The 2D clear quad lies at the far end: clip depth just below 0.
  EXPECT_NEAR(c[2], -0.000001f, 1e-7f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
}

TEST(MTXLibrary, LightTextureMatricesGiveScaledAndOffsetNDC) {
  Mtx lo;
  C_MTXLightOrtho(lo, 32, -32, -32, 32, 0.5f, -0.5f, 0.5f, 0.5f);
  Vec p{16, 16, -5}, st;
  PSMTXMultVec(lo, &p, &st);
  EXPECT_NEAR(st.x, 0.75f, 1e-6f);  // NDC x 0.5
  EXPECT_NEAR(st.y, 0.25f, 1e-6f);  // NDC y 0.5, scale −0.5
  EXPECT_NEAR(st.z, 1.0f, 1e-6f);

  Mtx lf;
  Mtx44 proj;
  C_MTXLightFrustum(lf, 10, -10, -20, 20, 32, 0.5f, -0.5f, 0.5f, 0.5f);
  C_MTXFrustum(proj, 10, -10, -20, 20, 32, 1000);
  Vec q{7, -3, -50}, uv;
  // A 3×4 matrix has no w row, so the third row yields the divisor, here 50. For x, 7 · 64 / 40 /
  // 50 = 0.224 in NDC, and s = 0.612.
  PSMTXMultVec(lf, &q, &uv);
  float clip[4];
  Project(proj, q.x, q.y, q.z, clip);
  EXPECT_NEAR(uv.x / uv.z, 0.5f * clip[0] / clip[3] + 0.5f, 1e-5f);
  EXPECT_NEAR(uv.y / uv.z, -0.5f * clip[1] / clip[3] + 0.5f, 1e-5f);

  Mtx lp;
  C_MTXLightPerspective(lp, 60, 1.5f, 0.5f, 0.5f, 0.5f, 0.5f);
  Mtx44 pp;
  C_MTXPerspective(pp, 60, 1.5f, 1, 100);
  PSMTXMultVec(lp, &q, &uv);
  Project(pp, q.x, q.y, q.z, clip);
  EXPECT_NEAR(uv.x / uv.z, 0.5f * clip[0] / clip[3] + 0.5f, 1e-5f);
}

TEST(MTXLibrary, ReorderStoresColumns) {
  Mtx m = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  ROMtx ro;
  PSMTXReorder(m, ro);
  EXPECT_EQ(ro[0][0], 1);
  EXPECT_EQ(ro[0][1], 5);
  EXPECT_EQ(ro[0][2], 9);
  EXPECT_EQ(ro[3][0], 4);
  EXPECT_EQ(ro[3][2], 12);
  Vec p{1, 1, 1}, a, b;
  PSMTXMultVec(m, &p, &a);
  PSMTXROMultVecArray(ro, &p, &b, 1);
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.z, b.z);
}

TEST(MTXLibrary, VectorsAndHalfAngle) {
  Vec a{3, 0, 0}, b{0, 4, 0}, c;
  // The lengths 3 and 4 multiply to 12, along +z.
  PSVECCrossProduct(&a, &b, &c);
  EXPECT_FLOAT_EQ(c.z, 12.0f);
  EXPECT_FLOAT_EQ(PSVECMag(&b), 4.0f);
  PSVECNormalize(&a, &c);
  EXPECT_FLOAT_EQ(c.x, 1.0f);
  Vec zero{0, 0, 0};
  // A zero vector has no direction; the result must be zero and not a division by zero.
  PSVECNormalize(&zero, &c);
  EXPECT_EQ(c.x, 0.0f);
  // Incident directions along +x and +y: the half angle points back between them.
  C_VECHalfAngle(&a, &b, &c);
  // The inputs have lengths 3 and 4, yet both components match, so each direction counts equally
  // whatever its length.
  EXPECT_NEAR(c.x, -std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(c.y, -std::sqrt(0.5f), 1e-6f);
}

TEST(MTXLibrary, QuaternionsMatchMatricesAndSlerpBetweenThem) {
  Vec axis{0, 0, 1};
  Quaternion q, back;
  C_QUATRotAxisRad(&q, &axis, 1.0f);
  Mtx m, r;
  PSMTXQuat(m, &q);
  PSMTXRotRad(r, 'z', 1.0f);
  ExpectMtxNear(m, r);
  C_QUATMtx(&back, m);
  // A quaternion and its negative are the same rotation, so the sign is dropped.
  EXPECT_NEAR(std::fabs(PSQUATDotProduct(&q, &back)), 1.0f, 1e-5f);

  Quaternion id{0, 0, 0, 1}, half;
  C_QUATSlerp(&id, &q, &half, 0.5f);
  Quaternion expect;
  C_QUATRotAxisRad(&expect, &axis, 0.5f);
  EXPECT_NEAR(PSQUATDotProduct(&half, &expect), 1.0f, 1e-5f);
  // Products compose rotations.
  Quaternion qq;
  PSQUATMultiply(&q, &q, &qq);
  C_QUATRotAxisRad(&expect, &axis, 2.0f);
  EXPECT_NEAR(PSQUATDotProduct(&qq, &expect), 1.0f, 1e-5f);
}

}  // namespace
