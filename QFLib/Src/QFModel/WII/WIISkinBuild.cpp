// Skin building: the vertices a mesh's display list uses are sorted by the
// bones that move them into one-bone, two-bone and accumulate lists of one
// skin block; the display list is rewritten to index the output buffer, which
// becomes the mesh's position and normal arrays.
//
// The bone numbers, position indices and counts come from the model's files:
// each is checked before it indexes a table, and a mesh that fails a check
// keeps no skin block and is not drawn.
#include "QFModel/WIISkinBuild.h"

#include <cmath>
#include <cstring>

#include "Platform/OS.h"
#include "Platform/Processor.h"
#include "QFDebug/QFDebug.h"
#include "QFModel/QFSkeleton.h"
#include "QFModel/Shared/QFModelInternal.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "WIISkinBuild";
// Work tables go to the top of the heap, out of the way of what stays.
constexpr int32_t kWorkClaim = XQMEM_NORMAL | XQMEM_TOP_DOWN | XQMem_Align(32);
constexpr int32_t kTableClaim = XQMEM_NORMAL | XQMEM_TOP_DOWN | XQMEM_ZERO_FILL;
constexpr int32_t kMorphClaim = XQMEM_NORMAL | XQMEM_ZERO_FILL;
constexpr int32_t kVBClaim = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(32);
constexpr uint16_t kUsed = 0xFFFF;
constexpr int32_t kMax16 = 0xFFFF;

using namespace WIISkin;
using tChunkInfo = tWIIModel::tMesh::tMorphLOD::tChunkInfo;

// The bones of one vertex after the mends: 1 to 4 bones in range order of the
// record (a record of more than four keeps its four heaviest, rescaled; a
// record of none is moved by bone 0).
struct tBones {
  int32_t m_Count;
  int32_t m_Bone[4];
  float m_Weight[4];
};

tBones BonesOf(const tQFModel::tQFVertexWeight& rRecord, bool bReport = false) {
  tBones b{};
  const int32_t n = rRecord.m_NumBones;
  const bool bArrays = rRecord.m_BoneIndex && rRecord.m_Weight;
  if (n >= 1 && n <= 4 && bArrays) {
    b.m_Count = n;
    for (int32_t j = 0; j < n; ++j) b.m_Bone[j] = rRecord.m_BoneIndex[j], b.m_Weight[j] = rRecord.m_Weight[j];
    return b;
  }
  if (bReport) OSReport("numvert bones %d\n", n);
  if (n < 1 || !bArrays) {
    b.m_Count = 1;
    b.m_Bone[0] = 0;
    b.m_Weight[0] = 1.0f;
    return b;
  }
  // The four heaviest; on a tie the lower bone first.
  bool Taken[tQFModel::tWeight::MAX_BONES_PER_VERT] = {};
  const int32_t Bones = n < tQFModel::tWeight::MAX_BONES_PER_VERT ? n : tQFModel::tWeight::MAX_BONES_PER_VERT;
  float Sum = 0.0f;
  for (int32_t k = 0; k < 4; ++k) {
    int32_t Best = -1;
    for (int32_t j = 0; j < Bones; ++j) {
      if (Taken[j]) continue;
      const float w = rRecord.m_Weight[j];
      if (Best < 0 || w > rRecord.m_Weight[Best] ||
          (w == rRecord.m_Weight[Best] && rRecord.m_BoneIndex[j] < rRecord.m_BoneIndex[Best]))
        Best = j;
    }
    Taken[Best] = true;
    b.m_Bone[k] = rRecord.m_BoneIndex[Best];
    b.m_Weight[k] = rRecord.m_Weight[Best];
    Sum += b.m_Weight[k];
  }
  b.m_Count = 4;
  if (Sum > 0.0f && std::isfinite(Sum))
    for (float& w : b.m_Weight) w /= Sum;
  return b;
}

// Neighbour exchanges that sort up to four bones ascending, weights with them.
void SortBones(tWeightedVertex& r, int32_t Count) {
  static const int32_t s_Four[][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 1}, {1, 2}, {0, 1}};
  static const int32_t s_Three[][2] = {{0, 1}, {1, 2}, {0, 1}};
  static const int32_t s_Two[][2] = {{0, 1}};
  const int32_t(*pSteps)[2] = Count == 4 ? s_Four : Count == 3 ? s_Three : s_Two;
  const int32_t Steps = Count == 4 ? 6 : Count == 3 ? 3 : Count == 2 ? 1 : 0;
  for (int32_t s = 0; s < Steps; ++s) {
    const int32_t a = pSteps[s][0], b = pSteps[s][1];
    if (r.BoneID[a] > r.BoneID[b]) {
      const int8_t t = r.BoneID[a];
      r.BoneID[a] = r.BoneID[b], r.BoneID[b] = t;
      const int16_t w = r.Weight[a];
      r.Weight[a] = r.Weight[b], r.Weight[b] = w;
    }
  }
}

int32_t CountOf(const tWeightedVertex& r) {
  int32_t n = 0;
  while (n < 4 && r.BoneID[n] >= 0) ++n;
  return n;
}

// Reorders the record's bones (and weights) as Order gives.
void Reorder(tWeightedVertex& r, const int32_t (&Order)[4]) {
  const tWeightedVertex Old = r;
  for (int32_t j = 0; j < 4; ++j) r.BoneID[j] = Old.BoneID[Order[j]], r.Weight[j] = Old.Weight[Order[j]];
}

