// The render framework: the wrappers' node names, their culling without a
// model, and the entity registry's slots.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QFAsset/QFAssetPool.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "Render/Entity.h"
#include "Render/Render.h"
#include "Render/RenderModel.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"

class RenderFramework : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    m_pRoot = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("framework_root");
    m_pShadowRoot = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("framework_shadowroot");
  }
  void TearDown() override {
    // The references taken in SetUp go back before the base fixture is torn down.
    m_pRoot->Release();
    m_pShadowRoot->Release();
    FileLayerTest::TearDown();
  }
  static std::vector<std::string> ChildNames(tQFWorldNode_List* pNode) {
    std::vector<std::string> Names;
    // GetNext takes no argument, so the place in the walk is kept by the list and not by p; a
    // second walk of the same list inside this loop would disturb it.
    for (tQFWorldNode_Base* p = pNode->GetFirst(); p; p = pNode->GetNext()) Names.push_back(p->GetName());
    return Names;
  }
  tQFWorldNode_List* m_pRoot = nullptr;
  tQFWorldNode_List* m_pShadowRoot = nullptr;
};

TEST_F(RenderFramework, WrappersOfOneNameGetNodesOfTheirOwnIds) {
  // Setting the shared counter makes the suffixes predictable: a gets 3 and b gets 4, and a
  // wrapper's main and shadow nodes carry the same number.
  tModel::m_UniqueID = 3;
  tModel a, b;
  a.SetName("tile");
  b.SetName("tile");
  a.CreateNodes(m_pRoot, m_pShadowRoot, nullptr);
  b.CreateNodes(m_pRoot, m_pShadowRoot, nullptr);
  EXPECT_EQ(ChildNames(m_pRoot), (std::vector<std::string>{"tile_node_3", "tile_node_4"}));
  EXPECT_EQ(ChildNames(m_pShadowRoot), (std::vector<std::string>{"tile_shadownode_3", "tile_shadownode_4"}));
  EXPECT_EQ(a.GetRefNode(), nullptr);
  // Takes out the node of a alone, although b was given the same name; the number is what tells
  // them apart.
  a.RemoveFromScene();
  EXPECT_EQ(ChildNames(m_pRoot), (std::vector<std::string>{"tile_node_4"}));
}

TEST_F(RenderFramework, ALongNameKeepsTheTailOfItsMainNodeOnly) {
  tModel::m_UniqueID = 7;
  tModel Long;
  const std::string Name = "a_rather_long_model_name_of_30";  // 30 characters
  ASSERT_EQ(Name.size(), 30u);
  Long.SetName(Name.c_str());
  Long.CreateNodes(m_pRoot, m_pShadowRoot, nullptr);
  // (The asset layer keeps names in lower case.)
  const std::string Full = Name + "_node_7";
  ASSERT_NE(Long.GetNode(), nullptr);
  // 30 characters plus "_node_7" make 37, so the first 7 are dropped and
  // "r_long_model_name_of_30_node_7" is left. Keeping the tail keeps the unique number.
  EXPECT_EQ(std::string(Long.GetNode()->GetName()), Full.substr(Full.size() - 30));
  // The shadow name is 43 characters long and is cut from the other end: the first 31 are the
  // model's name and one underscore, so the number is lost.
  ASSERT_NE(Long.GetShadowNode(), nullptr);
  // The shadow node was asked for by the whole name (the asset layer keeps 31 characters).
  EXPECT_EQ(std::string(Long.GetShadowNode()->GetName()), (Name + "_shadownode_7").substr(0, 31));
}

TEST_F(RenderFramework, AWrapperWithoutAModelIsCulledAndDrawsNothing) {
  tModel Empty;
  // The failed load still leaves the instance name on the wrapper, which the last check reads
  // back.
  EXPECT_FALSE(Empty.SetModel("no_such_model_inst", "no_such_model", true));
  EXPECT_EQ(Empty.IsVisible(QFCULL_ONSCREEN, nullptr), QFCULL_CULLED);
  EXPECT_EQ(Empty.Process(nullptr, QFCULL_ONSCREEN), 0u);
  EXPECT_EQ(Empty.GetStackSize(), 0);
  EXPECT_STREQ(Empty.GetName(), "no_such_model_inst");
}

