// The console model's sliders and target masks, its shadow lights, its plot
// matrices across levels of different bone counts, and instanced drawing
// (culled instances, UV streams on untextured passes, the block's
// capacity), on the graphics layer's recording back end.
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "ModelFixture.h"
#include "QF3D/TEV.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFModel/WIISkin.h"
#include "Support/GXTestSupport.h"
#include "Support/TestBitmaps.h"
#include "Support/TestMaterials.h"

using namespace ModelDesc;

namespace {

std::string CaseRecords(const std::vector<std::vector<float>>& Vertices) {
  std::string s;
  for (const auto& v : Vertices) s += Floats(v);
  return s;
}

// A mesh over data chunk 1's first stream drawn as one triangle of vertices
// 0, 1, 2.
Mesh CaseTriangleMesh() {
  Mesh m;
  m.m_Data.push_back({1, 0, 2, 8});
  m.m_TotalPoints = 3;
  m.m_Prims = "  s32 1 3\n  u16 0\n  u16 1\n  u16 2\n  u16 0\n";
  return m;
}

// A mesh over data chunk 1's first stream with an empty list.
Mesh CaseEmptyMesh() {
  Mesh m = CaseTriangleMesh();
  m.m_Prims = "  s32 1 0\n";
  return m;
}

// The data chunk of that triangle: (0, 0, 0), (1, 0, 0), (0, 0, 1), with
// the weight chunk named (0: none).
std::string CaseTriangleData(int32_t WeightID = 0) {
  return DataChunkWith(1, 0, 3, {1}, 12, CaseRecords({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}), "  s32 0\n", WeightID);
}

// A one-group morph block of those target ids over one vertex, every
// record the position Pos.
std::string CaseGroup(const std::vector<int32_t>& IDs, const std::string& Pos) {
  std::string s = "  s32 1 " + std::to_string(IDs.size());
  for (int32_t id : IDs) s += " " + std::to_string(id);
  s += "\n  s32 1\n";
  for (size_t i = 0; i < IDs.size(); ++i) s += Pos;
  return s;
}

// A weight chunk of three vertices, each wholly on bone Bone.
std::string CaseWeights(int32_t Bone) {
  std::string s = "  s32 3\n";
  for (int32_t v = 0; v < 3; ++v) s += "  s32 1 " + std::to_string(Bone) + "\n" + Floats({1.0f});
  return Chunk("WGHT", 1, 1, s);
}

int16_t CaseHalf(const uint8_t* p) {
  int16_t h;
  std::memcpy(&h, p, 2);
  return h;
}

}  // namespace

class ConsoleCasesTest : public ConsoleTest {
 protected:
  void TearDown() override {
    tQFLight::ClearLights();
    TestBitmap_ReleaseAll();
    ConsoleTest::TearDown();
  }
  // An instanced model (header version 7 with the instancing block given)
  // whose level holds two meshes over the triangle, so that its instances
  // are checked against the view when the model is partly inside it.
  bool LoadInstanced(const std::string& Name, const std::string& Block) {
    const std::string Rest = Header(7);
    return Load(Material() + Asset(Name, 7, Block + Rest.substr(Rest.find('\n') + 1)) + CaseTriangleData() +
                LODChunk(1, 10.0f, "", {1, 2}) + MeshChunk(1, CaseTriangleMesh()) + MeshChunk(2, CaseTriangleMesh()) +
                BoundsChunk());
  }
  // The material colours loaded in GX_COLOR0A0 that are among Wanted, in
  // order.
  std::vector<std::string> ColoursAmong(const std::set<std::string>& Wanted) {
    std::vector<std::string> Out;
    for (const std::string& a : Args("GXSetChanMatColor"))
      if (Wanted.count(a)) Out.push_back(a);
    return Out;
  }
};

class ConsoleModelMorphCases : public ConsoleCasesTest {};
class ConsoleModelShadowCases : public ConsoleCasesTest {};
class ConsoleModelBoneCases : public ConsoleCasesTest {};
class MeshPlotInstanceCases : public ConsoleCasesTest {};
class MeshPlotShadowCases : public ConsoleCasesTest {};

