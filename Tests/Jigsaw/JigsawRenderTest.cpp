// The jigsaw's renderer: the side models' names, the instance counts, the
// background load of a set's package, the pictures and the instance data.
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "JigsawFixture.h"
#include "Jigsaw/JigsawRender.h"
#include "LoadingManager/LoadingManager.h"
#include "MdlPack.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "QFModel/WIIModel.h"
#include "QFThread/QFMutex.h"
#include "Support/ParticleDesc.h"
#include "Support/TestBitmaps.h"
#include "Support/TestPackages.h"
#include "Support/WaitFor.h"

namespace {
std::string ModelName(int32_t Set, int32_t Piece, int32_t Side, int32_t Gender, bool bShort, bool bSecond) {
  // The name is written into a local buffer whose size goes along with it, and the return copies
  // it into a string.
  char Name[64];
  tJigsawRender::GetPieceModelName(Name, sizeof(Name), Set, Piece, Side, Gender, bShort, bSecond);
  return Name;
}
}  // namespace

class JigsawRender : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    QFTrig_Initialise();
    tQFAssetPool::RegisterAssetType(*tWIIMaterial::GetAssetType());
    tQFAssetPool::RegisterAssetType(*tWIIModel::GetAssetType());
    JigsawManager::GenerateJigsaws();
    // No spark packages are written for these tests, so the sparks are switched off and request
    // nothing.
    g_jigsawparticle.SetEnabled(false);
    m_pRender = tJigsawRender::Get();
  }
  void TearDown() override {
    // The renderer is reached through Get and lives on between tests. What it holds is let go
    // here, before the loading manager and the test bitmaps it may refer to are taken away.
    m_pRender->ReleaseJigsawResources();
    m_pRender->BeginUnloadingResources();
    if (m_pRender->m_pDefaultBitmap) m_pRender->m_pDefaultBitmap->DecRef();
    m_pRender->m_pDefaultBitmap = nullptr;
    // Tests that only count instances or name models start no loading manager, so there may be
    // none to shut down.
    if (g_pLoadingManager) {
      g_pLoadingManager->FileCacheFlush();
      tLoadingManager::Shutdown();
    }
    TestBitmap_ReleaseAll();
    g_JigsawCollision.KillJigsawCollision();
    g_jigsawparticle.SetEnabled(true);
    PackageTest::TearDown();
  }

  // Set 1's package: every side model of both variants on its short-form
  // material, and the default picture.
  void WriteSetPackage(const std::string& Skip = "") {
    std::string Source = "astpack\n";
    // Shape 0 is the flat edge and has a single form; the other shapes come as female and male.
    // Each form gets one material, shared by its four sides in both variants, so eight models use
    // it.
    for (int32_t k = 0; k < JIGSAW_NUM_PIECE_SHAPES; ++k)
      for (int32_t g = 0; g < (k == 0 ? 1 : 2); ++g) Source += ParticleDesc::Material(ModelName(1, k, 0, g, true, false));
    Source += "end\n";
    for (int32_t k = 0; k < JIGSAW_NUM_PIECE_SHAPES; ++k)
      for (int32_t g = 0; g < (k == 0 ? 1 : 2); ++g)
        for (int32_t s = 0; s < 4; ++s)
          for (int32_t v = 0; v < 2; ++v) {
            const std::string Name = ModelName(1, k, s, g, false, v == 1);
            // Leaving out one model by name gives a package with a gap; the empty default matches
            // no name and writes them all.
            if (Name == Skip) continue;
            Source += "model " + Name + "\n  box 1" +
                      " material=" + ModelName(1, k, 0, g, true, false) + "\n  lod 1 distance=1000 meshes=1\n  bounds\n";
          }
    std::vector<uint8_t> Models;
    std::string Error;
    ASSERT_TRUE(MdlPack_Build(Source, "set_01.mdl", Models, Error)) << Error;
    WriteBytes("activities/jigsaw/set_01_models.ast", Models);
    WritePackage("activities/jigsaw/set_01_textures.ast", "set QFAS\n");
    tQFAssetGroupKeeper Keep(tQFAssetPool::GetRoot());
    m_pYellow = TestBitmap_New("yellow", tQFAssetPool::CreateGroup("//gui/loading", false));
    // The picture covers 48 by 32 of 64 by 64 texels. The unequal ratios of 0.75 and 0.5 would
    // show up any exchange of U and V.
    TestBitmap_SetSize(m_pYellow, 64, 64, 48, 32, tQFBitmap::BITMAP_SPRITE);
  }
  void Load(bool bAsync) {
    tLoadingManager::Init();
    g_pLoadingManager->Initialise(bAsync);
    m_pRender->BeginLoadingResources();
    // Finished loads are delivered by Update on this thread, so the wait has to keep calling it.
    // Merely watching the flag would not get a background load delivered.
    ASSERT_TRUE(WaitFor([&] {
      g_pLoadingManager->Update();
      return m_pRender->AreResourcesLoaded();
    }));
  }
  JigsawLogic* Choose(int32_t Level) {
    JigsawManager& rMgr = g_JigsawManager;
    rMgr.m_SeriesIndex = 0;
    rMgr.m_bIsSquarePuzzle = false;
    rMgr.m_JigsawIndex = JigsawManager::CalculateIndex(0, Level, false);
    JigsawLogic* pJig = rMgr.GetCurrentJigsaw();
    // The jigsaw is enabled before the groups are arranged, which keeps the order the same for
    // each level chosen.
    pJig->m_JigsawEnabled = true;
    rMgr.ArrangeGroups();
    return pJig;
  }
  static tQFModel* Model(const std::string& Name) {
    tQFAssetGroupKeeper Keep(tQFAssetPool::GetGroup(tJigsawRender::GROUP));
    tQFModel* p = tQFModel::Find(Name.c_str());
    // The reference from Find is given back, so the pointer is borrowed and is not to be released
    // by the caller.
    if (p) p->DecRef();
    return p;
  }

  tJigsawRender* m_pRender = nullptr;
  tWIIBitmap* m_pYellow = nullptr;
};

