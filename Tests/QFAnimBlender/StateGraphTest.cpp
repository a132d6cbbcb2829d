// State graphs (asset names are kept in lower case): entering and blending states, commands, transitions taken by
// themselves, the character's movement and instances.
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "GraphFixture.h"
#include "QFMaths/QFQuat.h"
#include "Support/HeapHelpers.h"
#include "TestPaths.h"

namespace {

// Drives state graphs through commands, direct state changes and timed updates, and checks which
// states are in the list and how far they have blended in. The source text wraps single animations
// in small graphs, makes states of them and joins these by transitions. The tests run references
// made from the loaded graphs, not the graphs themselves, and release them before the packages go.
// A change appends a state to the end of the list; Evaluate then advances the blends and drops the
// older states once a newer one is fully in.
std::string StateSource() {
  GraphAnim Walk{30, 30.0f, 0.0f};
  Walk.m_Velocity = {0.0f, 0.0f, 1000.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  GraphAnim Spin{30, 30.0f, 0.0f};
  Spin.m_Velocity = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f};
  std::string s = GraphListSource("L", {GraphAnim{31, 30.0f, 0.0f}, GraphAnim{30, 30.0f, 1000.0f}, Walk, Spin});
  const char* const Graphs[][2] = {{"A", "0"}, {"B", "0"}, {"C", "1"}, {"D", "1"}, {"W", "2"}, {"P", "3"}};
  for (const auto& g : Graphs)
    s += std::string("animnode n") + g[0] + " anim=" + g[1] + "\noutputnode o" + g[0] + " input=n" + g[0] +
         "\nanimgraph " + g[0] + " list=L nodes=n" + g[0] + ",o" + g[0] + "\n";
  s += "statenode A graph=A loop\n"
       "transition Go 400 B\n"
       "transition Hop 0 D\n"
       "statenode B graph=B loop\n"
       "transition Go 400 C\n"
       "statenode C graph=C default=Back\n"
       "transition Back 300 A\n"
       "statenode D graph=D\n"
       "statenode W graph=W loop\n"
       "statenode P graph=P loop\n"
       "statgraph S list=L nodes=A,B,C,D\n"
       "variable speed 0 1 0.5\n"
       "statgraph Walk list=L nodes=W\n"
       "statgraph Spin list=L nodes=P\n"
       "statgraph Empty list=L nodes=ghost@NDST\n";
  return s;
}

// Holds one running reference of graph S, which starts in state A, and releases it together with
// any others a test makes.
class StateGraph : public GraphFixture {
 protected:
  void SetUp() override {
    GraphFixture::SetUp();
    ASSERT_TRUE(Load(StateSource()));
    tQFStateGraph* pSource = Get<tQFStateGraph>("S");
    ASSERT_NE(pSource, nullptr);
    // A reference has its own state list and variables, so the tests leave the loaded source as it
    // was.
    m_pGraph = static_cast<tQFStateGraph*>(pSource->CreateReference());
    ASSERT_NE(m_pGraph, nullptr);
  }
  void TearDown() override {
    // References go before the base class releases the blocks that hold their source. m_pGraph is
    // null when SetUp stopped early.
    if (m_pGraph) m_pGraph->Release();
    for (tQFStateGraph* p : m_Others) p->Release();
    GraphFixture::TearDown();
  }
  // The reference is released in TearDown, so a test must not release it itself.
  tQFStateGraph* Instance(const char* pName) {
    tQFStateGraph* p = static_cast<tQFStateGraph*>(Get<tQFStateGraph>(pName)->CreateReference());
    m_Others.push_back(p);
    return p;
  }
  // Index 0 is the oldest state in the list and the last index the newest.
  const char* StateName(int i) const { return m_pGraph->GetStateInList(i)->GetStateNode()->GetName(); }

