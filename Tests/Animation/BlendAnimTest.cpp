// The animation leaf: playing, stepping, events, time left, heading and the
// release build's group variation.
#include <cfloat>
#include <cmath>

#include "AnimTestSupport.h"
#include "QFMaths/QFAlgebra.h"

namespace {
using BlendAnim = AnimTest;

// Drives a single tBlendAnim by hand: an animation is written, given to the leaf with PlayLeaf or
// SetAnim, and stepped with Animate in milliseconds. At 30 frames a second, 100 ms is 3 frames,
// which is the arithmetic behind most expected values here. The last frame of an animation of N
// frames is N − 1. SetFrame puts the leaf just before the point of interest, so a test needs only
// one or two steps. Group variation is built only for release, where SetAnim also takes the group.
tQFAnim* NewAnim(int32_t Frames, uint32_t Flags, float Fps = 30.0f, int32_t ID = 0) {
  return TestAnim(Frames, Flags, Fps, ID);
}

#if ORBIAN_RELEASE_BUILD
TestAnimDesc Looping(int32_t Frames, int32_t ID) {
  TestAnimDesc Desc;
  Desc.m_NumFrames = Frames;
  Desc.m_Flags = tQFAnim::LOOPING;
  Desc.m_ID = ID;
  return Desc;
}
#endif

TEST_F(BlendAnim, StartsEmptyAtFrameZeroLooping) {
  tBlendAnim Leaf;
  EXPECT_EQ(Leaf.GetAnim(), nullptr);
  EXPECT_FLOAT_EQ(Leaf.Frame(), 0.0f);
  EXPECT_FLOAT_EQ(Leaf.GetAnimSpeed(), 0.0f);
  EXPECT_EQ(Leaf.GetAnimMode(), 4u);
  EXPECT_FLOAT_EQ(Leaf.GetAnimRotation(), 0.0f);
  EXPECT_EQ(Leaf.NumFrames(), 0);
  EXPECT_TRUE(Leaf.IsAnimation());
}

TEST_F(BlendAnim, SetAnimTakesModeRateAndDescriptionFromTheAnimation) {
  tBlendAnim Leaf;
  // Both are set beforehand to show what SetAnim touches: the weight goes back to 1, while the
  // pause bit survives.
  Leaf.SetPause(true);
  Leaf.SetBlendWeight(0.25f);
  PlayLeaf(Leaf, NewAnim(10, tQFAnim::LOOPING, 24.0f, 7), -1.0f);
  EXPECT_EQ(Leaf.GetAnimMode(), 4u);
  EXPECT_FLOAT_EQ(Leaf.GetAnimSpeed(), 24.0f);
  EXPECT_STREQ(Leaf.GetDescrip(), "Anim 7");
  EXPECT_FLOAT_EQ(Leaf.GetBlendWeight(), 1.0f);
  EXPECT_TRUE(Leaf.GetPause()) << "the pause bit is kept";

  // Without the LOOPING flag the mode is 2 instead of 4, and a speed that is not negative replaces
  // the animation's own rate of 24.
  PlayLeaf(Leaf, NewAnim(10, 0, 24.0f, 8), 12.0f);
  EXPECT_EQ(Leaf.GetAnimMode(), 2u);
  EXPECT_FLOAT_EQ(Leaf.GetAnimSpeed(), 12.0f);

  // A speed of −1 asks for the animation's rate; with no animation there is none to take, so the
  // speed becomes 0.
  PlayLeaf(Leaf, nullptr, -1.0f);
  EXPECT_FLOAT_EQ(Leaf.GetAnimSpeed(), 0.0f);
  EXPECT_STREQ(Leaf.GetDescrip(), "Anim -1");
}

TEST_F(BlendAnim, StepsBySpeedTimesTime) {
  tBlendAnim Leaf;
  PlayLeaf(Leaf, NewAnim(100, tQFAnim::LOOPING), -1.0f);
  Leaf.Animate(100.0f);
  EXPECT_FLOAT_EQ(Leaf.Frame(), 3.0f);
  EXPECT_FLOAT_EQ(Leaf.LastFrame(), 0.0f);
  Leaf.Animate(0.0f);
  EXPECT_FLOAT_EQ(Leaf.Frame(), 3.0f);
  Leaf.SetPause(true);
  Leaf.Animate(100.0f);
  EXPECT_FLOAT_EQ(Leaf.Frame(), 3.0f);
  tBlendAnim Empty;
  Empty.Animate(100.0f);
  EXPECT_FLOAT_EQ(Empty.Frame(), 0.0f);
}

TEST_F(BlendAnim, PlayOnceEndsOnTheLastFrameComplete) {
  tBlendAnim Leaf;
  PlayLeaf(Leaf, NewAnim(10, 0), -1.0f);
  // Three steps of 3 frames already reach frame 9, the last of ten; the fourth must neither pass
  // it nor wrap.
  for (int32_t i = 0; i < 4; ++i) Leaf.Animate(100.0f);
  EXPECT_FLOAT_EQ(Leaf.Frame(), 9.0f);
  EXPECT_EQ(Leaf.GetAnimMode(), 256u);
  EXPECT_TRUE(Leaf.IsComplete());
}

TEST_F(BlendAnim, EachEventFrameCrossedIsShownOnce) {
  TestAnimDesc Desc;
  Desc.m_NumFrames = 10;
  Desc.m_Event1 = 5.0f;
  Desc.m_Event2 = 9.0f;
  tBlendAnim Leaf;
  PlayLeaf(Leaf, TestAnim_New(Desc), 20.0f);
  Leaf.SetFrame(4.0f);
  // The frame is held on the event at 5 instead of going on to 6, so a step can cover less than
  // speed × time.
  Leaf.Animate(100.0f);  // 4 → 6 crosses 5
  EXPECT_FLOAT_EQ(Leaf.Frame(), 5.0f);
  Leaf.SetFrame(8.0f);
  Leaf.Animate(50.0f);  // 8 → 9 reaches the end on the event frame
  EXPECT_FLOAT_EQ(Leaf.Frame(), 9.0f);
  EXPECT_FALSE(Leaf.IsComplete()) << "the event frame is shown first";
  // Only this further step, with the event at 9 already shown, may mark the leaf complete.
  Leaf.Animate(50.0f);
  EXPECT_FLOAT_EQ(Leaf.Frame(), 9.0f);
  EXPECT_TRUE(Leaf.IsComplete());
}

TEST_F(BlendAnim, TimeRemainingAtFrameFourOfTen) {
  tBlendAnim Leaf;
  PlayLeaf(Leaf, NewAnim(10, 0), -1.0f);
  Leaf.SetFrame(4.0f);
  // Five frames are left up to frame 9: 5 / 30 s = 166.67 ms.
  EXPECT_NEAR(Leaf.TimeRemainingMS(), 166.67f, 0.01f);
  PlayLeaf(Leaf, NewAnim(10, 0), 0.0f);
  // A leaf at speed 0 never ends, so the largest float stands in for a division by zero. The queue
  // mode of tBlendFIFO relies on this to hold back a successor.
  EXPECT_EQ(Leaf.TimeRemainingMS(), FLT_MAX);
}

TEST_F(BlendAnim, SetDirectionBringsTheAngleIntoHalfATurnEitherWay) {
  tBlendAnim Leaf;
  Leaf.SetDirection(7.0f);
  EXPECT_FLOAT_EQ(Leaf.GetAnimRotation(), 7.0f - 6.2831853f);
  Leaf.SetDirection(-7.0f);
  EXPECT_FLOAT_EQ(Leaf.GetAnimRotation(), -7.0f + 6.2831853f);
  // Near 1e30 neighbouring floats lie far more than a turn apart, so taking off one turn at a time
  // would change nothing and never end.
  Leaf.SetDirection(1e30f);
  EXPECT_LE(std::fabs(Leaf.GetAnimRotation()), 3.1416f);
  for (float Bad : {INFINITY, -INFINITY, NAN}) {
    Leaf.SetDirection(Bad);
    EXPECT_EQ(Leaf.GetAnimRotation(), 0.0f);
  }
}

TEST_F(BlendAnim, SetFrameWithoutAnimationIsReportedAndStillSetsTheFrames) {
  tBlendAnim Leaf;
  AssertRecorder Asserts;
  Leaf.SetFrame(2.0f);
  ExpectReport(Asserts, "No m_pAnim");
  EXPECT_FLOAT_EQ(Leaf.Frame(), 2.0f);
  EXPECT_FLOAT_EQ(Leaf.LastFrame(), 0.0f);
}

TEST_F(BlendAnim, FramesOutsideTheAnimationAreReported) {
  tBlendAnim Leaf;
  PlayLeaf(Leaf, NewAnim(10, 0), -1.0f);
  AssertRecorder Asserts;
  Leaf.SetFrame(12.0f);
  ExpectReport(Asserts, "Invalid Frame (12.000)");
  // A valid frame still gives a report here, because the check also covers the stored frame, which
  // the call before left at 12.
  Leaf.SetFrame(3.0f);
  ExpectReport(Asserts, "Invalid m_Frame (12.000)");
  EXPECT_FLOAT_EQ(Leaf.Frame(), 3.0f);
}

TEST_F(BlendAnim, AlignCLocPlacesTheRootLocatorAtTheActor) {
  TestAnimDesc Desc;
  Desc.m_NumFrames = 2;
  Desc.m_Locator = {qfvector(1.0f, 2.0f, 3.0f, 0.5f), qfvector(1.0f, 2.0f, 3.0f, 0.5f)};
  tBlendAnim Leaf;
  EXPECT_FLOAT_EQ(Leaf.AlignCLoc(qfvector(5.0f, 5.0f, 5.0f, 0.0f), 0.0f, false), 0.0f);
  PlayLeaf(Leaf, TestAnim_New(Desc), -1.0f);
  const float Turn = 1.5707964f;
  // The position is the actor's minus the turned locator: 10 − (−2) = 12, 20 − 1 = 19, 30 − 3 =
  // 27. The returned heading adds the locator's 0.5 to the turn, while the leaf's own rotation
  // stays the bare turn.
  const float Heading = Leaf.AlignCLoc(qfvector(10.0f, 20.0f, 30.0f, 0.25f), Turn, false);
  EXPECT_NEAR(Heading, Turn + 0.5f, 1e-5f);
  // The locator (1, 2, 3) turned a quarter about Z is (−2, 1, 3).
  const qfvector& p = Leaf.GetAnimPosition();
  EXPECT_NEAR(p.X, 12.0f, 1e-5f);
  EXPECT_NEAR(p.Y, 19.0f, 1e-5f);
  EXPECT_NEAR(p.Z, 27.0f, 1e-5f);
  EXPECT_FLOAT_EQ(p.pad, 0.25f);
  EXPECT_FLOAT_EQ(Leaf.GetAnimRotation(), Turn);
}

#if ORBIAN_RELEASE_BUILD
TEST_F(BlendAnim, LoopNearItsEndTurnsToAGroupMemberFromFrameZero) {
  std::vector<tQFAnim*> pMembers;
  tQFAnimTree* pTree = TestAnim_NewTree("tree", {{"idle", {Looping(40, 1), Looping(40, 2), Looping(40, 3)}}}, &pMembers);
  ASSERT_NE(pTree, nullptr);
  tQFAnimGroup* pGroup = pTree->Get("idle", false);
  // The same seed is set twice: the first draw tells the test which member to expect, the second
  // lets the leaf repeat it. An extra draw inside the leaf before its pick would break the match.
  QFAlgebra_SetRand(1234);
  const uint32_t Pick = QFAlgebra_Rnd(3);
  QFAlgebra_SetRand(1234);
  tBlendAnim Leaf;
  Leaf.SetAnim(pMembers[0], -1.0f, 4, 3, pGroup);
  Leaf.SetBlendWeight(0.4f);
  Leaf.SetFrame(8.0f);
  Leaf.Animate(100.0f);  // 8 + 30 < 39: no change yet
  EXPECT_EQ(Leaf.GetAnim(), pMembers[0]);
  EXPECT_FLOAT_EQ(Leaf.Frame(), 11.0f);
  Leaf.SetFrame(9.0f);
  Leaf.Animate(100.0f);  // 9 + 30 reaches 39: the pick restarts at 0, then steps
  EXPECT_EQ(Leaf.GetAnim(), pMembers[Pick]);
  EXPECT_FLOAT_EQ(Leaf.Frame(), 3.0f);
  EXPECT_EQ(Leaf.GetNumAnimsInGroup(), 3);
  EXPECT_EQ(Leaf.GetAnimGroup(), pGroup);
  // The change of member keeps the blend weight, unlike a plain SetAnim, which sets it to 1;
  // otherwise a leaf in mid-blend would jump.
  EXPECT_FLOAT_EQ(Leaf.GetBlendWeight(), 0.4f);
}

TEST_F(BlendAnim, GroupOfOneLoopsWithoutADraw) {
  std::vector<tQFAnim*> Anims;
  tQFAnimTree* pTree = TestAnim_NewTree("tree", {{"one", {Looping(10, 0)}}}, &Anims);
  ASSERT_NE(pTree, nullptr);
  tQFAnim* pAnim = Anims[0];
  tQFAnimGroup* pGroup = pTree->Get("one", false);
  QFAlgebra_SetRand(99);
  const uint32_t Before = QFAlgebra_GetRand();
  tBlendAnim Leaf;
  Leaf.SetAnim(pAnim, -1.0f, 4, 1, pGroup);
  // 20 steps cover 60 frames, several times round a loop of ten, and the random state must not
  // move.
  for (int32_t i = 0; i < 20; ++i) Leaf.Animate(100.0f);
  EXPECT_EQ(QFAlgebra_GetRand(), Before);
  EXPECT_EQ(Leaf.GetAnim(), pAnim);
  EXPECT_GT(Leaf.Frame(), 0.0f);
}

TEST_F(BlendAnim, ReleaseStepsAnOutOfRangeFrameWithoutAReport) {
  tBlendAnim Leaf;
  Leaf.SetAnim(NewAnim(10, 0), -1.0f, 0, 0, nullptr);
  AssertRecorder Asserts;
  Leaf.SetFrame(50.0f);
  Leaf.Animate(100.0f);
  EXPECT_EQ(Asserts.Count(), 0);
  EXPECT_TRUE(Leaf.IsComplete());
}
#else
TEST_F(BlendAnim, OutOfRangeFrameIsReportedWhenStepped) {
  tBlendAnim Leaf;
  PlayLeaf(Leaf, NewAnim(10, 0), -1.0f);
  AssertRecorder Asserts;
  Leaf.SetFrame(50.0f);
  // Stepping checks the stored frame and names it m_Frame, so this text can't come from SetFrame's
  // check of its argument.
  Leaf.Animate(100.0f);
  ExpectReport(Asserts, "Invalid m_Frame (50.000)");
  EXPECT_TRUE(Leaf.IsComplete());
}
#endif
}  // namespace
