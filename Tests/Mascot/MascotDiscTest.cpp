// The frog of the sample disc: its three packages loaded through the loading
// manager as the game's start-up loads them, its data checked against what
// the mascot reads, and its walk played on the disc's graph.
#include <cmath>

#include "LoadingManager/LoadingManager.h"
#include "Mascot/MascotFixture.h"
#include "Mascot/MascotStates.h"
#include "Messaging/StateMachine.h"
#include "QFAnim/QFAnimTree.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "Support/WaitFor.h"

namespace {

class MascotDisc : public MascotFixture {
 protected:
  void SetUp() override {
    MascotFixture::SetUp();
    for (const char* pName : {"home/mascot/mascot_textures.ast", "home/mascot/mascot_models.ast",
                              "home/mascot/mascot_anims.ast"})
      ASSERT_TRUE(CopySampleDiscFile(pName)) << pName << ": build the sample disc first";
    tLoadingManager::Init();
    g_pLoadingManager->Initialise(true);
  }
  void TearDown() override {
    for (tMascot* p : m_Mascots) QFDelete(p);
    m_Mascots.clear();
    tLoadingManager::Shutdown();
    tQFAssetPool::DeleteGroup("//mascot", false);
    MascotFixture::TearDown();
  }
  // A walking frog loaded from the disc as the game loads the main one.
  tMascot* LoadDiscFrog() {
    tMascot* p = tMascot::CreateMascot();
    m_Mascots.push_back(p);
    new (XQMEM_NORMAL, __LINE__, __FILE__) tMascotAI(p);
    tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
    p->LoadAssets();
    EXPECT_FALSE(p->IsLoaded()) << "not before the loads";
    EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller);
    // The main loop's frame end: finished loads are finalised, then the
    // manager's callbacks run.
    EXPECT_TRUE(WaitFor([&] {
      tQFAsset::FlushFinaliseList();
      g_pLoadingManager->Update();
      return p->IsLoaded() || !g_pLoadingManager->AreFileLoadsPending();
    }));
    tQFAsset::FlushFinaliseList();
    g_pLoadingManager->Update();
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(p->GetLoad(i)->GetLoadResult(), LM_RESULT_LOADED) << p->GetLoad(i)->GetFilename();
    EXPECT_TRUE(p->IsLoaded());
    EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller) << "the caller's group again";
    return p;
  }
};

}  // namespace

