#include "Support/FuzzSkinBuild.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "Platform/GX.h"
#include "QFModel/WIISkinBuild.h"
#include "Support/FuzzInput.h"
#include "XQMem/XQMem.h"

namespace {
using tChunkInfo = tWIIModel::tMesh::tMorphLOD::tChunkInfo;
using tData = tWIIModel::tData;

// The morph data of the mesh's position chunk, decoded from the bytes: the
// chunk's S static points and V − S morph points in one interleaved buffer
// (position, normal, texture coordinate, colour, 40 bytes a vertex) with a
// format and precision per stream, and now and then a stream of another or
// no valid type; 1 to 3 delta groups of any target count, target mask,
// point count and switches, their blocks of small values, infinities and
// NaNs; the level's ranges (any count, any values); sliders, changed masks
// and key frames from the lists the morphing code must take.
struct tFuzzMorph {
  static constexpr int32_t kStride = 40;
  tWIIModel m_Model{"fuzz"};
  tData m_Data{1, m_Model};
  tData::tMorph m_Morph{};
  std::vector<uint8_t> m_Buffer;
  std::vector<tData::tDeltaGroup> m_Groups;
  std::vector<std::vector<float>> m_Blocks;
  std::vector<int32_t> m_Ranges;

  tFuzzMorph(FuzzInput& In, int32_t V, int32_t S, bool bNormals) {
    static const int8_t s_Odd[4] = {tQFModel::tData::DATA_BUMPMATRIX, tQFModel::tData::DATA_TANXYZFLIP,
                                    tQFModel::tData::DATA_NONE, 9};
    const uint8_t Extra = In.U8();
    int32_t Streams = 0, Morphing = 0;
    auto AddStream = [&](int8_t Kind, int32_t Offset) {
      m_Data.m_Streams[Streams] = Kind;
      m_Data.m_StreamLocal[Streams] = static_cast<int8_t>(Morphing);
      m_Data.m_Format[Streams] = static_cast<int8_t>(In.U8() & 1 ? GX_S16 : GX_F32);
      m_Data.m_Precision[Streams] = static_cast<int8_t>(In.U8() % 15);
      m_Data.m_Offset[Streams] = static_cast<int16_t>(Offset);
      ++Streams;
      if (Kind >= tQFModel::tData::DATA_POSXYZ && Kind <= tQFModel::tData::DATA_UV) ++Morphing;
    };
    AddStream(tQFModel::tData::DATA_POSXYZ, 0);
    if (bNormals) AddStream(tQFModel::tData::DATA_NORMXYZ, 12);
    if (Extra & 1) AddStream(tQFModel::tData::DATA_UV, 24);
    if (Extra & 2) AddStream(tQFModel::tData::DATA_RGBA, 32);
    if (Extra & 4) AddStream(s_Odd[(Extra >> 3) & 3], 0);
    m_Data.m_Streams[Streams] = static_cast<int8_t>(tQFModel::tData::DATA_END);
    m_Data.m_ChunkFlags = Extra & 0x20 ? tQFModel::tData::KEYFRAMED : tQFModel::tData::DELTAMORPHED;
    m_Data.m_Stride = kStride;
    m_Data.m_NumPoints = S;
    m_Buffer.resize(static_cast<size_t>(V) * kStride);
    for (uint8_t& b : m_Buffer) b = In.U8();
    m_Data.m_pData = m_Buffer.data();
    for (int32_t s = 0; s < Streams; ++s) m_Data.m_pStreamData[s] = m_Buffer.data() + m_Data.m_Offset[s];
    m_Morph.m_DataAlignment = tData::DELTA_SLOT;
    m_Morph.m_NumPoints = V - S;
    m_Morph.m_NumStreams = Morphing;
    m_Morph.m_DeltaStride = tData::DELTA_SLOT * Morphing;
    m_Data.m_pMorph = &m_Morph;
    const int32_t Groups = 1 + In.U8() % 3;
    m_Groups.resize(static_cast<size_t>(Groups));
    m_Blocks.resize(static_cast<size_t>(Groups));
    for (int32_t g = 0; g < Groups; ++g) {
      tData::tDeltaGroup& r = m_Groups[g];
      r.m_NumTargets = 1 + In.U8() % 12;
      r.m_TargetMask = In.U8() & 1 ? In.U32() : (1u << (r.m_NumTargets - 1)) - 1u;
      r.m_NumDeltas = In.U8() % (V - S + 3);
      r.m_TargetStride = r.m_NumDeltas * m_Morph.m_DeltaStride;
      const uint32_t Switches = In.U16();
      for (int32_t s = 0; s < tData::MAX_STREAMS; ++s) r.m_bMorphing[s] = (Switches >> s) & 1;
      std::vector<float>& rBlock = m_Blocks[g];
      rBlock.resize(static_cast<size_t>(r.m_NumTargets) * r.m_TargetStride / 4 + 1);
      for (float& f : rBlock) {
        const uint8_t b = In.U8();
        f = b == 0xFF ? NAN : b == 0xFE ? INFINITY : b == 0xFD ? 1e30f : static_cast<float>(static_cast<int8_t>(b)) / 16.0f;
      }
      r.m_pData = rBlock.data();
    }
    m_Data.m_NumDeltaGroups = Groups;
    m_Data.m_pDeltaGroup = m_Groups.data();
    m_Ranges.resize(In.U8() % 5);
    for (int32_t& r : m_Ranges) r = static_cast<int8_t>(In.U8());
  }
  ~tFuzzMorph() {
    // The arrays are this object's, not the chunk's.
    m_Data.m_pMorph = nullptr;
    m_Data.m_pData = nullptr;
    m_Data.m_pDeltaGroup = nullptr;
    m_Data.m_NumDeltaGroups = 0;
    for (uint8_t*& p : m_Data.m_pStreamData) p = nullptr;
  }

