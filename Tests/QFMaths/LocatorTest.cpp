// The locator: state bits, lazy rebuilds through the builder tables, and the
// release build's resets.
#include <gtest/gtest.h>

#include <random>

#include "QFMaths/QFLocator.h"
#include "QFMaths/QFMaths.h"
#include "Support/AssertRecorder.h"

namespace {

// Compares the three rows that hold the rotation, the scale and the translation, and leaves out
// floats 12 to 15. With the default tolerance of 0 the values have to be equal.
void ExpectRowsEq(const msmatrix& a, const msmatrix& b, float tol = 0.0f) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a[i], b[i], tol) << "float " << i;
}

// Swaps one builder-table entry for a recording one while it exists.
template <typename tFn>
class BuilderSpy {
 public:
  // The replacement is a plain function pointer and can carry no state, so the original and the
  // count are static. They exist once for each function type, so two spies of the same type must
  // not be alive together.
  BuilderSpy(tFn* pTable, int Index, tFn Spy) : m_pSlot(pTable + Index), m_Saved(*m_pSlot) {
    s_Original = m_Saved;
    s_Calls = 0;
    *m_pSlot = Spy;
  }
  // Restoring the entry in the destructor also covers a test that an ASSERT ends early. The tables
  // are global, and a spy left in place would count calls in later tests.
  ~BuilderSpy() { *m_pSlot = m_Saved; }
  static inline tFn s_Original = nullptr;
  static inline int s_Calls = 0;

 private:
  // m_pSlot has to stay declared before m_Saved: members are initialised in this order, and
  // m_Saved is read through m_pSlot.
  tFn* m_pSlot;
  tFn m_Saved;
};

using IRSpy = BuilderSpy<tMatrixOpt::tCreateIRFn>;
using IRTSpy = BuilderSpy<tMatrixOpt::tCreateIRTFn>;
// Counts the call and passes it on, so the locator still gets a real matrix and a test can check
// both the count and the result.
void SpyIR(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ) {
  ++IRSpy::s_Calls;
  IRSpy::s_Original(pM, AX, AY, AZ);
}
void SpyIRT(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float TX, float TY, float TZ) {
  ++IRTSpy::s_Calls;
  IRTSpy::s_Original(pM, AX, AY, AZ, TX, TY, TZ);
}

class LocatorTest : public ::testing::Test {
 protected:
  // The matrix builders work from integer angles, so the trigonometry is set up before any test
  // uses one.
  void SetUp() override { QFTrig_Initialise(); }
};

msmatrix SampleMatrix() {
  msmatrix M;
  // The scale and the translation differ on every axis, so a mix-up of two axes changes the
  // result.
  QFMatrix_CreateIRST(&M, 100, 900, 3000, 2.0f, 3.0f, 0.5f, 7.0f, -8.0f, 9.0f);
  return M;
}

}  // namespace

using LocatorBuilders = LocatorTest;

TEST_F(LocatorBuilders, EachBuilderMatchesCreateIRST) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  // A full turn is 4096 units, so the range covers nearly five turns each way, and the builders
  // have to cope with negative angles and angles beyond one turn.
  std::uniform_int_distribution<int32_t> angle(-20000, 20000);
  std::uniform_real_distribution<float> value(-10.0f, 10.0f);
  for (uint32_t mask = 0; mask < 8; ++mask) {
    for (int i = 0; i < 50; ++i) {
      // A set bit means that the angle is zero: 4 for X, 2 for Y and 1 for Z. Mask 5 therefore
      // leaves a turn about Y alone, and mask 7 no rotation. A builder may leave out the terms of
      // its zero angles, so it must be given zeros there.
      const int32_t ax = (mask & 4) ? 0 : angle(rng), ay = (mask & 2) ? 0 : angle(rng), az = (mask & 1) ? 0 : angle(rng);
      const float sx = value(rng), sy = value(rng), sz = value(rng), tx = value(rng), ty = value(rng), tz = value(rng);
      msmatrix Want, Got;
      SCOPED_TRACE(testing::Message() << "mask " << mask << " angles " << ax << "," << ay << "," << az);

      QFMatrix_CreateIRST(&Want, ax, ay, az, sx, sy, sz, tx, ty, tz);
      tMatrixOpt::CreateIRSTFn[mask](&Got, ax, ay, az, sx, sy, sz, tx, ty, tz);
      ExpectRowsEq(Got, Want);

      QFMatrix_CreateIRST(&Want, ax, ay, az, 1.0f, 1.0f, 1.0f, tx, ty, tz);
      tMatrixOpt::CreateIRTFn[mask](&Got, ax, ay, az, tx, ty, tz);
      ExpectRowsEq(Got, Want);

      // Builders without a translation leave floats 3, 7, 11 as they were.
      QFMatrix_CreateIRST(&Want, ax, ay, az, sx, sy, sz, 1.5f, 2.5f, 3.5f);
      Got.mat.X = 1.5f, Got.mat.Y = 2.5f, Got.mat.Z = 3.5f;
      tMatrixOpt::CreateIRSFn[mask](&Got, ax, ay, az, sx, sy, sz);
      ExpectRowsEq(Got, Want);

      // Got still holds the translation 1.5, 2.5, 3.5 from the step before, which the rotation
      // builder has to leave alone as well.
      QFMatrix_CreateIRST(&Want, ax, ay, az, 1.0f, 1.0f, 1.0f, 1.5f, 2.5f, 3.5f);
      tMatrixOpt::CreateIRFn[mask](&Got, ax, ay, az);
      ExpectRowsEq(Got, Want);
    }
  }
}

