// Skin building's output arrays as the mesh declares them, the values a
// skin block holds against its sources, and skinned meshes that cannot be
// skinned for want of memory or of 16-bit room, drawn on the recording back
// end.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "SkinFixture.h"
#include "Support/HeapHelpers.h"

using namespace SkinFixture;

namespace {
using tBoneWeights = std::vector<std::pair<int32_t, float>>;

// A skinned model "Name" on the skeleton Skel: one vertex a position (and
// the normal (0, 0, 1) when bNormals), its bones as given, drawn as one
// triangle list of every vertex in order (the last repeated to a multiple
// of three); the data chunk's flags as given (1: editable).
std::string SkinCaseModel(const std::string& Name, const std::string& Skel, const std::vector<std::array<float, 3>>& Positions,
                          bool bNormals, const std::vector<tBoneWeights>& Weights, int32_t DataFlags = 0) {
  const int32_t n = static_cast<int32_t>(Positions.size());
  const int32_t Streams = bNormals ? 2 : 1;
  std::string Records;
  for (const auto& p : Positions)
    Records += bNormals ? Floats({p[0], p[1], p[2], 0.0f, 0.0f, 1.0f}) : Floats({p[0], p[1], p[2]});
  const int32_t Drawn = (n + 2) / 3 * 3;
  std::string Prims = "  s32 1 " + std::to_string(Drawn) + "\n";
  for (int32_t k = 0; k < Drawn; ++k)
    for (int32_t s = 0; s < Streams; ++s) Prims += "  u16 " + std::to_string(k < n ? k : n - 1) + "\n";
  if ((Streams * Drawn * 2) % 4) Prims += "  u16 0\n";
  Mesh m;
  for (int32_t s = 0; s < Streams; ++s) m.m_Data.push_back({1, 0, 2, 8});
  m.m_TotalPoints = Drawn;
  m.m_Prims = Prims;
  const std::vector<int32_t> Kinds = bNormals ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{1};
  return Material() + Asset(Name, 5, Header(5)) +
         DataChunkWith(1, DataFlags, n, Kinds, bNormals ? 24 : 12, Records, "  s32 0\n", 1) + SkinFixture::WeightChunk(Weights) +
         LODChunk(1, 10.0f, Skel, {1}) + MeshChunk(1, m) + BoundsChunk({-1, -1, -1, 1, 1, 1}, {0, 0, 0, 100.0f});
}

// Count vertices in a row on a skeleton of Bones bones, each a list of its
// own: first one on each bone, then one on each pair of bones ((0, 1), (0,
// 2) ... (1, 2) ...) half and half.  Each list takes eight output vertices
// with its padding.
void ListPerVertex(int32_t Count, int32_t Bones, std::vector<std::array<float, 3>>* pPositions,
                   std::vector<tBoneWeights>* pWeights) {
  auto Add = [&](tBoneWeights Weights) {
    if (static_cast<int32_t>(pWeights->size()) == Count) return;
    pPositions->push_back({0.001f * static_cast<float>(pWeights->size()), 0.0f, 0.0f});
    pWeights->push_back(std::move(Weights));
  };
  for (int32_t b = 0; b < Bones; ++b) Add({{b, 1.0f}});
  for (int32_t a = 0; a < Bones; ++a)
    for (int32_t b = a + 1; b < Bones; ++b) Add({{a, 0.5f}, {b, 0.5f}});
}

// Attempt's answer when it runs with only Room bytes free in the heap (the
// rest claimed until it returns).
template <class tAttempt>
auto WithRoom(int32_t Room, tAttempt Attempt) {
  void* pRoom = tXQMem::Claim(Room > 0 ? Room : 1, XQMEM_NORMAL, __LINE__, "room");
  HeapExhauster Full(XQMEM_NORMAL);
  tXQMem::Release(pRoom);
  return Attempt();
}

// The least room (within 64 bytes, up to 16 MiB) in which Succeeds(Room)
// holds, found by halving.
template <class tSucceeds>
int32_t LeastRoom(tSucceeds Succeeds) {
  int32_t Low = 0, High = 16 << 20;
  if (!Succeeds(High)) return -1;
  while (High - Low > 64) {
    const int32_t Mid = Low + (High - Low) / 2;
    (Succeeds(Mid) ? High : Low) = Mid;
  }
  return High;
}

// The stride and element count of the format list's array command for
// Attr at Base; false when the list has none.
bool ArrayOf(const GDLObj& rList, int32_t Attr, const void* pBase, uint32_t* pStride, uint32_t* pCount) {
  uint8_t Head[10] = {GD_CMD_ARRAY, static_cast<uint8_t>(Attr)};
  const uint64_t Base = reinterpret_cast<uintptr_t>(pBase);
  for (int32_t i = 0; i < 8; ++i) Head[2 + i] = static_cast<uint8_t>(Base >> (56 - 8 * i));
  auto BE32 = [](const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; };
  for (uint32_t i = 0; i + 18 <= rList.length; ++i)
    if (std::memcmp(rList.start + i, Head, sizeof(Head)) == 0) {
      *pStride = BE32(rList.start + i + 10);
      *pCount = BE32(rList.start + i + 14);
      return true;
    }
  return false;
}
}  // namespace