TEST_F(JigsawRender, EachSideNamesItsModelsAndTheModelIndexIsTheShapeCode) {
  // A right side of kind 6 (code 25), its tab, kind 5 (code 21), a flat left side.
  EXPECT_EQ(ModelName(1, 3, 1, 1, false, false), "s_01_p_03_m_r");
  // The second variant puts a 2 behind the letter of the form, ahead of the side.
  EXPECT_EQ(ModelName(1, 3, 1, 1, false, true), "s_01_p_03_m2_r");
  EXPECT_EQ(ModelName(1, 3, 1, 0, false, false), "s_01_p_03_f_r");
  EXPECT_EQ(ModelName(1, 0, 3, 0, false, false), "s_01_p_00_e_l");
  // The short form drops the side, so the side number 2 passed here leaves no trace in the name.
  // This is what lets four sides share a material.
  EXPECT_EQ(ModelName(7, 5, 2, 1, true, false), "s_07_p_05_m");
  EXPECT_EQ(tJigsawRender::ModelIndex(3, 1, 1), 25);
  EXPECT_EQ(tJigsawRender::ModelIndex(3, 0, 1), 21);
  // A code is kind times 4 plus side. The flat edge takes 0 to 3, the female of shape 1 takes 4 to
  // 7 and its male 8 to 11, so no two sides of different form share a code.
  for (int32_t k = 0; k < JIGSAW_NUM_PIECE_SHAPES; ++k)
    for (int32_t g = 0; g < (k == 0 ? 1 : 2); ++g)
      for (int32_t s = 0; s < 4; ++s) {
        // Odd kinds are the female side, even kinds the male.
        const int32_t Kind = k == 0 ? 0 : 2 * k - 1 + g;
        EXPECT_EQ(tJigsawRender::ModelIndex(k, g, s), Kind * 4 + s) << k << g << s;
      }
}

