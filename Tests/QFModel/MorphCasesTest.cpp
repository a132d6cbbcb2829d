// Which morph kernel runs for each count of targets, stream type and kind
// of model, with the entries it is handed; and two delta groups morphing
// one skinned chunk.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "MorphFixture.h"

using namespace MorphFixture;

namespace {
// What one kernel call was handed.
struct tKernelCall {
  std::string m_Name;
  int32_t m_Components;
  int32_t m_Entries;
  // The entries' weights and blocks, and for a delta kernel the padding
  // entry after them.
  std::vector<float> m_Sliders;
  std::vector<const float*> m_Blocks;
};
std::vector<tKernelCall> s_KernelCalls;
void NoteKernel(const char* pName, const tData::tMorphInfo& r, int32_t Components) {
  tKernelCall c{pName, Components, r.NumTargets, {}, {}};
  const int32_t Entries = r.NumTargets + (std::strncmp(pName, "MorphKey", 8) ? 1 : 0);
  for (int32_t j = 0; j < Entries && j < tData::MAX_GROUP_TARGETS; ++j) {
    c.m_Sliders.push_back(r.Sliders[j]);
    c.m_Blocks.push_back(r.pTargets[j]);
  }
  s_KernelCalls.push_back(c);
}
struct tKernelWatching {
  tKernelWatching() {
    s_KernelCalls.clear();
    tData::SetKernelWatch(NoteKernel);
  }
  ~tKernelWatching() { tData::SetKernelWatch(nullptr); }
};

// A skinned model over the skeleton "sk" (4 bones): data chunk 1 of the
// flags given (4 delta-morphed, 2 key-framed) with two static vertices and
// the morph points of Morph (its group count first), every vertex on bone 1
// but the last on bones 0 and 2; the level's group record as given; the
// list draws every vertex.
std::string SkinnedMorphModel(const std::string& Name, int32_t Flags, int32_t MorphPoints, const std::string& Morph,
                              int32_t Groups, const std::vector<int32_t>& Record) {
  const int32_t V = 2 + MorphPoints;
  std::string Weights = "  s32 " + std::to_string(V) + "\n";
  for (int32_t i = 0; i + 1 < V; ++i) Weights += "  s32 1 1\n" + Floats({1.0f});
  Weights += "  s32 2 0 2\n" + Floats({0.5f, 0.5f});
  Mesh m = MorphFixture::MeshOver((V + 2) / 3 * 3);
  m.m_Prims = "  s32 1 " + std::to_string(m.m_TotalPoints) + "\n";
  for (int32_t k = 0; k < m.m_TotalPoints; ++k) m.m_Prims += "  u16 " + std::to_string(k < V ? k : 0) + "\n";
  if (m.m_TotalPoints % 2) m.m_Prims += "  u16 0\n";
  return Material() + Asset(Name, 5, Header(5)) + DataChunkWith(1, Flags, 2, {1}, 12, Floats({0, 0, 0}) + Floats({1, 0, 0}), Morph, 1) +
         Chunk("WGHT", 1, 1, Weights) + LODChunk(1, 10.0f, "sk", {1}, Groups, {Record}) + MeshChunk(1, m) + BoundsChunk();
}
}  // namespace

