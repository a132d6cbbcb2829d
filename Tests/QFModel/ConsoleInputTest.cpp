// The console loaders against their input: how closely converted vertex data
// follows its source, and the vertex data, morph blocks and primitive streams
// they refuse (a failed load with its report, nothing read or drawn past
// what the chunk holds).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "QFAsset/QFAssetFile.h"

using namespace ModelDesc;

namespace {

// Deterministic values in [−1, 1] for the conversion cases.
class tInputValues {
 public:
  // A linear congruential step whose unsigned arithmetic wraps modulo 2^32 by definition. The top
  // 24 bits convert to float exactly: 0 gives -1 and 0xFFFFFF gives 1 - 2^-23, so 1 itself is
  // never returned.
  float Next() {
    m_State = m_State * 1664525u + 1013904223u;
    return static_cast<float>(m_State >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }

 private:
  // The fixed seed gives each new object the same sequence, so a case that makes its own does not
  // depend on the cases run before it.
  uint32_t m_State = 12345u;
};

// The value a converted element holds: its 16-bit components at their
// precision, or its floats.
float ConvertedComponent(const tData& rData, int32_t Stream, int32_t Vertex, int32_t Component) {
  const uint8_t* p = rData.GetStreamData(Stream) + static_cast<int64_t>(rData.GetStride(Stream)) * Vertex;
  // The precision counts fractional bits: 16384 at precision 14 is 16384 / 2^14 = 1. Other formats
  // are read as floats, so the test asserts GX_S16 before it relies on this branch.
  if (rData.GetStreamFormat(Stream) == GX_S16) return std::ldexp(static_cast<float>(Half(p + 2 * Component)), -rData.GetStreamPrecision(Stream));
  float f;
  // memcpy reads the float without assuming that p is aligned for one.
  std::memcpy(&f, p + 4 * Component, 4);
  return f;
}

}  // namespace

class VertexDataConversion : public ConsoleTest {};
class VertexDataRefusal : public ConsoleTest {};
class MeshListRefusal : public ConsoleTest {};

// --- Conversion ----------------------------------------------------------------------
TEST_F(VertexDataConversion, UVsLieWithinTheirPrecisionAndNormalsWithinTwoToTheMinus14) {
  // Each case: the largest texture coordinate (its first vertex's s), the
  // precision it gives, and whether a morph point (target 0) holds it.
  struct tCase {
    float m_LargestUV;
    int8_t m_Precision;
    bool m_bInMorphPoint;
  };
  // The precision follows from what fits 16 signed bits. 3.9 * 2^13 is about 31949 and fits, while
  // 2^14 would double it past 32767; likewise 100.5 * 2^8 = 25728 and 6.5 * 2^12 = 26624. 0.75
  // would fit at 15 bits but is expected to stay at 14. 4.0 is the edge: at 13 bits it needs
  // 32768, and the nearest short, 32767, misses it by exactly the 2^-13 allowed below.
  const tCase Cases[] = {{1.0f, 14, false},   {0.75f, 14, false},  {3.9f, 13, false}, {4.0f, 13, false},
                         {-100.5f, 8, false}, {16383.0f, 1, false}, {6.5f, 12, true}};
  constexpr int32_t kBase = 24;
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_LargestUV);
    tInputValues Values;
    // Records of position, normal and texture coordinate (32 bytes).
    std::vector<std::vector<float>> Source;
    for (int32_t v = 0; v < kBase + 1; ++v) {
      std::vector<float> r;
      for (int32_t k = 0; k < 3; ++k) r.push_back(Values.Next() * 3.0f);
      for (int32_t k = 0; k < 3; ++k) r.push_back(Values.Next());
      // Scaling by the case's largest value keeps the random coordinates from exceeding it. In the
      // morph case they stay within 1, which alone would give precision 14, so the expected 12 can
      // only come from the 6.5 held by the morph point.
      const float Scale = c.m_bInMorphPoint ? 1.0f : std::fabs(c.m_LargestUV);
      r.push_back(Values.Next() * Scale);
      r.push_back(Values.Next() * Scale);
      Source.push_back(r);
    }
    // Unit normals on the axes keep their ends exact.
    Source[1][3] = 1.0f, Source[1][4] = 0.0f, Source[1][5] = 0.0f;
    Source[2][3] = 0.0f, Source[2][4] = -1.0f, Source[2][5] = 0.0f;
    Source[c.m_bInMorphPoint ? kBase : 0][6] = c.m_LargestUV;
    std::string Base;
    for (int32_t v = 0; v < kBase; ++v) Base += Floats(Source[v]);
    std::string Morph = "  s32 0\n";
    // One group of two targets with ids 0 and 1, then one vertex: target 0's full record, followed
    // by target 1's, which moves x by 0.5 and s by 0.25. Even the sum 6.75 fits at 12 bits
    // (27648).
    if (c.m_bInMorphPoint)
      Morph = "  s32 1 2 0 1\n  s32 1\n" + Floats(Source[kBase]) + Floats({0.5f, 0, 0, 0, 0, 0, 0.25f, 0});
    ASSERT_TRUE(LoadModel("c", DataChunkWith(1, c.m_bInMorphPoint ? 4 : 0, kBase, {1, 2, 4}, 32, Base, Morph),
                          MeshOver(3, 3, Triangles(3, 3))));
    tData* d = DataOf("c");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetStreamFormat(2), GX_S16);
    EXPECT_EQ(d->GetStreamPrecision(2), c.m_Precision);
    ASSERT_EQ(d->GetStreamFormat(1), GX_S16);
    ASSERT_EQ(d->GetStreamPrecision(1), 14);
    // The morph point is stored after the base vertices, as element 24, which is also its index in
    // Source; one loop can therefore compare both kinds.
    const int32_t Points = d->GetNumElements();
    ASSERT_EQ(Points, c.m_bInMorphPoint ? kBase + 1 : kBase);
    // The bound is one step of the format, 1/8192 at precision 13, so the check accepts truncation
    // as well as rounding.
    const float UVBound = std::ldexp(1.0f, -c.m_Precision);
    const float NormalBound = std::ldexp(1.0f, -14);
    for (int32_t v = 0; v < Points; ++v) {
      for (int32_t k = 0; k < 3; ++k)
        EXPECT_LE(std::fabs(ConvertedComponent(*d, 1, v, k) - Source[v][3 + k]), NormalBound) << v << " " << k;
      for (int32_t k = 0; k < 2; ++k)
        EXPECT_LE(std::fabs(ConvertedComponent(*d, 2, v, k) - Source[v][6 + k]), UVBound) << v << " " << k;
    }
    // Exact ends: x of vertex 1 is 1 * 2^14, and two bytes into vertex 2 its y is -1 * 2^14.
    EXPECT_EQ(Half(d->GetStreamData(1) + d->GetStride(1) * 1), 16384);
    EXPECT_EQ(Half(d->GetStreamData(1) + d->GetStride(1) * 2 + 2), -16384);
  }
}

