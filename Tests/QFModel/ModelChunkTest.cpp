// The model's chunks (mesh, vertex data, weights, bounds, LOD, spatial
// index), collision from mesh points, and the skeleton asset.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "QFAsset/QFAssetFile.h"
#include "QFModel/QFModel.h"
#include "TestPaths.h"

using namespace ModelDesc;

namespace {

class ModelChunk : public ModelTest {
 protected:
  // A model "c" of one LOD over mesh 1, with the given extra chunks (written
  // by hand: the malformed ones mdlpack will not write).
  bool LoadWith(const std::string& Chunks, const Mesh& rMesh = Mesh()) {
    // Vertex data comes before the meshes that index it.
    return Load(Asset("c", 5, Header(5)) + Chunks + LODChunk(1, 1, "", {1}) + MeshChunk(1, rMesh) + BoundsChunk());
  }
  // The mdlpack source of model "c": its statements, then LOD 1 over mesh 1.
  bool LoadModel(const std::string& Statements, const std::string& LOD = "  lod 1 distance=1 meshes=1\n") {
    return LoadSource("model c\n" + Statements + LOD + "  bounds\n");
  }
  tQFModel::tMesh* MeshOf() { return Model("c")->GetLOD(0)->GetMesh(0); }
  template <class T>
  T* ChunkOf(int32_t ID) {
    return static_cast<T*>(Model("c")->FindChunk(ID, T::TypeID, false));
  }
  bool Refused() {
    tWIIModel* p = Model("c");
    return !p || !p->IsUsable();
  }
};
class ModelCollision : public ModelTest {};
class Skeleton : public ModelTest {};

TEST_F(ModelChunk, MeshVersions) {
  // Two triangles over the box (1, 2, 3)–(4, 5, 6).
  const std::string Data = "  data 1 streams=pos\n    v 1 2 3\n    v 4 5 6\n    v 1 5 3\n";
  auto MeshOfVersion = [&](int32_t Version, const std::string& Use) {
    return Data + "  mesh 1 material=mat version=" + std::to_string(Version) +
           (Version >= 3 ? " biasz=5 biassort=2.5\n" : "\n") + Use + "    tris 0 1 2 2 1 0\n";
  };
  ASSERT_TRUE(LoadModel(MeshOfVersion(1, "    use 1 platform=0\n")));
  EXPECT_EQ(MeshOf()->GetBounds().m_Max.X, 0.0f);
  EXPECT_EQ(MeshOf()->GetDataID(0).m_Platform, 7);
  ASSERT_TRUE(LoadModel(MeshOfVersion(3, "    use 1 platform=0\n")));
  EXPECT_EQ(MeshOf()->GetBounds().m_Max.Z, 6.0f);
  EXPECT_EQ(MeshOf()->GetBiasSort(), 2.5f);
  EXPECT_EQ(MeshOf()->m_BiasZ, 0);  // the model's default bias replaces it
  EXPECT_EQ(MeshOf()->GetDataID(0).m_Platform, 7);
  ASSERT_TRUE(LoadModel(MeshOfVersion(4, "    use 1 platform=0\n")));
  EXPECT_EQ(MeshOf()->m_MeshPolys, 2);
  EXPECT_EQ(MeshOf()->GetTotalNumPoints(), 6);
  EXPECT_EQ(MeshOf()->GetBounds().m_Min.Y, 2.0f);
  EXPECT_EQ(MeshOf()->GetDataID(0).m_Platform, 7);
  ASSERT_TRUE(LoadModel(MeshOfVersion(5, "    use 1 platform=8\n")));
  EXPECT_EQ(MeshOf()->GetDataID(0).m_Platform, 8);
  EXPECT_EQ(MeshOf()->GetBiasSort(), 2.5f);
  LoadDescription(Edit(Describe("model c6\n" + MeshOfVersion(5, "    use 1\n") + "  lod 1 distance=1 meshes=1\n"),
                       "chunk MESH id=1 version=5", "chunk MESH id=1 version=6"));
  EXPECT_TRUE(Asserted("tQFModel::tMesh version 6 unknown (try doing a code get)"));
  EXPECT_FALSE(Model("c6")->IsUsable());
}

TEST_F(ModelChunk, DataReferencesAndStrides) {
  // Two own-index references of 2 and 1 bytes.
  const std::string Points = "    v 0 0 0 0 0 1\n    v 1 0 0 0 0 1\n    v 0 0 1 0 0 1\n";
  ASSERT_TRUE(LoadModel("  data 3 streams=pos,norm\n" + Points + "  data 4 streams=pos,norm\n" + Points +
                        "  mesh 1 material=mat\n    use 3 count=1 index=2 platform=8\n"
                        "    use 4 count=1 index=1 platform=8\n    tris 0 1 2\n"));
  EXPECT_EQ(MeshOf()->GetDataID(0).m_pData, ChunkOf<tQFModel::tData>(3));
  EXPECT_EQ(ChunkOf<tQFModel::tData>(3)->GetNumPoints(), 3);
  EXPECT_EQ(MeshOf()->GetNormIndexStride(), 3);
  EXPECT_EQ(MeshOf()->GetNumNormIndices(), 2);
  // A reference (here one for another platform, which the console passes
  // over) naming data chunk 5 before the package reads it holds the chunk
  // that the package then fills.
  ASSERT_TRUE(LoadModel(Edit(Triangle(), "    tris", "    use 5 count=1 index=1 platform=1\n    tris") +
                        "  data 5 streams=pos\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n"));
  EXPECT_EQ(MeshOf()->GetDataID(1).m_pData, ChunkOf<tQFModel::tData>(5));
  EXPECT_EQ(ChunkOf<tQFModel::tData>(5)->GetNumPoints(), 3);
  // Implied references: the console's lists index every vertex, so such a
  // mesh is refused.
  LoadModel("  data 1 streams=pos\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n  data 2 streams=pos,norm\n" + Points +
            "  mesh 1 material=mat\n    use 1 index=0\n    use 2 index=0\n    tris 0 1 2\n");
  EXPECT_TRUE(Asserted("tWIIModel::tMesh::Load - Implied indices are not supported."));
  EXPECT_TRUE(Refused());
  // A negative index size refuses the mesh.
  Mesh neg;
  neg.m_Data = {{1, 0, 255, 8}};
  LoadWith(DataChunk(1, 0, 1, {1}), neg);
  EXPECT_TRUE(Refused());
}

TEST_F(ModelChunk, VertexDataAndItsSwapDescription) {
  ASSERT_TRUE(LoadModel("  data 1 streams=pos,norm,uv flags=editable\n    v 0 0 0 0 0 1 0 0\n    v 1 0 0 0 0 1 1 0\n"
                        "    v 0 0 1 0 0 1 0 1\n  data 2 streams=rgba,bump\n    v 0xFFFFFFFF 1 0 0 0 1 0 0 0 1\n"
                        "  mesh 1 material=mat\n    use 1\n    tris 0 1 2\n"));
  tQFModel::tData* d = ChunkOf<tQFModel::tData>(1);
  EXPECT_TRUE(d->IsEditable());
  EXPECT_EQ(d->m_NumStreams, 3);
  const uint8_t* pMix = d->GetMix();
  ASSERT_NE(pMix, nullptr);
  EXPECT_EQ(pMix[0], 8);
  EXPECT_EQ(pMix[1], 32);
  EXPECT_EQ(pMix[2], 0);
  uint8_t Own[tQFModel::tData::MIX_SIZE];
  EXPECT_EQ(ChunkOf<tQFModel::tData>(2)->GetMix(Own)[0], 1 + 9);
  // The stream index of an editable model.
  EXPECT_EQ(Model("c")->GetStreamData(tQFModel::tData::DATA_NORMXYZ, 0), d);
  EXPECT_EQ(Model("c")->GetStreamSlot(tQFModel::tData::DATA_UV, 0), 2);
  EXPECT_EQ(Model("c")->GetStreamSlot(tQFModel::tData::DATA_RGBA, 0), 0);
  EXPECT_EQ(Model("c")->GetMaxStreamOffset(), 1);
  // Versions and kinds out of range fail the chunk.
  LoadDescription(Edit(Describe(OneMesh("c")), "chunk DATA id=1 version=1", "chunk DATA id=1 version=2"));
  EXPECT_TRUE(Asserted("Failed to read data chunk version 2"));
  EXPECT_TRUE(Refused());
  // Slot 1's kind (bytes 16 to 31 of the chunk are the slots) made 7.
  LoadDescription(EditBytes(Describe(OneMesh("c")), "chunk DATA id=1",
                            [](std::string& Hex) { ReplaceHex(Hex, "0180808080808080", "0107808080808080"); }));
  EXPECT_TRUE(Asserted("Stream ID (7) out of range (7)"));
  EXPECT_TRUE(Refused());
}

std::string Weights(int32_t Version, const std::string& Body) { return Chunk("WGHT", 1, Version, Body); }

TEST_F(ModelChunk, WeightsCorrectionAndRootOffset) {
  ASSERT_TRUE(LoadModel("  data 1 streams=pos weights=1\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n"
                        "  weights 1 version=2 root=10\n    w 12:0.5 15:0.495\n    w 10:0.6 11:0.3\n    w 10:1\n"
                        "  mesh 1 material=mat\n    use 1\n    tris 0 1 2\n"));
  EXPECT_TRUE(Asserted("Vert not weighted to 1.0f"));
  tQFModel::tWeight* w = ChunkOf<tQFModel::tWeight>(1);
  ASSERT_NE(w, nullptr);
  const tQFModel::tQFVertexWeight* v0 = w->GetVertWeight(0);
  EXPECT_EQ(v0->m_BoneIndex[0], 2);
  EXPECT_EQ(v0->m_BoneIndex[1], 5);
  EXPECT_FLOAT_EQ(v0->m_Weight[1], 0.5f);
  EXPECT_FLOAT_EQ(w->GetVertWeight(1)->m_Weight[1], 0.4f);
  EXPECT_EQ(w->GetMaxWeightsPerBone(), 2);
  EXPECT_EQ(w->GetVertWeight(3), nullptr);
  EXPECT_TRUE(Asserted("Invalid Index (3)"));
  // A vertex of no bones loads without correction or report.
  m_Asserts.Clear();
  ASSERT_TRUE(LoadModel("  weights 1 version=1\n    w\n" + Triangle()));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ModelChunk, WeightRefusals) {
  struct {
    const char* m_pWhat;
    int32_t m_Version;
    std::string m_Body;
    const char* m_pText;
  } Cases[] = {
      {"version", 3, "  s32 0\n", "Unknown weight chunk version number (3)"},
      {"no count", 1, "", "Error reading number of verts in weight chunk"},
      {"no root", 2, "  s32 0\n", "Error reading root bone offset in weight chunk"},
      {"count past data", 1, "  s32 1000\n", nullptr},
      {"bones past 32", 1, "  s32 1\n  s32 33\n", "6;Invalid bone count"},
      {"lists past data", 1, "  s32 2\n  s32 3 0 1\n", nullptr},
      {"negative count", 1, "  s32 -1\n", nullptr},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    m_Asserts.Clear();
    LoadWith(Weights(c.m_Version, c.m_Body));
    EXPECT_TRUE(Refused());
    if (c.m_pText) {
      EXPECT_TRUE(Asserted(c.m_pText));
    }
  }
}

TEST_F(ModelChunk, BoundsVersionsAndGroupBox) {
  ASSERT_TRUE(LoadSource(Edit(OneMesh("c"), "  bounds\n", "  bounds version=2\n")));
  tQFModel::tBounds* b = Model("c")->GetBound();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetGroupCullBox().m_Max.X, 1.0f);
  EXPECT_FLOAT_EQ(b->GetGroupCullSphere().m_Radius, 1.7320508f);
  EXPECT_FLOAT_EQ(b->GetMaxRadius(), 1.5f * 1.7320508f);
  b->SetGroupCullBox(qfvector(-1, -1, -1), qfvector(1, 1, 1));
  EXPECT_NEAR(b->GetGroupCullSphere().m_Radius, std::sqrt(3.0f), 1e-6);
  EXPECT_EQ(b->GetGroupCullSphere().m_Centre.X, 0.0f);
  ASSERT_TRUE(LoadSource(
      Edit(OneMesh("r4"), "  bounds\n", "  bounds version=1 min=-2,-2,-2 max=2,2,2 centre=0,0,0 radius=4\n")));
  EXPECT_FLOAT_EQ(Model("r4")->GetBound()->GetMaxRadius(), 6.0f);
  EXPECT_EQ(Model("r4")->GetBound()->GetFlags(), 0);
  LoadDescription(Edit(Describe(OneMesh("r5")), "chunk 0x424e4400 id=1 version=3", "chunk 0x424e4400 id=1 version=4"));
  EXPECT_TRUE(Asserted("Unknown bound chunk version number 4"));
}

