// The jigsaw's sounds, camera moves and success sparks.
#include <cstdio>
#include <string>
#include <vector>

#include "JigsawFixture.h"
#include "Jigsaw/JigsawAudio.h"
#include "Jigsaw/JigsawCamera.h"
#include "Jigsaw/JigsawCover.h"
#include "Jigsaw/JigsawParticle.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFParticle/QFEmitter.h"
#include "QFWorld/QFWorld.h"
#include "MdlPack.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "Support/ParticleDesc.h"
#include "Support/TestBitmaps.h"
#include "Support/TestPackages.h"

// --- Sounds ---

class JigsawSounds : public JigsawTest {};

TEST_F(JigsawSounds, EachEventSoundsItsNamesAndThreeAreSilent) {
  struct {
    JigsawAudio::JigsawSoundEvent m_Event;
    std::vector<std::string> m_Names;
  } const Cases[] = {
      {JigsawAudio::jsPiecePickup, {"UI_PUZZLE_JIGSAW_PICKUP#"}},
      {JigsawAudio::jsPieceDrop, {"UI_PUZZLE_JIGSAW_DROP#"}},
      {JigsawAudio::jsPieceClick, {"UI_GENERIC_JIGSAW_PIECE#"}},
      {JigsawAudio::jsJigsawComplete, {"UI_PUZZLE_JIGSAW_COMPLETE#"}},
      {JigsawAudio::jsPieceDropDenied, {}},
      {JigsawAudio::jsSelectLockedJigsaw, {}},
      {JigsawAudio::jsScatterPieces, {}},
  };
  for (const auto& c : Cases) {
    // The recorded names pile up across calls, so the list is emptied before each event. The
    // comparison then covers the whole list: an extra name fails as well as a lacking one, and the
    // silent events must leave it empty.
    s_Sounds.clear();
    JigsawAudio::PlaySound(c.m_Event);
    EXPECT_EQ(s_Sounds, c.m_Names) << c.m_Event;
  }
}

#if !ORBIAN_RELEASE_BUILD
TEST_F(JigsawSounds, ALandingAddsTheScatterSoundOnTheDrawsOfZero) {
  // The draws of 2 the seeded generator gives, taken again from the same seed.
  QFAlgebra_SetRand(1234);
  std::vector<uint32_t> Draws;
  for (int32_t i = 0; i < 40; ++i) Draws.push_back(QFAlgebra_Rnd(2));
  // Both outcomes have to occur among the 40 draws, or the loop below would exercise just one of
  // the two branches and still pass.
  ASSERT_NE(std::count(Draws.begin(), Draws.end(), 0u), 0);
  ASSERT_NE(std::count(Draws.begin(), Draws.end(), 1u), 0);
  // Seeding again replays the same sequence for the sounds. This holds as long as a landing takes
  // exactly one draw of 2; a further draw inside PlaySound would put the two sequences out of
  // step.
  QFAlgebra_SetRand(1234);
  for (int32_t i = 0; i < 40; ++i) {
    s_Sounds.clear();
    JigsawAudio::PlaySound(JigsawAudio::jsPieceHitFloor);
    // A draw of 0 puts the scatter sound in front of the wooden fall, and a draw of 1 leaves the
    // fall alone. The order of the two names is checked too.
    const std::vector<std::string> Expected =
        Draws[i] == 0 ? std::vector<std::string>{"UI_PUZZLE_JIGSAW_SCATTER_PIECES#", "UI_GENERIC_WOODENFALL#"}
                      : std::vector<std::string>{"UI_GENERIC_WOODENFALL#"};
    EXPECT_EQ(s_Sounds, Expected) << i;
  }
}
#else
TEST_F(JigsawSounds, ALandingSoundsOneOfFiveNamesDrawnAtRandom) {
  // The order of this table is part of the check, since the drawn number is used as the index: a
  // draw of 3 must sound the wooden fall.
  const char* const Names[5] = {"UI_GENERIC_COIN_DROP_3#", "UI_GENERIC_COIN_DROP_4#", "UI_GENERIC_COIN_DROP_6#",
                                "UI_GENERIC_WOODENFALL#", "UI_PUZZLE_JIGSAW_SCATTER_PIECES#"};
  QFAlgebra_SetRand(99);
  std::vector<uint32_t> Draws;
  // One draw of 5 stands for one landing. The generator is then seeded again, so landing i has to
  // pick the name that draw i points to.
  for (int32_t i = 0; i < 20; ++i) Draws.push_back(QFAlgebra_Rnd(5));
  QFAlgebra_SetRand(99);
  for (int32_t i = 0; i < 20; ++i) {
    s_Sounds.clear();
    JigsawAudio::PlaySound(JigsawAudio::jsPieceHitFloor);
    EXPECT_EQ(s_Sounds, std::vector<std::string>{Names[Draws[i]]}) << i;
  }
  // Without the sound manager nothing is held, so no slot stays taken.
  EXPECT_EQ(JigsawAudio::CountFloorHitSounds(), 0);
}
#endif