// --- Sliders ------------------------------------------------------------------
TEST_F(ConsoleModelMorphCases, SliderMasksOfAnApply) {
  struct tCase {
    const char* m_pWhat;
    std::vector<float> m_Last;
    std::vector<float> m_Sliders;
    uint32_t m_Active;
    uint32_t m_Changed;
  };
  const float Above = std::nextafter(0.001f, 1.0f);
  std::vector<float> Ones(33, 1.0f), Unset(33, -1.0f), Zeros(33, 0.0f), Last33(33, 0.0f);
  Last33[32] = 1.0f;
  const tCase Cases[] = {
      {"the first apply", {-1, -1, -1, -1}, {0.5f, 0.001f, Above, 0.0f}, 0x5u, 0xFu},
      {"the same sliders again", {0.5f, 0.001f, Above, 0.0f}, {0.5f, 0.001f, Above, 0.0f}, 0x5u, 0u},
      {"a slider down to exactly 0.001", {0.5f, 0.0f}, {0.001f, 0.0f}, 0u, 0x1u},
      {"negative sliders", {0.0f, 0.0f}, {-0.5f, -0.001f}, 0u, 0x3u},
      {"33 sliders set", Unset, Ones, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"only the 33rd slider changed", Zeros, Last33, 0u, 0u},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    std::vector<float> Last = c.m_Last;
    uint32_t Active = 0xDEAD, Changed = 0xBEEF;
    tWIIModel::CompareSliders(c.m_Sliders.data(), Last.data(), static_cast<int32_t>(Last.size()), Active, Changed);
    EXPECT_EQ(Active, c.m_Active);
    EXPECT_EQ(Changed, c.m_Changed);
    // Every slider is remembered, the 33rd too.
    EXPECT_EQ(Last, c.m_Sliders);
  }
}

TEST_F(ConsoleModelMorphCases, TheSameSlidersTwiceMorphOnce) {
  // Two base vertices and one morph point: base (0.5, 0.25, 0), target 1
  // adds (0.25, 0, 0).  Positions have 14 fractional bits.
  const std::string Morph = "  s32 1 2 0 1\n  s32 1\n" + Floats({0.5f, 0.25f, 0}) + Floats({0.25f, 0, 0});
  ASSERT_TRUE(Load(Material() + Asset("m", 5, Header(5)) +
                   DataChunkWith(1, 4, 2, {1}, 12, CaseRecords({{1, 0, 0}, {0, 0, 1}}), Morph) +
                   LODChunk(1, 10.0f, "", {1}, 1, {{1, 1}}) + MeshChunk(1, CaseTriangleMesh()) + BoundsChunk()));
  tWIIModel* p = Model("m");
  tWIIModel::tData* d = DataOf("m");
  ASSERT_EQ(p->GetNumMorphTargets(), 1);
  ASSERT_EQ(d->GetStreamPrecision(0), 14);
  Place(p, 0, 200, 0);
  uint8_t* pPoint = d->GetStreamData(0) + 2 * d->GetStride(0);
  const float One = 1.0f;
  p->Morph(&One);
  Frame(p);
  EXPECT_EQ(CaseHalf(pPoint), 12288);  // 0.75
  // Marked, then the same slider again: no morph writes over the mark.
  std::memset(pPoint, 0, 2);
  p->Morph(&One);
  Frame(p);
  Frame(p);
  EXPECT_EQ(CaseHalf(pPoint), 0);
  const float Half = 0.5f;
  p->Morph(&Half);
  Frame(p);
  EXPECT_EQ(CaseHalf(pPoint), 10240);  // 0.625
}

