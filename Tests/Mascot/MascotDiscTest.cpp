// The frog of the sample disc: its three packages loaded through the loading
// manager as the game's start-up loads them, its data checked against what
// the mascot reads, and its walk played on the disc's graph; and a score
// widget's frog drawn twice in a frame.
#include <cmath>

#include "LoadingManager/LoadingManager.h"
#include "Mascot/MascotFixture.h"
#include "Mascot/MascotStates.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLStyle.h"
#include "Messaging/StateMachine.h"
#include "QFAnim/QFAnimTree.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenScoreWidget.h"
#include "Support/ScreenModule.h"
#include "Support/WaitFor.h"

// The score widgets' frog slots and per-frame flags, which the suite fills
// with a disc frog.
class tScreenScoreWidgetAccess {
 public:
  static tMascot*& Frog(int32_t Team) { return tScreenScoreWidget::m_pMascots[Team]; }
  static bool& Drawn(int32_t Team) { return tScreenScoreWidget::m_FrogRendered[Team]; }
  static bool& LandingHeard(int32_t Team) { return tScreenScoreWidget::m_LandSoundPlayed[Team]; }
};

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
  // A package of the disc (File with its ".ast") read into Group at once.
  bool LoadPackage(const char* pFile, const char* pGroup) {
    if (!CopySampleDiscFile(pFile)) return false;
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup(pGroup, true);
    m_Blocks.push_back(std::make_unique<tQFAssetBlock>());
    const std::string Name(pFile);
    const bool bLoaded = tQFAssetPool::Load(Name.substr(0, Name.size() - 4).c_str(), m_Blocks.back().get(), true);
    tQFAsset::FlushFinaliseList();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    return bLoaded;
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
  for (const Package& r : Packages) ASSERT_TRUE(LoadPackage(r.m_pFile, r.m_pGroup)) << r.m_pFile;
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
      {tMascot::MODE_QUIZ, "screen_on_neutral", "answer_right"}, {tMascot::MODE_QUIZ, "screen_on_neutral", "answer_wrong"},
      {tMascot::MODE_QUIZ, "screen_on_neutral", "clicked_in"},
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
  // Brought in with one command, the quiz frog hops on and stands idle by
  // itself: the quiz waits for that before it goes on.
  pQuiz->Play(tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE, 0);
  Frame(pQuiz);
  EXPECT_EQ(Node(pQuiz), "screen_on_neutral");
  for (int32_t i = 0; i < 120 && !pQuiz->IsIdling(tMascot::MODE_QUIZ, false); ++i) Frame(pQuiz);
  EXPECT_TRUE(pQuiz->IsIdling(tMascot::MODE_QUIZ, false)) << Node(pQuiz);
  EXPECT_NE(pTeam->GetStateGraph(tMascot::MODE_TEAMSELECT)->GetVariable("colour"), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  Delete(pTeam);
  Delete(pQuiz);
}

// A quiz frog that is not drawn (a frame not drawn headless, its widget
// hidden) still hops on to idle: the score widgets' per-frame update plays
// its animation and commands, and the quiz, which waits for idle frogs, goes
// on.  A frog drawn in the frame is left to its drawing.
TEST_F(MascotDisc, TheScoreWidgetsUpdateMovesAFrogThatIsNotDrawn) {
  LoadDiscFrog();
  ASSERT_TRUE(LoadPackage("activities/quiz/mascots/quiz_mascot_anims.ast", "//quiz/mascots"));
  tMascot* pQuiz = NewMascot(tMascot::MODE_QUIZ);
  ASSERT_TRUE(pQuiz->IsReady()) << m_Asserts.Describe();
  const int32_t Team = 2;
  tScreenScoreWidgetAccess::Frog(Team) = pQuiz;
  tScreenScoreWidgetAccess::LandingHeard(Team) = true;
  auto Update = [] { tScreenScoreWidget::WidgetUpdate(nullptr, 0, nullptr, nullptr, nullptr); };
  pQuiz->Play(tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE, 0);
  tScreenScoreWidgetAccess::Drawn(Team) = true;
  Update();
  EXPECT_EQ(Node(pQuiz), "hidden") << "drawn in the frame: not moved again";
  EXPECT_FALSE(tScreenScoreWidgetAccess::Drawn(Team)) << "the flag is the frame's";
  for (int32_t i = 0; i < 120 && !pQuiz->IsIdling(tMascot::MODE_QUIZ, false); ++i) Update();
  EXPECT_TRUE(pQuiz->IsIdling(tMascot::MODE_QUIZ, false)) << Node(pQuiz);
  tScreenScoreWidgetAccess::Frog(Team) = nullptr;
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  Delete(pQuiz);
}

// A score widget's frog control (select parameter: team + 1) with the 3D
// control that holds the model as its first child, as the widgets' screen
// has it, drawing the fixture's quiz frog.
namespace {
class ScreenScoreWidgetFrog : public MascotFixture {
 protected:
  void TearDown() override {
    tScreenScoreWidgetAccess::Frog(TEAM) = nullptr;
    tScreenScoreWidgetAccess::Drawn(TEAM) = false;
    if (m_pModelCtrl) {
      m_pModelCtrl->Unlink();
      m_pModelCtrl->Release();
    }
    if (m_pFrogCtrl) m_pFrogCtrl->Release();
    if (m_pStyle) m_pStyle->Release();
    tQFModel::EnableReskinning(false);
    MascotFixture::TearDown();
  }
  tMLBaseControl* FrogControl() {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup("//FrogWidget", true);
    m_pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("frog_plain", "", false, 1, 60);
    m_pFrogCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("frog2", nullptr, tMLBaseControl::BASE, true);
    m_pModelCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("frog2_model", nullptr);
    for (tMLBaseControl* p : {m_pFrogCtrl, m_pModelCtrl}) {
      p->SetStyle(m_pStyle, false);
      p->SetCurrentWidth(200);
      p->SetCurrentHeight(200);
    }
    m_pModelCtrl->AddControlInside(m_pFrogCtrl);
    m_pFrogCtrl->SetSelectFnParam(TEAM + 1);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    return m_pFrogCtrl;
  }
  static constexpr int32_t TEAM = 1;
  tMLStyle* m_pStyle = nullptr;
  tMLBaseControl* m_pFrogCtrl = nullptr;
  tMLBaseControl* m_pModelCtrl = nullptr;
};
}  // namespace

// Each draw switches the models' reskinning on for the frog and off again:
// a frog drawn twice in a frame (its widget drawn again, as at the end of a
// round) once left it on for whatever was drawn after it.  The frog animates
// once in the frame.
TEST_F(ScreenScoreWidgetFrog, ReskinningIsOffAfterEveryDrawOfAFrame) {
  ScopedScreenModule Graphics;
  ASSERT_TRUE(Graphics.Started());
  ASSERT_TRUE(LoadFrog());
  ASSERT_TRUE(LoadQuiz());
  tMascot* pFrog = NewMascot(tMascot::MODE_QUIZ);
  ASSERT_TRUE(pFrog->IsReady()) << m_Asserts.Describe();
  ASSERT_NE(pFrog->GetNode(), nullptr);
  tScreenScoreWidgetAccess::Frog(TEAM) = pFrog;
  tScreenScoreWidgetAccess::Drawn(TEAM) = false;
  tMLBaseControl* pCtrl = FrogControl();
  tQFModel::EnableReskinning(false);
  for (int32_t Draw = 1; Draw <= 3; ++Draw) {
    EXPECT_TRUE(tScreenScoreWidget::RenderFrog(pCtrl, 0xFFFFFFFFu));
    EXPECT_FALSE(tQFModel::ReskinningEnabled()) << "after draw " << Draw;
    EXPECT_TRUE(tScreenScoreWidgetAccess::Drawn(TEAM));
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}