// --- Camera ---

class JigsawCameraMoves : public JigsawTest {};

TEST_F(JigsawCameraMoves, AMoveLooksAlongItsDirectionFromItsHeightOverItsDuration) {
  // The camera plane of a cursor that has entered no screen is the identity.
  JigsawCamera* pCam = GetJigsawCamera();
  // The camera ends at the target minus direction times height. Looking along +z from 750 with the
  // target at 0 gives a z of -750, while x and y stay those of the target.
  pCam->BeginNonScreenCameraMove(pvector(100.0f, -40.0f, 0.0f), pvector(0.0f, 0.0f, 1.0f), 750.0f, 4.0f);
  // This is a reference to the cursor's own move data, so the checks after the second move read
  // the new values without fetching it again.
  const tCursor::tCamInterp& r = m_pCursor->GetCamInterp();
  EXPECT_FLOAT_EQ(r.m_vEndTarget.X, 100.0f);
  EXPECT_FLOAT_EQ(r.m_vEndTarget.Y, -40.0f);
  EXPECT_FLOAT_EQ(r.m_vEndTarget.Z, 0.0f);
  EXPECT_FLOAT_EQ(r.m_End.m_vPos.X, 100.0f);
  EXPECT_FLOAT_EQ(r.m_End.m_vPos.Y, -40.0f);
  EXPECT_FLOAT_EQ(r.m_End.m_vPos.Z, -750.0f);
  // The duration is kept as its inverse, so a move of 4 gives 0.25.
  EXPECT_FLOAT_EQ(r.m_fInvDuration, 1.0f / 4.0f);
  EXPECT_FLOAT_EQ(r.m_End.m_FOV, 0.644272f);
  EXPECT_FALSE(pCam->CameraFinsihedMoving());
  SetCameraMoving(false);
  EXPECT_TRUE(pCam->CameraFinsihedMoving());

  // The direction is not of unit length (about 0.807) and is used as it is. The height of 1480
  // therefore gives offsets of 333 in y and -1147 in z; normalising it first would put the camera
  // farther away.
  const pvector vDir(0.0f, -0.225f, 0.775f);
  pCam->BeginNonScreenCameraMove(pvector(0.0f, 0.0f, 0.0f), vDir, 1480.0f, 2.0f);
  EXPECT_FLOAT_EQ(r.m_End.m_vPos.Y, 0.225f * 1480.0f);
  EXPECT_FLOAT_EQ(r.m_End.m_vPos.Z, -0.775f * 1480.0f);
  EXPECT_FLOAT_EQ(r.m_fInvDuration, 1.0f / 2.0f);
}