TEST_F(ConsoleModelMorphCases, AKeyFramedModelCountsOneTargetMore) {
  // Target ids 0 to 3: the chunk's highest target is 3.
  const std::string Pos = Floats({1, 1, 1});
  struct tCase {
    const char* m_pName;
    int32_t m_ChunkFlags;
    int32_t m_Targets;
  };
  const tCase Cases[] = {{"delta", 4, 3}, {"keyed", 2, 4}};
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    ASSERT_TRUE(LoadModel(c.m_pName, DataChunkWith(1, c.m_ChunkFlags, 1, {1}, 12, Pos, CaseGroup({0, 1, 2, 3}, Pos)),
                          CaseEmptyMesh()));
    tWIIModel* p = Model(c.m_pName);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(DataOf(c.m_pName), nullptr);
    ASSERT_EQ(DataOf(c.m_pName)->GetMaxTarget(), 3);
    EXPECT_EQ(p->GetNumMorphTargets(), c.m_Targets);
    // Registering again counts the key-framed target once, not once more.
    p->UpdateMeshInfo();
    EXPECT_EQ(p->GetNumMorphTargets(), c.m_Targets);
    // So does a reference with its own targets.
    tQFModel* pRef = static_cast<tQFModel*>(
        tQFAssetPool::Reference((std::string(c.m_pName) + "_ref").c_str(), tQFModel::TypeID, *p, tQFModel::REF_MORPH));
    ASSERT_NE(pRef, nullptr);
    EXPECT_EQ(pRef->GetNumMorphTargets(), c.m_Targets);
    pRef->Release();
  }
  // A key-framed model has no sliders.
  m_Asserts.Clear();
  EXPECT_EQ(Model("keyed")->GetMorph(), nullptr);
  EXPECT_TRUE(Asserted("Not a valid delta morph model (keyed)"));
}

TEST_F(ConsoleModelMorphCases, TargetIdsOutsideTheMaskSetNoBit) {
  const std::string Pos = Floats({1, 1, 1});
  struct tCase {
    const char* m_pWhat;
    std::vector<int32_t> m_IDs;
    int32_t m_Offset;  // the morph loader's
    uint32_t m_Mask;
    int32_t m_MaxTarget;
    const char* m_pReport;  // the one report, or null
  };
  const tCase Cases[] = {
      {"the 32nd target", {0, 32}, 0, 0x80000000u, 32, nullptr},
      {"the 33rd target", {0, 33}, 0, 0u, 33, "Morph target id 33 drives no slider bit"},
      {"two beyond and one inside", {0, 34, 33, 1}, 0, 0x1u, 34, "Morph target id 34 drives no slider bit"},
      {"an offset down to id 0", {0, 1, 2}, -1, 0x1u, 1, "Morph target id 0 drives no slider bit"},
  };
  int32_t Index = 0;
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    m_Asserts.Clear();
    tQFModel::tMorphLoader Loader;
    Loader.m_TargetOffset = c.m_Offset;
    tQFModel::SetMorphLoader(&Loader);
    const std::string Name = "t" + std::to_string(Index++);
    const bool bLoaded = LoadModel(Name, DataChunkWith(1, 4, 1, {1}, 12, Pos, CaseGroup(c.m_IDs, Pos)), CaseEmptyMesh());
    tQFModel::SetMorphLoader(nullptr);
    ASSERT_TRUE(bLoaded);
    tWIIModel::tData* d = DataOf(Name.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetDeltaGroup(0)->m_TargetMask, c.m_Mask);
    EXPECT_EQ(d->GetMaxTarget(), c.m_MaxTarget);
    EXPECT_EQ(Model(Name.c_str())->GetNumMorphTargets(), c.m_MaxTarget);
    EXPECT_TRUE(!c.m_pReport || Asserted(c.m_pReport));
    EXPECT_EQ(m_Asserts.CountContaining("drives no slider bit"), kAssertsOn && c.m_pReport ? 1 : 0);
  }
}

// --- Shadow lights --------------------------------------------------------------
TEST_F(ConsoleModelShadowCases, ALightWithoutADirectionIsSkippedAfterItsReport) {
  ASSERT_TRUE(Load(Simple("caster", 0, Mesh(), 5, "CASTER")));
  tWIIModel* p = Model("caster");
  ASSERT_NE(p->GetShadowModel(), nullptr);
  const tWIIModel* pShadow = static_cast<const tWIIModel*>(p->GetShadowModel());
  Place(p, 0, 200, 0);
  struct tCase {
    const char* m_pWhat;
    tQFLight::tLightType m_Type;
    qfvector m_Direction;  // or, for an omni light, its position
    bool m_bReported;
  };
  const tCase Cases[] = {
      {"a light straight down", tQFLight::DIRECTION, qfvector(0, 0, -1), false},
      {"a direction too short", tQFLight::DIRECTION, qfvector(0, 0, -0.03f), true},
      {"an omni light at the model's centre", tQFLight::POSITION, qfvector(0, 200, 0), true},
  };
  const std::string Text =
      "Light has no direction! (sun) (omni lights can only be used as shadow casters if their direction has been set)";
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    m_Asserts.Clear();
    tQFLight::ClearLights();
    tQFLight Light("sun");
    Light.SetType(c.m_Type);
    Light.SetCastShadows(true);
    if (c.m_Type == tQFLight::DIRECTION)
      Light.SetDirection(c.m_Direction);
    else
      Light.SetPosition(c.m_Direction);
    Light.Process(nullptr, QFCULL_UNSCISSORED);
    p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    ASSERT_EQ(p->GetNumLights(), 1);
    if (c.m_bReported) {
      EXPECT_TRUE(Asserted(Text));
      // The light takes no part in the shadow.
      EXPECT_EQ(pShadow->GetNumLights(), 0);
      EXPECT_EQ(p->GetCullResult(1), QFCULL_CULLED);
    } else {
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
      EXPECT_EQ(pShadow->GetNumLights(), 1);
      EXPECT_NE(p->GetCullResult(1), QFCULL_CULLED);
    }
    tQFLight::ClearLights();
  }
}

