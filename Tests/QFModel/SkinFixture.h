// Skin fixtures shared by the skin building, skinning and drawing suites:
// synthetic meshes built straight through the per-mesh builder, rigid plot
// matrices and a double-precision reference, and skinned models loaded from
// packages and drawn on the recording back end.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "ModelFixture.h"
#include "Platform/GXHost.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAsset/QFAssetBlock.h"
#include "Platform/MTX.h"
#include "Platform/Processor.h"
#include "QF3D/TEV.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFModel/WIISkin.h"
#include "QFModel/WIISkinBuild.h"
#include "QFScreen/QFScreen.h"
#include "Support/FuzzSkinBuild.h"
#include "Support/GXTestSupport.h"
#include "Support/HeapHelpers.h"
#include "Support/TestMaterials.h"
#include "XQMem/XQMem.h"
#include "TestPaths.h"

namespace SkinFixture {
using namespace ModelDesc;
using namespace WIISkin;
using tMesh = tWIIModel::tMesh;
using tChunkInfo = tWIIModel::tMesh::tMorphLOD::tChunkInfo;


// A synthetic mesh: positions (and normals), weight records and one
// triangle list that draws every vertex in order.
struct SynthMesh {
  struct tVertex {
    std::array<float, 3> m_Pos;
    std::array<float, 3> m_Nrm;
    std::vector<std::pair<int32_t, float>> m_Bones;
  };
  std::vector<tVertex> m_Verts;
  int32_t m_SkelBones = 16;
  int32_t m_StackBones = 1000;
  bool m_bNormals = true;
  bool m_bMorph = false;
  int32_t m_Static = 0;  // S: morph points from here on
  int32_t m_Shift = -1;  // −1: from the largest coordinate
  // Bytes of the list; empty: one triangle list of every vertex.
  std::vector<uint8_t> m_List;

  std::vector<float> m_PosArray, m_NrmArray;
  std::vector<int32_t> m_BoneStore;
  std::vector<float> m_WeightStore;
  std::vector<tQFModel::tQFVertexWeight> m_Records;
  std::vector<uint16_t> m_Pairs;
  uint8_t m_Sizes[16] = {};
  tChunkInfo m_Info{};

