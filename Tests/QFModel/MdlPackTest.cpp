// mdlpack: its description is astpack's listing of the package it writes,
// every chunk version it writes loads as written in both byte orders, faults
// name their file and line, and the sample disc's models load.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AstPack.h"
#include "MdlPack.h"
#include "ModelFixture.h"
#include "QFMaterial/QFMaterial.h"
#include "QFModel/QFModel.h"
#include "QFModel/WIISkin.h"
#include "TestPaths.h"

namespace {

class MdlPack : public ModelTest {
 protected:
  // Builds the source; the package is also checked against its description.
  std::vector<uint8_t> Build(const std::string& Source) {
    std::vector<uint8_t> Out;
    std::string Description, Error;
    EXPECT_TRUE(MdlPack_Describe(Source, "test.mdl", Description, Error)) << Error;
    EXPECT_TRUE(MdlPack_Build(Source, "test.mdl", Out, Error)) << Error;
    EXPECT_EQ(AstPack_List(Out), Description);
    return Out;
  }
  bool LoadBytes(const std::vector<uint8_t>& Bytes) {
    m_Blocks.emplace_back(new tQFAssetBlock);
    return tQFAssetPool::Load(MemoryPath(Bytes).c_str(), m_Blocks.back().get(), true);
  }
};

std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// Chunk versions of one fixture; the newest unless a row asks otherwise.
struct Versions {
  int32_t m_Header = 7, m_Mesh = 5, m_Data = 1, m_Weights = 2, m_Bounds = 3, m_Info = 1, m_RTree = 1, m_Skel = 1;
  int32_t m_LOD = 2;
};

// A skeleton of two bones and a model over it: a quad of four vertices
// (position, normal, uv) drawn as one strip, weighted to both bones, with a
// delta group, bounds, export texts and a spatial index.
std::string Fixture(const char* pMagic, const Versions& v) {
  std::string s = std::string("set ") + pMagic + "\n";
  s += "skeleton skel version=" + std::to_string(v.m_Skel) + "\n  bone root - 1\n  bone tip root 2 at=0,0,1\n";
  s += "model quad version=" + std::to_string(v.m_Header);
  if (v.m_Header >= 3) s += " flags=COLLISION|RECEIVES_SHADOW shadowflags=2";
  if (v.m_Header >= 4) s += " permit=1 groups=0x0000F0F0";
  if (v.m_Header >= 6) s += " pose=skel";
  s += "\n";
  if (v.m_Header >= 7) s += "  instances 2 position,colour\n  instance 1 2 3 0x11223344\n  instance 4 5 6 0x55667788\n";
  s += "  data 1 streams=pos,norm,uv flags=delta weights=1 version=" + std::to_string(v.m_Data) + "\n";
  s += "    v -1 0 -1  0 -1 0  0 0\n    v 1 0 -1  0 -1 0  1 0\n    v -1 0 1  0 -1 0  0 1\n    v 1 0 1  0 -1 0  1 1\n";
  s += "    morph 1,2 verts=2,3\n    move 0 0 0.5\n    move 0 -0.5 0\n";
  s += "  weights 1 version=" + std::to_string(v.m_Weights) + (v.m_Weights == 2 ? " root=0" : "") + "\n";
  s += "    w 0:1\n    w 0:1\n    w 0:0.5 1:0.5\n    w 1:1\n";
  s += "  mesh 1 material=quad_mat version=" + std::to_string(v.m_Mesh) + (v.m_Mesh >= 3 ? " biasz=2 biassort=1.5" : "") +
       "\n    use 1\n    strip 0 1 2 3\n";
  s += "  lod 1 distance=50 meshes=1 skeleton=skel version=" + std::to_string(v.m_LOD) + "\n";
  s += "  bounds version=" + std::to_string(v.m_Bounds) + (v.m_Bounds >= 2 ? " box" : "") + "\n";
  s += "  info version=" + std::to_string(v.m_Info) + " date=2026-12-14 user=\"a tester\" comment=\"two words\"\n";
  s += "  rtree version=" + std::to_string(v.m_RTree) + "\n";
  return s;
}

// Every chunk version, one changed at a time, in both byte orders: the
// description is the package's listing and the engine reads back what the
// source says, without a report.
TEST_F(MdlPack, EveryChunkVersionLoadsAsWrittenInBothByteOrders) {
  std::vector<Versions> Rows;
  for (int32_t h = 0; h <= 7; ++h) Rows.push_back(Versions{h});
  for (int32_t m = 0; m <= 4; ++m) Rows.push_back(Versions{7, m});
  Rows.push_back(Versions{7, 5, 0});
  Rows.push_back(Versions{7, 5, 1, 1});
  for (int32_t b = 0; b <= 2; ++b) Rows.push_back(Versions{7, 5, 1, 2, b});
  Rows.push_back(Versions{7, 5, 1, 2, 3, 0, 0, 0});
  int32_t Group = 0;
  for (const char* pMagic : {"QFAS", "SAFQ"}) {
    for (const Versions& v : Rows) {
      SCOPED_TRACE(std::string(pMagic) + " header " + std::to_string(v.m_Header) + " mesh " + std::to_string(v.m_Mesh) +
                   " data " + std::to_string(v.m_Data) + " weights " + std::to_string(v.m_Weights) + " bounds " +
                   std::to_string(v.m_Bounds) + " info/rtree/skeleton " + std::to_string(v.m_Info));
      const std::vector<uint8_t> Bytes = Build(Fixture(pMagic, v));
      tQFAssetPool::CreateGroup(("//mdlpack" + std::to_string(Group++)).c_str(), true);
      ASSERT_TRUE(LoadBytes(Bytes));
      if (v.m_Data == 0) {
        // The console model reads only the current vertex data layout.
        EXPECT_TRUE(Asserted("Failed to read data chunk version 0")) << m_Asserts.Describe();
        ASSERT_NE(Model("quad"), nullptr);
        EXPECT_FALSE(Model("quad")->IsUsable());
        m_Asserts.Clear();
        continue;
      }
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
      tWIIModel* p = Model("quad");
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(p->IsUsable());
      EXPECT_EQ(p->GetStackSize(), 2) << "the LOD's skeleton";
      ASSERT_EQ(p->GetNumLODs(), 1);
      EXPECT_EQ(p->GetLOD(0)->GetDistance(), 50.0f);
      EXPECT_EQ(p->GetMorphType(), tQFModel::MORPH_DELTA);
      if (v.m_Header >= 3) {
        EXPECT_EQ(p->GetModelFlags() & 0x1100u, 0x1100u);
      }
      if (v.m_Header >= 4) {
        EXPECT_EQ(p->GetUserGroups(), 0xF0F0u);
      }
      EXPECT_EQ(p->GetLoadedStackSize(), v.m_Header >= 6 ? 2 : 0);
      if (v.m_Header >= 6) {
        EXPECT_EQ(p->GetLoadedStack()[1].m[2][3], 1.0f) << "the tip's bind matrix, row by row";
      }
      if (v.m_Header >= 7) {
        ASSERT_EQ(p->GetMaxInstances(), 2);
        EXPECT_EQ(p->GetInstancedStride(), 16);
        const float* pFirst = static_cast<const float*>(p->GetInstancedData());
        EXPECT_EQ(pFirst[0], 1.0f);
        EXPECT_EQ(pFirst[5], 5.0f) << "the second record's y";
      }
      tQFModel::tMesh* pMesh = p->GetLOD(0)->GetMesh(0);
      ASSERT_NE(pMesh, nullptr);
      EXPECT_EQ(pMesh->GetTotalNumPoints(), 4);
      EXPECT_EQ(pMesh->GetNumPrims(), 1);
      EXPECT_EQ(pMesh->GetNormIndexStride(), 6) << "three references of 2-byte indices";
      EXPECT_EQ(pMesh->GetDataID(2).m_Platform, v.m_Mesh >= 5 ? 0xF : 7);
      if (v.m_Mesh >= 2) {
        EXPECT_EQ(pMesh->GetBounds().m_Max.Z, 1.0f);
      }
      if (v.m_Mesh >= 4) {
        EXPECT_EQ(pMesh->m_MeshPolys, 2);
      }
      if (v.m_Mesh >= 3) {
        EXPECT_EQ(pMesh->GetBiasSort(), 1.5f);
      }
      const tQFModel::tData* pData = pMesh->GetDataID(0).m_pData;
      ASSERT_NE(pData, nullptr);
      EXPECT_EQ(pData->GetNumPoints(), 4);
      // The file's records are 32 bytes; the console model converts them.
      EXPECT_EQ(static_cast<const tWIIModel::tData*>(pData)->GetOldStride(), 32u);
      EXPECT_EQ(pData->GetWeightID(), 1);
      auto* pWeights = static_cast<tQFModel::tWeight*>(p->FindChunk(1, tQFModel::tWeight::TypeID, false));
      ASSERT_NE(pWeights, nullptr);
      ASSERT_EQ(pWeights->GetNumVerts(), 4);
      EXPECT_EQ(pWeights->GetVertWeight(2)->m_BoneIndex[1], 1);
      EXPECT_EQ(pWeights->GetVertWeight(2)->m_Weight[1], 0.5f);
      const tQFModel::tBounds* pBounds = p->GetBound();
      ASSERT_NE(pBounds, nullptr);
      EXPECT_EQ(pBounds->GetBoxMin().X, -1.0f);
      EXPECT_EQ(pBounds->GetBoxMax().Z, 1.0f);
      EXPECT_NEAR(pBounds->GetRadius(), std::sqrt(2.0f), 1e-6f);
      EXPECT_EQ(pBounds->GetFlags(), v.m_Bounds >= 2 ? 1 : 0);
      auto* pTree = static_cast<tQFModel::tRTree*>(p->FindChunk(1, tQFModel::tRTree::TypeID, false));
      ASSERT_NE(pTree, nullptr);
      ASSERT_EQ(pTree->m_RecordCount, 3u) << "a root over the quad's two triangles";
      EXPECT_EQ(pTree->m_pRecords[0].m_FirstChildIndex, 1);
      EXPECT_EQ(pTree->m_pRecords[1].m_SiblingIndex, 2);
      EXPECT_EQ(pTree->m_pRecords[2].m_SiblingIndex, 0xFFFF);
      EXPECT_EQ(pTree->m_pRecords[2].m_Index, 1u) << "mesh 0, triangle 1";
      auto* pInfo = static_cast<tQFModel::tInfo*>(p->FindChunk(1, tQFModel::tInfo::TypeID, false));
      if (ORBIAN_RELEASE_BUILD) {
        EXPECT_EQ(pInfo, nullptr);
      } else {
        ASSERT_NE(pInfo, nullptr);
        EXPECT_STREQ(pInfo->m_pUserName, "a tester");
        EXPECT_STREQ(pInfo->m_pComment, "two words");
      }
      tQFSkeleton* pSkel = Skel("skel");
      ASSERT_NE(pSkel, nullptr);
      EXPECT_STREQ(pSkel->GetBoneName(1), "tip");
      EXPECT_EQ(pSkel->GetBoneParent(1), 0);
      EXPECT_EQ(pSkel->GetBoneLength(1), 2.0f);
      EXPECT_EQ(pSkel->GetBone(1)->m[2][3], 1.0f);
    }
  }
}

// The console halves: the vertex records and the morph block after the data
// chunk's header, the primitive stream after the mesh's portable part, each
// primitive padded to a multiple of 4 bytes.
TEST_F(MdlPack, ConsoleHalvesOfDataAndMesh) {
  const std::string Source =
      "model m\n"
      "  data 1 streams=pos,rgba flags=delta\n"
      "    v 1 2 3 0x11223344\n    v 4 5 6 0x55667788\n    v 7 8 9 0x99AABBCC\n"
      "    morph 5 verts=1\n    delta 0.5 0 0 0\n"
      "  mesh 1 material=x\n    use 1 count=1 index=2\n    use 1 count=1 index=1\n    tris 0/2 1/1 2/0\n"
      "  lod 1 meshes=1\n";
  const std::vector<uint8_t> Bytes = Build(Source);
  auto Word = [&](size_t At) { return (uint32_t(Bytes[At]) << 24) | (Bytes[At + 1] << 16) | (Bytes[At + 2] << 8) | Bytes[At + 3]; };
  auto Find = [&](const char* pId) {
    for (size_t i = 0; i + 4 <= Bytes.size(); i += 4)
      if (std::memcmp(&Bytes[i], pId, 4) == 0) return i;
    return size_t(0);
  };
  const size_t Data = Find("DATA") + 16;
  ASSERT_GT(Data, 16u);
  EXPECT_EQ(Word(Data + 8), 16u) << "stride: position and colour";
  EXPECT_EQ(Word(Data + 12), 3u);
  const size_t Records = Data + 32;
  EXPECT_EQ(Word(Records + 12), 0x11223344u);
  EXPECT_EQ(Word(Records + 32), 0x40e00000u) << "7.0, the third vertex's x";
  const size_t Morph = Records + 48;
  EXPECT_EQ(Word(Morph), 1u) << "one group";
  EXPECT_EQ(Word(Morph + 4), 2u) << "the base and one target";
  EXPECT_EQ(Word(Morph + 8), 0u);
  EXPECT_EQ(Word(Morph + 12), 5u);
  EXPECT_EQ(Word(Morph + 16), 1u) << "one vertex";
  EXPECT_EQ(Word(Morph + 20), 0x40800000u) << "target 0 is vertex 1 as it stands (4.0)";
  EXPECT_EQ(Word(Morph + 36), 0x3f000000u) << "target 1's delta (0.5)";
  const size_t Mesh = Find("MESH");
  ASSERT_GT(Mesh, 0u);
  const uint32_t MeshSize = Word(Mesh + 12);
  const size_t Stream = Mesh + 16 + 4 + 24 + 28 + 128;  // name "x", bounds, seven words, 16 references
  EXPECT_EQ(Word(Stream), 1u) << "a triangle list";
  EXPECT_EQ(Word(Stream + 4), 3u);
  EXPECT_EQ(Bytes[Stream + 8], 0);
  EXPECT_EQ(Bytes[Stream + 9], 0);
  EXPECT_EQ(Bytes[Stream + 10], 2) << "the first record's 1-byte index";
  EXPECT_EQ(MeshSize, 4 + 24 + 28 + 128 + 8 + 12u) << "3 records of 3 bytes and 3 padding bytes";
}

// Shapes are one strip joined by degenerate triangles: the engine's builder
// keeps every face and drops only the joins.
TEST_F(MdlPack, ShapesAreStripsJoinedByDegenerateTriangles) {
  const struct {
    const char* m_pShape;
    int32_t m_Vertices, m_Polys;
  } Rows[] = {{"box 1 size=2,2,2", 24, 12},
              {"sphere 1 rings=4 segments=6", 35, 36},
              {"cone 1 segments=5", 22, 10},
              {"tube 1 rings=2 segments=4", 27, 24},
              {"grid 1 size=16,12 cells=16,12", 221, 384}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(r.m_pShape);
    tQFAssetPool::CreateGroup((std::string("//") + r.m_pShape).c_str(), true);
    ASSERT_TRUE(LoadBytes(Build(std::string("model s flags=COLLISION\n  ") + r.m_pShape +
                                " material=mat\n  lod 1 distance=10 meshes=1\n  bounds\n  rtree\n")));
    tWIIModel* p = Model("s");
    ASSERT_NE(p, nullptr);
    tQFModel::tMesh* pMesh = p->GetLOD(0)->GetMesh(0);
    EXPECT_EQ(pMesh->GetDataID(0).m_pData->GetNumPoints(), r.m_Vertices);
    EXPECT_EQ(pMesh->GetNumPrims(), 1);
    EXPECT_EQ(pMesh->m_MeshPolys, r.m_Polys);
    // Every leaf of the index is a kept triangle, numbered as emitted.
    auto* pTree = static_cast<tQFModel::tRTree*>(p->FindChunk(1, tQFModel::tRTree::TypeID, false));
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(pTree->m_RecordCount, uint32_t(r.m_Polys + 1));
    for (int32_t i = 2; i <= r.m_Polys; ++i)
      EXPECT_LT(pTree->m_pRecords[i - 1].m_Index, pTree->m_pRecords[i].m_Index);
    EXPECT_LT(int32_t(pTree->m_pRecords[r.m_Polys].m_Index), r.m_Polys + pMesh->m_NumDegens);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// A sphere in the globe's frame: the texel of each place on an
// equirectangular map lies at that place (the north pole at +z, 0° N 0° E at
// -y, 90° E at +x), and it is the default sphere turned a quarter turn about
// z, its faces wound the same way (outwards).
TEST_F(MdlPack, ASphereInTheGlobesFrameHasEachPlaceOnItsTexel) {
  constexpr float R = 110.0f, PI = 3.14159265f;
  // Editable data keeps its floats.
  ASSERT_TRUE(LoadBytes(Build("model g\n  sphere 1 material=mat radius=110 rings=8 segments=16 frame=globe flags=editable\n"
                              "  lod 1 distance=10 meshes=1\n  bounds\n"
                              "model d\n  sphere 1 material=mat radius=110 rings=8 segments=16 flags=editable\n"
                              "  lod 1 distance=10 meshes=1\n  bounds\n")));
  tWIIModel* pGlobe = Model("g");
  tWIIModel* pDefault = Model("d");
  ASSERT_NE(pGlobe, nullptr);
  ASSERT_NE(pDefault, nullptr);
  tQFModel::tData* pData = pGlobe->GetLOD(0)->GetMesh(0)->GetDataID(0).m_pData;
  tQFModel::tData* pPlain = pDefault->GetLOD(0)->GetMesh(0)->GetDataID(0).m_pData;
  ASSERT_EQ(pData->GetNumPoints(), pPlain->GetNumPoints());
  int32_t Checked = 0;
  for (int32_t i = 0; i < pData->GetNumPoints(); ++i) {
    const float* p = pData->GetVertex(0, i);
    const float* uv = pData->GetVertex(2, i);
    const float* q = pPlain->GetVertex(0, i);
    ASSERT_TRUE(p && uv && q);
    EXPECT_NEAR(p[0], -q[1], 1e-3f) << i;
    EXPECT_NEAR(p[1], q[0], 1e-3f) << i;
    EXPECT_NEAR(p[2], q[2], 1e-3f) << i;
    const float fLat = PI / 2 - PI * uv[1], fLong = 2 * PI * uv[0] - PI;
    EXPECT_NEAR(p[0], R * std::cos(fLat) * std::sin(fLong), 1e-3f) << i;
    EXPECT_NEAR(p[1], -R * std::cos(fLat) * std::cos(fLong), 1e-3f) << i;
    EXPECT_NEAR(p[2], R * std::sin(fLat), 1e-3f) << i;
    ++Checked;
  }
  EXPECT_EQ(Checked, 9 * 17);
  // 0° N 0° E (the map's middle) at -y, the north pole up z.
  const float* pMiddle = pData->GetVertex(0, 4 * 17 + 8);
  EXPECT_NEAR(pMiddle[1], -R, 1e-3f);
  EXPECT_NEAR(pData->GetVertex(0, 0)[2], R, 1e-3f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// The generators of skinned and morphing data: weights by bands along an
// axis (the first band holding a vertex gives its bones), targets that scale
// about a point (deltas, or whole keys in a key-framed chunk, with their
// colour), and groups whose morph points the meshes draw.
TEST_F(MdlPack, BandsScaledTargetsAndDrawnMorphPoints) {
  ASSERT_TRUE(LoadBytes(Build("skeleton s\n  bone a - 1\n  bone b a 1 at=0,0,1\n"
                              "model t pose=s\n"
                              "  tube 1 material=mat height=2 centre=0,0,1 rings=2 segments=4 weights=1\n"
                              "  weights 1\n    band z -1 0.5 0:1\n    band z 0.5 1.5 0:0.5 1:0.5\n"
                              "    band z 0 3 1:1\n"
                              "  lod 1 distance=10 meshes=1 skeleton=s\n")));
  tWIIModel* p = Model("t");
  ASSERT_NE(p, nullptr);
  auto* pWeights = static_cast<tQFModel::tWeight*>(p->FindChunk(1, tQFModel::tWeight::TypeID, false));
  ASSERT_NE(pWeights, nullptr);
  ASSERT_EQ(pWeights->GetNumVerts(), 27);
  // Ring 0 (z = 0) on bone 0, ring 1 on both, ring 2 and the top cap on 1.
  const struct {
    int32_t m_Vertex, m_Bones, m_First;
  } Rows[] = {{0, 1, 0}, {5, 2, 0}, {10, 1, 1}, {15, 1, 0}, {26, 1, 1}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(r.m_Vertex);
    const tQFModel::tQFVertexWeight* w = pWeights->GetVertWeight(r.m_Vertex);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->m_NumBones, r.m_Bones);
    EXPECT_EQ(w->m_BoneIndex[0], r.m_First);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // One vertex (2, 0, 0) scaled by 0.5 along x about x = 1: the delta is
  // -0.5, the key 1.5 with its colour; the drawn group's points (3, 4, 5)
  // stand in the list for vertices 0, 1, 2.
  for (const char* pFlags : {"delta", "keyframed"}) {
    SCOPED_TRACE(pFlags);
    const bool bKey = std::string(pFlags) == "keyframed";
    const std::vector<uint8_t> Bytes =
        Build(std::string("model m\n  data 1 streams=pos,rgba flags=") + pFlags +
              "\n    v 2 0 0 0xFFFFFFFF\n    v 0 1 0 0xFFFFFFFF\n    v 0 0 1 0xFFFFFFFF\n"
              "    morph 1 verts=all drawn\n    scale 0.5 1 1 at=1,0,0" + (bKey ? " colour=0xFF0000FF" : "") +
              "\n  mesh 1 material=x\n    use 1\n    tris 0 1 2\n  lod 1 meshes=1\n");
    auto Word = [&](size_t At) { return (uint32_t(Bytes[At]) << 24) | (Bytes[At + 1] << 16) | (Bytes[At + 2] << 8) | Bytes[At + 3]; };
    auto Find = [&](const char* pId) {
      for (size_t i = 0; i + 4 <= Bytes.size(); i += 4)
        if (std::memcmp(&Bytes[i], pId, 4) == 0) return i;
      return size_t(0);
    };
    const size_t Morph = Find("DATA") + 16 + 32 + 3 * 16;
    EXPECT_EQ(Word(Morph + 16), 3u) << "the group's vertices";
    const size_t Target = Morph + 20 + 3 * 16;
    float x;
    const uint32_t w = Word(Target);
    std::memcpy(&x, &w, 4);
    EXPECT_EQ(x, bKey ? 1.5f : -0.5f);
    EXPECT_EQ(Word(Target + 12), bKey ? 0xFF0000FFu : 0u) << "the key's colour; no colour delta";
    const size_t Stream = Find("MESH") + 16 + 4 + 24 + 28 + 128;
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ((Bytes[Stream + 8 + 4 * i] << 8) | Bytes[Stream + 9 + 4 * i], 3 + i);
  }
}

TEST_F(MdlPack, FaultsNameTheirFileAndLine) {
  const struct {
    const char* m_pSource;
    const char* m_pError;
  } Rows[] = {
      {"model m\n  wobble\n", "bad.mdl:2: unknown statement 'wobble'"},
      {"v 1 2 3\n", "bad.mdl:1: v outside a model"},
      {"model m\n  mesh 1 version=6\n", "bad.mdl:2: mesh version 6 is not one of 0-5"},
      {"model m version=8\n", "bad.mdl:1: model version 8 is not one of 0-7"},
      {"model m version=2 flags=COLLISION\n", "bad.mdl:1: flags need header version 3 or later"},
      {"model m flags=SHINY\n", "bad.mdl:1: unknown model flag 'SHINY'"},
      {"model m\n  data 1 streams=pos\n    v 1 2\n", "bad.mdl:3: a vertex of this data chunk needs 3 values"},
      {"model m\n  data 1 streams=pos,wobble\n", "bad.mdl:2: unknown stream 'wobble'"},
      {"model m\n  data 1 streams=pos\n  data 1 streams=pos\n", "bad.mdl:3: a second data 1 in model m"},
      {"model m\n  mesh 1\n    use 2\n", "bad.mdl:3: no earlier data chunk 2 to count the streams of; give count="},
      {"model m\n  mesh 1\n    use 2 count=1\n    tris 0 1 2\n  lod 1 meshes=1\n",
       "bad.mdl:2: mesh 1 uses data chunk 2, which model m does not have"},
      {"model m\n  data 1 streams=pos\n    v 0 0 0\n  mesh 1\n    use 1\n    tris 0 0 1\n  lod 1 meshes=1\n",
       "bad.mdl:6: vertex 1 is not in data chunk 1 of 1 vertices"},
      {"model m\n  box 1 wobble=3\n", "bad.mdl:2: unknown option 'wobble=3' of box"},
      {"model m\n  lod 1 meshes=2\n", "bad.mdl:2: lod 1 names mesh 2, which model m does not have"},
      {"model m\n  box 1\n", "bad.mdl:1: model m has no lod"},
      {"model m\n  data 1 streams=pos\n    v 0 0 0\n    morph 1,2 verts=0\n    move 1 0 0\n  lod 1\n",
       "bad.mdl:4: the group has 1 delta records, not 2 (targets times vertices)"},
      {"skeleton s\n  bone a b 1\n", "bad.mdl:2: no earlier bone 'b'"},
      {"model m\n  info comment=\"open\n", "bad.mdl:2: a quote is not closed"},
      {"model m\nset QFAS\n", "bad.mdl:2: set must come first, once"},
      {"astpack\nasset TAST \"a\"\n  wobble 1\nend\n", "bad.mdl:3: astpack: unknown line 'wobble'"},
      {"model m\n  weights 1\n    band z 0 1 0:1\n", "bad.mdl:3: band needs an earlier data chunk naming weights 1"},
      {"model m\n  box 1 weights=1\n  weights 1\n    w 0:1\n    band z 0 1 0:1\n",
       "bad.mdl:5: a weights chunk takes w lines or band lines, not both"},
      {"model m\n  box 1\n    morph 1 verts=all\n    scale 0 1 1\n", "bad.mdl:4: a scale of 0 leaves no normal"},
      {"model m\n  box 1\n    morph 1 verts=all\n    move 1 0 0 colour=0xFFFFFFFF\n",
       "bad.mdl:4: colour= needs a key-framed data chunk with an rgba stream"},
      {"model m\n  box 1 frame=globe\n", "bad.mdl:2: frame= is a sphere's option"},
      {"model m\n  sphere 1 frame=mercator\n", "bad.mdl:2: frame= is default or globe"},
  };
  for (const auto& r : Rows) {
    SCOPED_TRACE(r.m_pSource);
    std::vector<uint8_t> Out;
    std::string Error;
    EXPECT_FALSE(MdlPack_Build(r.m_pSource, "bad.mdl", Out, Error));
    EXPECT_EQ(Error, r.m_pError);
  }
}

// A broken fixture is mdlpack's description with one line edited: the engine
// refuses what the edit breaks, in both byte orders.
TEST_F(MdlPack, EditedDescriptionsMakeBrokenFixtures) {
  const struct {
    const char* m_pLine;
    const char* m_pEdited;
    const char* m_pReport;
  } Rows[] = {
      {"chunk MESH id=1 version=5", "chunk MESH id=1 version=6", "tQFModel::tMesh version 6 unknown (try doing a code get)"},
      {"asset 0x4d444c00 \"m\" version=7", "asset 0x4d444c00 \"m\" version=8", "Model asset version number 8 unrecognised"},
      {"chunk 0x4c4f4400 id=1 version=2", "chunk 0x4c4f4400 id=1 version=1", "Invalid LOD chunk version - please re-export data"},
  };
  int32_t Group = 0;
  for (const char* pMagic : {"QFAS", "SAFQ"}) {
    std::string Description, Error;
    ASSERT_TRUE(MdlPack_Describe(std::string("set ") + pMagic + "\nmodel m\n  box 1 material=x\n  lod 1 meshes=1\n  bounds\n",
                                 "broken.mdl", Description, Error))
        << Error;
    for (const auto& r : Rows) {
      SCOPED_TRACE(std::string(pMagic) + " " + r.m_pEdited);
      std::string Edited = Description;
      const size_t At = Edited.find(r.m_pLine);
      ASSERT_NE(At, std::string::npos);
      Edited.replace(At, std::strlen(r.m_pLine), r.m_pEdited);
      std::vector<uint8_t> Bytes;
      ASSERT_TRUE(AstPack_Build(Edited, Bytes, Error)) << Error;
      tQFAssetPool::CreateGroup(("//broken" + std::to_string(Group++)).c_str(), true);
      m_Asserts.Clear();
      LoadBytes(Bytes);
      EXPECT_TRUE(Asserted(r.m_pReport)) << m_Asserts.Describe();
    }
  }
}

// Shadow objects and skeletons are written before the models that name them,
// and astpack records first of all.
TEST_F(MdlPack, WritingOrder) {
  const std::string Source =
      "model caster shadow=blocker\n  box 1 material=m\n  lod 1 meshes=1\n"
      "skeleton s\n  bone a - 1\n"
      "astpack\nasset TAST \"first\"\n  u32 7\nend\n"
      "model blocker\n  box 1 material=m\n  lod 1 meshes=1\n";
  std::string Description, Error;
  ASSERT_TRUE(MdlPack_Describe(Source, "order.mdl", Description, Error)) << Error;
  const size_t First = Description.find("asset TAST \"first\"");
  const size_t Skel = Description.find("asset SKEL \"s\"");
  const size_t Blocker = Description.find("\"blocker\"");
  const size_t Caster = Description.find("asset 0x4d444c00 \"caster\"");
  EXPECT_LT(First, Skel);
  EXPECT_LT(Skel, Blocker);
  EXPECT_LT(Blocker, Caster);
  std::vector<uint8_t> Out;
  ASSERT_TRUE(MdlPack_Build(Source, "order.mdl", Out, Error)) << Error;
  ASSERT_TRUE(LoadBytes(Out));
  EXPECT_FALSE(m_Asserts.Contains("must be loaded before", true)) << m_Asserts.Describe();
  ASSERT_NE(Model("caster"), nullptr);
  EXPECT_EQ(Model("caster")->GetShadowObject(), Model("blocker"));
}

// Every model source of the data folder builds, and its description is the
// listing of what it writes.
TEST_F(MdlPack, EverySourceUnderDataBuilds) {
  int32_t Sources = 0;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(ORBIAN_TEST_SOURCE_DIR "/Data")) {
    if (Entry.path().extension() != ".mdl") continue;
    SCOPED_TRACE(Entry.path().string());
    std::string Description, Error;
    std::vector<uint8_t> Out;
    const std::string Text = ReadText(Entry.path().string());
    ASSERT_TRUE(MdlPack_Describe(Text, Entry.path().string(), Description, Error)) << Error;
    ASSERT_TRUE(MdlPack_Build(Text, Entry.path().string(), Out, Error)) << Error;
    EXPECT_EQ(AstPack_List(Out), Description);
    ++Sources;
  }
  EXPECT_GE(Sources, 1);
}

// The fuzz target's seeds of every chunk version are mdlpack's outputs of
// the sources kept beside them.
TEST_F(MdlPack, FuzzSeedsAreItsOutputs) {
  const std::string Folder = ORBIAN_TEST_SOURCE_DIR "/Tests/Data/MdlPack/seeds";
  const std::string Corpus = ORBIAN_TEST_SOURCE_DIR "/Tests/Fuzz/corpus/fuzz_model_package/";
  int32_t Seeds = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    if (Entry.path().extension() != ".mdl") continue;
    SCOPED_TRACE(Entry.path().filename().string());
    std::vector<uint8_t> Out;
    std::string Error;
    ASSERT_TRUE(MdlPack_Build(ReadText(Entry.path().string()), Entry.path().string(), Out, Error)) << Error;
    const std::string Seed = ReadText(Corpus + Entry.path().stem().string() + ".ast");
    EXPECT_EQ(std::vector<uint8_t>(Seed.begin(), Seed.end()), Out);
    ++Seeds;
  }
  EXPECT_GE(Seeds, 20);
  // And the sample disc's package.
  std::vector<uint8_t> Sample;
  std::string Error;
  const std::string Source = ORBIAN_TEST_SOURCE_DIR "/Data/Disc/Samples/models.mdl";
  ASSERT_TRUE(MdlPack_Build(ReadText(Source), Source, Sample, Error)) << Error;
  const std::string Seed = ReadText(Corpus + "sample_models.ast");
  EXPECT_EQ(std::vector<uint8_t>(Seed.begin(), Seed.end()), Sample);
}

// The sample disc's models, as the build writes them.
class ModelSampleDisc : public MdlPack {};

TEST_F(ModelSampleDisc, ModelsPackageLoadsWithoutAReport) {
  const std::string Text = ReadText(ORBIAN_TEST_BINARY_DIR "/disc/Samples/models.ast");
  ASSERT_FALSE(Text.empty()) << "the build writes the sample disc";
  ASSERT_TRUE(LoadBytes(std::vector<uint8_t>(Text.begin(), Text.end())));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  for (const char* pName : {"Samples/box", "Samples/ball", "Samples/arm", "Samples/crowd", "Samples/rock",
                            "Samples/sign", "Samples/big", "Samples/tint", "Samples/glass"}) {
    SCOPED_TRACE(pName);
    tWIIModel* p = Model(pName);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsUsable());
    ASSERT_NE(p->GetBound(), nullptr);
    ASSERT_NE(p->GetMaterial(0, 0), nullptr);
    // The package puts "Samples/..." into the group "Samples".
    EXPECT_STREQ(p->GetMaterial(0, 0)->GetName(), (std::string(pName).substr(8) + "_mat").c_str());
  }
  EXPECT_EQ(Model("Samples/box")->GetNumLODs(), 1);
  tWIIModel* pBall = Model("Samples/ball");
  ASSERT_EQ(pBall->GetNumLODs(), 2);
  EXPECT_EQ(pBall->GetLOD(0)->GetDistance(), 5.0f);
  EXPECT_EQ(pBall->GetRequiredLOD(99.0f), 0);
  EXPECT_EQ(pBall->GetRequiredLOD(101.0f), 1);
  tWIIModel* pArm = Model("Samples/arm");
  EXPECT_EQ(pArm->GetStackSize(), 3);
  ASSERT_NE(pArm->GetLOD(0)->GetSkel(), nullptr);
  EXPECT_STREQ(pArm->GetLOD(0)->GetSkel()->GetName(), "arm_skel");
  auto* pWeights = static_cast<tQFModel::tWeight*>(pArm->FindChunk(1, tQFModel::tWeight::TypeID, false));
  ASSERT_NE(pWeights, nullptr);
  EXPECT_EQ(pWeights->GetNumVerts(), 8);
  tWIIModel* pCrowd = Model("Samples/crowd");
  EXPECT_EQ(pCrowd->GetMaxInstances(), 5);
  EXPECT_EQ(pCrowd->GetInstancedStride(), 68);
  EXPECT_TRUE(pCrowd->GetModelFlags() & tQFModel::COLORMODIFIER);
  tWIIModel* pRock = Model("Samples/rock");
  EXPECT_TRUE(pRock->GetModelFlags() & tQFModel::COLLISION);
  EXPECT_NE(pRock->FindChunk(1, tQFModel::tRTree::TypeID, false), nullptr);
  // The console's streams: the box keeps 16-bit positions, the square beyond
  // 16,384 floats; the tinted square has a colour and two UV sets and no
  // normals (unlit).
  auto Data = [&](const char* pName) {
    return static_cast<tWIIModel::tData*>(Model(pName)->FindChunk(1, tQFModel::tData::TypeID, false));
  };
  ASSERT_NE(Data("Samples/box"), nullptr);
  EXPECT_EQ(Data("Samples/box")->GetStreamFormat(0), GX_S16);
  EXPECT_EQ(Data("Samples/big")->GetStreamFormat(0), GX_F32);
  auto* pTint = static_cast<tWIIModel::tMesh*>(Model("Samples/tint")->FindChunk(1, tQFModel::tMesh::TypeID, false));
  ASSERT_NE(pTint, nullptr);
  using tSlots = tWIIModel::tMesh;
  EXPECT_EQ(pTint->GetVertexFlags(), (1u << tSlots::SLOT_POS) | (1u << tSlots::SLOT_CLR0) |
                                         (1u << tSlots::SLOT_TEX0) | (1u << (tSlots::SLOT_TEX0 + 1)));
  EXPECT_FALSE(Model("Samples/tint")->FlagIsSet(tWIIModel::LIGHTING));
  EXPECT_TRUE(Model("Samples/sign")->GetModelFlags() & tQFModel::BILLBOARD);
  EXPECT_TRUE(Model("Samples/glass")->GetMaterial(0, 0)->IsTransparent());
  EXPECT_FALSE(Model("Samples/box")->GetMaterial(0, 0)->IsTransparent());
}

// The skinned and morphing samples: the tube's skin lists (two one-bone
// lists for the 265 vertices on bone 3, pairs and accumulate lists), the hat
// moved by one bone, the blob's two targets and the flag's keys.
TEST_F(ModelSampleDisc, SkinPackageLoadsWithoutAReport) {
  const std::string Text = ReadText(ORBIAN_TEST_BINARY_DIR "/disc/Samples/skin.ast");
  ASSERT_FALSE(Text.empty()) << "the build writes the sample disc";
  ASSERT_TRUE(LoadBytes(std::vector<uint8_t>(Text.begin(), Text.end())));
  for (const char* pName : {"Samples/tube", "Samples/hat", "Samples/blob", "Samples/flag"}) {
    SCOPED_TRACE(pName);
    ASSERT_NE(Model(pName), nullptr);
    EXPECT_TRUE(Model(pName)->IsUsable());
  }
  auto Skin = [&](const char* pName) {
    return static_cast<tWIIModel::tMesh*>(Model(pName)->GetLOD(0)->GetMesh(0))->GetSkinData();
  };
  tWIIModel* pTube = Model("Samples/tube");
  EXPECT_EQ(pTube->GetStackSize(), 4);
  WIISkin::tSKNHeader* pTubeSkin = Skin("Samples/tube");
  ASSERT_NE(pTubeSkin, nullptr);
  EXPECT_GE(pTubeSkin->GetNumSK1List(), 4) << "bones 0, 1 and two lists of bone 3";
  EXPECT_GT(pTubeSkin->GetNumSK2List(), 0);
  EXPECT_GT(pTubeSkin->GetNumSKAcc1List(), 0) << "the three- and four-bone rings";
  EXPECT_EQ(pTubeSkin->GetNumVertices() % 8, 0);
  EXPECT_GE(pTubeSkin->GetNumVertices(), 629);
  EXPECT_EQ(Model("Samples/blob")->GetMorphType(), tQFModel::MORPH_DELTA);
  EXPECT_EQ(Model("Samples/blob")->GetNumMorphTargets(), 2);
  EXPECT_EQ(Model("Samples/flag")->GetMorphType(), tQFModel::MORPH_KEYFRAME);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// The curtain of the "main" screen set: the background manager's weights
// move the points its mesh draws (its morph points follow the 221 vertices).
TEST_F(ModelSampleDisc, CurtainDrawsAsideByItsWeights) {
  const std::string Text = ReadText(ORBIAN_TEST_BINARY_DIR "/disc/backgrounds/curtain.ast");
  ASSERT_FALSE(Text.empty()) << "the build writes the sample disc";
  ASSERT_TRUE(LoadBytes(std::vector<uint8_t>(Text.begin(), Text.end())));
  tWIIModel* p = Model("curtain");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetNumMorphTargets(), 6);
  auto* pData = static_cast<tWIIModel::tData*>(p->FindChunk(1, tQFModel::tData::TypeID, false));
  ASSERT_NE(pData, nullptr);
  ASSERT_EQ(pData->GetNumPoints(), 221);
  ASSERT_EQ(pData->GetNumMorphPoints(), 221);
  // The right edge's first point (vertex 16, x = 960) as the list draws it.
  auto X = [&] {
    int16_t x;
    std::memcpy(&x, pData->GetStreamData(0) + int64_t(pData->GetStride(0)) * (221 + 16), 2);
    return x;
  };
  float Weights[7] = {};
  p->Morph(Weights);
  p->ApplyMorph(0);
  const int16_t Closed = X();
  Weights[0] = 1.0f;  // target 1: gathered to the left edge
  p->Morph(Weights);
  p->ApplyMorph(0);
  EXPECT_LT(X(), Closed / 4) << "drawn aside towards x = -960";
  Weights[0] = 0.0f;
  p->Morph(Weights);
  p->ApplyMorph(0);
  EXPECT_EQ(X(), Closed);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace
