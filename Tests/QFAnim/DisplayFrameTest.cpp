// Display frames: building, mirroring, morphs, blending, combining, matrices
// and placement.
#include <cmath>
#include <cstring>
#include <vector>

#include "AnimFixture.h"
#include "Support/HeapHelpers.h"

namespace {
using DisplayFrame = AnimFixture;

// Builds display frames from small animation lists written as source text and checks poses, names,
// visibility, morph weights and matrices against numbers worked out by hand. A list goes through
// LoadList, a frame gets its room from Initialise, and Build fills it for one animation and frame
// time; BuildMatrixStack, Blend and Add then work on what Build left, so that order matters. The
// interpolation and angle tests need no list and call the record or function directly. Where a
// report is expected, an AssertRecorder is made before the call and ExpectAnimReport checks its
// text.
std::string Repeat(const std::string& Row, int32_t n) {
  std::string Out;
  for (int32_t i = 0; i < n; ++i) Out += Row;
  return Out;
}

// The skeleton has roots a, b and c, one more than the frame has sub animations. Build must report
// this and keep the count at 2, yet still pose c and its child c1, which are nodes 2 and 3.
TEST_F(DisplayFrame, MoreRootsThanSubAnimationsArePosedAndPlacedAsRoots) {
  tQFAnimList* pList = LoadList(
      "list l\nskeleton s\nnode a none tran=1,0,0\nnode b none tran=2,0,0\nnode c none tran=3,0,0\nnode c1 c tran=0,1,0\n"
      "raw 0 s 2 30\nanim 1 raw=0 flags=0x40000\n");
  ASSERT_NE(pList, nullptr);
  tQFDisplayFrame Frame;
  // Room for 100 nodes but only 2 sub animations, so the sub animation limit alone is what runs
  // out.
  Frame.Initialise(100, 2);
  AssertRecorder Asserts;
  Frame.Build(pList->GetAnim(0), 0.0f);
  ExpectAnimReport(Asserts, "Not enough space in destination DisplayFrame for number of sub animations.");
  EXPECT_EQ(Frame.GetNumSubAnims(), 2);
  EXPECT_EQ(Frame.GetNumNodesUsed(), 4);
  EXPECT_FLOAT_EQ(Frame.PRSData()[3].m_Translation.Y, 1.0f) << "the third root's child is posed";
  std::vector<msmatrix> M(4);
  // A matrix that BuildMatrixStack skipped would keep its starting translation of 0 and fail the
  // checks for 3 below.
  for (msmatrix& m : M) m = *QFMatrix_GetUnity();
  Frame.BuildMatrixStack(M.data());
  EXPECT_FLOAT_EQ(M[0].m[0][3], 1.0f);
  EXPECT_FLOAT_EQ(M[1].m[0][3], 2.0f);
  EXPECT_FLOAT_EQ(M[2].m[0][3], 3.0f) << "the third root is placed as a root";
  // c1 adds its own (0, 1, 0) to c's (3, 0, 0), so it ends at x 3 and y 1.
  EXPECT_FLOAT_EQ(M[3].m[0][3], 3.0f);
  EXPECT_FLOAT_EQ(M[3].m[1][3], 1.0f);
}

TEST_F(DisplayFrame, ThirtyMorphTargetsGiveTwentyFour) {
  std::string Row;
  // The bytes run 0, 8, 16 up to 29 * 8 = 232, so each still fits a byte. The last target kept,
  // number 23, holds 184, a weight of 184 / 255.
  for (int i = 0; i < 30; ++i) Row += std::to_string(i * 8) + " ";
  tQFAnimList* pList = LoadList("list l\nskeleton s\nnode a none\nnode b a\nraw 0 s 2 30\nchannel a morph\n" + Row + "\n" +
                                Row + "\nanim 7 raw=0\n");
  ASSERT_NE(pList, nullptr);
  tQFDisplayFrame Frame;
  Frame.Initialise(4, -1);
  AssertRecorder Asserts;
  Frame.Build(pList->GetAnim(0), 1.0f);
  ExpectAnimReport(Asserts, "Too many morph targets (30) (Anim ID: 7)");
  EXPECT_EQ(Frame.m_pMorph[0].m_NumTargets, 24);
  EXPECT_FLOAT_EQ(Frame.m_pMorph[0].m_pWeights[23], 184.0f / 255.0f);
  // Node b has no morph channel and must come out with no targets, not with a's.
  EXPECT_EQ(Frame.m_pMorph[1].m_NumTargets, 0);
}

TEST_F(DisplayFrame, InactiveNodesKeepPoseAndVisibilityButTakeParentsAndNames) {
  tQFAnimList* pList = LoadList("list l\nskeleton s\nnode a none tran=1,0,0\nnode b a tran=2,0,0\nraw 0 s 1 30\n"
                                "channel b visibility\n9\nanim 1 raw=0\n");
  ASSERT_NE(pList, nullptr);
  tQFDisplayFrame Frame;
  Frame.Initialise(4, -1);
  // One byte for each node, and 0 leaves the node out. Node b then keeps x 0 instead of the
  // skeleton's 2 and visibility 0 instead of the channel's 9, while Build still fills in its
  // parent and name.
  const uint8_t None[2] = {0, 0};
  Frame.Build(pList->GetAnim(0), 0.0f, None);
  EXPECT_FLOAT_EQ(Frame.PRSData()[1].m_Translation.X, 0.0f);
  EXPECT_EQ(Frame.Visibility(1), 0);
  EXPECT_EQ(Frame.Parents()[1], 0);
  EXPECT_STREQ(Frame.PRSData()[1].GetName(), "b");
}

TEST_F(DisplayFrame, MirroringTurnsPoseZeroOrEachRootByTheVelocityRule) {
  // Both lists share this skeleton and the channels, so apart from its name the moving list
  // differs only by its velocity line. That line alone changes how the root is mirrored.
  const std::string Skeleton = "list l\nskeleton s\nnode a none\nnode b a\n";
  const std::string Channels = "channel a rotation\n0.1 0.2 0.3 0.9273618\nchannel a translation\n1 2 3\n"
                               "channel b rotation\n0.1 0.2 0.3 0.9273618\nchannel b translation\n1 2 3\n";
  tQFAnimList* pPlain = LoadList(Skeleton + "raw 0 s 1 30\n" + Channels + "anim 1 raw=0 flags=0x40001\n");
  // substr(6) cuts off "list l", which gives the second list the name "moving" over the same
  // skeleton text.
  tQFAnimList* pMoving = LoadList("list moving" + Skeleton.substr(6) + "raw 0 s 1 30\nvelocity 0 1 0 0 0 0 1\n" + Channels +
                                  "anim 1 raw=0 flags=0x40001\n");
  ASSERT_TRUE(pPlain && pMoving);
  tQFDisplayFrame Frame;
  Frame.Initialise(4, -1);
  Frame.Build(pPlain->GetAnim(0), 0.0f);
  // Without velocity the root's (0.1, 0.2, 0.3, 0.927) comes out reversed and negated, while its y
  // goes from 2 to -2. The child is mirrored differently: rotation x and y change sign, and so
  // does translation z.
  ExpectQuat(Frame.PRSData()[0].m_Rotation, -0.9273618f, -0.3f, -0.2f, -0.1f);
  EXPECT_FLOAT_EQ(Frame.PRSData()[0].m_Translation.Y, -2.0f);
  ExpectQuat(Frame.PRSData()[1].m_Rotation, -0.1f, -0.2f, 0.3f, 0.9273618f);
  EXPECT_FLOAT_EQ(Frame.PRSData()[1].m_Translation.Z, -3.0f);

  Frame.Build(pMoving->GetAnim(0), 0.0f);
  // The root: q* r, z and w negated, then q (r) with q -120 degrees about (1, 1, 1).
  qfvector Axis(1, 1, 1, 0);
  qfquat q, r{0.1f, 0.2f, 0.3f, 0.9273618f}, a, b;
  QFQuat_Set(&q, &Axis, -2.0944f);
  // The conjugate, which undoes q because q has unit length.
  const qfquat qc{-q.X, -q.Y, -q.Z, q.W};
  QFQuat_Multiply(&qc, &r, &a);
  a.Z = -a.Z;
  a.W = -a.W;
  QFQuat_Multiply(&q, &a, &b);
  ExpectQuat(Frame.PRSData()[0].m_Rotation, b.X, b.Y, b.Z, b.W, 1e-5f);
  // The negative of the child rotation expected from the plain list. Both stand for the same turn,
  // but the signs differ between the two cases.
  ExpectQuat(Frame.PRSData()[1].m_Rotation, 0.1f, 0.2f, -0.3f, -0.9273618f, 1e-5f);
  EXPECT_FLOAT_EQ(Frame.GetLocatorVelocity().m_T.Y, -1.0f);
}

// At exactly 0.5 a camera on either side survives, while the name already comes from the second
// record. Past 0.5 the second record decides about the camera too, so at 0.6 the flag left in r by
// the first call must be cleared.
TEST_F(DisplayFrame, InterpolationKeepsCameraValuesAndTakesTheLaterName) {
  tQFRotTransScale a, b, r;
  a.m_bCamera = true;
  a.m_fFov = 0.5f;
  a.SetName("a");
  b.SetName("b");
  r.Interpolate(a, b, 0.5f);
  EXPECT_TRUE(r.m_bCamera);
  EXPECT_FLOAT_EQ(r.m_fFov, 0.5f);
  EXPECT_STREQ(r.GetName(), "b");
  r.Interpolate(a, b, 0.6f);
  EXPECT_FALSE(r.m_bCamera);
  r.Interpolate(b, a, 0.5f);
  EXPECT_TRUE(r.m_bCamera) << "on either side";
}

// A blend written into one of its own inputs (as Blend does when the result
// frame is one of the two) gives what it gives into a third record.
TEST_F(DisplayFrame, InterpolationIntoOneOfItsInputsMatchesASeparateResult) {
  tQFRotTransScale a, b;
  a.m_Translation = qfvector(1.0f, 2.0f, 3.0f, 0.0f);
  b.m_Translation = qfvector(-4.0f, 0.5f, 8.0f, 0.0f);
  a.m_Scale = qfvector(1.0f, 2.0f, 1.0f, 0.0f);
  a.m_Rotation = qfquat{0.0f, 0.38268343f, 0.0f, 0.92387953f};
  b.m_Rotation = qfquat{0.5f, 0.5f, 0.5f, 0.5f};
  // Only the second record has an orientated scale, so the flag and its quaternion have to come
  // through whichever input is overwritten.
  b.m_bOrientatedScale = true;
  b.m_ScaleOrient = qfquat{0.0f, 0.0f, 0.70710677f, 0.70710677f};
  a.m_bCamera = true;
  a.m_fFov = 0.5f;
  a.m_fRoll = 0.25f;
  b.m_bCamera = true;
  b.m_fFov = 1.0f;
  a.SetName("a");
  b.SetName("b");
  // Compares the vectors and quaternions bit for bit: writing in place must not change even the
  // rounding.
  auto Same = [](const tQFRotTransScale& x, const tQFRotTransScale& y) {
    return std::memcmp(&x.m_Scale, &y.m_Scale, sizeof(qfvector)) == 0 &&
           std::memcmp(&x.m_Translation, &y.m_Translation, sizeof(qfvector)) == 0 &&
           std::memcmp(&x.m_Rotation, &y.m_Rotation, sizeof(qfquat)) == 0 &&
           std::memcmp(&x.m_ScaleOrient, &y.m_ScaleOrient, sizeof(qfquat)) == 0 && x.GetName() == y.GetName() &&
           x.m_bOrientatedScale == y.m_bOrientatedScale && x.m_bCamera == y.m_bCamera && x.m_bTarget == y.m_bTarget &&
           // Without a camera the record keeps camera values of its own.
           (!x.m_bCamera || (x.m_fFov == y.m_fFov && x.m_fRoll == y.m_fRoll));
  };
  // The fractions lie below, at and above 0.5, where names and cameras change over, each with and
  // without a camera in the second record.
  for (const bool bSecondHasCamera : {true, false})
    for (const float t : {0.25f, 0.5f, 0.75f}) {
      b.m_bCamera = bSecondHasCamera;
      tQFRotTransScale Apart;
      Apart.Interpolate(a, b, t);
      // Fresh copies for every round, since each call overwrites one of its own inputs. A field
      // written before it was last read would make the result differ from Apart.
      tQFRotTransScale First = a, Second = b;
      First.Interpolate(First, b, t);
      Second.Interpolate(a, Second, t);
      EXPECT_TRUE(Same(First, Apart)) << "into the first input, t " << t << ", camera " << bSecondHasCamera;
      EXPECT_TRUE(Same(Second, Apart)) << "into the second input, t " << t << ", camera " << bSecondHasCamera;
    }
}

// A list of one animation of n nodes in one run: node i at x = i + Offset,
// visibility Vis, morph bytes 200 and 100.
std::string OneRun(int32_t n, float Offset, int32_t Vis) {
  // The node count is part of the list name, so lists of 20 and 30 nodes get different names.
  std::string s = "list run" + std::to_string(n) + "\nskeleton s\nnode n0 none\n";
  // Every later node hangs directly from n0, which makes a single run and gives node 29 the parent
  // 0.
  for (int32_t i = 1; i < n; ++i) s += "node n" + std::to_string(i) + " n0\n";
  s += "raw 0 s 1 30\n";
  for (int32_t i = 0; i < n; ++i)
    s += "channel n" + std::to_string(i) + " translation\n" + std::to_string(i + Offset) + " 0 0\nchannel n" +
         std::to_string(i) + " visibility\n" + std::to_string(Vis) + "\nchannel n" + std::to_string(i) + " morph\n200 100\n";
  return s + "anim 1 raw=0 flags=0x40000\n";
}

TEST_F(DisplayFrame, BlendCarriesTheLongerFramesStructureAndSaturates) {
  tQFAnimList* p20 = LoadList(OneRun(20, 0.0f, 200));
  tQFAnimList* p30 = LoadList(OneRun(30, 100.0f, 100));
  ASSERT_TRUE(p20 && p30);
  tQFDisplayFrame A, B, C, Out;
  for (tQFDisplayFrame* f : {&A, &B, &C, &Out}) f->Initialise(40, -1);
  A.Build(p20->GetAnim(0), 0.0f);
  B.Build(p20->GetAnim(0), 0.0f);
  C.Build(p30->GetAnim(0), 0.0f);
  // Out has never been built, so its node count of 0 shows whether Blend copied any structure into
  // it.
  Out.Blend(A, B, 0.5f);
  EXPECT_EQ(Out.GetNumNodesUsed(), 0) << "two 20-node inputs leave the structure";
  Out.Blend(A, C, 0.5f);
  EXPECT_EQ(Out.GetNumNodesUsed(), 30);
  // Node 25 is only in C and arrives whole, 25 + 100 = 125, not halved by the blend. Node 5 is in
  // both: halfway between 5 and 105 is 55.
  EXPECT_FLOAT_EQ(Out.PRSData()[25].m_Translation.X, 125.0f);
  EXPECT_FLOAT_EQ(Out.PRSData()[5].m_Translation.X, 55.0f);
  EXPECT_EQ(Out.Parents()[29], 0);
  Out.Blend(A, B, 1.0f, tQFDisplayFrame::BLEND_ADD);
  // Byte 200 added to itself gives 400 / 255, which is held at 1.0. Visibility 200 + 200 is held
  // at 255 in the same way.
  EXPECT_FLOAT_EQ(Out.m_pMorph[0].m_Weights[0], 1.0f);
  EXPECT_EQ(Out.Visibility(0), 255);
  Out.Blend(C, A, 1.0f, tQFDisplayFrame::BLEND_SUBTRACT);
  // 100 - 200 must stop at 0; in an unsigned byte it would wrap to 156.
  EXPECT_EQ(Out.Visibility(0), 0);
  EXPECT_FLOAT_EQ(Out.m_pMorph[1].m_Weights[1], 0.0f);
  AssertRecorder Asserts;
  tQFDisplayFrame Small;
  // Room for 10 nodes, while C uses 30.
  Small.Initialise(10, -1);
  Small.Add(C);
  ExpectAnimReport(Asserts, "Not enough space in destination DisplayFrame for blend!.");
}

TEST_F(DisplayFrame, MatricesScaleTurnMaskAndGoWhereTheSlotMapSays) {
  tQFRotTransScale Pose;
  // A quaternion holds half the angle, so this is a turn of 0.5 radians about z.
  Pose.m_Rotation = qfquat{0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f)};
  Pose.m_Translation = qfvector(1, 2, 3, 0);
  msmatrix Unit, Wide;
  Pose.BuildMatrix(&Unit);
  Pose.m_Scale = qfvector(2, 1, 1, 0);
  Pose.BuildMatrix(&Wide);
  EXPECT_FLOAT_EQ(Unit.m[0][3], 1.0f);
  // Length of the matrix's first column. Turning does not change it, so doubling the x scale must
  // double it whatever the rotation is.
  const float UnitX = std::hypot(Unit.m[0][0], Unit.m[1][0]);
  EXPECT_NEAR(std::hypot(Wide.m[0][0], Wide.m[1][0]), 2.0f * UnitX, 1e-5f);

