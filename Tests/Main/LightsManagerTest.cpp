// The lights of the menu scenes: the fill and back lights hung in the
// cursor's node list, the colour blends and the ambient word, the custom
// light taking over the shadows, and lights missing from the disc.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Main/LightsManager.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFLight/QFLight.h"
#include "QFScreen/QFScreen.h"
#include "QFWorld/QFWorld.h"
#include "Support/TestPackages.h"
#include "XQMem/XQMem.h"

namespace {

// A directional light record (version 3) with its diffuse colour and shadow
// flag, and a world-list node of the same name (no parent, no object).
std::string LightRecords(const std::string& Name, const std::string& Diffuse, bool bShadows) {
  return "asset LGHT \"" + Name + "\" version=3\n  f32 100 200 300  0 0 -1\n  f32 0 0 0  " + Diffuse +
         "  1 1 1\n  f32 1 0 0\n  f32 3.14159\n  f32 0\n  s32 0\n  u32 0xFFFFFFFF " + (bShadows ? "1" : "0") +
         "\n"
         "asset WLST \"" +
         Name + "\" version=1\n  u32 16\n  f32 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\n  u32 0\n  str \"\"\n  id NULL\n  str \"\"\n";
}

class LightsManager : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    m_SavedFPS = FPS;
    FPS = 60.0f;
    m_pCursorNode = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_List("cursor_0");
  }
  void TearDown() override {
    tLightsManager::DestroyLightsManager();
    QFDelete(m_pCursorNode);
    m_Block.Release();
    FPS = m_SavedFPS;
    PackageTest::TearDown();
  }
  // The lights package, loaded into "//Cursor"; without a name, every light.
  void LoadLights(const std::string& Without = "") {
    std::string Description = "set QFAS\n";
    if (Without != "light_fill") Description += LightRecords("light_fill", "0.8 0.6 0.4", false);
    if (Without != "light_back") Description += LightRecords("light_back", "0.3 0.3 0.3", true);
    Description += LightRecords("light_top", "0.5 0.5 1", false);
    tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup("Cursor", true);
    ASSERT_TRUE(tQFAssetPool::Load(MemoryPath(TestPackage(Description)).c_str(), &m_Block, true));
    tQFAssetPool::SetGroup(pPrevious);
  }
  tLightsManager* Created() {
    tLightsManager* p = GetLightsManager();
    p->CreateLights(m_pCursorNode);
    return p;
  }
  bool InCursorList(tQFWorldNode_Base* pNode) const { return pNode && pNode->GetpParent() == m_pCursorNode; }

  tQFWorldNode_List* m_pCursorNode = nullptr;
  tQFAssetBlock m_Block;
  float m_SavedFPS = 60.0f;
};

void ExpectColour(const tQFLight::tColour& rColour, float Red, float Green, float Blue, const char* pWhat) {
  EXPECT_NEAR(rColour.m_Red, Red, 1e-5f) << pWhat;
  EXPECT_NEAR(rColour.m_Green, Green, 1e-5f) << pWhat;
  EXPECT_NEAR(rColour.m_Blue, Blue, 1e-5f) << pWhat;
}

}  // namespace