using LocatorState = LocatorTest;

TEST_F(LocatorState, NewLocatorIsTheIdentityWithoutARebuild) {
  tQFLocator L;
  // 0x10 says that the matrix is valid, and 0x20, 0x40 and 0x80 that the angles, the position and
  // the scale are. 0x800, 0x400 and 0x200 mark those three, in the same order, as trivial: zero,
  // zero and one. A new locator has them all set.
  EXPECT_EQ(*L.GetState(), 0x80u | 0x20u | 0x40u | 0x10u | 0x100u | 0xE00u);
  // Entry 7 is the builder for three zero angles, the one a needless rebuild of the identity would
  // go through.
  IRSpy Spy(tMatrixOpt::CreateIRFn, 7, SpyIR);
  const msmatrix* pM = L.GetMatrix();
  ASSERT_NE(pM, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ((*pM)[i], (*QFMatrix_GetUnity())[i]);
  EXPECT_EQ(IRSpy::s_Calls, 0);
}

TEST_F(LocatorState, EulerAnglesBuildThroughTheirMaskEntry) {
  tQFLocator L;
  L.SetEulerAngles(0, 1024, 0);
  // The angles about X and Z are zero, which gives 4 + 1 = 5. With a zero position and a unit
  // scale, the rotation-only table is the one used.
  EXPECT_EQ(L.GetRotateMask(), 5u);
  EXPECT_EQ(*L.GetState() & 0x10u, 0u);
  IRSpy Spy(tMatrixOpt::CreateIRFn, 5, SpyIR);
  const msmatrix* pM = L.GetMatrix();
  ASSERT_NE(pM, nullptr);
  EXPECT_EQ(IRSpy::s_Calls, 1);
  msmatrix Want;
  QFMatrix_CreateIR(&Want, 0, 1024, 0);
  ExpectRowsEq(*pM, Want);
  // The rotation builder writes no translation, so this zero has to come from the locator itself.
  EXPECT_EQ(pM->mat.X, 0.0f);
  L.GetMatrix();
  EXPECT_EQ(IRSpy::s_Calls, 1) << "a valid matrix is not rebuilt";
}

TEST_F(LocatorState, PositionWithZeroAnglesBuildsThroughIRT000) {
  tQFLocator L;
  L.SetPosition(1.0f, 2.0f, 3.0f);
  L.SetEulerAngles(0, 0, 0);
  // The position is not trivial, so the table with a translation is used, and the three zero
  // angles select entry 7.
  IRTSpy Spy(tMatrixOpt::CreateIRTFn, 7, SpyIRT);
  const msmatrix* pM = L.GetMatrix();
  ASSERT_NE(pM, nullptr);
  EXPECT_EQ(IRTSpy::s_Calls, 1);
  msmatrix Want;
  QFMatrix_CreateIT(&Want, 1.0f, 2.0f, 3.0f);
  ExpectRowsEq(*pM, Want);
}

TEST_F(LocatorState, MatrixSetDirectlyGivesPositionAndScale) {
  AssertRecorder Asserts;
  tQFLocator L;
  const msmatrix M = SampleMatrix();
  // No hints are given, so just the matrix is known. The getters below work out the position and
  // the scale from it when they are asked.
  L.SetMatrix(&M, 0);
  const qfvector* pP = L.GetPosition();
  ASSERT_NE(pP, nullptr);
  EXPECT_EQ(pP->X, 7.0f);
  EXPECT_EQ(pP->Y, -8.0f);
  EXPECT_EQ(pP->Z, 9.0f);
  const qfvector* pS = L.GetScale();
  ASSERT_NE(pS, nullptr);
  // The scale is computed back from the rotated axes and is compared with a tolerance, whereas the
  // position is read straight from the matrix and is exact.
  EXPECT_NEAR(pS->X, 2.0f, 1e-5f);
  EXPECT_NEAR(pS->Y, 3.0f, 1e-5f);
  EXPECT_NEAR(pS->Z, 0.5f, 1e-5f);
  const msmatrix* pM = L.GetMatrix();
  ASSERT_NE(pM, nullptr);
  ExpectRowsEq(*pM, M);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();

  L.SetScale(2.0f, 2.0f, 2.0f);
  // The new scale makes the matrix stale, and the angles were never given and are not taken from
  // the matrix. There is nothing to rebuild from, so the result is null.
  EXPECT_EQ(L.GetMatrix(), nullptr);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("Locator has no valid rotation and/or scale info!")) << Asserts.Describe();
#endif
}