// One element of a position or normal source as three values with Shift
// fractional bits.
void ReadElement(const tVertexSource& rSrc, int32_t i, int32_t Shift, int16_t* pOut) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  const uint8_t* pElement = rSrc.m_pArray && i < rSrc.m_Count ? rSrc.m_pArray + static_cast<int64_t>(i) * rSrc.m_Stride : nullptr;
  if (pElement && rSrc.m_Format == GX_S16) {
    for (int32_t c = 0; c < 3; ++c) {
      int16_t h;
      std::memcpy(&h, pElement + 2 * c, 2);
      v[c] = std::ldexp(static_cast<float>(h), -rSrc.m_Precision);
    }
  } else if (const uint8_t* p = rSrc.m_pData ? rSrc.m_pData->GetData(rSrc.m_Stream, 0, i) : nullptr) {
    std::memcpy(v, p, sizeof(v));
  } else if (pElement && rSrc.m_Format == GX_F32) {
    std::memcpy(v, pElement, sizeof(v));
  }
  for (int32_t c = 0; c < 3; ++c) pOut[c] = QuantiseS16(v[c], Shift);
}

// Walks a display list's primitives; Visit(pRecord) for every vertex record.
// False when a primitive's count would pass the written length.
template <class tVisit>
bool WalkList(uint8_t* pList, uint32_t Length, uint32_t RecordBytes, tVisit Visit) {
  uint32_t At = 0;
  while (At < Length) {
    const uint8_t Command = pList[At++];
    // Display-list commands other than a triangle list or strip are padding
    // and one-byte commands.
    if (Command != GX_TRIANGLES && Command != GX_TRIANGLESTRIP) continue;
    if (Length - At < 2) return false;
    const uint32_t Count = (uint32_t(pList[At]) << 8) | pList[At + 1];
    At += 2;
    if (uint64_t(Count) * RecordBytes > Length - At) return false;
    for (uint32_t v = 0; v < Count; ++v, At += RecordBytes)
      if (!Visit(pList + At)) return false;
  }
  return true;
}

uint16_t ReadBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void WriteBE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// The claims of one build, released together on every path.
struct tWork {
  tWeightedVertex* m_pRecords = nullptr;
  uint16_t* m_pUse = nullptr;
  uint16_t* m_pCounts = nullptr;
  ~tWork() {
    QFModel_Free(m_pRecords);
    QFModel_Free(m_pUse);
    QFModel_Free(m_pCounts);
  }
};

void ReleaseChunkArrays(tChunkInfo* p) {
  if (!p) return;
  QFModel_Free(p->pIndices);
  QFModel_Free(p->ppPoints);
  p->pIndices = nullptr;
  p->ppPoints = nullptr;
  p->NumIndices = p->NumPointers = 0;
}

int32_t PointersOf(int32_t Bones) { return Bones <= 1 ? 1 : Bones - 1; }
int32_t Padded(int32_t n) { return (n + OUTPUT_ALIGN_VERTS - 1) / OUTPUT_ALIGN_VERTS * OUTPUT_ALIGN_VERTS; }
int32_t ListsOf(int32_t n, int32_t Limit) { return (n + Limit - 1) / Limit; }
// Output vertices a kind's vertices take as lists of at most Limit, each
// padded to a multiple of 8.
int64_t OutputsOf(int32_t n, int32_t Limit) {
  const int32_t Full = n / Limit, Rest = n % Limit;
  return static_cast<int64_t>(Full) * Padded(Limit) + Padded(Rest);
}
// One mesh's build: the source, the work tables, and what each step leaves
// for the next.  Run takes the steps in order; a step that fails has made its
// report, and Run releases what the build claimed.
class tSkinBuild {
 public:
  explicit tSkinBuild(const tMeshSkinSource& r) : m_r(r), m_pName(r.m_pModelName ? r.m_pModelName : "") {}
  bool Run(tMeshSkinResult* pResult);

 private:
  bool TooLarge(const char* pWhy) const {
    QFFAILF("Skinned mesh %d of '%s' is too large to skin (%s)", m_r.m_MeshIndex, m_pName, pWhy);
    return false;
  }
  // A failure once the morph tables may be claimed releases them.
  bool Fail() {
    ReleaseChunkArrays(m_pInfo);
    return false;
  }
  uint16_t& Pair(int32_t a, int32_t b) { return m_pNumPairs[a * m_N + b]; }

  bool CheckSource();
  bool MarkUsedVertices();
  bool CheckDisplayList();
  bool MapMorphPoints();
  bool FillRecords();
  void Classify();
  bool CountLists();
  bool WritePackets();
  bool ClaimOutputAndPatch(tMeshSkinResult* pResult);

  void Register(const tWeightedVertex& w, uint8_t* pVertex);
  void Take(const tWeightedVertex& w);
  void PadOutput();
  template <class tSelect, class tOnTake, class tClose>
  void Packets(int32_t Limit, tSelect Select, tOnTake OnTake, tClose Close);
  void OneBonePackets(int32_t b);
  void PairPackets(int32_t b0, int32_t b1);
  void AccumulatePackets(int32_t b);