TEST_F(ModelChunk, LODChunkFields) {
  LoadDescription(Edit(Describe(OneMesh("old")), "chunk 0x4c4f4400 id=1 version=2", "chunk 0x4c4f4400 id=1 version=1"));
  EXPECT_TRUE(Asserted("Invalid LOD chunk version - please re-export data"));
  EXPECT_FALSE(Model("old")->IsUsable());
  // An unloaded skeleton name: no skeleton, stack 1.  The LOD names its
  // mesh and data chunks before they are read.
  const std::string Data2 = "  data 2 streams=pos\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n";
  ASSERT_TRUE(LoadSource("model c\n  lod 1 distance=1 meshes=1 skeleton=ghost groups=2\n    group 1 4 6\n"
                         "    group 2 7 9\n" + Triangle() + Data2 + "  bounds min=-1,-1,-1 max=1,1,1 centre=0,0,0 radius=2\n"));
  tQFModel::tLOD* l = Model("c")->GetLOD(0);
  EXPECT_EQ(l->GetSkel(), nullptr);
  EXPECT_EQ(Model("c")->GetStackSize(), 1);
  const int32_t* r = l->GetGroupRanges(ChunkOf<tQFModel::tData>(2));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0], 7);
  EXPECT_EQ(r[1], 9);
  EXPECT_EQ(l->GetMesh(1), nullptr);
  EXPECT_TRUE(Asserted("Index (1) out of range (1)"));
  // Counts past the chunk fail it.
  for (const char* pBody : {"  f32 1\n  str \"\"\n  s32 5\n  u32 1\n", "  f32 1\n  str \"\"\n  s32 0\n  s32 2 100\n",
                            "  f32 1\n  str \"\"\n  s32 -1\n",
                            "  f32 1\n  str \"\"\n  s32 0\n  s32 2147483647 2147483647\n"}) {
    Load(Asset("c", 5, Header(5)) + Chunk("0x4c4f4400", 1, 2, pBody));
    EXPECT_TRUE(Refused()) << pBody;
  }
}

