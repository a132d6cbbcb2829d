// The console model's collision, morph points in the drawn lists, loading on
// the loading thread, and projected shadows: a caster seen only by its shadow
// and the highest shadow quality, which builds no shadow models.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "LoadingManager/LoadingManager.h"
#include "QFLight/QFLight.h"
#include "Support/WaitFor.h"

using namespace ModelDesc;

class MeshListCollision : public ConsoleTest {};
class MeshPlotMorphPoints : public ConsoleTest {};
class ConsoleModelLoadingThread : public ConsoleTest {};

// --- Collision -------------------------------------------------------------------
TEST_F(MeshListCollision, TheMeshsCollisionIsTheBuildersFromTheSamePoints) {
  // A strip of five (one triangle of it degenerate) and a list of three, over
  // 16-bit positions (eighths, exact at their precision), over floats, and
  // over a morphing chunk whose list takes its morph point (6) too.
  const std::vector<std::vector<float>> Points = {{0, 0, 0},     {4, 0, 0.5f},     {0, 4, 1},      {4, 4, -0.5f},
                                                  {7.5f, 2, 0.25f}, {2, 7, -1}, {1.5f, -2, 0.5f}};
  struct tCase {
    int32_t m_Flags;  // 1: editable, kept as floats; 4: delta-morphed
    float m_Scale;
    int8_t m_Format;
    int32_t m_Third;  // the list's last index
  };
  const tCase Cases[] = {{0, 1.0f, GX_S16, 1}, {1, 0.1f, GX_F32, 1}, {4, 1.0f, GX_S16, 6}};
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_Flags);
    const std::vector<int32_t> Strip = {0, 1, 2, 3, 3}, List = {5, 2, c.m_Third};
    const std::string Prims = "  s32 0 5\n  u16 0 1 2 3 3\n  u16 0\n  s32 1 3\n  u16 5 2 " +
                              std::to_string(c.m_Third) + "\n  u16 0\n";
    std::vector<std::vector<float>> Scaled;
    for (const auto& p : Points) Scaled.push_back({p[0] * c.m_Scale, p[1] * c.m_Scale, p[2] * c.m_Scale});
    const std::string Morph = c.m_Flags == 4 ? "  s32 1 2 0 1\n  s32 1\n" + Floats(Scaled[6]) + Floats({0, 0, 0}) : "  s32 0\n";
    const std::string Data =
        DataChunkWith(1, c.m_Flags, 6, {1}, 12, Records({Scaled.begin(), Scaled.begin() + 6}), Morph);
    const std::string Name = "c" + std::to_string(c.m_Flags), Ref = "ref" + std::to_string(c.m_Flags);
    ASSERT_TRUE(LoadModel(Name, Data, MeshOver(1, 8, Prims, 2), tQFModel::COLLISION));
    ASSERT_TRUE(LoadModel(Ref, Data, MeshOver(1, 8, Prims, 2)));
    ASSERT_EQ(DataOf(Name.c_str())->GetStreamFormat(0), c.m_Format);
    const tQFModel::tCollision* pBuilt = MeshOf(Name.c_str())->GetCollisionData();
    ASSERT_NE(pBuilt, nullptr);
    ASSERT_GT(pBuilt->GetNumPolys(), 0);

    tMesh* pRef = MeshOf(Ref.c_str());
    ASSERT_EQ(pRef->GetCollisionData(), nullptr);
    pRef->CollisionInit();
    for (const std::vector<int32_t>* pPrim : {&Strip, &List}) {
      pRef->CollisionPrimInit(pPrim == &Strip ? tMesh::PRIM_STRIP : tMesh::PRIM_TRIS, static_cast<int32_t>(pPrim->size()));
      for (int32_t i : *pPrim) pRef->CollisionAddPoint(qfvector(Scaled[i][0], Scaled[i][1], Scaled[i][2]), false);
    }
    pRef->CollisionEnd();
    const tQFModel::tCollision* pWant = pRef->GetCollisionData();
    ASSERT_NE(pWant, nullptr);
    ASSERT_EQ(pBuilt->GetNumPolys(), pWant->GetNumPolys());
    for (int32_t t = 0; t < pWant->GetNumPolys(); ++t) {
      const tQFModel::tCollision::tPoly* a = pBuilt->GetPoly(t);
      const tQFModel::tCollision::tPoly* b = pWant->GetPoly(t);
      for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(a->GetVertex(k).X, b->GetVertex(k).X) << t << " " << k;
        EXPECT_EQ(a->GetVertex(k).Y, b->GetVertex(k).Y) << t << " " << k;
        EXPECT_EQ(a->GetVertex(k).Z, b->GetVertex(k).Z) << t << " " << k;
      }
      EXPECT_EQ(a->GetNormal().X, b->GetNormal().X) << t;
      EXPECT_EQ(a->GetNormal().Y, b->GetNormal().Y) << t;
      EXPECT_EQ(a->GetNormal().Z, b->GetNormal().Z) << t;
      EXPECT_EQ(a->GetD(), b->GetD()) << t;
    }
    EXPECT_EQ(pBuilt->GetNumEdges(), pWant->GetNumEdges());
    // The loaded model has renumbered its tree and let its remap table go;
    // the counts stay.
    EXPECT_EQ(pBuilt->GetRemapCount(), pWant->GetRemapCount());
    EXPECT_EQ(pBuilt->GetRemapPoly(), pWant->GetRemapPoly());
    pRef->CollisionDestroy();
  }
}