TEST_F(Morph, EachCountOfTargetsRunsItsKernelWithAPaddingEntryOnTheLastBlock) {
  // One morph point and ten targets (target t moves x by t + 1).
  std::string Records = Floats({1, 2, 3});
  std::vector<int32_t> IDs = {0};
  for (int32_t t = 0; t < 10; ++t) Records += Floats({float(t + 1), 0, 0}), IDs.push_back(t + 1);
  const std::string Group = "  s32 1\n" + MorphGroup(IDs, 1, Records);
  ASSERT_TRUE(LoadMorphModel("q", DataChunkWith(1, 4, 1, {1}, 12, Floats({100, 0, 0}), Group), 1, {{1, 1}}));
  ASSERT_TRUE(LoadMorphModel("f", DataChunkWith(1, 5, 1, {1}, 12, Floats({100, 0, 0}), Group), 1, {{1, 1}}));
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 4)));
  ASSERT_TRUE(Load(SkinnedMorphModel("i", 4, 1, Group, 1, {1, 1})));
  ASSERT_EQ(DataOf("q")->GetStreamFormat(0), GX_S16);
  ASSERT_EQ(DataOf("f")->GetStreamFormat(0), GX_F32);
  tMesh* pSkinned = static_cast<tMesh*>(Model("i")->FindChunk(1, tQFModel::tMesh::TypeID, false));
  ASSERT_TRUE(pSkinned->m_pMorphLOD && pSkinned->m_pMorphLOD->NumChunks == 1);
  const struct {
    const char* m_pModel;
    void* m_pInfo;
    const char* m_pKind;  // the kernels' last letters
  } Kinds[] = {{"q", nullptr, "Q_D"}, {"f", nullptr, "F_D"}, {"i", &pSkinned->m_pMorphLOD->Chunks[0], "Q_I"}};
  struct tCase {
    std::vector<float> m_Sliders;
    int32_t m_Entries;
    const char* m_pKernel;  // of the fixed-point kinds
  };
  const tCase Cases[] = {
      {{0.5f}, 1, "1"},
      {{0.5f, 0, 0}, 1, "1"},  // trailing zeros dropped
      {{0, 0, 0}, 1, "1"},     // one kept
      {{0, 0.5f}, 2, "2"},
      {{0.5f, 1, 0.25f}, 3, "4"},
      {{1, 1, 1, 1}, 4, "4"},
      {{1, 1, 1, 1, 1}, 5, "6"},
      {{1, 1, 1, 1, 1, 1}, 6, "6"},
      {{1, 1, 1, 1, 1, 1, 1}, 7, "8"},
      {{1, 1, 1, 1, 1, 1, 1, 1}, 8, "8"},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, "n"},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10, "n"},
  };
  const tKernelWatching Watching;
  for (const auto& k : Kinds) {
    tData* d = DataOf(k.m_pModel);
    const tData::tDeltaGroup* g = d->GetDeltaGroup(0);
    const auto* pBlocks = reinterpret_cast<const uint8_t*>(g->m_pData);
    for (const tCase& c : Cases) {
      SCOPED_TRACE(std::string(k.m_pModel) + ", " + std::to_string(c.m_Sliders.size()) + " sliders");
      std::vector<float> Sliders(10, 0.0f);
      std::copy(c.m_Sliders.begin(), c.m_Sliders.end(), Sliders.begin());
      s_KernelCalls.clear();
      d->Morph(Sliders.data(), ~0u, ~0u, 0, k.m_pInfo);
      ASSERT_EQ(s_KernelCalls.size(), 1u);
      const tKernelCall& r = s_KernelCalls[0];
      const std::string Want = std::string("Morph_") + (std::strcmp(k.m_pKind, "F_D") ? c.m_pKernel : "n") + "_" + k.m_pKind;
      EXPECT_EQ(r.m_Name, Want);
      EXPECT_EQ(r.m_Components, 3);
      ASSERT_EQ(r.m_Entries, c.m_Entries);
      // Entry j is target j's block with its slider; the one after the
      // last weighs 0 and is the group's last block.
      for (int32_t j = 0; j <= c.m_Entries; ++j) {
        const bool bPadding = j == c.m_Entries;
        EXPECT_EQ(r.m_Sliders[j], bPadding ? 0.0f : Sliders[j]) << j;
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(r.m_Blocks[j]),
                  pBlocks + static_cast<int64_t>(g->m_TargetStride) * (bPadding ? g->m_NumTargets - 1 : j + 1))
            << j;
      }
    }
  }
}