TEST_F(ModelChunk, UpdateDataChunkInfoPadsAndCollects) {
  const std::string Data2 = "  data 2 streams=pos\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n";
  ASSERT_TRUE(LoadModel(Triangle() + Data2, "  lod 1 distance=1 meshes=1 groups=2\n    group 1 4 6\n"));
  ASSERT_TRUE(LoadSource(Edit(OneMesh("d"), "meshes=1\n", "meshes=1 groups=0\n    group 1\n")));
  tQFModel::tData* Chunks[2] = {ChunkOf<tQFModel::tData>(1),
                                static_cast<tQFModel::tData*>(Model("d")->FindChunk(1, tQFModel::tData::TypeID, false))};
  tQFModel::tLOD* l = Model("c")->GetLOD(0);
  l->UpdateDataChunkInfo(Chunks, 2, 0);
  EXPECT_EQ(l->GetMaxGroups(), 2);
  EXPECT_EQ(l->GetNumDataChunks(), 2);
  EXPECT_EQ(l->GetGroupRanges(Chunks[0])[1], 6);
  EXPECT_EQ(l->GetGroupRanges(Chunks[1])[0], 0);  // no ranges: padded with 0
  // Data chunk 2 of "c" has no group record: one record for two chunks.
  tQFModel::tData* Unmatched[2] = {Chunks[0], ChunkOf<tQFModel::tData>(2)};
  l->UpdateDataChunkInfo(Unmatched, 2, 0);
  EXPECT_TRUE(Asserted("NumGroupInfo == NumDataChunks"));
  EXPECT_EQ(l->GetNumDataChunks(), 1);
}