  const tMeshSkinSource& m_r;
  const char* m_pName;
  // Bones usable, data vertices, and the positions' fractional bits.
  int32_t m_N = 0, m_V = 0, m_Shift = 0;
  tWork m_Work;
  // Per data vertex: 0 unused, then kUsed, then its record's number.
  uint16_t* m_pUse = nullptr;
  bool m_Marked[MAX_SKIN_BONES] = {};
  int32_t m_U = 0;
  uint32_t m_RecordBytes = 0;
  bool m_bNormalSlot = false;
  tChunkInfo* m_pInfo = nullptr;
  int32_t m_S = 0;
  tWeightedVertex* m_pRecords = nullptr;
  int32_t m_Count = 0;
  uint16_t* m_pNumBones = nullptr;
  uint16_t* m_pNumPatches = nullptr;
  uint16_t* m_pNumPairs = nullptr;
  bool m_bAllVertsWeightedToOneBone = true;
  int32_t m_SK1Lists = 0, m_SK2Lists = 0, m_AccLists = 0, m_SK1Verts = 0, m_SK2Verts = 0, m_AccVerts = 0;
  tSKNHeader* m_pSkin = nullptr;
  // Where the packets write next: inputs, weights, indices, and the output
  // byte offset and vertex number.
  uint8_t* m_pInput = nullptr;
  uint8_t* m_pWeight = nullptr;
  uint8_t* m_pIndex = nullptr;
  uint32_t m_O = 0;
  int32_t m_Q = 0;
  int32_t m_SK1 = 0, m_SK2 = 0, m_Acc = 0;
  bool m_bRegistered = true;
};

void Split(uint8_t* p, uint8_t** ppRounded, uint16_t* pOffset) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  *ppRounded = p - (a & 31u);
  *pOffset = static_cast<uint16_t>(a & 31u);
}

bool tSkinBuild::Run(tMeshSkinResult* pResult) {
  if (!CheckSource() || !MarkUsedVertices() || !CheckDisplayList() || !MapMorphPoints()) return false;
  if (!FillRecords()) return Fail();
  Classify();
  if (!CountLists() || !WritePackets()) return Fail();
  return ClaimOutputAndPatch(pResult);
}

// The bone table, the weights that skinning reads through, and the limits of
// the tables the build makes.
bool tSkinBuild::CheckSource() {
  if (!m_r.m_pSkinIndices || !m_r.m_pWeights || m_r.m_NumPairs < 0) {
    QFFAIL("6;Mesh is missing skinning info!");
    return false;
  }
  // Bone numbers are signed 8-bit and the used marks 128.
  if (m_r.m_SkelBones > MAX_SKIN_BONES) {
    QFFAILF("8;More bones in model than we expected - increase the buffer (%d > %d)", m_r.m_SkelBones, MAX_SKIN_BONES);
    return false;
  }
  if (!(m_r.m_VertexFlags & (1u << tWIIModel::tMesh::SLOT_POS))) {
    QFFAILF("Skinned mesh %d of '%s' has no positions to skin", m_r.m_MeshIndex, m_pName);
    return false;
  }
  // Bones usable: the skeleton's, and no more than the plot matrices hold.
  m_N = m_r.m_NumBones < m_r.m_SkelBones ? m_r.m_NumBones : m_r.m_SkelBones;
  m_V = m_r.m_NumDataVertices;
  if (m_V < 0 || m_V > kMax16 + 1) return TooLarge("more than 65,536 data vertices");
  m_Shift = m_r.m_PositionShift;
  GQRSetup6(UNIT_SHIFT, OS_GQR_S16, UNIT_SHIFT, OS_GQR_S16);
  GQRSetup7(static_cast<uint32_t>(m_Shift), OS_GQR_S16, static_cast<uint32_t>(m_Shift), OS_GQR_S16);
  return true;
}

// The first walk over the pairs the list wrote: the use table, and the bones
// the used vertices name.
bool tSkinBuild::MarkUsedVertices() {
  m_Work.m_pUse = static_cast<uint16_t*>(QFModel_Claim(static_cast<int64_t>(m_V) * 2, kTableClaim, kFile));
  if (!m_Work.m_pUse) {
    QFFAILF("Failed to claim the skin work tables of mesh %d of '%s'", m_r.m_MeshIndex, m_pName);
    return false;
  }
  m_pUse = m_Work.m_pUse;
  for (int32_t k = 0; k < m_r.m_NumPairs; ++k) {
    const int32_t i = m_r.m_pSkinIndices[2 * k];
    if (i >= m_V || i >= m_r.m_NumWeights) {
      QFFAILF("iPos out of range (%d)", i);
      return false;
    }
    if (m_pUse[i] == 0) {
      ++m_U;
      m_pUse[i] = kUsed;
    }
    const tBones b = BonesOf(m_r.m_pWeights[i]);
    for (int32_t j = 0; j < b.m_Count; ++j) {
      if (b.m_Bone[j] < 0 || b.m_Bone[j] >= m_N) {
        // Each report names the bone's place in the record.
        switch (j) {
          case 0: QFFAILF("iBone0 is out of range of the skeleton (%d / %d)", b.m_Bone[j], m_N); break;
          case 1: QFFAILF("iBone1 is out of range of the skeleton (%d / %d)", b.m_Bone[j], m_N); break;
          case 2: QFFAILF("iBone2 is out of range of the skeleton (%d / %d)", b.m_Bone[j], m_N); break;
          default: QFFAILF("iBone3 is out of range of the skeleton (%d / %d)", b.m_Bone[j], m_N); break;
        }
        return false;
      }
      m_Marked[b.m_Bone[j]] = true;
    }
  }
  if (m_U > kMax16) return TooLarge("more than 65,535 vertices used");
  return true;
}

