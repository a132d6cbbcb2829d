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
  for (float Angle : {90.0f, -45.0f, 135.0f, 30.0f}) {
    SCOPED_TRACE(Angle);
    EXPECT_NEAR(Turn(p, Angle), Angle, TurnTolerance(Angle));
  }
}