// An mdlpack record line of a leaf over the unit box.
std::string LeafRecord(uint32_t Index, int32_t Sibling = 0xFFFF, int32_t Child = 0xFFFF) {
  return "    record 0 0 0 " + std::to_string(Index) + " 1 1 1 " + std::to_string(Sibling) + " " + std::to_string(Child) +
         "\n";
}

TEST_F(ModelChunk, SpatialIndexAndRemap) {
  const uint32_t M1 = 1u << 24;
  ASSERT_TRUE(LoadSource(OneMesh("c") + "  rtree\n" + LeafRecord(0, 1, 2) + LeafRecord(M1 + 1) + LeafRecord(M1 + 2) +
                         LeafRecord(M1 + 0) + LeafRecord(1)));
  tQFModel::tRTree* t = ChunkOf<tQFModel::tRTree>(1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->m_pRecords[0].m_SiblingIndex, 1);
  const int32_t Table[] = {0, -1, 1};
  t->Remap(1, Table, 3);
  EXPECT_EQ(t->m_pRecords[1].m_Index, 0xFFFFFFFFu);
  EXPECT_EQ(t->m_pRecords[2].m_Index, M1 + 1);
  EXPECT_EQ(t->m_pRecords[3].m_Index, M1 + 0);
  EXPECT_EQ(t->m_pRecords[4].m_Index, 1u);
  EXPECT_EQ(t->m_pRecords[0].m_Index, 0u);
  t->m_pRecords[3].m_Index = M1 + 7;
  t->Remap(1, Table, 3);
  EXPECT_TRUE(Asserted("tQFModel::tRTree::Remap() Error Index out of range!"));
  // One leaf: flags, root, count, then the record (its links last).
  const std::string OneLeaf = Describe(OneMesh("c") + "  rtree\n" + LeafRecord(0));
  auto Bytes = [&](const std::string& From, const std::string& To) {
    return EditBytes(OneLeaf, "chunk RTRE id=1", [&](std::string& Hex) { ReplaceHex(Hex, From, To); });
  };
  struct {
    const char* m_pWhat;
    std::string m_Description;
  } Bad[] = {
      {"version", Edit(OneLeaf, "chunk RTRE id=1 version=1", "chunk RTRE id=1 version=2")},
      {"records past data", Bytes("000000000000000000000001", "000000000000000000000009")},
      {"root past records", Bytes("000000000000000000000001", "000000000000000300000001")},
      {"child past records", Bytes("3f800000ffffffff", "3f800000ffff0004")},
  };
  for (const auto& b : Bad) {
    SCOPED_TRACE(b.m_pWhat);
    LoadDescription(b.m_Description);
    EXPECT_TRUE(Refused());
  }
  EXPECT_TRUE(Asserted("Unknown RTree chunk version number 2"));
}