// --- The output buffer as the mesh's arrays ---------------------------------------
TEST_F(SkinVertsDrawing, TheOutputBufferIsThePositionAndNormalArraysOfTheMeshAndItsCopies) {
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 4)));
  const std::vector<tBoneWeights> Weights = {{{0, 1.0f}}, {{1, 1.0f}}, {{0, 0.5f}, {1, 0.5f}}, {{2, 1.0f}},
                                             {{0, 0.2f}, {1, 0.3f}, {2, 0.5f}}};
  const std::vector<std::array<float, 3>> Positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}};
  for (bool bNormals : {false, true}) {
    SCOPED_TRACE(bNormals ? "with normals" : "positions only");
    const std::string Name = bNormals ? "lit" : "flat";
    // Editable vertices: a copy that modifies them has meshes of its own.
    ASSERT_TRUE(Load(SkinCaseModel(Name, "sk", Positions, bNormals, Weights, 1)));
    tWIIModel* p = Model(Name.c_str());
    tQFModel* pCopy = tQFAssetPool::Reference<tQFModel>(nullptr, *p, tQFModel::MODIFY_VERTS);
    ASSERT_NE(pCopy, nullptr);
    for (tQFModel* q : {static_cast<tQFModel*>(p), pCopy}) {
      SCOPED_TRACE(q == p ? "the model" : "its copy with vertices of its own");
      tMesh* m = static_cast<tMesh*>(q->GetLOD(0)->GetMesh(0));
      ASSERT_TRUE(m && m->GetSkinData() && m->m_pSkinVB);
      const int32_t n = m->GetSkinData()->GetNumVertices();
      EXPECT_EQ(n % 8, 0);
      const uint8_t* pVB = reinterpret_cast<const uint8_t*>(m->m_pSkinVB);
      // Positions as floats from byte 0 and normals as 16-bit values with 14
      // fractional bits from byte 12 of every 20-byte output vertex.
      const struct {
        int32_t m_Slot, m_Attr, m_Offset;
        GXCompType m_Format;
        int32_t m_Precision;
      } Slots[] = {{tMesh::SLOT_POS, GX_VA_POS, 0, GX_F32, 0}, {tMesh::SLOT_NRM, GX_VA_NRM, 12, GX_S16, 14}};
      m->BuildFormatDL();
      for (const auto& s : Slots) {
        SCOPED_TRACE(s.m_Slot);
        EXPECT_EQ(m->m_pAttrib[s.m_Slot], pVB + s.m_Offset);
        EXPECT_EQ(m->m_AttribStride[s.m_Slot], 20);
        EXPECT_EQ(m->m_AttribFormat[s.m_Slot], s.m_Format);
        EXPECT_EQ(m->m_Precisions[s.m_Slot], s.m_Precision);
        EXPECT_EQ(m->m_nVertices[s.m_Slot], n);
        // The format list declares the slots the list draws with that
        // place, stride and count.
        if (s.m_Slot == tMesh::SLOT_NRM && !bNormals) continue;
        uint32_t Stride = 0, Count = 0;
        ASSERT_TRUE(ArrayOf(m->GetFormatDL(), s.m_Attr, pVB + s.m_Offset, &Stride, &Count));
        EXPECT_EQ(Stride, 20u);
        EXPECT_EQ(Count, static_cast<uint32_t>(n));
      }
      // Every index the list draws lies below that count.
      const GDLObj& rList = m->GetDisplayList();
      const uint32_t Record = bNormals ? 4 : 2;
      uint32_t Indices = 0;
      for (uint32_t At = 0; At + 3 <= rList.length;) {
        const uint8_t Command = rList.start[At++];
        if (Command != 0x90 && Command != 0x98) continue;
        const uint32_t Count = (uint32_t(rList.start[At]) << 8) | rList.start[At + 1];
        At += 2;
        for (uint32_t v = 0; v < Count; ++v, At += Record)
          for (uint32_t h = 0; h < Record; h += 2, ++Indices)
            EXPECT_LT((rList.start[At + h] << 8) | rList.start[At + h + 1], n);
      }
      EXPECT_EQ(Indices, (bNormals ? 2u : 1u) * 6u);
    }
    // The copy skins into its own buffer.
    EXPECT_NE(static_cast<tMesh*>(pCopy->GetLOD(0)->GetMesh(0))->m_pSkinVB, MeshOf(Name.c_str())->m_pSkinVB);
    pCopy->Release();
  }
}