TEST_F(LocatorState, GettersReportWhatCannotBeDerived) {
  AssertRecorder Asserts;
  tQFLocator L;
  const msmatrix M = SampleMatrix();
  L.SetMatrix(&M, 0);
  L.SetScale(1.0f, 2.0f, 3.0f);  // the matrix goes stale; no position is known
  // The position could have been read from the matrix before SetScale. It was not asked for in
  // time, and a stale matrix is no longer a source for it.
  EXPECT_EQ(L.GetPosition(), nullptr);
  ASSERT_NE(L.GetScale(), nullptr);
  *L.GetState() = 8;
  // The value 8 has none of the valid bits, so the locator counts as not initialised.
  EXPECT_EQ(L.GetPosition(), nullptr);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.CountContaining("No position set in Locator!"), 2) << Asserts.Describe();
  EXPECT_TRUE(Asserts.Contains("Locator not initialised!"));
#endif
}

TEST_F(LocatorState, HintsMarkTrivialParts) {
  tQFLocator L;
  const msmatrix M = SampleMatrix();
  L.SetMatrix(&M, 0x200 | 0x400 | 0x800);
  // The mask also covers 0x100, which is not among the expected bits and so has to be clear after
  // SetMatrix.
  EXPECT_EQ(*L.GetState() & 0xFF0u, 0x10u | 0x20u | 0x40u | 0x80u | 0x200u | 0x400u | 0x800u);
  // The matrix as given stays until something changes; the rebuild then
  // uses the trivial parts, a zero position included.
  EXPECT_EQ(L.GetMatrix()->mat.X, 7.0f);
  L.SetScale(2.0f, 3.0f, 4.0f);
  msmatrix Want;
  QFMatrix_CreateIS(&Want, 2.0f, 3.0f, 4.0f);
  ExpectRowsEq(*L.GetMatrix(), Want);

  // Just the position is hinted this time. The angle and scale bits from the first call have to
  // go, or old values would be taken for those of the new matrix.
  L.SetMatrix(&M, 0x400);
  EXPECT_EQ(*L.GetState() & (0x20u | 0x40u | 0x80u | 0x400u), 0x40u | 0x400u);
}

TEST_F(LocatorState, QuaternionPathPlacesPositionAndScale) {
  // Without valid angles the rotation comes from the quaternion (the
  // identity here), with the scale along the engine columns.
  tQFLocator L;
  L.SetPosition(1.0f, 2.0f, 3.0f);
  L.SetScale(2.0f, 3.0f, 4.0f);
  *L.GetState() &= ~0x20u;
  const msmatrix* pM = L.GetMatrix();
  ASSERT_NE(pM, nullptr);
  msmatrix Want;
  QFMatrix_CreateIRST(&Want, 0, 0, 0, 2.0f, 3.0f, 4.0f, 1.0f, 2.0f, 3.0f);
  ExpectRowsEq(*pM, Want, 1e-6f);
  // The path through the quaternion marks the matrix valid as well, so the next GetMatrix need not
  // build it again.
  EXPECT_NE(*L.GetState() & 0x10u, 0u);
}

TEST_F(LocatorState, CalculateWorldAppliesTheParentAfter) {
  tQFLocator L;
  L.SetPosition(1.0f, 0.0f, 0.0f);
  msmatrix Parent, World;
  QFMatrix_CreateIT(&Parent, 10.0f, 0.0f, 0.0f);
  L.CalculateWorld(&World, &Parent);
  EXPECT_EQ(World.mat.X, 11.0f);
  EXPECT_EQ(World.mat.Y, 0.0f);
  // 0x1000 marks the world matrix as calculated. New angles clear it together with the local
  // matrix's bit, since the one is made from the other.
  EXPECT_NE(*L.GetState() & 0x1000u, 0u);
  L.SetEulerAngles(0, 0, 1024);
  EXPECT_EQ(*L.GetState() & (0x1000u | 0x10u), 0u);
  L.CalculateWorld(&World, &Parent);
  qfvector p(1.0f, 0.0f, 0.0f), r;
  // The quarter turn about Z takes (1, 0, 0) to (0, 1, 0), the locator moves it to (1, 1, 0) and
  // the parent to (11, 1, 0). With the parent applied first the result would be (1, 11, 0).
  QFVector_TransformCoord(&r, &p, &World);  // rotated, moved by 1 and then by 10
  EXPECT_NEAR(r.X, 11.0f, 1e-5f);
  EXPECT_NEAR(r.Y, 1.0f, 1e-5f);
}