TEST_F(ModelChunk, InfoRefusal) {
  LoadDescription(Edit(Describe(OneMesh("c") + "  info comment=a\n"), "chunk INFO id=1 version=1",
                       "chunk INFO id=1 version=2"));
  EXPECT_TRUE(Asserted("Unknown info chunk version number 2"));
  EXPECT_TRUE(Refused());
}

// --- Collision ----------------------------------------------------------------

struct Tri {
  qfvector a, b, c;
};

std::vector<Tri> Triangles(const tQFModel::tMesh* pMesh) {
  std::vector<Tri> Out;
  const tQFModel::tCollision* c = pMesh->GetCollisionData();
  for (int32_t i = 0; c && i < c->GetNumPolys(); ++i)
    Out.push_back({c->GetPoly(i)->GetVertex(0), c->GetPoly(i)->GetVertex(1), c->GetPoly(i)->GetVertex(2)});
  return Out;
}

// Corner n at (n, n², 0): distinct and never collinear in threes.
qfvector P(int n) { return qfvector(static_cast<float>(n), static_cast<float>(n * n), 0.0f); }

std::vector<std::vector<int>> Indices(const std::vector<Tri>& Tris) {
  std::vector<std::vector<int>> Out;
  for (const Tri& t : Tris) Out.push_back({static_cast<int>(t.a.X), static_cast<int>(t.b.X), static_cast<int>(t.c.X)});
  return Out;
}

TEST_F(ModelCollision, PrimitiveStepping) {
  ASSERT_TRUE(LoadSource(OneMesh("c")));
  tQFModel::tMesh* m = Model("c")->GetLOD(0)->GetMesh(0);
  struct {
    int32_t m_Kind;
    int m_Points;
    std::vector<std::vector<int>> m_Want;
  } Cases[] = {
      {tQFModel::tMesh::PRIM_STRIP, 5, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
      {tQFModel::tMesh::PRIM_TRIFAN, 4, {{0, 1, 2}, {0, 2, 3}}},
      {tQFModel::tMesh::PRIM_TRIS, 6, {{0, 1, 2}, {3, 4, 5}}},
      {tQFModel::tMesh::PRIM_STRIP, 2, {}},
  };
  for (const auto& c : Cases) {
    m->CollisionInit();
    m->CollisionPrimInit(c.m_Kind, c.m_Points);
    for (int i = 0; i < c.m_Points; ++i) m->CollisionAddPoint(P(i), false);
    m->CollisionEnd();
    EXPECT_EQ(Indices(Triangles(m)), c.m_Want) << c.m_Kind;
  }
  m->CollisionDestroy();
  EXPECT_EQ(m->GetCollisionData(), nullptr);
}

TEST_F(ModelCollision, DegenerateJoinIsDroppedAndRemapped) {
  ASSERT_TRUE(LoadSource(OneMesh("c")));
  tQFModel::tMesh* m = Model("c")->GetLOD(0)->GetMesh(0);
  m->CollisionInit();
  m->CollisionPrimInit(tQFModel::tMesh::PRIM_STRIP, 6);
  for (int n : {0, 1, 2, 2, 3, 4}) m->CollisionAddPoint(P(n), false);
  m->CollisionEnd();
  // (0,1,2) kept; (2,1,2) and (2,2,3) dropped; the strip's fourth triangle
  // keeps its odd winding: (3,2,4).
  EXPECT_EQ(Indices(Triangles(m)), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 2, 4}}));
  const tQFModel::tCollision* c = m->GetCollisionData();
  ASSERT_EQ(c->GetRemapCount(), 4u);
  EXPECT_EQ(c->GetRemap()[0], 0);
  EXPECT_EQ(c->GetRemap()[1], -1);
  EXPECT_EQ(c->GetRemap()[2], -1);
  EXPECT_EQ(c->GetRemap()[3], 1);
  // Plane: normal (c − a) × (b − a) normalised, D = normal · a.
  const tQFModel::tCollision::tPoly* p = c->GetPoly(0);
  EXPECT_NEAR(p->GetNormal().Z, -1.0f, 1e-6);
  EXPECT_NEAR(p->GetD(), 0.0f, 1e-6);
}

TEST_F(ModelCollision, CollinearCornersKeepAZeroNormal) {
  tQFModel::tCollision::tPoly Poly;
  Poly.Init(qfvector(0, 0, 0), qfvector(1, 1, 1), qfvector(2, 2, 2));
  EXPECT_EQ(Poly.GetNormal().X, 0.0f);
  EXPECT_EQ(Poly.GetNormal().Y, 0.0f);
  EXPECT_EQ(Poly.GetNormal().Z, 0.0f);
  EXPECT_EQ(Poly.GetD(), 0.0f);
}