TEST_F(JigsawRender, CountsCoverEveryPieceForTheSeriesAndOnlyThePiecesInPlayOtherwise) {
  Choose(2);
  m_pRender->CountInstancesForJigsaw(0, false, true);
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS; ++Level) {
    JigsawLogic* pJig = JigsawManager::GetJigsaw(Level, 0, false);
    const tJigsawRender::ModelSet& rSet = m_pRender->GetModelSet(static_cast<int32_t>(pJig->m_PieceSet));
    int32_t Total = 0, Count = 0;
    for (int32_t c = 0; c < tJigsawRender::MAX_CODES; ++c) {
      Total += rSet.m_InstanceTotal[c];
      Count += rSet.m_InstanceCount[c];
    }
    // Each piece is drawn as four side models, so the totals over all codes come to four times the
    // number of pieces. Counting for the series makes the current count equal to that total.
    EXPECT_EQ(Total, 4 * pJig->GetNumPieces()) << Level;
    EXPECT_EQ(Count, Total) << Level;
  }
  m_pRender->CountInstancesForJigsaw(0, false, false);
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS; ++Level) {
    JigsawLogic* pJig = JigsawManager::GetJigsaw(Level, 0, false);
    const tJigsawRender::ModelSet& rSet = m_pRender->GetModelSet(static_cast<int32_t>(pJig->m_PieceSet));
    int32_t Count = 0;
    for (int32_t c = 0; c < tJigsawRender::MAX_CODES; ++c) Count += rSet.m_InstanceCount[c];
    // Level 2 is in play; no other level has a piece in the basket.
    EXPECT_EQ(Count, Level == 2 ? 4 * pJig->GetNumPieces() : 0) << Level;
  }
  // Every side of a piece in play has a slot of its own in its model.
  JigsawLogic* pJig = Choose(2);
  // Slots are tracked for each model code, with room for 128 instances of one model.
  std::vector<std::vector<bool>> Used(tJigsawRender::MAX_CODES, std::vector<bool>(128, false));
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i)
    for (int32_t s = 0; s < 4; ++s) {
      const JigsawLogic::Piece& r = pJig->m_pieces[i];
      // Two sides in the same slot would overwrite each other's record and one of them would
      // vanish from the picture.
      EXPECT_FALSE(Used[r.m_Models[s]][r.m_ModelInstance[s]]) << i << " " << s;
      Used[r.m_Models[s]][r.m_ModelInstance[s]] = true;
    }
}

TEST_F(JigsawRender, ThePackageLoadsEveryModelWithItsInstancesAndTheCoverGetsOne) {
  Choose(2);
  WriteSetPackage();
  Load(false);
  EXPECT_FALSE(m_pRender->IsLoadingFiles());
  EXPECT_EQ(m_pRender->GetNumInstacesForModel("jigsaw_cover"), 1);
  EXPECT_EQ(m_pRender->GetNumInstacesForModel("no_such_model"), 0);
  // Flat top sides: the top row of the widest jigsaw of the series.
  int32_t MostTop = 0;
  // Each piece of the top row has one flat upper side, so a level needs as many as it is wide. The
  // capacity follows the widest level, not the sum of them all.
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS; ++Level)
    MostTop = std::max<int32_t>(MostTop, JigsawManager::GetJigsaw(Level, 0, false)->m_Width);
  EXPECT_EQ(m_pRender->GetNumInstacesForModel("s_01_p_00_e_u"), MostTop);
  tQFModel* pTop = Model("s_01_p_00_e_u");
  ASSERT_NE(pTop, nullptr);
  EXPECT_EQ(pTop->GetInstanceCapacity(), MostTop);
  EXPECT_EQ(pTop->GetInstancedStride(), 80);
  qfvector Min, Max;
  EXPECT_TRUE(m_pRender->GetSideModelBounds(3, 0, 0, Min, Max));
  EXPECT_TRUE(m_pRender->GetSideModelBounds(3, 0, 1, Min, Max));
  EXPECT_GT(Max.X - Min.X, 0.0f);
}

