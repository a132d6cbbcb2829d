// The console model on the graphics layer's recording back end: vertex data
// conversion, mesh display lists, drawing and the model's per-frame work.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "ModelFixture.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAssetFile.h"
#include "Platform/GD.h"
#include "Platform/GXHost.h"
#include "Platform/Processor.h"
#include "QF3D/TEV.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIMaterial.h"
#include "Support/GXTestSupport.h"
#include "Support/TestMaterials.h"
#include "Support/WaitFor.h"
#include "XQMem/XQMem.h"

using namespace ModelDesc;
using tData = tWIIModel::tData;
using tMesh = tWIIModel::tMesh;

namespace {

// Positions as "f32" record lines.
std::string Records(const std::vector<std::vector<float>>& Vertices) {
  // One source line per vertex, in the order given, so a vertex's place in the list is its index
  // in the chunk's stream data.
  std::string s;
  for (const auto& v : Vertices) s += Floats(v);
  return s;
}

// A mesh over data chunk 1's streams with the given data references (index
// size 2, the console's platform bit) and a primitive stream.
Mesh MeshOver(int32_t Streams, int32_t Points, const std::string& Prims, int32_t NumPrims = 1) {
  Mesh m;
  // The same reference is repeated per stream, so a mesh vertex takes Streams indices of two
  // bytes, one for each stream.
  for (int32_t i = 0; i < Streams; ++i) m.m_Data.push_back({1, 0, 2, 8});
  m.m_TotalPoints = Points;
  m.m_NumPrims = NumPrims;
  m.m_Prims = Prims;
  return m;
}

// A triangle list of Count vertices indexing 0, 1, 2 ... in every stream.
std::string Triangles(int32_t Streams, int32_t Count) {
  // The header is the primitive type and the vertex count. Type 1 is a triangle list and type 0,
  // used further down, a strip. A Count of 0 writes the header alone, which suits tests that look
  // at the data chunk and need no drawable list.
  std::string s = "  s32 1 " + std::to_string(Count) + "\n";
  std::string Bytes;
  for (int32_t v = 0; v < Count; ++v)
    for (int32_t i = 0; i < Streams; ++i) s += "  u16 " + std::to_string(v) + "\n";
  // Index data is padded to a multiple of four bytes. One stream of three vertices takes 6 bytes
  // and gets one filler u16; two streams of three take 12 and get none.
  if ((Streams * Count * 2) % 4) s += "  u16 0\n";
  return s;
}

// Copies the two bytes out instead of casting the pointer, so p may have any alignment. The value
// is read in the byte order of the machine running the test.
int16_t Half(const uint8_t* p) {
  int16_t h;
  std::memcpy(&h, p, 2);
  return h;
}

}  // namespace

// The four fixtures add nothing to ConsoleTest; they exist to group the tests under separate suite
// names.
class VertexData : public ConsoleTest {};
class MeshList : public ConsoleTest {};
class MeshPlot : public ConsoleTest {};
class ConsoleModel : public ConsoleTest {};

// --- Vertex data -----------------------------------------------------------------
TEST_F(VertexData, PrecisionFollowsTheLargestComponent) {
  // One largest component with the storage format and the count of fractional bits it should lead
  // to.
  struct tCase {
    float m_Largest;
    int8_t m_Format;
    int8_t m_Precision;
  };
  // The precision is the largest shift that still fits 16 bits, capped at 14. 100 × 2^8 = 25600
  // fits where 100 × 2^9 = 51200 would not. 1.0, 0.25 and 0 all stop at the cap. 2.0 also gets 14,
  // although 2 × 2^14 = 32768 is one past the 16-bit maximum. 16383.5 stays a float with precision
  // 0.
  const tCase Cases[] = {{1.0f, GX_S16, 14}, {100.0f, GX_S16, 8}, {16383.5f, GX_F32, 0}, {0.0f, GX_S16, 14},
                         {2.0f, GX_S16, 14}, {-0.25f, GX_S16, 14}};
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_Largest);
    const std::vector<std::vector<float>> V = {{c.m_Largest, 0.5f, -0.125f}, {0.0f, c.m_Largest * 0.5f, 0.0f}};
    // The stride of 20 is three position floats and two texture floats. The largest value is put
    // in the texture coordinate as well, so stream 1 has to arrive at the same format as stream 0.
    ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 2, {1, 4}, 20, Records({{V[0][0], V[0][1], V[0][2], 0.5f, c.m_Largest},
                                                                               {V[1][0], V[1][1], V[1][2], 0.25f, 0.0f}})),
                          MeshOver(2, 3, Triangles(2, 0))));
    tData* d = DataOf("c");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetStreamFormat(0), c.m_Format);
    EXPECT_EQ(d->GetStreamPrecision(0), c.m_Precision);
    EXPECT_EQ(d->GetStreamFormat(1), c.m_Format);
    // The old stride is that of the source record and does not shrink when the streams are
    // converted to 16 bits.
    EXPECT_EQ(d->GetOldStride(), 20u);
    for (int32_t v = 0; v < 2; ++v)
      for (int32_t k = 0; k < 3; ++k) {
        const uint8_t* p = d->GetData(0, 0, v);
        // Undoes the fixed-point scaling: a stored 16384 with 14 fractional bits reads back as
        // 16384 / 2^14 = 1.0.
        const float Got = c.m_Format == GX_S16 ? std::ldexp(static_cast<float>(Half(p + 2 * k)), -c.m_Precision)
                                               : reinterpret_cast<const float*>(p)[k];
        // 2.0 at 14 fractional bits saturates to 32767, 2^−14 below.
        EXPECT_NEAR(Got, V[v][k], std::ldexp(1.0f, -c.m_Precision)) << v << " " << k;
      }
    if (c.m_Largest == 2.0f) {
      EXPECT_EQ(Half(d->GetData(0, 0, 0)), 32767);
    }
  }
}

TEST_F(VertexData, ColourFollowsA16BitPositionOnAWordBoundary) {
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 1, {1, 3}, 16, Floats({1, 0.5f, 0.25f}) + "  u32 0x40302010\n"),
                        MeshOver(2, 3, Triangles(2, 0))));
  tData* d = DataOf("c");
  ASSERT_NE(d, nullptr);
  // Three 16-bit components take 6 bytes, the colour starts at the next multiple of four, 8, and
  // its own 4 bytes bring the stride to 12.
  EXPECT_EQ(d->GetStride(0), 12);
  EXPECT_EQ(d->GetStreamData(1) - d->GetStreamData(0), 8);
  const uint8_t* c = d->GetStreamData(1);
  // The colour word 0x40302010 has to lie in the buffer with its lowest byte first.
  EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{0x10, 0x20, 0x30, 0x40}));
}

namespace {
// Kept at namespace scope because the write listener is a plain function and has nowhere else to
// put what it sees. A test clears it before installing the listener.
std::vector<std::pair<const void*, uint32_t>> s_Written;
void RecordWrite(const void* p, uint32_t n) { s_Written.push_back({p, n}); }
}  // namespace

TEST_F(VertexData, AnEditableChunkKeepsFloatsAndSetVertexStoresOneElement) {
  // The second argument, 1, marks the chunk editable; the tests that pass 0 get 16-bit positions.
  // The stride of 32 is position 12, normal 12 and texture coordinate 8.
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 1, 2, {1, 2, 4}, 32, Records({{1, 2, 3, 0, 0, 1, 0.5f, 0.5f}, {4, 5, 6, 0, 1, 0, 0, 0}})),
                        MeshOver(3, 3, Triangles(3, 0))));
  tData* d = DataOf("c");
  ASSERT_NE(d, nullptr);
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(d->GetStreamFormat(s), GX_F32);
  const float New[3] = {7, 8, 9};
  s_Written.clear();
  // The listener is in place for the one SetVertex call, so any entry recorded comes from that
  // call. The previous listener goes back before the checks, so a failing check cannot leave this
  // one installed.
  const HostDCWriteListener Previous = HostDCSetWriteListener(RecordWrite);
  d->SetVertex(0, 1, New);
  HostDCSetWriteListener(Previous);
  EXPECT_EQ(std::memcmp(d->GetVertex(0, 1), New, 12), 0);
  ASSERT_EQ(s_Written.size(), 1u);
  EXPECT_EQ(s_Written[0].first, d->GetVertex(0, 1));
  // Twelve bytes are the three floats of the one element; neither the rest of the vertex nor the
  // whole buffer is written back.
  EXPECT_EQ(s_Written[0].second, 12u);
  // Out of range: a report, nothing answered or written.
  EXPECT_EQ(d->GetVertex(0, 2), nullptr);
  EXPECT_TRUE(Asserted("Invalid vertex index (2)"));
  // The chunk holds two vertices, so 0 and 1 are the valid indices; 2 was tried for reading, and
  // -1 checks the lower end for writing.
  d->SetVertex(0, -1, New);
  EXPECT_TRUE(Asserted("Invalid modification index (-1)"));
}

