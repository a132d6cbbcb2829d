// Morphing of console vertex data: delta groups driven by sliders and key
// frames, in models loaded from astpack descriptions, read back from the
// stream arrays and from a skinned mesh's skin inputs.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "QF3D/TEV.h"
#include "QFModel/WIISkin.h"
#include "Support/GXTestSupport.h"
#include "Support/TestMaterials.h"
#include "XQMem/XQMem.h"

#include "MorphFixture.h"

using namespace MorphFixture;

TEST_F(Morph, DeltaTargetsAreAddedByTheirSliders) {
  // Static vertex (100, 0, 0) holds the stream to 8 fractional bits; the
  // morph point's base is (1, 2, 3) and target k adds 2^k along x and k
  // along z.
  std::string Records = Floats({1, 2, 3});
  for (int32_t t = 0; t < 10; ++t) Records += Floats({float(1 << t) / 64.0f, 0.0f, float(t) / 8.0f});
  std::vector<int32_t> IDs = {0};
  for (int32_t t = 1; t <= 10; ++t) IDs.push_back(t);
  ASSERT_TRUE(LoadMorphModel("d", DataChunkWith(1, 4, 1, {1}, 12, Floats({100, 0, 0}), "  s32 1\n" + MorphGroup(IDs, 1, Records)),
                             1, {{1, 1}}));
  tWIIModel* p = Model("d");
  ASSERT_EQ(p->GetNumMorphTargets(), 10);
  ASSERT_EQ(DataOf("d")->GetStreamPrecision(0), 8);
  struct tCase {
    std::vector<float> m_Sliders;
  };
  const tCase Cases[] = {
      {{0.5f}},                                   // one entry and the padding
      {{0.5f, 0, 0}},                             // trailing zeros dropped
      {{0.5f, 1.0f, 0.25f}},                      // three: the 4-target kernel
      {{1, 1, 1, 1, 1, 0.5f}},                    // six
      {{1, 1, 1, 1, 1, 1, 1, 0.5f}},              // eight
      {{1, 0.5f, 1, 0.5f, 1, 0.5f, 1, 0.5f, 1, 0.25f}},  // ten: the general kernel
      {{0, 0, 0}},                                // back to the base
  };
  for (const tCase& c : Cases) {
    std::vector<float> Sliders(10, 0.0f);
    std::copy(c.m_Sliders.begin(), c.m_Sliders.end(), Sliders.begin());
    p->Morph(Sliders.data());
    p->ApplyMorph(0);
    float Want[3] = {1, 2, 3};
    for (int32_t t = 0; t < 10; ++t) Want[0] += Sliders[t] * float(1 << t) / 64.0f, Want[2] += Sliders[t] * float(t) / 8.0f;
    const uint8_t* e = Element("d", 0, 1);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(Half(e, k), static_cast<int16_t>(std::lround(Want[k] * 256.0f))) << k;
  }
  // The case: base (1, 2, 3) and (2, 0, 0) at 0.5 is (512, 512, 768).
  ASSERT_TRUE(LoadMorphModel("e", DataChunkWith(1, 4, 1, {1}, 12, Floats({100, 0, 0}),
                                                "  s32 1\n" + MorphGroup({0, 1}, 1, Floats({1, 2, 3}) + Floats({2, 0, 0}))),
                             1, {{1, 1}}));
  const float Half1[1] = {0.5f};
  Model("e")->Morph(Half1);
  Model("e")->ApplyMorph(0);
  const uint8_t* e = Element("e", 0, 1);
  EXPECT_EQ(Half(e, 0), 512);
  EXPECT_EQ(Half(e, 1), 512);
  EXPECT_EQ(Half(e, 2), 768);
}