// --- Morph points in the list --------------------------------------------------------
TEST_F(MeshPlotMorphPoints, EachListEntryOfAMorphPointDrawsThatPoint) {
  // Two base vertices and two groups of one morph point each: point 2 (group
  // A, slider 0) and point 3 (group B, slider 1).  The list draws 0, 3, 2.
  const std::vector<float> A0 = {0.5f, 0.25f, 0}, A1 = {0.25f, 0, 0};
  const std::vector<float> B0 = {-0.5f, 0, 0.75f}, B1 = {0, 0.125f, -0.25f};
  const std::string Morph = "  s32 2\n  s32 2 0 1\n  s32 1\n" + Floats(A0) + Floats(A1) + "  s32 2 0 2\n  s32 1\n" +
                            Floats(B0) + Floats(B1);
  // The level's group record: chunk 1 morphs one point of each group.
  ASSERT_TRUE(Load(Material() + Asset("c", 5, Header(5)) +
                   DataChunkWith(1, 4, 2, {1}, 12, Records({{1, 0, 0}, {0, 1, 0}}), Morph) +
                   LODChunk(1, 10.0f, "", {1}, 2, {{1, 1, 1}}) +
                   MeshChunk(1, MeshOver(1, 3, "  s32 1 3\n  u16 0 3 2\n  u16 0\n")) + BoundsChunk()));
  tWIIModel* p = Model("c");
  ASSERT_EQ(p->GetNumMorphTargets(), 2);
  Place(p, 0, 200, 0);
  struct tStep {
    std::vector<float> m_Sliders;
    std::vector<std::vector<float>> m_Drawn;
  };
  const tStep Steps[] = {
      {{0, 0}, {{1, 0, 0}, B0, A0}},
      {{1, 1}, {{1, 0, 0}, {-0.5f, 0.125f, 0.5f}, {0.75f, 0.25f, 0}}},
      {{0, 0.5f}, {{1, 0, 0}, {-0.5f, 0.0625f, 0.625f}, A0}},
  };
  for (const tStep& s : Steps) {
    SCOPED_TRACE(s.m_Sliders[0] + 10 * s.m_Sliders[1]);
    p->Morph(s.m_Sliders.data());
    Rec().Clear();
    Frame(p);
    ASSERT_EQ(Rec().draws.size(), 1u);
    const HostGXRecordedDraw& d = Rec().draws[0];
    ASSERT_EQ(d.vertices.size(), 3u);
    for (int32_t v = 0; v < 3; ++v)
      for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(d.vertices[v].pos[k], s.m_Drawn[v][k], 1.0f / 16384) << v << " " << k;
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// --- Loading on the loading thread ------------------------------------------------------
TEST_F(ConsoleModelLoadingThread, LoadingMakesNoLayerReport) {
  // Packages of every kind of chunk the console loaders convert: colours and
  // two texture coordinates, normals with tangents, collision, a skinned
  // mesh over a skeleton, delta morph targets and an editable chunk.
  const std::string Pos = Floats({1, 1, 1});
  const std::string Tri = Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  std::string Weights = "  s32 3\n";
  for (int32_t v = 0; v < 3; ++v) Weights += "  s32 1 " + std::to_string(v % 2) + "\n" + Floats({1.0f});
  Weights = Chunk("WGHT", 1, 1, Weights);
  struct tPackage {
    const char* m_pName;
    std::string m_Body;  // the records before the model's LOD, mesh and bounds
    Mesh m_Mesh;
    std::string m_Before;
    uint32_t m_Flags;
    const char* m_pSkeleton;
  };
  const std::string Tinted = Floats({0, 0, 0}) + "  u32 0xFF0000FF\n" + Floats({0, 0, 1, 1}) + Floats({1, 0, 0}) +
                             "  u32 0x00FF00FF\n" + Floats({1, 0, 0, 1}) + Floats({0, 0, 1}) + "  u32 0x0000FFFF\n" +
                             Floats({0, 1, 1, 0});
  const tPackage Packages[] = {
      {"tint", DataChunkWith(1, 0, 3, {1, 3, 4, 4}, 32, Tinted), MeshOver(4, 3, Triangles(4, 3)), "", 0, ""},
      {"bump",
       DataChunkWith(1, 0, 3, {1, 2, 6}, 40,
                     Floats({0, 0, 0, 0, 0, 1, 1, 0, 0, 1}) + Floats({1, 0, 0, 0, 0, 1, 1, 0, 0, -1}) +
                         Floats({0, 0, 1, 0, -1, 0, 1, 0, 0, 1})),
       MeshOver(3, 3, Triangles(3, 3)), "", 0, ""},
      {"hull", DataChunkWith(1, 0, 3, {1}, 12, Tri), MeshOver(1, 3, Triangles(1, 3)), "", tQFModel::COLLISION, ""},
      {"skin", DataChunkWith(1, 0, 3, {1}, 12, Tri, "  s32 0\n", 1) + Weights, MeshOver(1, 3, Triangles(1, 3)),
       Skeleton("sk", 2), 0, "sk"},
      {"morph", DataChunkWith(1, 4, 3, {1}, 12, Tri, "  s32 1 2 0 1\n  s32 1\n" + Pos + Pos),
       MeshOver(1, 3, "  s32 1 3\n  u16 0 3 2\n  u16 0\n"), "", 0, ""},
      {"edit", DataChunkWith(1, 1, 3, {1}, 12, Tri), MeshOver(1, 3, Triangles(1, 3)), "", 0, ""},
  };
  constexpr int32_t kCount = static_cast<int32_t>(sizeof(Packages) / sizeof(Packages[0]));
  for (const tPackage& k : Packages)
    WritePackage(std::string("thread/") + k.m_pName + ".ast",
                 "set QFAS\n" + k.m_Before + Material() + Asset(k.m_pName, 5, Header(5, k.m_Flags)) + k.m_Body +
                     LODChunk(1, 10.0f, k.m_pSkeleton, {1}) + MeshChunk(1, k.m_Mesh) + BoundsChunk());

  ReportCapture Reports;
  std::vector<tQFAssetGroup*> Groups;
  for (const tPackage& k : Packages) {
    Groups.push_back(tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName((std::string("g") + k.m_pName).c_str()), false, false));
    ASSERT_NE(Groups.back(), nullptr);
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  std::vector<tLMFile*> Files;
  for (int32_t i = 0; i < kCount; ++i)
    Files.push_back(g_pLoadingManager->LoadFile((std::string("thread/") + Packages[i].m_pName).c_str(), Groups[i],
                                                nullptr, nullptr, nullptr));
  ASSERT_TRUE(WaitFor([&] {
    g_pLoadingManager->Update();
    for (tLMFile* f : Files)
      if (!f || f->GetLoadResult() != LM_RESULT_LOADED) return false;
    return true;
  }));
  // Each model draws on this thread.
  for (int32_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(Packages[i].m_pName);
    tWIIModel* p = static_cast<tWIIModel*>(Groups[i]->FindAsset(Packages[i].m_pName, tQFModel::TypeID));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->IsUsable());
    Place(p, 0, 200, 0);
    Rec().Clear();
    Frame(p);
    EXPECT_EQ(Rec().draws.size(), 1u);
    p->DecRef();
  }
  for (tLMFile* p : Files) p->DecRef();
  tLoadingManager::Shutdown();
  for (const tPackage& k : Packages) tQFAssetPool::DeleteGroup((std::string("//g") + k.m_pName).c_str(), false);
  EXPECT_EQ(Reports.Count(), 0u) << (Reports.Count() ? Reports.Messages()[0] : "");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// --- Shadows -------------------------------------------------------------------------
class ConsoleModelShadows : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    tQFLight::ClearLights();
    m_Sun.SetType(tQFLight::DIRECTION);
    m_Sun.SetDiffuse(1, 1, 1);
    m_Sun.SetCastShadows(true);
  }
  void TearDown() override {
    tMesh::SetLightBufferCamera(nullptr);
    tQFLight::ClearLights();
    ConsoleTest::TearDown();
  }
  // A self-shadowing model of one lit triangle (it has normals).
  bool LoadCaster(const char* pName) {
    const std::string Mat = m_bMaterial ? "" : Material();
    m_bMaterial = true;
    return Load(Mat + Asset(pName, 5, Header(5, 0, pName)) +
                DataChunkWith(1, 0, 3, {1, 2}, 24,
                              Records({{0, 0, 0, 0, -1, 0}, {1, 0, 0, 0, -1, 0}, {0, 0, 1, 0, -1, 0}})) +
                LODChunk(1, 10.0f, "", {1}) + MeshChunk(1, MeshOver(2, 3, Triangles(2, 3))) + BoundsChunk());
  }
  // The sun shining along Direction enters this frame's lights.
  void Shine(float X, float Y, float Z) {
    tQFLight::ClearLights();
    m_Sun.SetDirection(X, Y, Z);
    m_Sun.Process(&m_Camera, QFCULL_UNSCISSORED);
  }
  // Draws and empties the bin sort's queue as a light-buffer pass of the
  // sun, where shadow models draw.
  void LightBufferPass() {
    tMesh::SetLightBufferLight(&m_Sun);
    tMesh::SetLightBufferCamera(&m_Camera);
    ClearQueue();
    tMesh::SetLightBufferLight(nullptr);
    tMesh::SetLightBufferCamera(nullptr);
  }
  // The shadow calls queued since the last clear: bin 0, keyed by a light.
  std::vector<QueuedCall> ShadowCalls() const {
    std::vector<QueuedCall> Out;
    for (const QueuedCall& c : Queued())
      if (c.m_Bin == tWIIModel::BIN_SHADOW) Out.push_back(c);
    return Out;
  }

  tQFLight m_Sun{"sun"};
  bool m_bMaterial = false;  // "mat" is loaded
};