// Every vertex the list draws must be one the pairs named, and the list's
// primitives must lie inside its written length.
bool tSkinBuild::CheckDisplayList() {
  for (int32_t s = 0; s <= tWIIModel::tMesh::SLOT_TEX7; ++s)
    if (m_r.m_VertexFlags & (1u << s)) m_RecordBytes += m_r.m_pDLAttribSize ? m_r.m_pDLAttribSize[s] : 0;
  m_bNormalSlot = (m_r.m_VertexFlags & (1u << tWIIModel::tMesh::SLOT_NRM)) != 0;
  const uint32_t NeedBytes = m_bNormalSlot ? 4 : 2;
  if (m_r.m_DLLength && (!m_r.m_pDisplayList || m_RecordBytes < NeedBytes)) {
    QFFAILF("Skinned mesh %d of '%s' has a display list it cannot patch", m_r.m_MeshIndex, m_pName);
    return false;
  }
  int32_t Unnamed = -1;
  const bool bWalked = WalkList(m_r.m_pDisplayList, m_r.m_DLLength, m_RecordBytes, [&](uint8_t* pRecord) {
    const int32_t i = ReadBE16(pRecord);
    if (i < m_V && m_pUse[i]) return true;
    Unnamed = i;
    return false;
  });
  if (!bWalked) {
    if (Unnamed >= 0)
      QFFAILF("Skinned mesh %d of '%s' draws vertex %d, which has no skin weights", m_r.m_MeshIndex, m_pName, Unnamed);
    else
      QFFAILF("Skinned mesh %d of '%s' has a primitive past the end of its display list", m_r.m_MeshIndex, m_pName);
    return false;
  }
  return true;
}

// Where morph points land among the input vertices: per morphed vertex the
// first of its pointers, one pointer per input record it becomes.
bool tSkinBuild::MapMorphPoints() {
  m_pInfo = m_r.m_pChunkInfo;
  m_S = m_r.m_NumStaticPoints < 0 ? 0 : m_r.m_NumStaticPoints;
  if (!m_pInfo) return true;
  ReleaseChunkArrays(m_pInfo);
  int64_t Pointers = 0, Indices = 0;
  for (int32_t i = m_S; i < m_V; ++i) {
    if (!m_pUse[i]) continue;
    Pointers += PointersOf(BonesOf(m_r.m_pWeights[i]).m_Count);
    Indices = i - m_S + 1;
  }
  ++Indices;
  if (Indices > kMax16 || Pointers > kMax16) return TooLarge("more than 65,535 morph points");
  m_pInfo->NumIndices = static_cast<uint16_t>(Indices);
  m_pInfo->NumPointers = static_cast<uint16_t>(Pointers);
  m_pInfo->pIndices = static_cast<uint16_t*>(QFModel_Claim(Indices * 2, kMorphClaim, kFile));
  m_pInfo->ppPoints = static_cast<tSKIVertex**>(
      QFModel_Claim(Pointers * static_cast<int64_t>(sizeof(tSKIVertex*)), kMorphClaim, kFile));
  if (!m_pInfo->pIndices || !m_pInfo->ppPoints) {
    ReleaseChunkArrays(m_pInfo);
    QFFAILF("Failed to claim the morph tables of skinned mesh %d of '%s'", m_r.m_MeshIndex, m_pName);
    return false;
  }
  for (int32_t i = m_S; i < m_V; ++i)
    if (m_pUse[i]) m_pInfo->pIndices[i - m_S] = static_cast<uint16_t>(PointersOf(BonesOf(m_r.m_pWeights[i]).m_Count));
  uint32_t t = 0;
  for (int32_t j = 0; j < m_pInfo->NumIndices; ++j) {
    const uint16_t c = m_pInfo->pIndices[j];
    m_pInfo->pIndices[j] = static_cast<uint16_t>(t);
    t += c;
  }
  return true;
}

// The second walk fills one record per used data vertex: its position and
// normal, and its bones ascending with their weights.
bool tSkinBuild::FillRecords() {
  m_Work.m_pRecords = static_cast<tWeightedVertex*>(QFModel_Claim(
      static_cast<int64_t>(m_U > 0 ? m_U : 1) * static_cast<int64_t>(sizeof(tWeightedVertex)), kWorkClaim, kFile));
  m_Work.m_pCounts = static_cast<uint16_t*>(
      QFModel_Claim((2 * static_cast<int64_t>(m_N) + static_cast<int64_t>(m_N) * m_N + 1) * 2, kTableClaim, kFile));
  if (!m_Work.m_pRecords || !m_Work.m_pCounts) {
    QFFAILF("Failed to claim the skin work tables of mesh %d of '%s'", m_r.m_MeshIndex, m_pName);
    return false;
  }
  m_pRecords = m_Work.m_pRecords;
  for (int32_t i = 0; i < m_V; ++i) {
    if (!m_pUse[i]) continue;
    tWeightedVertex& w = m_pRecords[m_Count];
    m_pUse[i] = static_cast<uint16_t>(m_Count++);
    int16_t Values[3];
    ReadElement(m_r.m_Position, i, m_Shift, Values);
    w.X = Values[0], w.Y = Values[1], w.Z = Values[2];
    if (m_r.m_bNormals) {
      ReadElement(m_r.m_Normal, i, UNIT_SHIFT, Values);
    } else {
      Values[0] = Values[1] = 0;
      Values[2] = 1 << UNIT_SHIFT;
    }
    w.NX = Values[0], w.NY = Values[1], w.NZ = Values[2];
    w.iPos = static_cast<uint16_t>(i);
    w.VertexID = 0;
    const tBones b = BonesOf(m_r.m_pWeights[i], true);
    for (int32_t j = 0; j < 4; ++j) {
      w.BoneID[j] = static_cast<int8_t>(j < b.m_Count ? b.m_Bone[j] : -1);
      w.Weight[j] = j < b.m_Count ? QuantiseS16(b.m_Weight[j], UNIT_SHIFT) : 0;
    }
    SortBones(w, b.m_Count);
  }
  return true;
}