TEST_F(Morph, ColoursStepTowardsEachTargetAndSaturate) {
  // Positions and a colour stream; the colour word holds red in its low byte.
  const std::string Base = Floats({0, 0, 0}) + "  u32 0xFF646464\n";
  const std::string Target = Floats({0, 0, 0}) + "  u32 0xFF6400C8\n";
  ASSERT_TRUE(LoadMorphModel("c", DataChunkWith(1, 4, 1, {1, 3}, 16, Base, "  s32 1\n" + MorphGroup({0, 1}, 1, Base + Target)), 1,
                             {{1, 1}}, 2));
  tWIIModel* p = Model("c");
  struct tCase {
    float m_Slider;
    uint8_t m_Want[4];
  };
  const tCase Cases[] = {{0.5f, {150, 50, 100, 255}}, {1.5f, {250, 0, 100, 255}}, {1.0f, {200, 0, 100, 255}}, {0.0f, {100, 100, 100, 255}}};
  for (const tCase& c : Cases) {
    p->Morph(&c.m_Slider);
    p->ApplyMorph(0);
    EXPECT_EQ(std::memcmp(Element("c", 1, 1), c.m_Want, 4), 0) << c.m_Slider;
  }
  // Switched off, the colour goes back to its base at the next morph; a
  // position stream switched off keeps what it had.
  const float One = 1.0f;
  p->Morph(&One);
  p->ApplyMorph(0);
  DataOf("c")->GetDeltaGroup(0)->m_bMorphing[1] = false;
  const float Half = 0.5f;
  p->Morph(&Half);
  p->ApplyMorph(0);
  const uint8_t Base4[4] = {100, 100, 100, 255};
  EXPECT_EQ(std::memcmp(Element("c", 1, 1), Base4, 4), 0);
}

TEST_F(Morph, FloatAndTwoComponentStreamsAndStreamsSwitchedOff) {
  // An editable chunk keeps floats; texture coordinates have two components.
  const std::string Base = Floats({1, 2, 3, 0.25f, 0.5f});
  const std::string Delta = Floats({2, 0, -1, 0.5f, -0.25f});
  ASSERT_TRUE(LoadMorphModel("f", DataChunkWith(1, 5, 1, {1, 4}, 20, Base, "  s32 1\n" + MorphGroup({0, 1}, 1, Base + Delta)), 1,
                             {{1, 1}}, 2));
  ASSERT_EQ(DataOf("f")->GetStreamFormat(0), GX_F32);
  tWIIModel* p = Model("f");
  const float Half = 0.5f;
  p->Morph(&Half);
  p->ApplyMorph(0);
  EXPECT_FLOAT_EQ(Float(Element("f", 0, 1), 0), 2.0f);
  EXPECT_FLOAT_EQ(Float(Element("f", 0, 1), 2), 2.5f);
  EXPECT_FLOAT_EQ(Float(Element("f", 1, 1), 0), 0.5f);
  EXPECT_FLOAT_EQ(Float(Element("f", 1, 1), 1), 0.375f);
  // Positions switched off keep their last values.
  DataOf("f")->GetDeltaGroup(0)->m_bMorphing[0] = false;
  const float One = 1.0f;
  p->Morph(&One);
  p->ApplyMorph(0);
  EXPECT_FLOAT_EQ(Float(Element("f", 0, 1), 0), 2.0f);
  EXPECT_FLOAT_EQ(Float(Element("f", 1, 1), 0), 0.75f);
  // A group none of whose targets changed is not touched.
  std::memset(Element("f", 1, 1), 0, 8);
  DataOf("f")->Morph(&One, 0u, 1u, 0, nullptr);
  EXPECT_EQ(Float(Element("f", 1, 1), 0), 0.0f);
}