TEST_F(ModelCollision, FullArraysDropFurtherTriangles) {
  ASSERT_TRUE(LoadSource(OneMesh("c")));
  tQFModel::tMesh* m = Model("c")->GetLOD(0)->GetMesh(0);
  m->CollisionInit();
  m->CollisionPrimInit(tQFModel::tMesh::PRIM_TRIS, 0);
  for (int t = 0; t < 40000; ++t) {
    m->CollisionAddPoint(qfvector(static_cast<float>(t), 0, 0), false);
    m->CollisionAddPoint(qfvector(static_cast<float>(t), 1, 0), false);
    m->CollisionAddPoint(qfvector(static_cast<float>(t), 0, 1), false);
  }
  m->CollisionEnd();
  EXPECT_EQ(m->GetCollisionData()->GetNumPolys(), 32768);
  EXPECT_EQ(m->GetCollisionData()->GetRemapCount(), 32768u);
  EXPECT_TRUE(Asserted("Exceeded collision poly array size"));
}

TEST_F(ModelCollision, ModelCollisionInitRenumbersOnlyMeshesThatDropped) {
  const uint32_t M1 = 1u << 24;
  // Loading builds each mesh's one triangle and drops none; the meshes are
  // built again below.
  ASSERT_TRUE(LoadSource(Edit(OneMesh("c", "flags=COLLISION"), "meshes=1", "meshes=1,2") +
                         "  mesh 2 material=mat\n    use 1\n    tris 0 1 2\n  rtree\n" + LeafRecord(1) +
                         LeafRecord(M1 + 1)));
  tWIIModel* p = Model("c");
  tQFModel::tMesh* m0 = p->GetLOD(0)->GetMesh(0);
  tQFModel::tMesh* m1 = p->GetLOD(0)->GetMesh(1);
  // Mesh 0 drops nothing; mesh 1 drops its first triangle.
  m0->CollisionInit();
  m0->CollisionPrimInit(tQFModel::tMesh::PRIM_STRIP, 4);
  for (int n : {0, 1, 2, 3}) m0->CollisionAddPoint(P(n), false);
  m0->CollisionEnd();
  m1->CollisionInit();
  m1->CollisionPrimInit(tQFModel::tMesh::PRIM_STRIP, 5);
  for (int n : {0, 0, 1, 2, 3}) m1->CollisionAddPoint(P(n), false);
  m1->CollisionEnd();
  p->CollisionInit();
  tQFModel::tRTree* t = static_cast<tQFModel::tRTree*>(p->FindChunk(1, tQFModel::tRTree::TypeID, false));
  EXPECT_EQ(t->m_pRecords[0].m_Index, 1u);
  EXPECT_EQ(t->m_pRecords[1].m_Index, M1 + 0);
  EXPECT_EQ(m0->GetCollisionData()->GetRemap(), nullptr);
  EXPECT_EQ(m1->GetCollisionData()->GetRemap(), nullptr);
}

// --- Skeleton -----------------------------------------------------------------

// The mdlpack source of a skeleton of Bones bones named b0, b1 ... (parent
// i − 1, bone i moved by i along x, length i + 1).
std::string ChainSkeleton(const std::string& Name, int32_t Bones, int32_t Version = 1) {
  std::string s = "skeleton " + Name + " version=" + std::to_string(Version) + "\n";
  for (int32_t b = 0; b < Bones; ++b)
    s += "  bone b" + std::to_string(b) + " " + (b ? "b" + std::to_string(b - 1) : std::string("-")) + " " +
         std::to_string(b + 1) + " at=" + std::to_string(b) + ",0,0\n";
  return s;
}

