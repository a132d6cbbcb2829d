// The flattened tree's list and the display frame it builds: blend order,
// root motion, wrapping, heading and the quarter turn.
#include <cmath>

#include "AnimTestSupport.h"
#include "QFAnim/QFDisplayFrame.h"

namespace {
using AnimList = AnimTest;

// An animation whose locator moves along x by the given positions, one a frame.
tQFAnim* MovingAnim(const std::vector<float>& Xs, bool bLooping = false, float Heading = 0.0f) {
  FakeAnimDesc Desc;
  Desc.m_NumFrames = static_cast<int32_t>(Xs.size());
  Desc.m_Flags = bLooping ? static_cast<uint32_t>(tQFAnim::LOOPING) : 0u;
  Desc.m_Roots = {{"root", 0, 1}};
  for (float x : Xs) Desc.m_Locator.push_back(qfvector(x, 0.0f, 0.0f, Heading));
  return FakeAnim_New(Desc);
}

// A leaf that stepped from frame From to frame To.
void Stepped(tBlendAnim& rLeaf, tQFAnim* pAnim, float From, float To, float Weight) {
  PlayLeaf(rLeaf, pAnim, -1.0f);
  rLeaf.SetFrame(From);
  rLeaf.SetFrame(To);
  rLeaf.SetBlendWeight(Weight);
}

std::vector<FakePoseCall> CallsNamed(const char* pWhat) {
  std::vector<FakePoseCall> Calls;
  for (const FakePoseCall& Call : FakePose_Calls())
    if (Call.m_What == pWhat) Calls.push_back(Call);
  return Calls;
}

TEST_F(AnimList, TwentyFirstLeafAndNullAreReportedAndIgnored) {
  tBlendNode::tAnimList List;
  tBlendAnim Leaves[21];
  for (int32_t i = 0; i < 20; ++i) List.Add(&Leaves[i]);
  AssertRecorder Asserts;
  List.Add(&Leaves[20]);
  ExpectReport(Asserts, "Anim blend list is full");
  EXPECT_EQ(List.GetNumAnims(), 20);
  EXPECT_EQ(List.GetAnim(19), &Leaves[19]);
  List.Reset();
  List.Add(nullptr);
  ExpectReport(Asserts, "NULL pAnim");
  EXPECT_EQ(List.GetNumAnims(), 0);
}

TEST_F(AnimList, OlderBuildsTheFrameAndTheNewerBlendsInByItsRelativeWeight) {
  tBlendAnim Older, Newer;
  tQFAnim* pOlder = MovingAnim({0, 1, 2, 3, 4});
  tQFAnim* pNewer = MovingAnim({0, 10, 20, 30, 40});
  Stepped(Older, pOlder, 0.0f, 2.0f, 0.3f);
  Stepped(Newer, pNewer, 1.0f, 3.0f, 0.7f);
  tBlendNode::tAnimList List;
  List.Add(&Older);
  List.Add(&Newer);
  tQFDisplayFrame Frame;
  qfvector Motion(9.0f, 9.0f, 9.0f);
  List.BuildDF(&Frame, &Motion, false);

  const std::vector<FakePoseCall> Builds = CallsNamed("Build");
  ASSERT_EQ(Builds.size(), 2u);
  EXPECT_EQ(Builds[0].m_pFrame, &Frame);
  EXPECT_EQ(Builds[0].m_pAnim, pOlder);
  EXPECT_FLOAT_EQ(Builds[0].m_Frame, 2.0f);
  EXPECT_EQ(Builds[1].m_pFrame, &tQFDisplayFrame::m_WorkingFrame);
  EXPECT_EQ(Builds[1].m_pAnim, pNewer);
  const std::vector<FakePoseCall> Blends = CallsNamed("Blend");
  ASSERT_EQ(Blends.size(), 1u);
  EXPECT_EQ(Blends[0].m_pFrame, &Frame);
  EXPECT_EQ(Blends[0].m_pSecond, &tQFDisplayFrame::m_WorkingFrame);
  EXPECT_NEAR(Blends[0].m_Weight, 0.7f, 1e-6f);
  // The older moved 2, the newer 20: lerped by 0.7.
  EXPECT_NEAR(Motion.X, 2.0f * 0.3f + 20.0f * 0.7f, 1e-4f);
  EXPECT_NEAR(Motion.Y, 0.0f, 1e-6f);
}

TEST_F(AnimList, LoopThatWrappedMovesByBothPieces) {
  tBlendAnim Leaf;
  Stepped(Leaf, MovingAnim({0, 1, 3, 6, 10, 15, 21, 28, 36, 45}, true), 8.0f, 1.0f, 1.0f);
  tBlendNode::tAnimList List;
  List.Add(&Leaf);
  tQFDisplayFrame Frame;
  qfvector Motion(0.0f, 0.0f, 0.0f);
  List.BuildDF(&Frame, &Motion, false);
  EXPECT_NEAR(Motion.X, (1.0f - 0.0f) + (45.0f - 36.0f), 1e-4f);
}

TEST_F(AnimList, HeadingBecomesTheEngineAngleTruncatedTowardZero) {
  for (float Heading : {1.0f, -1.0f}) {
    tBlendAnim Leaf;
    Stepped(Leaf, MovingAnim({0, 0, 0}, false, Heading), 0.0f, 1.0f, 1.0f);
    tBlendNode::tAnimList List;
    List.Add(&Leaf);
    tQFDisplayFrame Frame;
    const qfquat q = List.BuildDF(&Frame, nullptr, false);
    qfquat Expected, Rounded;
    QFQuat_EulerToQuat(&Expected, 0, 0, Heading > 0 ? 651 : -651);
    QFQuat_EulerToQuat(&Rounded, 0, 0, Heading > 0 ? 652 : -652);
    EXPECT_FLOAT_EQ(q.Z, Expected.Z) << Heading;
    EXPECT_FLOAT_EQ(q.W, Expected.W) << Heading;
    EXPECT_NE(q.Z, Rounded.Z);
  }
}

TEST_F(AnimList, HeadingInflatedBeyondAnIntegerAngleStaysATurn) {
  tBlendAnim Leaf;
  Stepped(Leaf, MovingAnim({0, 0, 0}, false, 1.0f), 0.0f, 1.0f, 1e10f);  // as a child added twice can weigh
  tBlendNode::tAnimList List;
  List.Add(&Leaf);
  tQFDisplayFrame Frame;
  AssertRecorder Asserts;
  const qfquat q = List.BuildDF(&Frame, nullptr, false);
  ExpectReport(Asserts, "Invalid Blend");
  EXPECT_NEAR(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W, 1.0f, 1e-4f);
}

TEST_F(AnimList, QuarterTurnPlacesTheFrameAtTheOriginAndTurnsTheMotion) {
  tBlendAnim Leaf;
  Stepped(Leaf, MovingAnim({0, 1, 2}), 0.0f, 1.0f, 1.0f);
  tBlendNode::tAnimList List;
  List.Add(&Leaf);
  tQFDisplayFrame Frame;
  qfvector Motion(0.0f, 0.0f, 0.0f);
  List.BuildDF(&Frame, &Motion, true);
  const FakePoseCall Last = CallsNamed("SetPosition").back();
  EXPECT_EQ(Last.m_pFrame, &Frame);
  EXPECT_FLOAT_EQ(Last.m_Position.X, 0.0f);
  EXPECT_FLOAT_EQ(Last.m_Position.Y, 0.0f);
  EXPECT_FLOAT_EQ(Last.m_Rotation.Z, -1.5708f);
  EXPECT_NEAR(Motion.X, 0.0f, 1e-4f);
  EXPECT_NEAR(Motion.Y, -1.0f, 1e-4f);
}

TEST_F(AnimList, LeafWithoutAnimationIsPassedOver) {
  tBlendAnim Empty, Playing;
  PlayLeaf(Empty, nullptr, -1.0f);
  Empty.SetBlendWeight(0.5f);
  tQFAnim* pAnim = MovingAnim({0, 1, 2});
  Stepped(Playing, pAnim, 0.0f, 1.0f, 0.5f);
  tBlendNode::tAnimList List;
  List.Add(&Empty);
  List.Add(&Playing);
  tQFDisplayFrame Frame;
  List.BuildDF(&Frame, nullptr, false);
  const std::vector<FakePoseCall> Builds = CallsNamed("Build");
  ASSERT_EQ(Builds.size(), 1u);
  EXPECT_EQ(Builds[0].m_pFrame, &Frame);
  EXPECT_EQ(Builds[0].m_pAnim, pAnim);
  EXPECT_TRUE(CallsNamed("Blend").empty());
}
}  // namespace