// --- Refusals ------------------------------------------------------------------------
namespace {
struct tRefusal {
  const char* m_pText;
  std::string m_Data;
};

// One-position records and the start of a morph block of one group.
std::string InputPosition() { return Floats({1, 1, 1}); }
}  // namespace

TEST_F(VertexDataRefusal, BadVertexDataAndMorphBlocksFailTheirLoad) {
  const std::string Pos = InputPosition();
  std::string Bumps;
  // Nine floats for each of the sixteen streams of ID 5: 16 * 36 = 576 bytes of source, or 288
  // once each component takes two bytes, the figure in the expected report.
  for (int32_t s = 0; s < 16; ++s) Bumps += Floats({1, 0, 0, 0, 1, 0, 0, 0, 1});
  // Most morph cases break one count. Three targets with a single id run out of ids; 2 targets * 5
  // vertices * 12 bytes need 120 bytes where 24 follow. With 536870912 vertices the same product
  // is 3 * 2^32, which is 0 in 32 bits, so a size check in that width would let it through. Id
  // 1025 is reported as target 1024, since id 0 is the base. In the last case a position needs 12
  // bytes but the stride is 4.
  const tRefusal Cases[] = {
      // Vertex data.
      {"Invalid m_Stride (0)", DataChunkWith(1, 0, 1, {1}, 0, "")},
      {"Vertex data chunk of stride -4 and 1 vertices", DataChunkWith(1, 0, 1, {1}, -4, Pos)},
      {"Stream ID (7) out of range", DataChunkWith(1, 0, 1, {1, 7}, 16, Pos + "  u32 0\n")},
      {"Vertex data of 288 bytes a vertex refused",
       DataChunkWith(1, 0, 1, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 576, Bumps)},
      {"Vertex data chunk is short", Chunk("DATA", 1, 1, "  s32 0 0 12\n")},
      // Morph blocks.
      {"Vertex data morph group count 2147483647 out of range", DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 2147483647\n")},
      {"Morph group of 0 targets refused", DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 0 1\n")},
      {"Morph group of -2 targets refused", DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 -2 1\n")},
      {"Vertex data chunk is short (morph target ids)", DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 3 0\n")},
      {"Morph group of -1 vertices refused", DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 2 0 1\n  s32 -1\n")},
      {"Morph group of 2 targets of 5 vertices passes its chunk",
       DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 2 0 1\n  s32 5\n" + Pos + Pos)},
      {"Morph group of 2 targets of 536870912 vertices passes its chunk",
       DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 2 0 1\n  s32 536870912\n" + Pos + Pos)},
      {"Morph target 1024 beyond the model's 1024",
       DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 2 0 1025\n  s32 1\n" + Pos + Pos)},
      {"follows an empty stream slot",
       DataChunkWith(1, 4, 1, {1, 0, 3}, 16, Pos + "  u32 0\n", "  s32 1 2 0 1\n  s32 1\n" + Pos + "  u32 0\n" + Pos + "  u32 0\n")},
      // A morph block over no base vertices still reads records of the
      // stride its streams describe.
      {"does not hold its streams", DataChunkWith(1, 4, 0, {1}, 4, "", "  s32 1 1 0\n  s32 1\n  f32 1\n")},
  };
  for (const tRefusal& c : Cases) {
    SCOPED_TRACE(c.m_pText);
    // Both are reset so that a report from an earlier case cannot satisfy this one.
    m_Asserts.Clear();
    tQFAssetErr::Reset();
    // The result is left to the checks below. The mesh has an empty primitive list, so it indexes
    // no vertex and the expected report has to come from the data chunk.
    Load(Material() + Asset("c", 5, Header(5)) + c.m_Data + LODChunk(1, 10.0f, "", {1}) +
         MeshChunk(1, MeshOver(1, 3, "  s32 1 0\n")) + BoundsChunk());
    EXPECT_TRUE(Asserted(c.m_pText, true)) << m_Asserts.Describe();
    tWIIModel* p = Model("c");
    EXPECT_TRUE(!p || !p->IsUsable());
    if (tData* d = DataOf("c")) {
      // Left reset.
      EXPECT_EQ(d->GetBuffer(), nullptr);
      EXPECT_FALSE(d->IsMorphable());
    }
    // Frame dereferences its model, hence the guard; a refused model must leave the recording
    // empty.
    Rec().Clear();
    if (p && p->IsUsable()) Frame(p);
    EXPECT_TRUE(Rec().draws.empty());
  }
}

TEST_F(MeshListRefusal, BadPrimitiveStreamsFailTheMesh) {
  const std::string Data = DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
  struct tCase {
    const char* m_pText;
    Mesh m_Mesh;
    uint32_t m_Flags;
  };
  // The first argument lists the mesh's streams, not vertex data; the outer Data is not captured.
  auto With = [](const std::vector<std::vector<int32_t>>& Data, int32_t Points, int32_t Prims, const std::string& s) {
    Mesh m;
    m.m_Data = Data;
    m.m_TotalPoints = Points;
    m.m_NumPrims = Prims;
    m.m_Prims = s;
    return m;
  };
  const std::vector<std::vector<int32_t>> One = {{1, 0, 2, 8}};
  // A primitive is its kind, its index count and its indices, here padded from 6 to 8 bytes by a
  // fourth u16. 65536 is the first count that 16 bits cannot hold, and its report differs with
  // asserts on. The second short stream ends after one word of its second primitive's header.
  // Index 7 lies beyond vertices 0 to 2 and is tested with the collision flag set.
  const tCase Cases[] = {
      {"Mesh primitive kind 2 is not supported", With(One, 3, 1, "  s32 2 3\n  u16 0 1 2 0\n"), 0},
      {"Mesh primitive kind -1 is not supported", With(One, 3, 1, "  s32 -1 3\n  u16 0 1 2 0\n"), 0},
      {kAssertsOn ? "Wii models can only contain a maximum of 2^16 (64K) indices per primitive in a mesh (c)"
                  : "Mesh primitive of 65536 indices refused",
       With(One, 3, 1, "  s32 1 65536\n  u16 0 1 2 0\n"), 0},
      {"Mesh primitive of -3 indices refused", With(One, 3, 1, "  s32 1 -3\n"), 0},
      {"tWIIModel::tMesh::Load - Implied indices are not supported.", With({{1, 0, 0, 8}}, 3, 1, "  s32 1 3\n"), 0},
      {"Mesh primitive stream is short", With(One, 3, 1, "  s32 1 3\n  u16 0\n"), 0},
      {"Mesh primitive stream is short", With(One, 6, 2, "  s32 1 3\n  u16 0 1 2 0\n  s32 1\n"), 0},
      {"Mesh of 1000 primitives passes its chunk", With(One, 3, 1000, "  s32 1 3\n  u16 0 1 2 0\n"), 0},
      {"Mesh collision point 7 outside its data", With(One, 3, 1, "  s32 1 3\n  u16 0 7 2 0\n"), tQFModel::COLLISION},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pText);
    m_Asserts.Clear();
    tQFAssetErr::Reset();
    LoadModel("c", Data, c.m_Mesh, c.m_Flags);
    EXPECT_TRUE(Asserted(c.m_pText, true)) << m_Asserts.Describe();
    tWIIModel* p = Model("c");
    tMesh* m = MeshOf("c");
    // The failure may show at any level: no model, an unusable one, no mesh, or a mesh that will
    // not draw.
    EXPECT_TRUE(!p || !p->IsUsable() || !m || !m->IsDrawable());
    if (m) {
      EXPECT_EQ(m->GetDisplayList().start, nullptr);
    }
    Rec().Clear();
    if (p && p->IsUsable()) Frame(p);
    EXPECT_TRUE(Rec().draws.empty());
  }
}

TEST_F(MeshListRefusal, AnOddIndexSizeIsSkippedAndCollisionNeedsPositionsAtDataIDZero) {
  // Index size 3: its bytes are passed over and index 0 is used.
  Mesh Odd;
  Odd.m_Data = {{1, 0, 3, 8}};
  Odd.m_TotalPoints = 3;
  Odd.m_Prims = "  s32 1 3\n  u8 2 2 2 1 1 1 0 0 0 0xEE 0xEE 0xEE\n";
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})), Odd));
  EXPECT_TRUE(Asserted("Invalid index-size."));
  tMesh* m = MeshOf("c");
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->IsDrawable());
  const uint8_t* l = m->GetDisplayList().start;
  // Three header bytes come first, then a big-endian 16-bit index per vertex, so vertex 2 is at
  // bytes 7 and 8. The source indices are 2s, 1s and 0s, so any use of their bytes would show as a
  // nonzero value.
  for (int32_t v = 0; v < 3; ++v) EXPECT_EQ((l[3 + 2 * v] << 8) | l[4 + 2 * v], 0) << v;

  // Collision over data ID 0, whose stream is a texture coordinate: the mesh
  // loads and draws, with no collision and one report.
  m_Asserts.Clear();
  Mesh Uv = MeshOver(2, 3, Triangles(2, 3));
  // Texture coordinate first, then position: 8 + 12 = 20 bytes, which puts the position at data ID
  // 1.
  ASSERT_TRUE(LoadModel("u", DataChunkWith(1, 0, 3, {4, 1}, 20, Records({{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 0, 0, 1}})), Uv,
                        tQFModel::COLLISION));
  EXPECT_EQ(m_Asserts.CountContaining("has no position stream at data ID 0: no collision is built for it"),
            kAssertsOn ? 1 : 0);
  tMesh* u = MeshOf("u");
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->IsDrawable());
  EXPECT_TRUE(!u->GetCollisionData() || u->GetCollisionData()->GetNumPolys() == 0);
}