TEST_F(VertexData, SetVertexRefusesA16BitStream) {
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 1, {1}, 12, Floats({1, 1, 1})), MeshOver(1, 3, Triangles(1, 0))));
  tData* d = DataOf("c");
  ASSERT_NE(d, nullptr);
  // Three 16-bit components make 6 bytes, the whole position. The copy is taken first so that a
  // partial write would show as well.
  const uint8_t Before[6] = {d->GetStreamData(0)[0], d->GetStreamData(0)[1], d->GetStreamData(0)[2],
                             d->GetStreamData(0)[3], d->GetStreamData(0)[4], d->GetStreamData(0)[5]};
  const float New[3] = {0.5f, 0.5f, 0.5f};
  d->SetVertex(0, 0, New);
  EXPECT_EQ(std::memcmp(d->GetStreamData(0), Before, 6), 0);
  EXPECT_TRUE(Asserted("not of floats", true));
}

TEST_F(VertexData, ATangentBecomesNormalTangentAndBinormal) {
  // The 40-byte record is position 12, normal 12 and tangent 16. The tangent's fourth float, -1,
  // is the sign that the binormal is multiplied by.
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 1, {1, 2, 6}, 40, Floats({0, 0, 0, 0, 0, 1, 1, 0, 0, -1})),
                        MeshOver(3, 3, Triangles(3, 0))));
  tData* d = DataOf("c");
  ASSERT_NE(d, nullptr);
  const uint8_t* p = d->GetStreamData(2);
  // Stream 2 becomes nine 16-bit values, three vectors in a row, where 1.0 is stored as 1 × 2^14 =
  // 16384. (1, 0, 0) × (0, 0, 1) is (0, -1, 0), and the sign turns it to (0, 1, 0).
  const int16_t Want[9] = {0, 0, 16384, 16384, 0, 0, 0, 16384, 0};  // T × N · (−1) = (0, 1, 0)
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(Half(p + 2 * i), Want[i]) << i;
}

TEST_F(VertexData, MalformedChunksAreRefused) {
  struct tCase {
    const char* m_pWhy;
    std::string m_Data;
  };
  const std::string Pos = Floats({1, 1, 1});
  // Builds morph data of one group whose target ids run from 0 to Targets - 1 and which has no
  // morph points, so the number of targets is the thing on trial.
  auto Group = [](int32_t Targets) {
    std::string s = "  s32 1 " + std::to_string(Targets) + "\n";
    for (int32_t t = 0; t < Targets; ++t) s += "  s32 " + std::to_string(t) + "\n";
    return s + "  s32 0\n";
  };
  // The sizes tell most cases apart: a position and a normal need 24 bytes but the stride says 12;
  // one position needs 12 but the stride says 14; two vertices are announced with bytes for one.
  // The last case's six streams do add up to its stride of 44, and the same streams load in an
  // editable chunk without morph data, so it is the combination with morphing that is refused.
  const tCase Cases[] = {
      {"Failed to read data chunk version 2", Chunk("DATA", 1, 2, "  s32 0 0 12 1\n  s8 1 -128 -128 -128 -128 -128 -128 -128 -128 -128 -128 -128 -128 -128 -128 -128\n")},
      {"does not hold its streams", DataChunkWith(1, 0, 1, {1, 2}, 12, Pos)},
      {"does not hold its streams", DataChunkWith(1, 0, 1, {1}, 14, Pos + "  u16 0\n")},
      {"follows an empty stream slot", DataChunkWith(1, 0, 1, {1, 0, 3}, 16, Pos + "  u32 0\n")},
      {"Model needs a normal stream to go with the tangent", DataChunkWith(1, 0, 1, {1, 6}, 28, Pos + Floats({1, 0, 0, 1}))},
      {"passes its chunk", DataChunkWith(1, 0, 2, {1}, 12, Pos)},
      {"Group has exceeded limit of 32 targets in a group with 33 targets.", DataChunkWith(1, 4, 1, {1}, 12, Pos, Group(33))},
      {"morph group count", DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 -1\n")},
      {"bump-matrix", DataChunkWith(1, 4, 1, {1, 5}, 48, Pos + Floats({0, 0, 0, 0, 0, 0, 0, 0, 0}), "  s32 1 1 0 1\n" + Pos + Floats({0, 0, 0, 0, 0, 0, 0, 0, 0}))},
      {"cannot be stored", DataChunkWith(1, 4, 1, {1, 3, 3, 4, 4, 4}, 44, Pos + "  u32 0 0\n" + Floats({0, 0, 0, 0, 0, 0}), "  s32 1 1 0 1\n" + Pos + "  u32 0 0\n" + Floats({0, 0, 0, 0, 0, 0}))},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhy);
    // Reports from the previous case are dropped; two cases expect the same text, and an old
    // report would otherwise satisfy the new check.
    m_Asserts.Clear();
    // Everything but the data chunk stays the same from case to case, so a difference in the
    // outcome comes from that chunk.
    Load(Material() + Asset("c", 5, Header(5)) + c.m_Data + LODChunk(1, 10.0f, "", {1}) + MeshChunk(1, Mesh()) +
         BoundsChunk());
    EXPECT_TRUE(Asserted(c.m_pWhy, true));
    tWIIModel* p = Model("c");
    // Both outcomes count as a refusal: no model in the pool, or a model that says it is not
    // usable.
    EXPECT_TRUE(!p || !p->IsUsable());
  }
}

TEST_F(VertexData, MorphLoaderBaseTargetsDriveNoSlider) {
  tQFModel::tMorphLoader Loader;
  int32_t Base[1] = {1};
  Loader.m_pBaseTargetList = Base;
  Loader.m_NumBaseTargets = 1;
  // The loader is registered for the model class by address and is consulted while a chunk loads.
  // It is a local here, so the registration is taken back right after the load.
  tQFModel::SetMorphLoader(&Loader);
  // Targets: the base, then ids 1, 2 (a base target) and 3.
  const std::string Pos = Floats({1, 1, 1});
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 4 0 1 2 3\n  s32 1\n" + Pos + Pos + Pos + Pos),
                        MeshOver(1, 3, Triangles(1, 0))));
  tQFModel::SetMorphLoader(nullptr);
  tData* d = DataOf("c");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->GetDeltaGroup(0), nullptr);
  // Of the four targets the base drives no slider, and neither does the one named in the base
  // list. Two remain, which gives mask bits 0 and 1, or 0x3.
  EXPECT_EQ(d->GetDeltaGroup(0)->m_TargetMask, 0x3u);
  EXPECT_EQ(d->GetMaxTarget(), 2);
  EXPECT_EQ(Model("c")->GetNumMorphTargets(), 2);
}