#if ORBIAN_RELEASE_BUILD
using LocatorRelease = LocatorTest;

TEST_F(LocatorRelease, SetNoScaleKeepsAMatrixWhoseScaleWasReset) {
  tQFLocator L;
  L.SetPosition(1.0f, 2.0f, 3.0f);
  ASSERT_NE(L.GetMatrix(), nullptr);
  L.SetNoScale();  // already unit: the matrix stays valid
  EXPECT_NE(*L.GetState() & 0x10u, 0u);

  L.SetScale(2.0f, 2.0f, 2.0f);
  ASSERT_NE(L.GetMatrix(), nullptr);
  L.SetNoScale();
  // The scale was 2 this time, so the reset does change something, and the local and the world
  // matrix both become stale.
  EXPECT_EQ(*L.GetState() & 0x1010u, 0u);
  EXPECT_NE(*L.GetState() & (0x80u | 0x200u), 0u);
  msmatrix Want;
  QFMatrix_CreateIT(&Want, 1.0f, 2.0f, 3.0f);
  ExpectRowsEq(*L.GetMatrix(), Want);
}

TEST_F(LocatorRelease, SetNoEulerAnglesAlwaysMakesTheMatrixStale) {
  tQFLocator L;
  ASSERT_NE(L.GetMatrix(), nullptr);
  L.SetNoEulerAngles();
  // The angles were zero already, yet the matrix goes stale, unlike with SetNoScale on a unit
  // scale.
  EXPECT_EQ(*L.GetState() & (0x10u | 0x100u | 0x1000u), 0u);
  EXPECT_NE(*L.GetState() & (0x20u | 0x800u), 0u);
  EXPECT_EQ(L.GetRotateMask(), 7u);
  L.SetEulerAngles(0, 512, 0);
  L.GetMatrix();
  L.SetNoEulerAngles();
  // The eighth turn built just before must leave no trace: with position and scale trivial too,
  // the rebuild gives the identity.
  ExpectRowsEq(*L.GetMatrix(), *QFMatrix_GetUnity());
}

TEST_F(LocatorRelease, SetNoPositionRebuildsWithZeroTranslation) {
  tQFLocator L;
  L.SetPosition(1.0f, 2.0f, 3.0f);
  ASSERT_NE(L.GetMatrix(), nullptr);
  L.SetNoPosition();
  EXPECT_EQ(*L.GetState() & 0x10u, 0u);
  const msmatrix* pM = L.GetMatrix();
  ASSERT_NE(pM, nullptr);
  // The old matrix held 1, 2, 3 here. Builders without a translation do not touch these floats, so
  // the locator has to write the zeros.
  EXPECT_EQ(pM->mat.X, 0.0f);
  EXPECT_EQ(pM->mat.Y, 0.0f);
  EXPECT_EQ(pM->mat.Z, 0.0f);

  // The same with a rotation: the rotation builder has no translation.
  L.SetEulerAngles(0, 0, 1024);
  L.SetPosition(4.0f, 5.0f, 6.0f);
  L.GetMatrix();
  L.SetNoPosition();
  pM = L.GetMatrix();
  EXPECT_EQ(pM->mat.X, 0.0f);
  EXPECT_EQ(pM->mat.Y, 0.0f);
  // The quarter turn about Z puts 1 in this element, which shows that the rotation outlives the
  // reset of the position.
  EXPECT_NEAR(pM->mat.m01, 1.0f, 1e-6f);

  // And through the quaternion (no valid angles).
  tQFLocator Q;
  Q.SetPosition(1.0f, 2.0f, 3.0f);
  *Q.GetState() &= ~0x20u;
  ASSERT_NE(Q.GetMatrix(), nullptr);
  // Makes sure that the quaternion path did place the position, so that the zeros below are the
  // work of SetNoPosition.
  ASSERT_EQ(Q.GetMatrix()->mat.Z, 3.0f);
  Q.SetNoPosition();
  pM = Q.GetMatrix();
  ASSERT_NE(pM, nullptr);
  EXPECT_EQ(pM->mat.X, 0.0f);
  EXPECT_EQ(pM->mat.Y, 0.0f);
  EXPECT_EQ(pM->mat.Z, 0.0f);
}
#endif
