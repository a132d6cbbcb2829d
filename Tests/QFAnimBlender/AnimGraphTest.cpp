// Blend arguments, time warps, control variables, graph loading and graph
// instances.
#include <cmath>

#include "GraphFixture.h"
#include "Support/HeapHelpers.h"

namespace {

// A list "L" of three animations and a graph "g": a0, a1, a2 into a blend
// node "mix" by variable 0, into the output.
std::string BlendGraphSource(const std::string& Extra = "") {
  // The three animations place their nodes at x 0, 1000 and 2000, so a pose shows which input was
  // played. Extra goes in before graph g, which is why callers can add further nodes there and
  // append more graphs behind the result.
  return GraphListSource("L", {GraphAnim{31, 30.0f, 0.0f}, GraphAnim{31, 30.0f, 1000.0f}, GraphAnim{61, 30.0f, 2000.0f}}) +
         "animnode a0 anim=0 rect=10,20,100,40 plugs=0:0,-50:0\n"
         "animnode a1 anim=1\n"
         "animnode a2 anim=2\n"
         "controlvarsnode cv\n"
         "blendnode mix inputs=a0,a1,a2 var=0 version=5 plugs=1:1\n"
         "outputnode out input=mix\n" +
         Extra + "animgraph g list=L nodes=a0,a1,a2,cv,mix,out\n";
}

// One step of the cycle position: where it stands, the elapsed and cycle times in milliseconds,
// whether it loops, and what must come out.
struct OffsetCase {
  float m_Next, m_Elapsed, m_Duration;
  bool m_bLoop;
  float m_Expect;
  bool m_bTick, m_bFinished;
};

// With 100 of 1000 ms gone, 0.95 moves to 1.05. Looping wraps that to 0.05 and sets the tick;
// without looping it stops at 1 and is finished. Backwards, 0.05 moves to -0.05, which wraps to
// 0.95 with a tick or stops at 0, and stopping at the start does not count as finished.
TEST(AnimGraphArgs, CyclePositionMovesByTheElapsedShareOfTheDuration) {
  const OffsetCase Cases[] = {
      {0.95f, 100.0f, 1000.0f, true, 0.05f, true, false},
      {0.95f, 100.0f, 1000.0f, false, 1.0f, false, true},
      {0.05f, -100.0f, 1000.0f, true, 0.95f, true, false},
      {0.05f, -100.0f, 1000.0f, false, 0.0f, false, false},
      {0.5f, 100.0f, 0.0f, true, 0.5f, false, false},    // no cycle length: no move
      {0.5f, 100.0f, -10.0f, false, 0.5f, false, false},
  };
  for (const OffsetCase& c : Cases) {
    tQFBlendArgs a;
    a.m_fNextOffset = c.m_Next;
    a.m_TimeWarp.m_fDurationMS = c.m_Duration;
    // UpdateTime takes in the elapsed time first, and UpdateAnimOffset then turns it into a share
    // of the duration.
    a.UpdateTime(c.m_Elapsed);
    a.UpdateAnimOffset(c.m_bLoop);
    // The position now in use is the one that was next before the call; the move shows only in
    // m_fNextOffset.
    EXPECT_FLOAT_EQ(a.m_fAnimationOffset, c.m_Next);
    EXPECT_NEAR(a.m_fNextOffset, c.m_Expect, 1e-5f) << c.m_Next << " " << c.m_Elapsed << " " << c.m_bLoop;
    EXPECT_EQ(a.m_bLoopTick, c.m_bTick);
    EXPECT_EQ(a.m_bFinished, c.m_bFinished);
    // Dividing by a duration of 0 would give infinity or NaN, which would then spread into later
    // steps.
    EXPECT_TRUE(std::isfinite(a.m_fNextOffset));
  }
}

TEST(AnimGraphArgs, ResetLeavesTheLoopTick) {
  tQFBlendArgs a;
  // Both flags start opposite to what Reset would set them to, so the test can tell a field left
  // alone from one written.
  a.m_bLoopTick = true;
  a.m_bReset = false;
  a.m_fTime = 5.0f;
  a.Reset();
  EXPECT_TRUE(a.m_bLoopTick);
  EXPECT_TRUE(a.m_bReset);
  EXPECT_EQ(a.m_fTime, 0.0f);
}

TEST(AnimGraphValues, SetValueClampsBetweenWhicheverBoundIsLarger) {
  // The second pair has its bounds the wrong way round, minimum 1 and maximum 0. Both pairs must
  // clamp to the same range from 0 to 1.
  for (const auto& b : {std::pair<float, float>(0.0f, 1.0f), std::pair<float, float>(1.0f, 0.0f)}) {
    tQFGraphValue v;
    v.m_fMinValue = b.first;
    v.m_fMaxValue = b.second;
    v.SetValue(5.0f);
    EXPECT_EQ(v.Value(), 1.0f);
    v.SetValue(-2.0f);
    EXPECT_EQ(v.Value(), 0.0f);
  }
}

// Needs the fixture for its assert recorder, which the plain tests above do without.
class AnimGraphValueReports : public GraphFixture {};

TEST_F(AnimGraphValueReports, NormalisedValueAndIndicesOutOfRange) {
  tQFGraphValue v[1];
  // The range is 0 wide, so a normalised value can't be divided out. The plain value 2 comes back,
  // without a report.
  v[0].m_fMinValue = v[0].m_fMaxValue = 2.0f;
  v[0].m_fValue = 2.0f;
  tQFBlendArgs a;
  a.m_nVariables = 1;
  a.m_pVariables = v;
  EXPECT_EQ(a.GetNormalisedValue(0), 2.0f);
  EXPECT_EQ(m_Asserts.Count(), 0);
  tQFBlendArgs None;
  // With no variables at all even index 0 is out of range; 3 and -1 lie past either end. Both
  // getters return 0 and report.
  for (int32_t Index : {3, -1, 0}) {
    m_Asserts.Clear();
    EXPECT_EQ(None.GetValue(Index), 0.0f);
    EXPECT_EQ(None.GetNormalisedValue(Index), 0.0f);
    EXPECT_TRUE(Asserted("Control variable out of range in animation blend graph.")) << Index;
  }
  m_Asserts.Clear();
  EXPECT_EQ(a.GetValue(-1), 0.0f);  // a negative index reads nothing before the array
  EXPECT_TRUE(Asserted("Control variable out of range in animation blend graph."));
}

TEST(AnimGraphTimeWarp, MapToAndBlend) {
  tQFTimeWarp S, T;
  S.m_nEvents = T.m_nEvents = 2;
  S.m_fEvents[0] = 0.0f;
  S.m_fEvents[1] = 0.5f;
  T.m_fEvents[0] = 0.0f;
  T.m_fEvents[1] = 0.25f;
  // 0.25 lies halfway between S's events at 0 and 0.5, so it maps halfway between T's at 0 and
  // 0.25, to 0.125.
  EXPECT_NEAR(T.MapTo(S, 0.25f), 0.125f, 1e-6f);
  // Past the last event the stretch runs to the end of the cycle: halfway from 0.5 to 1 in S
  // becomes halfway from 0.25 to 1 in T, which is 0.625.
  EXPECT_NEAR(T.MapTo(S, 0.75f), 0.625f, 1e-6f);

  tQFTimeWarp a, b, Out;
  a.m_fDurationMS = 1000.0f;
  b.m_fDurationMS = 2000.0f;
  b.m_nEvents = 3;
  Out.Blend(a, b, 0.5f);
  EXPECT_FLOAT_EQ(Out.m_fDurationMS, 1500.0f);
  // The durations are averaged, but the event count is taken over whole from b.
  EXPECT_EQ(Out.m_nEvents, 3);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------
class AnimGraphLoad : public GraphFixture {};

TEST_F(AnimGraphLoad, GraphFindsItsNodesListAndSpecialNodes) {
  // Graph g lists one output and one control variable node. Graph g2 lists two of each, and also a
  // node that no package contains.
  ASSERT_TRUE(Load(BlendGraphSource("outputnode out2 input=a1\ncontrolvarsnode cv2\n") +
                   "animgraph g2 list=L nodes=a0,a1,a2,mix,out,cv,out2,cv2,ghost@NDAN events=beat:2\n"));
  tQFAnimationGraph* g = Get<tQFAnimationGraph>("g");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetNumNodes(), 6);
  EXPECT_NE(g->m_pAnimList, nullptr);
  EXPECT_EQ(g->m_pOutputNode, Get<tQFOutputNode>("out"));
  EXPECT_EQ(g->m_pControlVarsNode, Get<tQFControlVarsNode>("cv"));
  tQFAnimationGraph* g2 = Get<tQFAnimationGraph>("g2");
  ASSERT_NE(g2, nullptr);
  // The node that wasn't found still takes up a place, so the count is 9 and the indices of the
  // others stay as written.
  ASSERT_EQ(g2->GetNumNodes(), 9);
  EXPECT_EQ(g2->GetNode(8), nullptr);  // not loaded: empty, skipped
  // Of two output nodes the later one in the list is used, and the same goes for the control
  // variable nodes.
  EXPECT_STREQ(g2->m_pOutputNode->GetName(), "out2");
  EXPECT_STREQ(g2->m_pControlVarsNode->GetName(), "cv2");
  EXPECT_STREQ(g2->GetEventTrackName(), "beat");
  EXPECT_EQ(g2->GetNumEvents(), 2);
  EXPECT_TRUE(g2->m_bUseEventTrack);
  // The animation node has the list's animation of its id; plugs move by half
  // the rectangle.
  tQFAnimationNode* a0 = static_cast<tQFAnimationNode*>(g->GetNode(0));
  ASSERT_NE(a0->GetAnim(), nullptr);
  // The pointer must be the list's own animation, not a copy, so that a node sees what its list
  // holds.
  EXPECT_EQ(a0->GetAnim(), g->m_pAnimList->GetAnim(0));
  ASSERT_EQ(a0->m_nPlugs, 2);
  // The rectangle is 100 by 40, so plug (0, 0) moves to (50, 20) and the one at x -50 moves to 0.
  EXPECT_EQ(a0->m_pPlugs[0].m_fX, 50.0f);
  EXPECT_EQ(a0->m_pPlugs[0].m_fY, 20.0f);
  EXPECT_EQ(a0->m_pPlugs[1].m_fX, 0.0f);
  EXPECT_EQ(a0->m_fX, 10.0f);
  EXPECT_EQ(a0->m_fHeight, 40.0f);
  // A blend node of kind version 5 maps its three inputs by default.
  tQFBlendNode* mix = static_cast<tQFBlendNode*>(g->GetNode(4));
  ASSERT_EQ(mix->m_nInputs, 3);
  // The first input's range ends at 0.5 and the last one's begins there, so the middle input has
  // its peak where they meet.
  EXPECT_EQ(mix->m_pInputs[0].m_Mapping.m_fEnd, 0.5f);
  EXPECT_EQ(mix->m_pInputs[2].m_Mapping.m_fStart, 0.5f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(AnimGraphLoad, BaseTypesAreNotCreated) {
  for (uint32_t Type : {tQFGraph::TypeID, tQFGraphNode::TypeID}) {
    // Cleared for each type, otherwise the report from the first would satisfy the check for the
    // second.
    m_Asserts.Clear();
    EXPECT_EQ(tQFAssetPool::Find("base", Type, true), nullptr);
    EXPECT_TRUE(Asserted("Should not be creating base type."));
  }
}

TEST_F(AnimGraphLoad, ModuleRegistersItsFourteenTypes) {
  const uint32_t Types[] = {tQFGraphNode::TypeID,      tQFAnimationNode::TypeID,    tQFBlendNode::TypeID,
                            tQFMultiBlendNode::TypeID, tQFOutputNode::TypeID,       tQFControlVarsNode::TypeID,
                            tQFFeatherBlendNode::TypeID, tQFStateNode::TypeID,      tQFDirectionChangeNode::TypeID,
                            tQFRandomizeNode::TypeID,  tQFOperationNode::TypeID,    tQFGraph::TypeID,
                            tQFAnimationGraph::TypeID, tQFStateGraph::TypeID};
  // The two base types are in the table as well, although the pool must refuse to create them.
  for (uint32_t Type : Types) EXPECT_NE(tQFAssetPool::GetAssetTypes()->Find(Type), nullptr) << std::hex << Type;
}

// One edit to a good description: the text to find, the text to put in its place, and the asset
// whose load must then fail.
struct Refusal {
  const char* m_pWhat;
  const char* m_pOld;
  const char* m_pNew;
  const char* m_pAsset;  // the asset that does not load
  uint32_t m_Type;
};

// Each edit of a good package's description; the asset named fails its load
// with a report, and nothing reads outside its record.
TEST_F(AnimGraphLoad, DamagedRecordsFailTheirLoad) {
  // Where possible a count is just one too large, such as 7 nodes in a record with 6, to test the
  // exact limit. A blend node's version number carries the kind version above the low byte: 1281
  // is 5 * 256 + 1 and 1025 is 4 * 256 + 1, one below the oldest accepted.
  const Refusal Cases[] = {
      {"graph version 0", "asset AGPH \"g\" version=3", "asset AGPH \"g\" version=0", "g", tQFAnimationGraph::TypeID},
      {"node count past the record", "s32 6  # nodes", "s32 7  # nodes", "g", tQFAnimationGraph::TypeID},
      {"negative node count", "s32 6  # nodes", "s32 -1  # nodes", "g", tQFAnimationGraph::TypeID},
      {"plug count past the record", "s32 2  # plugs", "s32 99  # plugs", "a0", tQFAnimationNode::TypeID},
      {"input count past the record", "s32 3  # inputs", "s32 4  # inputs", "mix", tQFBlendNode::TypeID},
      {"blend kind version 4", "asset NDBL \"mix\" version=1281", "asset NDBL \"mix\" version=1025", "mix",
       tQFBlendNode::TypeID},
      {"list name without its zero byte", "bytes 4c 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  # animation list",
       "bytes 4c 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41  # animation list",
       "g", tQFAnimationGraph::TypeID},
  };
  for (const Refusal& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    m_Asserts.Clear();
    // Starts from a fresh description each time, so edits from earlier cases don't add up.
    LoadDescription(Edit(Describe(BlendGraphSource()), c.m_pOld, c.m_pNew));
    // A failed load leaves the asset in the pool, found but not valid. Find adds a reference,
    // which DecRef gives back below.
    tQFAsset* p = tQFAssetPool::Find(c.m_pAsset, c.m_Type, false);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsValid());
    p->DecRef();
    EXPECT_TRUE(Asserted("Graph asset '" + std::string(c.m_pAsset) + "' is damaged", true)) << m_Asserts.Describe();
    // The next case loads the same names again, so the blocks of this one must be gone by then.
    for (auto& b : m_Blocks) b->Release();
    m_Blocks.clear();
  }
}

TEST_F(AnimGraphLoad, WrongTypeCodesStayEmptyWithAReport) {
  const std::string Source = BlendGraphSource(
      "operationnode op a=a0 b=box@MDL_\n"
      "outputnode self input=self@NDOU\n"
      "statenode st graph=g\n") +
                             "animgraph bad list=L nodes=a0,box@MDL_,st@NDST\n"
                             "animgraph many list=L nodes=a0,a1,a2,mix,out events=beat:11\n";
  // The load as a whole succeeds: a wrong input costs only its own slot, not the node or graph
  // that names it.
  ASSERT_TRUE(Load(Source));
  EXPECT_TRUE(Asserted("takes 'box' of type", true));
  EXPECT_TRUE(Asserted("Graph node 'self' takes itself as an input."));
  tQFOperationNode* op = Get<tQFOperationNode>("op");
  ASSERT_NE(op, nullptr);
  // The good input a must survive the refusal of b beside it.
  EXPECT_NE(op->m_pInputA, nullptr);
  EXPECT_EQ(op->m_pInputB, nullptr);
  EXPECT_EQ(Get<tQFOutputNode>("self")->m_pInput, nullptr);
  tQFAnimationGraph* bad = Get<tQFAnimationGraph>("bad");
  ASSERT_NE(bad, nullptr);
  EXPECT_NE(bad->GetNode(0), nullptr);
  EXPECT_EQ(bad->GetNode(1), nullptr);
  EXPECT_EQ(bad->GetNode(2), nullptr);  // no state node inside an animation graph
  EXPECT_TRUE(Asserted("Graph 'bad' lists 'st' of type", true));
  tQFAnimationGraph* many = Get<tQFAnimationGraph>("many");
  EXPECT_TRUE(Asserted("Animation graph 'many' expects 11 events", true));
  // 11 events are too many, so the event track is switched off and the count goes to 0 instead of
  // being cut to fit.
  EXPECT_FALSE(many->m_bUseEventTrack);
  EXPECT_EQ(many->GetNumEvents(), 0);
}

// ---------------------------------------------------------------------------
// Instances
// ---------------------------------------------------------------------------
class AnimGraphInstance : public GraphFixture {};

TEST_F(AnimGraphInstance, InstancesKeepTheirOwnStateInTheirDataGroup) {
  // Counted before anything is loaded and compared at the very end. The braces below end the
  // test's own locals first, so that they aren't counted as still held.
  const int64_t HeldBefore = HeapBlocksHeld();
  {
    ASSERT_TRUE(Load(BlendGraphSource("feathernode fe inputs=a0,a1 var=0 channels=1,1,0,0\noutputnode fout input=fe\n") +
                     "animgraph fg list=L nodes=a0,a1,fe,fout\n"));
    tQFAnimationGraph* g = Get<tQFAnimationGraph>("g");
    tQFAnimationGraph* i1 = static_cast<tQFAnimationGraph*>(g->CreateReference());
    tQFAnimationGraph* i2 = static_cast<tQFAnimationGraph*>(g->CreateReference());
    ASSERT_NE(i1, nullptr);
    ASSERT_NE(i2, nullptr);
    ASSERT_EQ(i1->GetNumNodes(), 6);
    // Three graphs, three separate blend nodes: neither instance may share one with the source or
    // with the other.
    EXPECT_NE(i1->GetNode(4), g->GetNode(4));
    EXPECT_NE(i1->GetNode(4), i2->GetNode(4));
    ASSERT_NE(g->GetNode(4)->m_pPlugs, nullptr);
    // The blend node's plug array is shared with the source, not copied, so an instance must not
    // free or change it. The instance's animation node has no plugs even though the source's has
    // two.
    EXPECT_EQ(i1->GetNode(4)->m_pPlugs, g->GetNode(4)->m_pPlugs);
    EXPECT_EQ(i1->GetNode(0)->m_pPlugs, nullptr);
    EXPECT_EQ(i1->m_pAnimList, g->m_pAnimList);
    // The instance's blend node takes the instance's animation nodes.
    tQFBlendNode* mix1 = static_cast<tQFBlendNode*>(i1->GetNode(4));
    // An input still pointing at the source's node would let instances disturb each other's
    // playback.
    EXPECT_EQ(mix1->m_pInputs[0].m_pInputNode, i1->GetNode(0));
    EXPECT_EQ(i1->m_pOutputNode, i1->GetNode(5));
    char Data[64];
    // An instance's nodes live in a group named after the instance with "Data" at the end, inside
    // the instance's own group.
    std::snprintf(Data, sizeof(Data), "%sData", i1->GetName());
    tQFAssetGroup* pData = i1->GetGroup()->FindGroup(tQFAssetName(Data));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(i1->GetNode(0)->GetGroup(), pData);

    // Separate weights and active flags.
    tQFGraphValue v[1];
    v[0].m_fMaxValue = 1.0f;
    tQFBlendArgs a;
    a.m_nVariables = 1;
    a.m_pVariables = v;
    Frame100 F;
    // Only i1 is evaluated, so the active flag may be raised in its nodes and must stay down in i2
    // and in the source.
    i1->Evaluate(F.get(), a);
    EXPECT_TRUE(i1->GetNode(0)->m_bActive);
    EXPECT_FALSE(i2->GetNode(0)->m_bActive);
    EXPECT_FALSE(g->GetNode(0)->m_bActive);

    // Feather arrays are shared with the source.
    tQFAnimationGraph* fg = Get<tQFAnimationGraph>("fg");
    tQFAnimationGraph* fi = static_cast<tQFAnimationGraph*>(fg->CreateReference());
    tQFFeatherBlendNode* fs = static_cast<tQFFeatherBlendNode*>(fg->GetNode(2));
    tQFFeatherBlendNode* fc = static_cast<tQFFeatherBlendNode*>(fi->GetNode(2));
    // Pointer comparison: both nodes must use the very same arrays. The inputs, on the other hand,
    // have to lead to the instance's own nodes.
    EXPECT_EQ(fs->m_pNodeChannels, fc->m_pNodeChannels);
    EXPECT_EQ(fs->m_pActiveNodes, fc->m_pActiveNodes);
    EXPECT_EQ(fc->m_pInputs[1], fi->GetNode(1));

    // Fetched before the release, because i1 can't be asked for its group afterwards.
    tQFAssetGroup* pOwn = i1->GetGroup();
    i1->Release();
    EXPECT_EQ(pOwn->FindGroup(tQFAssetName(Data)), nullptr);
    i2->Release();
    fi->Release();
    // Instances are released before the packages, since they share plug and feather arrays with
    // the sources loaded from them.
    for (auto& b : m_Blocks) b->Release();
    m_Blocks.clear();
    TestAnim_Reset();
  }
  // The package bytes were claimed by the fixture and aren't freed with their blocks. Left in
  // place they would show up as a leak in the count below.
  for (void* p : m_Bytes) tXQMem::Release(p);
  m_Bytes.clear();
  EXPECT_EQ(HeapBlocksHeld(), HeldBefore);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// An animation node plays an animation of a list that its graph gave it: the
// node holds the list, and reads it as it is at each use.
class AnimGraphLifetime : public GraphFixture {};

TEST_F(AnimGraphLifetime, ANodeOutlivingItsGraphKeepsItsList) {
  ASSERT_TRUE(Load(BlendGraphSource()));
  // Find adds a reference, and this one keeps the node alive once its package is released.
  tQFAsset* pHeld = tQFAssetPool::Find("a1", tQFAnimationNode::TypeID, false);
  ASSERT_NE(pHeld, nullptr);
  tQFAnimationNode* a1 = static_cast<tQFAnimationNode*>(pHeld);
  // The package goes (graph, list, nodes), but the node is still held.
  for (auto& b : m_Blocks) b->Release();
  m_Blocks.clear();
  tQFAsset* pList = tQFAssetPool::Find("L", tQFAnimList::TypeID, false);
  ASSERT_NE(pList, nullptr) << "the list went while a node still plays its animation";
  // Gives back the reference Find has just added, so from here the node's hold is the only thing
  // keeping the list.
  pList->DecRef();
  tQFBlendArgs Args;
  a1->CalculateAnimationDuration(Args, &Args.m_TimeWarp);
  // 31 frames at 30 a second last 1033.33 ms.
  EXPECT_NEAR(Args.m_TimeWarp.m_fDurationMS, 1033.33f, 0.01f);
  Frame100 F;
  a1->Evaluate(F.get(), Args);
  // 1000 is the x of animation 1, so the pose really comes from the list that was kept.
  EXPECT_EQ(NodeX(F.m_Frame, 0), 1000.0f);
  // Dropping the last reference to the node must also drop the node's hold on the list, so the
  // pool no longer finds "L".
  a1->Release();
  EXPECT_EQ(tQFAssetPool::Find("L", tQFAnimList::TypeID, false), nullptr) << "the node let its list go";
}

TEST_F(AnimGraphLifetime, AListLoadedAgainInPlaceIsReadAsItNowIs) {
  ASSERT_TRUE(Load(BlendGraphSource()));
  // The list "L" again, with one animation of 11 frames: its arrays are made
  // anew under the graph and its nodes.
  ASSERT_TRUE(Load(GraphListSource("L", {GraphAnim{11, 30.0f, 5000.0f}})));
  // The list is still in use by the graph and its nodes, so loading over it is reported, but it
  // goes ahead.
  EXPECT_TRUE(Asserted("Trying to reload an asset 'L' that is in use", true)) << m_Asserts.Describe();
  tQFBlendArgs Args;
  Frame100 F;
  tQFAnimationNode* a0 = Get<tQFAnimationNode>("a0");
  a0->CalculateAnimationDuration(Args, &Args.m_TimeWarp);
  // 11 frames at 30 a second last 366.67 ms. The old length of 1033.33 ms would mean the node had
  // kept something from before the reload.
  EXPECT_NEAR(Args.m_TimeWarp.m_fDurationMS, 366.67f, 0.01f);
  a0->Evaluate(F.get(), Args);
  EXPECT_EQ(NodeX(F.m_Frame, 0), 5000.0f);
  // Animation 2 is no more: the node plays nothing and poses nothing.
  tQFAnimationNode* a2 = Get<tQFAnimationNode>("a2");
  // The new list has one animation, so the one a2 names can't be found and the node must not hand
  // out its old pointer.
  EXPECT_EQ(a2->GetAnim(), nullptr);
  a2->Evaluate(F.get(), Args);
  // Evaluating a2 leaves the frame as a0 posed it; a node without an animation writes nothing into
  // it.
  EXPECT_EQ(NodeX(F.m_Frame, 0), 5000.0f);
  // The whole graph evaluates over the new list.
  tQFGraphValue v[1];
  v[0].m_fMaxValue = 1.0f;
  Args.m_nVariables = 1;
  Args.m_pVariables = v;
  // Two of the three blend inputs now have no animation, and the graph must cope with that while
  // still posing the root at 5000.
  Get<tQFAnimationGraph>("g")->Evaluate(F.get(), Args);
  EXPECT_EQ(NodeX(F.m_Frame, 0), 5000.0f);
}

}  // namespace