TEST_F(Skeleton, LoadsNamesParentsMatricesAndInverses) {
  for (bool bLittle : {false, true}) {
    ASSERT_TRUE(LoadSource(std::string("set ") + (bLittle ? "SAFQ" : "QFAS") + "\n" +
                           ChainSkeleton(bLittle ? "l" : "b", 3, 0)));
    tQFSkeleton* s = Skel(bLittle ? "l" : "b");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetNumBones(), 3);
    EXPECT_STREQ(s->GetBoneName(2), "b2");
    EXPECT_EQ(s->GetBoneParent(0), -1);
    EXPECT_EQ(s->GetBoneParent(2), 1);
    EXPECT_EQ(s->GetBoneLength(2), 3.0f);
    EXPECT_EQ(s->GetBone(2)->m[0][3], 2.0f);
    for (int32_t b = 0; b < 3; ++b) {
      msmatrix Product;
      QFMatrix_Multiply(&Product, s->GetBone(b), s->GetInvBone(b));
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(Product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5);
    }
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(Skeleton, NamePaddingEmptyVersionsAndAccessors) {
  // "abc" takes 4 bytes, "abcd" 8.
  ASSERT_TRUE(LoadSource("skeleton pad\n  bone abc - 1\n  bone abcd abc 2\n"));
  tQFSkeleton* s = Skel("pad");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetBoneName(1) - s->GetBoneName(0), 4);
  EXPECT_STREQ(s->GetBoneName(1), "abcd");
  EXPECT_EQ(s->GetBoneLength(1), 2.0f);
  EXPECT_EQ(s->GetBone(2), nullptr);
  EXPECT_EQ(s->GetBoneParent(-1), 0);
  EXPECT_TRUE(Asserted("Bone >= 0 && Bone < m_NumBones"));
  ASSERT_TRUE(LoadSource("skeleton none\n"));
  EXPECT_EQ(Skel("none")->GetNumBones(), 0);
  LoadDescription(Edit(Describe(ChainSkeleton("v2", 1)), "\"v2\" version=1", "\"v2\" version=2"));
  EXPECT_TRUE(Asserted("tQFSkeleton version 2 unknown (code is probably out of date)"));
  EXPECT_TRUE(!Skel("v2") || !Skel("v2")->IsValid());
}

TEST_F(Skeleton, SingularBindMatrixGetsTheIdentity) {
  // Row 1 is zero.
  ASSERT_TRUE(LoadSource("skeleton flat\n  bone a - 1 matrix=1,0,0,3,0,0,0,0,0,0,1,0,0,0,0,1\n"));
  EXPECT_TRUE(Asserted("bind matrix cannot be inverted", true));
  const msmatrix* pInv = Skel("flat")->GetInvBone(0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(pInv->m44[r][c], r == c ? 1.0f : 0.0f);
}

TEST_F(Skeleton, Refusals) {
  // Written by hand: mdlpack writes none of these.
  const char* Cases[] = {
      "  s32 -1 0\n",                                        // negative count
      "  s32 1 4\n  str \"abcdefgh\"\n",                      // name past its block
      "  s32 1 1000\n",                                      // block past the record
      "  s32 2 8\n  str \"a\"\n  str \"b\"\n  s32 -1 5\n",     // parent past the bones
  };
  for (const char* pBody : Cases) {
    SCOPED_TRACE(pBody);
    Load(std::string("asset SKEL \"bad\"\n") + pBody + "  bytes 00 00 00 00\n");
    tQFSkeleton* s = Skel("bad");
    EXPECT_TRUE(!s || !s->IsValid() || s->GetNumBones() == 0);
  }
}

TEST_F(Skeleton, LODTakesItsBonesForTheStack) {
  ASSERT_TRUE(LoadSource(ChainSkeleton("arm_skel", 3) + Edit(OneMesh("arm"), "meshes=1", "meshes=1 skeleton=arm_skel")));
  EXPECT_EQ(Model("arm")->GetStackSize(), 3);
  EXPECT_EQ(Model("arm")->GetLOD(0)->GetSkel(), Skel("arm_skel"));
}

TEST_F(Skeleton, ReferenceOwnsItsArraysInTheReleaseBuild) {
  ASSERT_TRUE(LoadSource(ChainSkeleton("src", 2)));
  tQFSkeleton* r = tQFAssetPool::Reference<tQFSkeleton>("ref", *Skel("src"), 0);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(r, nullptr);
    return;
  }
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->GetBone(0), Skel("src")->GetBone(0));
  EXPECT_EQ(r->GetBoneName(1), Skel("src")->GetBoneName(1));
  EXPECT_EQ(r->GetBoneLength(1), 2.0f);
  r->Release();
  EXPECT_STREQ(Skel("src")->GetBoneName(1), "b1");
}

}  // namespace