TEST_F(JigsawRender, InstanceDataHoldsEachPiecesMatrixAndHomeCellInBothModels) {
  JigsawLogic* pJig = Choose(2);
  WriteSetPackage();
  Load(false);
  ASSERT_TRUE(m_pRender->InitJigsawRender());
  EXPECT_TRUE(m_pRender->IsRenderEnabled());
  // The first update writes out whatever building the jigsaw has marked, so the next one deals
  // with the piece moved below.
  m_pRender->UpdatePieceData();
  // One piece moved: only it is written again, and its mark is cleared.
  const int32_t Index = pJig->m_Width + 2;  // row 1, column 2
  JigsawLogic::Piece& rPiece = pJig->m_pieces[Index];
  rPiece.m_vPosition = pvector(12.5f, -40.0f, 3.0f);
  rPiece.m_fRotation = 0.0f;
  // A move is announced twice, by the flag on the piece and by the mark on the jigsaw. Both are
  // set here, and the update has to clear both.
  rPiece.m_PieceFlags |= JigsawLogic::PF_CHANGED;
  pJig->m_Changes = true;
  m_pRender->UpdatePieceData();
  EXPECT_FALSE(rPiece.m_PieceFlags & JigsawLogic::PF_CHANGED);
  EXPECT_FALSE(pJig->m_Changes);
  const tJigsawRender::ModelSet& rSet = m_pRender->GetModelSet(static_cast<int32_t>(pJig->m_PieceSet));
  const float W = static_cast<float>(pJig->m_Width), H = static_cast<float>(pJig->m_Height);
  const tUVTransform& rUV = rSet.m_UVTransform;
  // The default picture's sprite ratios.
  EXPECT_FLOAT_EQ(rUV.m_fScaleU, 48.0f / 64.0f);
  EXPECT_FLOAT_EQ(rUV.m_fScaleV, 32.0f / 64.0f);
  for (int32_t s = 0; s < 4; ++s) {
    // The piece's record goes into both variants of the side model, at the same slot, so either
    // can be drawn.
    for (int32_t v = 0; v < 2; ++v) {
      tQFModel* pModel = rSet.m_pModels[rPiece.m_Models[s]][v];
      ASSERT_NE(pModel, nullptr) << s << v;
      EXPECT_TRUE(pModel->GetUpdatedInstanceData());
      // Records lie 80 bytes apart: slot 3 starts at byte 240, with the matrix in the first 64
      // bytes and the four picture values behind it.
      const uint8_t* pRecord =
          static_cast<const uint8_t*>(pModel->GetInstancedData()) + rPiece.m_ModelInstance[s] * 80;
      msmatrix M;
      std::memcpy(&M, pRecord, sizeof(M));
      msmatrix Expected;
      QFMatrix_CreateIRST(&Expected, 0, 0, 0, 1.0f, 1.0f, 1.0f, 12.5f, -40.0f, 3.0f);
      EXPECT_EQ(std::memcmp(&M, &Expected, sizeof(M)), 0) << s << v;
      float UV[4];
      std::memcpy(UV, pRecord + 64, sizeof(UV));
      // The offset is the home cell's corner in the picture and does not follow the piece's
      // position. With 6 columns and a scale of 0.75, column 2 starts 0.75 × 2 / 6 = 0.25 past the
      // picture's own offset.
      EXPECT_FLOAT_EQ(UV[0], rUV.m_fTransU + rUV.m_fScaleU * 2.0f / W);
      EXPECT_FLOAT_EQ(UV[1], rUV.m_fTransV + rUV.m_fScaleV * 1.0f / H);
      EXPECT_FLOAT_EQ(UV[2], rUV.m_fScaleU / W);
      EXPECT_FLOAT_EQ(UV[3], rUV.m_fScaleV / H);
    }
  }
}

TEST_F(JigsawRender, OtherSetsReferenceSetOnesModelsWithMaterialsOfTheirOwn) {
  Choose(2);
  WriteSetPackage();
  Load(false);
  ASSERT_TRUE(m_pRender->InitJigsawRender());
  tQFAssetGroupKeeper Keep(tQFAssetPool::GetGroup(tJigsawRender::GROUP));
  tQFMaterial* pThird = tQFMaterial::Find("s_03_p_00_e");
  tQFMaterial* pFirst = tQFMaterial::Find("s_01_p_00_e");
  ASSERT_NE(pThird, nullptr);
  ASSERT_NE(pFirst, nullptr);
  // Sets are counted from 0 here but from 1 in the names, so index 2 is the set called s_03. Its
  // models exist although the package holds those of set 1 alone.
  tQFModel* pModel = m_pRender->GetModelSet(2).m_pModels[0][0];
  ASSERT_NE(pModel, nullptr);
  EXPECT_STREQ(pModel->GetName(), "s_03_p_00_e_u");
  EXPECT_EQ(pModel->GetMaterial(0, 0), pThird);
  // Giving set 3 its own material must not alter the model of set 1, or both sets would show the
  // same picture.
  EXPECT_NE(m_pRender->GetModelSet(0).m_pModels[0][0]->GetMaterial(0, 0), pThird);
  // Both materials came from Find with a reference each, which is returned here.
  pThird->DecRef();
  pFirst->DecRef();
}

