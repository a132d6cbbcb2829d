// The first-in-first-out blend node: blend progress, weights, retirement,
// pause rules and queue mode.
#include <cmath>

#include "AnimTestSupport.h"

namespace {
using BlendFIFO = AnimTest;

// Steps a tBlendFIFO and reads back each child's blend record, weight, pause bit and frame.
// AddChild appends a leaf with a blend time and type, and Animate then advances the blend, shares
// the weights, decides which leaves play and drops old ones from the front. Immediate mode starts
// blending in the next step and removes the old leaf when the value reaches 1. Queue mode waits
// until the front leaf is near its end and keeps it until it has finished. Index 0 is the oldest
// child, so indices shift when one is dropped.
tQFAnim* NewAnim(int32_t Frames, bool bLooping, float Fps = 30.0f) {
  return TestAnim(Frames, bLooping ? static_cast<uint32_t>(tQFAnim::LOOPING) : 0u, Fps);
}

// Two looping leaves, the second added with the blend.
struct TwoLeaves {
  // The queue holds the addresses of the member leaves, so an instance must stay where it was
  // built. At 1,000 frames the loops never wrap within a test, and a frame above 0 means that the
  // leaf has played.
  TwoLeaves(tBlendFIFO::tMode Mode, int32_t BlendMS, uint32_t Type) : m_Queue("q", Mode) {
    PlayLeaf(m_Old, NewAnim(1000, true), -1.0f);
    PlayLeaf(m_New, NewAnim(1000, true), -1.0f);
    m_Queue.AddChild(&m_Old, 0, Type);
    m_Queue.Animate(0.0f);  // alone, the old leaf has blended in fully
    m_Queue.AddChild(&m_New, BlendMS, Type);
  }
  tBlendFIFO m_Queue;
  tBlendAnim m_Old, m_New;
};

TEST_F(BlendFIFO, ImmediateBlendProgressesByHalfAStepFirstAndDropsTheOldAtOne) {
  for (uint32_t Type : {0x01u, 0x21u}) {
    SCOPED_TRACE(Type);
    TwoLeaves t(tBlendFIFO::tMode_Immediate, 500, Type);
    // The first step counts half, 50 / 500 = 0.1, and later ones add 100 / 500 = 0.2.
    for (float Expected : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
      t.m_Queue.Animate(100.0f);
      ASSERT_EQ(t.m_Queue.GetNumChildren(), 2);
      const float v = t.m_Queue.GetBlend(1).m_Value;
      EXPECT_NEAR(v, Expected, 1e-5f);
      // Bit 0x20 eases only the weight; the stored value stays linear. At 0.3 the new leaf gets
      // 0.27 − 0.054 = 0.216 and the old one 0.784.
      const float w = (Type & 0x20) ? 3 * v * v - 2 * v * v * v : v;
      EXPECT_NEAR(t.m_New.GetBlendWeight(), w, 1e-5f);
      EXPECT_NEAR(t.m_Old.GetBlendWeight(), 1.0f - w, 1e-5f);
    }
    t.m_Queue.Animate(100.0f);  // 1.1, clamped: the old leaf goes in this same step
    ASSERT_EQ(t.m_Queue.GetNumChildren(), 1);
    EXPECT_EQ(t.m_Queue.GetChild(0), &t.m_New);
    EXPECT_FLOAT_EQ(t.m_Queue.GetBlend(0).m_Value, 1.0f);
    EXPECT_FLOAT_EQ(t.m_New.GetBlendWeight(), 1.0f);
  }
}

TEST_F(BlendFIFO, ZeroOrNegativeBlendTimeReplacesTheOlderLeavesAtOnce) {
  for (int32_t BlendMS : {0, -250}) {
    SCOPED_TRACE(BlendMS);
    tBlendFIFO Queue("q", tBlendFIFO::tMode_Immediate);
    tBlendAnim Leaves[3];
    for (tBlendAnim& rLeaf : Leaves) PlayLeaf(rLeaf, NewAnim(100, true), -1.0f);
    Queue.AddChild(&Leaves[0], 500, 0x01);
    Queue.AddChild(&Leaves[1], 500, 0x01);
    // Added while two 500 ms children are still waiting, to show that both go in one step. A
    // negative time is stored as 0, so it never reaches the blend as a negative duration.
    Queue.AddChild(&Leaves[2], BlendMS, 0x21);
    EXPECT_FLOAT_EQ(Queue.GetBlend(2).m_Duration, 0.0f);
    Queue.Animate(16.0f);
    ASSERT_EQ(Queue.GetNumChildren(), 1);
    EXPECT_EQ(Queue.GetChild(0), &Leaves[2]);
    EXPECT_FLOAT_EQ(Leaves[2].GetBlendWeight(), 1.0f);
  }
}

TEST_F(BlendFIFO, SingleChildGetsWeightOneValueOneTypeZeroAndIsUnpaused) {
  for (tBlendFIFO::tMode Mode : {tBlendFIFO::tMode_Immediate, tBlendFIFO::tMode_Queue}) {
    tBlendFIFO Queue("q", Mode);
    tBlendAnim Leaf;
    PlayLeaf(Leaf, NewAnim(100, true), -1.0f);
    Queue.AddChild(&Leaf, 500, 0x28);
    // Paused by hand after being added: frame 3 below proves that the queue lifts the pause before
    // it steps the leaf, not after.
    Leaf.SetPause(true);
    Queue.Animate(100.0f);
    EXPECT_FLOAT_EQ(Leaf.GetBlendWeight(), 1.0f);
    EXPECT_FLOAT_EQ(Queue.GetBlend(0).m_Value, 1.0f);
    EXPECT_EQ(Queue.GetBlend(0).m_Type, 0u);
    EXPECT_FALSE(Leaf.GetPause());
    EXPECT_FLOAT_EQ(Leaf.Frame(), 3.0f);
  }
}

TEST_F(BlendFIFO, NinthChildRemovesTheOldestAfterItsReport) {
  tBlendFIFO Queue("q", tBlendFIFO::tMode_Immediate);
  tBlendAnim Leaves[9];
  for (tBlendAnim& rLeaf : Leaves) PlayLeaf(rLeaf, NewAnim(100, true), -1.0f);
  for (int32_t i = 0; i < 8; ++i) Queue.AddChild(&Leaves[i], 100, 0x01);
  AssertRecorder Asserts;
  // The queue drops its oldest child before it appends, so the base node's own limit of eight is
  // never hit and its report stays absent. The new leaf sits at index 7 with weight 0 until a step
  // blends it in.
  Queue.AddChild(&Leaves[8], 300, 0x04);
  ExpectReport(Asserts, "Added too many nodes to FIFO, removing oldest");
  EXPECT_EQ(Asserts.CountContaining("Too many child nodes"), 0);
  ASSERT_EQ(Queue.GetNumChildren(), 8);
  EXPECT_EQ(Queue.GetChild(0), &Leaves[1]);
  EXPECT_EQ(Queue.GetLastChild(), &Leaves[8]);
  EXPECT_FLOAT_EQ(Queue.GetBlend(7).m_Duration, 300.0f);
  EXPECT_FLOAT_EQ(Leaves[8].GetBlendWeight(), 0.0f);
}

TEST_F(BlendFIFO, ChildAddedTwiceGivesTheLevelSixReport) {
  tBlendFIFO Queue("q", tBlendFIFO::tMode_Immediate);
  tBlendAnim Leaf;
  PlayLeaf(Leaf, NewAnim(100, true), -1.0f);
  Queue.AddChild(&Leaf, 100, 0x01);
  AssertRecorder Asserts;
  Queue.AddChild(&Leaf, 100, 0x01);
  ExpectReport(Asserts, "Blend node has been added twice");
}

// Which of the old and the new leaf advance in a step of the blend.
TEST_F(BlendFIFO, PauseRulesDecideWhichLeafAdvancesDuringTheBlend) {
  struct Row {
    uint32_t m_Type;
    bool m_bOldPlays, m_bNewPlays;
  };
  // A type with none of the pause or continue bits stops both leaves, just as BLEND_PAUSE_BOTH
  // does. The smooth bit must not change any row.
  const Row Rows[] = {
      {tMLAnimControlBase::BLEND_CONTINUOUS, true, true},
      {tMLAnimControlBase::BLEND_PAUSE_NEW, true, false},
      {tMLAnimControlBase::BLEND_PAUSE_OLD, false, true},
      {tMLAnimControlBase::BLEND_PAUSE_BOTH, false, false},
      {0, false, false},
  };
  for (const Row& r : Rows) {
    for (uint32_t Smooth : {0u, static_cast<uint32_t>(tMLAnimControlBase::BLEND_SMOOTH)}) {
      SCOPED_TRACE(r.m_Type | Smooth);
      TwoLeaves t(tBlendFIFO::tMode_Immediate, 500, r.m_Type | Smooth);
      // The step of 0 ms in the constructor left the old leaf at frame 0, so any advance seen
      // below comes from these two steps.
      t.m_Queue.Animate(100.0f);
      t.m_Queue.Animate(100.0f);
      EXPECT_EQ(t.m_Old.Frame() > 0.0f, r.m_bOldPlays);
      EXPECT_EQ(t.m_New.Frame() > 0.0f, r.m_bNewPlays);
      EXPECT_EQ(t.m_Old.GetPause(), !r.m_bOldPlays);
      EXPECT_EQ(t.m_New.GetPause(), !r.m_bNewPlays);
    }
  }
}

TEST_F(BlendFIFO, PausedFifoStepsNothing) {
  TwoLeaves t(tBlendFIFO::tMode_Immediate, 500, 0x01);
  t.m_Queue.SetPause(true);
  t.m_Queue.Animate(100.0f);
  // The pause stops the blend itself as well as the leaves beneath it.
  EXPECT_FLOAT_EQ(t.m_Queue.GetBlend(1).m_Value, 0.0f);
  EXPECT_FLOAT_EQ(t.m_Old.Frame(), 0.0f);
  EXPECT_FLOAT_EQ(t.m_New.Frame(), 0.0f);
}

TEST_F(BlendFIFO, QueueStartsTheNextLeafAtTheBlendOutPointAndDropsTheOldOnceFinished) {
  tBlendFIFO Queue("q", tBlendFIFO::tMode_Queue);
  tBlendAnim Current, Next, Third;
  PlayLeaf(Current, NewAnim(91, false), -1.0f);  // 3,000 ms from frame 0 at 30 frames a second
  PlayLeaf(Next, NewAnim(1000, true), -1.0f);
  PlayLeaf(Third, NewAnim(1000, true), -1.0f);
  Queue.AddChild(&Current, 0, 0x01);
  Queue.AddChild(&Next, 500, 0x01);
  Queue.AddChild(&Third, 500, 0x01);
  EXPECT_TRUE(Next.GetPause());
  EXPECT_NEAR(Current.TimeRemainingMS(), 3000.0f, 0.01f);

  // Steps of 120 ms: before the step that starts the blend, 600 ms remain
  // and r = 600 − 120 − 500 = −20.
  int32_t Steps = 0;
  // 20 steps use 2,400 of the 3,000 ms and leave 600; the 21st starts the blend. The limit of 100
  // ends the loop if the blend never begins.
  while (Queue.GetBlend(1).m_Value == 0.0f && Steps < 100) {
    const float Remaining = Current.TimeRemainingMS();
    Queue.Animate(120.0f);
    ++Steps;
    if (Queue.GetBlend(1).m_Value == 0.0f) {
      EXPECT_GT(Remaining - 120.0f - 500.0f, 0.0f);
      EXPECT_FLOAT_EQ(Next.Frame(), 0.0f);
    } else {
      EXPECT_LE(Remaining - 120.0f - 500.0f, 0.0f);
      EXPECT_NEAR(Remaining, 600.0f, 0.1f);
    }
  }
  ASSERT_EQ(Steps, 21);
  EXPECT_NEAR(Queue.GetBlend(1).m_Value, 60.0f / 500.0f, 1e-5f);  // half the step
  // The blend-out point lies 20 ms into the step, so the new leaf plays only the remaining 100 ms,
  // which is 3 frames.
  EXPECT_NEAR(Next.Frame(), 3.0f, 1e-3f);                         // 100 ms = step + r
  EXPECT_TRUE(Third.GetPause());

  // At 1 the blend holds with the older leaf kept until the older finishes.
  while (Queue.GetBlend(1).m_Value < 1.0f) Queue.Animate(120.0f);
  EXPECT_EQ(Queue.GetChild(0), &Current);
  for (int32_t Guard = 0; Queue.GetChild(0) == &Current && Guard < 100; ++Guard) {
    // Read before the step, because the front leaf may go only in a step that finds it already
    // finished, not in the one that finishes it.
    const bool bWasComplete = Current.IsComplete();
    Queue.Animate(120.0f);
    if (Queue.GetChild(0) != &Current) {
      EXPECT_TRUE(bWasComplete);
    }
  }
  EXPECT_EQ(Queue.GetChild(0), &Next);
  EXPECT_EQ(Queue.GetChild(1), &Third);
  // With Next now in front, Third has to wait in its turn: a queued leaf stays paused at frame 0
  // until its own blend starts.
  EXPECT_TRUE(Third.GetPause());
  EXPECT_FLOAT_EQ(Third.Frame(), 0.0f);
}

TEST_F(BlendFIFO, QueueNeverStartsASuccessorOfALeafWithoutSpeed) {
  tBlendFIFO Queue("q", tBlendFIFO::tMode_Queue);
  tBlendAnim Current, Next;
  PlayLeaf(Current, NewAnim(10, false), 0.0f);
  PlayLeaf(Next, NewAnim(10, false), -1.0f);
  Queue.AddChild(&Current, 0, 0x01);
  Queue.AddChild(&Next, 0, 0x01);
  // At speed 0 the time remaining is FLT_MAX, so no number of steps reaches the blend-out point,
  // not even with a blend time of 0.
  for (int32_t i = 0; i < 50; ++i) Queue.Animate(1000.0f);
  EXPECT_FLOAT_EQ(Queue.GetBlend(1).m_Value, 0.0f);
  EXPECT_EQ(Queue.GetNumChildren(), 2);
  EXPECT_FLOAT_EQ(Next.Frame(), 0.0f);
}

TEST_F(BlendFIFO, QueueWithANodeOldestStartsNoSuccessorAndReadsNoLeaf) {
  tBlendFIFO Queue("q", tBlendFIFO::tMode_Queue);
  tBlendFIFO Inner("inner", tBlendFIFO::tMode_Immediate);
  tBlendAnim Next;
  PlayLeaf(Next, NewAnim(10, false), -1.0f);
  Queue.AddChild(&Inner, 0, 0x01);
  Queue.AddChild(&Next, 0, 0x01);
  AssertRecorder Asserts;
  // The time remaining is known only for a leaf. With an inner node in front there is no end to
  // wait for, so the front keeps value 1 and the successor stays at 0.
  for (int32_t i = 0; i < 5; ++i) Queue.Animate(100.0f);
  ExpectReport(Asserts, "Queue mode only supports animations in the FIFO");
  EXPECT_EQ(Queue.GetNumChildren(), 2);
  EXPECT_FLOAT_EQ(Queue.GetBlend(0).m_Value, 1.0f);
  EXPECT_FLOAT_EQ(Queue.GetBlend(1).m_Value, 0.0f);
  EXPECT_FLOAT_EQ(Next.Frame(), 0.0f);
}

TEST_F(BlendFIFO, UnknownModeIsReported) {
  tBlendFIFO Queue("q", static_cast<tBlendFIFO::tMode>(5));
  tBlendAnim Leaf;
  PlayLeaf(Leaf, NewAnim(100, true), -1.0f);
  Queue.AddChild(&Leaf, 0, 0x01);
  AssertRecorder Asserts;
  Queue.Animate(100.0f);
  ExpectReport(Asserts, "Invalid m_Mode (5)");
  // An unknown mode must not cost the only child its weight.
  EXPECT_FLOAT_EQ(Leaf.GetBlendWeight(), 1.0f);
}
}  // namespace