TEST_F(VertexData, MorphPointsFollowTheBaseVertices) {
  // Two base vertices, one group of two targets over one vertex.
  const std::string Morph = "  s32 1 2 0 1\n  s32 1\n" + Floats({0.5f, 0.25f, 0}) + Floats({0.25f, 0, 0});
  // The list's indices are 0, 1 and 2. The chunk has two base vertices, so index 2 can be valid
  // only if morph points are numbered on from them.
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 4, 2, {1}, 12, Records({{1, 0, 0}, {0, 1, 0}}), Morph),
                        MeshOver(1, 3, Triangles(1, 3))));
  tData* d = DataOf("c");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetNumMorphPoints(), 1);
  EXPECT_EQ(d->GetNumElements(), 3);
  // The morph point's target-0 record and its converted element.
  const float* pTarget0 = reinterpret_cast<const float*>(d->GetData(0, 0, 2));
  ASSERT_NE(pTarget0, nullptr);
  EXPECT_EQ(pTarget0[0], 0.5f);
  // GetData answered the morph point's source floats, while the stream buffer holds the converted
  // element. Element 2 starts two strides in, and its x of 0.5 is stored as 0.5 × 16384 = 8192.
  const uint8_t* pElement = d->GetStreamData(0) + 2 * d->GetStride(0);
  EXPECT_EQ(Half(pElement), static_cast<int16_t>(0.5f * 16384));
  // The list may index it: the slot counts base vertices and morph points.
  EXPECT_EQ(MeshOf("c")->m_nVertices[tMesh::SLOT_POS], 3);
  EXPECT_TRUE(MeshOf("c")->IsDrawable());
}

TEST_F(VertexData, AReferenceCopiesTheBufferOnlyWhenItEditsVertices) {
  // An editable chunk is used so that positions stay floats and SetVertex accepts them on the
  // copy.
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 1, 1, {1}, 12, Floats({1, 2, 3})), MeshOver(1, 3, Triangles(1, 0))));
  // Both references are made from the same source model and differ in the flag alone: 0 shares the
  // vertex buffer, MODIFY_VERTS asks for a private one.
  tQFModel* pShared = static_cast<tQFModel*>(tQFAssetPool::Reference("shared", tQFModel::TypeID, *Model("c"), 0));
  tQFModel* pOwn = static_cast<tQFModel*>(tQFAssetPool::Reference("own", tQFModel::TypeID, *Model("c"), tQFModel::MODIFY_VERTS));
  ASSERT_NE(pShared, nullptr);
  ASSERT_NE(pOwn, nullptr);
  tData* pSource = DataOf("c");
  tData* pCopy = static_cast<tData*>(pOwn->FindChunk(1, tQFModel::tData::TypeID, false));
  ASSERT_NE(pCopy, nullptr);
  EXPECT_NE(pCopy, pSource);
  EXPECT_NE(pCopy->GetBuffer(), pSource->GetBuffer());
  // The copy starts with the source's contents; 12 bytes are its single vertex.
  EXPECT_EQ(std::memcmp(pCopy->GetBuffer(), pSource->GetBuffer(), 12), 0);
  const float New[3] = {9, 9, 9};
  pCopy->SetVertex(0, 0, New);
  // The source's x is still the 1.0 it was loaded with after the copy's vertex was overwritten
  // with nines.
  EXPECT_EQ(reinterpret_cast<const float*>(pSource->GetBuffer())[0], 1.0f);
  tData* pSharedData = static_cast<tData*>(pShared->FindChunk(1, tQFModel::tData::TypeID, false));
  // A sharing reference may have no data chunk of its own; if it answers one, that chunk has to
  // point at the source's buffer.
  EXPECT_TRUE(!pSharedData || pSharedData->GetBuffer() == pSource->GetBuffer());
  pShared->Release();
  pOwn->Release();
}

// --- Display lists ---------------------------------------------------------------
TEST_F(MeshList, ThreeTextureStreamsFillSlotsSixToEight) {
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 3, {1, 4, 4, 4}, 36, Records({{0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 0, 1, 0, 1, 0, 1}})),
                        MeshOver(4, 3, Triangles(4, 3))));
  tMesh* m = MeshOf("c");
  ASSERT_NE(m, nullptr);
  // A flag bit's number is its slot: bit 1 for the position, then bits 6, 7 and 8 for the three
  // texture coordinates.
  EXPECT_EQ(m->GetVertexFlags(), 0x2u | 0x40u | 0x80u | 0x100u);
  m->BuildFormatDL();
  const uint8_t* p = m->GetFormatDL().start;
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p[0], GD_CMD_VTX_DESC);
  ASSERT_EQ(p[1], 4);
  // After the command byte and the count of 4 come two-byte entries that begin with the attribute,
  // so the attributes sit at offsets 2, 4, 6 and 8.
  EXPECT_EQ((std::vector<int>{p[2], p[4], p[6], p[8]}),
            (std::vector<int>{GX_VA_POS, GX_VA_TEX0, GX_VA_TEX1, GX_VA_TEX2}));
  // The list's three vertices carry four 16-bit indices each.
  const uint8_t* l = m->GetDisplayList().start;
  // A list begins with one byte of primitive type and a two-byte count, high byte first, so the
  // indices start at offset 3. Four indices of two bytes make 8 bytes per vertex, and offset 3 + 8
  // is the second vertex's position index, 1.
  EXPECT_EQ(l[0], static_cast<int>(GX_TRIANGLES));
  EXPECT_EQ((l[1] << 8) | l[2], 3);
  EXPECT_EQ((l[3 + 8] << 8) | l[4 + 8], 1);
}

TEST_F(MeshList, ABumpMatrixGivesNBTNormalsAndLighting) {
  // The stride of 60 is position 12, normal 12 and nine floats, 36 bytes, for the bump matrix.
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 1, {1, 2, 5}, 60, Floats({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1})),
                        MeshOver(3, 3, Triangles(3, 0))));
  tMesh* m = MeshOf("c");
  ASSERT_NE(m, nullptr);
  // The mask keeps bits 1 to 3. Bits 1 and 3 are set and bit 2 is not: the combined normal,
  // tangent and binormal takes the place of the plain normal instead of joining it.
  EXPECT_EQ(m->GetVertexFlags() & 0xEu, 0x2u | 0x8u);
  EXPECT_TRUE(Model("c")->FlagIsSet(tWIIModel::LIGHTING));
}

TEST_F(MeshList, EachSlotLimitHasItsLoadError) {
  struct tCase {
    // Stream kinds as the tests use them: 1 position, 2 normal, 3 colour, 4 texture coordinate, 5
    // bump matrix.
    std::vector<int32_t> m_Streams;
    const char* m_pText;
  };
  // Each list goes one past a limit, for example three colours against two or nine texture
  // coordinates against eight.
  const tCase Cases[] = {
      {{1, 1}, "tWIIModel::tMesh::Load - you can only have 1 position"},
      {{1, 2, 2}, "tWIIModel::tMesh::Load - you can only have 1 normal"},
      {{1, 2, 5, 5}, "tWIIModel::tMesh::Load - you can only have 1 bump matrix"},
      {{1, 3, 3, 3}, "tWIIModel::tMesh::Load - you can only have 2 colour streams"},
      {{1, 4, 4, 4, 4, 4, 4, 4, 4, 4}, "tWIIModel::tMesh::Load - you can only have 8 texture-coordinates"},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pText);
    // The asset error state outlives a failed load, so it is reset along with the captured reports
    // before the next case.
    tQFAssetErr::Reset();
    m_Asserts.Clear();
    // The load's result is not looked at; the case is decided by the report it leaves.
    LoadModel("c", DataChunk(1, 0, 1, c.m_Streams), MeshOver(static_cast<int32_t>(c.m_Streams.size()), 3, "  s32 1 0\n"));
    EXPECT_TRUE(Asserted(c.m_pText, true));
  }
}

