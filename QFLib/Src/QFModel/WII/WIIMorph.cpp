// Morphing of a console vertex-data chunk: delta groups (a base plus weighted
// targets, driven by sliders) and key frames (two weighted keys), written in
// place into the stream arrays, or, for a skinned mesh, into the skin input
// vertices that share each morph point.
//
// The ranges of a level come from its group records; every count read from
// the files is held to the group's own points and the arrays written, so a
// bad range morphs fewer points and never writes outside an array.
#include <cmath>
#include <cstring>

#include "Platform/Processor.h"
#include "QFDebug/QFDebug.h"
#include "QFModel/WIIModel.h"
#include "QFModel/WIISkin.h"

namespace {
using tData = tWIIModel::tData;
using tMorphInfo = tWIIModel::tData::tMorphInfo;
using tChunkInfo = tWIIModel::tMesh::tMorphLOD::tChunkInfo;

// Bounds the writing of the spare entry behind a group's targets and the loop that shifts target
// pointers to a stream.
constexpr int32_t kMaxEntries = tData::MAX_GROUP_TARGETS;

// Null unless SetKernelWatch installs a callback; each kernel then reports its name, record and
// component count before it writes anything.
tData::tKernelWatch s_pKernelWatch = nullptr;
inline void Watch(const char* pKernel, const tMorphInfo& r, int32_t Components) {
  if (s_pKernelWatch) s_pKernelWatch(pKernel, r, Components);
}

// The store scale of quantisation register 7, read once per kernel call.
float StoreScale7() {
  // The store scale is a signed six-bit field at bits 8 to 13, so values from 32 up are negative.
  // A field of 8 gives 2^8 = 256; a field of 63 becomes -1 and gives 0.5.
  const uint32_t Bits = (HostGQRGet(7) >> 8) & 0x3Fu;
  const int32_t Scale = (Bits & 0x20u) ? static_cast<int32_t>(Bits) - 64 : static_cast<int32_t>(Bits);
  return std::ldexp(1.0f, Scale);
}

using WIISkin::SaturateS16;

// Rounds first, then clamps to a byte. The negated comparison also sends NaN to 0, which a plain
// "v <= 0" test would let through to the cast.
inline uint8_t ToU8(float f) {
  const float v = std::nearbyint(f);
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

// truncate(w × d) of the colour kernel, defined for every weight.
inline int32_t TruncatedStep(float w, int32_t d) {
  // NaN counts as no step. The limit of 512 keeps the cast defined for huge weights and cannot
  // change the colour: a channel lies in 0 to 255, so adding or subtracting 512 already passes
  // either end and the caller's clamp decides.
  const float f = w * static_cast<float>(d);
  if (!(f == f)) return 0;
  if (f >= 512.0f) return 512;
  if (f <= -512.0f) return -512;
  return static_cast<int32_t>(f);
}

// Copying the bytes puts no alignment or aliasing demand on an address computed from file strides.
inline float LoadF(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

// Point offsets are counted in bytes, so the float pointers of the record are walked as bytes.
const uint8_t* Bytes(const float* p) { return reinterpret_cast<const uint8_t*>(p); }

// v = B + Σ w·D of point k, component c, over Entries entries.
inline float DeltaSum(const tMorphInfo& r, int32_t Entries, int64_t PointOffset, int32_t c) {
  // Targets hold differences from the base, not full values. With base 1, weights 0.5 and 0.25 and
  // differences 2 and 4, the result is 1 + 1 + 1 = 3. Entries may be one more than NumTargets when
  // a paired kernel reads the spare entry of weight 0.
  float v = LoadF(Bytes(r.pBase) + PointOffset + 4 * c);
  for (int32_t j = 0; j < Entries; ++j) v += r.Sliders[j] * LoadF(Bytes(r.pTargets[j]) + PointOffset + 4 * c);
  return v;
}

// Keys hold full values, so no base is added and pBase may be null. KeyFrameMorphWith gives
// weights that sum to 1: keys 2 and 6 at t = 0.25 give 1.5 + 1.5 = 3.
inline float KeySum(const tMorphInfo& r, int64_t PointOffset, int32_t c) {
  return LoadF(Bytes(r.pTargets[0]) + PointOffset + 4 * c) * r.Sliders[0] +
         LoadF(Bytes(r.pTargets[1]) + PointOffset + 4 * c) * r.Sliders[1];
}
}  // namespace

// --- Kernels ---------------------------------------------------------------------------
namespace WIIMorphKernels {
// The stream kernels' shared walk: Value(k, c) gives component c of point k,
// stored into element m_NumPoints + StartPoint + k as 16-bit or float.
template <class tValue>
void WriteStream(tData& rData, const tMorphInfo& r, int32_t Components, bool bQuantised, tValue Value) {
  // Morph points lie behind the chunk's GetNumPoints() ordinary points. StartPoint is stored as a
  // signed 16-bit value and read back unsigned, so a start of 40000, held as -25536, comes out as
  // 40000 again.
  const int32_t s = r.StreamIndex;
  uint8_t* pFirst = rData.m_pStreamData[s] + static_cast<int64_t>(rData.m_Stride) *
                                                  (rData.GetNumPoints() + static_cast<uint16_t>(r.StartPoint));
  // Quantisation register 7 must be set for this stream before a quantised kernel runs; the scale
  // is taken from there and not from the record.
  const float Scale = bQuantised ? StoreScale7() : 1.0f;
  const int32_t DeltaStride = rData.GetMorphInfo()->m_DeltaStride;
  for (int32_t k = 0; k < r.NumDeltas; ++k) {
    uint8_t* pElement = pFirst + static_cast<int64_t>(k) * rData.m_Stride;
    // Source and destination advance by different strides: the delta data by m_DeltaStride, the
    // stream by m_Stride.
    const int64_t Point = static_cast<int64_t>(k) * DeltaStride;
    for (int32_t c = 0; c < Components; ++c) {
      const float v = Value(Point, c);
      if (bQuantised) {
        // With a store scale of 256, a value of 1.5 is stored as 384.
        const int16_t h = SaturateS16(v * Scale);
        std::memcpy(pElement + 2 * c, &h, 2);
      } else {
        std::memcpy(pElement + 4 * c, &v, 4);
      }
    }
  }
  // The graphics hardware reads main memory, so the written elements must leave the data cache
  // before they are drawn.
  DCFlushRange(pFirst, static_cast<uint32_t>(r.NumDeltas) * static_cast<uint32_t>(rData.m_Stride));
}

// The skin kernels' shared walk: the value of morph point StartPoint + k
// goes into every skin input vertex of that point.
template <class tValue>
void WriteSkin(const tData& rData, const tMorphInfo& r, const tChunkInfo& rInfo, bool bPosition, tValue Value) {
  // Positions and normals use different scales, so the driver sets register 7 again before each
  // call.
  const float Scale = StoreScale7();
  // A skin input vertex starts with three 16-bit position values, bytes 0 to 5; the normal follows
  // at byte 6.
  const int32_t Offset = bPosition ? 0 : 6;
  uint8_t* pLow = nullptr;
  uint8_t* pHigh = nullptr;
  const int32_t Start = static_cast<uint16_t>(r.StartPoint);
  const int32_t DeltaStride = rData.GetMorphInfo()->m_DeltaStride;
  for (int32_t k = 0; k < r.NumDeltas; ++k) {
    const int32_t j = Start + k;
    // Point j owns the pointers from pIndices[j] up to, but not including, pIndices[j + 1], so the
    // last index only closes the last point. With indices {0, 2, 3}, point 0 writes vertices 0 and
    // 1, point 1 writes vertex 2, and point 2 ends the walk.
    if (j + 1 >= rInfo.NumIndices) break;
    const int64_t Point = static_cast<int64_t>(k) * DeltaStride;
    int16_t h[3];
    // Computed once per morph point, then copied to each vertex that shares it, so those copies
    // stay identical.
    for (int32_t c = 0; c < 3; ++c) h[c] = SaturateS16(Value(Point, c) * Scale);
    for (int32_t v = rInfo.pIndices[j]; v < rInfo.pIndices[j + 1] && v < rInfo.NumPointers; ++v) {
      uint8_t* pVertex = reinterpret_cast<uint8_t*>(rInfo.ppPoints[v]);
      if (!pVertex) continue;
      std::memcpy(pVertex + Offset, h, sizeof(h));
      // The pointer table need not be in address order, so the lowest and highest vertex are
      // tracked for the flush. If nothing was written, pLow stays null and no flush happens.
      if (!pLow || pVertex < pLow) pLow = pVertex;
      if (!pHigh || pVertex > pHigh) pHigh = pVertex;
    }
  }
  // One flush covers every vertex written in this call.
  if (pLow) DCFlushRange(pLow, static_cast<uint32_t>(pHigh - pLow) + sizeof(WIISkin::tSKIVertex));
}
}  // namespace WIIMorphKernels

namespace {
// The colour kernels' walk: Colour(pElement, Point) writes one element.
template <class tColour>
void WriteColours(tData& rData, const tMorphInfo& r, tColour Colour) {
  // Elements are addressed as in WriteStream, but colours are bytes and do not use quantisation
  // register 7.
  uint8_t* pFirst = rData.m_pStreamData[r.StreamIndex] +
                    static_cast<int64_t>(rData.m_Stride) * (rData.GetNumPoints() + static_cast<uint16_t>(r.StartPoint));
  const int32_t DeltaStride = rData.GetMorphInfo()->m_DeltaStride;
  for (int32_t k = 0; k < r.NumDeltas; ++k)
    Colour(pFirst + static_cast<int64_t>(k) * rData.m_Stride, static_cast<int64_t>(k) * DeltaStride);
  DCFlushRange(pFirst, static_cast<uint32_t>(r.NumDeltas) * static_cast<uint32_t>(rData.m_Stride));
}

// K is the number of entries summed, which may be one above r.NumTargets. The entry behind the
// last target must then be filled, as MorphWith does with weight 0.
template <int32_t K>
void DeltaQD(tData& rData, tMorphInfo& r, int32_t Components, const char* pName) {
  Watch(pName, r, Components);
  WIIMorphKernels::WriteStream(rData, r, Components, true,
                               [&r](int64_t Point, int32_t c) { return DeltaSum(r, K, Point, c); });
}
// pChunkInfo is dereferenced without a test; MorphWith returns early for a skinned chunk that has
// none.
template <int32_t K>
void DeltaQI(const tData& rData, tMorphInfo& r, void* pChunkInfo, bool bPosition, const char* pName) {
  Watch(pName, r, 3);
  WIIMorphKernels::WriteSkin(rData, r, *static_cast<tChunkInfo*>(pChunkInfo), bPosition,
                             [&r](int64_t Point, int32_t c) { return DeltaSum(r, K, Point, c); });
}
}  // namespace

void tData::Morph_1_Q_D(tMorphInfo& r, int32_t n) { DeltaQD<1>(*this, r, n, "Morph_1_Q_D"); }
void tData::Morph_2_Q_D(tMorphInfo& r, int32_t n) { DeltaQD<2>(*this, r, n, "Morph_2_Q_D"); }
void tData::Morph_4_Q_D(tMorphInfo& r, int32_t n) { DeltaQD<4>(*this, r, n, "Morph_4_Q_D"); }
void tData::Morph_6_Q_D(tMorphInfo& r, int32_t n) { DeltaQD<6>(*this, r, n, "Morph_6_Q_D"); }
void tData::Morph_8_Q_D(tMorphInfo& r, int32_t n) { DeltaQD<8>(*this, r, n, "Morph_8_Q_D"); }
// Sums exactly NumTargets entries and so needs no spare entry; MorphWith picks it for more than
// eight targets.
void tData::Morph_n_Q_D(tMorphInfo& r, int32_t n) {
  Watch("Morph_n_Q_D", r, n);
  const int32_t Entries = r.NumTargets;
  WIIMorphKernels::WriteStream(*this, r, n, true,
                               [&r, Entries](int64_t Point, int32_t c) { return DeltaSum(r, Entries, Point, c); });
}

void tData::Morph_1_Q_I(tMorphInfo& r, void* p, bool b) { DeltaQI<1>(*this, r, p, b, "Morph_1_Q_I"); }
void tData::Morph_2_Q_I(tMorphInfo& r, void* p, bool b) { DeltaQI<2>(*this, r, p, b, "Morph_2_Q_I"); }
void tData::Morph_4_Q_I(tMorphInfo& r, void* p, bool b) { DeltaQI<4>(*this, r, p, b, "Morph_4_Q_I"); }
void tData::Morph_6_Q_I(tMorphInfo& r, void* p, bool b) { DeltaQI<6>(*this, r, p, b, "Morph_6_Q_I"); }
void tData::Morph_8_Q_I(tMorphInfo& r, void* p, bool b) { DeltaQI<8>(*this, r, p, b, "Morph_8_Q_I"); }
void tData::Morph_n_Q_I(tMorphInfo& r, void* p, bool b) {
  Watch("Morph_n_Q_I", r, 3);
  const int32_t Entries = r.NumTargets;
  WIIMorphKernels::WriteSkin(*this, r, *static_cast<tChunkInfo*>(p), b,
                             [&r, Entries](int64_t Point, int32_t c) { return DeltaSum(r, Entries, Point, c); });
}

void tData::Morph_n_F_D(tMorphInfo& r, int32_t Components) {
  Watch("Morph_n_F_D", r, Components);
  const int32_t Entries = r.NumTargets;
  // A component count of 1 does not mean one float: it selects the four-byte colour path below.
  if (Components != 1) {
    WIIMorphKernels::WriteStream(*this, r, Components, false,
                                 [&r, Entries](int64_t Point, int32_t c) { return DeltaSum(r, Entries, Point, c); });
    return;
  }
  // Colour: each entry moves each channel by truncate(w × (D − a)), held to
  // a byte at every step.
  WriteColours(*this, r, [&r, Entries](uint8_t* pElement, int64_t Point) {
    int32_t a[4];
    // With NumTargets at 0 the loop over the entries does nothing and the base colour is written
    // unchanged; MorphWith uses this to reset colours.
    for (int32_t c = 0; c < 4; ++c) a[c] = Bytes(r.pBase)[Point + c];
    for (int32_t j = 0; j < Entries; ++j)
      for (int32_t c = 0; c < 4; ++c) {
        // Colour targets are full colours, and each step starts from the result of the one before,
        // so their order matters. From 100, targets 200 and 50 at weight 0.5 give 150, then 100;
        // in the opposite order they give 75, then 137.
        const int32_t Next = a[c] + TruncatedStep(r.Sliders[j], Bytes(r.pTargets[j])[Point + c] - a[c]);
        a[c] = Next < 0 ? 0 : Next > 255 ? 255 : Next;
      }
    for (int32_t c = 0; c < 4; ++c) pElement[c] = static_cast<uint8_t>(a[c]);
  });
}

void tData::MorphKey_Q_D(tMorphInfo& r, int32_t Components) {
  Watch("MorphKey_Q_D", r, Components);
  WIIMorphKernels::WriteStream(*this, r, Components, true, [&r](int64_t Point, int32_t c) { return KeySum(r, Point, c); });
}

void tData::MorphKey_F_D(tMorphInfo& r, int32_t Components) {
  Watch("MorphKey_F_D", r, Components);
  // As in Morph_n_F_D, a count of 1 selects colours.
  if (Components != 1) {
    WIIMorphKernels::WriteStream(*this, r, Components, false,
                                 [&r](int64_t Point, int32_t c) { return KeySum(r, Point, c); });
    return;
  }
  // Colour: red, green and blue only; alpha stays.
  WriteColours(*this, r, [&r](uint8_t* pElement, int64_t Point) {
    // The weights are not held to 0 to 1, so the blend can leave the byte range and ToU8 has to
    // clamp it.
    for (int32_t c = 0; c < 3; ++c)
      pElement[c] = ToU8(Bytes(r.pTargets[0])[Point + c] * r.Sliders[0] + Bytes(r.pTargets[1])[Point + c] * r.Sliders[1]);
  });
}

void tData::MorphKey_Q_I(tMorphInfo& r, void* p, bool b) {
  Watch("MorphKey_Q_I", r, 3);
  WIIMorphKernels::WriteSkin(*this, r, *static_cast<tChunkInfo*>(p), b, [&r](int64_t Point, int32_t c) { return KeySum(r, Point, c); });
}

// Passing null turns the reports off. The pointer is shared by all chunks.
void tData::SetKernelWatch(tKernelWatch pWatch) { s_pKernelWatch = pWatch; }

// Indexed by target count minus 1. Counts 3, 5 and 7 take the next even kernel, which also reads
// the spare entry: three targets use index 2, Morph_4_Q_D, whose fourth entry has weight 0.
const tData::tMorphFunc_Q_D tData::pMorphFunc_Q_D[8] = {&tData::Morph_1_Q_D, &tData::Morph_2_Q_D, &tData::Morph_4_Q_D,
                                                       &tData::Morph_4_Q_D, &tData::Morph_6_Q_D, &tData::Morph_6_Q_D,
                                                       &tData::Morph_8_Q_D, &tData::Morph_8_Q_D};
const tData::tMorphFunc_Q_I tData::pMorphFunc_Q_I[8] = {&tData::Morph_1_Q_I, &tData::Morph_2_Q_I, &tData::Morph_4_Q_I,
                                                       &tData::Morph_4_Q_I, &tData::Morph_6_Q_I, &tData::Morph_6_Q_I,
                                                       &tData::Morph_8_Q_I, &tData::Morph_8_Q_I};

// --- Driving ---------------------------------------------------------------------------
namespace {
// The level's ranges of this chunk and how many groups they cover; null when
// the level does not use the chunk.
const int32_t* RangesOf(const tData& rData, int32_t Lod, int32_t* pGroups) {
  *pGroups = 0;
  // The type is checked before the cast, since the parent is only known as a general asset. On a
  // null result the drivers below return without writing.
  tQFAsset* pParent = rData.GetParent();
  if (!pParent || pParent->GetTypeID() != tQFModel::TypeID) return nullptr;
  const tWIIModel* pModel = static_cast<const tWIIModel*>(pParent);
  if (Lod < 0 || Lod >= pModel->GetNumLODs()) return nullptr;
  const tQFModel::tLOD* pLOD = pModel->GetLOD(Lod);
  if (!pLOD) return nullptr;
  *pGroups = pLOD->GetMaxGroups();
  return pLOD->GetGroupRanges(&rData);
}

bool IsSkinned(const tData& rData) {
  const tQFAsset* pParent = rData.GetParent();
  return pParent && pParent->GetTypeID() == tQFModel::TypeID && static_cast<const tWIIModel*>(pParent)->FlagIsSet(tWIIModel::SKIN);
}

// Points of group g the call may write: below its range, its own points and
// the array (or, skinned, the chunk information's morph points).
int32_t PointsToMorph(const tData& rData, int32_t Range, const tData::tDeltaGroup& rGroup, int32_t Start, const tChunkInfo* pInfo) {
  // The smallest of three limits wins: a range of 10, 8 deltas in the group and room for 5 points
  // give 5. A start beyond the array makes the room negative, which ends as 0.
  int64_t n = Range < rGroup.m_NumDeltas ? Range : rGroup.m_NumDeltas;
  // One less than NumIndices, because the last index only marks an end.
  const int64_t Room = pInfo ? static_cast<int64_t>(pInfo->NumIndices) - 1 - Start
                             : static_cast<int64_t>(rData.GetNumMorphPoints()) - Start;
  if (n > Room) n = Room;
  return n > 0 ? static_cast<int32_t>(n) : 0;
}

// DATA_MAX itself is outside the valid kinds. A kind that passes here may still be one that cannot
// be morphed, so the callers test for those separately.
bool ValidType(int8_t Kind) { return Kind >= tQFModel::tData::DATA_NONE && Kind < tQFModel::tData::DATA_MAX; }
}  // namespace

// The third argument is ignored. Ranges and the skinned state come from the parent model;
// MorphWith takes them directly.
void tWIIModel::tData::Morph(const float* pSliders, uint32_t Changed, uint32_t, int32_t Lod, void* pChunkInfo) {
  int32_t Groups = 0;
  const int32_t* R = RangesOf(*this, Lod, &Groups);
  MorphWith(pSliders, Changed, R, Groups, IsSkinned(*this), Lod, pChunkInfo);
}

void tWIIModel::tData::MorphWith(const float* pSliders, uint32_t Changed, const int32_t* R, int32_t Groups,
                                 bool bSkinned, int32_t Lod, void* pChunkInfo) {
  if (!R || !pSliders || !m_pDeltaGroup || !m_pMorph || !m_pData) return;
  tChunkInfo* pInfo = static_cast<tChunkInfo*>(pChunkInfo);
  // A skinned chunk is written only through its mesh's table.
  if (bSkinned && !pInfo) return;
  const int32_t Slot = m_pMorph->m_DataAlignment;
  // S is the first morph point of the current group. Every path to the next group must add Range,
  // even when the group is skipped: with ranges 10 and 5, group 1 starts at point 10 whether or
  // not group 0 was written.
  int32_t S = 0;
  for (int32_t g = 0; g < m_NumDeltaGroups; ++g) {
    tDeltaGroup& rGroup = m_pDeltaGroup[g];
    // A group without a range record, or with a negative range, covers no points.
    const int32_t Range = g < Groups && R[g] > 0 ? R[g] : 0;
    const uint32_t M = rGroup.m_TargetMask;
    // Only groups driven by a changed slider are recomputed. Block 0 is the base, so fewer than
    // two blocks means there is no target to apply.
    if (!(M & Changed) || !rGroup.m_pData || rGroup.m_NumTargets < 2) {
      S += Range;
      continue;
    }
    tMorphInfo Info;
    Info.LOD = Lod;
    Info.NumTargets = 0;
    uint8_t* pBlocks = reinterpret_cast<uint8_t*>(rGroup.m_pData);
    // Blocks lie m_TargetStride bytes apart, the base first and the targets behind it; pLast is
    // the last block the group holds.
    uint8_t* pLast = pBlocks + static_cast<int64_t>(rGroup.m_TargetStride) * (rGroup.m_NumTargets - 1);
    uint8_t* p = pBlocks + rGroup.m_TargetStride;
    // Targets are packed in the order of the set mask bits, so p advances only for a set bit. With
    // mask binary 1010, slider 1 uses block 1 and slider 3 uses block 2.
    for (int32_t t = 0; t < 32 && (M >> t) != 0; ++t) {
      if (!(M & (1u << t))) continue;
      // Only blocks the group holds.
      if (p > pLast) break;
      Info.Sliders[Info.NumTargets] = pSliders[t];
      Info.pTargets[Info.NumTargets++] = reinterpret_cast<float*>(p);
      p += rGroup.m_TargetStride;
    }
    while (Info.NumTargets > 1 && Info.Sliders[Info.NumTargets - 1] == 0.0f) --Info.NumTargets;
    // The paired kernels' partner for an odd count: weight 0, the last block.
    if (Info.NumTargets < kMaxEntries) {
      // Trimming drops only zero weights at the end: 0.5, 0, 0.25, 0 leaves three entries. One
      // entry is kept even if all weights are 0, so the kernels then write the base back.
      Info.Sliders[Info.NumTargets] = 0.0f;
      Info.pTargets[Info.NumTargets] = reinterpret_cast<float*>(pLast);
    }
    const int32_t n = PointsToMorph(*this, Range, rGroup, S, bSkinned ? pInfo : nullptr);
    if (n == 0 || Info.NumTargets == 0) {
      S += Range;
      continue;
    }
    Info.NumDeltas = n;
    // The narrowing is undone by the kernels, which read the start as unsigned 16-bit.
    Info.StartPoint = static_cast<int16_t>(S);
    for (int32_t s = 0; s < MAX_STREAMS && m_Streams[s] != DATA_END; ++s) {
      const int8_t Kind = m_Streams[s];
      if (!ValidType(Kind)) {
        QFFAIL("4;Invalid Stream");
        continue;
      }
      if (Kind != DATA_POSXYZ && Kind != DATA_NORMXYZ && Kind != DATA_RGBA && Kind != DATA_UV) continue;
      // Byte position of this stream's values inside a point's delta record: a slot of 4 and a
      // local index of 3 give 12.
      const int32_t Offset = Slot * m_StreamLocal[s];
      Info.StreamIndex = s;
      Info.pBase = reinterpret_cast<float*>(pBlocks + Offset);
      // The shift goes into a copy, because Info must keep the block starts for the next stream.
      // The loop runs to NumTargets inclusive so that the spare entry is shifted too.
      tMorphInfo Work = Info;
      for (int32_t j = 0; j <= Info.NumTargets && j < kMaxEntries; ++j)
        Work.pTargets[j] = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(Info.pTargets[j]) + Offset);
      const bool bOn = rGroup.m_bMorphing[s];
      // -1 stands for more than eight targets, which the tables do not cover.
      const int32_t Kernel = Info.NumTargets <= 8 ? Info.NumTargets - 1 : -1;
      // Handled before the bOn test because colours, unlike the other kinds, return to their base
      // when morphing is off. They go to the stream even for a skinned chunk.
      if (Kind == DATA_RGBA) {
        if (!m_pStreamData[s]) continue;
        if (!bOn) Work.NumTargets = 0;  // back to the base colours
        Morph_n_F_D(Work, 1);
        continue;
      }
      if (!bOn) continue;  // the last values stay
      // Texture coordinates are not part of the skin input written here, so they fall through to
      // the stream path.
      if (bSkinned && Kind != DATA_UV) {
        const bool bPosition = Kind == DATA_POSXYZ;
        // Must come before the kernel, which reads its scale from this register. Positions use the
        // mesh's own precision, normals the fixed UNIT_SHIFT.
        GQRSetup7(bPosition ? static_cast<uint32_t>(pInfo->Precision) : WIISkin::UNIT_SHIFT, OS_GQR_S16,
                  bPosition ? static_cast<uint32_t>(pInfo->Precision) : WIISkin::UNIT_SHIFT, OS_GQR_S16);
        if (Kernel >= 0)
          (this->*pMorphFunc_Q_I[Kernel])(Work, pInfo, bPosition);
        else
          Morph_n_Q_I(Work, pInfo, bPosition);
        continue;
      }
      if (!m_pStreamData[s]) continue;
      const int32_t Components = Kind == DATA_UV ? 2 : 3;
      // Any format other than GX_S16 is written as floats.
      if (m_Format[s] == GX_S16) {
        GQRSetup7(static_cast<uint32_t>(m_Precision[s]), OS_GQR_S16, static_cast<uint32_t>(m_Precision[s]), OS_GQR_S16);
        if (Kernel >= 0)
          (this->*pMorphFunc_Q_D[Kernel])(Work, Components);
        else
          Morph_n_Q_D(Work, Components);
      } else {
        Morph_n_F_D(Work, Components);
      }
    }
    S += Range;
  }
}

void tWIIModel::tData::KeyFrameMorph(int32_t TargetA, int32_t TargetB, float t, int32_t Lod, void* pChunkInfo) {
  int32_t Groups = 0;
  const int32_t* R = RangesOf(*this, Lod, &Groups);
  KeyFrameMorphWith(TargetA, TargetB, t, R, Groups, IsSkinned(*this), Lod, pChunkInfo);
}

void tWIIModel::tData::KeyFrameMorphWith(int32_t TargetA, int32_t TargetB, float t, const int32_t* R, int32_t Groups,
                                         bool bSkinned, int32_t Lod, void* pChunkInfo) {
  if (!IsKeyFramed()) {
    QFFAIL("4;Key-frame morphing an object with no key-frame data is not recommended");
    return;
  }
  if (!R || !m_pDeltaGroup || m_NumDeltaGroups < 1 || !m_pMorph || !m_pData) return;
  tChunkInfo* pInfo = static_cast<tChunkInfo*>(pChunkInfo);
  if (bSkinned && !pInfo) return;
  // Key frames use the first group only, so the points start at 0 and just R[0] matters.
  tDeltaGroup& rGroup = m_pDeltaGroup[0];
  if (!rGroup.m_pData) return;
  // Bit k of K stands for key k (key 0 always): 33 bits.
  const uint64_t K = static_cast<uint64_t>(rGroup.m_TargetMask) * 2u + 1u;
  auto Present = [&](int32_t Key) { return Key >= 0 && Key <= 32 && ((K >> Key) & 1u) != 0; };
  auto Block = [&](int32_t Key) -> float* {
    int32_t Index = 0;
    // Counts the present keys below Key, leaving out key 0, and adds 1 for the block of key 0.
    // With keys 0, 1 and 3, key 3 has one such key below it and gets block 2.
    if (Key > 0) Index = 1 + __builtin_popcountll(K & ((uint64_t(1) << Key) - 1u) & ~uint64_t(1));
    // A key without a block of its own stands as key 0.
    if (Index >= rGroup.m_NumTargets) Index = 0;
    return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(rGroup.m_pData) + static_cast<int64_t>(rGroup.m_TargetStride) * Index);
  };
  const bool bA = Present(TargetA), bB = Present(TargetB);
  tMorphInfo Info;
  Info.NumTargets = 2;
  float* E[2];
  if (!bA && !bB) {
    // Neither key exists, so both entries are key 0 and t has no visible effect.
    E[0] = E[1] = Block(0);
    Info.Sliders[0] = 1.0f - t, Info.Sliders[1] = t;
  } else if (bA && bB && TargetA == TargetB) {
    // Both ends are the same key, so it is taken at full weight whatever t is.
    E[0] = E[1] = Block(TargetA);
    Info.Sliders[0] = 1.0f, Info.Sliders[1] = 0.0f;
  } else if (bA != bB) {
    // The missing key is replaced by key 0, which takes over its weight. If only B exists and t =
    // 0.25, B gets 0.25 and key 0 gets 0.75.
    E[0] = Block(bA ? TargetA : TargetB);
    E[1] = Block(0);
    Info.Sliders[0] = bA ? 1.0f - t : t;
    Info.Sliders[1] = bA ? t : 1.0f - t;
  } else {
    // The lower key goes first and each weight moves with its key. For A = 3, B = 1 and t = 0.25,
    // key 1 comes first with 0.25 and key 3 second with 0.75.
    const bool bAFirst = TargetA <= TargetB;
    E[0] = Block(bAFirst ? TargetA : TargetB);
    E[1] = Block(bAFirst ? TargetB : TargetA);
    Info.Sliders[0] = bAFirst ? 1.0f - t : t;
    Info.Sliders[1] = bAFirst ? t : 1.0f - t;
  }
  const int32_t Range = Groups > 0 && R[0] > 0 ? R[0] : 0;
  const int32_t n = PointsToMorph(*this, Range, rGroup, 0, bSkinned ? pInfo : nullptr);
  if (n == 0) return;
  Info.LOD = Lod;
  Info.NumDeltas = n;
  Info.StartPoint = 0;
  // The key kernels read only the two targets.
  Info.pBase = nullptr;
  const int32_t Slot = m_pMorph->m_DataAlignment;
  for (int32_t s = 0; s < MAX_STREAMS && m_Streams[s] != DATA_END; ++s) {
    const int8_t Kind = m_Streams[s];
    if (!ValidType(Kind)) {
      QFFAIL("4;Invalid Stream");
      continue;
    }
    if (Kind != DATA_POSXYZ && Kind != DATA_NORMXYZ && Kind != DATA_RGBA && Kind != DATA_UV) {
      QFFAIL("4;Only Vertex and Normal morphing is currently supported.");
      continue;
    }
    const int32_t Offset = Slot * m_StreamLocal[s];
    // A fresh copy for each stream, since the target pointers are shifted by that stream's offset.
    tMorphInfo Work = Info;
    Work.StreamIndex = s;
    Work.pTargets[0] = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(E[0]) + Offset);
    Work.pTargets[1] = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(E[1]) + Offset);
    // Skinned positions and normals go to the skin input and need no stream array, so the stream
    // pointer is tested only after this branch.
    if (bSkinned && Kind != DATA_UV && Kind != DATA_RGBA) {
      const bool bPosition = Kind == DATA_POSXYZ;
      GQRSetup7(bPosition ? static_cast<uint32_t>(pInfo->Precision) : WIISkin::UNIT_SHIFT, OS_GQR_S16,
                bPosition ? static_cast<uint32_t>(pInfo->Precision) : WIISkin::UNIT_SHIFT, OS_GQR_S16);
      MorphKey_Q_I(Work, pInfo, bPosition);
      continue;
    }
    if (!m_pStreamData[s]) continue;
    if (Kind == DATA_RGBA) {
      // Needs no register setup, as colours are blended as bytes.
      MorphKey_F_D(Work, 1);
      continue;
    }
    const int32_t Components = Kind == DATA_UV ? 2 : 3;
    if (m_Format[s] == GX_S16) {
      // Sets the scale MorphKey_Q_D reads, so the order of these two calls matters.
      GQRSetup7(static_cast<uint32_t>(m_Precision[s]), OS_GQR_S16, static_cast<uint32_t>(m_Precision[s]), OS_GQR_S16);
      MorphKey_Q_D(Work, Components);
    } else {
      MorphKey_F_D(Work, Components);
    }
  }
}
