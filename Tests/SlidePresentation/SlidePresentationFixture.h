// The slide puzzle's presentation over fixture models written by mdlpack:
// 40-unit tiles, covers and frame pieces loaded into "//SlidePuzzle" with the
// assets' instancing hook, the pictures "//gui/loading/yellow" and a board
// picture, and a clock that moves only when the test says so.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "Slide/SlidePuzzleAssets.h"
#include "Slide/SlidePuzzleModel.h"
#include "Support/FakeClock.h"
#include "Support/FileLayerFixture.h"
#include "Support/TestBitmaps.h"
#include "Support/TestMaterials.h"
#include "Support/TestModels.h"
#include "XQMem/XQMem.h"

class SlidePresentationTest : public FileLayerTest {
 protected:
  static std::string Source() {
    auto Material = [](const char* pName, const TestEffect& Effect) {
      const std::string s = TestMaterial_Description(pName, TestMaterialRecord{}, {Effect});
      return s.substr(s.find('\n') + 1);
    };
    std::string Out = "astpack\n" + Material("tile_mat", TestEffect{"TEXTURED", {"cover"}, {}}) + "end\n";
    auto Box = [&Out](const std::string& Name, const char* pSize) {
      Out += "model " + Name + "\n  box 1 material=tile_mat size=" + pSize +
             "\n  lod 1 distance=1000 meshes=1\n  bounds box\n";
    };
    Box("s_01_p_01", "40,40,4");
    Box("cover_middle", "40,40,1");
    for (const char* p : tSlidePuzzleAssets::aszCompleteEdgeModels) Box(p, "40,40,1");
    for (const char* p : tSlidePuzzleAssets::aszCompleteCornerModels) Box(p, "40,40,1");
    Box("s_01_frame_02", "40,8,8");
    Box("s_01_frame_01", "8,8,8");
    return Out;
  }

  void SetUp() override {
    FileLayerTest::SetUp();
    QFTrig_Initialise();  // the frame pieces' turns (the start-up does it in the game)
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    m_pLoading = tQFAssetPool::CreateGroup("gui/loading", false);
    m_pYellow = TestBitmap_New("yellow", m_pLoading);
    m_pGroup = tQFAssetPool::CreateGroup("SlidePuzzle", true);
    TestBitmap_New("cover", m_pGroup);
    m_pPicture = TestBitmap_New("picture", m_pGroup);
    tSlidePuzzleAssets::Instance()->BeginModelLoad();
    ASSERT_TRUE(TestModel_LoadSource(Source(), m_pGroup, &m_pBytes));
    tQFAssetPool::SetGroup(m_pGroup);
    // The package loaded without a block: the fixture holds the models, as
    // the game's asset block does.
    for (const char* pName : {"s_01_p_01", "cover_middle", "side_left", "side_bottom", "side_right", "side_top",
                              "cover_bottom_left", "cover_top_left", "cover_bottom_right", "cover_top_right",
                              "s_01_frame_02", "s_01_frame_01"})
      if (tQFModel* pModel = tQFModel::Find(pName)) m_Held.push_back(pModel);
    tSlidePuzzleAssets::Instance()->EndModelLoad();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    m_pContainer = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("slide_container");
    ASSERT_NE(m_pContainer, nullptr);
    ASSERT_NE(tSlidePuzzleAssets::Instance()->GetTileModel(), nullptr) << m_Asserts.Describe() << m_Asserts.Printed();
  }
  void TearDown() override {
    if (m_pContainer) m_pContainer->Release();
    for (tQFModel* pModel : m_Held) pModel->Release();
    // Each case runs in a process of its own: the groups stay for the exit.
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    FileLayerTest::TearDown();
  }

  // A board of Width × Height with every tile at home and the gap (the last
  // tile) in the bottom-left cell.
  void Create(tSlidePuzzleModel& rModel, uint32_t Width, uint32_t Height, tQFBitmap* pPicture = nullptr) {
    const uint32_t n = Width * Height, GapHome = (Height - 1) * Width;
    std::vector<uint8_t> Cells(n);
    for (uint32_t t = 0; t + 1 < n; ++t) Cells[t] = static_cast<uint8_t>(t < GapHome ? t : t + 1);
    Cells[n - 1] = static_cast<uint8_t>(GapHome);
    rModel.SetPuzzleImageBitmap(pPicture, -1);
    rModel.CreatePuzzle(m_pContainer, Width, Height, Cells.data(), GapHome);
  }
  static int32_t Children(tQFWorldNode_List* pNode) {
    return pNode->CountInheriting() + pNode->CountIndependent() + pNode->CountHidden();
  }
  static float Word(const uint8_t* p, int32_t i) {
    float f;
    std::memcpy(&f, p + 4 * i, 4);
    return f;
  }

  FakeClock m_Clock{0};
  tQFAssetGroup* m_pLoading = nullptr;
  tQFAssetGroup* m_pGroup = nullptr;
  tQFBitmap* m_pYellow = nullptr;
  tQFBitmap* m_pPicture = nullptr;
  void* m_pBytes = nullptr;
  tQFWorldNode_List* m_pContainer = nullptr;
  std::vector<tQFModel*> m_Held;
};
