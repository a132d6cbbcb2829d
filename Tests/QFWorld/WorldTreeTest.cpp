// The world tree: inheritance of cull results, list order, hiding, flags,
// lazy world matrices, light nodes, enumeration and refused links.
#include "QFWorld/QFWorld.h"

#include <string>
#include <thread>
#include <vector>

#include "Support/HeapHelpers.h"
#include "WorldFixture.h"
#include "XQMem/XQMem.h"

namespace {

using Log = std::vector<std::string>;

class WorldTree : public WorldTest {};

// Vis and Proc build the lines RecordingObject logs. In a Vis line the number is the result handed
// down by the parent, and in a Proc line it is the container's own final result.
std::string Vis(const char* pName, tQFCullResult Parent) { return std::string("vis ") + pName + " " + std::to_string(Parent); }
std::string Proc(const char* pName, tQFCullResult Result) {
  return std::string("proc ") + pName + " " + std::to_string(Result);
}

}  // namespace

// The child's flags 0x9 are the inherit bit 0x1 plus 0x8, which covers an onscreen parent. In the
// first case the child is never asked and is processed as onscreen, although its object would
// answer unscissored. In the second the parent is scissored, which 0x9 does not cover, so the
// child is asked with that result and its own answer counts.
TEST_F(WorldTree, AChildTakesOverTheParentsResultsItsBitsNameAndTestsOtherwise) {
  struct {
    tQFCullResult m_Parent;
    Log m_Expected;
  } Cases[] = {
      {QFCULL_ONSCREEN, {Vis("root", QFCULL_UNDEFINED), Proc("child", QFCULL_ONSCREEN), Proc("root", QFCULL_ONSCREEN)}},
      {QFCULL_SCISSORED,
       {Vis("root", QFCULL_UNDEFINED), Vis("child", QFCULL_SCISSORED), Proc("child", QFCULL_UNSCISSORED),
        Proc("root", QFCULL_SCISSORED)}},
  };
  for (const auto& c : Cases) {
    // Each case makes a new pair of nodes, but the log belongs to the fixture and would otherwise
    // still hold the lines of the case before.
    m_Log.clear();
    tQFWorldNode_List* pRoot = Node("root", 0, c.m_Parent);
    tQFWorldNode_List* pChild = Node("child", 0x9, QFCULL_UNSCISSORED);
    pRoot->AddChild(pChild);
    pRoot->ProcessWorld(&m_Camera, false);
    EXPECT_EQ(m_Log, c.m_Expected) << c.m_Parent;
    pRoot->RemoveChild(pChild);
  }
}

// The independent child is finished before the root is even tested, so the root's cull cannot stop
// it. The inheriting child is neither asked nor processed, and the root's own Process is skipped
// too.
TEST_F(WorldTree, ACulledContainerProcessesOnlyItsIndependentChildren) {
  tQFWorldNode_List* pRoot = Node("root", 0, QFCULL_CULLED);
  pRoot->AddChild(Node("inherits", 0x1, QFCULL_ONSCREEN));
  pRoot->AddChild(Node("own", 0x0, QFCULL_ONSCREEN));
  pRoot->ProcessWorld(&m_Camera, false);
  EXPECT_EQ(m_Log, (Log{Vis("own", QFCULL_UNDEFINED), Proc("own", QFCULL_ONSCREEN), Vis("root", QFCULL_UNDEFINED)}));
  EXPECT_EQ(pRoot->GetVisibility(), QFCULL_CULLED);
}

TEST_F(WorldTree, ARootWithoutAnObjectIsUnscissored) {
  // This node is built directly and not through Node(), which would give it a recording object.
  tQFWorldNode_List Root("bare");
  Root.ProcessWorld(&m_Camera, false);
  EXPECT_EQ(Root.GetVisibility(), QFCULL_UNSCISSORED);
  EXPECT_EQ(Root.GetQFWorldProcessAPI(), &tNullNodeAPI::Get());
}