  tQFStateGraph* m_pGraph = nullptr;
  std::vector<tQFStateGraph*> m_Others;
  Frame100 m_Frame;
};

TEST_F(StateGraph, NewStateBlendsInAndPushesTheOlderOut) {
  ASSERT_EQ(m_pGraph->GetNumStatesInList(), 1);
  // Taken now because A leaves the list during the test; its slot can still be read afterwards and
  // is then marked free.
  tQFStateGraph::tState* pA = m_pGraph->GetStateInList(0);
  EXPECT_STREQ(StateName(0), "a");
  ASSERT_TRUE(m_pGraph->ChangeState("B", 400.0f));
  for (int k = 0; k < 24; ++k) {
    m_pGraph->Evaluate(m_Frame.get(), 16.7f);
    if (k < 23) {
      ASSERT_EQ(m_pGraph->GetNumStatesInList(), 2) << k;
      // An update uses the weight reached before its own step: the first shows 0 and the third
      // 33.4 / 400. The 24th step brings the time to 400.8 ms, past the 400 ms blend, and A is
      // dropped.
      EXPECT_NEAR(m_pGraph->GetStateInList(1)->m_fBlendWeight, k * 16.7f / 400.0f, 1e-4f) << k;
    }
  }
  ASSERT_EQ(m_pGraph->GetNumStatesInList(), 1);
  EXPECT_STREQ(StateName(0), "b");
  EXPECT_TRUE(pA->m_bFree);
}

TEST_F(StateGraph, ANewerStateFullyInDropsEveryOlderOneAtOnce) {
  ASSERT_TRUE(m_pGraph->ChangeState("B", 1000.0f));
  ASSERT_TRUE(m_pGraph->ChangeState("C", 100.0f));
  // Six steps make 100.2 ms, which completes C's blend while B has done only a tenth of its own. B
  // goes as well, since C now covers it.
  for (int k = 0; k < 6; ++k) m_pGraph->Evaluate(m_Frame.get(), 16.7f);
  ASSERT_EQ(m_pGraph->GetNumStatesInList(), 1);
  EXPECT_STREQ(StateName(0), "c");
}

TEST_F(StateGraph, TenStatesFillTheList) {
  // The starting state and nine more make ten. A state may be entered again while it is already in
  // the list.
  for (int k = 0; k < 9; ++k) EXPECT_TRUE(m_pGraph->ChangeState("A", 1000.0f));
  EXPECT_FALSE(m_pGraph->ChangeState("A", 1000.0f));
  // A valid command has no effect either while the list is full.
  m_pGraph->Command("Go");
  EXPECT_EQ(m_pGraph->GetNumStatesInList(), 10);
  EXPECT_FALSE(m_pGraph->ChangeState(12L, 0.0f));
  EXPECT_FALSE(m_pGraph->ChangeState(static_cast<tQFStateNode*>(nullptr), 0.0f));
}

TEST_F(StateGraph, IndexOutsideTheNodesEntersNothing) {
  EXPECT_FALSE(m_pGraph->ChangeState(12L, 0.0f));
  EXPECT_FALSE(m_pGraph->ChangeState(-1L, 0.0f));
  // Even with no blend time the old state stays in the list until the next Evaluate.
  EXPECT_TRUE(m_pGraph->ChangeState(1L, 0.0f));
  EXPECT_EQ(m_pGraph->GetNumStatesInList(), 2);
}

TEST_F(StateGraph, DefaultTransitionIsTakenSoTheNextStateIsInAtTheEnd) {
  ASSERT_TRUE(m_pGraph->ChangeState("C", 0.0f));
  // C enters without a blend, so this first update drops A and leaves C alone.
  m_pGraph->Evaluate(m_Frame.get(), 50.0f);
  ASSERT_EQ(m_pGraph->GetNumStatesInList(), 1);
  float Offset = -1.0f;
  // C's cycle is 30 frames at 30 fps, 1000 ms, so 40 steps of 50 ms cover two cycles and the loop
  // ends even if no transition comes.
  for (int k = 0; k < 40 && m_pGraph->GetNumStatesInList() < 2; ++k) {
    m_pGraph->Evaluate(m_Frame.get(), 50.0f);
    Offset = m_pGraph->GetStateInList(0)->m_Args.m_fAnimationOffset;
  }
  ASSERT_EQ(m_pGraph->GetNumStatesInList(), 2);
  EXPECT_STREQ(StateName(1), "a");
  // Back blends for 300 ms, so it is due at 1 - 300 / 1000 = 0.7. A step moves the offset by 0.05,
  // so a start before 0.75 means the first update at or after that point took it.
  EXPECT_GE(Offset, 0.7f - 1e-4f);
  EXPECT_LT(Offset, 0.75f - 1e-4f);
  EXPECT_EQ(m_pGraph->GetStateInList(1)->m_fBlendDuration, 300.0f);
}

TEST_F(StateGraph, CommandedStateWithoutDefaultReturnsWhereItCameFrom) {
  m_pGraph->Command("hop");
  ASSERT_EQ(m_pGraph->GetNumStatesInList(), 2);
  EXPECT_STREQ(StateName(1), "d");
  // D has no default transition, so the state the command came from is kept as the one to return
  // to.
  EXPECT_STREQ(m_pGraph->GetStateInList(1)->m_pReturnStateNode->GetName(), "a");
  float Offset = -1.0f;
  for (int k = 0; k < 40; ++k) {
    m_pGraph->Evaluate(m_Frame.get(), 50.0f);
    if (m_pGraph->GetNumStatesInList() == 2) break;
    // Reached only while D is alone, so Offset keeps the position of the last update before the
    // return began.
    Offset = m_pGraph->GetLastState()->m_Args.m_fAnimationOffset;
  }
  ASSERT_EQ(m_pGraph->GetNumStatesInList(), 2);
  EXPECT_STREQ(StateName(1), "a");
  // The return blends for 250 ms, so in D's 1000 ms cycle it is due at 0.75. The update before
  // lies at or below that point and the one that took it lies above. A was not entered by a
  // command, so it has no return state of its own.
  EXPECT_EQ(m_pGraph->GetLastState()->m_fBlendDuration, 250.0f);
  EXPECT_EQ(m_pGraph->GetLastState()->m_pReturnStateNode, nullptr);
  EXPECT_GT(m_pGraph->GetStateInList(0)->m_Args.m_fAnimationOffset, 0.75f);
  EXPECT_LE(Offset, 0.75f + 1e-4f);
}

TEST_F(StateGraph, CommandsMatchIgnoringCaseAndReportOthers) {
  m_pGraph->Command("go");
  ASSERT_EQ(m_pGraph->GetNumStatesInList(), 2);
  EXPECT_STREQ(StateName(1), "b");
  // With true the case must match, and the stored name is the lower-case b.
  EXPECT_FALSE(m_pGraph->IsLastState("B", true));
  EXPECT_TRUE(m_pGraph->IsLastState("b", false));
  EXPECT_EQ(m_Asserts.Count(), 0);
  m_pGraph->Command("Fly");
  // An unknown command is reported with the spelling it was given and leaves the list as it was.
  EXPECT_TRUE(Asserted("Fly is not a valid command for the current state b."));
  EXPECT_EQ(m_pGraph->GetNumStatesInList(), 2);
  ASSERT_NE(m_pGraph->GetVariable("SPEED"), nullptr);
  EXPECT_EQ(m_pGraph->GetVariable("SPEED")->Value(), 0.5f);
  EXPECT_EQ(m_pGraph->GetVariable("size"), nullptr);
}

TEST_F(StateGraph, InstancesKeepTheirOwnStates) {
  tQFStateGraph* pOther = Instance("S");
  m_pGraph->Command("Go");
  EXPECT_EQ(m_pGraph->GetNumStatesInList(), 2);
  EXPECT_EQ(pOther->GetNumStatesInList(), 1);
  m_pGraph->GetVariable("speed")->SetValue(0.9f);
  EXPECT_EQ(pOther->GetVariable("speed")->Value(), 0.5f);
  // The state nodes share the source's transitions.
  tQFStateGraph* pSource = Get<tQFStateGraph>("S");
  // Transitions are the same pointer in source and reference, so changing them through one would
  // change both; the graph below a state is made for the reference alone.
  EXPECT_EQ(pOther->GetStateNode(0L)->m_pTransitions, pSource->GetStateNode(0L)->m_pTransitions);
  EXPECT_NE(pOther->GetStateNode(0L)->GetGraph(), pSource->GetStateNode(0L)->GetGraph());
}

TEST_F(StateGraph, VelocityMovesAndTurnsThePlacement) {
  tQFStateGraph* pWalk = Instance("Walk");
  Frame100 F;
  // Evaluate moves the placement the frame already holds, so it starts at the origin without a
  // turn.
  F->m_Position = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  QFQuat_Identity(&F->m_RotationQuat);
  pWalk->Evaluate(F.get(), 16.0f);
  EXPECT_NEAR(F->m_Position.X, 0.0f, 1e-4f);
  // The track moves 1000 units a second along z, and 16 ms of that is 16 units. Its turn rate is
  // 0, so the rotation stays the identity.
  EXPECT_NEAR(F->m_Position.Z, 16.0f, 1e-3f);
  EXPECT_NEAR(F->m_RotationQuat.W, 1.0f, 1e-6f);

  tQFStateGraph* pSpin = Instance("Spin");
  Frame100 G;
  G->m_Position = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  QFQuat_Identity(&G->m_RotationQuat);
  for (int k = 0; k < 10; ++k) pSpin->Evaluate(G.get(), 16.0f);
  const qfquat& q = G->m_RotationQuat;
  // Spin has a turn rate of 2 but a zero axis. The rotation must keep unit length over repeated
  // updates even then.
  EXPECT_NEAR(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W, 1.0f, 1e-5f);
}

TEST_F(StateGraph, EmptyListAnswersQuietly) {
  // This graph's only node is one the package does not define, so there is no state to start in.
  tQFStateGraph* pEmpty = Instance("Empty");
  EXPECT_EQ(pEmpty->GetNumStatesInList(), 0);
  pEmpty->Command("Go");
  EXPECT_FALSE(pEmpty->IsLastState("A", false));
  pEmpty->Evaluate(m_Frame.get(), 16.0f);
  EXPECT_EQ(pEmpty->GetLastState(), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// A loader may set a graph up on its own thread and hand it over through a
// release/acquire flag; it then runs on the main thread as one made there.
TEST_F(StateGraph, InstanceMadeOnAnotherThreadRunsAsOneMadeHere) {
  tQFStateGraph* pSource = Get<tQFStateGraph>("S");
  tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
  std::atomic<bool> bReady{false};
  tQFStateGraph* pTheirs = nullptr;
  std::thread Loader([&] {
    // The loader sets the group itself before making the reference, so it works in the same group
    // as the main thread.
    tQFAssetPool::SetGroup(pGroup);
    pTheirs = static_cast<tQFStateGraph*>(pSource->CreateReference());
    if (pTheirs) {
      pTheirs->GetVariable("speed")->SetValue(0.8f);
      pTheirs->ChangeState("b", 0.0f);
    }
    // The release store comes after all the setup, so a thread that reads true with acquire also
    // sees the finished graph.
    bReady.store(true, std::memory_order_release);
  });
  Loader.join();
  ASSERT_TRUE(bReady.load(std::memory_order_acquire));
  ASSERT_NE(pTheirs, nullptr);
  m_Others.push_back(pTheirs);
  // The same variable value and state change as on the loader, so both graphs start alike and the
  // poses below can be compared exactly.
  m_pGraph->GetVariable("speed")->SetValue(0.8f);
  m_pGraph->ChangeState("b", 0.0f);
  Frame100 Theirs;
  for (int k = 0; k < 30; ++k) {
    m_pGraph->Evaluate(m_Frame.get(), 16.667f);
    pTheirs->Evaluate(Theirs.get(), 16.667f);
    ASSERT_EQ(m_pGraph->GetNumStatesInList(), pTheirs->GetNumStatesInList());
    EXPECT_EQ(NodeX(m_Frame.m_Frame, 0), NodeX(Theirs.m_Frame, 0)) << k;
  }
}

// Updates with commands claim nothing from the memory manager.
TEST_F(StateGraph, UpdatesClaimNothing) {
  // One update runs before the count is taken, so claims made only by a first update are not
  // counted.
  m_pGraph->Evaluate(m_Frame.get(), 16.667f);
  const int64_t Before = HeapClaimsSoFar();
  // The unknown Fly is in the list so that the path reporting a bad command is counted too. At 50
  // frames, about 833 ms, between commands, a 400 ms blend has time to end.
  const char* const Commands[] = {"Go", "Go", "Hop", "Fly"};
  for (int k = 0; k < 1000; ++k) {
    if (k % 50 == 0) m_pGraph->Command(Commands[(k / 50) % 4]);
    m_pGraph->Evaluate(m_Frame.get(), 16.667f);
  }
  EXPECT_EQ(HeapClaimsSoFar(), Before);
}

// The sample disc's graph: 1,000 updates with a command every 50 frames
// claim nothing.
TEST_F(StateGraph, SampleGraphUpdatesClaimNothing) {
  std::ifstream In(ORBIAN_TEST_BINARY_DIR "/disc/Samples/graph_sample.ast", std::ios::binary);
  ASSERT_TRUE(In) << "the sample disc is built with the tests";
  // The sample gets a group of its own, and its graph is then found by the name with that group in
  // front.
  tQFAssetPool::CreateGroup("//graph_sample", true);
  ASSERT_TRUE(LoadBytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(In), {})));
  tQFStateGraph* pSample = Get<tQFStateGraph>("//graph_sample/Root");
  ASSERT_NE(pSample, nullptr);
  tQFStateGraph* pMine = static_cast<tQFStateGraph*>(pSample->CreateReference());
  ASSERT_NE(pMine, nullptr);
  m_Others.push_back(pMine);
  ASSERT_TRUE(pMine->IsLastState("idle", true));
  // As above, the first update stays outside the count.
  pMine->Evaluate(m_Frame.get(), 16.667f);
  const int64_t Before = HeapClaimsSoFar();
  const char* const Commands[] = {"Go", "Stop", "Jump", "CancelJump", "TurnLeft45", "Go", "Jump", "Stop"};
  for (int k = 0; k < 1000; ++k) {
    // 20 commands are sent, so the eight are gone through twice and the first four a third time.
    if (k % 50 == 0) pMine->Command(Commands[(k / 50) % 8]);
    pMine->Evaluate(m_Frame.get(), 16.667f);
  }
  EXPECT_EQ(HeapClaimsSoFar(), Before);
}

}  // namespace