// --- What the skin block holds ------------------------------------------------------
TEST_F(SkinVerts, TheBlockHoldsItsSourcesWithinAStepAndIsSkinnedFromWhatItHolds) {
  std::mt19937 Random(5454);
  SynthMesh m;
  AddRandomVertices(m, Random, 2000, 40);
  BuiltSkin s;
  Build(m, s);
  ASSERT_TRUE(s.m_bBuilt);
  // Per output number: the input records that move it, and each bone's
  // weight (14 fractional bits), gathered from the lists.
  struct tHeld {
    std::vector<const tSKIVertex*> m_Inputs;
    std::vector<std::pair<int32_t, int16_t>> m_Weights;
  };
  std::vector<tHeld> Held(static_cast<size_t>(s->GetNumVertices()));
  for (int32_t l = 0; l < s->GetNumSK1List(); ++l) {
    const tSK1List* p = s->GetSK1List(l);
    const auto* pIn = reinterpret_cast<const tSKIVertex*>(p->pVertices + p->IVertexOffset);
    for (int32_t k = 0; k < p->NumVertices; ++k) {
      tHeld& h = Held.at(p->OutputBase / 20 + k);
      h.m_Inputs.push_back(pIn + k);
      h.m_Weights.push_back({p->Bone, int16_t(1 << 14)});
    }
  }
  for (int32_t l = 0; l < s->GetNumSK2List(); ++l) {
    const tSK2List* p = s->GetSK2List(l);
    const auto* pIn = reinterpret_cast<const tSKIVertex*>(p->pVertices + p->IVertexOffset);
    const auto* pW = reinterpret_cast<const int16_t*>(p->pWeights + p->WeightOffset);
    for (int32_t k = 0; k < p->NumVertices; ++k) {
      tHeld& h = Held.at(p->OutputBase / 20 + k);
      h.m_Inputs.push_back(pIn + k);
      h.m_Weights.push_back({p->Bone1, pW[2 * k]});
      h.m_Weights.push_back({p->Bone2, pW[2 * k + 1]});
    }
  }
  for (int32_t l = 0; l < s->GetNumSKAcc1List(); ++l) {
    const tSKAccList* p = s->GetSKAcc1List(l);
    const auto* pIn = reinterpret_cast<const tSKIVertex*>(p->pVertices + p->IVertexOffset);
    const auto* pW = reinterpret_cast<const int16_t*>(p->pWeights + p->WeightOffset);
    const auto* pOut = reinterpret_cast<const uint16_t*>(p->pIndices + p->IndexOffset);
    for (int32_t k = 0; k < p->NumVertices; ++k) {
      tHeld& h = Held.at(pOut[k]);
      h.m_Inputs.push_back(pIn + k);
      h.m_Weights.push_back({p->Bone1, pW[k]});
    }
  }
  std::vector<std::array<float, 12>> Stack;
  for (int32_t b = 0; b < 40; ++b) Stack.push_back(Rigid(Random));
  s->SkinVerts(s.m_Out.m_pVB, Stack[0].data(), 40);
  const int32_t Shift = s->GetPositionShift();
  const double PositionStep = std::ldexp(1.0, -(Shift + 1)), UnitStep = std::ldexp(1.0, -15);
  for (int32_t i = 0; i < 2000; ++i) {
    SCOPED_TRACE(i);
    const SynthMesh::tVertex& v = m.m_Verts[i];
    const tHeld& h = Held.at(m.OutputOf(i));
    // One input record per list the vertex lands in, each a copy of its
    // position and normal within half a step.
    const size_t Bones = v.m_Bones.size();
    ASSERT_EQ(h.m_Inputs.size(), Bones <= 2 ? 1u : Bones - 1);
    const tSKIVertex& r = *h.m_Inputs[0];
    for (const tSKIVertex* p : h.m_Inputs) EXPECT_EQ(std::memcmp(p, &r, sizeof(r)), 0);
    const int16_t Held16[6] = {r.X, r.Y, r.Z, r.NX, r.NY, r.NZ};
    for (int32_t c = 0; c < 3; ++c) {
      EXPECT_LE(std::fabs(std::ldexp(double(Held16[c]), -Shift) - v.m_Pos[c]), PositionStep);
      EXPECT_LE(std::fabs(std::ldexp(double(Held16[3 + c]), -14) - v.m_Nrm[c]), UnitStep);
    }
    // Its bones, each with its weight within half a step.
    std::vector<std::pair<int32_t, int16_t>> Weights = h.m_Weights;
    std::sort(Weights.begin(), Weights.end());
    std::vector<std::pair<int32_t, float>> Source = v.m_Bones;
    std::sort(Source.begin(), Source.end());
    ASSERT_EQ(Weights.size(), Source.size());
    std::vector<std::pair<int32_t, double>> FromHeld;
    for (size_t j = 0; j < Source.size(); ++j) {
      EXPECT_EQ(Weights[j].first, Source[j].first);
      EXPECT_LE(std::fabs(std::ldexp(double(Weights[j].second), -14) - Source[j].second), UnitStep);
      FromHeld.push_back({Weights[j].first, std::ldexp(double(Weights[j].second), -14)});
    }
    // Skinned from what the block holds, against a double-precision sum.
    const double p[3] = {std::ldexp(double(r.X), -Shift), std::ldexp(double(r.Y), -Shift), std::ldexp(double(r.Z), -Shift)};
    const double nrm[3] = {std::ldexp(double(r.NX), -14), std::ldexp(double(r.NY), -14), std::ldexp(double(r.NZ), -14)};
    double Pos[3], Nrm[3];
    Reference(Stack, FromHeld, p, true, Pos);
    Reference(Stack, FromHeld, nrm, false, Nrm);
    const tSKOVertex& o = s.m_Out.m_pVB[m.OutputOf(i)];
    // Each list that writes the vertex rounds its normal to 14 bits once.
    const double NrmBound = UnitStep * static_cast<double>(h.m_Inputs.size()) + 1e-5;
    for (int32_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(o.m_Pos[c], Pos[c], 1e-5 * (1.0 + std::fabs(Pos[c])));
      EXPECT_NEAR(std::ldexp(double(o.m_Nrm[c]), -14), Nrm[c], NrmBound);
    }
  }
}