TEST_F(Morph, RangesAreHeldToTheirGroupsAndTheLevelsGroupCount) {
  // Two groups of one point each; target 0 moves group 0's point, target 1
  // group 1's.
  const std::string Data = DataChunkWith(
      1, 4, 1, {1}, 12, Floats({100, 0, 0}),
      "  s32 2\n" + MorphGroup({0, 1}, 1, Floats({1, 1, 1}) + Floats({1, 0, 0})) + MorphGroup({0, 2}, 1, Floats({2, 2, 2}) + Floats({0, 1, 0})));
  struct tCase {
    const char* m_pWhat;
    int32_t m_Groups;
    std::vector<int32_t> m_Record;
    float m_Want1X, m_Want2Y;  // morph points 0 and 1 after sliders (1, 1)
  };
  const tCase Cases[] = {
      {"both groups", 2, {1, 1, 1}, 2.0f, 3.0f},
      {"a range above the group's points", 2, {1, 5, 1}, 2.0f, 2.0f},  // group 1 starts past the points
      {"one group in the level", 1, {1, 1}, 2.0f, 2.0f},
      {"ranges of zero", 2, {1, 0, 0}, 1.0f, 2.0f},
  };
  int32_t Index = 0;
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    const std::string Name = "r" + std::to_string(Index++);
    ASSERT_TRUE(LoadMorphModel(Name, Data, c.m_Groups, {c.m_Record}));
    tWIIModel* p = Model(Name.c_str());
    const float Sliders[2] = {1.0f, 1.0f};
    p->Morph(Sliders);
    p->ApplyMorph(0);
    EXPECT_EQ(Half(Element(Name.c_str(), 0, 1), 0), static_cast<int16_t>(c.m_Want1X * 256));
    EXPECT_EQ(Half(Element(Name.c_str(), 0, 2), 1), static_cast<int16_t>(c.m_Want2Y * 256));
  }
}

TEST_F(Morph, KeyFramesWeighAByOneMinusTAndBByT) {
  // Keys 0, 1, 2, 3 and 5 (key 4 has no block): key k is (k, 2k, −k).
  std::string Keys;
  for (int32_t k : {0, 1, 2, 3, 5}) Keys += Floats({float(k), 2.0f * k, -float(k)});
  ASSERT_TRUE(LoadMorphModel("k", DataChunkWith(1, 2, 1, {1}, 12, Floats({12, 0, 0}), "  s32 1\n" + MorphGroup({0, 1, 2, 3, 5}, 1, Keys)),
                             1, {{1, 1}}));
  tWIIModel* p = Model("k");
  const int32_t Precision = DataOf("k")->GetStreamPrecision(0);
  struct tCase {
    int32_t m_A, m_B;
    float m_T;
    float m_Want;  // the key number the result equals (x)
  };
  const tCase Cases[] = {
      {2, 2, 0.0f, 2.0f},                  // A = B: that key for every t
      {2, 2, 0.75f, 2.0f},
      {3, 1, 0.25f, 0.75f * 3 + 0.25f},    // A by 0.75, B by 0.25
      {1, 3, 0.25f, 0.75f * 1 + 0.25f * 3},
      {4, 3, 0.5f, 0.5f * 3},              // key 4's bit is clear: key 0 stands in
      {33, 5, 0.25f, 0.25f * 5},           // outside 0 … 32
      {-1, 1, 0.5f, 0.5f},
      {-1, 33, 0.5f, 0.0f},                // neither: key 0
      {0, 5, 1.0f, 5.0f},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(std::to_string(c.m_A) + ", " + std::to_string(c.m_B) + " at " + std::to_string(c.m_T));
    p->KeyFrameMorph(c.m_A, c.m_B, c.m_T);
    p->ApplyKeyFrameMorph(0);
    const uint8_t* e = Element("k", 0, 1);
    EXPECT_EQ(Half(e, 0), static_cast<int16_t>(std::lround(std::ldexp(c.m_Want, Precision))));
    EXPECT_EQ(Half(e, 1), static_cast<int16_t>(std::lround(std::ldexp(2.0f * c.m_Want, Precision))));
    EXPECT_EQ(Half(e, 2), static_cast<int16_t>(std::lround(std::ldexp(-c.m_Want, Precision))));
  }
}