TEST_F(RenderFramework, TheRendererMakesItsRootsAndSwitchesTheEngineSettings) {
  tQFModel::SetLODDistance(2000.0f);
  // Shadows start switched off, so the later check passes only if making the renderer turns them
  // on.
  tQFModel::SetRenderShadows(false);
  // The counter is printed with two digits, so 5 becomes the "05" at the end of both root names.
  tRender::m_NewUniqueID = 5;
  tTestRender Render;
  ASSERT_TRUE(Render.Initialise(0, "stadium_10"));
  EXPECT_STREQ(Render.GetRootNode()->GetName(), "me_root05");
  EXPECT_STREQ(Render.GetShadowRootNode()->GetName(), "me_shadowroot05");
  EXPECT_TRUE(tQFModel::GetRenderShadows());
  EXPECT_FLOAT_EQ(tQFModel::GetLODScale(), 100.0f);
  EXPECT_EQ(Render.GetFadeOverlay(), nullptr) << "no overlay file on this disc";
  EXPECT_NE(tQFAssetPool::GetGroup("//TestRender"), nullptr);
  EXPECT_FLOAT_EQ(Render.GetCameraRecord().m_CamPos.X, 4250.0f);
  EXPECT_FLOAT_EQ(Render.GetCameraRecord().m_Fov, 0.349066f);
}

TEST_F(RenderFramework, TheRegistryWrapsToTheFirstFreeSlotAndNeverOverwrites) {
  // Fill the registry to its last never-used slot.
  std::vector<std::unique_ptr<tBaseEntity>> Entities;
  while (tBaseEntity::m_TotalEver < tBaseEntity::MAX_ENTITIES) Entities.emplace_back(new tBaseEntity);
  ASSERT_EQ(Entities.back()->GetID(), tBaseEntity::MAX_ENTITIES - 1);
  // Free slots 2 and 9 among those made here (or any of ours), then register twice.
  std::vector<uint32_t> Freed;
  // Taken by reference, so that reset destroys the entity held in the vector and opens its slot.
  // If slot 2 or 9 belongs to an entity made elsewhere, Freed stays shorter than two and the exact
  // slot checks below are skipped.
  for (auto& p : Entities)
    if (p->GetID() == 2 || p->GetID() == 9) {
      Freed.push_back(p->GetID());
      p.reset();
    }
  tBaseEntity Next, After;
  if (Freed.size() == 2) {
    EXPECT_EQ(Next.GetID(), 2u) << "the 4,097th registration wraps to slot 0 and takes the first free slot";
    EXPECT_EQ(After.GetID(), 9u);
  }
  // Every slot live: the newcomer takes none and overwrites nothing.
  const tBaseEntity* pLast = tBaseEntity::GetEntity(tBaseEntity::MAX_ENTITIES - 1);
  // Held until the test ends: an entity destroyed sooner would reopen its slot, and the newcomer
  // below would find room.
  std::vector<std::unique_ptr<tBaseEntity>> More;
  for (uint32_t s = 0; s < tBaseEntity::MAX_ENTITIES; ++s)
    if (!tBaseEntity::GetEntity(s)) More.emplace_back(new tBaseEntity);
  {
    AssertRecorder Asserts;
    auto pNone = std::make_unique<tBaseEntity>();
    EXPECT_EQ(pNone->GetID(), tBaseEntity::NO_SLOT);
    EXPECT_EQ(tBaseEntity::GetEntity(tBaseEntity::MAX_ENTITIES - 1), pLast);
    // The message is looked for only where asserts are compiled in; the NO_SLOT result is required
    // in both builds.
    if (kAssertsOn) {
      EXPECT_TRUE(Asserts.Contains("Entity registry full: the entity takes no slot"));
    }
    // An entity without a slot must not clear one on its way out, so the last slot is compared
    // with pLast again.
    pNone.reset();
    EXPECT_EQ(tBaseEntity::GetEntity(tBaseEntity::MAX_ENTITIES - 1), pLast) << "destroying it frees no slot";
  }
}

TEST_F(RenderFramework, AnInputWithoutAUserIsItsOwnOwner) {
  tInput Input;
  EXPECT_EQ(Input.GetUser(), -1);
  EXPECT_EQ(Input.m_Owner, 1);
  EXPECT_TRUE(Input.m_bSnapShotEveryFrame);
  // A new input puts itself at the head of the shared list.
  EXPECT_EQ(tInput::m_pInputs, &Input);
  Input.SetUser(2);
  EXPECT_EQ(Input.GetUser(), 2);
  EXPECT_EQ(Input.m_Owner, 0);
  // User 7 is the last one with an input; asking for 8 gives null and does not read past the end.
  EXPECT_NE(tInput::UserInput(7), nullptr);
  EXPECT_EQ(tInput::UserInput(8), nullptr);
}
