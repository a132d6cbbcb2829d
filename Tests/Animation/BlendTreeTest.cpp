// The blend tree's base node and inner node: descriptions, the pause bit,
// children, flattening and raw images.
#include <cstring>

#include "AnimTestSupport.h"

namespace {
using BlendTree = AnimTest;

// Exercises tBlendFunc, the inner node, and what tBlendAnim and tBlendFIFO share with it. Children
// are held by address and owned by the test, each beside a blend record of the same index, and
// adding or removing has to keep the two in step. Flatten passes a weight down and gathers the
// leaves into a list. Save and Load copy an object as raw bytes, addresses included, so an image
// is of use only while the children it names exist.
tQFAnim* LoopingAnim(int32_t ID = 1) { return TestAnim(100, tQFAnim::LOOPING, 30.0f, ID); }

TEST_F(BlendTree, NodeStartsWeighedOneUndefinedAndKeepsAtMost31Characters) {
  tBlendAnim Leaf;
  EXPECT_FLOAT_EQ(Leaf.GetBlendWeight(), 1.0f);
  EXPECT_STREQ(Leaf.GetDescrip(), "undefined");
  const std::string Long(40, 'x');
  Leaf.SetDescrip(Long.c_str());
  EXPECT_EQ(std::string(Leaf.GetDescrip()), std::string(31, 'x'));
}

TEST_F(BlendTree, PauseIsTheTopBitOfTheFirstWord) {
  tBlendFunc Node;
  std::vector<unsigned char> Image(static_cast<size_t>(Node.Size()));
  Node.SetPause(true);
  Node.Save(Image.data());
  uint32_t FirstWord;
  // The image begins with the object's virtual table pointer, so the first word of data follows
  // it. The node is fresh, which leaves the other 31 bits at 0 and allows an exact comparison.
  std::memcpy(&FirstWord, Image.data() + sizeof(void*), sizeof(FirstWord));
  EXPECT_EQ(FirstWord, 0x80000000u);
  EXPECT_TRUE(Node.GetPause());
  Node.SetPause(false);
  EXPECT_FALSE(Node.GetPause());
}

TEST_F(BlendTree, FreshBlendRecordsAreOneThirtyThreeOneOne) {
  tBlendFunc Node;
  // Index 7 is the last of the eight records and has never held a child, so it shows the
  // constructor's values. Type 33 is 0x21, the eased blend.
  const tBlendFunc::tBlend& r = Node.GetBlend(7);
  EXPECT_FLOAT_EQ(r.m_Duration, 1.0f);
  EXPECT_EQ(r.m_Type, 33u);
  EXPECT_FLOAT_EQ(r.m_Time, 1.0f);
  EXPECT_FLOAT_EQ(r.m_Value, 1.0f);
}

TEST_F(BlendTree, NinthChildIsReportedAndNeverAppended) {
  tBlendFIFO Queue("q", tBlendFIFO::tMode_Immediate);
  tBlendAnim Leaves[9];
  for (tBlendAnim& rLeaf : Leaves) PlayLeaf(rLeaf, LoopingAnim(), -1.0f);
  for (int32_t i = 0; i < 8; ++i) Queue.AddChild(&Leaves[i], 100, tMLAnimControlBase::BLEND_CONTINUOUS);
  AssertRecorder Asserts;
  // The qualified call skips the queue's own AddChild, which would make room by dropping the
  // oldest. The base node refuses the ninth child and leaves the eight in place, in release too,
  // though without a report.
  Queue.tBlendFunc::AddChild(&Leaves[8], 100, tMLAnimControlBase::BLEND_CONTINUOUS);
  ExpectReport(Asserts, "Too many child nodes for BlendNode");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Last().m_EffectiveLevel, ASSERT_LIFE);
#endif
  EXPECT_EQ(Queue.GetNumChildren(), 8);
  EXPECT_EQ(Queue.FindChild(&Leaves[8]), -1);
  EXPECT_EQ(Queue.GetLastChild(), &Leaves[7]);
}

TEST_F(BlendTree, ChildAddedTwiceIsReportedAtLevelSix) {
  tBlendFunc Node;
  tBlendAnim Leaf;
  PlayLeaf(Leaf, LoopingAnim(3), -1.0f);
  Node.AddChild(&Leaf, 0, 0);
  AssertRecorder Asserts;
  Node.AddChild(&Leaf, 0, 0);
  ExpectReport(Asserts, "Blend node has been added twice - strange things will happen! (Anim 3)");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Last().m_EffectiveLevel, ASSERT_ERROR);
#endif
}

TEST_F(BlendTree, LeafWithoutAnimationIsReportedAndStillAppended) {
  tBlendFunc Node;
  tBlendAnim Leaf;
  PlayLeaf(Leaf, nullptr, -1.0f);
  AssertRecorder Asserts;
  Node.AddChild(&Leaf, 0, 0);
  ExpectReport(Asserts, "BlendAnim has no QFAnim (Anim -1)");
  // Unlike a ninth child, a leaf without an animation is only reported; it still joins the node.
  EXPECT_EQ(Node.GetLastChild(), &Leaf);
}