  // Delta morphs with sliders from the list, then key frames, each after
  // its own draw: skinned through the chunk information, or the streams.
  void Run(FuzzInput& In, const std::function<void()>& Skin, tChunkInfo* pInfo) {
    static const float s_Sliders[6] = {0.0f, 0.5f, 1.0f, 2.0f, -1.0f, NAN};
    static const int32_t s_Keys[6] = {-1, 0, 2, 32, 33, 1000};
    static const float s_T[3] = {-0.5f, 0.25f, 1.5f};
    const int32_t* pRanges = m_Ranges.empty() ? nullptr : m_Ranges.data();
    const int32_t Groups = static_cast<int32_t>(m_Ranges.size());
    for (int32_t Round = 0; Round < 2; ++Round) {
      float Sliders[32];
      for (float& f : Sliders) f = s_Sliders[In.U8() % 6];
      const uint32_t Changed = In.U8() & 1 ? ~0u : In.U32();
      m_Data.MorphWith(Sliders, Changed, pRanges, Groups, pInfo != nullptr, 0, pInfo);
      Skin();
      const int32_t A = s_Keys[In.U8() % 6], B = s_Keys[In.U8() % 6];
      m_Data.KeyFrameMorphWith(A, B, s_T[In.U8() % 3], pRanges, Groups, pInfo != nullptr, 0, pInfo);
      Skin();
    }
  }
};

// The patched list's position indices, each checked against the outputs.
void CheckPatch(const std::vector<uint8_t>& List, uint32_t RecordBytes, int32_t Outputs) {
  size_t At = 0;
  while (At < List.size()) {
    const uint8_t Command = List[At++];
    if (Command != 0x90 && Command != 0x98) continue;
    const uint32_t Count = (uint32_t(List[At]) << 8) | List[At + 1];
    At += 2;
    for (uint32_t v = 0; v < Count; ++v, At += RecordBytes) {
      const int32_t Index = (List[At] << 8) | List[At + 1];
      if (Index >= Outputs) std::abort();
    }
  }
}
}  // namespace