// Classification: one-bone vertices counted per bone; the others by the pair
// of their first two bones, reordered so the pair is one already seen where
// one is, their third and fourth bones accumulated as patches.
void tSkinBuild::Classify() {
  m_pNumBones = m_Work.m_pCounts;
  m_pNumPatches = m_pNumBones + m_N;
  m_pNumPairs = m_pNumPatches + m_N;
  for (int32_t k = 0; k < m_Count; ++k) {
    tWeightedVertex& w = m_pRecords[k];
    const int32_t n = CountOf(w);
    const int32_t a = w.BoneID[0], b = w.BoneID[1], c = w.BoneID[2], d = w.BoneID[3];
    if (n == 1) {
      ++m_pNumBones[a];
      if (a != m_pRecords[0].BoneID[0]) m_bAllVertsWeightedToOneBone = false;
      continue;
    }
    m_bAllVertsWeightedToOneBone = false;
    if (n == 2) {
      ++Pair(a, b);
      continue;
    }
    if (n == 3) {
      if (Pair(a, c) > 0)
        Reorder(w, {0, 2, 1, 3});
      else if (Pair(b, c) > 0)
        Reorder(w, {1, 2, 0, 3});
    } else {
      static const int32_t s_Orders[5][4] = {{0, 2, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 2, 0}, {2, 3, 0, 1}};
      const int32_t Tried[5] = {Pair(a, c), Pair(a, d), Pair(b, c), Pair(b, d), Pair(c, d)};
      for (int32_t t = 0; t < 5; ++t)
        if (Tried[t] > 0) {
          Reorder(w, s_Orders[t]);
          break;
        }
    }
    ++Pair(w.BoneID[0], w.BoneID[1]);
    ++m_pNumPatches[w.BoneID[2]];
    if (n == 4) ++m_pNumPatches[w.BoneID[3]];
  }
}

// List counts, and the 16-bit limits they must keep.
bool tSkinBuild::CountLists() {
  int64_t Outputs = 0;
  for (int32_t b = 0; b < m_N; ++b) {
    if (!m_pNumBones[b]) continue;
    QFASSERT(m_Marked[b], "7;Unused mesh bone is being used");
    m_SK1Lists += ListsOf(m_pNumBones[b], MAX_SK1);
    m_SK1Verts += m_pNumBones[b];
    Outputs += OutputsOf(m_pNumBones[b], MAX_SK1);
  }
  for (int32_t b0 = 0; b0 < m_N; ++b0)
    for (int32_t b1 = b0; b1 < m_N; ++b1) {
      const int32_t n = Pair(b0, b1);
      if (!n) continue;
      m_SK2Lists += ListsOf(n, MAX_SK2);
      m_SK2Verts += n;
      Outputs += OutputsOf(n, MAX_SK2);
    }
  for (int32_t b = 0; b < m_N; ++b) {
    if (!m_pNumPatches[b]) continue;
    m_AccLists += ListsOf(m_pNumPatches[b], MAX_SKACC);
    m_AccVerts += m_pNumPatches[b];
  }
  if (m_SK1Verts > kMax16 || m_SK2Verts > kMax16 || m_AccVerts > kMax16)
    return TooLarge("more than 65,535 inputs of a kind");
  if (Outputs > kMax16 + 1) return TooLarge("more than 65,536 output vertices");
  return true;
}

// A morphed vertex's input record takes the first free pointer of its range.
void tSkinBuild::Register(const tWeightedVertex& w, uint8_t* pVertex) {
  if (!m_pInfo || w.iPos < m_S) return;
  const int32_t j = w.iPos - m_S;
  bool bPlaced = false;
  if (j + 1 < m_pInfo->NumIndices)
    for (int32_t v = m_pInfo->pIndices[j]; v < m_pInfo->pIndices[j + 1] && v < m_pInfo->NumPointers && !bPlaced; ++v)
      if (!m_pInfo->ppPoints[v]) {
        m_pInfo->ppPoints[v] = reinterpret_cast<tSKIVertex*>(pVertex);
        bPlaced = true;
      }
  if (!bPlaced) m_bRegistered = false;
}

void tSkinBuild::Take(const tWeightedVertex& w) {
  std::memcpy(m_pInput, &w, sizeof(tSKIVertex));  // X, Y, Z, NX, NY, NZ lead the record
  Register(w, m_pInput);
  m_pInput += sizeof(tSKIVertex);
}