namespace {

// The fuzz target's seeds load with no report, and every model of them culls,
// queues and is referenced.
TEST_F(ModelChunk, FuzzSeedsLoadCleanly) {
  const std::string Folder = std::string(ORBIAN_TEST_SOURCE_DIR) + "/Tests/Fuzz/corpus/fuzz_model_package/";
  int32_t Seeds = 0;
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    if (Entry.path().extension() == ".ast") Names.push_back(Entry.path().stem().string());
  std::sort(Names.begin(), Names.end());
  for (const std::string& Name : Names) {
    const char* pName = Name.c_str();
    SCOPED_TRACE(pName);
    FILE* f = std::fopen((Folder + pName + ".ast").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> Bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) Bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    tQFAssetPool::CreateGroup((std::string("//seed_") + pName).c_str(), true);
    m_Blocks.emplace_back(new tQFAssetBlock);
    ASSERT_TRUE(tQFAssetPool::Load(MemoryPath(Bytes).c_str(), m_Blocks.back().get(), true));
    ++Seeds;
  }
  EXPECT_GE(Seeds, 30) << "the seeds of every chunk version, the sample disc's and the full one";
  // Only the seed of vertex data layout 0 reports: the console model reads
  // layout 1 alone, so that seed's model is unusable.  (A reference with
  // MODIFY_VERTS copies only the editable data and reports nothing.)  The
  // seeds' meshes whose data names a weight chunk that no seed holds are
  // skinned meshes without weights: each says so and is not drawn.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Count() - m_Asserts.CountContaining("Mesh is missing skinning info!"), 3) << m_Asserts.Describe();
    EXPECT_EQ(m_Asserts.CountContaining("Failed to read data chunk version 0"), 2) << m_Asserts.Describe();
    EXPECT_TRUE(m_Asserts.Contains("Model 'seed' cannot be used: a chunk failed to load", true)) << m_Asserts.Describe();
  }
  tQFAssetPool::SetGroup("//seed_full");
  tWIIModel* pArm = Model("arm");
  ASSERT_NE(pArm, nullptr);
  EXPECT_EQ(pArm->GetStackSize(), 3);
  EXPECT_EQ(pArm->GetNumLODs(), 2);
  EXPECT_EQ(pArm->GetMaxInstances(), 2);
  EXPECT_EQ(pArm->GetInstancedStride(), 68);
  EXPECT_TRUE(pArm->GetModelFlags() & tQFModel::CANUSESELFASSHADOW);
  ASSERT_NE(Model("arm2"), nullptr);
  EXPECT_EQ(Model("arm2")->GetFromModel(), pArm);
  Place(pArm, 0, 100, 0);
  EXPECT_NE(pArm->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_CULLED);
  pArm->Process(&m_Camera, QFCULL_ONSCREEN);
  EXPECT_EQ(Queued().size(), 1u);
}

}  // namespace

namespace {

// A data chunk of Points vertices at the origin (position only).
std::string OriginData(int32_t ID, int32_t Points) {
  std::string s = "  data " + std::to_string(ID) + " streams=pos\n";
  for (int32_t i = 0; i < Points; ++i) s += "    v 0 0 0\n";
  return s;
}

// Implied references take 1, 2 or 4 bytes a vertex by the size of their data
// chunk.  The console mesh cannot draw them (its lists index every vertex
// through the stored indices), so it refuses such a mesh and leaves it reset;
// the portable part is read here on its own.
TEST_F(ModelChunk, ImpliedReferencesTakeTheirDataChunksIndexSize) {
  ASSERT_TRUE(LoadSource("model c\n" + OriginData(1, 300) + OriginData(2, 70000) +
                         "  mesh 1 material=mat\n    use 1\n    tris 0 1 2\n  lod 1 distance=10 meshes=1\n"));
  tWIIModel* p = Model("c");
  ASSERT_TRUE(p && p->IsUsable());
  ASSERT_EQ(ChunkOf<tQFModel::tData>(2)->GetNumPoints(), 70000);
  // The mesh chunk of another package: two implied references into data
  // chunks 1 and 2.
  const std::vector<uint8_t> Bytes = ChunkBytes(
      Describe("model i\n" + OriginData(1, 3) + OriginData(2, 3) +
               "  mesh 2 material=mat\n    use 1 index=0\n    use 2 index=0\n    tris 0 1 2\n"
               "  lod 1 distance=10 meshes=2\n"),
      "MESH", 2);
  auto* pMesh = static_cast<tWIIModel::tMesh*>(p->CreateChunk(tQFModel::tMesh::TypeID, 2));
  ASSERT_NE(pMesh, nullptr);
  tQFAssetFile File;
  ASSERT_TRUE(File.Open(MemoryPath(Bytes).c_str()));
  const int32_t Size = static_cast<int32_t>(Bytes.size());
  ASSERT_TRUE(pMesh->tQFModel::tMesh::Load(File, Size, 5));
  EXPECT_EQ(pMesh->GetNumImpliedIndices(), 2);
  EXPECT_EQ(pMesh->GetImpliedIndexStride(), 6);
  EXPECT_EQ(pMesh->GetNumNormIndices(), 0);
  EXPECT_EQ(pMesh->GetNormIndexStride(), 0);
  EXPECT_EQ(pMesh->GetDataID(1).m_pData, ChunkOf<tQFModel::tData>(2));
  // The console mesh refuses it.
  File.Close();
  ASSERT_TRUE(File.Open(MemoryPath(Bytes).c_str()));
  tQFAssetErr::Reset();
  EXPECT_FALSE(pMesh->Load(File, Size, 5));
  EXPECT_TRUE(Asserted("tWIIModel::tMesh::Load - Implied indices are not supported."));
  EXPECT_STREQ(tQFAssetErr::GetErr(), "tWIIModel::tMesh::Load - Implied indices are not supported.");
  EXPECT_EQ(pMesh->GetImpliedIndexStride(), 0);
  tQFAssetErr::Reset();
}

}  // namespace