TEST_F(Morph, KeyFrameColoursSaturateAndKeepAlpha) {
  const std::string Key0 = Floats({0, 0, 0}) + "  u32 0xFF0080F0\n";  // (240, 128, 0, 255)
  const std::string Key1 = Floats({0, 0, 0}) + "  u32 0x0AFF8010\n";  // (16, 128, 255, 10)
  ASSERT_TRUE(LoadMorphModel("kc", DataChunkWith(1, 2, 1, {1, 3}, 16, Key0, "  s32 1\n" + MorphGroup({0, 1}, 1, Key0 + Key1)), 1,
                             {{1, 1}}, 2));
  tWIIModel* p = Model("kc");
  p->KeyFrameMorph(0, 1, 1.5f);  // key 0 by −0.5, key 1 by 1.5
  p->ApplyKeyFrameMorph(0);
  const uint8_t Want[4] = {0, 128, 255, 255};
  EXPECT_EQ(std::memcmp(Element("kc", 1, 1), Want, 4), 0);
  // A delta chunk is not key-framed: left alone, with the report.
  ASSERT_TRUE(LoadMorphModel("d", DataChunkWith(1, 4, 1, {1}, 12, Floats({1, 0, 0}), "  s32 1\n" + MorphGroup({0, 1}, 1, Floats({1, 1, 1}) + Floats({1, 0, 0}))),
                             1, {{1, 1}}));
  std::vector<uint8_t> Before(Element("d", 0, 1), Element("d", 0, 1) + 6);
  DataOf("d")->KeyFrameMorph(0, 1, 0.5f, 0, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(Element("d", 0, 1), Element("d", 0, 1) + 6), Before);
  EXPECT_TRUE(Asserted("Key-frame morphing an object with no key-frame data is not recommended"));
}

TEST_F(Morph, ASkinnedMorphPointReachesEveryInputVertexItLandsIn) {
  // Vertex 2 is the morph point, on four bones: an SK2 list and two
  // accumulate lists hold it.
  const std::string Weights = Chunk("WGHT", 1, 1, "  s32 3\n  s32 1 0\n" + Floats({1.0f}) + "  s32 1 1\n" + Floats({1.0f}) +
                                                       "  s32 4 0 1 2 3\n" + Floats({0.1f, 0.2f, 0.3f, 0.4f}));
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 4)));
  auto Describe = [&](const std::string& Name, const std::string& Morph) {
    Mesh m = MeshOver(3);
    m.m_Prims = Triangles(3);
    return Material() + Asset(Name, 5, Header(5)) + DataChunkWith(1, 4, 2, {1}, 12, Floats({0, 0, 0}) + Floats({1, 0, 0}), Morph, 1) +
           Weights + LODChunk(1, 10.0f, "sk", {1}, 1, {{1, 1}}) + MeshChunk(1, m) + BoundsChunk();
  };
  ASSERT_TRUE(Load(Describe("m", "  s32 1\n" + MorphGroup({0, 1}, 1, Floats({1, 1, 1}) + Floats({1, 0, 0})))));
  // The same mesh whose morph point rests where the morph takes it.
  ASSERT_TRUE(Load(Describe("r", "  s32 1\n" + MorphGroup({0, 1}, 1, Floats({1.5f, 1, 1}) + Floats({0, 0, 0})))));
  tWIIModel* p = Model("m");
  tWIIModel* r = Model("r");
  ASSERT_TRUE(p->FlagIsSet(tWIIModel::SKIN));
  tMesh* pMesh = static_cast<tMesh*>(p->FindChunk(1, tQFModel::tMesh::TypeID, false));
  tMesh* pRest = static_cast<tMesh*>(r->FindChunk(1, tQFModel::tMesh::TypeID, false));
  ASSERT_NE(pMesh->m_pMorphLOD, nullptr);
  ASSERT_EQ(pMesh->m_pMorphLOD->NumChunks, 1);
  const tMesh::tMorphLOD::tChunkInfo& rInfo = pMesh->m_pMorphLOD->Chunks[0];
  ASSERT_EQ(rInfo.NumIndices, 2);
  ASSERT_EQ(rInfo.NumPointers, 3);
  const float Half = 0.5f;
  p->Morph(&Half);
  p->ApplyMorph(0);
  for (int32_t v = 0; v < 3; ++v) {
    ASSERT_NE(rInfo.ppPoints[v], nullptr);
    EXPECT_EQ(rInfo.ppPoints[v]->X, WIISkin::QuantiseS16(1.5f, rInfo.Precision)) << v;
    EXPECT_EQ(rInfo.ppPoints[v]->Y, WIISkin::QuantiseS16(1.0f, rInfo.Precision)) << v;
  }
  // Skinned with the same matrices, the morphed mesh and the one at rest
  // there give the same output.
  for (tWIIModel* q : {p, r}) {
    msmatrix* s = q->GetMatrixStack();
    for (int32_t b = 0; b < 4; ++b) QFMatrix_CreateIT(&s[b], 1.0f + b, 20.0f, 2.0f * b);
    q->Process(&m_Camera, QFCULL_ONSCREEN);
    ClearQueue();
    static_cast<tMesh*>(q->FindChunk(1, tQFModel::tMesh::TypeID, false))->UpdateSkinnedVertices(q);
  }
  const int32_t n = pMesh->GetSkinData()->GetNumVertices();
  ASSERT_EQ(n, pRest->GetSkinData()->GetNumVertices());
  // The outputs of every list (the padding between lists holds whatever a
  // block store brought).
  const WIISkin::tSKNHeader* pSkin = pMesh->GetSkinData();
  auto Same = [&](uint32_t OutputBase, int32_t Count) {
    const size_t First = OutputBase / sizeof(WIISkin::tSKOVertex);
    return std::memcmp(pMesh->m_pSkinVB + First, pRest->m_pSkinVB + First, Count * sizeof(WIISkin::tSKOVertex)) == 0;
  };
  for (int32_t l = 0; l < pSkin->GetNumSK1List(); ++l)
    EXPECT_TRUE(Same(pSkin->GetSK1List(l)->OutputBase, pSkin->GetSK1List(l)->NumVertices)) << l;
  ASSERT_EQ(pSkin->GetNumSK2List(), 1);
  EXPECT_TRUE(Same(pSkin->GetSK2List(0)->OutputBase, pSkin->GetSK2List(0)->NumVertices));
}

