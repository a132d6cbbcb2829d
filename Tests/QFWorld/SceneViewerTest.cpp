// The scene-graph viewer: the records of a subtree, the visibility stamp it
// leaves in the nodes, and its loop run by remote 0's samples on the
// recording back end with the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "QFAsset/QFAssetDebugList.h"
#include "QFWorld/QFWorld.h"
#include "QFWorld/QFWorldTreeViewer.h"
#include "Support/ToolDriver.h"
#include "WorldFixture.h"
#include "XQMem/XQMem.h"

namespace {

using tView = tQFWorldTreeViewer;

// Owns the nodes a test builds: each goes into m_Nodes when it is made, and the destructor unlinks
// and deletes them all.
class SceneViewer : public ::testing::Test {
 protected:
  ~SceneViewer() override {
    // A parent always exists before its child, so going backwards unlinks children before their
    // parents. All links are gone before the first deletion, so no node is deleted while it is
    // still in a list.
    for (auto it = m_Nodes.rbegin(); it != m_Nodes.rend(); ++it) {
      if ((*it)->GetpParent()) static_cast<tQFWorldNode_List*>((*it)->GetpParent())->RemoveChild(*it);
    }
    for (tQFWorldNode_List* p : m_Nodes) QFDelete(p);
  }
  tQFWorldNode_List* Node(const char* pName, tQFWorldNode_List* pParent) {
    tQFWorldNode_List* p = new (XQMEM_NORMAL, __LINE__, "SceneViewerTest") tQFWorldNode_List(pName);
    m_Nodes.push_back(p);
    if (pParent) pParent->AddChild(p);
    return p;
  }
  // Levels below the root, each node with two children.
  tQFWorldNode_List* Tree(int32_t Levels) {
    // Builds one level at a time and makes 2^(Levels + 1) - 1 nodes: 7 for two levels, 63 for
    // five.
    tQFWorldNode_List* pRoot = Node("root", nullptr);
    std::vector<tQFWorldNode_List*> Level{pRoot};
    for (int32_t l = 0; l < Levels; ++l) {
      std::vector<tQFWorldNode_List*> Next;
      for (tQFWorldNode_List* p : Level)
        for (int32_t c = 0; c < 2; ++c) Next.push_back(Node("n", p));
      Level = Next;
    }
    return pRoot;
  }
  std::vector<tQFWorldNode_List*> m_Nodes;
};

// Counts the record itself and everything below it. It calls itself once per level, so it suits
// only the shallow trees; the chain test counts in a loop.
int32_t CountRecords(const _SCD_Tree* p) {
  int32_t n = 1;
  for (int32_t i = 0; i < p->NumConnections; ++i) n += CountRecords(p->Nodes[i]);
  return n;
}

}  // namespace

TEST_F(SceneViewer, RecordsCoverTheSubtreeAndGoWithoutALeak) {
  ToolDriver Driver;
  tQFWorldNode_List* pRoot = Tree(5);
  // Taken after the tree is built, so that only the records are measured.
  const int32_t Blocks = tXQMem::GetHeap(XQMEM_NORMAL) ? tXQMem::UsedMem(XQMEM_NORMAL, false) : 0;
  _SCD_Tree* pRecords = tView::GatherTreeInfo(nullptr, pRoot);
  ASSERT_NE(pRecords, nullptr);
  // One record for each node: 1 + 2 + 4 + 8 + 16 + 32.
  EXPECT_EQ(CountRecords(pRecords), 63);
  EXPECT_EQ(pRecords->NumConnections, 2);
  EXPECT_EQ(pRecords->Nodes[0]->pParent, pRecords);
  tView::DeleteTree(pRecords);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, false), Blocks);
}

TEST_F(SceneViewer, OnlyNodesWithChildrenDownToLevelFourAreDrawn) {
  ToolDriver Driver;
  // Six levels give both reasons for not being drawn: the 32 nodes at depth 5 have children but
  // are too deep, and the 64 at depth 6 are leaves as well.
  tQFWorldNode_List* pRoot = Tree(6);
  _SCD_Tree* pRecords = tView::GatherTreeInfo(nullptr, pRoot);
  ASSERT_NE(pRecords, nullptr);
  tView::ProcessTreeFrame(pRecords);
  // A drawn node has its object's cull result (the null object's,
  // unscissored); the others keep none.
  int32_t Drawn = 0, Wrong = 0;
  // Walks with a stack of its own, because the depth has to be known for each record.
  std::vector<std::pair<int32_t, const _SCD_Tree*>> Stack{{0, pRecords}};
  while (!Stack.empty()) {
    const auto [Depth, p] = Stack.back();
    Stack.pop_back();
    const bool bShown = Depth <= 4 && p->NumConnections > 0;
    Drawn += bShown ? 1 : 0;
    // Counts a mistake either way: a record that should be drawn and has no result, or one that
    // has a result and should not.
    Wrong += bShown != (p->Cull == QFCULL_UNSCISSORED) ? 1 : 0;
    for (int32_t i = 0; i < p->NumConnections; ++i) Stack.push_back({Depth + 1, p->Nodes[i]});
  }
  EXPECT_EQ(Drawn, 1 + 2 + 4 + 8 + 16);
  EXPECT_EQ(Wrong, 0);
  tView::DeleteTree(pRecords);
}