// --- Bone counts ------------------------------------------------------------------
TEST_F(ConsoleModelBoneCases, PlotMatricesCoverTheStackWhicheverLevelComesFirst) {
  // Level 0's skeleton of 4 bones sizes the stack; level 1 has 2 or 6.  (The
  // last LOD chunk of a model is its level 0.)
  ASSERT_TRUE(Load(Skeleton("sk4", 4) + Skeleton("sk2", 2) + Skeleton("sk6", 6) + Material()));
  struct tCase {
    const char* m_pName;
    const char* m_pSecond;
    bool m_bReported;
  };
  const tCase Cases[] = {{"fewer", "sk2", false}, {"more", "sk6", true}};
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    m_Asserts.Clear();
    ASSERT_TRUE(Load(Asset(c.m_pName, 5, Header(5)) +
                     CaseTriangleData(1) + CaseWeights(0) + LODChunk(1, 100.0f, c.m_pSecond, {2}) + LODChunk(2, 10.0f, "sk4", {1}) +
                     MeshChunk(1, CaseTriangleMesh()) + MeshChunk(2, CaseTriangleMesh()) + BoundsChunk()));
    tWIIModel* p = Model(c.m_pName);
    ASSERT_TRUE(p->FlagIsSet(tWIIModel::SKIN));
    ASSERT_EQ(p->GetStackSize(), 4);
    msmatrix* s = p->GetMatrixStack();
    for (int32_t b = 0; b < 4; ++b) QFMatrix_CreateIT(&s[b], 1.0f + b, 20.0f, 2.0f * b);
    p->FixLOD(true);
    // Level 1 first, twice, then level 0.
    for (int32_t Level : {1, 1, 0}) {
      p->SetLODNumber(Level);
      p->Process(&m_Camera, QFCULL_ONSCREEN);
      ClearQueue();
      ASSERT_EQ(p->GetROPlotStackSize(), 4);
      const tQFSkeleton* pSkel = p->GetLOD(Level)->GetSkel();
      const int32_t Posed = pSkel->GetNumBones() < 4 ? pSkel->GetNumBones() : 4;
      for (int32_t b = 0; b < Posed; ++b) {
        msmatrix Want;
        QFMatrix_Multiply(&Want, &s[b], pSkel->GetInvBone(b));
        const float* ro = p->GetROPlotStack() + 12 * b;
        EXPECT_FLOAT_EQ(ro[0], Want.m[0][0]) << Level << " " << b;
        EXPECT_FLOAT_EQ(ro[9], Want.m[0][3]) << Level << " " << b;
        EXPECT_FLOAT_EQ(ro[10], Want.m[1][3]) << Level << " " << b;
      }
    }
    if (c.m_bReported) {
      EXPECT_TRUE(Asserted(std::string("Model '") + c.m_pName + "': a level has more bones than its matrix stack"));
      EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0) << m_Asserts.Describe();
    } else {
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    }
  }
}