TEST_F(MeshList, IndexSizesPadTheirRecordsAndKeepSixteenBits) {
  // Sizes 2 and 1: three records of 3 bytes and 3 bytes of padding, then a
  // second primitive read from the right place.
  Mesh m;
  m.m_Data = {{1, 0, 2, 8}, {1, 0, 1, 8}};
  m.m_TotalPoints = 6;
  m.m_NumPrims = 2;
  // A record is 2 + 1 = 3 bytes, so three take 9 and are padded to 12. The filler is 0xEE so that
  // a reader that fails to skip it meets a nonsense primitive header instead of zeros.
  m.m_Prims = "  s32 1 3\n  u16 0\n  u8 0\n  u16 1\n  u8 1\n  u16 2\n  u8 2\n  u8 0xEE 0xEE 0xEE\n"
              "  s32 0 3\n  u16 2\n  u8 0\n  u16 1\n  u8 1\n  u16 0\n  u8 2\n  u8 0xEE 0xEE 0xEE\n";
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 3, {1, 3}, 16, Floats({0, 0, 0}) + "  u32 0\n" + Floats({1, 0, 0}) + "  u32 0\n" + Floats({0, 1, 0}) + "  u32 0\n"), m));
  tMesh* pMesh = MeshOf("c");
  ASSERT_NE(pMesh, nullptr);
  ASSERT_TRUE(pMesh->IsDrawable());
  const uint8_t* l = pMesh->GetDisplayList().start;
  // In the built list both indices are 16 bits wide whatever their source size, so a vertex takes
  // 4 bytes. The second primitive starts after a 3-byte header and 3 × 4 bytes, at 15.
  const int32_t Second = 3 + 3 * 4;
  EXPECT_EQ(l[Second], static_cast<int>(GX_TRIANGLESTRIP));
  EXPECT_EQ((l[Second + 3] << 8) | l[Second + 4], 2);
  // A 4-byte index keeps its low 16 bits (and is checked against the data).
  Mesh w;
  w.m_Data = {{1, 0, 4, 8}};
  w.m_TotalPoints = 3;
  // The low half of 0x00010002 is 2, the last of the three vertices, so the index passes the range
  // check after the upper half is dropped.
  w.m_Prims = "  s32 1 1\n  u32 0x00010002\n";
  ASSERT_TRUE(LoadModel("d", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})), w));
  const uint8_t* d = MeshOf("d")->GetDisplayList().start;
  EXPECT_EQ((d[3] << 8) | d[4], 2);
}

TEST_F(MeshList, IndicesOutsideTheirDataRefuseTheMesh) {
  // Index 5 lies past the three vertices 0 to 2; the u16 after it is the padding to four bytes.
  Mesh m = MeshOver(1, 3, "  s32 1 1\n  u16 5\n  u16 0\n");
  LoadModel("c", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})), m);
  EXPECT_TRUE(Asserted("outside its 3 elements", true));
  EXPECT_FALSE(MeshOf("c") && MeshOf("c")->IsDrawable());
  // More indices than the mesh's points.
  m = MeshOver(1, 2, Triangles(1, 3));
  LoadModel("d", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})), m);
  EXPECT_TRUE(Asserted("more indices than its 2 points", true));
}

TEST_F(MeshList, MaxCoordValueFollowsSkinnedFloatPositions) {
  const std::string Weights = Chunk("WGHT", 1, 1, "  s32 1\n  s32 1 0\n" + Floats({1.0f}));
  Mesh m = MeshOver(1, 1, Triangles(1, 1));
  ASSERT_TRUE(LoadModel("s", DataChunkWith(1, 1, 1, {1}, 12, Floats({3, -7, 5}), "  s32 0\n", 1), m, 0, Weights));
  EXPECT_TRUE(Model("s")->FlagIsSet(tWIIModel::SKIN));
  // The largest magnitude counts, not the largest value: of 3, -7 and 5 it is 7.
  EXPECT_EQ(MeshOf("s")->GetMaxCoordValue(), 7.0f);
  EXPECT_EQ(MeshOf("s")->GetNumSkinPairs(), 1);
  ASSERT_TRUE(LoadModel("u", DataChunkWith(1, 1, 1, {1}, 12, Floats({3, -7, 5})), m));
  // The same vertex data without skin weights leaves the value at 0.
  EXPECT_EQ(MeshOf("u")->GetMaxCoordValue(), 0.0f);
  ASSERT_TRUE(LoadModel("q", DataChunkWith(1, 0, 1, {1}, 12, Floats({100, 0, 0}), "  s32 0\n", 1), m, 0, Weights));
  // For 16-bit positions the expected value is not the data's own 100. With 100 as the largest
  // component the stream has 8 fractional bits, whose range ends at 32767 / 256, just under 128.
  EXPECT_GE(MeshOf("q")->GetMaxCoordValue(), 127.0f);
}

TEST_F(MeshList, TheFormatListCarriesEachArraysElementCount) {
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 3, {1, 3}, 16, Floats({0, 0, 0}) + "  u32 0\n" + Floats({1, 0, 0}) + "  u32 0\n" + Floats({0, 1, 0}) + "  u32 0\n"),
                        MeshOver(2, 3, Triangles(2, 3))));
  tMesh* m = MeshOf("c");
  m->BuildFormatDL();
  const uint8_t* p = m->GetFormatDL().start;
  // Descriptors (2 + 2·2), formats (3 + 2·4), then the two array commands.
  const uint8_t* a = p + 6 + 11;
  ASSERT_EQ(a[0], GD_CMD_ARRAY);
  EXPECT_EQ(a[1], GX_VA_POS);
  // The count is the last four bytes of the array command, high byte first, and equals the chunk's
  // three vertices.
  const uint32_t Count = (uint32_t(a[14]) << 24) | (uint32_t(a[15]) << 16) | (uint32_t(a[16]) << 8) | a[17];
  EXPECT_EQ(Count, 3u);
}

// --- Drawing -----------------------------------------------------------------------
TEST_F(MeshPlot, AFrameDrawsTheMeshWithItsViewMatrix) {
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})),
                        MeshOver(1, 3, Triangles(1, 3))));
  tWIIModel* p = Model("c");
  Place(p, 0, 200, 0);
  // Clearing the recorder after loading and placing leaves just the calls of the frame itself in
  // the counts below.
  Rec().Clear();
  Frame(p);
  ASSERT_EQ(Rec().draws.size(), 1u);
  const HostGXRecordedDraw& d = Rec().draws[0];
  ASSERT_EQ(d.vertices.size(), 3u);
  EXPECT_NEAR(d.vertices[1].pos[0], 1.0f, 1.0f / 16384);
  EXPECT_EQ(Rec().Count("GXCallDisplayList"), 2u);  // the format list, then one pass
}

TEST_F(MeshPlot, AMeshDrawsOnlyTheAttributesOfItsOwnFormatList) {
  // A coloured model is drawn and goes; a model of positions alone is drawn
  // after it.  Its records hold one index each: the colour the first one
  // described (with its array, now released) takes no part in them.
  ASSERT_TRUE(LoadModel("rgb", DataChunkWith(1, 0, 3, {1, 3}, 16, Floats({0, 0, 0}) + "  u32 0xFF0000FF\n" + Floats({1, 0, 0}) + "  u32 0xFF0000FF\n" + Floats({0, 0, 1}) + "  u32 0xFF0000FF\n"),
                        MeshOver(2, 3, Triangles(2, 3))));
  Place(Model("rgb"), 0, 200, 0);
  Frame(Model("rgb"));
  ASSERT_EQ(Rec().draws.size(), 1u);
  // Letting go of the block releases the first model and its arrays. The null lookup after it
  // confirms that the second model is drawn with the first one's data gone.
  m_Blocks.back()->Release();
  m_Blocks.clear();
  ASSERT_EQ(Model("rgb"), nullptr);
  ASSERT_TRUE(LoadModel("plain", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}})),
                        MeshOver(1, 3, Triangles(1, 3))));
  tWIIModel* p = Model("plain");
  Place(p, 0, 200, 0);
  ReportCapture Reports;
  Rec().Clear();
  Frame(p);
  ASSERT_EQ(Rec().draws.size(), 1u);
  const HostGXRecordedDraw& d = Rec().draws[0];
  ASSERT_EQ(d.vertices.size(), 3u);
  // 2.0 saturates to 32767 / 16384, which is 1/16384 short, so the tolerance here is twice that of
  // a position of 1.0.
  EXPECT_NEAR(d.vertices[1].pos[0], 2.0f, 1.0f / 8192);
  EXPECT_NEAR(d.vertices[2].pos[2], 2.0f, 1.0f / 8192);
  // The recorder would report an attribute or array that does not fit the draw, so an empty
  // capture matters as much as the right positions.
  EXPECT_EQ(Reports.Count(), 0u);
}