  tQFAnimList* pList = LoadList("list l\nskeleton s\nnode a none tran=1,0,0\nnode b a tran=0,1,0\nnode c b tran=0,0,1\n"
                                "raw 0 s 1 30\nanim 1 raw=0 flags=0x40000\n");
  ASSERT_NE(pList, nullptr);
  tQFDisplayFrame Frame;
  Frame.Initialise(3, -1);
  Frame.Build(pList->GetAnim(0), 0.0f);
  msmatrix M[3];
  // Node i goes to M[Slots[i]]: a to M[2], b to M[0], c to M[1]. The parent's matrix has to be
  // looked up through the same map, or c would miss the steps of a and b and not reach (1, 1, 1).
  const int32_t Slots[3] = {2, 0, 1};
  Frame.BuildMatrixStack(M, nullptr, Slots);
  EXPECT_FLOAT_EQ(M[2].m[0][3], 1.0f);
  EXPECT_FLOAT_EQ(M[0].m[1][3], 1.0f);
  EXPECT_FLOAT_EQ(M[1].m[2][3], 1.0f);
  EXPECT_FLOAT_EQ(M[1].m[1][3], 1.0f);
  // Node b is switched off and receives its parent's matrix, so it shows a's x of 1 and not its
  // own y of 1.
  const bool Mask[3] = {true, false, true};
  Frame.SetBuildMask(Mask);
  msmatrix Masked[3];
  Frame.BuildMatrixStack(Masked, 0u, nullptr);
  EXPECT_FLOAT_EQ(Masked[1].m[0][3], 1.0f);
  EXPECT_FLOAT_EQ(Masked[1].m[1][3], 0.0f) << "the root's matrix";
  Frame.SetBuildMask(nullptr);