TEST_F(ConsoleModelBoneCases, ASingleBoneMeshOfALevelWithMoreBonesReadsOnlyTheFirstSkeleton) {
  // Level 0's skeleton has 2 bones, level 1's 4; every vertex is on bone 1.
  ASSERT_TRUE(Load(Skeleton("sk2", 2) + Skeleton("sk4", 4)));
  ASSERT_TRUE(Load(Material() + Asset("w", 5, Header(5)) +
                   CaseTriangleData(1) + CaseWeights(1) + LODChunk(1, 100.0f, "sk4", {2}) + LODChunk(2, 10.0f, "sk2", {1}) +
                   MeshChunk(1, CaseTriangleMesh()) + MeshChunk(2, CaseTriangleMesh()) +
                   BoundsChunk({-1, -1, -1, 1, 1, 1}, {0, 0, 0, 100.0f})));
  tWIIModel* p = Model("w");
  tWIIModel::tMesh* m = MeshOf("w", 2);
  ASSERT_NE(m->GetSkinData(), nullptr);
  ASSERT_EQ(m->GetSkinData()->GetSingleBone(), 1);
  msmatrix* s = p->GetMatrixStack();
  QFMatrix_CreateIT(&s[0], 0.0f, 200.0f, 0.0f);
  QFMatrix_CreateIT(&s[1], 1.0f, 200.0f, 0.5f);
  p->FixLOD(true);
  p->SetLODNumber(1);
  m_Asserts.Clear();
  Frame(p);
  ASSERT_EQ(Rec().draws.size(), 1u);
  // The vertices are in bone 1's space of level 0's skeleton: (1, 0, 0)
  // lies on the bone.
  qfvector Local, One(1, 0, 0);
  QFVector_TransformCoord(&Local, &One, p->GetLOD(0)->GetSkel()->GetInvBone(1));
  EXPECT_NEAR(m->m_pSkinVB[1].m_Pos[0], Local.X, 1e-3f);
  // One report for the model, however many counts were held.
  EXPECT_TRUE(Asserted("Model 'w': a level has more bones than its matrix stack"));
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0) << m_Asserts.Describe();
}

// --- Instances -----------------------------------------------------------------------
TEST_F(MeshPlotInstanceCases, ACulledInstanceSkipsItsOwnRecords) {
  // Three instances with a colour and a picking colour each; the second
  // lies behind the camera.
  const std::string Block = "  s32 3 4\n  s8 0 4 5 -128\n  u8 1\n" + Floats({0, 200, 0, 0, -200, 0, 2, 200, 0}) +
                            "  u8 1\n  u32 0xFF8000FF 0x00FF00FF 0x0000FFFF\n  u8 1\n  u32 0x11111111 0x22222222 0x33333333\n";
  ASSERT_TRUE(LoadInstanced("i", Block));
  tWIIModel* p = Model("i");
  Place(p, 0, 0, 0);
  struct tCase {
    const char* m_pWhat;
    bool m_bPicking;
    std::set<std::string> m_Records;
    std::vector<std::string> m_Want;
  };
  const tCase Cases[] = {
      {"colours", false, {"4, FF8000FF", "4, 00FF00FF", "4, 0000FFFF"}, {"4, FF8000FF", "4, 0000FFFF"}},
      {"picking colours", true, {"4, 11111111", "4, 22222222", "4, 33333333"}, {"4, 11111111", "4, 33333333"}},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    tQFModel::SetPickingMode(c.m_bPicking);
    // Partly inside the view: instances are checked one by one.
    p->Process(&m_Camera, QFCULL_SCISSORED);
    ClearQueue();
    ASSERT_TRUE(MeshOf("i")->CanCheckFrustum(p));
    Rec().Clear();
    MeshOf("i")->Plot(p);
    EXPECT_EQ(Rec().draws.size(), 2u);
    EXPECT_EQ(ColoursAmong(c.m_Records), c.m_Want);
  }
  tQFModel::SetPickingMode(false);
}