TEST_F(MeshListRefusal, MeshesOverEmptyOrMissingDataAreNeverQueued) {
  // A mesh naming a chunk the model lacks, or indexing an empty one, fails
  // the model; one over an empty chunk that indexes nothing loads but is
  // never queued.
  struct tCase {
    const char* m_pWhy;
    std::string m_Data;
    Mesh m_Mesh;
    bool m_bLoads;
  };
  Mesh Missing = MeshOver(1, 3, Triangles(1, 3));
  // Points the mesh at data chunk 2, while the model holds only chunk 1.
  Missing.m_Data = {{2, 0, 2, 8}};
  const tCase Cases[] = {
      {"no such chunk", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})), Missing, false},
      {"no vertices, a list of three", DataChunk(1, 0, 0, {1}), MeshOver(1, 3, Triangles(1, 3)), false},
      {"no vertices, an empty list", DataChunk(1, 0, 0, {1}), MeshOver(1, 3, "  s32 1 0\n"), true},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhy);
    LoadModel("c", c.m_Data, c.m_Mesh);
    tWIIModel* p = Model("c");
    // Here the model must exist even when its load fails; only its usability differs.
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->IsUsable(), c.m_bLoads);
    if (!c.m_bLoads) continue;
    EXPECT_FALSE(MeshOf("c")->IsDrawable());
    Place(p, 0, 200, 0);
    // Frame's steps are written out because its sort also clears the queue, which has to be read
    // first.
    const tQFCullResult r = p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    if (r != QFCULL_CULLED) p->Process(&m_Camera, r);
    EXPECT_TRUE(Queued().empty());
    Rec().Clear();
    ClearQueue();
    EXPECT_TRUE(Rec().draws.empty());
  }
}
