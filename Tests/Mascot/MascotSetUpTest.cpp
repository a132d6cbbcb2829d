// The mascot's set-up, its modes and its per-frame steps.
#include <cmath>

#include "Mascot/MascotFixture.h"
#include "Mascot/MascotStates.h"
#include "Messaging/StateMachine.h"
#include "QFAnim/QFAnimTree.h"
#include "QFBitmap/QFBitmap.h"
#include "QFMaterial/QFMaterial.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "Support/HeapHelpers.h"

namespace {

// The body is empty, so no asset is loaded on the suite's behalf. Each test loads the frog, and
// the graphs its modes need, before it makes a mascot, which lets a test load damaged data
// instead.
class MascotSetUp : public MascotFixture {};

// Follows model, material of the mesh, first effect and first bitmap, and gives an empty string as
// soon as one link is missing. A broken chain then fails a string comparison with a readable
// message instead of following a null pointer. The model itself is not checked and must not be
// null.
const char* MapName(tQFModel* pModel, int32_t Mesh) {
  tQFMaterial* pMaterial = pModel->GetMaterial(0, Mesh);
  tQFMaterial::tEffect* pEffect = pMaterial ? pMaterial->GetEffect(0) : nullptr;
  tQFBitmap* pBitmap = pEffect ? pEffect->GetBitmap(0) : nullptr;
  return pBitmap ? pBitmap->GetName() : "";
}

}  // namespace

// The first frog gets index 0 and the asset names as loaded. The second gets index 1, and its
// copies carry that number: the model becomes "mascot_1", and the marked skin "frog_skin!1!"
// becomes "frog_skin1_!1!", with the number put before the marker. The unmarked eye material keeps
// its name because it is not copied.
TEST_F(MascotSetUp, FirstFrogDrawsTheSharedModelAndLaterOnesTheirOwnCopies) {
  ASSERT_TRUE(LoadFrog());
  ASSERT_TRUE(LoadQuiz());
  tMascot* pFirst = NewMascot(tMascot::MODE_GLOBAL);
  ASSERT_TRUE(pFirst->IsReady()) << m_Asserts.Describe();
  EXPECT_EQ(pFirst->GetFrogIndex(), 0);
  EXPECT_STREQ(pFirst->GetModel()->GetName(), "mascot");
  EXPECT_STREQ(pFirst->GetModel()->GetMaterial(0, 0)->GetName(), "frog_skin!1!");
  EXPECT_EQ(pFirst->GetNode()->GetFlags(), 16u);
  // Root slot 0 is for c_loc and slot 1 for pelvis. The value is the root's position in the
  // animation's list, so it equals the slot only while the list has that same order.
  EXPECT_EQ(pFirst->GetRootIndex(0), 0) << "c_loc";
  EXPECT_EQ(pFirst->GetRootIndex(1), 1) << "pelvis";

  tMascot* pSecond = NewMascot(tMascot::MODE_QUIZ);
  ASSERT_TRUE(pSecond->IsReady()) << m_Asserts.Describe();
  EXPECT_EQ(pSecond->GetFrogIndex(), 1);
  EXPECT_STREQ(pSecond->GetModel()->GetName(), "mascot_1");
  EXPECT_STREQ(pSecond->GetModel()->GetMaterial(0, 0)->GetName(), "frog_skin1_!1!") << "its own skin";
  EXPECT_STREQ(pSecond->GetModel()->GetMaterial(0, 1)->GetName(), "frog_eye") << "the eye is shared";
  EXPECT_EQ(tMascot::GetSharedRefCount(), 2);
  // The frog with the copied model goes first, then the one drawing the shared model. The count
  // was 2 with both alive and must be back at 0 once neither is left.
  Delete(pSecond);
  Delete(pFirst);
  EXPECT_EQ(tMascot::GetSharedRefCount(), 0);
}

TEST_F(MascotSetUp, RootsAreFoundByNameInEitherOrderAndOthersAreReported) {
  MascotAnimOptions Options;
  // Slot 0 must find "C_LOC" at position 2 despite its capitals, and slot 1 must find "pelvis" at
  // position 0. "tail" at position 1 fits neither slot: it is reported, but the mascot still
  // becomes ready.
  Options.m_Roots = {"pelvis", "tail", "C_LOC"};
  ASSERT_TRUE(LoadFrog(Options, 8));
  tMascot* p = NewMascot(tMascot::MODE_GLOBAL);
  ASSERT_TRUE(p->IsReady());
  EXPECT_EQ(p->GetRootIndex(0), 2) << "c_loc, compared without case";
  EXPECT_EQ(p->GetRootIndex(1), 0) << "pelvis";
  EXPECT_TRUE(Asserted("unknown animation root 'tail'", true)) << m_Asserts.Describe();
}