TEST_F(ConsoleModelShadows, ACasterOffScreenWhoseShadowReachesTheViewIsProcessed) {
  ASSERT_TRUE(LoadCaster("c"));
  tWIIModel* p = Model("c");
  ASSERT_NE(p->GetShadowModel(), nullptr);
  // Well to the right of the view: its own bounds are culled.
  Place(p, 200, 100, 0);
  tQFModel::SetRenderShadows(false);
  ASSERT_EQ(p->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_CULLED);
  tQFModel::SetRenderShadows(true);
  struct tCase {
    float m_X;  // the light's direction along x
    bool m_bSeen;
  };
  for (const tCase& c : {tCase{-1.0f, true}, tCase{1.0f, false}}) {
    SCOPED_TRACE(c.m_X);
    Shine(c.m_X, 0, 0);
    const tQFCullResult r = p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    EXPECT_EQ(r != QFCULL_CULLED, c.m_bSeen);
    EXPECT_EQ(p->GetCullResult(1) != QFCULL_CULLED, c.m_bSeen);
    if (r != QFCULL_CULLED) p->Process(&m_Camera, r);
    const std::vector<QueuedCall> Calls = ShadowCalls();
    if (!c.m_bSeen) {
      EXPECT_TRUE(Calls.empty());
      continue;
    }
    // The model answers its shadow's result; the shadow model's mesh is
    // queued for the sun, fully opaque.
    EXPECT_EQ(r, p->GetCullResult(1));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].m_High, m_Sun.GetID());
    EXPECT_EQ(Calls[0].m_Low, 255);
    EXPECT_EQ(Calls[0].m_pMesh, p->GetShadowModel()->GetLOD(0)->GetMesh(0));
    // It draws into the sun's light buffer.
    Rec().Clear();
    LightBufferPass();
    EXPECT_EQ(Rec().draws.size(), 2u);  // the caster and its shadow model
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ConsoleModelShadows, TheHighestQualityMakesNoShadowModels) {
  struct tCase {
    int32_t m_Quality;
    bool m_bShadows;
  };
  for (const tCase& c : {tCase{tQFModel::SHADOW_QUALITY_HIGH, true}, tCase{tQFModel::SHADOW_QUALITY_HIGHEST, false}}) {
    SCOPED_TRACE(c.m_Quality);
    tQFModel::SetShadowQuality(c.m_Quality);
    const std::string Name = "c" + std::to_string(c.m_Quality);
    ASSERT_TRUE(LoadCaster(Name.c_str()));
    tWIIModel* p = Model(Name.c_str());
    EXPECT_EQ(p->GetShadowModel() != nullptr, c.m_bShadows);
    // Its shadow is not looked for: off screen, it stays culled.
    Place(p, 200, 100, 0);
    Shine(-1, 0, 0);
    EXPECT_EQ(p->IsVisible(QFCULL_ONSCREEN, &m_Camera) != QFCULL_CULLED, c.m_bShadows);
    // On screen during a light-buffer pass it gathers no lights at the
    // highest quality (the light buffer's pass needs none).
    Place(p, 0, 200, 0);
    tMesh::SetLightBufferCamera(&m_Camera);
    const tQFCullResult r = p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    ASSERT_NE(r, QFCULL_CULLED);
    p->Process(&m_Camera, r);
    EXPECT_EQ(p->GetNumLights(), c.m_bShadows ? 1 : 0);
    tMesh::SetLightBufferCamera(nullptr);
    p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    p->Process(&m_Camera, r);
    EXPECT_EQ(p->GetNumLights(), 1);
    LightBufferPass();
    // Nor does a reference of it.
    tQFModel* pRef = static_cast<tQFModel*>(tQFAssetPool::Reference((Name + "r").c_str(), tQFModel::TypeID, *p, 0));
    ASSERT_NE(pRef, nullptr);
    EXPECT_EQ(pRef->GetShadowModel() != nullptr, c.m_bShadows);
    pRef->Release();
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}