TEST_F(WorldTree, AddChildPutsTheNewestFirstAndAddChildAtEndKeepsTheOrder) {
  tQFWorldNode_List* pFront = Node("front", 0, QFCULL_ONSCREEN);
  pFront->AddChild(Node("a", 0x1, QFCULL_ONSCREEN));
  pFront->AddChild(Node("b", 0x1, QFCULL_ONSCREEN));
  tQFWorldNode_List* pEnd = Node("end", 0, QFCULL_ONSCREEN);
  pEnd->AddChildAtEnd(Node("c", 0x1, QFCULL_ONSCREEN));
  pEnd->AddChildAtEnd(Node("d", 0x1, QFCULL_ONSCREEN));
  for (tQFWorldNode_List* p : {pFront, pEnd}) p->ProcessWorld(&m_Camera, false);
  // Keeps only the names from the proc lines. The prefix "proc " is five characters long, so the
  // name runs from position 5 to the next space. A container's line follows those of its children,
  // which is why front and end close their groups.
  Log Procs;
  for (const std::string& s : m_Log)
    if (s.rfind("proc ", 0) == 0) Procs.push_back(s.substr(5, s.find(' ', 5) - 5));
  EXPECT_EQ(Procs, (Log{"b", "a", "front", "c", "d", "end"}));
  // GetFirst and GetNext walk the same order.
  EXPECT_STREQ(pFront->GetFirst()->GetName(), "b");
  // GetNext takes no argument and continues from where the last call stopped, so GetFirst has to
  // come before it to start the walk.
  EXPECT_STREQ(pFront->GetNext()->GetName(), "a");
  EXPECT_EQ(pFront->GetNext(), nullptr);
}