TEST_F(Morph, EachStreamRunsTheKernelOfItsFormatAndComponents) {
  // Positions with texture coordinates (16-bit, and floats in an editable
  // chunk), and with colours.
  const std::string UVBase = Floats({0, 0, 0, 0.25f, 0.5f}), UVTarget = Floats({1, 0, 0, 0.5f, 0.25f});
  const std::string UVGroup = "  s32 1\n" + MorphGroup({0, 1}, 1, UVBase + UVTarget);
  ASSERT_TRUE(LoadMorphModel("uq", DataChunkWith(1, 4, 1, {1, 4}, 20, UVBase, UVGroup), 1, {{1, 1}}, 2));
  ASSERT_TRUE(LoadMorphModel("uf", DataChunkWith(1, 5, 1, {1, 4}, 20, UVBase, UVGroup), 1, {{1, 1}}, 2));
  const std::string Base = Floats({0, 0, 0}) + "  u32 0xFF646464\n", Target = Floats({1, 0, 0}) + "  u32 0xFF6400C8\n";
  ASSERT_TRUE(LoadMorphModel("c", DataChunkWith(1, 4, 1, {1, 3}, 16, Base, "  s32 1\n" + MorphGroup({0, 1}, 1, Base + Target)), 1,
                             {{1, 1}}, 2));
  ASSERT_EQ(DataOf("uq")->GetStreamFormat(1), GX_S16);
  ASSERT_EQ(DataOf("uf")->GetStreamFormat(1), GX_F32);
  struct tCase {
    const char* m_pModel;
    bool m_bSecondOn;  // the second stream's morphing switch
    std::vector<std::pair<std::string, int32_t>> m_Want;  // kernel and components, stream by stream
    int32_t m_SecondEntries;
  };
  const tCase Cases[] = {
      {"uq", true, {{"Morph_1_Q_D", 3}, {"Morph_1_Q_D", 2}}, 1},
      {"uf", true, {{"Morph_n_F_D", 3}, {"Morph_n_F_D", 2}}, 1},
      {"uq", false, {{"Morph_1_Q_D", 3}}, 0},  // switched off: the last values stay
      {"c", true, {{"Morph_1_Q_D", 3}, {"Morph_n_F_D", 1}}, 1},
      {"c", false, {{"Morph_1_Q_D", 3}, {"Morph_n_F_D", 1}}, 0},  // back to the base colours
  };
  const tKernelWatching Watching;
  for (const tCase& c : Cases) {
    SCOPED_TRACE(std::string(c.m_pModel) + (c.m_bSecondOn ? "" : ", second stream off"));
    tData* d = DataOf(c.m_pModel);
    d->GetDeltaGroup(0)->m_bMorphing[1] = c.m_bSecondOn;
    s_KernelCalls.clear();
    const float Half1 = 0.5f;
    d->Morph(&Half1, ~0u, ~0u, 0, nullptr);
    ASSERT_EQ(s_KernelCalls.size(), c.m_Want.size());
    for (size_t k = 0; k < c.m_Want.size(); ++k) {
      EXPECT_EQ(s_KernelCalls[k].m_Name, c.m_Want[k].first) << k;
      EXPECT_EQ(s_KernelCalls[k].m_Components, c.m_Want[k].second) << k;
    }
    if (c.m_Want.size() == 2) {
      EXPECT_EQ(s_KernelCalls[1].m_Entries, c.m_SecondEntries);
    }
  }
}