void tSkinBuild::PadOutput() {
  while (m_O % 32) m_O += sizeof(tSKOVertex), ++m_Q;
}

// One kind's packets: Select picks the records of a list, Limit closes it.
template <class tSelect, class tOnTake, class tClose>
void tSkinBuild::Packets(int32_t Limit, tSelect Select, tOnTake OnTake, tClose Close) {
  int32_t InPacket = 0;
  uint8_t* pStart = m_pInput;
  uint8_t* pWeightStart = m_pWeight;
  uint8_t* pIndexStart = m_pIndex;
  uint32_t OStart = m_O;
  for (int32_t k = 0; k < m_Count; ++k) {
    tWeightedVertex& w = m_pRecords[k];
    if (!Select(w)) continue;
    if (InPacket == Limit) {
      Close(InPacket, pStart, pWeightStart, pIndexStart, OStart);
      pStart = m_pInput, pWeightStart = m_pWeight, pIndexStart = m_pIndex, OStart = m_O, InPacket = 0;
    }
    OnTake(w);
    ++InPacket;
  }
  if (InPacket) Close(InPacket, pStart, pWeightStart, pIndexStart, OStart);
}

void tSkinBuild::OneBonePackets(int32_t b) {
  Packets(
      MAX_SK1, [b](const tWeightedVertex& w) { return w.BoneID[0] == b && w.BoneID[1] == -1; },
      [&](tWeightedVertex& w) {
        w.VertexID = static_cast<uint16_t>(m_Q++);
        QFASSERT(m_pInput >= reinterpret_cast<uint8_t*>(m_pSkin->GetVertices()) &&
                     m_pInput < reinterpret_cast<uint8_t*>(m_pSkin->GetVertices() + m_SK1Verts),
                 "pVertexData >= pSkin->GetVertices() && pVertexData < pSkin->GetVertices() + NumVerts1");
        Take(w);
      },
      [&](int32_t n, uint8_t* pStart, uint8_t*, uint8_t*, uint32_t OStart) {
        tSK1List& l = *m_pSkin->GetSK1List(m_SK1++);
        l.Bone = static_cast<uint8_t>(b);
        l.NumVertices = static_cast<uint16_t>(n);
        Split(pStart, &l.pVertices, &l.IVertexOffset);
        l.OutputBase = OStart & ~31u;
        l.OVertexOffset = static_cast<uint16_t>(OStart & 31u);
        m_O = OStart + sizeof(tSKOVertex) * n;
        PadOutput();
      });
}

void tSkinBuild::PairPackets(int32_t b0, int32_t b1) {
  Packets(
      MAX_SK2, [b0, b1](const tWeightedVertex& w) { return w.BoneID[0] == b0 && w.BoneID[1] == b1; },
      [&](tWeightedVertex& w) {
        w.VertexID = static_cast<uint16_t>(m_Q++);
        Take(w);
        std::memcpy(m_pWeight, w.Weight, 4);
        m_pWeight += 4;
      },
      [&](int32_t n, uint8_t* pStart, uint8_t* pWeightStart, uint8_t*, uint32_t OStart) {
        tSK2List& l = *m_pSkin->GetSK2List(m_SK2++);
        l.Bone1 = static_cast<uint8_t>(b0);
        l.Bone2 = static_cast<uint8_t>(b1);
        l.NumVertices = static_cast<uint16_t>(n);
        Split(pStart, &l.pVertices, &l.IVertexOffset);
        Split(pWeightStart, &l.pWeights, &l.WeightOffset);
        l.OutputBase = OStart & ~31u;
        l.OVertexOffset = static_cast<uint16_t>(OStart & 31u);
        m_O = OStart + sizeof(tSKOVertex) * n;
        PadOutput();
      });
}

void tSkinBuild::AccumulatePackets(int32_t b) {
  Packets(
      MAX_SKACC, [b](const tWeightedVertex& w) { return w.BoneID[2] == b || w.BoneID[3] == b; },
      [&](tWeightedVertex& w) {
        Take(w);
        const int16_t Weight = w.BoneID[2] == b ? w.Weight[2] : w.Weight[3];
        std::memcpy(m_pWeight, &Weight, 2);
        std::memcpy(m_pIndex, &w.VertexID, 2);
        m_pWeight += 2;
        m_pIndex += 2;
      },
      [&](int32_t n, uint8_t* pStart, uint8_t* pWeightStart, uint8_t* pIndexStart, uint32_t) {
        tSKAccList& l = *m_pSkin->GetSKAcc1List(m_Acc++);
        l.Bone1 = static_cast<uint8_t>(b);
        l.Bone2 = 0xFF;
        l.NumVertices = static_cast<uint16_t>(n);
        Split(pStart, &l.pVertices, &l.IVertexOffset);
        Split(pWeightStart, &l.pWeights, &l.WeightOffset);
        Split(pIndexStart, &l.pIndices, &l.IndexOffset);
      });
}