TEST_F(MascotSetUp, StartRotationFacesTheFrogAlongX) {
  ASSERT_TRUE(LoadFrog());
  tMascot* p = NewMascot(tMascot::MODE_GLOBAL);
  ASSERT_TRUE(p->IsReady());
  qfquat Expected;
  QFQuat_EulerToQuat(&Expected, 0, 2048, 2048);
  const qfquat& Q = p->GetDisplayFrame().m_RotationQuat;
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1. Comparing the components one by one could fail for an equal
  // rotation.
  EXPECT_NEAR(std::fabs(Q.X * Expected.X + Q.Y * Expected.Y + Q.Z * Expected.Z + Q.W * Expected.W), 1.0f, 1e-5f);
  // The current direction is read only after a frame has run. It should then be the X axis turned
  // by the same start rotation.
  Frame(p);
  qfvector Forward(1.0f, 0.0f, 0.0f, 0.0f), Turned;
  QFQuat_Multiply(&Expected, &Forward, &Turned);
  EXPECT_NEAR(p->GetCurrentDirection().X, Turned.X, 1e-5f);
  EXPECT_NEAR(p->GetCurrentDirection().Y, Turned.Y, 1e-5f);
}

// Each case of bad data is reported once and leaves the mascot inert: it
// draws nothing and its operations do nothing.
TEST_F(MascotSetUp, BadDataLeavesAnInertMascot) {
  // One way of spoiling the data: the options, bone count and model flag go to LoadFrog, and
  // m_pReport is the text that must be reported. Each row spoils one thing only, so the report can
  // be tied to its cause. The first row has 3 bones and is called one short, so the animation
  // needs 4; the other rows have 6.
  struct Row {
    const char* m_pCase;
    MascotAnimOptions m_Options;
    int m_Bones;
    bool m_Model;
    const char* m_pReport;
  };
  MascotAnimOptions NoPelvis;
  NoPelvis.m_Roots = {"c_loc"};
  MascotAnimOptions NoIdle;
  NoIdle.m_IdleGroup = false;
  const Row Rows[] = {
      {"stack one short", MascotAnimOptions(), 3, true, "is smaller than the animation"},
      {"no pelvis", NoPelvis, 6, true, "no pelvis root in the animation"},
      {"no model", MascotAnimOptions(), 6, false, "the model '//mascot/mascot' is missing"},
      {"no idle group", NoIdle, 6, true, "the animation group 'idle' is missing"},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.m_pCase);
    // The test framework sets the fixture up once per test, not per row, so each row tears it down
    // and sets it up again by hand. Without this a row would find the assets of the row before it.
    // The reports are cleared too, because the count below must belong to this row alone.
    TearDown();
    SetUp();
    m_Asserts.Clear();
    ASSERT_TRUE(LoadFrog(r.m_Options, r.m_Bones, r.m_Model));
    tMascot* p = NewMascot(tMascot::MODE_GLOBAL);
    // Three frames and two operations follow the failed set-up. A total of one report therefore
    // shows that neither the frames nor the calls repeat it.
    for (int i = 0; i < 3; ++i) Frame(p);
    p->SetMascotColour(tMascot::MASCOT_RED);
    p->Look(tMascot::LEFT, false);
    EXPECT_TRUE(Asserted(r.m_pReport, true)) << m_Asserts.Describe();
    // The exact count is checked only when ORBIAN_RELEASE_BUILD is off; the other expectations
    // hold for both kinds of build.
    if (!ORBIAN_RELEASE_BUILD) {
      EXPECT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
    }
    EXPECT_FALSE(p->IsReady());
    EXPECT_EQ(p->GetNode(), nullptr);
    EXPECT_FALSE(p->IsIdling(tMascot::MODE_QUIZ, false));
  }
}