// --- Meshes that cannot be skinned ---------------------------------------------------
TEST_F(SkinVertsDrawing, AMeshTooLargeToSkinIsNeverDrawnAndKeepsNothing) {
  // 8,200 vertices each in a list of its own: 8,200 lists of 8 output
  // vertices pass the 65,536 that 16-bit indices reach.
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk128", 128)));
  std::vector<std::array<float, 3>> Positions;
  std::vector<tBoneWeights> Weights;
  ListPerVertex(8200, 128, &Positions, &Weights);
  ASSERT_EQ(Weights.size(), 8200u);
  const std::string Path = MemoryPath(TestPackage("set QFAS\n" + SkinCaseModel("wide", "sk128", Positions, false, Weights)));
  // Loaded, drawn in every mode and released, twice: the second time leaves
  // the heap as the first did (the first may leave pages of the release
  // build's small-block allocator behind).
  int32_t Held[2];
  for (int32_t Round = 0; Round < 2; ++Round) {
    m_Asserts.Clear();
    m_Blocks.emplace_back(new tQFAssetBlock);
    ASSERT_TRUE(tQFAssetPool::Load(Path.c_str(), m_Blocks.back().get(), true));
    EXPECT_TRUE(Asserted("Skinned mesh 0 of 'wide' is too large to skin (more than 65,536 output vertices)")) << m_Asserts.Describe();
    tWIIModel* p = Model("wide");
    tMesh* m = MeshOf("wide");
    ASSERT_TRUE(p->FlagIsSet(tWIIModel::SKIN));
    EXPECT_EQ(m->GetSkinData(), nullptr);
    EXPECT_EQ(m->m_pSkinVB, nullptr);
    EXPECT_EQ(DrawsInEveryMode(p, m), 0u);
    m_Blocks.back()->Release();
    m_Blocks.pop_back();
    Held[Round] = tXQMem::UsedMem(XQMEM_NORMAL, true);
  }
  EXPECT_EQ(Held[1], Held[0]);
}