  void Add(std::array<float, 3> Pos, std::vector<std::pair<int32_t, float>> Bones,
           std::array<float, 3> Nrm = {0.0f, 0.0f, 1.0f}) {
    m_Verts.push_back({Pos, Nrm, std::move(Bones)});
  }
  int32_t RecordBytes() const { return m_bNormals ? 4 : 2; }
  // One primitive of those vertices (count and records).
  void AddPrimitive(uint8_t Command, const std::vector<int32_t>& Vertices) {
    m_List.push_back(Command);
    m_List.push_back(static_cast<uint8_t>(Vertices.size() >> 8));
    m_List.push_back(static_cast<uint8_t>(Vertices.size()));
    for (int32_t v : Vertices)
      for (int32_t s = 0; s < RecordBytes() / 2; ++s) {
        m_List.push_back(static_cast<uint8_t>(v >> 8));
        m_List.push_back(static_cast<uint8_t>(v));
      }
  }
  tMeshSkinSource Source() {
    const int32_t V = static_cast<int32_t>(m_Verts.size());
    m_PosArray.clear(), m_NrmArray.clear(), m_BoneStore.clear(), m_WeightStore.clear(), m_Records.clear(), m_Pairs.clear();
    size_t Bones = 0;
    for (const tVertex& v : m_Verts) Bones += v.m_Bones.size();
    m_BoneStore.reserve(Bones + 1);
    m_WeightStore.reserve(Bones + 1);
    float Largest = 0.0f;
    for (const tVertex& v : m_Verts) {
      for (int32_t c = 0; c < 3; ++c) {
        m_PosArray.push_back(v.m_Pos[c]);
        m_NrmArray.push_back(v.m_Nrm[c]);
        Largest = std::max(Largest, std::fabs(v.m_Pos[c]));
      }
      tQFModel::tQFVertexWeight r;
      r.m_NumBones = static_cast<int32_t>(v.m_Bones.size());
      r.m_BoneIndex = m_BoneStore.data() + m_BoneStore.size();
      r.m_Weight = m_WeightStore.data() + m_WeightStore.size();
      for (const auto& b : v.m_Bones) m_BoneStore.push_back(b.first), m_WeightStore.push_back(b.second);
      m_Records.push_back(r);
    }
    for (int32_t i = 0; i < V; ++i) m_Pairs.push_back(static_cast<uint16_t>(i)), m_Pairs.push_back(static_cast<uint16_t>(i));
    if (m_List.empty()) {
      std::vector<int32_t> All;
      for (int32_t i = 0; i < V; ++i) All.push_back(i);
      AddPrimitive(0x90, All);
    }
    while (m_List.size() % 32) m_List.push_back(0);
    tMeshSkinSource s;
    s.m_pSkinIndices = m_Pairs.data();
    s.m_NumPairs = V;
    s.m_NumDataVertices = V;
    s.m_NumStaticPoints = m_Static;
    s.m_Position = {reinterpret_cast<const uint8_t*>(m_PosArray.data()), 12, V, GX_F32, 0, nullptr, 0};
    s.m_bNormals = m_bNormals;
    s.m_Normal = {reinterpret_cast<const uint8_t*>(m_NrmArray.data()), 12, V, GX_F32, 0, nullptr, 0};
    s.m_pWeights = m_Records.data();
    s.m_NumWeights = V;
    s.m_SkelBones = m_SkelBones;
    s.m_NumBones = m_StackBones;
    s.m_PositionShift = m_Shift >= 0 ? m_Shift : PositionShiftFor(Largest);
    s.m_pDisplayList = m_List.data();
    s.m_DLLength = static_cast<uint32_t>(m_List.size());
    s.m_VertexFlags = (1u << tMesh::SLOT_POS) | (m_bNormals ? 1u << tMesh::SLOT_NRM : 0u);
    m_Sizes[tMesh::SLOT_POS] = 2;
    m_Sizes[tMesh::SLOT_NRM] = 2;
    s.m_pDLAttribSize = m_Sizes;
    s.m_pChunkInfo = m_bMorph ? &m_Info : nullptr;
    s.m_pModelName = "synth";
    return s;
  }
  // The output number the patched list gives the k-th drawn vertex.
  uint16_t OutputOf(int32_t k) const { return static_cast<uint16_t>((m_List[3 + RecordBytes() * k] << 8) | m_List[4 + RecordBytes() * k]); }
};

// A built skin that releases itself.
struct BuiltSkin {
  tMeshSkinResult m_Out;
  tChunkInfo* m_pInfo = nullptr;
  bool m_bBuilt = false;
  BuiltSkin() = default;
  BuiltSkin(const BuiltSkin&) = delete;
  ~BuiltSkin() {
    if (m_Out.m_pSkin) m_Out.m_pSkin->Release();
    if (m_Out.m_pVB) tXQMem::Release(m_Out.m_pVB);
    if (m_pInfo) {
      if (m_pInfo->pIndices) tXQMem::Release(m_pInfo->pIndices);
      if (m_pInfo->ppPoints) tXQMem::Release(m_pInfo->ppPoints);
    }
  }
  tSKNHeader* operator->() const { return m_Out.m_pSkin; }
};

inline void Build(SynthMesh& rMesh, BuiltSkin& rSkin) {
  const tMeshSkinSource s = rMesh.Source();
  rSkin.m_pInfo = s.m_pChunkInfo;
  rSkin.m_bBuilt = BuildMeshSkin(s, &rSkin.m_Out);
}

inline bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 31u) == 0; }