TEST_F(MeshPlot, FramesAfterTheFirstClaimNothing) {
  // A plain model and a delta-morphed one whose sliders and alpha change
  // every frame: after the first frame (which may set things up), sixty more
  // frames of culling, processing, morphing and drawing claim no memory.
  const std::string Pos = Floats({1, 1, 1});
  ASSERT_TRUE(LoadModel("m", DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 3 0 1 2\n  s32 1\n" + Pos + Pos + Pos),
                        MeshOver(1, 3, Triangles(1, 0))));
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})),
                        MeshOver(1, 3, Triangles(1, 3))));
  tWIIModel* pPlain = Model("c");
  tWIIModel* pMorph = Model("m");
  ASSERT_EQ(pMorph->GetNumMorphTargets(), 2);
  Place(pPlain, 0, 200, 0);
  Place(pMorph, 1, 200, 0);
  auto Draw = [&](int32_t i) {
    // The first slider steps through sevenths, so it differs from the frame before, and the alpha
    // flips between 128 and 255. Both the morph and the material change therefore run each time
    // and do not stop at an unchanged value.
    const float Sliders[2] = {static_cast<float>(i % 7) / 7.0f, 0.5f};
    pMorph->Morph(Sliders);
    pMorph->SetAlpha(static_cast<uint8_t>(i % 2 ? 128 : 255));
    const tQFCullResult a = pPlain->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    if (a != QFCULL_CULLED) pPlain->Process(&m_Camera, a);
    const tQFCullResult b = pMorph->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    if (b != QFCULL_CULLED) pMorph->Process(&m_Camera, b);
    // Sorts, draws and empties the queue; without the clear the next frame would find this one's
    // meshes still in it.
    tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  };
  // Frame 0 is left out of the measurement, so one-time set-up is already counted in Before.
  Draw(0);
  const int32_t Before = tXQMem::UsedMem(XQMEM_NORMAL, true);
  Rec().Clear();
  for (int32_t i = 1; i <= 60; ++i) Draw(i);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Before);
  // The morphing model's triangle list is empty, so it runs through the whole path but adds no
  // draw to the sixty.
  EXPECT_EQ(Rec().draws.size(), 60u);  // the plain model's triangle each frame
}

TEST_F(MeshPlot, PickingDrawsTheModelsColourOnceAndNothingInALightBufferPass) {
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})),
                        MeshOver(1, 3, Triangles(1, 3))));
  tWIIModel* p = Model("c");
  Place(p, 0, 200, 0);
  p->SetPickingCol(0x11223344);
  tQFModel::SetPickingMode(true);
  Rec().Clear();
  Frame(p);
  EXPECT_EQ(Rec().draws.size(), 1u);
  const std::vector<std::string> Colours = Args("GXSetChanMatColor");
  ASSERT_FALSE(Colours.empty());
  // The recorded arguments are the channel id and then the colour as hexadecimal RGBA.
  EXPECT_EQ(Colours.back(), "4, 11223344");
  tQFLight Light;
  // Setting a light and a camera on the mesh class puts the following frame into a light buffer
  // pass. Both are static pointers to objects of this test, so they are set back to null before it
  // ends.
  tMesh::SetLightBufferLight(&Light);
  tMesh::SetLightBufferCamera(&m_Camera);
  Rec().Clear();
  Frame(p);
  tMesh::SetLightBufferLight(nullptr);
  tMesh::SetLightBufferCamera(nullptr);
  tQFModel::SetPickingMode(false);
  EXPECT_TRUE(Rec().draws.empty());
}

TEST_F(MeshPlot, ALightBufferPassInksByTheAmbientGrey) {
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})),
                        MeshOver(1, 3, Triangles(1, 3))));
  tWIIModel* p = Model("c");
  // The ambient colour is global. It is saved and put back straight after the call, so the grey
  // used here does not reach other tests.
  const uint32_t Ambient = tQFLight::GetGlobalAmbient();
  tQFLight::SetGlobalAmbient(0x80808000);
  Rec().Clear();
  tMesh::CalculateShadowAmbient(p);
  tQFLight::SetGlobalAmbient(Ambient);
  ASSERT_FALSE(Args("GXSetChanMatColor").empty());
  // The ink is written to red alone with full alpha: a grey of 0x80 comes out as 0x72.
  EXPECT_EQ(Args("GXSetChanMatColor").back(), "4, 720000FF");  // 114
}

TEST_F(MeshPlot, ABillboardTurnsItsViewIntoRows) {
  ASSERT_TRUE(LoadModel("c", DataChunk(1, 0, 1, {1}), MeshOver(1, 3, "  s32 1 0\n"), tQFModel::BILLBOARD));
  msmatrix V = *QFMatrix_GetUnity();
  // Columns of lengths 1, 2, 3 (rotated about z), translation (4, 5, 6).
  V.m[0][0] = 0, V.m[1][0] = 1, V.m[0][1] = -2, V.m[1][1] = 0, V.m[2][2] = 3;
  V.m[0][3] = 4, V.m[1][3] = 5, V.m[2][3] = 6;
  tMesh::CalculateBillBoardMatrix(Model("c"), &V);
  // Column lengths survive and the rotation does not. The first axis keeps length 1 along view x,
  // the second puts its 2 along view z, the third its 3 along view y, and the translation column
  // stays as it was.
  const float Want[3][4] = {{1, 0, 0, 4}, {0, 0, 3, 5}, {0, 2, 0, 6}};
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(V.m[r][c], Want[r][c]) << r << c;
}

TEST_F(MeshPlot, PlotAlwaysAndNoZWriteReachTheAppliedPass) {
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})),
                        MeshOver(1, 3, Triangles(1, 3))));
  tWIIModel* p = Model("c");
  Place(p, 0, 200, 0);
  p->PlotAlways();
  p->NoZWrite();
  Rec().Clear();
  Frame(p);
  ASSERT_EQ(Rec().draws.size(), 1u);
  const HostGXRecordedCall* pZ = Rec().Last("GXSetZMode");
  ASSERT_NE(pZ, nullptr);
  // The first argument of GXSetZMode is the compare enable, so 0 means the depth test is off for
  // the last pass applied.
  EXPECT_EQ(pZ->args.substr(0, 1), "0");
}

TEST_F(MeshPlot, InstancesDrawEachPassFromTheFirstRecordWithTheirColours) {
  // Three instances: a translation and a colour each.
  std::string Head = "  s32 3 3\n  s8 0 4 -128\n  u8 1\n" + Floats({0, 200, 0, 1, 200, 0, 2, 200, 0}) +
                     "  u8 1\n  u32 0xFF8000FF 0x00FF00FF 0x0000FFFF\n";
  const std::string Rest = Header(7);
  // Head supplies its own first line with the instance count, so the first line of the standard
  // header is cut off and the rest appended.
  Head += Rest.substr(Rest.find('\n') + 1);
  ASSERT_TRUE(Load(Material() + Asset("i", 7, Head) + DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})) +
                   LODChunk(1, 10.0f, "", {1}) + MeshChunk(1, MeshOver(1, 3, Triangles(1, 3))) + BoundsChunk()));
  tWIIModel* p = Model("i");
  ASSERT_TRUE(p->GetModelFlags() & tQFModel::MULTIPLEINSTANCE);
  tWIIMaterial* pMaterial = static_cast<tWIIMaterial*>(MeshOf("i")->GetMaterial());
  // Two passes over three instances must give 2 × 3 = 6 draws. A record pointer that was not wound
  // back between passes would run past the third instance.
  TestMaterial_SetPasses(*pMaterial, {tTEV(), tTEV()});
  Rec().Clear();
  MeshOf("i")->Plot(p);
  ASSERT_EQ(Rec().draws.size(), 6u);
  // Each pass walks the records from the first: translations 0, 1, 2 twice.
  for (size_t d = 0; d < 6; ++d) EXPECT_FLOAT_EQ(Rec().draws[d].posMtx[0][3] - Rec().draws[0].posMtx[0][3], float(d % 3) * Rec().draws[0].posMtx[0][0]) << d;
  std::vector<std::string> Colours;
  // Other code may set the channel colour too, so just the three instance colours are kept, in the
  // order they were issued.
  for (const std::string& a : Args("GXSetChanMatColor"))
    if (a == "4, FF8000FF" || a == "4, 00FF00FF" || a == "4, 0000FFFF") Colours.push_back(a);
  EXPECT_EQ(Colours, (std::vector<std::string>{"4, FF8000FF", "4, 00FF00FF", "4, 0000FFFF", "4, FF8000FF", "4, 00FF00FF",
                                               "4, 0000FFFF"}));
}