TEST_F(JigsawRender, AMoviePictureIsCutToThreeByTwo) {
  Choose(1);
  tWIIBitmap* pFrame = TestBitmap_New("render_movie_frame", nullptr);
  TestBitmap_SetSize(pFrame, 256, 256, 240, 160, tQFBitmap::BITMAP_SPRITE);
  // The picture is given to set 1 without any package loaded: the cut, the video flag and the
  // change mark must not depend on the models being there.
  m_pRender->SetPieceBitmap(pFrame, 1, true);
  tUVTransform Expected;
  tFEUtil::CalcUVTransformVideoID_3_2(&Expected, pFrame, 0);
  const tUVTransform& r = m_pRender->GetModelSet(1).m_UVTransform;
  EXPECT_FLOAT_EQ(r.m_fTransU, Expected.m_fTransU);
  EXPECT_FLOAT_EQ(r.m_fTransV, Expected.m_fTransV);
  EXPECT_FLOAT_EQ(r.m_fScaleU, Expected.m_fScaleU);
  EXPECT_FLOAT_EQ(r.m_fScaleV, Expected.m_fScaleV);
  EXPECT_TRUE(m_pRender->IsSetUsingVideo(1));
  EXPECT_TRUE(m_pRender->GetModelSet(1).m_Changes);
}

TEST_F(JigsawRender, APackageLackingAModelLeavesItsSlotEmptyAndPlays) {
  JigsawLogic* pJig = Choose(2);
  WriteSetPackage("s_01_p_00_e2_u");
  Load(false);
  ASSERT_TRUE(m_pRender->InitJigsawRender());
  // Code 0 in the second variant is the model left out. Set 3 refers to the models of set 1, so
  // its slot is empty as well.
  EXPECT_EQ(m_pRender->GetModelSet(2).m_pModels[0][1], nullptr);
  EXPECT_EQ(m_pRender->GetModelSet(0).m_pModels[0][1], nullptr);
  qfvector Min, Max;
  EXPECT_FALSE(m_pRender->GetSideModelBounds(2, 0, 1, Min, Max));
  pJig->m_pieces[0].m_PieceFlags |= JigsawLogic::PF_CHANGED;
  // The marked piece has a flat upper side, whose second variant is the empty slot. The update has
  // to pass over it, as do adding to the scene and removing from it below.
  m_pRender->UpdatePieceData();
  tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("jigsaw_render_test_node");
  tJigsawFrontend::m_pWorldNode = pNode;
  m_pRender->AddPieceModelsToJigsawNode(false);
  EXPECT_TRUE(m_pRender->m_AddedToScene);
  m_pRender->RemovePieceModelsToJigsawNode();
  EXPECT_FALSE(m_pRender->m_AddedToScene);
  // The shared pointer is cleared first, so nothing reaches the node once it is released.
  tJigsawFrontend::m_pWorldNode = nullptr;
  pNode->Release();
  m_pRender->ReleaseJigsawResources();
  // The development build tells of the missing name once.
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserted("cant find asset s_01_p_00_e2_u"));
#endif
}

TEST_F(JigsawRender, TheLoadingFlagEndsFalseWhenAScreenHeldTheMutexAsTheLoadRan) {
  Choose(2);
  WriteSetPackage();
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  // The main thread holds the mutex across the whole background load: the
  // loading thread waits for it rather than skipping its writes.
  tQFMutex* pMutex = tJigsawRender::GetMutex();
  pMutex->Lock(tQFMutex::WAIT_INFINITE);
  m_pRender->BeginLoadingResources();
  // The mutex is still held during this update, so the loading thread cannot finish its writes
  // before the unlock that follows.
  g_pLoadingManager->Update();
  pMutex->Unlock();
  ASSERT_TRUE(WaitFor([&] {
    g_pLoadingManager->Update();
    return m_pRender->AreResourcesLoaded();
  }));
  // The flag is read under the mutex, as the loading thread writes it under the same one.
  ASSERT_TRUE(pMutex->Lock(tQFMutex::WAIT_INFINITE));
  EXPECT_FALSE(m_pRender->IsLoadingFiles());
  pMutex->Unlock();
  // The model has to be there too: a flag that is false because the load was skipped would not be
  // enough.
  EXPECT_NE(Model("s_01_p_00_e_u"), nullptr);
}