TEST_F(MascotSetUp, AnUninitialisedMascotIsInert) {
  tMascot* p = tMascot::CreateMascot();
  // This mascot comes straight from CreateMascot and not from NewMascot, so it is entered in the
  // fixture's list by hand.
  m_Mascots.push_back(p);
  Frame(p);
  // None of these calls may leave a command pending or make a report. This differs from bad data,
  // which is reported once: here no set-up was tried, so there is nothing to complain about.
  p->Play(tMascot::QUIZ_CLICKED_STATE, 1);
  p->SetPosition(qfvector(5.0f, 6.0f, 0.0f));
  p->Stop();
  p->SetAnimationMode(tMascot::MODE_QUIZ);
  EXPECT_EQ(p->GetCommandState(), tMascot::DO_NOTHING_STATE);
  EXPECT_FLOAT_EQ(p->GetCurrentLocation().X, 5.0f) << "the position is still stored";
  EXPECT_EQ(p->GetNode(), nullptr);
  EXPECT_FALSE(p->IsHidden());
  EXPECT_FALSE(p->CanTriggerOffCard());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// --- Modes ---
class MascotModes : public MascotFixture {
 protected:
  // Loads the graphs for all the modes these tests switch between. A failed assertion here makes
  // the framework skip the test body, so no test runs on half the data.
  void SetUp() override {
    MascotFixture::SetUp();
    ASSERT_TRUE(LoadFrog());
    ASSERT_TRUE(LoadCardGame());
    ASSERT_TRUE(LoadQuiz());
    ASSERT_TRUE(LoadTeamSelect());
  }
};

TEST_F(MascotModes, SettingTheCurrentModeAgainOnlyHidesTheQuizFrog) {
  tMascot* p = NewMascot(tMascot::MODE_GLOBAL);
  ASSERT_TRUE(p->IsReady());
  ClearTrace();
  p->SetAnimationMode(tMascot::MODE_GLOBAL);
  EXPECT_TRUE(Trace().empty()) << Joined();

  tMascot* pQuiz = NewMascot(tMascot::MODE_QUIZ);
  ASSERT_TRUE(pQuiz->IsReady());
  EXPECT_EQ(Node(pQuiz), "hidden");
  // The frog has to leave "hidden" first. Otherwise the last check would pass even if setting the
  // mode again did nothing.
  pQuiz->Play(tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE, 0);
  Frame(pQuiz);
  EXPECT_EQ(Node(pQuiz), "screen_on_neutral");
  pQuiz->SetAnimationMode(tMascot::MODE_QUIZ);
  EXPECT_EQ(Node(pQuiz), "hidden") << "sent back";
}

TEST_F(MascotModes, AGraphReferencedThreeTimesIsCopiedForTheFrog) {
  // Each Find takes a reference, which the DecRef calls at the end give back. Both are held while
  // the mascot is made, and it then gets a copy, "Root_0", that refers to the shared graph.
  tQFStateGraph* pShared = tQFStateGraph::Find("//quiz/mascots/Root");
  ASSERT_NE(pShared, nullptr);
  tQFStateGraph* pExtra = tQFStateGraph::Find("//quiz/mascots/Root");  // a reference of another user
  tMascot* p = NewMascot(tMascot::MODE_QUIZ);
  ASSERT_TRUE(p->IsReady());
  EXPECT_STRCASEEQ(p->GetStateGraph(tMascot::MODE_QUIZ)->GetName(), "Root_0");
  EXPECT_EQ(p->GetStateGraph(tMascot::MODE_QUIZ)->ReferenceOf(), pShared);
  pExtra->DecRef();
  pShared->DecRef();
}

TEST_F(MascotModes, LeavingTheMenusKeepsTheirGraphAndLeavingOthersReleasesThem) {
  tMascot* p = NewMascot(tMascot::MODE_GLOBAL);
  ASSERT_TRUE(p->IsReady());
  // The menus' graph is remembered by address, so the later comparisons show that the very same
  // graph survives two mode changes and was not released and loaded anew.
  tQFStateGraph* pGlobal = p->GetStateGraph(tMascot::MODE_GLOBAL);
  p->SetAnimationMode(tMascot::MODE_QUIZ);
  EXPECT_EQ(p->GetStateGraph(tMascot::MODE_GLOBAL), pGlobal);
  ASSERT_NE(p->GetStateGraph(tMascot::MODE_QUIZ), nullptr);
  EXPECT_NE(tMascot::GetSharedAnimTree(tMascot::MODE_QUIZ), nullptr);
  p->SetAnimationMode(tMascot::MODE_TEAMSELECT);
  EXPECT_EQ(p->GetStateGraph(tMascot::MODE_QUIZ), nullptr);
  // The quiz tree shared between mascots goes as well, since this frog was its only user.
  EXPECT_EQ(tMascot::GetSharedAnimTree(tMascot::MODE_QUIZ), nullptr);
  p->SetAnimationMode(tMascot::MODE_GLOBAL);
  EXPECT_EQ(p->GetStateGraph(tMascot::MODE_GLOBAL), pGlobal);
  EXPECT_EQ(p->GetStateGraph(tMascot::MODE_TEAMSELECT), nullptr);
}

// Entering the card game overwrites whatever the frog was doing: position, command, parameter and
// both look values are set to fixed starting values, and the command state machine moves to the
// card game's state.
TEST_F(MascotModes, TheCardGamePlacesAndResetsTheFrog) {
  tMascot* p = NewMascot(tMascot::MODE_GLOBAL);
  ASSERT_TRUE(p->IsReady());
  p->SetAnimationMode(tMascot::MODE_ZANTIC);
  const qfvector& Pos = p->GetDisplayFrame().m_Position;
  EXPECT_FLOAT_EQ(Pos.X, 0.196f);
  EXPECT_FLOAT_EQ(Pos.Y, 29.3f);
  EXPECT_FLOAT_EQ(Pos.Z, -3.0f);
  EXPECT_EQ(p->GetCommandParameter(), 4);
  EXPECT_EQ(p->GetCommandState(), tMascot::DO_NOTHING_STATE);
  EXPECT_EQ(p->GetCurrentLookDirValue(), 0.0f);
  EXPECT_EQ(p->GetTargetLookDirValue(), 0.0f);
  EXPECT_EQ(p->GetPrimaryLookDirection(), tMascot::STRAIGHT);
  EXPECT_TRUE(p->GetStateMachine()->IsState(tMascotStates::tZanticState::Instance()));
  EXPECT_FALSE(p->CanTriggerOffCard()) << "parameter 4 names no card";
}

TEST_F(MascotModes, TeamSelectSetsItsLevelsByFrogAndColour) {
  // The two quiz frogs only use up indices 0 and 1, so that the frog under test is the third one.
  // The trace is cleared after them and holds only what the third writes.
  tMascot* pZero = NewMascot(tMascot::MODE_QUIZ);
  tMascot* pOne = NewMascot(tMascot::MODE_QUIZ);
  ClearTrace();
  tMascot* pTwo = NewMascot(tMascot::MODE_TEAMSELECT);
  ASSERT_TRUE(pTwo->IsReady()) << m_Asserts.Describe();
  EXPECT_NE(Joined().find("variable idle=0.5"), std::string::npos) << Joined();
  EXPECT_EQ(Joined().find("colour"), std::string::npos) << "MASCOT_DEFAULT writes no colour";
  ClearTrace();
  pTwo->SetMascotColour(tMascot::MASCOT_YELLOW);
  EXPECT_NE(Joined().find("variable colour=3"), std::string::npos) << Joined();
  (void)pZero;
  (void)pOne;
}

TEST_F(MascotModes, TwoQuizFrogsReleasedInEitherOrderLeaveNoClaims) {
  // Order 0 deletes the first frog first, order 1 the second. The shared tree must outlive
  // whichever goes first and disappear with the other.
  for (int Order = 0; Order < 2; ++Order) {
    SCOPED_TRACE(Order);
    // Counted before either frog exists and compared after both are gone, so a block left behind
    // by set-up or release shows as a difference.
    const int64_t Before = HeapBlocksHeld();
    tMascot* pA = NewMascot(tMascot::MODE_QUIZ);
    tMascot* pB = NewMascot(tMascot::MODE_QUIZ);
    ASSERT_TRUE(pA->IsReady() && pB->IsReady());
    EXPECT_NE(tMascot::GetSharedAnimTree(tMascot::MODE_QUIZ), nullptr);
    Delete(Order ? pB : pA);
    EXPECT_NE(tMascot::GetSharedAnimTree(tMascot::MODE_QUIZ), nullptr) << "one holder left";
    Delete(Order ? pA : pB);
    EXPECT_EQ(tMascot::GetSharedAnimTree(tMascot::MODE_QUIZ), nullptr);
    EXPECT_EQ(HeapBlocksHeld(), Before);
  }
}

// --- Per frame ---
class MascotFrame : public MascotFixture {
 protected:
  // Only the frog is loaded here; a test that changes to the quiz loads that graph itself. The
  // list node serves as a parent for mascot nodes.
  void SetUp() override {
    MascotFixture::SetUp();
    ASSERT_TRUE(LoadFrog());
    m_pParent = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("//mascot/test_world");
  }
  // Nodes still attached are taken out of the parent before the parent is released, and both
  // happen before the base class tears down the rest.
  void TearDown() override {
    for (tMascot* p : m_Mascots)
      if (p->GetNode() && p->GetNode()->GetpParent()) m_pParent->RemoveChild(p->GetNode());
    // The framework also calls TearDown after a failed SetUp, and then the parent may never have
    // been created.
    if (m_pParent) m_pParent->Release();
    MascotFixture::TearDown();
  }
  tQFWorldNode_List* m_pParent = nullptr;
};

TEST_F(MascotFrame, WalkingShowsTheFrogAndDrawingOffHidesIt) {
  tMascot* p = NewWalker();
  ASSERT_TRUE(p->IsReady());
  m_pParent->AddChild(p->GetNode());
  // The frog starts hidden and with drawing off, so only the walking in Update can be what makes
  // it visible again.
  p->GetNode()->SetHidden(true);
  p->SetEnableAI(true);
  p->SetEnableRender(false);
  p->Update();
  EXPECT_FALSE(p->GetNode()->GetHidden()) << "a walking mascot is always drawn";
  EXPECT_TRUE(p->GetEnableRender());

  // The screens that send the mascot away stop it and hide it in one call.
  p->StopAIAndHide();
  p->Update();
  EXPECT_FALSE(p->GetEnableAI());
  EXPECT_TRUE(p->GetNode()->GetHidden());
  p->SetEnableRender(true);
  p->Update();
  EXPECT_TRUE(p->GetNode()->GetHidden()) << "enabling drawing does not unhide by itself";
}

TEST_F(MascotFrame, StopSendsTheGraphBackToIdleOnlyOnTheMenus) {
  ASSERT_TRUE(LoadQuiz());
  tMascot* p = NewWalker();
  ASSERT_TRUE(p->IsReady());
  // m_pGo is the command that moves the graph, m_pFrom the node it must reach, and m_pSent what
  // Stop must send from there. Both rows force the animation state to tMovement, so the choice
  // between "Stop" and "CancelJump" has to come from the graph's node.
  struct Row {
    const char* m_pGo;
    const char* m_pFrom;
    const char* m_pSent;
  } Rows[] = {{"Go", "movement", "command Stop"}, {"Jump", "jump", "command CancelJump"}};
  for (const Row& r : Rows) {
    p->SendCommand(r.m_pGo);
    ASSERT_EQ(Node(p), r.m_pFrom);
    p->GetAnimStateMachine()->ChangeState(tMascotAnimStates::tMovement::Instance());
    ClearTrace();
    p->Stop();
    ASSERT_FALSE(Trace().empty());
    EXPECT_EQ(Trace()[0], r.m_pSent);
    EXPECT_EQ(Node(p), "idle");
    EXPECT_TRUE(p->GetAnimStateMachine()->IsState(tMascotAnimStates::tIdle::Instance()));
    EXPECT_TRUE(p->GetStateMachine()->IsState(tMascotStates::tMascotIdle::Instance()));
  }
  p->SetAnimationMode(tMascot::MODE_QUIZ);
  ClearTrace();
  p->GetAnimStateMachine()->ChangeState(tMascotAnimStates::tJump::Instance());
  // Entering the jump state may write to the trace itself, so it is cleared once more. What
  // remains can only come from Stop.
  ClearTrace();
  p->Stop();
  EXPECT_TRUE(Trace().empty()) << Joined();
  EXPECT_TRUE(p->GetAnimStateMachine()->IsState(tMascotAnimStates::tJump::Instance())) << "nothing at all";
}

TEST_F(MascotFrame, SetPositionMovesTheFrameAndResetsTheWalk) {
  tMascot* p = NewWalker();
  ASSERT_TRUE(p->IsReady());
  // A destination is set first so that SetPosition has a walk to cancel. Were it kept, the frog
  // could set off again from its new place in the frame below.
  p->GetAI()->SetDestination(qfvector(900.0f, 0.0f, 0.0f));
  p->SetPosition(qfvector(-100.0f, 40.0f, 0.0f));
  EXPECT_FLOAT_EQ(p->GetDisplayFrame().m_Position.X, -100.0f);
  EXPECT_FLOAT_EQ(p->GetCurrentLocation().Y, 40.0f);
  EXPECT_FALSE(p->GetAI()->IsDestinationSet());
  Frame(p);
  EXPECT_NEAR(p->GetCurrentLocation().X, -100.0f, 1e-3f) << "the resting frog does not move";
}

TEST_F(MascotFrame, ColourReplacesTheMarkedPictureOnce) {
  tMascot* p = NewMascot(tMascot::MODE_GLOBAL);
  ASSERT_TRUE(p->IsReady());
  ASSERT_STREQ(MapName(p->GetModel(), 0), "frog_skin_!1!");
  p->SetMascotColour(tMascot::MASCOT_RED);
  EXPECT_STREQ(MapName(p->GetModel(), 0), "frog_skin_red");
  EXPECT_STREQ(MapName(p->GetModel(), 1), "frog_eye");
  EXPECT_EQ(p->GetMascotColour(), tMascot::MASCOT_RED);
  const int Reports = m_Asserts.Count();
  // The marker "!1!" is already replaced by "red" at this point. Setting the same colour again
  // must find nothing to do and add no report.
  p->SetMascotColour(tMascot::MASCOT_RED);
  EXPECT_STREQ(MapName(p->GetModel(), 0), "frog_skin_red");
  EXPECT_EQ(m_Asserts.Count(), Reports);
  // There is no yellow picture: the map stays red, with a report.
  p->SetMascotColour(tMascot::MASCOT_YELLOW);
  EXPECT_STREQ(MapName(p->GetModel(), 0), "frog_skin_red");
  EXPECT_TRUE(Asserted("the colour bitmap '//mascot/frog_skin_yellow' is missing", true)) << m_Asserts.Describe();
  p->SetMascotColour(tMascot::MASCOT_DEFAULT);
}

TEST_F(MascotFrame, PelvisMorphWeightsReachTheModel) {
  tMascot* p = NewWalker();
  ASSERT_TRUE(p->IsReady());
  ASSERT_EQ(p->GetModel()->GetNumMorphTargets(), 2);
  p->SendCommand("Go");
  for (int i = 0; i < 20; ++i) Frame(p);
  // Morph data of all sub-animations lies in one array, so the entry is found through the start of
  // sub-animation 1, which is the pelvis root's index.
  const tQFDisplayFrame::tMorph& rMorph = p->GetDisplayFrame().m_pMorph[p->GetDisplayFrame().GetSubAnimStart(1)];
  ASSERT_EQ(rMorph.m_NumTargets, 2);
  EXPECT_GT(rMorph.m_Weights[1], 0.0f) << "the walk's throat weight";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// A copy's name that an asset already holds is not taken over (making that
// asset a copy would reset it under whoever holds it): the frog stays inert.
TEST_F(MascotSetUp, ACopyNameAlreadyTakenLeavesTheFrogInert) {
  ASSERT_TRUE(LoadFrog());
  ASSERT_TRUE(LoadQuiz());
  tMascot* pFirst = NewMascot(tMascot::MODE_GLOBAL);
  tQFModel* pShared = tQFModel::Find("//mascot/mascot");
  ASSERT_NE(pShared, nullptr);
  // Occupies the name the second frog will want: the first frog has index 0, so the next copy
  // would be "mascot_1". The squatter refers to the shared model just as a real copy would.
  tQFModel* pSquatter = tQFAssetPool::Reference<tQFModel>("//mascot/mascot_1", *pShared, 0);
  ASSERT_NE(pSquatter, nullptr);
  tMascot* pSecond = NewMascot(tMascot::MODE_QUIZ);
  EXPECT_FALSE(pSecond->IsReady());
  EXPECT_TRUE(Asserted("the copy's name '//mascot/mascot_1' is taken", true)) << m_Asserts.Describe();
  EXPECT_EQ(pSquatter->ReferenceOf(), pShared) << "left as it was";
  // The inert frog goes before the squatter and the reference from Find are given back, so its
  // deletion is also tried while the name is still taken.
  Delete(pSecond);
  pSquatter->Release();
  pShared->DecRef();
  (void)pFirst;
}