TEST_F(MeshPlotInstanceCases, UVStreamsAreIgnoredOnAnUntexturedPass) {
  // Three instances with a translation and a UV offset each.
  const std::string Block = "  s32 3 3\n  s8 0 2 -128\n  u8 1\n" + Floats({0, 200, 0, 1, 200, 0, 2, 200, 0}) + "  u8 1\n" +
                            Floats({0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1.0f});
  const std::string Line = "Untextured model has been plotted with UV instancing streams\n";
  ASSERT_TRUE(LoadInstanced("i", Block));
  tWIIModel* p = Model("i");
  tWIIMaterial* pMaterial = static_cast<tWIIMaterial*>(MeshOf("i")->GetMaterial());
  ASSERT_EQ(pMaterial->GetPass(0)->GetNumTextures(), 0);
  // Untextured: drawn without a UV transform.  The development build says
  // so at every draw, and breaks the first time.
  Rec().Clear();
  MeshOf("i")->Plot(p);
  EXPECT_EQ(Rec().draws.size(), 3u);
  EXPECT_EQ(pMaterial->GetTransformUV(), nullptr);
  EXPECT_EQ(m_Asserts.Printed().find(Line) != std::string::npos, kAssertsOn) << m_Asserts.Printed();
  EXPECT_TRUE(Asserted("Untextured model has been plotted with UV instancing streams"));
  // Textured: each instance moves the texture, the last one's offset stands.
  tTEV Pass;
  Pass.AddTexture(TestBitmap_New("tex", nullptr));
  TestMaterial_SetPasses(*pMaterial, {Pass});
  m_Asserts.Clear();
  Rec().Clear();
  MeshOf("i")->Plot(p);
  EXPECT_EQ(Rec().draws.size(), 3u);
  ASSERT_NE(pMaterial->GetTransformUV(), nullptr);
  EXPECT_EQ(pMaterial->GetTransformUV()[0].TransformTranslation[0], 0.75f);
  EXPECT_EQ(pMaterial->GetTransformUV()[0].TransformTranslation[1], 1.0f);
  EXPECT_EQ(m_Asserts.Printed().find(Line), std::string::npos);
}

TEST_F(MeshPlotInstanceCases, InstancesStopAtTheBlocksCapacity) {
  const std::string Block = "  s32 3 2\n  s8 0 -128\n  u8 1\n" + Floats({0, 200, 0, 1, 200, 0, 2, 200, 0});
  ASSERT_TRUE(LoadInstanced("i", Block));
  tWIIModel* p = Model("i");
  ASSERT_EQ(p->GetInstanceCapacity(), 3);
  // Game code may write the count directly, past the block.
  p->m_MaxInstances = 9;
  Rec().Clear();
  MeshOf("i")->Plot(p);
  EXPECT_EQ(Rec().draws.size(), 3u);
  p->m_MaxInstances = 2;
  Rec().Clear();
  MeshOf("i")->Plot(p);
  EXPECT_EQ(Rec().draws.size(), 2u);
}

// --- Shadow receiving ---------------------------------------------------------------
TEST_F(MeshPlotShadowCases, EitherShadowFlagTakesNoShadowMatrices) {
  struct tCase {
    const char* m_pName;
    uint32_t m_Flags;
    bool m_bShadows;
    bool m_bPicking;
    bool m_bReceives;
  };
  const tCase Cases[] = {
      {"neither", 0, true, false, true},
      {"receives", tQFModel::RECEIVES_SHADOW, true, false, false},
      {"notshadowed", tQFModel::NOTSHADOWED, true, false, false},
      {"both", tQFModel::RECEIVES_SHADOW | tQFModel::NOTSHADOWED, true, false, false},
      {"unshadowed", 0, false, false, false},
      {"picked", 0, true, true, false},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    ASSERT_TRUE(LoadModel(c.m_pName, CaseTriangleData(), CaseTriangleMesh(), c.m_Flags));
    tWIIModel* p = Model(c.m_pName);
    ASSERT_EQ(p->GetModelFlags() & (tQFModel::RECEIVES_SHADOW | tQFModel::NOTSHADOWED), c.m_Flags);
    tQFModel::SetRenderShadows(c.m_bShadows);
    tQFModel::SetPickingMode(c.m_bPicking);
    EXPECT_EQ(tWIIModel::tMesh::ReceivesShadows(p), c.m_bReceives);
    // Drawn, a model that takes none loads no shadow texture matrix.
    Place(p, 0, 200, 0);
    Rec().Clear();
    Frame(p);
    EXPECT_EQ(Rec().draws.size(), 1u);
    if (!c.m_bReceives) {
      EXPECT_EQ(Rec().Count("GXLoadTexMtxImm"), 0u);
    }
    tQFModel::SetRenderShadows(true);
    tQFModel::SetPickingMode(false);
  }
}