TEST_F(MeshPlot, NBTNormalsLoadTheViewScaledByAHundredth) {
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 0, 1, {1, 2, 5}, 60, Floats({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1})),
                        MeshOver(3, 3, Triangles(3, 0))));
  msmatrix V = *QFMatrix_GetUnity();
  V.m[0][0] = 2.0f;
  Rec().Clear();
  MeshOf("c")->CalculateNormalMatrix(Model("c"), &V);
  ASSERT_NE(Rec().Last("GXLoadNrmMtxImm"), nullptr);
  // The view's x scale of 2 becomes 0.02 and the unit axes 0.01; the matrix goes into slot 0.
  EXPECT_EQ(Rec().Last("GXLoadNrmMtxImm")->args, "[0.02 0 0 | 0 0.01 0 | 0 0 0.01], 0");
}

// --- The model ---------------------------------------------------------------------
TEST_F(ConsoleModel, AlphaZeroOrHiddenIsCulledBeforeAnyBoundsTest) {
  ASSERT_TRUE(LoadModel("c", DataChunk(1, 0, 1, {1}), MeshOver(1, 3, "  s32 1 0\n")));
  tWIIModel* p = Model("c");
  Place(p, 0, 200, 0);
  // A visible result first shows that the placement itself is not what culls the model in the two
  // cases that follow.
  EXPECT_NE(p->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_CULLED);
  p->SetAlpha(0);
  EXPECT_EQ(p->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_CULLED);
  // Alpha goes back to opaque so that the next cull can come from the visibility flag alone.
  p->SetAlpha(255);
  p->SetVisible(false);
  EXPECT_EQ(p->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_CULLED);
}

TEST_F(ConsoleModel, SetAlphaBlendsEveryMaterialAndRestoresIt) {
  ASSERT_TRUE(LoadModel("c", DataChunk(1, 0, 1, {1}), MeshOver(1, 3, "  s32 1 0\n")));
  tWIIModel* p = Model("c");
  tMesh* m = MeshOf("c");
  tWIIMaterial* pMaterial = static_cast<tWIIMaterial*>(m->GetMaterial());
  ASSERT_NE(pMaterial, nullptr);
  ASSERT_GE(pMaterial->GetNumEffects(), 1);
  EXPECT_EQ(m->GetSortBin(), tWIIModel::BIN_OPAQUE);
  p->SetAlpha(128);
  EXPECT_EQ(m->GetSortBin(), tWIIModel::BIN_TRANSPARENT);
  EXPECT_TRUE(pMaterial->IsTransparent());
  EXPECT_EQ(pMaterial->GetEffect(0)->GetBlend(0)->m_BlendType, tQFMaterial::tEffect::BLEND_BLENDED);
  EXPECT_NEAR(pMaterial->GetEffect(0)->GetBlend(0)->m_BlendValue, 128.0f / 255.0f, 1e-6f);
  // A blended pass stops writing depth; the return to 255 further down has to switch the write on
  // again.
  EXPECT_EQ(pMaterial->GetPass(0)->GetZTestWrite(), GX_FALSE);
  // The same alpha again changes nothing.
  pMaterial->GetEffect(0)->GetBlend(0)->m_BlendValue = 0.0f;
  p->SetAlpha(128);
  EXPECT_EQ(pMaterial->GetEffect(0)->GetBlend(0)->m_BlendValue, 0.0f);
  p->SetAlpha(255);
  EXPECT_EQ(m->GetSortBin(), tWIIModel::BIN_OPAQUE);
  EXPECT_FALSE(pMaterial->IsTransparent());
  EXPECT_EQ(pMaterial->GetPass(0)->GetZTestWrite(), GX_TRUE);
}

TEST_F(ConsoleModel, SkinnedBoundsFollowTheBonesAndGrow) {
  const std::string Weights = Chunk("WGHT", 1, 1, "  s32 1\n  s32 1 0\n" + Floats({1.0f}));
  ASSERT_TRUE(Load(Skeleton("sk", 2)));
  ASSERT_TRUE(Load(Material() + Asset("s", 5, Header(5)) + DataChunkWith(1, 0, 1, {1}, 12, Floats({0, 0, 0}), "  s32 0\n", 1) +
                   Weights + LODChunk(1, 10.0f, "sk", {1}) + MeshChunk(1, MeshOver(1, 1, Triangles(1, 1))) +
                   BoundsChunk({-1, -1, -1, 1, 1, 1}, {0, 0, 0, 100.0f}, tQFModel::tBounds::CULL_BOX)));
  tWIIModel* p = Model("s");
  ASSERT_TRUE(p->FlagIsSet(tWIIModel::SKIN));
  msmatrix* s = p->GetMatrixStack();
  s[0] = *QFMatrix_GetUnity();
  s[1] = *QFMatrix_GetUnity();
  // The bones now sit at (0, 20, 0) and (10, 30, 10), well outside the unit box stored in the
  // file, so the cull box has to be rebuilt from the matrix stack.
  s[0].m[1][3] = 20.0f;
  s[1].m[0][3] = 10.0f, s[1].m[1][3] = 30.0f, s[1].m[2][3] = 10.0f;
  p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
  const tQFCullBox& Box = p->GetBound()->GetCullBox();
  // The box spans the bone positions and is then grown: x 0 to 10 becomes -2 to 12 and y 20 to 30
  // becomes 18 to 32. Along z the margins are unequal, 1 below and 4 above, so 0 to 10 becomes -1
  // to 14.
  EXPECT_FLOAT_EQ(Box.m_Min.X, -2.0f);
  EXPECT_FLOAT_EQ(Box.m_Max.X, 12.0f);
  EXPECT_FLOAT_EQ(Box.m_Min.Y, 18.0f);
  EXPECT_FLOAT_EQ(Box.m_Max.Y, 32.0f);
  EXPECT_FLOAT_EQ(Box.m_Min.Z, -1.0f);
  EXPECT_FLOAT_EQ(Box.m_Max.Z, 14.0f);
  // With both bones at the same place there is no extent to build a box from, which is reported
  // with the model's name.
  s[1] = s[0];
  p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
  EXPECT_TRUE(Asserted("Skinned model has no translation on any of its bones! (s)", true));
}

TEST_F(ConsoleModel, PlotMatricesAreTheStackTimesTheInverseBind) {
  const std::string Weights = Chunk("WGHT", 1, 1, "  s32 1\n  s32 1 0\n" + Floats({1.0f}));
  ASSERT_TRUE(Load(Skeleton("sk", 3)));
  ASSERT_TRUE(Load(Material() + Asset("s", 5, Header(5)) + DataChunkWith(1, 0, 1, {1}, 12, Floats({0, 0, 0}), "  s32 0\n", 1) +
                   Weights + LODChunk(1, 10.0f, "sk", {1}) + MeshChunk(1, MeshOver(1, 1, Triangles(1, 1))) + BoundsChunk()));
  tWIIModel* p = Model("s");
  msmatrix* s = p->GetMatrixStack();
  // The three bones get different matrices, so a result written to the wrong bone's place would
  // not match.
  for (int32_t b = 0; b < 3; ++b) QFMatrix_CreateIT(&s[b], 1.0f + b, 20.0f, 2.0f * b);
  // The plot stack is filled during Process, so the matrices must be set before it and read after
  // it. The queue is emptied because nothing is to be drawn here.
  p->Process(&m_Camera, QFCULL_ONSCREEN);
  ClearQueue();
  ASSERT_NE(p->GetROPlotStack(), nullptr);
  const tQFSkeleton* pSkel = p->GetLOD(0)->GetSkel();
  for (int32_t b = 0; b < 3; ++b) {
    msmatrix Want;
    QFMatrix_Multiply(&Want, &s[b], pSkel->GetInvBone(b));
    // A bone takes 12 floats: three columns of three, then the translation at 9 to 11.
    const float* ro = p->GetROPlotStack() + 12 * b;
    // Reordered: the columns, then the translation.
    EXPECT_FLOAT_EQ(ro[0], Want.m[0][0]);
    EXPECT_FLOAT_EQ(ro[9], Want.m[0][3]);
    EXPECT_FLOAT_EQ(ro[10], Want.m[1][3]);
    EXPECT_FLOAT_EQ(ro[11], Want.m[2][3]);
  }
}