TEST_F(JigsawCameraMoves, WithoutTheJigsawControlOrACursorNothingMoves) {
  JigsawCamera* pCam = GetJigsawCamera();
  // With no control to look at, both zooms must return without starting a move. The end position
  // stays as it was and the camera counts as finished.
  tJigsawFrontend::m_pJigsawControl = nullptr;
  const pvector vBefore = m_pCursor->GetCamInterp().m_End.m_vPos;
  pCam->ZoomToJigsaw();
  pCam->ZoomOutMoveCentre();
  EXPECT_EQ(m_pCursor->GetCamInterp().m_End.m_vPos.Z, vBefore.Z);
  EXPECT_TRUE(pCam->CameraFinsihedMoving());
  // Without a cursor there is nothing to carry the move, so the camera has to report itself
  // finished with a transition point of 1. Code waiting for the end of a move would otherwise wait
  // for good.
  tMenuLib::Get()->SetCursor(0, nullptr);
  pCam->BeginNonScreenCameraMove(pvector(1.0f, 2.0f, 0.0f), pvector(0.0f, 0.0f, 1.0f), 750.0f, 4.0f);
  EXPECT_TRUE(pCam->CameraFinsihedMoving());
  EXPECT_EQ(pCam->GetTransitionPoint(), 1.0f);
  // The fixture's cursor goes back into its slot, which the test emptied above.
  tMenuLib::Get()->SetCursor(0, m_pCursor);
}

// --- Sparks ---

class JigsawSparks : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    // The emitters' bounds are simulated at load with the sine tables.
    QFTrig_Initialise();
    // The pool has to know the material and model types before the packages that hold such assets
    // are loaded.
    tQFAssetPool::RegisterAssetType(*tWIIMaterial::GetAssetType());
    tQFAssetPool::RegisterAssetType(*tWIIModel::GetAssetType());
#if ORBIAN_RELEASE_BUILD
    // An earlier played jigsaw may have moved the sparks with its picture.
    pvector Origin;
    g_jigsawparticle.MoveParticles(&Origin);
#endif
    std::string Emitters;
    for (const char* pName : {"success_top", "success_bottom", "success_left", "success_right"}) {
      ParticleDesc::Emitter e;
      e.m_Name = pName;
      // The emitters point along +z, out of the plane in which the board's x and y positions lie.
      e.m_Direction = {0, 0, 1};
      e.m_Rate = 20.0f;
      Emitters += ParticleDesc::EmitterRecord(e);
    }
    // The material travels in the textures package and the four emitters in the models package, so
    // both have to arrive before any spark can be built.
    WritePackage("activities/jigsaw/jigsaw_particles_textures.ast", "set QFAS\n" + ParticleDesc::Material());
    WritePackage("activities/jigsaw/jigsaw_particles_models.ast", "set QFAS\n" + Emitters);
    tLoadingManager::Init();
    g_pLoadingManager->Initialise(false);
    // All emitter nodes of a test are hung under this node, which lets Children count them.
    m_pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("jigsaw_sparks_test_node");
    ASSERT_NE(m_pNode, nullptr);
    g_jigsawparticle.SetEnabled(true);
  }
  void TearDown() override {
    // The sparks go first because their nodes hang under the test node. The file cache is flushed
    // while the loading manager still exists, and the manager is shut down after that.
    g_jigsawparticle.ReleaseResources();
    if (m_pNode) m_pNode->Release();
    g_pLoadingManager->FileCacheFlush();
    tLoadingManager::Shutdown();
    PackageTest::TearDown();
  }
  // Starts the loads (on this thread) and delivers them.
  void Load() {
    g_jigsawparticle.LoadResources(m_pNode);
    g_pLoadingManager->Update();
  }
  static std::string NameOf(int32_t i) {
    char Name[32];
    std::snprintf(Name, sizeof(Name), "success_ref_j00_i%02d", i);
    return Name;
  }
  // The node an emitter hangs under, by its name in "//gfxfx" (no reference kept).
  static tQFWorldNode_List* NodeOf(int32_t i) {
    tQFAssetGroupKeeper Keep(tQFAssetPool::GetGroup("//gfxfx"));
    tQFWorldNode_List* p = tQFAssetPool::Find<tQFWorldNode_List>(NameOf(i).c_str());
    // Find hands out a reference of its own, which is given back at once. The caller gets a
    // borrowed pointer that lasts as long as the sparks hold the node, and the helper cannot keep
    // a released node alive.
    if (p) p->DecRef();
    return p;
  }
  // A node keeps its children in two lists. Adding both makes the count independent of the way a
  // child was attached.
  int32_t Children() const { return m_pNode->CountInheriting() + m_pNode->CountIndependent(); }

  tQFWorldNode_List* m_pNode = nullptr;
};