// With 0x8 set and bit 0 clear, AddChild files the child as inheriting. Unhiding looks at bit 0
// alone and files it as independent, so a hide and an unhide can change the list a child is in
// without any change to its inheritance flags.
TEST_F(WorldTree, HidingAndUnhidingMovesTheLinkByBitZeroAlone) {
  tQFWorldNode_List* pRoot = Node("root", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pChild = Node("child", 0x8, QFCULL_ONSCREEN);
  pRoot->AddChild(pChild);
  EXPECT_EQ(pRoot->CountInheriting(), 1);
  pChild->SetHidden(true);
  EXPECT_EQ(pRoot->CountHidden(), 1);
  EXPECT_EQ(pRoot->CountInheriting(), 0);
  EXPECT_TRUE(pChild->GetHidden());
  pRoot->ProcessWorld(&m_Camera, false);
  EXPECT_EQ(m_Log, (Log{Vis("root", QFCULL_UNDEFINED), Proc("root", QFCULL_ONSCREEN)}));
  pChild->SetHidden(false);
  EXPECT_EQ(pRoot->CountHidden(), 0);
  EXPECT_EQ(pRoot->CountIndependent(), 1) << "bit 0 is clear: the independent list";
  EXPECT_FALSE(pChild->GetHidden());
  // Hiding twice keeps one link; the hidden child still walks last.
  pChild->SetHidden(true);
  pChild->SetHidden(true);
  EXPECT_EQ(pRoot->CountHidden(), 1);
  EXPECT_EQ(pRoot->GetFirst(), pChild);
}

// Hiding has two bits: 0x20, which SetHidden sets and clears, and 0x40, which it leaves alone.
// Either one makes GetHidden true.
TEST_F(WorldTree, FileHiddenSurvivesSetHiddenFalseAndSetFlagsKeepsHighBits) {
  tQFWorldNode_List Node1("n");
  Node1.m_Flags = 0x40;
  Node1.SetHidden(false);
  EXPECT_TRUE(Node1.GetHidden());
  // SetFlags replaces the low five bits and can only add higher ones. 0x40 with 0x91 gives 0xD1,
  // whose low five bits are 0x11. Setting 0x02 then keeps 0xC0 and gives 0xC2, so 0x80 cannot be
  // taken away by this call.
  Node1.SetFlags(0x91);
  EXPECT_EQ(Node1.GetAllFlags(), 0xD1u);
  EXPECT_EQ(Node1.GetFlags(), 0x11u);
  Node1.SetFlags(0x02);
  EXPECT_EQ(Node1.GetAllFlags(), 0xC2u);
  EXPECT_EQ(Node1.GetVisibilityInheritance(), 0x2u);
  // A container without a parent only sets its flag.
  tQFWorldNode_List Lone("lone");
  Lone.SetHidden(true);
  EXPECT_EQ(Lone.GetAllFlags(), 0x20u);
}

// Flag 0x11 means inheriting and in the parent's space, 0x01 inheriting but in world space. Only
// the first kind depends on where the root is, so only those two nodes may recompute when it
// moves.
TEST_F(WorldTree, AMovedParentMakesLocalDescendantsRecomputeAndLeavesWorldSpaceChildren) {
  tQFWorldNode_List* pRoot = Node("root", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pLocal = Node("local", 0x11, QFCULL_ONSCREEN);
  tQFWorldNode_List* pGrand = Node("grand", 0x11, QFCULL_ONSCREEN);
  tQFWorldNode_List* pWorld = Node("world", 0x01, QFCULL_ONSCREEN);
  pRoot->AddChild(pLocal);
  pLocal->AddChild(pGrand);
  pRoot->AddChild(pWorld);
  pLocal->GetLocator().SetPosition(0.0f, 5.0f, 0.0f);
  pGrand->GetLocator().SetPosition(0.0f, 0.0f, 7.0f);
  pWorld->GetLocator().SetPosition(3.0f, 0.0f, 0.0f);
  pRoot->ProcessWorld(&m_Camera, false);
  // GetLastUpdate changes when a node's world matrix is recomputed, so comparing these saved
  // values shows which nodes did work in a later pass.
  const uint32_t Local = pLocal->GetLastUpdate(), Grand = pGrand->GetLastUpdate(), World = pWorld->GetLastUpdate();
  // A second pass changes nothing.
  pRoot->ProcessWorld(&m_Camera, false);
  EXPECT_EQ(pLocal->GetLastUpdate(), Local);
  EXPECT_EQ(pGrand->GetLastUpdate(), Grand);

  pRoot->GetLocator().SetPosition(100.0f, 0.0f, 0.0f);
  // The new position is followed by an explicit dirty mark. This form, with an argument, must not
  // make the world-space child recompute, unlike the plain SetDirty() at the end of the test.
  pRoot->SetDirty(true);
  pRoot->ProcessWorld(&m_Camera, false);
  EXPECT_GT(pLocal->GetLastUpdate(), Local);
  EXPECT_GT(pGrand->GetLastUpdate(), Grand);
  EXPECT_EQ(pWorld->GetLastUpdate(), World);
  // Each level adds its own move: 100 in x from the root, 5 in y from local and 7 in z from grand
  // itself.
  const msmatrix& G = *pGrand->GetWorldMatrix();
  EXPECT_FLOAT_EQ(G[3], 100.0f);
  EXPECT_FLOAT_EQ(G[7], 5.0f);
  EXPECT_FLOAT_EQ(G[11], 7.0f);
  EXPECT_FLOAT_EQ((*pWorld->GetWorldMatrix())[3], 3.0f);
  // SetDirty on a container marks its whole subtree.
  pRoot->SetDirty();
  EXPECT_TRUE(pWorld->GetDirty());
  EXPECT_TRUE(pGrand->GetDirty());
}

// Containers of a derived kind run their own Process and SetDirty, at the
// places and in the order a walk down the lists gives: independent children
// before the container's own test, inheriting ones after it, and each
// subtree whole before the next sibling.
TEST_F(WorldTree, ContainersOfADerivedKindRunTheirOwnPassAndMarkingInTreeOrder) {
  class NotingNode : public tQFWorldNode_List {
   public:
    NotingNode(const char* pName, Log& rLog) : tQFWorldNode_List(pName), m_rLog(rLog) {}
    // The base Process is not called, so the pass goes no deeper here. That is why neither c nor
    // third, which hang under second, shows up in the log of the pass.
    void Process(qfcamera*) override { m_rLog.push_back(std::string("own ") + GetName()); }
    // The name is noted before the base call marks the subtree, so a node's line comes before
    // those of the nodes below it. Without the base call c and third would stay unmarked.
    void SetDirty() override {
      m_rLog.push_back(std::string("dirty ") + GetName());
      tQFWorldNode_List::SetDirty();
    }
    Log& m_rLog;
  };
  tQFWorldNode_List* pRoot = Node("root", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pA = Node("a", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pC = Node("c", 0, QFCULL_ONSCREEN);
  NotingNode First("first", m_Log), Second("second", m_Log), Third("third", m_Log);
  // The flag is set before AddChild because the list is chosen when the node is attached. A later
  // SetFlags would leave it in the independent list.
  Second.SetFlags(0x1);
  pRoot->AddChild(&Second);  // inheriting
  pRoot->AddChild(pA);       // independent
  pA->AddChild(&First);
  Second.AddChild(pC);
  pC->AddChild(&Third);

  pRoot->ProcessWorld(&m_Camera, false);
  EXPECT_EQ(m_Log, (Log{"own first", Vis("a", QFCULL_UNDEFINED), Proc("a", QFCULL_ONSCREEN),
                        Vis("root", QFCULL_UNDEFINED), "own second", Proc("root", QFCULL_ONSCREEN)}));
  m_Log.clear();
  pRoot->SetDirty();
  EXPECT_EQ(m_Log, (Log{"dirty first", "dirty second", "dirty third"}));
  for (tQFWorldNode_List* p : {pRoot, pA, pC}) EXPECT_TRUE(p->GetDirty()) << p->GetName();
  // The three noting nodes live on the stack and go at the end of this test, while root, a and c
  // stay until TearDown. The links are cut while both ends still exist.
  pC->RemoveChild(&Third);
  Second.RemoveChild(pC);
  pA->RemoveChild(&First);
  pRoot->RemoveChild(&Second);
}

TEST_F(WorldTree, ALightNodeIsSkippedByThePassAndProcessedByItsLightList) {
  // A positional light that records the parent result it is asked with.
  class RecordingLight : public tQFLight {
   public:
    explicit RecordingLight(const char* pName) : tQFLight(pName) {}
    // Notes the question and then lets the real light answer, so the test watches the light
    // without changing its result.
    tQFCullResult IsVisible(tQFCullResult Parent, qfcamera* pCamera) override {
      m_Asked.push_back(Parent);
      return tQFLight::IsVisible(Parent, pCamera);
    }
    std::vector<tQFCullResult> m_Asked;
  };
  RecordingLight Light("lamp");
  Light.SetType(tQFLight::POSITION);
  tQFWorldNode_List* pRoot = Node("root", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List LightNode("lampnode");
  LightNode.SetQFWorldProcessAPI(&Light, true);
  LightNode.SetFlags(0x10);
  LightNode.GetLocator().SetPosition(0.0f, 200.0f, 0.0f);
  pRoot->AddChild(&LightNode);
  // The light's node has to be attached by now, because the list gathers what hangs under the
  // root. It also sets 0x80 on that node, which turns off its processing in the ordinary pass and
  // leaves the light to the list.
  tQFWorldNode_LightList Lights(pRoot);
  EXPECT_EQ(Lights.GetCount(), 1);
  EXPECT_EQ(LightNode.GetAllFlags() & 0x80u, 0x80u);
  pRoot->ProcessWorld(&m_Camera, false);
  EXPECT_EQ(tQFLight::GetNumSceneLights(), 0) << "the pass leaves the light";
  EXPECT_FLOAT_EQ(Light.GetMatrix()[7], 200.0f) << "the node placed its light";
  // Runs after the pass, which has already put the light at y = 200. Only this call adds it to the
  // scene lights, taking the count from 0 to 1.
  Lights.Process(&m_Camera);
  EXPECT_EQ(tQFLight::GetNumSceneLights(), 1);
  // The pass asks where the light is (its result passes down) but never
  // processes it; the light list asks with QFCULL_ONSCREEN.
  ASSERT_EQ(Light.m_Asked.size(), 2u);
  EXPECT_EQ(Light.m_Asked.back(), QFCULL_ONSCREEN);
  pRoot->RemoveChild(&LightNode);
}

// The inheriting child is attached first yet visited after the independent one and its subtree, so
// the kind of child decides before the order of attachment does.
TEST_F(WorldTree, EnumerationVisitsIndependentThenInheritingChildrenAndNeverHiddenOnes) {
  tQFWorldNode_List* pRoot = Node("root", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pInh = Node("inh", 0x1, QFCULL_ONSCREEN);
  tQFWorldNode_List* pInd = Node("ind", 0x0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pHid = Node("hid", 0x0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pSkipped = Node("skipped", 0x0, QFCULL_ONSCREEN);
  pRoot->AddChildAtEnd(pInh);
  pRoot->AddChildAtEnd(pInd);
  pRoot->AddChildAtEnd(pHid);
  pInd->AddChild(Node("under_ind", 0x0, QFCULL_ONSCREEN));
  pInh->AddChild(pSkipped);
  pHid->SetHidden(true);
  Log Visited;
  tQFWorldNode_List::EnumerateNodes(
      [](tQFWorldNode_Base* pNode, void* pUser) {
        static_cast<Log*>(pUser)->push_back(pNode->GetName());
        // Returning false keeps the walk out of that node's children. The node itself has been
        // visited by then, so inh is listed but skipped is not.
        return std::string(pNode->GetName()) != "inh";
      },
      pRoot, &Visited);
  EXPECT_EQ(Visited, (Log{"root", "ind", "under_ind", "inh"}));
}

// The development build reports a node attached from another thread under
// the tree the main thread processes; under another tree, or on the main
// thread, nothing is reported, and the attach is made in every case.
TEST_F(WorldTree, AnAttachOffTheMainThreadUnderTheWatchedTreeIsReported) {
  tQFWorldNode_List* pWatched = Node("menu_world", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pUnder = Node("under", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pOther = Node("other", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pA = Node("a", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pB = Node("b", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pC = Node("c", 0, QFCULL_ONSCREEN);
  pWatched->AddChild(pUnder);
  // The watched root is static and so outlasts this test's nodes. It is set back to null below,
  // before TearDown destroys the tree it points to.
  tQFWorldNode_Base::SetMainThreadRoot(pWatched);
  m_Asserts.Clear();
  // The thread is joined before anything is checked, so its attaches and reports are complete and
  // the main thread never touches the tree at the same time. Of the three attaches only a under
  // the watched tree from this thread is reported: b goes under another tree, and c is attached on
  // the main thread.
  std::thread([&] {
    pUnder->AddChild(pA);
    pOther->AddChild(pB);
  }).join();
  pUnder->AddChild(pC);
  tQFWorldNode_Base::SetMainThreadRoot(nullptr);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.Count(), 0);
#else
  EXPECT_EQ(m_Asserts.Count(), 1);
  EXPECT_TRUE(Asserted("Node <a> attached to <under> off the main thread, under <menu_world>, which the main thread processes"));
#endif
  EXPECT_EQ(pA->GetpParent(), pUnder);
  EXPECT_EQ(pB->GetpParent(), pOther);
  EXPECT_EQ(pC->GetpParent(), pUnder);
}

TEST_F(WorldTree, ASecondParentAndALoopAreRefused) {
  tQFWorldNode_List* pA = Node("a", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pB = Node("b", 0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pC = Node("c", 0, QFCULL_ONSCREEN);
  pA->AddChild(pB);
  // The refusal leaves both sides as they were: b keeps its first parent and c gains no child. To
  // move a node it must first be removed from its old parent.
  pC->AddChild(pB);
  EXPECT_TRUE(Asserted("Error Connecting Node:\nAttaching <b> to <c>,\n Node <b> Is already attached to node <a>"));
  EXPECT_EQ(pB->GetpParent(), pA);
  EXPECT_EQ(pC->CountIndependent(), 0);

  // Here b is already under a, so taking a as its child would close a ring that no walk could
  // leave. Attaching a node to itself is the shortest such ring and is refused as well.
  pB->AddChild(pA);
  EXPECT_TRUE(Asserted("Node <a> has itself as an ancestor"));
  EXPECT_EQ(pA->GetpParent(), nullptr);
  pA->AddChild(pA);
  EXPECT_EQ(pA->GetpParent(), nullptr);
}

// A chain of 100,000 levels is built link by link, a loop from its bottom
// is still refused, and the world matrices in local space, the dirty
// marking, the light list's enumeration and the pass all reach the bottom.
// (Each container's matrix checks the run of local-space containers above
// it, so the pass runs over the chain in world space: in local space it
// would cost the square of the depth.)
TEST_F(WorldTree, AChainOf100000LevelsIsBuiltAndWalkedToTheBottom) {
  constexpr int32_t kChain = 100000;
  tQFWorldNode_List* pTop = Node("top", 0, QFCULL_ONSCREEN);
  // The top counts as a level, so 99,999 links make 100,000 levels. Flags 0x1F set the four
  // inheritance bits and local space.
  WorldChain Chain(pTop, kChain - 1, 0x1F);
  tQFWorldNode_List* pBottom = Chain.Bottom();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  pBottom->AddChild(pTop);
  EXPECT_TRUE(Asserted("Node <top> has itself as an ancestor"));
  EXPECT_EQ(pTop->GetpParent(), nullptr);

  Chain.SetHeight(1.0f);
  // No pass has run yet, so asking for the matrix makes it compute the whole run above: 99,999
  // links of height 1 give 99,999. With the top raised to 10 the same sum gives 100,009, which is
  // kChain + 9.
  EXPECT_FLOAT_EQ((*pBottom->GetWorldMatrix())[11], static_cast<float>(kChain - 1));
  pTop->GetLocator().SetPosition(0.0f, 0.0f, 10.0f);
  pTop->SetDirty();
  EXPECT_TRUE(pBottom->GetDirty());
  EXPECT_FLOAT_EQ((*pBottom->GetWorldMatrix())[11], static_cast<float>(kChain + 9));

  tQFWorldNode_LightList Lights(pTop);
  EXPECT_EQ(Lights.GetCount(), 0);
  int32_t Visited = 0;
  tQFWorldNode_List::EnumerateNodes(
      [](tQFWorldNode_Base*, void* pCount) {
        ++*static_cast<int32_t*>(pCount);
        return true;
      },
      pTop, &Visited);
  EXPECT_EQ(Visited, kChain);

  // Replaces the low five bits with 0x0F, which keeps the inheritance bits and drops local space.
  Chain.SetFlags(0x0F);
  m_Log.clear();
  pTop->ProcessWorld(&m_Camera, false);
  // The links have no objects, and a bare container would come out unscissored on its own. An
  // onscreen bottom therefore shows that the top's result was handed down through every link, and
  // the log holds nothing but the top's two lines.
  EXPECT_EQ(pBottom->GetVisibility(), QFCULL_ONSCREEN) << "taken over from the top";
  EXPECT_EQ(m_Log, (Log{Vis("top", QFCULL_UNDEFINED), Proc("top", QFCULL_ONSCREEN)}))
      << "the top's object comes after everything under it";
}

TEST_F(WorldTree, DestroyingAParentLeavesItsChildrenDetached) {
  // Made directly and not with Node(), because the test deletes it itself and TearDown would
  // delete it a second time.
  tQFWorldNode_List* pParent = new (XQMEM_NORMAL, __LINE__, "WorldTree") tQFWorldNode_List("parent");
  tQFWorldNode_List* pA = Node("a", 0x1, QFCULL_ONSCREEN);
  tQFWorldNode_List* pB = Node("b", 0x0, QFCULL_ONSCREEN);
  tQFWorldNode_List* pC = Node("c", 0x0, QFCULL_ONSCREEN);
  pParent->AddChild(pA);
  pParent->AddChild(pB);
  pParent->AddChild(pC);
  // Together the three children cover the inheriting, independent and hidden lists, and each of
  // them has to be emptied when the parent goes.
  pC->SetHidden(true);
  QFDelete(pParent);
  for (tQFWorldNode_List* p : {pA, pB, pC}) {
    EXPECT_EQ(p->GetpParent(), nullptr);
    EXPECT_EQ(p->GetAnonymousData(), nullptr);
  }
  // They attach elsewhere again.
  tQFWorldNode_List* pOther = Node("other", 0, QFCULL_ONSCREEN);
  pOther->AddChild(pA);
  EXPECT_EQ(pA->GetpParent(), pOther);
}

TEST_F(WorldTree, APassALightListPassAndLightChoicesClaimNothing) {
  // 1,000 containers with boxes, under roots of 10 levels, and 64 lights.
  tQFWorldNode_List* pRoot = Node("root", 0, QFCULL_ONSCREEN);
  std::vector<tQFWorldAPI_BoundingBox*> Boxes;
  std::vector<tQFLight*> LightObjects;
  tQFWorldNode_List* pParent = pRoot;
  // Each node hangs under the one before it, and after every hundredth the next starts at the root
  // again, which makes ten chains of a hundred. Two nodes in three inherit visibility, and the one
  // whose index divides by three is independent.
  for (int i = 0; i < 1000; ++i) {
    tQFWorldNode_List* pNode = Node("n" + std::to_string(i), (i % 3) ? 0x01 : 0x00, QFCULL_ONSCREEN);
    Boxes.push_back(new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "WorldTree")
                        tQFWorldAPI_BoundingBox(("b" + std::to_string(i)).c_str()));
    Boxes.back()->GetBoundBox()->m_Min = qfvector(-1.0f, -1.0f, -1.0f);
    Boxes.back()->GetBoundBox()->m_Max = qfvector(1.0f, 1.0f, 1.0f);
    pNode->SetQFWorldProcessAPI(Boxes.back(), true);
    // The flags lack 0x10, so these are world positions and do not add up along a chain: x runs
    // from -10 to 9 and y from 50 to 1049.
    pNode->GetLocator().SetPosition(static_cast<float>(i % 20) - 10.0f, 50.0f + static_cast<float>(i), 0.0f);
    pParent->AddChild(pNode);
    pParent = (i % 100 == 99) ? pRoot : pNode;
  }
  std::vector<tQFWorldNode_List*> LightNodes;
  for (int i = 0; i < 64; ++i) {
    LightObjects.push_back(new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "WorldTree") tQFLight("l"));
    LightObjects.back()->SetType(i % 2 ? tQFLight::POSITION : tQFLight::SPOT);
    LightObjects.back()->SetLinearAttenuation(0.01f);
    LightObjects.back()->SetDirection(0.0f, 1.0f, 0.0f);
    tQFWorldNode_List* pNode = Node("light" + std::to_string(i), 0x10, QFCULL_ONSCREEN);
    pNode->SetQFWorldProcessAPI(LightObjects.back(), true);
    pNode->GetLocator().SetPosition(static_cast<float>(i), 100.0f, 0.0f);
    pRoot->AddChild(pNode);
  }
  tQFWorldNode_LightList Lights(pRoot);
  pRoot->ProcessWorld(&m_Camera, false);  // places everything once
  // Starts the scene's light count at zero, so the 64 checked at the end can only come from the
  // light list's pass below.
  tQFLight::ClearLights();
  tQFCullSphere Sphere;
  Sphere.m_Centre = qfvector(0.0f, 120.0f, 0.0f);
  Sphere.m_Radius = 5.0f;
  const int32_t UsedBefore = tXQMem::UsedMem(XQMEM_NORMAL, true);
  int32_t Chosen = 0;
  {
    // Holds the rest of the normal heap until the inner block closes, so the calls below have to
    // manage with memory they already own. The block ends before the used memory is compared,
    // since the exhauster's own share would count.
    HeapExhauster Full(XQMEM_NORMAL);
    Lights.Process(&m_Camera);
    // Marks every container again, so this pass has to recompute the matrices under the full heap
    // and cannot reuse those of the first pass.
    pRoot->SetDirty();
    pRoot->ProcessWorld(&m_Camera, false);
    tQFLight::tLightInfo* Out[16];
    // The caller supplies the room for the result, and the second argument limits the choice to
    // it: of 64 scene lights 16 are returned.
    for (int i = 0; i < 100; ++i) Chosen = tQFLight::GetLights(Sphere, 16, Out, 0xFFFFFFFFu);
  }
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), UsedBefore);
  EXPECT_EQ(tQFLight::GetNumSceneLights(), 64);
  EXPECT_EQ(Chosen, 16);
  // The last box hangs at the bottom of the tenth chain, so a result there shows that the pass
  // went all the way down.
  EXPECT_NE(Boxes.back()->m_Result, QFCULL_UNDEFINED);
  // The nodes (destroyed at the end of the test) never touch objects they
  // did not load.
  for (tQFWorldAPI_BoundingBox* p : Boxes) QFDelete(p);
  for (tQFLight* p : LightObjects) QFDelete(p);
}