// A rigid plot matrix in the reordered layout: rotation from a unit
// quaternion, translation.
inline std::array<float, 12> Rigid(std::mt19937& rRandom) {
  std::uniform_real_distribution<float> U(-1.0f, 1.0f), T(-10.0f, 10.0f);
  float q[4];
  float Length = 0.0f;
  do {
    Length = 0.0f;
    for (float& f : q) f = U(rRandom), Length += f * f;
  } while (Length < 0.01f);
  Length = std::sqrt(Length);
  for (float& f : q) f /= Length;
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  const float M[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                         {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                         {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  std::array<float, 12> ro;
  for (int32_t c = 0; c < 3; ++c)
    for (int32_t r = 0; r < 3; ++r) ro[3 * c + r] = M[r][c];
  for (int32_t r = 0; r < 3; ++r) ro[9 + r] = T(rRandom);
  return ro;
}

// Σ w·(M·p) in double; normal without the translation.
inline void Reference(const std::vector<std::array<float, 12>>& Stack, const std::vector<std::pair<int32_t, double>>& Bones,
               const double* p, bool bPoint, double* pOut) {
  pOut[0] = pOut[1] = pOut[2] = 0.0;
  for (const auto& b : Bones) {
    const float* m = Stack[b.first].data();
    for (int32_t r = 0; r < 3; ++r)
      pOut[r] += b.second * (p[0] * m[r] + p[1] * m[3 + r] + p[2] * m[6 + r] + (bPoint ? m[9 + r] : 0.0));
  }
}

// Count vertices in a cube of side 12 on 1 to 4 of Bones bones (half of
// them on one, 30 % on two, 15 % on three, 5 % on four), with random
// weights summing to 1 and unit normals; the skeleton has Bones bones.
inline void AddRandomVertices(SynthMesh& rMesh, std::mt19937& rRandom, int32_t Count, int32_t Bones) {
  std::uniform_real_distribution<float> P(-6.0f, 6.0f), W(0.1f, 1.0f);
  std::uniform_int_distribution<int32_t> B(0, Bones - 1);
  rMesh.m_SkelBones = Bones;
  const int32_t Kinds[20] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 4};
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t n = Kinds[i % 20];
    std::vector<std::pair<int32_t, float>> Weights;
    float Sum = 0.0f;
    while (static_cast<int32_t>(Weights.size()) < n) {
      const int32_t b = B(rRandom);
      bool bTaken = false;
      for (const auto& x : Weights) bTaken |= x.first == b;
      if (bTaken) continue;
      Weights.push_back({b, W(rRandom)});
      Sum += Weights.back().second;
    }
    for (auto& x : Weights) x.second /= Sum;
    std::array<float, 3> Nrm = {P(rRandom), P(rRandom), P(rRandom)};
    const float L = std::sqrt(Nrm[0] * Nrm[0] + Nrm[1] * Nrm[1] + Nrm[2] * Nrm[2]);
    for (float& f : Nrm) f /= L;
    rMesh.Add({P(rRandom), P(rRandom), P(rRandom)}, Weights, Nrm);
  }
}

inline double Q(float v, int32_t Shift) { return std::ldexp(static_cast<double>(QuantiseS16(v, Shift)), -Shift); }

class SkinTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    tWIIModel::Initialise();
    tTEV::SetDirty();
  }
  ScopedGX m_GX;
};

class SkinBuild : public SkinTest {};
class SkinVerts : public SkinTest {};

// --- Drawing ------------------------------------------------------------------------
// Counts the layer's flushes of one range (SkinVerts flushes its output
// array once a call).
inline const void* s_pWatched = nullptr;
inline int32_t s_Flushes = 0;
inline HostDCWriteListener s_Previous = nullptr;
inline void CountFlush(const void* p, uint32_t n) {
  if (p == s_pWatched) ++s_Flushes;
  if (s_Previous) s_Previous(p, n);
}
struct FlushCounter {
  explicit FlushCounter(const void* p) {
    s_pWatched = p;
    s_Flushes = 0;
    s_Previous = HostDCSetWriteListener(CountFlush);
  }
  ~FlushCounter() { HostDCSetWriteListener(s_Previous); }
  int32_t Count() const { return s_Flushes; }
};

// Weight records: one line per vertex of its bones and weights.
inline std::string WeightChunk(const std::vector<std::vector<std::pair<int32_t, float>>>& Vertices, int32_t ID = 1) {
  std::string s = "  s32 " + std::to_string(Vertices.size()) + "\n";
  for (const auto& v : Vertices) {
    s += "  s32 " + std::to_string(v.size());
    std::vector<float> w;
    for (const auto& b : v) s += " " + std::to_string(b.first), w.push_back(b.second);
    s += "\n" + Floats(w);
  }
  return Chunk("WGHT", ID, 1, s);
}