TEST_F(JigsawSparks, ATwelveByEightJigsawGetsFortyEmittersHalfAPieceOutsideItsBorder) {
  // The board is given before the packages are loaded. Its size has to be remembered, because the
  // emitters are built later, by the first update after the load.
  g_jigsawparticle.InitParticles(12, 8, 25.0f, 25.0f);
  // Nothing is built before the packages are in.
  EXPECT_EQ(g_jigsawparticle.GetNumEmitters(), 0);
  Load();
  ASSERT_TRUE(g_jigsawparticle.AreResourcesLoaded());
  g_jigsawparticle.UpdateParticles(0);
  // One emitter stands beside each border piece on each side, which makes 2 × (12 + 8) = 40.
  ASSERT_EQ(g_jigsawparticle.GetNumEmitters(), 40);
  EXPECT_EQ(Children(), 40);
  for (int32_t i = 0; i < 40; ++i) {
    tQFEmitter* p = g_jigsawparticle.GetEmitter(i);
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(std::string(p->GetName()), NameOf(i));
    EXPECT_TRUE(p->GetDormant()) << i;
    ASSERT_NE(NodeOf(i), nullptr) << i;
    // The node must run the emitter as its process. The cast matters because the base class part
    // of an object may have another address than the object itself.
    EXPECT_EQ(NodeOf(i)->GetQFWorldProcessAPI(), static_cast<tQFWorldProcessAPI*>(p)) << i;
    EXPECT_EQ(NodeOf(i)->GetpParent(), m_pNode) << i;
  }
  // Top left to right, bottom, left top to bottom, right: the board is 300 ×
  // 200 around the node's origin, up towards -y.
  struct {
    int32_t m_Index;
    float m_X, m_Y;
  } const Places[] = {{0, -137.5f, -112.5f}, {11, 137.5f, -112.5f}, {12, -137.5f, 112.5f},
                      {24, -162.5f, -87.5f}, {31, -162.5f, 87.5f},  {39, 162.5f, 87.5f}};
  // Half the board is 150 by 100. The first top emitter sits at -150 + 12.5 = -137.5 and at -100 -
  // 12.5 = -112.5. Indices 0 to 11 are the top, 12 to 23 the bottom, 24 to 31 the left and 32 to
  // 39 the right.
  for (const auto& c : Places) {
    const qfvector* pAt = NodeOf(c.m_Index)->GetLocator().GetPosition();
    ASSERT_NE(pAt, nullptr);
    EXPECT_FLOAT_EQ(pAt->X, c.m_X) << c.m_Index;
    EXPECT_FLOAT_EQ(pAt->Y, c.m_Y) << c.m_Index;
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(JigsawSparks, CompletionFiresThemForHalfASecondAndTheyStopByThemselves) {
  Load();
  // With the packages already in, the emitters are built by this call itself and no update is
  // needed: 2 × (4 + 3) = 14.
  g_jigsawparticle.InitParticles(4, 3, 25.0f, 25.0f);
  ASSERT_EQ(g_jigsawparticle.GetNumEmitters(), 14);
  g_jigsawparticle.EnableParticles(true, 500);
  for (int32_t i = 0; i < 14; ++i) {
    EXPECT_FALSE(g_jigsawparticle.GetEmitter(i)->GetDormant()) << i;
    EXPECT_FLOAT_EQ(g_jigsawparticle.GetEmitter(i)->GetDrag(), 0.15f) << i;
  }
  // 300 and 199 ms use up 499 of the 500, so the sparks must still burn with 1 ms left.
  g_jigsawparticle.UpdateParticles(300);
  g_jigsawparticle.UpdateParticles(199);
  EXPECT_FALSE(g_jigsawparticle.GetEmitter(0)->GetDormant());
  EXPECT_EQ(g_jigsawparticle.GetBlastTime(), 1);
  // The frame of 16 ms is longer than the 1 ms that remains. The time has to stop at 0 and not run
  // on to -15, and the same update puts the emitters back to sleep.
  g_jigsawparticle.UpdateParticles(16);
  EXPECT_EQ(g_jigsawparticle.GetBlastTime(), 0);
  for (int32_t i = 0; i < 14; ++i) EXPECT_TRUE(g_jigsawparticle.GetEmitter(i)->GetDormant()) << i;
}

TEST_F(JigsawSparks, ReleasingLetsGoOfEveryEmitterAndNodeAndANewBoardBuildsAgain) {
  Load();
  g_jigsawparticle.InitParticles(3, 2, 25.0f, 25.0f);
  ASSERT_EQ(g_jigsawparticle.GetNumEmitters(), 10);
  g_jigsawparticle.ReleaseParticles();
  EXPECT_EQ(g_jigsawparticle.GetNumEmitters(), 0);
  EXPECT_EQ(Children(), 0);
  // The lookup by name finds nothing, so the node has left the pool and not merely its parent.
  EXPECT_EQ(NodeOf(0), nullptr);
  // Released, nothing comes back by itself.
  g_jigsawparticle.UpdateParticles(16);
  EXPECT_EQ(g_jigsawparticle.GetNumEmitters(), 0);
  // A new board replaces the old one's emitters.
  g_jigsawparticle.InitParticles(2, 2, 25.0f, 25.0f);
  g_jigsawparticle.InitParticles(5, 4, 25.0f, 25.0f);
  // The 5 by 4 board needs 2 × (5 + 4) = 18. Had the 8 emitters of the 2 by 2 board stayed, there
  // would be 26.
  EXPECT_EQ(g_jigsawparticle.GetNumEmitters(), 18);
  EXPECT_EQ(Children(), 18);
}

TEST_F(JigsawSparks, DisabledSparksLoadNothingAndCountAsLoaded) {
  g_jigsawparticle.SetEnabled(false);
  Load();
  // Counting as loaded matters to callers that wait for the sparks: with nothing requested, no
  // load would ever end their wait.
  EXPECT_TRUE(g_jigsawparticle.AreResourcesLoaded());
  EXPECT_EQ(tQFAssetPool::GetGroup("//gfxfx"), nullptr);
  g_jigsawparticle.InitParticles(4, 3, 25.0f, 25.0f);
  EXPECT_EQ(g_jigsawparticle.GetNumEmitters(), 0);
  // The switch belongs to a global object that outlives this test, so it is turned on again.
  g_jigsawparticle.SetEnabled(true);
}

#if ORBIAN_RELEASE_BUILD
TEST_F(JigsawSparks, TheSparksFollowTheOffset) {
  Load();
  g_jigsawparticle.InitParticles(4, 3, 25.0f, 25.0f);
  pvector vAt(10.0f, -20.0f, 5.0f);
  EXPECT_TRUE(g_jigsawparticle.MoveParticles(&vAt));
  // A null offset is accepted and leaves the last one in force, as the positions checked below
  // still contain it.
  EXPECT_TRUE(g_jigsawparticle.MoveParticles(nullptr));
  const qfvector* pAt = NodeOf(0)->GetLocator().GetPosition();
  ASSERT_NE(pAt, nullptr);
  // On a 4 by 3 board the first top emitter starts at -50 + 12.5 = -37.5 and -37.5 - 12.5 = -50.
  // The offset moves it to -27.5 and -70, although it was built before the move.
  EXPECT_FLOAT_EQ(pAt->X, -37.5f + 10.0f);
  EXPECT_FLOAT_EQ(pAt->Y, -50.0f - 20.0f);
  EXPECT_FLOAT_EQ(pAt->Z, 5.0f);
}
#endif

// --- Lid ---

class JigsawLid : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    QFTrig_Initialise();
    tQFAssetPool::RegisterAssetType(*tWIIMaterial::GetAssetType());
    tQFAssetPool::RegisterAssetType(*tWIIModel::GetAssetType());
    JigsawManager::GenerateJigsaws();
    std::vector<uint8_t> Models;
    std::string Error;
    // The lid's material and its box model share one source under the cover's name, so the
    // textures package below can stay empty.
    const std::string Source = "astpack\n" + ParticleDesc::Material(JigsawCover::COVER_NAME) +
                               "end\nmodel jigsaw_cover\n  box 1 material=jigsaw_cover\n"
                               "  lod 1 distance=1000 meshes=1\n  bounds\n";
    ASSERT_TRUE(MdlPack_Build(Source, "cover.mdl", Models, Error)) << Error;
    WriteBytes("activities/jigsaw/set_01_cover_models.ast", Models);
    WritePackage("activities/jigsaw/set_01_cover_textures.ast", "set QFAS\n");
    tLoadingManager::Init();
    g_pLoadingManager->Initialise(false);
    m_pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("jigsaw_lid_test_node");
    ASSERT_NE(m_pNode, nullptr);
    // The lid attaches itself to this node, so it has to be set before the first fade or AddCover.
    tJigsawFrontend::m_pWorldNode = m_pNode;
    m_pCover = GetJigsawCover();
    m_pCover->BeginLoadingCoverResources();
    // The update delivers the finished load; the model can be found by name only after it.
    g_pLoadingManager->Update();
    m_pModel = Find<tQFModel>(JigsawCover::COVER_NAME);
    ASSERT_NE(m_pModel, nullptr);
  }
  void TearDown() override {
    // This comes before the fade, since a lid that is always shown would ignore the fade-out and
    // stay attached to a node about to be released.
    m_pCover->SetAlwaysShowCover(false);
    m_pCover->FadeCover(false, 0);
    m_pCover->ReleaseCoverResources();
    SetMovieFrame(nullptr);
    // The shared pointer is cleared before the node is released, so it does not outlast the node.
    tJigsawFrontend::m_pWorldNode = nullptr;
    if (m_pNode) m_pNode->Release();
    g_pLoadingManager->FileCacheFlush();
    tLoadingManager::Shutdown();
    TestBitmap_ReleaseAll();
    g_JigsawCollision.KillJigsawCollision();
    PackageTest::TearDown();
  }
  // An asset of "//Jigsaw" (no reference kept).
  template <class T>
  static T* Find(const char* pName) {
    tQFAssetGroupKeeper Keep(tQFAssetPool::GetGroup(JigsawCover::GROUP));
    T* p = tQFAssetPool::Find<T>(pName);
    if (p) p->DecRef();
    return p;
  }
  float Blend() {
    tQFMaterial* pMaterial = Find<tQFMaterial>(JigsawCover::COVER_NAME);
    // A lookup without a material gives -1, which cannot be mistaken for a blend between 0 and 1.
    return pMaterial ? pMaterial->GetEffect(0)->GetBlend(0)->m_BlendValue : -1.0f;
  }
  static JigsawLogic* Choose(int32_t Level, bool bSquare) {
    JigsawManager& rMgr = g_JigsawManager;
    rMgr.m_SeriesIndex = 0;
    rMgr.m_bIsSquarePuzzle = bSquare;
    // The index is worked out from series, level and kind, and GetCurrentJigsaw below reads it, so
    // these fields are set first.
    rMgr.m_JigsawIndex = JigsawManager::CalculateIndex(0, Level, bSquare);
    JigsawLogic* pJig = rMgr.GetCurrentJigsaw();
    pJig->m_JigsawEnabled = true;
    rMgr.ArrangeGroups();
    g_JigsawCollision.InitJigsawCollision();
    return pJig;
  }
  // A movie frame of 256 × 256 texels holding a 240 × 160 picture.
  static tWIIBitmap* MovieFrame() {
    tWIIBitmap* p = TestBitmap_New("lid_movie_frame", nullptr);
    // The picture fills 240 of 256 texels across and 160 of 256 down, so an uncut picture has the
    // scales 0.9375 and 0.625.
    TestBitmap_SetSize(p, 256, 256, 240, 160, tQFBitmap::BITMAP_SPRITE);
    return p;
  }

  JigsawCover* m_pCover = nullptr;
  tQFModel* m_pModel = nullptr;
  tQFWorldNode_List* m_pNode = nullptr;
};

TEST_F(JigsawLid, TheLidLoadsWithOneInstanceAndAZeroFadeOutDetachesItAtOnce) {
  EXPECT_EQ(m_pModel->GetMaxInstances(), 1);
  // One instance record is a matrix of 16 floats and a picture offset and scale of 4 more: 20 × 4
  // = 80 bytes.
  EXPECT_EQ(m_pModel->GetInstancedStride(), 80);
  ASSERT_TRUE(m_pCover->FadeCover(true, 0));
  EXPECT_TRUE(m_pCover->IsAttached());
  EXPECT_EQ(m_pNode->CountInheriting() + m_pNode->CountIndependent(), 1);
  EXPECT_EQ(m_pCover->GetCurrentAlpha(), 1.0f);
  EXPECT_EQ(Blend(), 1.0f);
  ASSERT_TRUE(m_pCover->FadeCover(false, 0));
  EXPECT_FALSE(m_pCover->IsAttached());
  EXPECT_EQ(m_pNode->CountInheriting() + m_pNode->CountIndependent(), 0);
  EXPECT_EQ(m_pCover->GetCurrentAlpha(), 0.0f);
  EXPECT_EQ(Blend(), 0.0f);
  // The flag starts as true, so reading false afterwards proves that the call wrote the direction
  // of the fade.
  bool bIn = true;
  EXPECT_TRUE(m_pCover->IsFadeComplete(&bIn));
  EXPECT_FALSE(bIn);
}