TEST_F(Morph, KeyFramesRunTheKeyKernelOfTheirStreamAndModel) {
  // Keys 0, 1 and 2 of one morph point.
  const std::string Keys = "  s32 1\n" + MorphGroup({0, 1, 2}, 1, Floats({0, 0, 0}) + Floats({1, 1, 1}) + Floats({2, 2, 2}));
  ASSERT_TRUE(LoadMorphModel("kq", DataChunkWith(1, 2, 1, {1}, 12, Floats({12, 0, 0}), Keys), 1, {{1, 1}}));
  ASSERT_TRUE(LoadMorphModel("kf", DataChunkWith(1, 3, 1, {1}, 12, Floats({12, 0, 0}), Keys), 1, {{1, 1}}));
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 4)));
  ASSERT_TRUE(Load(SkinnedMorphModel("ki", 2, 1, Keys, 1, {1, 1})));
  tMesh* pSkinned = static_cast<tMesh*>(Model("ki")->FindChunk(1, tQFModel::tMesh::TypeID, false));
  ASSERT_TRUE(pSkinned->m_pMorphLOD && pSkinned->m_pMorphLOD->NumChunks == 1);
  const struct {
    const char* m_pModel;
    void* m_pInfo;
    const char* m_pKernel;
  } Kinds[] = {{"kq", nullptr, "MorphKey_Q_D"}, {"kf", nullptr, "MorphKey_F_D"}, {"ki", &pSkinned->m_pMorphLOD->Chunks[0], "MorphKey_Q_I"}};
  const tKernelWatching Watching;
  for (const auto& k : Kinds) {
    SCOPED_TRACE(k.m_pModel);
    tData* d = DataOf(k.m_pModel);
    const tData::tDeltaGroup* g = d->GetDeltaGroup(0);
    s_KernelCalls.clear();
    d->KeyFrameMorph(2, 1, 0.25f, 0, k.m_pInfo);
    ASSERT_EQ(s_KernelCalls.size(), 1u);
    EXPECT_EQ(s_KernelCalls[0].m_Name, k.m_pKernel);
    EXPECT_EQ(s_KernelCalls[0].m_Components, 3);
    // Key 1 first with B's weight, then key 2 with A's.
    ASSERT_EQ(s_KernelCalls[0].m_Entries, 2);
    EXPECT_EQ(s_KernelCalls[0].m_Sliders[0], 0.25f);
    EXPECT_EQ(s_KernelCalls[0].m_Sliders[1], 0.75f);
    const auto* pBlocks = reinterpret_cast<const uint8_t*>(g->m_pData);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s_KernelCalls[0].m_Blocks[0]), pBlocks + g->m_TargetStride);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s_KernelCalls[0].m_Blocks[1]), pBlocks + 2 * g->m_TargetStride);
  }
}

TEST_F(Morph, TwoGroupsMorphOneSkinnedChunkEachOverItsOwnPoints) {
  // Morph points 0 and 1, one a group: group 0's target moves point 0
  // from (1, 1, 1) by (1, 0, 0), group 1's point 1 from (2, 2, 2) by (0, 1, 0).
  const std::string Groups = "  s32 2\n" + MorphGroup({0, 1}, 1, Floats({1, 1, 1}) + Floats({1, 0, 0})) +
                             MorphGroup({0, 2}, 1, Floats({2, 2, 2}) + Floats({0, 1, 0}));
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 4)));
  struct tCase {
    const char* m_pWhat;
    int32_t m_Groups;
    std::vector<int32_t> m_Record;
    float m_Want[2][3];  // morph points 0 and 1 after sliders (1, 1)
  };
  const tCase Cases[] = {
      {"both groups", 2, {1, 1, 1}, {{2, 1, 1}, {2, 3, 2}}},
      {"group 0's range above its points", 2, {1, 5, 1}, {{2, 1, 1}, {2, 2, 2}}},  // group 1 starts past the points
      {"one group in the level", 1, {1, 1}, {{2, 1, 1}, {2, 2, 2}}},
  };
  int32_t Index = 0;
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    const std::string Name = "g" + std::to_string(Index++);
    ASSERT_TRUE(Load(SkinnedMorphModel(Name, 4, 2, Groups, c.m_Groups, c.m_Record)));
    tWIIModel* p = Model(Name.c_str());
    ASSERT_TRUE(p->FlagIsSet(tWIIModel::SKIN));
    tMesh* m = static_cast<tMesh*>(p->FindChunk(1, tQFModel::tMesh::TypeID, false));
    ASSERT_TRUE(m->GetSkinData() && m->m_pMorphLOD);
    const tMesh::tMorphLOD::tChunkInfo& r = m->m_pMorphLOD->Chunks[0];
    // Morph point 0 on one bone, point 1 on two: one input vertex each.
    ASSERT_EQ(r.NumIndices, 3);
    ASSERT_EQ(r.NumPointers, 2);
    const float Sliders[2] = {1.0f, 1.0f};
    p->Morph(Sliders);
    p->ApplyMorph(0);
    for (int32_t j = 0; j < 2; ++j) {
      ASSERT_EQ(r.pIndices[j + 1] - r.pIndices[j], 1);
      const WIISkin::tSKIVertex* v = r.ppPoints[r.pIndices[j]];
      ASSERT_NE(v, nullptr);
      const int16_t Got[3] = {v->X, v->Y, v->Z};
      for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(Got[k], WIISkin::QuantiseS16(c.m_Want[j][k], r.Precision)) << j << ", " << k;
    }
  }
}