// A skinned model of three vertices on the skeleton "sk", drawn as one
// triangle; the data chunk names weight chunk WeightID.
inline std::string SkinnedModel(const std::string& Name, const std::string& Weights, int32_t WeightID = 1) {
  Mesh m;
  m.m_Data.push_back({1, 0, 2, 8});
  m.m_TotalPoints = 3;
  m.m_Prims = "  s32 1 3\n  u16 0\n  u16 1\n  u16 2\n  u16 0\n";
  return Material() + Asset(Name, 5, Header(5)) +
         DataChunkWith(1, 0, 3, {1}, 12, Floats({0, 0, 0}) + Floats({1, 0, 0}) + Floats({0, 0, 1}), "  s32 0\n", WeightID) +
         Weights + LODChunk(1, 10.0f, "sk", {1}) + MeshChunk(1, m) + BoundsChunk({-1, -1, -1, 1, 1, 1}, {0, 0, 0, 100.0f});
}

class SkinVertsDrawing : public SkinTest {
 protected:
  // The model posed at frame AnimFrame of the animation, raised to height Y.
  static void PoseAt(tWIIModel* p, const tQFAnim* pAnim, float AnimFrame, float Y) {
    tQFDisplayFrame Pose;
    Pose.Initialise(pAnim->NumNodes(), -1);
    Pose.Build(pAnim, AnimFrame);
    msmatrix Place;
    QFMatrix_CreateIT(&Place, 0.0f, Y, 0.0f);
    Pose.SetPosition(Place);
    Pose.BuildMatrixStack(p->GetMatrixStack());
    Pose.Release();
  }
  // Reads the built sample disc's packages into the current group, a block
  // each.
  void LoadDiscPackages(std::initializer_list<const char*> Files, std::vector<std::unique_ptr<tQFAssetBlock>>& rBlocks) {
    for (const char* pFile : Files) {
      std::ifstream In(std::string(ORBIAN_TEST_BINARY_DIR "/disc/") + pFile, std::ios::binary);
      const std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
      ASSERT_FALSE(Bytes.empty()) << pFile << ": the build writes the sample disc";
      rBlocks.emplace_back(new tQFAssetBlock);
      ASSERT_TRUE(tQFAssetPool::Load(MemoryPath(Bytes).c_str(), rBlocks.back().get(), true)) << pFile;
    }
    tQFAsset::FlushFinaliseList();
  }
  // Puts the presented-frame counter and the re-skinning switch back as the
  // test found them.
  struct tFrameRestore {
    int32_t m_Frame = tQFScreen::m_FrameCount;
    ~tFrameRestore() {
      tQFModel::EnableReskinning(true);
      tQFScreen::m_FrameCount = m_Frame;
    }
  };
  tMesh* MeshOf(const char* pName) {
    tWIIModel* p = Model(pName);
    return p ? static_cast<tMesh*>(p->FindChunk(1, tQFModel::tMesh::TypeID, false)) : nullptr;
  }
  // Bones spread out in front of the camera.
  static void Pose(tWIIModel* p, int32_t Bones) {
    msmatrix* s = p->GetMatrixStack();
    for (int32_t b = 0; b < Bones && b < p->GetMatrixStackSize(); ++b) QFMatrix_CreateIT(&s[b], 1.0f + b, 200.0f, 0.5f * b);
  }
  void Frame(tWIIModel* p) {
    const tQFCullResult r = p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    if (r != QFCULL_CULLED) p->Process(&m_Camera, r);
    tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  }
  // The mesh's draws and display-list calls when its model is drawn in the
  // normal and picking modes, processed and plotted in a light-buffer pass,
  // and plotted as instances (its bones posed first).
  size_t DrawsInEveryMode(tWIIModel* p, tMesh* m) {
    Pose(p, p->GetMatrixStackSize());
    m_GX.Recording().Clear();
    Frame(p);
    tQFModel::SetPickingMode(true);
    Frame(p);
    tQFModel::SetPickingMode(false);
    p->Process(&m_Camera, QFCULL_ONSCREEN);
    ClearQueue();
    // A light-buffer pass: the light is never read when nothing is drawn.
    tMesh::SetLightBufferLight(reinterpret_cast<tQFLight*>(&m_Camera));
    m->Plot(p);
    m->PlotInstances(p);
    tMesh::SetLightBufferLight(nullptr);
    return m_GX.Recording().draws.size() + m_GX.Recording().Count("GXCallDisplayList");
  }
};
}  // namespace SkinFixture