TEST_F(JigsawLid, AFadeInOf2000MsReachesFullOpacityAfter2000MsOfFrameTimeAndNotBefore) {
  ASSERT_TRUE(m_pCover->FadeCover(true, 2000));
  EXPECT_TRUE(m_pCover->IsAttached());
  m_pCover->UpdateFade(1000);
  EXPECT_FLOAT_EQ(m_pCover->GetCurrentAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(Blend(), 0.5f);
  // 57 frames of 17 ms are 969 ms, which brings the fade to 1969 of 2000. A frame of 0 ms changes
  // nothing, and the last 31 ms end it exactly.
  for (int32_t i = 0; i < 57; ++i) m_pCover->UpdateFade(17);
  EXPECT_FALSE(m_pCover->IsFadeComplete());
  m_pCover->UpdateFade(0);
  EXPECT_FALSE(m_pCover->IsFadeComplete());
  m_pCover->UpdateFade(31);
  EXPECT_TRUE(m_pCover->IsFadeComplete());
  EXPECT_EQ(m_pCover->GetCurrentAlpha(), 1.0f);
  // And out again: the lid leaves the scene once it is gone.
  ASSERT_TRUE(m_pCover->FadeCover(false, 2000));
  m_pCover->UpdateFade(1999);
  EXPECT_TRUE(m_pCover->IsAttached());
  m_pCover->UpdateFade(1);
  EXPECT_EQ(m_pCover->GetCurrentAlpha(), 0.0f);
  EXPECT_FALSE(m_pCover->IsAttached());
}

TEST_F(JigsawLid, AlwaysShowingTheLidKeepsItAtFullOpacity) {
  m_pCover->SetAlwaysShowCover(true);
  ASSERT_TRUE(m_pCover->FadeCover(true, 0));
  ASSERT_TRUE(m_pCover->FadeCover(false, 500));
  // The whole 500 ms of the fade-out pass, yet the lid stays opaque and attached. The fade of zero
  // length below must not detach it either.
  m_pCover->UpdateFade(500);
  EXPECT_EQ(m_pCover->GetCurrentAlpha(), 1.0f);
  EXPECT_TRUE(m_pCover->IsAttached());
  ASSERT_TRUE(m_pCover->FadeCover(false, 0));
  EXPECT_TRUE(m_pCover->IsAttached());
}

TEST_F(JigsawLid, AMoviePictureIsCutToThreeByTwoOnAJigsawButNeverOnASquarePuzzle) {
  tWIIBitmap* pFrame = MovieFrame();
  SetMovieFrame(pFrame);
  // The expected cut comes from the same helper the lid is to use, so the values can be compared
  // exactly.
  tUVTransform Crop;
  tFEUtil::CalcUVTransformVideoID_3_2(&Crop, pFrame, 0);
  ASSERT_TRUE(m_pCover->AddCover(Choose(0, false)));
  EXPECT_TRUE(m_pCover->IsVideoImage());
  EXPECT_EQ(m_pCover->GetUVTransform().m_fScaleU, Crop.m_fScaleU);
  EXPECT_EQ(m_pCover->GetUVTransform().m_fScaleV, Crop.m_fScaleV);
  EXPECT_EQ(m_pCover->GetUVTransform().m_fTransU, Crop.m_fTransU);
  ASSERT_TRUE(m_pCover->AddCover(Choose(0, true)));
  // A square puzzle shows the whole 240 by 160 picture, with the plain sprite ratios and no
  // offset.
  EXPECT_FLOAT_EQ(m_pCover->GetUVTransform().m_fScaleU, 240.0f / 256.0f);
  EXPECT_FLOAT_EQ(m_pCover->GetUVTransform().m_fScaleV, 160.0f / 256.0f);
  EXPECT_EQ(m_pCover->GetUVTransform().m_fTransU, 0.0f);
  // With no picture at all there is no lid.
  SetMovieFrame(nullptr);
  EXPECT_FALSE(m_pCover->AddCover(Choose(0, false)));
}

TEST_F(JigsawLid, TheLidCoversTheAssembledPictureOfASevenByFiveJigsaw) {
  JigsawLogic* pJig = nullptr;
  // The search stops at the first match, because Choose also makes its jigsaw the current one. One
  // more round would leave a different jigsaw chosen.
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS && !pJig; ++Level) {
    JigsawLogic* p = Choose(Level, false);
    if (p->m_Width == 7 && p->m_Height == 5) pJig = p;
  }
  ASSERT_NE(pJig, nullptr) << "no 7 x 5 jigsaw in series 1";
  pJig->BuildJigsaw();
  pJig->SetState(JigsawManager::STATE_WAIT_START);
  tWIIBitmap* pFrame = MovieFrame();
  SetMovieFrame(pFrame);
  ASSERT_TRUE(m_pCover->AddCover(pJig));
  pvector vCentre;
  // The mean of all piece positions is the middle of the assembled picture, which gives the lid's
  // centre without relying on the lid's own calculation.
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) vCentre += pJig->m_pieces[i].m_vPosition;
  vCentre *= 1.0f / static_cast<float>(pJig->GetNumPieces());
  const float* pData = static_cast<const float*>(m_pModel->GetInstancedData());
  ASSERT_NE(pData, nullptr);
  msmatrix Expected;
  // The lid is 7 by 5 pitches, enlarged by 1.9 percent so that it reaches past the pieces. It
  // takes the rotation of the first piece and lies at a height of 0.2.
  QFMatrix_CreateIRST(&Expected, 0, 0, JigsawAngleToUnits(pJig->m_pieces[0].m_fRotation),
                      1.019f * 7.0f * pJig->GetPitch(), 1.019f * 5.0f * pJig->GetPitch(), 25.0f, vCentre.X,
                      vCentre.Y, 0.2f);
  for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(pData[i], (&Expected.m44[0][0])[i], 1e-3f) << i;
  const tUVTransform& r = m_pCover->GetUVTransform();
  // The offset centres the visible part of the picture: a scale of 0.9 leaves 0.1 over, of which
  // 0.05 goes before it.
  EXPECT_FLOAT_EQ(pData[16], 0.5f * (1.0f - r.m_fScaleU));
  EXPECT_FLOAT_EQ(pData[17], 0.5f * (1.0f - r.m_fScaleV));
  EXPECT_FLOAT_EQ(pData[18], r.m_fScaleU);
  EXPECT_FLOAT_EQ(pData[19], r.m_fScaleV);
  EXPECT_TRUE(m_pModel->GetUpdatedInstanceData());
}