  AssertRecorder Asserts;
  EXPECT_EQ(Frame.GetSubAnimStart(-1), 0);
  ExpectAnimReport(Asserts, "Invalid Index (-1)");
}

TEST_F(DisplayFrame, AnglesBecomeEngineStepsTruncated) {
  EXPECT_EQ(QFAnim_RadiansToAngle(3.14159265f), 2048);
  // 4096 steps make a full turn, so 0.5 radians is 0.5 * 4096 / 6.2832 = 325.95, cut to 325 and
  // not rounded to 326.
  EXPECT_EQ(QFAnim_RadiansToAngle(0.5f), 325);
  // A NaN has no integer value, and converting one directly is undefined in C++; 0 is the agreed
  // result.
  EXPECT_EQ(QFAnim_RadiansToAngle(std::nanf("")), 0);
  // Far beyond the range of int32_t, so the angle must be brought within a turn before it is
  // converted.
  const int32_t Far = QFAnim_RadiansToAngle(1e20f);
  EXPECT_TRUE(Far > -4096 && Far < 4096);
}

TEST_F(DisplayFrame, AThousandRoundsClaimNothing) {
  tQFAnimList* pList = LoadList(OneRun(8, 0.0f, 128));
  ASSERT_NE(pList, nullptr);
  tQFDisplayFrame A, B, Out;
  for (tQFDisplayFrame* f : {&A, &B, &Out}) f->Initialise(8, -1);
  msmatrix M[8];
  // Read after loading and Initialise, which may claim memory. From here on, building, blending
  // and making matrices must manage with the room the frames already have.
  const int64_t Before = HeapClaimsSoFar();
  for (int32_t i = 0; i < 1000; ++i) {
    A.Build(pList->GetAnim(0), 0.0f);
    B.Build(pList->GetAnim(0), 0.0f);
    Out.Blend(A, B, 0.25f);
    A.BuildMatrixStack(M);
  }
  EXPECT_EQ(HeapClaimsSoFar(), Before);
}
}  // namespace
