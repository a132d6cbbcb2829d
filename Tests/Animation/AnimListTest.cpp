// The flattened tree's list and the display frame it builds: blend order,
// root motion, wrapping, heading and the quarter turn.
#include <cmath>

#include "AnimTestSupport.h"
#include "QFAnim/QFDisplayFrame.h"

namespace {
using AnimList = AnimTest;

// An animation whose locator moves along x by the given positions, one a
// frame; its node "root" stands at x = Mark + the frame, which shows in a
// display frame what was built.
tQFAnim* MovingAnim(const std::vector<float>& Xs, bool bLooping = false, float Heading = 0.0f, float Mark = 100.0f) {
  TestAnimDesc Desc;
  Desc.m_NumFrames = static_cast<int32_t>(Xs.size());
  Desc.m_Flags = bLooping ? static_cast<uint32_t>(tQFAnim::LOOPING) : 0u;
  Desc.m_Roots = {{"root", 0, 1}};
  for (float x : Xs) Desc.m_Locator.push_back(qfvector(x, 0.0f, 0.0f, Heading));
  for (size_t f = 0; f < Xs.size(); ++f) Desc.m_NodeTrack.push_back(qfvector(Mark + static_cast<float>(f), 0.0f, 0.0f, 0.0f));
  return TestAnim_New(Desc);
}

// Where node 0 of a frame stands along x.
float MarkOf(const tQFDisplayFrame& rFrame) { return rFrame.PRSData()[0].m_Translation.X; }

// A leaf that stepped from frame From to frame To.
void Stepped(tBlendAnim& rLeaf, tQFAnim* pAnim, float From, float To, float Weight) {
  PlayLeaf(rLeaf, pAnim, -1.0f);
  rLeaf.SetFrame(From);
  rLeaf.SetFrame(To);
  rLeaf.SetBlendWeight(Weight);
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
  tQFAnim* pOlder = MovingAnim({0, 1, 2, 3, 4}, false, 0.0f, 100.0f);
  tQFAnim* pNewer = MovingAnim({0, 10, 20, 30, 40}, false, 0.0f, 200.0f);
  Stepped(Older, pOlder, 0.0f, 2.0f, 0.3f);
  Stepped(Newer, pNewer, 1.0f, 3.0f, 0.7f);
  tBlendNode::tAnimList List;
  List.Add(&Older);
  List.Add(&Newer);
  tQFDisplayFrame Frame;
  Frame.Initialise(4, -1);
  qfvector Motion(9.0f, 9.0f, 9.0f);
  List.BuildDF(&Frame, &Motion, false);

  // The older at frame 2 in the frame, the newer at frame 3 in the working
  // frame, blended in by 0.7.
  EXPECT_FLOAT_EQ(MarkOf(tQFDisplayFrame::m_WorkingFrame), 203.0f);
  EXPECT_NEAR(MarkOf(Frame), 102.0f * 0.3f + 203.0f * 0.7f, 1e-3f);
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
  Frame.Initialise(4, -1);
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
  Frame.Initialise(4, -1);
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
  Frame.Initialise(4, -1);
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
  Frame.Initialise(4, -1);
  qfvector Motion(0.0f, 0.0f, 0.0f);
  List.BuildDF(&Frame, &Motion, true);
  // At the origin, turned a quarter clockwise about z: x goes to -y.
  const msmatrix& rWorld = Frame.GetWorldPosition();
  EXPECT_FLOAT_EQ(rWorld.m[0][3], 0.0f);
  EXPECT_FLOAT_EQ(rWorld.m[1][3], 0.0f);
  EXPECT_NEAR(rWorld.m[0][0], 0.0f, 1e-3f);
  EXPECT_NEAR(rWorld.m[1][0], -1.0f, 1e-3f);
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
  Frame.Initialise(4, -1);
  List.BuildDF(&Frame, nullptr, false);
  // Built at frame 1 and blended with nothing.
  EXPECT_EQ(Frame.GetNumNodesUsed(), pAnim->NumNodes());
  EXPECT_FLOAT_EQ(MarkOf(Frame), 101.0f);
}
}  // namespace