// The skin block, and its packets of each kind: one-bone lists, bone pairs,
// then the accumulated third and fourth bones.
bool tSkinBuild::WritePackets() {
  m_pSkin = tSKNHeader::Create(m_Shift, m_U, m_SK1Lists, m_SK2Lists, m_AccLists, 0, m_SK1Verts, m_SK2Verts,
                               m_AccVerts, 0);
  if (!m_pSkin) {
    QFFAILF("Failed to claim the skin block of mesh %d of '%s'", m_r.m_MeshIndex, m_pName);
    return false;
  }
  m_pInput = reinterpret_cast<uint8_t*>(m_pSkin->GetVertices());
  m_pWeight = reinterpret_cast<uint8_t*>(m_pSkin->GetWeights());
  m_pIndex = reinterpret_cast<uint8_t*>(m_pSkin->GetIndices());
  for (int32_t b = 0; b < m_N; ++b)
    if (m_pNumBones[b]) OneBonePackets(b);
  for (int32_t b0 = 0; b0 < m_N; ++b0)
    for (int32_t b1 = b0; b1 < m_N; ++b1)
      if (Pair(b0, b1)) PairPackets(b0, b1);
  for (int32_t b = 0; b < m_N; ++b)
    if (m_pNumPatches[b]) AccumulatePackets(b);
  QFASSERT(m_bRegistered, "v < v2");
  // The vertex count, flushed for the graphics processor.
  m_pSkin->SetNumVertices(m_Q);
  DCFlushRange(m_pSkin, static_cast<uint32_t>(m_pSkin->GetSize()));
  return true;
}

// The output buffer, then the display list rewritten to index it.
bool tSkinBuild::ClaimOutputAndPatch(tMeshSkinResult* pResult) {
  // The output buffer first: a failed claim leaves the list unpatched.
  tSKOVertex* pVB = static_cast<tSKOVertex*>(QFModel_Claim(
      static_cast<int64_t>(m_Q > 0 ? m_Q : 1) * static_cast<int64_t>(sizeof(tSKOVertex)), kVBClaim, kFile));
  if (!pVB) {
    QFFAIL("Failed to claim output VB for skin");
    m_pSkin->Release();
    return Fail();
  }
  // Position (and normal) indices become output numbers.
  WalkList(m_r.m_pDisplayList, m_r.m_DLLength, m_RecordBytes, [&](uint8_t* pRecord) {
    const uint16_t Out = m_pRecords[m_pUse[ReadBE16(pRecord)]].VertexID;
    WriteBE16(pRecord, Out);
    if (m_bNormalSlot) WriteBE16(pRecord + 2, Out);
    return true;
  });
  if (m_r.m_pDisplayList) DCFlushRange(m_r.m_pDisplayList, m_r.m_DLLength + 32);
  // A mesh weighted wholly to one bone skins as that bone.
  if (m_bAllVertsWeightedToOneBone && m_Count > 0) {
    m_pSkin->SetSingleBone(m_pRecords[0].BoneID[0]);
    QFDebug_Printf("Optimised skinned mesh because all verts are weighted to a single bone (%s)\n", m_pName);
  }
  pResult->m_pSkin = m_pSkin;
  pResult->m_pVB = pVB;
  return true;
}
}  // namespace

bool WIISkin::BuildMeshSkin(const tMeshSkinSource& r, tMeshSkinResult* pResult) {
  *pResult = tMeshSkinResult();
  return tSkinBuild(r).Run(pResult);
}

// --- The console model's side ------------------------------------------------------
tWIIModel::tMesh::tMorphLOD::tChunkInfo* tWIIModel::tMesh::tMorphLOD::Find(const tData* pData) {
  for (int32_t i = 0; i < NumChunks && i < MAX_CHUNKS; ++i)
    if (Chunks[i].pDataChunk == pData) return &Chunks[i];
  return nullptr;
}

void tWIIModel::tMesh::tMorphLOD::ReleaseArrays() {
  for (int32_t i = 0; i < NumChunks && i < MAX_CHUNKS; ++i) ReleaseChunkArrays(&Chunks[i]);
}