TEST_F(ConsoleModel, ShadowOpacityFadesOverTheLastTenthOfTheDistance) {
  ASSERT_TRUE(LoadModel("c", DataChunk(1, 0, 1, {1}), MeshOver(1, 3, "  s32 1 0\n")));
  tWIIModel* p = Model("c");
  Place(p, 0, 95, 0);
  // At this point no cull distance has been set by the test, and the shadow is at full strength.
  EXPECT_EQ(p->GetShadowOpacity(&m_Camera), 1.0f);
  tQFModel::SetShadowCullDistance(100.0f);
  // With a limit of 100 the fade runs from 90 to 100, so at 95 the opacity is (100 - 95) / 10 =
  // 0.5.
  EXPECT_NEAR(p->GetShadowOpacity(&m_Camera), 0.5f, 1e-4f);
  Place(p, 0, 100, 0);
  EXPECT_EQ(p->GetShadowOpacity(&m_Camera), 0.0f);
  Place(p, 0, 50, 0);
  EXPECT_EQ(p->GetShadowOpacity(&m_Camera), 1.0f);
}

TEST_F(ConsoleModel, ALightStraightAboveBuildsTheBoxAroundTheXAxis) {
  ASSERT_TRUE(LoadModel("c", DataChunk(1, 0, 1, {1}), MeshOver(1, 3, "  s32 1 0\n")));
  tWIIModel* p = Model("c");
  Place(p, 0, 20, 5);
  // Starts negative so that the positive value checked at the end can only have been written by
  // the call.
  float D = -1.0f;
  ASSERT_TRUE(p->CreateShadowCullBox(p->GetMatrixStack(), qfvector(0, 0, -1), &D));
  const tQFCullBoxNAA& Box = tWIIModel::GetShadowCullBox();
  // The sides lie along x and y (direction × (1, 0, 0) is along y).
  EXPECT_NEAR(std::fabs(Box.m_Vertex[1].Y - Box.m_Vertex[0].Y), 2.0f * 1.7320508f, 1e-5f);
  EXPECT_FLOAT_EQ(Box.m_Vertex[1].X - Box.m_Vertex[0].X, 0.0f);
  EXPECT_GT(D, 0.0f);
}

TEST_F(ConsoleModel, MorphSlidersApplyOnlyWhenTheyChange) {
  const std::string Pos = Floats({1, 1, 1});
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 4, 1, {1}, 12, Pos, "  s32 1 3 0 1 2\n  s32 1\n" + Pos + Pos + Pos),
                        MeshOver(1, 3, Triangles(1, 0))));
  tWIIModel* p = Model("c");
  ASSERT_EQ(p->GetNumMorphTargets(), 2);
  // The second slider is tiny but not zero and has to be stored as given, not dropped as too
  // small.
  const float Sliders[2] = {0.5f, 0.001f};
  p->Morph(Sliders);
  p->ApplyMorph(0);
  // The pointer is kept across the key-frame call below, so the same stored values are looked at
  // before and after it.
  const float* pApplied = p->GetMorphStore()->m_pTargetValue;
  EXPECT_EQ(pApplied[0], 0.5f);
  EXPECT_EQ(pApplied[1], 0.001f);
  // A delta store keeps two values per LOD, not the three of key frames:
  // a key-frame apply leaves it (and the memory after it) alone.
  p->KeyFrameMorph(0, 1, 0.25f);
  p->ApplyKeyFrameMorph(0);
  EXPECT_EQ(pApplied[0], 0.5f);
  EXPECT_EQ(pApplied[1], 0.001f);
  // Not a morph model: the report, nothing answered.
  ASSERT_TRUE(LoadModel("d", DataChunk(1, 0, 1, {1}), MeshOver(1, 3, "  s32 1 0\n")));
  EXPECT_EQ(Model("d")->GetMorph(), nullptr);
  EXPECT_TRUE(Asserted("Not a valid delta morph model (d)"));
}

TEST_F(ConsoleModel, AThirtyThirdMorphChunkIsRefused) {
  // Declared before the chunks, so it is destroyed after them; the chunks are constructed with a
  // reference to it.
  tWIIModel Model("m");
  std::vector<std::unique_ptr<tData>> Chunks;
  for (int32_t i = 0; i < 33; ++i) {
    Chunks.emplace_back(new tData(i + 1, Model));
    const bool bAdded = Model.AddMorphChunk(Chunks.back().get());
    // The first 32 are taken and the thirty-third is turned down with a return value of false as
    // well as a report.
    EXPECT_EQ(bAdded, i < 32) << i;
  }
  EXPECT_TRUE(Asserted("Too many Data Chunks containing morph data in this model."));
  // A chunk that is already in the full list is refused too.
  EXPECT_FALSE(Model.AddMorphChunk(Chunks[0].get()));
  // The model is cleared of the chunks before the vector destroys them, so it is not left with
  // pointers to freed memory.
  for (auto& p : Chunks) Model.RemoveMorphChunk(p.get());
}

TEST_F(ConsoleModel, SetAlphaPassesOverMeshesWithoutEffects) {
  Mesh m = MeshOver(1, 3, "  s32 1 0\n");
  // A material with no effects has nothing to blend, so the mesh has to stay opaque at any alpha
  // and not be moved to the transparent bin.
  m.m_Material = "bare";
  ASSERT_TRUE(LoadModel("c", DataChunk(1, 0, 1, {1}), m));
  tMesh* pMesh = MeshOf("c");
  ASSERT_NE(pMesh->GetMaterial(), nullptr);
  ASSERT_EQ(pMesh->GetMaterial()->GetNumEffects(), 0);
  Model("c")->SetAlpha(128);
  EXPECT_EQ(pMesh->GetSortBin(), tWIIModel::BIN_OPAQUE);
  EXPECT_FALSE(pMesh->GetMaterial()->IsTransparent());
}

TEST_F(VertexData, EveryStreamIsReadAtItsOwnOffset) {
  // Six streams: the sixth (a texture coordinate) lies 36 bytes in.
  ASSERT_TRUE(LoadModel("c", DataChunkWith(1, 1, 1, {1, 3, 3, 4, 4, 4}, 44, Floats({1, 2, 3}) + "  u32 0 0\n" +
                                                                                    Floats({0.5f, 0.5f, 0.25f, 0.25f, 0.75f, 0.125f})),
                        MeshOver(1, 3, Triangles(1, 0))));
  tData* d = DataOf("c");
  ASSERT_NE(d, nullptr);
  const float* pUV = reinterpret_cast<const float*>(d->GetStreamData(5));
  ASSERT_NE(pUV, nullptr);
  EXPECT_EQ(pUV[0], 0.75f);
  EXPECT_EQ(pUV[1], 0.125f);
}

TEST_F(ConsoleModel, NearestLightIDIsObsolete) {
  ASSERT_TRUE(LoadModel("c", DataChunk(1, 0, 1, {1}), MeshOver(1, 3, "  s32 1 0\n")));
  // The call still answers, but with -1 and a report.
  EXPECT_EQ(Model("c")->GetNearestLightID(), -1);
  EXPECT_TRUE(Asserted("Obsolete - this probably doesn't return what you want it to"));
}