TEST_F(LightsManager, BothLightsHangInTheCursorListAndTheFillLightCastsTheShadows) {
  LoadLights();
  tLightsManager* p = Created();
  ASSERT_NE(p->GetFillLight(), nullptr);
  ASSERT_NE(p->GetBackLight(), nullptr);
  for (tQFWorldNode_List* pNode : {p->GetFillLightNode(), p->GetBackLightNode()}) {
    ASSERT_NE(pNode, nullptr);
    EXPECT_TRUE(InCursorList(pNode)) << pNode->GetName();
    EXPECT_EQ(pNode->GetFlags(), 16u) << pNode->GetName();
  }
  EXPECT_EQ(p->GetFillLightNode()->GetQFWorldProcessAPI(), p->GetFillLight());
  EXPECT_EQ(p->GetBackLightNode()->GetQFWorldProcessAPI(), p->GetBackLight());
  tQFLight* pFill = p->GetFillLight();
  EXPECT_TRUE(pFill->CastShadows());
  EXPECT_EQ(pFill->GetShadowParams().m_NumCascades, 1);
  EXPECT_EQ(pFill->GetShadowParams().m_Size, 1024);
  EXPECT_EQ(pFill->GetShadowParams().m_Type, tQFLight::SHADOW_TYPE_DISTATT);
  EXPECT_FALSE(p->GetBackLight()->CastShadows()) << "the back light's record casts; the manager switches it off";
  EXPECT_EQ(p->GetShadowCastingLight(), pFill);
  // The colour sets take the lights' own colours.
  ExpectColour(tLightsManager::GetHomeFillColour(), 0.8f, 0.6f, 0.4f, "home fill");
  ExpectColour(tLightsManager::GetBackColour(), 0.3f, 0.3f, 0.3f, "back");
  ExpectColour(tLightsManager::GetHomeAmbientColour(), 90 / 255.0f, 90 / 255.0f, 120 / 255.0f, "home ambient");
  // The node places its light: its world matrix is the light's own.
  EXPECT_EQ(p->GetFillLightNode()->GetWorldMatrix(), &pFill->GetMatrix());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// At 60 Hz a blend steps 0.06 an update and ends, clamped, on the 17th.
TEST_F(LightsManager, ABlendAtSixtyHertzCompletesOnTheSeventeenthUpdate) {
  LoadLights();
  tLightsManager* p = Created();
  const tQFLight::tColour Globe = {0.0f, 0.0f, 0.0f, 1.0f};
  p->ChangeFillLightColour(Globe);
  p->Update();
  ExpectColour(p->GetFillLight()->GetDiffuse(), 0.8f * 0.94f, 0.6f * 0.94f, 0.4f * 0.94f, "first step");
  for (int32_t i = 2; i <= 16; ++i) p->Update();
  EXPECT_GT(p->GetFillLight()->GetDiffuse().m_Red, 0.01f) << "not yet at the 16th";
  p->Update();
  ExpectColour(p->GetFillLight()->GetDiffuse(), 0.0f, 0.0f, 0.0f, "17th");
  p->Update();
  ExpectColour(p->GetFillLight()->GetDiffuse(), 0.0f, 0.0f, 0.0f, "the blended colour is current");
  // At 50 Hz the step is 0.05: 20 updates.
  FPS = 50.0f;
  p->ChangeFillLightColour(tLightsManager::GetHomeFillColour());
  for (int32_t i = 1; i <= 19; ++i) p->Update();
  EXPECT_LT(p->GetFillLight()->GetDiffuse().m_Red, 0.8f - 1e-4f);
  p->Update();
  ExpectColour(p->GetFillLight()->GetDiffuse(), 0.8f, 0.6f, 0.4f, "20th at 50 Hz");
}

TEST_F(LightsManager, TheAmbientColourReachesTheEngineAsRedGreenBlueBytes) {
  LoadLights();
  tLightsManager* p = Created();
  p->Update();
  EXPECT_EQ(tQFLight::GetGlobalAmbient(), 0x5A5A7800u) << "home ambient 90, 90, 120";
  p->ChangeAmbientLightColour({1.0f, 0.5f, 0.0f, 0.0f});
  for (int32_t i = 0; i < 17; ++i) p->Update();
  EXPECT_EQ(tQFLight::GetGlobalAmbient(), 0xFF7F0000u);
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const struct {
    tQFLight::tColour Colour;
    uint32_t Word;
  } Cases[] = {{{2.0f, -1.0f, NaN, 0.0f}, 0xFF000000u}, {{0.999f, 0.004f, 0.5f, 1.0f}, 0xFE017F00u}};
  for (const auto& Case : Cases) EXPECT_EQ(tLightsManager::AmbientWord(Case.Colour), Case.Word);
}

// A custom light that casts shadows takes them over: the fill light's node
// leaves the list and stops casting; removing it gives both back.
TEST_F(LightsManager, ACustomLightCastingShadowsTakesThemOverUntilRemoved) {
  LoadLights();
  tLightsManager* p = Created();
  tQFLight* pFill = p->GetFillLight();
  p->AddCustomLight("//Cursor/light_top", false, false, true);
  ASSERT_NE(p->GetCustomLight(), nullptr);
  EXPECT_EQ(p->GetShadowCastingLight(), p->GetCustomLight());
  EXPECT_TRUE(p->GetCustomLight()->CastShadows());
  EXPECT_FALSE(pFill->CastShadows());
  EXPECT_FALSE(InCursorList(p->GetFillLightNode()));
  EXPECT_TRUE(InCursorList(p->GetCustomLightNode())) << "attached to the cursor";
  EXPECT_EQ(p->GetCustomLightNode()->GetFlags(), 16u);
  EXPECT_EQ(p->GetCustomLightAttachedTo(), tLightsManager::ATTACHED_TO_CURSOR);
  tQFWorldNode_List* pCustomNode = p->GetCustomLightNode();

  p->RemoveCustomLight();
  EXPECT_EQ(p->GetCustomLight(), nullptr);
  EXPECT_FALSE(InCursorList(pCustomNode));
  EXPECT_TRUE(InCursorList(p->GetFillLightNode()));
  EXPECT_TRUE(pFill->CastShadows());
  EXPECT_EQ(p->GetShadowCastingLight(), pFill);

  // One that does not cast leaves the fill light alone.
  p->AddCustomLight("//Cursor/light_top", false, false, false);
  EXPECT_EQ(p->GetShadowCastingLight(), pFill);
  EXPECT_TRUE(InCursorList(p->GetFillLightNode()));
  p->RemoveCustomLight();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(LightsManager, ACustomLightOnTheCameraSitsInFrontAimedAtTheOrigin) {
  LoadLights();
  tLightsManager* p = Created();
  p->AddCustomLight("//Cursor/light_top", true, false, false);
  ASSERT_NE(p->GetCustomLight(), nullptr);
  EXPECT_EQ(p->GetCustomLightAttachedTo(), tLightsManager::ATTACHED_TO_CAMERA);
  qfvector Position, Direction;
  p->GetCustomLight()->GetPosition(&Position);
  p->GetCustomLight()->GetDirection(&Direction);
  EXPECT_FLOAT_EQ(Position.X, 0.0f);
  EXPECT_FLOAT_EQ(Position.Y, 0.0f);
  EXPECT_FLOAT_EQ(Position.Z, -2000.0f);
  // Aimed at the origin: the direction is the way from the light to it.
  EXPECT_NEAR(Direction.X, 0.0f, 1e-6f);
  EXPECT_NEAR(Direction.Y, 0.0f, 1e-6f);
  EXPECT_NEAR(Direction.Z, 1.0f, 1e-6f);
  EXPECT_FALSE(InCursorList(p->GetCustomLightNode()));
  ExpectColour(p->GetCustomLight()->GetDiffuse(), 0.5f, 0.5f, 1.0f, "its own colour");
  p->RemoveCustomLight();
}

// A light missing from the disc is reported and left out: no node, its
// colour keeps the default; without the fill light nothing casts shadows.
TEST_F(LightsManager, AMissingLightIsReportedAndLeftOut) {
  LoadLights("light_back");
  tLightsManager* p = Created();
  EXPECT_TRUE(Asserted("Light //Cursor/light_back not found", true)) << m_Asserts.Describe();
  EXPECT_EQ(p->GetBackLight(), nullptr);
  EXPECT_EQ(p->GetBackLightNode(), nullptr);
  ExpectColour(tLightsManager::GetBackColour(), 149 / 255.0f, 149 / 255.0f, 149 / 255.0f, "default back colour");
  EXPECT_TRUE(InCursorList(p->GetFillLightNode()));
  p->Update();
  tLightsManager::DestroyLightsManager();

  m_Block.Release();
  LoadLights("light_fill");
  p = Created();
  EXPECT_EQ(p->GetFillLight(), nullptr);
  EXPECT_EQ(p->GetFillLightNode(), nullptr);
  EXPECT_EQ(p->GetShadowCastingLight(), nullptr);
  ExpectColour(tLightsManager::GetHomeFillColour(), 1.0f, 1.0f, 1.0f, "default fill colour");
  // A custom light that casts shadows comes and goes without the fill light.
  p->AddCustomLight("//Cursor/light_top", false, true, true);
  EXPECT_EQ(p->GetShadowCastingLight(), p->GetCustomLight());
  p->RemoveCustomLight();
  EXPECT_EQ(p->GetShadowCastingLight(), nullptr);
  p->Update();
  // A custom light that is not there is reported too and changes nothing.
  m_Asserts.Clear();
  p->AddCustomLight("//Cursor/light_none", false, false, true);
  EXPECT_TRUE(Asserted("Light //Cursor/light_none not found", true)) << m_Asserts.Describe();
  EXPECT_EQ(p->GetCustomLight(), nullptr);
}