TEST_F(BlendTree, RemoveChildClosesTheGapWithTheBlendRecords) {
  tBlendFIFO Queue("q", tBlendFIFO::tMode_Immediate);
  tBlendAnim Leaves[3];
  for (int32_t i = 0; i < 3; ++i) {
    PlayLeaf(Leaves[i], LoopingAnim(), -1.0f);
    // Durations of 100, 200 and 300 mark each record, so finding 300 at index 1 after the removal
    // proves that the record moved with its child.
    Queue.AddChild(&Leaves[i], 100 * (i + 1), tMLAnimControlBase::BLEND_CONTINUOUS);
  }
  tBlendAnim Stranger;
  Queue.RemoveChild(&Stranger);
  EXPECT_EQ(Queue.GetNumChildren(), 3);
  Queue.RemoveChild(&Leaves[1]);
  ASSERT_EQ(Queue.GetNumChildren(), 2);
  EXPECT_EQ(Queue.GetChild(1), &Leaves[2]);
  EXPECT_FLOAT_EQ(Queue.GetBlend(1).m_Duration, 300.0f);
  EXPECT_EQ(Queue.GetChild(2), nullptr);
  EXPECT_EQ(Queue.GetChild(-1), nullptr);
  Queue.RemoveAll();
  EXPECT_EQ(Queue.GetNumChildren(), 0);
  EXPECT_EQ(Queue.GetLastChild(), nullptr);
  EXPECT_EQ(Leaves[2].GetAnim() != nullptr, true) << "RemoveAll leaves the children alone";
}

// An inner node with two looping leaves.
struct TwoChildren {
  // The node keeps the addresses of the member leaves, so an instance must not be copied or moved.
  TwoChildren() {
    PlayLeaf(m_a, LoopingAnim(), -1.0f);
    PlayLeaf(m_b, LoopingAnim(), -1.0f);
    m_Node.AddChild(&m_a, 0, 0);
    m_Node.AddChild(&m_b, 0, 0);
  }
  tBlendFunc m_Node;
  tBlendAnim m_a, m_b;
};

TEST_F(BlendTree, FlattenSharesTheWeightByTheChildrensWeights) {
  TwoChildren t;
  tBlendFunc& Node = t.m_Node;
  tBlendAnim& a = t.m_a;
  tBlendAnim& b = t.m_b;
  a.SetBlendWeight(1.0f);
  b.SetBlendWeight(3.0f);
  tBlendNode::tAnimList List;
  Node.Flatten(0.5f, &List);
  ASSERT_EQ(List.GetNumAnims(), 2);
  EXPECT_EQ(List.GetAnim(0), &a);
  // The children's weights add up to 4, so they get 0.5 × 1/4 and 0.5 × 3/4. Flatten overwrites
  // the weights it reads, so they have to be set again before another call.
  EXPECT_FLOAT_EQ(a.GetBlendWeight(), 0.125f);
  EXPECT_FLOAT_EQ(b.GetBlendWeight(), 0.375f);
  EXPECT_FLOAT_EQ(Node.GetBlendWeight(), 0.5f);

  // Children without weight get no share.
  a.SetBlendWeight(0.0f);
  b.SetBlendWeight(0.0f);
  List.Reset();
  // The sum of the weights is 0 here; dividing by it would give NaN instead of the expected zeros.
  Node.Flatten(1.0f, &List);
  EXPECT_FLOAT_EQ(a.GetBlendWeight(), 0.0f);
  EXPECT_FLOAT_EQ(b.GetBlendWeight(), 0.0f);

  AssertRecorder Asserts;
  List.Reset();
  Node.Flatten(1.5f, &List);
  ExpectReport(Asserts, "Invalid CurrentWeight (1.500)");
}

TEST_F(BlendTree, DirectionAndStepsReachEveryChild) {
  TwoChildren t;
  tBlendFunc& Node = t.m_Node;
  tBlendAnim& a = t.m_a;
  tBlendAnim& b = t.m_b;
  Node.SetDirection(1.0f);
  Node.Animate(100.0f);
  for (const tBlendAnim* p : {&a, &b}) {
    EXPECT_FLOAT_EQ(p->GetAnimRotation(), 1.0f);
    EXPECT_FLOAT_EQ(p->Frame(), 3.0f);
  }
}

TEST_F(BlendTree, LoadWritesBackWhatSaveCopiedOut) {
  tBlendFIFO Queue("q", tBlendFIFO::tMode_Queue);
  tBlendAnim a, b;
  PlayLeaf(a, LoopingAnim(), -1.0f);
  PlayLeaf(b, LoopingAnim(), -1.0f);
  Queue.AddChild(&a, 250, tMLAnimControlBase::BLEND_PAUSE_OLD);
  Queue.AddChild(&b, 400, tMLAnimControlBase::BLEND_PAUSE_NEW);
  std::vector<unsigned char> Image(static_cast<size_t>(Queue.Size()));
  Queue.Save(Image.data());
  // Emptied and renamed first, so that the values checked below can only come from the image.
  Queue.RemoveAll();
  Queue.SetDescrip("changed");
  Queue.Load(Image.data());
  EXPECT_EQ(Queue.GetNumChildren(), 2);
  EXPECT_EQ(Queue.GetChild(1), &b);
  EXPECT_EQ(Queue.GetBlend(1).m_Type, static_cast<uint32_t>(tMLAnimControlBase::BLEND_PAUSE_NEW));
  EXPECT_STREQ(Queue.GetDescrip(), "q");
  EXPECT_EQ(Queue.GetMode(), tBlendFIFO::tMode_Queue);
  Queue.Animate(10.0f);  // still dispatches through its own virtual table
  EXPECT_GT(a.Frame(), 0.0f);

  tBlendAnim Copy;
  std::vector<unsigned char> LeafImage(static_cast<size_t>(a.Size()));
  a.Save(LeafImage.data());
  Copy.Load(LeafImage.data());
  // The copy points at the same animation; the image holds its address, not its frames.
  EXPECT_EQ(Copy.GetAnim(), a.GetAnim());
  EXPECT_FLOAT_EQ(Copy.Frame(), a.Frame());
  EXPECT_TRUE(Copy.IsAnimation());
}
}  // namespace