TEST_F(SkinVertsDrawing, AMeshWhoseSkinCannotBeClaimedIsNeverDrawnAndKeepsNothing) {
  // 2,000 vertices each in a list of its own: an output buffer of 16,000
  // vertices (320,000 bytes), far more than the package takes to load.
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk64", 64)));
  std::vector<std::array<float, 3>> Positions;
  std::vector<tBoneWeights> Weights;
  ListPerVertex(2000, 64, &Positions, &Weights);
  const std::string Path = MemoryPath(TestPackage("set QFAS\n" + SkinCaseModel("tight", "sk64", Positions, false, Weights)));
  // Loads the package with only Room bytes free in the heap: 0 when it does
  // not load, 1 when it loads without a skin, 2 with one.  The block stays
  // loaded when bKeep.
  auto LoadIn = [&](int32_t Room, bool bKeep) {
    m_Blocks.emplace_back(new tQFAssetBlock);
    const bool bLoaded = WithRoom(Room, [&] { return tQFAssetPool::Load(Path.c_str(), m_Blocks.back().get(), true); });
    tMesh* m = bLoaded ? MeshOf("tight") : nullptr;
    const int32_t Outcome = !m ? 0 : m->GetSkinData() ? 2 : 1;
    if (!bKeep) {
      m_Blocks.back()->Release();
      m_Blocks.pop_back();
    }
    return Outcome;
  };
  // The least room the package loads in.
  ASSERT_EQ(LoadIn(16 << 20, false), 2);
  const int32_t High = LeastRoom([&](int32_t Room) { return LoadIn(Room, false) > 0; });
  // Loaded in that room (its output buffer cannot be claimed), drawn in
  // every mode and released, twice, as above.  (The release build's
  // small-block allocator takes a page of its own, never given back, each
  // time a load in a full heap wants one: there only the development build's
  // count says that the skin kept nothing.)
  int32_t Held[2];
  for (int32_t Round = 0; Round < 2; ++Round) {
    m_Asserts.Clear();
    ASSERT_EQ(LoadIn(High, true), 1) << "loads in " << High << " bytes";
    EXPECT_TRUE(Asserted("Failed to claim output VB for skin")) << m_Asserts.Describe();
    tWIIModel* p = Model("tight");
    tMesh* m = MeshOf("tight");
    ASSERT_TRUE(p->FlagIsSet(tWIIModel::SKIN));
    EXPECT_EQ(m->m_pSkinVB, nullptr);
    EXPECT_EQ(DrawsInEveryMode(p, m), 0u);
    m_Blocks.back()->Release();
    m_Blocks.pop_back();
    Held[Round] = tXQMem::UsedMem(XQMEM_NORMAL, true);
  }
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || Held[1] == Held[0]) << Held[1] << " after " << Held[0];
}

TEST_F(SkinVertsDrawing, ACopyWhoseSkinCannotBeClaimedIsNeverDrawnAndKeepsNothing) {
  // The mesh above with editable vertices: a copy that modifies them has a
  // mesh and a skin block of its own.
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk64", 64)));
  std::vector<std::array<float, 3>> Positions;
  std::vector<tBoneWeights> Weights;
  ListPerVertex(2000, 64, &Positions, &Weights);
  ASSERT_TRUE(Load(SkinCaseModel("source", "sk64", Positions, false, Weights, 1)));
  tWIIModel* pSource = Model("source");
  tMesh* pSourceMesh = MeshOf("source");
  ASSERT_NE(pSourceMesh->GetSkinData(), nullptr);
  // A copy made with only Room bytes free, or null.
  auto CopyIn = [&](int32_t Room) {
    return WithRoom(Room, [&] { return tQFAssetPool::Reference<tQFModel>(nullptr, *pSource, tQFModel::MODIFY_VERTS); });
  };
  const int32_t Room = LeastRoom([&](int32_t r) {
    tQFModel* p = CopyIn(r);
    if (p) p->Release();
    return p != nullptr;
  });
  ASSERT_GT(Room, 0);
  // Made in that room (too little is left to copy its skin block), drawn
  // in every mode and released, twice, as above.
  int32_t Held[2];
  for (int32_t Round = 0; Round < 2; ++Round) {
    m_Asserts.Clear();
    tQFModel* pCopy = CopyIn(Room);
    ASSERT_NE(pCopy, nullptr);
    tMesh* c = static_cast<tMesh*>(pCopy->GetLOD(0)->GetMesh(0));
    ASSERT_NE(c, pSourceMesh);
    // No skin block of its own (its copy failed) and no output buffer:
    // neither skinned nor drawn, and the source's block left to the source.
    EXPECT_EQ(c->m_pSkinData, nullptr);
    EXPECT_EQ(c->m_pSkinVB, nullptr);
    EXPECT_EQ(DrawsInEveryMode(static_cast<tWIIModel*>(pCopy), c), 0u);
    EXPECT_GT(DrawsInEveryMode(pSource, pSourceMesh), 0u);
    pCopy->Release();
    Held[Round] = tXQMem::UsedMem(XQMEM_NORMAL, true);
  }
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || Held[1] == Held[0]) << Held[1] << " after " << Held[0];
}