bool tWIIModel::tMesh::BuildSkin(int32_t PositionShift, int32_t SkelBones, int32_t NumBones, int32_t MeshIndex) {
  // The old lists' and output buffer's releases: whatever the mesh had goes.
  if (m_bOwnSkinData && m_pSkinData) m_pSkinData->Release();
  if (m_bOwnSkinVB) QFModel_Free(m_pSkinVB);
  m_pSkinData = nullptr;
  m_pSkinVB = nullptr;
  m_bOwnSkinData = m_bOwnSkinVB = false;
  tWIIModel* pModel = static_cast<tWIIModel*>(GetParent());
  tData* D = m_pAttribData[SLOT_POS];
  WIISkin::tMeshSkinSource Src;
  Src.m_pSkinIndices = m_pSkinIndices;
  Src.m_NumPairs = m_NumSkinPairs;
  Src.m_NumDataVertices = D ? D->GetNumElements() : 0;
  Src.m_NumStaticPoints = D ? D->GetNumPoints() : 0;
  auto Source = [this](int32_t Slot) {
    WIISkin::tVertexSource s;
    s.m_pArray = m_pAttrib[Slot];
    s.m_Stride = m_AttribStride[Slot];
    s.m_Count = m_nVertices[Slot];
    s.m_Format = m_AttribFormat[Slot];
    s.m_Precision = m_Precisions[Slot];
    s.m_pData = m_pAttribData[Slot];
    s.m_Stream = m_AttribStream[Slot];
    return s;
  };
  Src.m_Position = Source(SLOT_POS);
  Src.m_bNormals = m_pAttribData[SLOT_NRM] != nullptr && m_pAttrib[SLOT_NRM] != nullptr;
  if (Src.m_bNormals) Src.m_Normal = Source(SLOT_NRM);
  if (m_pWeightChunk) {
    Src.m_pWeights = m_pWeightChunk->m_Verts;
    Src.m_NumWeights = m_pWeightChunk->GetNumVerts();
  }
  Src.m_SkelBones = SkelBones;
  Src.m_NumBones = NumBones;
  Src.m_PositionShift = PositionShift;
  Src.m_pDisplayList = m_DisplayList.start;
  Src.m_DLLength = m_DisplayList.length;
  Src.m_VertexFlags = m_VertexFlags;
  Src.m_pDLAttribSize = m_DLAttribSize;
  Src.m_pModelName = pModel ? pModel->GetName() : "";
  Src.m_MeshIndex = MeshIndex;
  // A morphing mesh's table entry for its position chunk.
  if (m_pMorphLOD && D) {
    tMorphLOD::tChunkInfo* pInfo = m_pMorphLOD->Find(D);
    if (!pInfo && m_pMorphLOD->NumChunks < tMorphLOD::MAX_CHUNKS) {
      pInfo = &m_pMorphLOD->Chunks[m_pMorphLOD->NumChunks++];
      std::memset(pInfo, 0, sizeof(*pInfo));
      pInfo->pDataChunk = D;
    }
    if (pInfo) pInfo->Precision = PositionShift;
    Src.m_pChunkInfo = pInfo;
  }
  WIISkin::tMeshSkinResult Out;
  if (!WIISkin::BuildMeshSkin(Src, &Out)) return false;
  m_pSkinData = Out.m_pSkin;
  m_pSkinVB = Out.m_pVB;
  m_bOwnSkinData = m_bOwnSkinVB = true;
  // The output buffer is the position and normal arrays.
  const int32_t Outputs = m_pSkinData->GetNumVertices();
  m_pAttrib[SLOT_POS] = reinterpret_cast<uint8_t*>(m_pSkinVB);
  m_AttribStride[SLOT_POS] = sizeof(WIISkin::tSKOVertex);
  m_AttribFormat[SLOT_POS] = GX_F32;
  m_Precisions[SLOT_POS] = 0;
  m_nVertices[SLOT_POS] = Outputs;
  m_pAttrib[SLOT_NRM] = reinterpret_cast<uint8_t*>(m_pSkinVB) + offsetof(WIISkin::tSKOVertex, m_Nrm);
  m_AttribStride[SLOT_NRM] = sizeof(WIISkin::tSKOVertex);
  m_AttribFormat[SLOT_NRM] = GX_S16;
  m_Precisions[SLOT_NRM] = WIISkin::UNIT_SHIFT;
  m_nVertices[SLOT_NRM] = Outputs;
  // The format list declares the arrays: built again at the next draw.
  QFModel_Free(m_FormatDL.start);
  std::memset(&m_FormatDL, 0, sizeof(m_FormatDL));
  m_Skinned = m_EverSkinned = false;
  return true;
}

void tWIIModel::BuildSkinData() {
  const OSTime Start = OSGetTime();
  // Algorithm A: one position shift for the whole model.
  float Largest = 0.0f;
  ForEachMesh([&Largest](tQFModel::tMesh* pMesh) {
    const float f = static_cast<tMesh*>(pMesh)->GetMaxCoordValue();
    if (f > Largest) Largest = f;
  });
  const int32_t Shift = WIISkin::PositionShiftFor(Largest);
  GQRSetup6(WIISkin::UNIT_SHIFT, OS_GQR_S16, WIISkin::UNIT_SHIFT, OS_GQR_S16);
  GQRSetup7(static_cast<uint32_t>(Shift), OS_GQR_S16, static_cast<uint32_t>(Shift), OS_GQR_S16);
  for (int32_t l = 0; m_ppLODs && l < m_NumLODs; ++l) {
    tLOD* pLOD = m_ppLODs[l];
    if (!pLOD) continue;
    const int32_t SkelBones = pLOD->GetSkel() ? pLOD->GetSkel()->GetNumBones() : 0;
    for (int32_t m = 0; m < pLOD->m_NumMeshes; ++m) {
      tMesh* pMesh = static_cast<tMesh*>(pLOD->m_ppMeshes[m]);
      if (!pMesh) continue;
      // A mesh that more than one level lists is built once: its list is
      // patched by then.
      bool bSeen = false;
      for (int32_t l2 = 0; l2 <= l && !bSeen; ++l2) {
        const tLOD* p = m_ppLODs[l2];
        const int32_t End = l2 < l ? (p ? p->m_NumMeshes : 0) : m;
        for (int32_t k = 0; k < End && !bSeen; ++k) bSeen = p->m_ppMeshes[k] == pMesh;
      }
      if (!bSeen) pMesh->BuildSkin(Shift, SkelBones, m_StackSize, m);
    }
  }
#if !ORBIAN_RELEASE_BUILD
  const OSTime Ticks = OSGetTime() - Start;
  QFDebug_Printf("Converting skinned model %s took %dms\n", GetName(),
                 static_cast<int32_t>(Ticks / (OS_BUS_CLOCK / 4 / 1000)));
#else
  (void)Start;
#endif
}