TEST_F(ConsoleModel, ChangingToTheHeldMaterialKeepsIt) {
  ASSERT_TRUE(LoadModel("c", DataChunk(1, 0, 1, {1}), MeshOver(1, 3, "  s32 1 0\n")));
  tMesh* m = MeshOf("c");
  tQFMaterial* pMaterial = m->GetMaterial();
  // An extra reference keeps the material alive through the call, so the count can be read
  // afterwards even if the mesh lets go of its own.
  pMaterial->IncRef();
  const int32_t Before = pMaterial->GetReferenceCount();
  m->ChangeMaterial(pMaterial);
  EXPECT_EQ(pMaterial->GetReferenceCount(), Before);
  EXPECT_EQ(m->GetMaterial(), pMaterial);
  pMaterial->DecRef();
}

#if ORBIAN_RELEASE_BUILD
TEST_F(ConsoleModel, EnableLightingSwitchesTheLightingFlag) {
  ASSERT_TRUE(LoadModel("c", DataChunk(1, 0, 1, {1}), MeshOver(1, 3, "  s32 1 0\n")));
  // The call goes through a base class pointer, while the flag is read back from the console
  // model.
  tQFModel* p = Model("c");
  p->EnableLighting(true);
  EXPECT_TRUE(Model("c")->FlagIsSet(tWIIModel::LIGHTING));
  p->EnableLighting(false);
  EXPECT_FALSE(Model("c")->FlagIsSet(tWIIModel::LIGHTING));
}
#endif

// --- Loading on the loading thread ---------------------------------------------------
class ConsoleModelThreads : public ConsoleTest {};

TEST_F(ConsoleModelThreads, PackagesLoadOnTheLoadingThreadWhileFramesDraw) {
  // Twenty packages of one model each, every model's mesh a display list of
  // its own size; the same descriptions loaded on this thread give the lists
  // the loading thread must build.
  constexpr int32_t kPackages = 20;
  std::vector<std::string> Descriptions;
  for (int32_t i = 0; i < kPackages; ++i) {
    // From 30 to 201 points, always a multiple of three. No two lists have the same length, so
    // lists that were mixed up between packages would be noticed.
    const int32_t Points = 30 + 9 * i;
    std::vector<std::vector<float>> V;
    for (int32_t v = 0; v < Points; ++v)
      V.push_back({static_cast<float>(v % 7), static_cast<float>(i), static_cast<float>(v) * 0.25f});
    const std::string Name = "t" + std::to_string(i);
    // The description is kept as well as written to disk, because the same text is loaded again on
    // this thread for the comparison.
    Descriptions.push_back("set QFAS\n" + Material() + Asset(Name, 5, Header(5)) +
                           DataChunkWith(1, 0, Points, {1}, 12, Records(V)) + LODChunk(1, 10.0f, "", {1}) +
                           MeshChunk(1, MeshOver(1, Points, Triangles(1, Points))) + BoundsChunk());
    WritePackage("models/t" + std::to_string(i) + ".ast", Descriptions.back());
  }
  // A resident model drawn every frame builds format lists on this thread.
  ASSERT_TRUE(LoadModel("resident", DataChunkWith(1, 0, 3, {1}, 12, Records({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})),
                        MeshOver(1, 3, Triangles(1, 3))));
  tWIIModel* pResident = Model("resident");
  Place(pResident, 0, 200, 0);

  std::vector<tQFAssetGroup*> Groups;
  for (int32_t i = 0; i < kPackages; ++i) {
    // Each package gets a group of its own, which later lets its model be looked up without
    // meeting another package's.
    Groups.push_back(tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName(("lt" + std::to_string(i)).c_str()), false, false));
    ASSERT_NE(Groups.back(), nullptr);
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  std::vector<tLMFile*> Files;
  for (int32_t i = 0; i < kPackages; ++i)
    Files.push_back(g_pLoadingManager->LoadFile(("models/t" + std::to_string(i)).c_str(), Groups[i], nullptr, nullptr,
                                                nullptr));
  // LoadFile may have answered null, so the file is checked before its result is asked for.
  auto Loaded = [&](int32_t i) { return Files[i] && Files[i]->GetLoadResult() == LM_RESULT_LOADED; };
  auto ModelIn = [&](int32_t i) {
    return static_cast<tWIIModel*>(Groups[i]->FindAsset(("t" + std::to_string(i)).c_str(), tQFModel::TypeID));
  };
  std::vector<tWIIModel*> Drawn(kPackages, nullptr);
  // Loading and drawing overlap on purpose: Update hands over finished files once a frame, and a
  // model joins the drawing in the frame in which it is first found loaded.
  for (int32_t Frame = 0; Frame < 600; ++Frame) {
    g_pLoadingManager->Update();
    for (int32_t i = 0; i < kPackages; ++i)
      if (!Drawn[i] && Loaded(i) && (Drawn[i] = ModelIn(i)) != nullptr) {
        // FindAsset took a reference for the caller, which is given back at once.
        Drawn[i]->DecRef();  // the file's block holds it
        Place(Drawn[i], 2, 200, 0);
      }
    const tQFCullResult r = pResident->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    if (r != QFCULL_CULLED) pResident->Process(&m_Camera, r);
    for (tWIIModel* p : Drawn) {
      if (!p) continue;
      const tQFCullResult s = p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
      if (s != QFCULL_CULLED) p->Process(&m_Camera, s);
    }
    tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
    // Emptied every frame so that the recording does not pile up over the 600 frames.
    Rec().Clear();
  }
  // Files that the frames above did not see finished are waited for here. Update still has to be
  // called, as it is in the frame loop.
  ASSERT_TRUE(WaitFor([&] {
    g_pLoadingManager->Update();
    for (int32_t i = 0; i < kPackages; ++i)
      if (!Loaded(i)) return false;
    return true;
  }));

  // Each list the loading thread built equals the one built here from the
  // same bytes.
  for (int32_t i = 0; i < kPackages; ++i) {
    SCOPED_TRACE(i);
    tWIIModel* pThreaded = ModelIn(i);
    ASSERT_NE(pThreaded, nullptr);
    // The second copy has the same asset name, so it goes into a separate group where it cannot be
    // confused with the threaded one.
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName(("lm" + std::to_string(i)).c_str()),
                                                                false, false));
    m_Blocks.emplace_back(new tQFAssetBlock);
    ASSERT_TRUE(tQFAssetPool::Load(MemoryPath(TestPackage(Descriptions[i])).c_str(), m_Blocks.back().get(), true));
    tWIIModel* pHere = static_cast<tWIIModel*>(tQFAssetPool::GetCurrentGroup()->FindAsset(
        ("t" + std::to_string(i)).c_str(), tQFModel::TypeID));
    // The root becomes the current group again before any check can end the round.
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    ASSERT_NE(pHere, nullptr);
    auto MeshIn = [](tWIIModel* p) { return static_cast<tMesh*>(p->FindChunk(1, tQFModel::tMesh::TypeID, false)); };
    ASSERT_NE(MeshIn(pThreaded), nullptr);
    ASSERT_NE(MeshIn(pHere), nullptr);
    const GDLObj& A = MeshIn(pThreaded)->GetDisplayList();
    const GDLObj& B = MeshIn(pHere)->GetDisplayList();
    // Lengths are compared first, as a fatal check, so the memory comparison stays inside both
    // lists.
    ASSERT_EQ(A.length, B.length);
    ASSERT_GT(A.length, 0u);
    EXPECT_EQ(std::memcmp(A.start, B.start, A.length), 0);
    // These give back the references FindAsset took, one for each of the two lookups.
    pThreaded->DecRef();
    pHere->DecRef();
  }
  // The files are released while the manager still exists; the groups they loaded into are deleted
  // after it has shut down.
  for (tLMFile* p : Files) p->DecRef();
  tLoadingManager::Shutdown();
  for (int32_t i = 0; i < kPackages; ++i) tQFAssetPool::DeleteGroup(("//lt" + std::to_string(i)).c_str(), false);
  // A report from either thread at any point of the test would be counted here.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}