TEST_F(Morph, SkinnedMorphingFramesClaimNothingAfterTheFirst) {
  // A skinned, delta-morphed model posed, morphed and drawn 600 frames:
  // after the first, nothing is claimed or released.
  const std::string Weights = Chunk("WGHT", 1, 1, "  s32 3\n  s32 1 0\n" + Floats({1.0f}) + "  s32 2 0 1\n" + Floats({0.5f, 0.5f}) +
                                                       "  s32 3 1 2 3\n" + Floats({0.2f, 0.3f, 0.5f}));
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 4)));
  Mesh m = MeshOver(3);
  m.m_Prims = Triangles(3);
  ASSERT_TRUE(Load(Material() + Asset("b", 5, Header(5)) +
                   DataChunkWith(1, 4, 2, {1}, 12, Floats({0, 0, 0}) + Floats({1, 0, 0}),
                                 "  s32 1\n" + MorphGroup({0, 1, 2}, 1, Floats({1, 1, 1}) + Floats({1, 0, 0}) + Floats({0, 0, 1})), 1) +
                   Weights + LODChunk(1, 10.0f, "sk", {1}, 1, {{1, 1}}) + MeshChunk(1, m) + BoundsChunk()));
  tWIIModel* p = Model("b");
  ASSERT_EQ(p->GetNumMorphTargets(), 2);
  auto Frame = [&](int32_t i) {
    msmatrix* s = p->GetMatrixStack();
    for (int32_t b = 0; b < 4; ++b) QFMatrix_CreateIT(&s[b], 1.0f + b + 0.01f * (i % 50), 200.0f, 0.5f * b);
    const float Sliders[2] = {static_cast<float>(i % 11) / 10.0f, static_cast<float>(i % 7) / 6.0f};
    p->Morph(Sliders);
    const tQFCullResult r = p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    if (r != QFCULL_CULLED) p->Process(&m_Camera, r);
    tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  };
  Frame(0);
  const int32_t Before = tXQMem::UsedMem(XQMEM_NORMAL, true);
  m_GX.Recording().Clear();
  for (int32_t i = 1; i <= 600; ++i) Frame(i);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Before);
  EXPECT_EQ(m_GX.Recording().draws.size(), 600u);
}