bool FuzzSkinBuild_Run(const uint8_t* pData, size_t Size) {
  FuzzInput In{pData, Size};
  const int32_t V = 1 + In.U16() % 700;
  const int32_t S = In.U16() % (V + 1);
  const int32_t SkelBones = In.U8() % 136;
  const int32_t StackBones = In.U8() % 136;
  const bool bNormals = In.U8() & 1;
  const bool bS16 = In.U8() & 1;
  const int32_t Precision = In.U8() % 15;
  const bool bMorph = In.U8() & 1;
  // Positions and normals: 16-bit values, read as floats or kept 16-bit.
  std::vector<int16_t> Half(static_cast<size_t>(V) * 6);
  std::vector<float> Floats(static_cast<size_t>(V) * 6);
  float Largest = 0.0f;
  for (size_t i = 0; i < Half.size(); ++i) {
    Half[i] = static_cast<int16_t>(In.U16());
    Floats[i] = std::ldexp(static_cast<float>(Half[i]), -Precision);
    if (i % 6 < 3) Largest = std::fmax(Largest, std::fabs(Floats[i]));
  }
  // Weight records: any bone count (0 to 6) and any signed bone numbers.
  std::vector<tQFModel::tQFVertexWeight> Records(static_cast<size_t>(V));
  std::vector<int32_t> Bones(static_cast<size_t>(V) * 6);
  std::vector<float> Weights(static_cast<size_t>(V) * 6);
  for (int32_t i = 0; i < V; ++i) {
    const int32_t n = In.U8() % 7;
    Records[i].m_NumBones = n;
    Records[i].m_BoneIndex = &Bones[static_cast<size_t>(i) * 6];
    Records[i].m_Weight = &Weights[static_cast<size_t>(i) * 6];
    for (int32_t j = 0; j < n; ++j) {
      const uint8_t b = In.U8();
      Records[i].m_BoneIndex[j] = b < 250 ? b % (SkelBones + 1) : static_cast<int8_t>(b);
      Records[i].m_Weight[j] = static_cast<float>(In.U8()) / 255.0f;
    }
  }
  const int32_t NumWeights = V - In.U8() % 2;  // sometimes one record short
  // Pairs, and a list that draws them as strips and lists with padding.
  const int32_t Pairs = In.U16() % (2 * V + 1);
  std::vector<uint16_t> SkinIndices(static_cast<size_t>(Pairs) * 2);
  for (int32_t k = 0; k < Pairs; ++k) SkinIndices[2 * k] = SkinIndices[2 * k + 1] = static_cast<uint16_t>(In.U16() % (V + 2));
  const uint32_t RecordBytes = bNormals ? 4 : 2;
  std::vector<uint8_t> List;
  for (int32_t k = 0; k < Pairs;) {
    const int32_t Count = 1 + In.U8() % 40;
    const int32_t Take = Count < Pairs - k ? Count : Pairs - k;
    for (int32_t p = In.U8() % 4; p > 0; --p) List.push_back(0);
    List.push_back(In.U8() & 1 ? 0x98 : 0x90);
    // A count that passes the end now and then.
    const int32_t Written = In.U8() == 0xFF ? Take + 1000 : Take;
    List.push_back(static_cast<uint8_t>(Written >> 8));
    List.push_back(static_cast<uint8_t>(Written));
    for (int32_t v = 0; v < Take; ++v)
      for (uint32_t h = 0; h < RecordBytes / 2; ++h) {
        List.push_back(static_cast<uint8_t>(SkinIndices[2 * (k + v)] >> 8));
        List.push_back(static_cast<uint8_t>(SkinIndices[2 * (k + v)]));
      }
    k += Take;
  }
  while (List.size() % 32) List.push_back(0);
  const std::vector<uint8_t> Original = List;
  tFuzzMorph Morph(In, V, S, bNormals);

  WIISkin::tMeshSkinSource Src;
  Src.m_pSkinIndices = SkinIndices.data();
  Src.m_NumPairs = Pairs;
  Src.m_NumDataVertices = V;
  Src.m_NumStaticPoints = S;
  const uint8_t* pPos = bS16 ? reinterpret_cast<const uint8_t*>(Half.data()) : reinterpret_cast<const uint8_t*>(Floats.data());
  const int32_t Stride = bS16 ? 12 : 24;
  Src.m_Position = {pPos, Stride, V, static_cast<int32_t>(bS16 ? GX_S16 : GX_F32), Precision, nullptr, 0};
  // Now and then the positions from the chunk (its buffer, its morph
  // points' target 0) past a shorter array.
  if (In.U8() & 1) Src.m_Position.m_Count = V / 2, Src.m_Position.m_pData = &Morph.m_Data;
  Src.m_bNormals = bNormals;
  Src.m_Normal = {pPos + (bS16 ? 6 : 12), Stride, V, static_cast<int32_t>(bS16 ? GX_S16 : GX_F32), Precision, nullptr, 0};
  Src.m_pWeights = Records.data();
  Src.m_NumWeights = NumWeights;
  Src.m_SkelBones = SkelBones;
  Src.m_NumBones = StackBones;
  Src.m_PositionShift = WIISkin::PositionShiftFor(Largest);
  Src.m_pDisplayList = List.data();
  Src.m_DLLength = static_cast<uint32_t>(List.size());
  Src.m_VertexFlags = (1u << tWIIModel::tMesh::SLOT_POS) | (bNormals ? 1u << tWIIModel::tMesh::SLOT_NRM : 0u);
  uint8_t Sizes[16] = {};
  Sizes[tWIIModel::tMesh::SLOT_POS] = Sizes[tWIIModel::tMesh::SLOT_NRM] = 2;
  Src.m_pDLAttribSize = Sizes;
  tChunkInfo Info{};
  Src.m_pChunkInfo = bMorph ? &Info : nullptr;
  Src.m_pModelName = "fuzz";
  WIISkin::tMeshSkinResult Out;
  const bool bBuilt = WIISkin::BuildMeshSkin(Src, &Out);
  if (!bBuilt) {
    // Refused: nothing claimed, the list as it was.
    if (Out.m_pSkin || Out.m_pVB || Info.pIndices || Info.ppPoints || List != Original) std::abort();
    return false;
  }
  const int32_t Outputs = Out.m_pSkin->GetNumVertices();
  CheckPatch(List, RecordBytes, Outputs);
  // Every registered morph pointer lies among the input vertices.
  const int32_t Inputs = Out.m_pSkin->GetNumSK1Vert() + Out.m_pSkin->GetNumSK2Vert() + Out.m_pSkin->GetNumSKAcc1Vert();
  for (int32_t p = 0; bMorph && p < Info.NumPointers; ++p)
    if (Info.ppPoints[p] && (Info.ppPoints[p] < Out.m_pSkin->GetVertices() || Info.ppPoints[p] >= Out.m_pSkin->GetVertices() + Inputs))
      std::abort();
  // Finite matrices: scaled rotations about z and translations.
  const int32_t Matrices = StackBones > 0 ? StackBones : 1;
  std::vector<float> Stack(static_cast<size_t>(Matrices) * 12, 0.0f);
  for (int32_t b = 0; b < Matrices; ++b) {
    float* m = &Stack[static_cast<size_t>(b) * 12];
    const float a = 0.1f * b;
    m[0] = std::cos(a), m[1] = std::sin(a), m[3] = -std::sin(a), m[4] = std::cos(a), m[8] = 1.0f;
    m[9] = static_cast<float>(b), m[10] = 1.0f, m[11] = -2.0f;
  }
  Out.m_pSkin->SkinVerts(Out.m_pVB, Stack.data(), Matrices);
  // Morphed: the skin inputs through the chunk information, skinned after
  // each morph; and the chunk's own streams.
  Morph.Run(In, [&] { Out.m_pSkin->SkinVerts(Out.m_pVB, Stack.data(), Matrices); }, bMorph ? &Info : nullptr);
  Morph.Run(In, [] {}, nullptr);
  if (WIISkin::tSKNHeader* pCopy = Out.m_pSkin->Clone()) {
    pCopy->SkinVerts(Out.m_pVB, Stack.data(), Matrices);
    pCopy->Release();
  }
  Out.m_pSkin->Release();
  tXQMem::Release(Out.m_pVB);
  if (Info.pIndices) tXQMem::Release(Info.pIndices);
  if (Info.ppPoints) tXQMem::Release(Info.ppPoints);
  return true;
}