TEST_F(SceneViewer, PreservingVisibilityMarksCulledAndInheritingNodes) {
  ToolDriver Driver;
  tQFWorldNode_List* pRoot = Node("root", nullptr);
  tQFWorldNode_List* pCulled = Node("culled", pRoot);
  tQFWorldNode_List* pUnder = Node("under", pCulled);
  tQFWorldNode_List* pSeen = Node("seen", pRoot);
  // The results are set by hand in place of a culling pass. Only "under" is left undefined, so it
  // has to take its parent's.
  pCulled->m_Visibility = QFCULL_CULLED;
  pUnder->m_Visibility = QFCULL_UNDEFINED;
  pSeen->m_Visibility = QFCULL_ONSCREEN;
  pRoot->PreserveInvisInfoForDebug(nullptr);
  EXPECT_TRUE(pCulled->GetAllFlags() & tQFWorldNode_Base::FLAG_FILE_HIDDEN);
  EXPECT_TRUE(pUnder->GetAllFlags() & tQFWorldNode_Base::FLAG_FILE_HIDDEN) << "it took its parent's result";
  EXPECT_EQ(pUnder->GetVisibility(), QFCULL_CULLED);
  EXPECT_FALSE(pSeen->GetAllFlags() & tQFWorldNode_Base::FLAG_FILE_HIDDEN);
}

TEST_F(SceneViewer, ZoomStopsAtItsLimitsAndButtonOneResetsTheView) {
  ToolDriver Driver;
  tQFWorldNode_List* pRoot = Tree(2);
  // The scale is static and may still hold another test's value.
  tView::WorldScale = 1.0f;
  // Both start outside the zoom's range of 0.1 to 32, so the first frame replaces them.
  float Largest = 0.0f, Smallest = 100.0f;
  Driver.OnFrame([&](size_t) {
    // Empties the recording at every frame, so that it does not grow over the hundreds of frames
    // run here.
    Driver.Recording().Clear();
    Largest = std::max(Largest, tView::WorldScale);
    Smallest = std::min(Smallest, tView::WorldScale);
  });
  // The whole script is queued first, because DisplayTree returns only when the viewer is closed.
  // The two holds are long enough to reach both limits.
  Driver.Hold(KPAD_BUTTON_MINUS, 280);
  Driver.Hold(KPAD_BUTTON_PLUS, 290);
  Driver.Hold(0, 2);
  Driver.Press(KPAD_BUTTON_1);
  // Closes the viewer, and comes after button 1 so that the reset is still carried out.
  Driver.Press(KPAD_BUTTON_B);
  EXPECT_EQ(tQFWorldNode_List::DisplayTree(pRoot), tQFAssetDebugList::RETTYPE_NONE);
  EXPECT_FLOAT_EQ(Largest, 32.0f);
  EXPECT_FLOAT_EQ(Smallest, 0.1f);
  EXPECT_FLOAT_EQ(tView::WorldScale, 1.0f);
  EXPECT_FLOAT_EQ(tView::WorldPos.X, 0.0f);
  // The loop has to end at the press of B, within a few frames of the script's end.
  EXPECT_LT(Driver.Frame(), Driver.Length() + 5);
}

// A chain of 100,000 containers, far deeper than the main thread's stack
// would allow a recursive walk: its records reach the bottom, the layout
// over them stays finite, lines go as deep as the drawn depth allows, the
// visibility stamp carries the top's culled result to the bottom, and the
// viewer opens and closes.
TEST_F(SceneViewer, AChainOf100000LevelsIsRecordedStampedAndShown) {
  constexpr int32_t kChain = 100000;
  ToolDriver Driver(HostGXBackendKind::Null);
  tQFWorldNode_List* pRoot = Node("root", nullptr);
  // The root is one of the levels, so the chain adds 99,999. It is a local object and is gone
  // before the fixture's destructor deletes the root.
  WorldChain Chain(pRoot, kChain - 1, 0);
  tQFWorldNode_List* pEnd = Chain.Bottom();

  _SCD_Tree* pRecords = tView::GatherTreeInfo(nullptr, pRoot);
  ASSERT_NE(pRecords, nullptr);
  // Starts at 1 for the root's record; the loop then adds one for each step down.
  int32_t Levels = 1;
  _SCD_Tree* pLast = pRecords;
  for (; pLast->NumConnections == 1; pLast = pLast->Nodes[0]) ++Levels;
  EXPECT_EQ(Levels, kChain);
  EXPECT_EQ(pLast->SceneNode, pEnd);
  // The depth limit is static. It is raised so that drawing reaches the bottom and put back before
  // the viewer is opened below.
  const int32_t SavedDepth = tView::s_MaxDepth;
  tView::s_MaxDepth = kChain;
  tView::ProcessTreeFrame(pRecords);
  tView::s_MaxDepth = SavedDepth;
  EXPECT_TRUE(std::isfinite(pLast->Vector.X) && std::isfinite(pLast->Vector.Y));
  EXPECT_EQ(pLast->pParent->Cull, QFCULL_UNSCISSORED) << "the lowest record with a child is drawn";
  EXPECT_EQ(pLast->Cull, QFCULL_UNDEFINED) << "a leaf is not";
  tView::DeleteTree(pRecords);

  // Only the top is marked, so the result found at the bottom must have been handed down through
  // all the levels.
  pRoot->m_Visibility = QFCULL_CULLED;
  pRoot->PreserveInvisInfoForDebug(nullptr);
  EXPECT_EQ(pEnd->GetVisibility(), QFCULL_CULLED);
  EXPECT_TRUE(pEnd->GetAllFlags() & tQFWorldNode_Base::FLAG_FILE_HIDDEN);

  Driver.Press(KPAD_BUTTON_B);
  EXPECT_EQ(tQFWorldNode_List::DisplayTree(pRoot), tQFAssetDebugList::RETTYPE_NONE);
}