TEST_F(MascotDisc, TheDiscFrogLoadsAndStandsStill) {
  tMascot* p = LoadDiscFrog();
  ASSERT_TRUE(p->IsReady()) << m_Asserts.Describe();
  EXPECT_EQ(p->GetFrogIndex(), 0);
  EXPECT_STREQ(p->GetModel()->GetName(), "mascot");
  EXPECT_EQ(p->GetNode()->GetFlags(), 16u);
  p->SetPosition(tMascot::GetDefaultMascotPosition());
  for (int f = 0; f < 120; ++f) Frame(p);
  EXPECT_NEAR(p->GetCurrentLocation().X, -697.65f, 0.01f) << "a resting frog does not move";
  EXPECT_NEAR(p->GetCurrentLocation().Y, -150.0f, 0.01f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MascotDisc, TheDiscDataHoldsWhatTheMascotReads) {
  tMascot* p = LoadDiscFrog();
  ASSERT_TRUE(p->IsReady());
  tQFAnimTree* pTree = tQFAnimTree::Find("//mascot/mascot_anims");
  ASSERT_NE(pTree, nullptr);
  tQFAnimGroup* pIdle = pTree->Get("idle", true);
  ASSERT_NE(pIdle, nullptr);
  tQFAnim* pAnim = pIdle->GetAnim(0);
  ASSERT_NE(pAnim, nullptr);
  ASSERT_EQ(pAnim->NumRoots(), 2);
  EXPECT_STREQ(pAnim->Skeleton()->RootNode(0)->m_Name, "c_loc");
  EXPECT_STREQ(pAnim->Skeleton()->RootNode(1)->m_Name, "pelvis");
  EXPECT_GE(p->GetModel()->GetMatrixStackSize(), pAnim->NumNodes());
  EXPECT_EQ(p->GetModel()->GetNumMorphTargets(), 2);
  EXPECT_EQ(p->GetModel()->GetMorphType(), 1);
  const uint8_t* pMorph = pAnim->MorphTargetData(pAnim->Skeleton()->RootOffset(1));
  ASSERT_NE(pMorph, nullptr);
  EXPECT_EQ(pMorph[0], 2) << "the pelvis channel's weights";
  pTree->DecRef();

  tQFStateGraph* pGraph = p->GetStateGraph(tMascot::MODE_GLOBAL);
  for (const char* pNode : {"idle", "movement", "jump"}) EXPECT_NE(pGraph->GetStateNode(pNode), nullptr) << pNode;
  for (const char* pVar : {"idle", "direction", "direction_adjust"}) EXPECT_NE(pGraph->GetVariable(pVar), nullptr) << pVar;
  struct Row {
    const char* m_pNode;
    const char* m_pCommand;
  } Commands[] = {{"idle", "Go"}, {"idle", "Jump"}, {"idle", "jump_quick_in"}, {"idle", "TurnRight45"},
                  {"idle", "TurnRight90"}, {"idle", "TurnLeft45"}, {"idle", "TurnLeft90"}, {"movement", "Stop"},
                  {"movement", "Jump"}, {"jump", "CancelJump"}, {"jump", "jump_quick_in"}};
  for (const Row& r : Commands)
    EXPECT_NE(pGraph->GetStateNode(r.m_pNode)->GetTransition(r.m_pCommand), nullptr) << r.m_pNode << " " << r.m_pCommand;
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MascotDisc, ATurnOnTheDiscGraphChangesTheHeadingByItsAngle) {
  tMascot* p = LoadDiscFrog();
  ASSERT_TRUE(p->IsReady());
  // Whole steps, and part steps whose rest goes to "direction_adjust".
  for (float Angle : {90.0f, -45.0f, 135.0f, 30.0f, 0.0f, 10.0f, 60.0f, -20.0f, -100.0f, 170.0f}) {
    SCOPED_TRACE(Angle);
    EXPECT_NEAR(Turn(p, Angle), Angle, TurnTolerance(Angle));
  }
}

// The score widgets' and team select's packages on the disc: a quiz frog and
// a team-select frog are set up on them, and every command their states send
// has a transition from the states it is sent in.
TEST_F(MascotDisc, TheQuizAndTeamSelectPackagesKnowTheirCommands) {
  tMascot* p = LoadDiscFrog();
  ASSERT_TRUE(p->IsReady());
  struct Package {
    const char* m_pFile;
    const char* m_pGroup;
  } Packages[] = {{"activities/quiz/mascots/quiz_mascot_anims.ast", "//quiz/mascots"},
                  {"activities/team_select/team_select_anims.ast", "//team_select"}};
  for (const Package& r : Packages) {
    ASSERT_TRUE(CopySampleDiscFile(r.m_pFile)) << r.m_pFile;
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup(r.m_pGroup, true);
    m_Blocks.push_back(std::make_unique<tQFAssetBlock>());
    ASSERT_TRUE(tQFAssetPool::Load(std::string(r.m_pFile).substr(0, std::string(r.m_pFile).size() - 4).c_str(),
                                   m_Blocks.back().get(), true));
    tQFAsset::FlushFinaliseList();
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tMascot* pQuiz = NewMascot(tMascot::MODE_QUIZ);
  tMascot* pTeam = NewMascot(tMascot::MODE_TEAMSELECT);
  ASSERT_TRUE(pQuiz->IsReady() && pTeam->IsReady()) << m_Asserts.Describe();
  struct Row {
    tMascot::tAnimationMode m_Mode;
    const char* m_pNode;
    const char* m_pCommand;
  } Rows[] = {
      {tMascot::MODE_QUIZ, "hidden", "unhide_neutral"}, {tMascot::MODE_QUIZ, "hidden", "unhide_win_round"},
      {tMascot::MODE_QUIZ, "hidden", "unhide_win_game"}, {tMascot::MODE_QUIZ, "hidden", "unhide_lose_round"},
      {tMascot::MODE_QUIZ, "hidden", "unhide_lose_game"}, {tMascot::MODE_QUIZ, "screen_on_neutral", "screen_on"},
      {tMascot::MODE_QUIZ, "idle", "clicked_in"}, {tMascot::MODE_QUIZ, "idle", "answer_right"},
      {tMascot::MODE_QUIZ, "idle", "answer_wrong"}, {tMascot::MODE_QUIZ, "idle", "screen_off"},
      {tMascot::MODE_QUIZ, "idle", "yawn_in"}, {tMascot::MODE_QUIZ, "idle", "be_happy"},
      {tMascot::MODE_QUIZ, "idle", "be_normal"}, {tMascot::MODE_TEAMSELECT, "idle", "select_transition"},
      {tMascot::MODE_TEAMSELECT, "idle", "yawn_in"}, {tMascot::MODE_TEAMSELECT, "select_idle", "deselect"},
      {tMascot::MODE_TEAMSELECT, "select_idle", "select"},
  };
  for (const Row& r : Rows) {
    tQFStateGraph* pGraph = (r.m_Mode == tMascot::MODE_QUIZ ? pQuiz : pTeam)->GetStateGraph(r.m_Mode);
    tQFStateNode* pNode = pGraph->GetStateNode(r.m_pNode);
    ASSERT_NE(pNode, nullptr) << r.m_pNode;
    EXPECT_NE(pNode->GetTransition(r.m_pCommand), nullptr) << r.m_pNode << " " << r.m_pCommand;
  }
  EXPECT_EQ(Node(pQuiz), "hidden");
  EXPECT_NE(pTeam->GetStateGraph(tMascot::MODE_TEAMSELECT)->GetVariable("colour"), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  Delete(pTeam);
  Delete(pQuiz);
}
