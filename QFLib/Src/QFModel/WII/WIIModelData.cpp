// The console vertex data: the portable records and the morph block of a
// 'DATA' chunk converted into one interleaved buffer in the graphics
// hardware's types, and the delta records of its morph targets.
//
// Every count, stride and offset from the file is checked against the chunk's
// window before it sizes a claim or indexes a record; a refused chunk reports
// through the chunk-load error and is left reset.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Platform/Processor.h"
#include "QFAsset/QFAssetFile.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFModel/WIIModel.h"
#include "QFModel/Shared/QFModelInternal.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "WIIModelData";
constexpr int32_t kTempClaim = XQMEM_NORMAL | XQMem_Align(32);
// The finished buffer is written back with DCFlushRange, which works on 32-byte cache lines, so
// the claim starts on a line boundary.
constexpr int32_t kBufferClaim = XQMEM_NORMAL | XQMem_Align(32);
// The morph block's claims go to heap 1.
constexpr int32_t kMorphClaim = XQMEM_NORMAL | XQMem_Heap(1) | XQMEM_ZERO_FILL;
// Unlike the morph block's other claims this one is not zero-filled: LoadMorphData clears each
// slot itself before filling it.
constexpr int32_t kDeltaClaim = XQMEM_NORMAL | XQMem_Heap(1) | XQMem_Align(64);

using tData = tWIIModel::tData;

// Bytes of an element by stream kind: the file's floats and the console's
// 16-bit form.
constexpr int32_t s_Sizes[tQFModel::tData::DATA_MAX] = {0, 12, 12, 4, 8, 36, 16};
// A tangent grows from four floats (16 bytes) to nine 16-bit values (18 bytes), because
// ConvertStream expands it to a whole frame of normal, tangent and their cross product. Colours
// stay at 4 bytes.
constexpr int32_t s_QSizes[tQFModel::tData::DATA_MAX] = {0, 6, 6, 4, 4, 18, 18};
// Components of a position, normal, colour and texture-coordinate element.
constexpr int32_t s_Components[tQFModel::tData::DATA_MAX] = {0, 3, 3, 1, 2, 9, 4};

// Normals, bump matrices and tangents carry 14 fractional bits.
constexpr int8_t kUnitPrecision = 14;

// Rounds a non-negative size up to a multiple of four: 6 becomes 8, 18 becomes 20, and 12 stays
// 12.
int64_t RoundUp4(int64_t n) { return (n + 3) & ~int64_t(3); }

// Copies through memcpy so that the byte pointer needs no float alignment and breaks no aliasing
// rule.
float LoadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

void StoreFloat(uint8_t* p, float f) { std::memcpy(p, &f, sizeof(f)); }

// A colour word as read holds red in its low byte: in memory it becomes the
// bytes R, G, B, A on every host.
void StoreColour(uint8_t* p, uint32_t Word) {
  p[0] = static_cast<uint8_t>(Word);
  p[1] = static_cast<uint8_t>(Word >> 8);
  p[2] = static_cast<uint8_t>(Word >> 16);
  p[3] = static_cast<uint8_t>(Word >> 24);
}

uint32_t LoadWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof(w));
  return w;
}

// Stores Count values through quantisation register 7 (set to the stream's
// precision by the caller), two at a time where it can.
void QuantiseValues(uint8_t* pOut, const float* pValues, int32_t Count) {
  // Three values go out as one pair and a single at byte 4; nine go out as four pairs and a single
  // at byte 16.
  int32_t i = 0;
  for (; i + 1 < Count; i += 2) HostPSQStorePair(pOut + 2 * i, pValues + i, 7);
  if (i < Count) HostPSQStore(pOut + 2 * i, pValues[i], 7);
}

// Writes a x b times Scale. pOut must not overlap a or b, since their components are still being
// read after the first result is stored.
void Cross(float* pOut, const float* a, const float* b, float Scale) {
  pOut[0] = (a[1] * b[2] - a[2] * b[1]) * Scale;
  pOut[1] = (a[2] * b[0] - a[0] * b[2]) * Scale;
  pOut[2] = (a[0] * b[1] - a[1] * b[0]) * Scale;
}

// The file's records are read whole, stream by stream at their offsets: their
// stride must be positive, of whole 32-bit words and at least the record the
// streams describe, or a read would run across the next record (and past the
// last one).
bool StrideHoldsRecord(int32_t Stride, int32_t Record) {
  // For position, normal and texture coordinates the record is 12 + 12 + 8 = 32 bytes: strides of
  // 32 and 36 pass, 28 is too small and 34 is not of whole words. Bytes beyond the record are
  // allowed and skipped by the readers.
  if (Stride < 1) {
    QFFAILF("Invalid m_Stride (%d)", Stride);
    return QFModel_LoadFail("Invalid m_Stride (%d)", Stride);
  }
  if ((Stride & 3) || Stride < Record)
    return QFModel_LoadFail("Vertex data stride %d does not hold its streams (%d bytes)", Stride, Record);
  return true;
}

// Reads Count 32-bit words into a temporary buffer (null after a report).
uint8_t* ReadWords(tQFAssetFile& rFile, int64_t Bytes) {
  // Bytes is a byte count. Both callers pass a multiple of a stride that StrideHoldsRecord
  // accepted, so the division by four below drops nothing. The upper bound keeps the word count
  // within int32_t, and the caller frees the buffer it gets.
  if (Bytes < 0 || Bytes > INT32_MAX || Bytes > QFModel_BytesLeft(rFile)) return nullptr;
  uint8_t* p = static_cast<uint8_t*>(QFModel_Claim(Bytes, kTempClaim, kFile));
  if (!p) return nullptr;
  if (Bytes && !rFile.Get32s(reinterpret_cast<uint32_t*>(p), static_cast<int32_t>(Bytes / 4))) {
    QFModel_Free(p);
    return nullptr;
  }
  return p;
}
}  // namespace

// The type carries the portable class's TypeID but creates the console class, so code that asks
// for a portable data chunk receives this one. The static is built on the first call and shared
// from then on.
tQFAsset::tChunk::tType& tWIIModel::tData::ChunkType() {
  class tChunkType : public tQFAsset::tChunk::tType {
   public:
    tChunkType() : tQFAsset::tChunk::tType(tQFModel::tData::TypeID, "Vertex Data") {}
    tQFAsset::tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) override {
      return new (XQMEM_NORMAL, __LINE__, kFile) tWIIModel::tData(LocalID, rParent);
    }
  };
  static tChunkType s_Type;
  return s_Type;
}

tWIIModel::tData::tData(int32_t UniqueID, tQFAsset& rParent)
    : tQFModel::tData(UniqueID, rParent),
      m_NumDeltaGroups(0),
      m_pDeltaGroup(nullptr),
      m_pMorph(nullptr),
      m_pData(nullptr),
      m_OldStride(0),
      m_bOwnsBuffer(false),
      m_bOwnsGroups(false),
      m_bRegistered(false) {
  // Reset begins with FreeOwned, which reads the ownership flags and pointers, so the initialisers
  // above must have cleared them first.
  tData::Reset();
}

// A chunk is destroyed with its model, whose Reset has already emptied its
// morph store, and which by now is no longer a model (its own destructor has
// run): nothing is asked of it.
tWIIModel::tData::~tData() {
  // With the flag down FreeOwned skips RemoveMorphChunk and goes straight to releasing the memory.
  m_bRegistered = false;
  FreeOwned();
}

// Answers the parent whether or not this chunk is registered with it; callers look at
// m_bRegistered themselves. The type id is the one check made before the static cast, and a
// missing or different parent gives null.
tWIIModel* tWIIModel::tData::RegisteredModel() const {
  tQFAsset* pParent = GetParent();
  return pParent && pParent->GetTypeID() == tQFModel::TypeID ? static_cast<tWIIModel*>(pParent) : nullptr;
}

// Leaves the model's morph store before any memory goes, so the model does not keep a chunk whose
// buffers are gone. Pointers shared from another chunk have their ownership flag down and are
// merely dropped. Flags and pointers are cleared at the end, so a second call finds nothing to
// free.
void tWIIModel::tData::FreeOwned() {
  if (m_bRegistered)
    if (tWIIModel* pModel = RegisteredModel()) pModel->RemoveMorphChunk(this);
  m_bRegistered = false;
  if (m_bOwnsBuffer) {
    QFModel_Free(m_pMorph);
    QFModel_Free(m_pData);
  }
  if (m_bOwnsGroups && m_pDeltaGroup) {
    // The records are reached through the group table, so they go before it. After a load that
    // stopped part way the groups not yet read hold null, because the table was claimed
    // zero-filled.
    for (int32_t g = 0; g < m_NumDeltaGroups; ++g) QFModel_Free(m_pDeltaGroup[g].m_pData);
    QFModel_Free(m_pDeltaGroup);
  }
  m_pMorph = nullptr;
  m_pData = nullptr;
  m_pDeltaGroup = nullptr;
  m_NumDeltaGroups = 0;
  m_bOwnsBuffer = m_bOwnsGroups = false;
}

// The stream pointers lead into m_pData, which FreeOwned has just released or dropped, so they
// must be cleared along with it.
void tWIIModel::tData::Reset() {
  FreeOwned();
  m_OldStride = 0;
  for (int32_t s = 0; s < MAX_STREAMS; ++s) {
    m_StreamLocal[s] = 0;
    m_Offset[s] = 0;
    m_pStreamData[s] = nullptr;
    m_Format[s] = 0;
    m_Precision[s] = 0;
  }
  tQFModel::tData::Reset();
}

// Counts memory this chunk owns. A buffer or group table shared through EndReference is counted by
// the chunk that owns it and not a second time here.
int32_t tWIIModel::tData::DoGetSize() {
  int32_t Size = static_cast<int32_t>(sizeof(*this));
  if (m_bOwnsBuffer) Size += tXQMem::GetSize(m_pData) + tXQMem::GetSize(m_pMorph);
  if (m_bOwnsGroups && m_pDeltaGroup) {
    Size += tXQMem::GetSize(m_pDeltaGroup);
    for (int32_t g = 0; g < m_NumDeltaGroups; ++g) Size += tXQMem::GetSize(m_pDeltaGroup[g].m_pData);
  }
  return Size;
}

// --- Load --------------------------------------------------------------------
bool tWIIModel::tData::CheckStreams(int32_t* pFloatRecord) {
  // Adds up the bytes the streams take in a file record: position, normal and tangent give 12 + 12
  // + 16 = 40. The range check comes first because the kind indexes s_Sizes here and in the later
  // steps, which do not check it again.
  int32_t Record = 0;
  bool bNormal = false, bGap = false;
  for (int32_t s = 0; s < MAX_STREAMS && m_Streams[s] != DATA_END; ++s) {
    const int8_t Kind = m_Streams[s];
    if (Kind < DATA_NONE || Kind >= DATA_MAX) return QFModel_LoadFail("Invalid StreamType (%d)", Kind);
    if (Kind == DATA_NONE) {
      // Empty slots at the end of the list are accepted; a used slot after one is refused.
      bGap = true;
      continue;
    }
    // A stream after an empty slot would be read at the empty slot's place.
    if (bGap) return QFModel_LoadFail("Vertex data stream %d follows an empty stream slot", s);
    if (Kind == DATA_NORMXYZ) bNormal = true;
    // The normal must stand in an earlier slot, not just somewhere in the list: ConvertDataFormat
    // finds the normal's slot while walking forward and needs it by the time it reaches the
    // tangent.
    if (Kind == DATA_TANXYZFLIP && !bNormal) {
      QFFAIL("Model needs a normal stream to go with the tangent");
      return QFModel_LoadFail("Model needs a normal stream to go with the tangent");
    }
    Record += s_Sizes[Kind];
  }
  *pFloatRecord = Record;
  return true;
}

// Runs in the order of the file: header fields through the base class, base records, then the
// morph block. Conversion comes last, and the chunk joins its model once nothing can fail any
// more.
bool tWIIModel::tData::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  Reset();
  if (Version != 1) {
    QFFAILF("Failed to read data chunk version %d", Version);
    return QFModel_LoadFail("Failed to read data chunk version %d", Version);
  }
  if (!tQFModel::tData::Load(rFile, DataSize, Version)) return false;
  // Resetting also releases what LoadMorphData or ConvertDataFormat had claimed before failing,
  // since they raise the ownership flags before they test or fill their claims.
  auto Fail = [this]() {
    Reset();
    return false;
  };
  int32_t Record = 0;
  if (!CheckStreams(&Record)) return Fail();
  if (m_NumPoints > 0 && !StrideHoldsRecord(m_Stride, Record)) return Fail();
  // Multiplied in 64 bits so that a large stride and count cannot wrap into a small size and pass
  // the check below: 100,000 x 100,000 would not fit in 32 bits.
  const int64_t Bytes = static_cast<int64_t>(m_Stride) * m_NumPoints;
  uint8_t* pRecords = nullptr;
  if (m_NumPoints > 0) {
    if (Bytes > QFModel_BytesLeft(rFile)) {
      QFModel_LoadFail("Vertex data of %d records of %d bytes passes its chunk", m_NumPoints, m_Stride);
      return Fail();
    }
    pRecords = ReadWords(rFile, Bytes);
    if (!pRecords) {
      QFFAILL(ASSERT_DEFAULT, "Failed to read model data chunk");
      QFModel_LoadFail("Failed to read model data chunk");
      return Fail();
    }
  }
  // The morph block must be loaded before the conversion, which reads the delta records both to
  // choose the precisions and to fill the morph points. The temporary records are needed until the
  // conversion is done and are freed whether or not it succeeds.
  const bool bMorph = LoadMorphData(rFile);
  const bool bConverted = bMorph && ConvertDataFormat(pRecords);
  QFModel_Free(pRecords);
  if (!bConverted) return Fail();
  if (IsMorphable())
    if (tWIIModel* pModel = RegisteredModel()) m_bRegistered = pModel->AddMorphChunk(this);
  return true;
}

// Reads a group count and then, for each group, its target count, target ids, vertex count and
// records. The records are spread into 16-byte slots, one per used stream. A failure leaves
// partial claims in place for Load to release through Reset.
bool tWIIModel::tData::LoadMorphData(tQFAssetFile& rFile) {
  // Stream table: each used slot's place in a delta record and in the file's
  // record, for every slot up to the end of the list.
  int32_t Streams = 0, Offset = 0;
  bool bBump = false;
  for (int32_t s = 0; s < MAX_STREAMS && m_Streams[s] != DATA_END; ++s) {
    const int32_t Size = s_Sizes[m_Streams[s]];
    // Position, normal and texture coordinates get places 0, 1 and 2 and offsets 0, 12 and 24. An
    // empty slot has size 0 and so uses up neither a place nor bytes.
    m_StreamLocal[s] = static_cast<int8_t>(Streams);
    m_Offset[s] = static_cast<int16_t>(Offset);
    Offset += Size;
    if (Size) ++Streams;
    if (m_Streams[s] == DATA_BUMPMATRIX) bBump = true;
  }
  m_NumStreams = Streams;
  int32_t Groups;
  if (!rFile.Get32(&Groups)) return QFModel_LoadFail("Vertex data chunk is short (morph groups)");
  // Each group holds at least its target and delta counts.
  if (Groups < 0 || static_cast<int64_t>(Groups) * 8 > QFModel_BytesLeft(rFile))
    return QFModel_LoadFail("Vertex data morph group count %d out of range", Groups);
  // With no groups an editable chunk still gets a zeroed morph block, while another chunk gets
  // none and keeps m_pMorph null.
  if (Groups == 0) {
    if (IsEditable()) {
      m_pMorph = static_cast<tMorph*>(QFModel_Claim(sizeof(tMorph), kMorphClaim, kFile));
      if (!m_pMorph) return QFModel_LoadFail("Vertex data morph claim failed");
      m_bOwnsBuffer = true;
    }
    return true;
  }
  // A delta record holds five 16-byte slots in stream order.
  if (bBump) return QFModel_LoadFail("Morph data with a bump-matrix stream cannot be stored");
  if (Streams > MAX_DELTA_STREAMS) return QFModel_LoadFail("Morph data with %d streams cannot be stored", Streams);
  // The delta records are the file's records too (a block over no base
  // vertices has not had its stride checked).
  if (!StrideHoldsRecord(m_Stride, Offset)) return false;
  m_pMorph = static_cast<tMorph*>(QFModel_Claim(sizeof(tMorph), kMorphClaim, kFile));
  m_pDeltaGroup = static_cast<tDeltaGroup*>(QFModel_Claim(static_cast<int64_t>(Groups) * sizeof(tDeltaGroup), kMorphClaim, kFile));
  // Raised before the claims are tested, so that if one of the two failed Reset still frees the
  // other. The group count is still 0 then, which keeps FreeOwned from walking a missing table.
  m_bOwnsBuffer = true;
  m_bOwnsGroups = true;
  if (!m_pMorph || !m_pDeltaGroup) return QFModel_LoadFail("Vertex data morph claim failed");
  m_NumDeltaGroups = Groups;
  m_pMorph->m_DataAlignment = DELTA_SLOT;
  // Three streams make a delta record of 3 x 16 = 48 bytes, whatever the stride in the file.
  m_pMorph->m_DeltaStride = Streams * DELTA_SLOT;
  const tMorphLoader* pLoader = tQFModel::GetMorphLoader();
  // One bit for each base target the loader lists; numbers outside 0 to 31 have no bit and are
  // ignored.
  uint32_t BaseMask = 0;
  if (pLoader && pLoader->m_pBaseTargetList)
    for (int32_t b = 0; b < pLoader->m_NumBaseTargets; ++b) {
      const int32_t Bit = pLoader->m_pBaseTargetList[b];
      if (Bit >= 0 && Bit < 32) BaseMask |= 1u << Bit;
    }
  bool bIDReported = false;
  for (int32_t g = 0; g < Groups; ++g) {
    tDeltaGroup& rGroup = m_pDeltaGroup[g];
    int32_t Targets;
    if (!rFile.Get32(&Targets)) return QFModel_LoadFail("Vertex data chunk is short (morph targets)");
    if (Targets > MAX_GROUP_TARGETS) {
      QFFAILF("Group has exceeded limit of %d targets in a group with %d targets.", MAX_GROUP_TARGETS, Targets);
      return QFModel_LoadFail("Group has exceeded limit of %d targets in a group with %d targets.", MAX_GROUP_TARGETS,
                              Targets);
    }
    if (Targets < 1) return QFModel_LoadFail("Morph group of %d targets refused", Targets);
    // The array has room for the largest group, so the two checks on Targets must stand before the
    // read.
    int32_t IDs[MAX_GROUP_TARGETS];
    if (!rFile.Get32s(IDs, Targets)) return QFModel_LoadFail("Vertex data chunk is short (morph target ids)");
    rGroup.m_NumTargets = Targets;
    m_pMorph->m_NumTargets += Targets;
    // Entry 0 is the group's base shape, which supplies the morph points of the console buffer. It
    // drives no slider, so the loops over the ids start at 1.
    if (pLoader)
      for (int32_t i = 1; i < Targets; ++i) IDs[i] += pLoader->m_TargetOffset;
    rGroup.m_TargetMask = 0;
    for (int32_t i = 1; i < Targets; ++i) {
      // Ids count from 1. The subtraction is done in 64 bits so that the lowest id cannot
      // overflow, and a base target itself is skipped.
      const int64_t t = static_cast<int64_t>(IDs[i]) - 1;
      if (t >= 0 && t < 32 && (BaseMask & (1u << t))) continue;
      // Base targets below t close the gap they leave.
      const uint32_t Below = t <= 0 ? 0u : t >= 32 ? BaseMask : BaseMask & ((1u << t) - 1u);
      // With base targets 1 and 3, id 6 gives t = 5; two base targets lie below it, so it becomes
      // model target 3. For t of 32 or more the whole mask is counted, since a shift by 32 would
      // be undefined.
      const int64_t Model = t - __builtin_popcount(Below);
      if (Model >= MAX_MODEL_TARGETS)
        return QFModel_LoadFail("Morph target %d beyond the model's %d", static_cast<int32_t>(Model),
                                MAX_MODEL_TARGETS);
      if (Model >= 0 && Model < 32) {
        rGroup.m_TargetMask |= 1u << Model;
      } else if (!bIDReported) {
        // Targets from the 33rd on take part in no mask.
        QFFAILF("Morph target id %d drives no slider bit", IDs[i]);
        bIDReported = true;
      }
      // Holds the highest model target plus one, so target 3 raises it to 4. Targets past the
      // mask's 32 bits still count here, but a negative one from an id of 0 or below does not.
      if (Model >= 0 && Model + 1 > m_pMorph->m_MaxTarget) m_pMorph->m_MaxTarget = static_cast<int32_t>(Model + 1);
    }
    int32_t Deltas;
    if (!rFile.Get32(&Deltas)) return QFModel_LoadFail("Vertex data chunk is short (morph deltas)");
    if (Deltas < 0) return QFModel_LoadFail("Morph group of %d vertices refused", Deltas);
    // The group's file records are whole records for every target, target 0 included: 4 targets of
    // 100 vertices are 400 records.
    const int64_t Records = static_cast<int64_t>(Targets) * Deltas;
    const int64_t Bytes = Records * m_Stride;
    if (Bytes > QFModel_BytesLeft(rFile))
      return QFModel_LoadFail("Morph group of %d targets of %d vertices passes its chunk", Targets, Deltas);
    // Base vertices, earlier groups and this one together may reach 65,535: 60,000 + 5,000 + 535
    // passes and one more is refused. The limit also keeps the 32-bit product for m_TargetStride
    // below from overflowing.
    if (static_cast<int64_t>(m_pMorph->m_NumPoints) + m_NumPoints + Deltas > 0xFFFF)
      return QFModel_LoadFail("Vertex data of more than 65,536 elements refused");
    m_pMorph->m_NumPoints += Deltas;
    rGroup.m_NumDeltas = Deltas;
    // The byte distance from a vertex in one target to the same vertex in the next: 48-byte
    // records of 100 vertices give 4,800, so target 2 starts at byte 9,600.
    rGroup.m_TargetStride = m_pMorph->m_DeltaStride * Deltas;
    uint8_t* pTemp = ReadWords(rFile, Bytes);
    if (!pTemp) return QFModel_LoadFail("Vertex data chunk is short (morph records)");
    rGroup.m_pData = static_cast<float*>(
        QFModel_Claim(static_cast<int64_t>(rGroup.m_TargetStride) * Targets, kDeltaClaim, kFile));
    if (!rGroup.m_pData) {
      QFModel_Free(pTemp);
      return QFModel_LoadFail("Vertex data morph claim failed");
    }
    uint8_t* pOut = reinterpret_cast<uint8_t*>(rGroup.m_pData);
    // Both the file and the delta buffer run target by target, with the vertices in the same order
    // inside each. Target 0 is written first, so it is complete when the later targets are
    // compared with it.
    for (int32_t t = 0; t < Targets; ++t)
      for (int32_t d = 0; d < Deltas; ++d) {
        const uint8_t* pIn = pTemp + (static_cast<int64_t>(t) * Deltas + d) * m_Stride;
        for (int32_t s = 0; s < MAX_STREAMS && m_Streams[s] != DATA_END; ++s) {
          const int8_t Kind = m_Streams[s];
          if (!s_Sizes[Kind]) continue;
          uint8_t* pSlot = pOut + (static_cast<int64_t>(t) * Deltas + d) * m_pMorph->m_DeltaStride +
                           DELTA_SLOT * m_StreamLocal[s];
          const uint8_t* pBase = pOut + static_cast<int64_t>(d) * m_pMorph->m_DeltaStride + DELTA_SLOT * m_StreamLocal[s];
          // Streams of 4, 8 or 12 bytes do not fill their 16-byte slot, and the claim was not
          // cleared, so the rest is zeroed here.
          std::memset(pSlot, 0, DELTA_SLOT);
          for (int32_t w = 0; w < s_Sizes[Kind] / 4; ++w) {
            const uint32_t Word = LoadWord(pIn + m_Offset[s] + 4 * w);
            // Colours in later targets are whole colours, so a stream morphs when one differs from
            // target 0. The other kinds hold differences, so a nonzero word is enough; the test is
            // on bits, and a negative zero counts as morphing too.
            if (Kind == DATA_RGBA) {
              StoreColour(pSlot, Word);
              if (t > 0 && std::memcmp(pSlot, pBase, 4) != 0) rGroup.m_bMorphing[s] = true;
            } else {
              std::memcpy(pSlot + 4 * w, &Word, 4);
              if (t > 0 && Word != 0) rGroup.m_bMorphing[s] = true;
            }
          }
        }
      }
    QFModel_Free(pTemp);
  }
  return true;
}

// A morph point's element of stream s in the delta records (Index counts
// past the base vertices), or null.
const uint8_t* tWIIModel::tData::DeltaElement(int32_t s, int32_t Index) const {
  // Walks the groups, taking off the vertices of each one passed: with groups of 10 and 20
  // vertices, index 14 is record 4 of the second. No target stride is added, so the answer lies in
  // target 0.
  if (!m_pDeltaGroup) return nullptr;
  for (int32_t g = 0; g < m_NumDeltaGroups; ++g) {
    if (Index < m_pDeltaGroup[g].m_NumDeltas)
      return reinterpret_cast<const uint8_t*>(m_pDeltaGroup[g].m_pData) +
             static_cast<int64_t>(m_pMorph->m_DeltaStride) * Index + DELTA_SLOT * m_StreamLocal[s];
    Index -= m_pDeltaGroup[g].m_NumDeltas;
  }
  return nullptr;
}

// The largest magnitude stream s holds over the base vertices and every
// morph point's target 0 (read from the delta records: the buffer does not
// exist yet); false when a value is not finite.
bool tWIIModel::tData::LargestMagnitude(const uint8_t* pRecords, int32_t s, float* pLargest) const {
  const int8_t Kind = m_Streams[s];
  // Base records are stepped with m_Stride, which must still be the file's stride, so this has to
  // run before ConvertDataFormat replaces it. On a value that is not finite the caller's result is
  // left untouched.
  float Largest = 0.0f;
  for (int32_t i = 0; i < GetNumElements(); ++i) {
    const uint8_t* p = i < m_NumPoints ? pRecords + static_cast<int64_t>(i) * m_Stride + m_Offset[s]
                                       : DeltaElement(s, i - m_NumPoints);
    if (!p) continue;
    for (int32_t c = 0; c < s_Components[Kind]; ++c) {
      const float v = LoadFloat(p + 4 * c);
      if (!std::isfinite(v)) return false;
      if (std::fabs(v) > Largest) Largest = std::fabs(v);
    }
  }
  *pLargest = Largest;
  return true;
}

// Each stream's console format and precision: positions and texture
// coordinates as 16-bit values when their magnitudes allow, normals and the
// tangent frames as unit 16-bit values, colours as bytes, floats for an
// editable chunk.  Answers the console stride, or -1 after the load error.
int32_t tWIIModel::tData::ChooseFormats(const uint8_t* pRecords) {
  // Adds up the record while choosing: 16-bit position and normal take 12 bytes, a colour brings
  // 16 and 16-bit texture coordinates 20. ConvertDataFormat repeats this walk to place the
  // streams, so a change to sizes or rounding must be made in both.
  int32_t Stride = 0;
  for (int32_t s = 0; s < MAX_STREAMS && m_Streams[s] != DATA_END; ++s) {
    const int8_t Kind = m_Streams[s];
    switch (Kind) {
      case DATA_NONE:
        continue;
      case DATA_POSXYZ:
      case DATA_UV: {
        float Largest = 0.0f;
        // Editable chunks and streams with a value that is not finite fall through to floats
        // below.
        if (!IsEditable() && LargestMagnitude(pRecords, s, &Largest)) {
          const float Ceiling = std::ceil(Largest);
          if (Ceiling < 16384.0f) {
            // p is the number of whole-number bits, and the remaining 15 - p are fraction bits. A
            // largest magnitude of 3.2 has ceiling 4, so p stops at 2 and the precision is 13. A
            // ceiling of 100 gives p = 7 and precision 8; a stream of zeros keeps p = 1 and
            // precision 14.
            int32_t p = 1;
            while (p < 15 && static_cast<float>(1 << p) < Ceiling) ++p;
            m_Format[s] = GX_S16;
            m_Precision[s] = static_cast<int8_t>(15 - p);
            Stride += s_QSizes[Kind];
            break;
          }
        }
        // Floats start on a 4-byte boundary, so a preceding 6-byte stream is followed by two bytes
        // of padding.
        m_Format[s] = GX_F32;
        m_Precision[s] = 0;
        Stride = static_cast<int32_t>(RoundUp4(Stride)) + s_Sizes[Kind];
        break;
      }
      case DATA_NORMXYZ:
        if (IsEditable()) {
          // Kept as floats so that SetVertex can copy new normals straight in.
          m_Format[s] = GX_F32;
          m_Precision[s] = 0;
          Stride = static_cast<int32_t>(RoundUp4(Stride)) + s_Sizes[Kind];
        } else {
          m_Format[s] = GX_S16;
          m_Precision[s] = kUnitPrecision;
          Stride += s_QSizes[Kind];
        }
        break;
      case DATA_RGBA:
        m_Format[s] = GX_RGBA8;
        m_Precision[s] = 0;
        Stride = static_cast<int32_t>(RoundUp4(Stride)) + 4;
        break;
      case DATA_BUMPMATRIX:
      case DATA_TANXYZFLIP:
        // These stay 16-bit even in an editable chunk, and SetVertex refuses both kinds.
        m_Format[s] = GX_S16;
        m_Precision[s] = kUnitPrecision;
        Stride += s_QSizes[Kind];
        break;
      default:
        QFFAILF("Invalid StreamType (%d)", Kind);
        QFModel_LoadFail("Invalid StreamType (%d)", Kind);
        return -1;
    }
  }
  // The end is rounded as well, so that a float or colour aligned in the first record is aligned
  // in the following ones: 6 + 4 = 10 bytes become a stride of 12.
  return static_cast<int32_t>(RoundUp4(Stride));
}

bool tWIIModel::tData::ConvertDataFormat(const uint8_t* pRecords) {
  const int32_t Total = GetNumElements();
  // Must come before m_Stride changes, because the search for the largest magnitudes still steps
  // through the file's records with it.
  const int32_t Stride = ChooseFormats(pRecords);
  if (Stride < 0) return false;
  if (Stride > MAX_CONSOLE_STRIDE) return QFModel_LoadFail("Vertex data of %d bytes a vertex refused", Stride);
  // Kept for the size comparison in PreviewLines.
  m_OldStride = static_cast<uint32_t>(m_Stride);
  // With no elements or no streams there is no buffer: m_pData and the stream pointers stay null,
  // and GetData answers null for them.
  if (Total == 0 || Stride == 0) {
    m_Stride = Stride;
    return true;
  }
  m_pData = static_cast<uint8_t*>(QFModel_Claim(static_cast<int64_t>(Stride) * Total, kBufferClaim, kFile));
  if (!m_pData) return QFModel_LoadFail("Vertex data buffer claim failed");
  m_bOwnsBuffer = true;
  // Follows the same rounding and sizes as ChooseFormats. If the two disagreed, the last stream
  // would run past the stride into the next vertex.
  int32_t Place = 0;
  for (int32_t s = 0; s < MAX_STREAMS && m_Streams[s] != DATA_END; ++s) {
    const int8_t Kind = m_Streams[s];
    if (Kind == DATA_NONE) continue;
    if (m_Format[s] != GX_S16) Place = static_cast<int32_t>(RoundUp4(Place));
    m_pStreamData[s] = m_pData + Place;
    Place += m_Format[s] == GX_S16 ? s_QSizes[Kind] : Kind == DATA_RGBA ? 4 : s_Sizes[Kind];
  }
  // The element reader for morph points uses the console stride from here.
  const int32_t OldStride = m_Stride;
  m_Stride = Stride;
  int32_t NormalSlot = -1;
  for (int32_t s = 0; s < MAX_STREAMS && m_Streams[s] != DATA_END; ++s) {
    const int8_t Kind = m_Streams[s];
    if (Kind == DATA_NONE) continue;
    // CheckStreams made sure that a normal comes before any tangent, so this is set by the time a
    // tangent is converted.
    if (Kind == DATA_NORMXYZ && NormalSlot < 0) NormalSlot = s;
    ConvertStream(pRecords, s, OldStride, NormalSlot);
  }
  // The graphics hardware reads main memory, not the processor's cache, so the finished vertices
  // are written back before the buffer is used.
  DCFlushRange(m_pData, static_cast<uint32_t>(Stride) * static_cast<uint32_t>(Total));
  return true;
}

// Stream s of every base vertex (records of OldStride bytes) and morph point
// into the console buffer, in the stream's console format.
void tWIIModel::tData::ConvertStream(const uint8_t* pRecords, int32_t s, int32_t OldStride, int32_t NormalSlot) {
  const int8_t Kind = m_Streams[s];
  const int32_t Total = GetNumElements();
  const bool bQuantised = m_Format[s] == GX_S16;
  // Set once for the whole stream, as QuantiseValues stores through this register. Values are
  // scaled by two to the precision: at 14 bits, 1.0 is stored as 16384 and -0.5 as -8192.
  if (bQuantised) GQRSetup7(static_cast<uint32_t>(m_Precision[s]), OS_GQR_S16, static_cast<uint32_t>(m_Precision[s]), OS_GQR_S16);
  for (int32_t i = 0; i < Total; ++i) {
    const bool bBase = i < m_NumPoints;
    const uint8_t* pIn = bBase ? pRecords + static_cast<int64_t>(i) * OldStride + m_Offset[s]
                               : DeltaElement(s, i - m_NumPoints);
    uint8_t* pOut = m_pStreamData[s] + static_cast<int64_t>(i) * m_Stride;
    if (!pIn) continue;
    float Values[9];
    switch (Kind) {
      case DATA_RGBA:
        // Delta records hold the colour as bytes already.
        if (bBase)
          StoreColour(pOut, LoadWord(pIn));
        else
          std::memcpy(pOut, pIn, 4);
        break;
      case DATA_TANXYZFLIP: {
        // In a file record the normal is found by its byte offset. In a delta record the pointer
        // steps back to the start of the record and on to the normal's slot: with the tangent in
        // place 2 and the normal in place 1, that is back 32 bytes and forward 16.
        const uint8_t* pN = nullptr;
        if (NormalSlot >= 0)
          pN = bBase ? pRecords + static_cast<int64_t>(i) * OldStride + m_Offset[NormalSlot]
                     : pIn - DELTA_SLOT * m_StreamLocal[s] + DELTA_SLOT * m_StreamLocal[NormalSlot];
        float N[3] = {0, 0, 0}, T[3], W = LoadFloat(pIn + 12);
        for (int32_t c = 0; c < 3; ++c) {
          if (pN) N[c] = LoadFloat(pN + 4 * c);
          T[c] = LoadFloat(pIn + 4 * c);
        }
        Values[0] = N[0], Values[1] = N[1], Values[2] = N[2];
        // Base vertices store normal, tangent, T x N; morph points store normal, N x T, tangent.
        // The fourth float scales the product in both. With N = (0,0,1), T = (1,0,0) and W = 1, a
        // base vertex gets (0,-1,0) as its last three values, and a morph point gets (0,1,0) as
        // its middle three.
        if (bBase) {
          Values[3] = T[0], Values[4] = T[1], Values[5] = T[2];
          Cross(Values + 6, T, N, W);
        } else {
          Cross(Values + 3, N, T, W);
          Values[6] = T[0], Values[7] = T[1], Values[8] = T[2];
        }
        QuantiseValues(pOut, Values, 9);
        break;
      }
      default: {
        const int32_t n = s_Components[Kind];
        for (int32_t c = 0; c < n; ++c) Values[c] = LoadFloat(pIn + 4 * c);
        if (bQuantised)
          QuantiseValues(pOut, Values, n);
        else
          for (int32_t c = 0; c < n; ++c) StoreFloat(pOut + 4 * c, Values[c]);
        break;
      }
    }
  }
}

// --- Access ------------------------------------------------------------------
uint8_t* tWIIModel::tData::GetData(int32_t Stream, int32_t Offset, int32_t Index) const {
  // The answer's layout depends on Index. Below m_NumPoints it lies in the console buffer in the
  // stream's console format; from there on it lies in target 0 of the delta records, as floats or
  // colour bytes in a 16-byte slot. Offset is in bytes in both cases.
  if (!InRange(Stream) || Index < 0) return nullptr;
  if (Index < m_NumPoints) {
    if (!m_pStreamData[Stream]) return nullptr;
    return m_pStreamData[Stream] + static_cast<int64_t>(m_Stride) * Index + Offset;
  }
  if (!m_pDeltaGroup || !m_pMorph) {
    QFFAILF("Invalid Pointer '%s' = 0x%08X", "m_pDeltaGroup", 0u);
    return nullptr;
  }
  // The same walk over the groups as in DeltaElement, but an index past the last group is reported
  // here.
  int32_t Rest = Index - m_NumPoints;
  for (int32_t g = 0; g < m_NumDeltaGroups; ++g) {
    const tDeltaGroup& rGroup = m_pDeltaGroup[g];
    if (Rest < rGroup.m_NumDeltas)
      return reinterpret_cast<uint8_t*>(rGroup.m_pData) + Offset + static_cast<int64_t>(m_pMorph->m_DeltaStride) * Rest +
             DELTA_SLOT * m_StreamLocal[Stream];
    Rest -= rGroup.m_NumDeltas;
  }
  QFFAILL(ASSERT_DEFAULT, "Index out of range");
  return nullptr;
}

// Reaches base vertices and not morph points. The cast converts nothing: on a GX_S16 stream the
// pointer leads to 16-bit values, so a caller must know the stream's format before reading floats.
const float* tWIIModel::tData::GetVertex(int32_t Stream, int32_t Vertex) {
  if (Vertex < 0 || Vertex >= m_NumPoints) {
    QFFAILF("Invalid vertex index (%d)", Vertex);
    return nullptr;
  }
  if (!InRange(Stream)) {
    QFFAILF("Invalid vertex stream (%d)", Stream);
    return nullptr;
  }
  return reinterpret_cast<const float*>(GetData(Stream, 0, Vertex));
}

// Overwrites one element of a base vertex in place. The checks run from index to stream to kind to
// format, because m_Streams and m_Format may be indexed once the stream number is known to be in
// range.
void tWIIModel::tData::SetVertex(int32_t Stream, int32_t Vertex, const float* pValues) {
  if (Vertex < 0 || Vertex >= m_NumPoints) {
    QFFAILF("Invalid modification index (%d)", Vertex);
    return;
  }
  if (!InRange(Stream)) {
    QFFAILF("Invalid modification stream (%d)", Stream);
    return;
  }
  const int8_t Kind = m_Streams[Stream];
  if (Kind < DATA_POSXYZ || Kind > DATA_TANXYZFLIP) {
    QFFAILF("Invalid stream type (%d)", Kind);
    return;
  }
  // Their stored form is nine 16-bit values, which the float copy below would not fit.
  if (Kind == DATA_BUMPMATRIX || Kind == DATA_TANXYZFLIP) {
    QFFAILF("Invalid Stream (%d)", Stream);
    return;
  }
  // A 16-bit stream (a chunk that is not editable) has no room for floats.
  if (Kind != DATA_RGBA && m_Format[Stream] != GX_F32) {
    QFFAILF("SetVertex on stream %d, which is not of floats (the chunk is not editable)", Stream);
    return;
  }
  uint8_t* p = GetData(Stream, 0, Vertex);
  if (!p || !pValues) return;
  const int32_t Bytes = s_Sizes[Kind];
  // Copies 12 bytes for a position or normal, 8 for texture coordinates and 4 for a colour. A
  // colour's bytes are taken as they stand, so pValues must already hold them in the order R, G,
  // B, A.
  std::memcpy(p, pValues, static_cast<size_t>(Bytes));
  // Starts the write-back of the touched cache lines without waiting for it to finish.
  DCStoreRangeNoSync(p, static_cast<uint32_t>(Bytes));
}

// --- References ----------------------------------------------------------------
uint32_t tWIIModel::tData::StartReference(tQFAsset&, tQFAsset&, uint32_t Flags) {
  // REF_MORPH counts for a morphable chunk and MODIFY_VERTS for an editable one. EndReference
  // looks at the same two flags when it decides between copying the buffer and sharing it.
  if (((Flags & REF_MORPH) && IsMorphable()) || ((Flags & MODIFY_VERTS) && IsEditable())) return 7;
  return 1;
}

bool tWIIModel::tData::EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) {
  // Null or this chunk itself means the reference has no chunk of its own; then nothing is copied
  // and the registration at the end applies to this chunk.
  tData* pOwn = pRefChunk && pRefChunk != this ? static_cast<tData*>(pRefChunk) : nullptr;
  if (pOwn) {
    if (!tQFModel::tData::EndReference(rInAsset, Flags, pRefChunk)) return false;
    // Drops whatever the referring chunk held and lowers its ownership flags, so that pointers
    // shared below are not freed by it later.
    pOwn->FreeOwned();
    const bool bCopy = (Flags & (MODIFY_VERTS | REF_MORPH)) != 0;
    pOwn->m_Stride = m_Stride;
    // A reference that neither modifies nor morphs shares the buffer, and the source must then
    // outlive it. One that does gets its own copy, so its changes do not show in the source.
    if (!bCopy || !m_pData) {
      pOwn->m_pData = m_pData;
      pOwn->m_pMorph = m_pMorph;
      std::memcpy(pOwn->m_pStreamData, m_pStreamData, sizeof(m_pStreamData));
    } else {
      const int64_t Bytes = static_cast<int64_t>(m_Stride) * GetNumElements();
      pOwn->m_pData = static_cast<uint8_t*>(QFModel_Claim(Bytes, kBufferClaim, kFile));
      if (m_pMorph) pOwn->m_pMorph = static_cast<tMorph*>(QFModel_Claim(sizeof(tMorph), kMorphClaim, kFile));
      // Raised before the claims are tested, so that a claim that succeeded beside one that failed
      // is still released with the referring chunk.
      pOwn->m_bOwnsBuffer = true;
      if (!pOwn->m_pData || (m_pMorph && !pOwn->m_pMorph)) return false;
      std::memcpy(pOwn->m_pData, m_pData, static_cast<size_t>(Bytes));
      if (m_pMorph) *pOwn->m_pMorph = *m_pMorph;
      for (int32_t s = 0; s < MAX_STREAMS; ++s)
        pOwn->m_pStreamData[s] = m_pStreamData[s] ? pOwn->m_pData + (m_pStreamData[s] - m_pData) : nullptr;
      // The copy was written through the cache, so it needs its own write-back before the graphics
      // hardware reads it.
      DCFlushRange(pOwn->m_pData, static_cast<uint32_t>(Bytes));
    }
    pOwn->m_OldStride = m_OldStride;
    std::memcpy(pOwn->m_Offset, m_Offset, sizeof(m_Offset));
    std::memcpy(pOwn->m_StreamLocal, m_StreamLocal, sizeof(m_StreamLocal));
    std::memcpy(pOwn->m_Format, m_Format, sizeof(m_Format));
    std::memcpy(pOwn->m_Precision, m_Precision, sizeof(m_Precision));
    pOwn->m_NumDeltaGroups = m_NumDeltaGroups;
    // The delta records are shared even when the buffer was copied. m_bOwnsGroups stays false, so
    // the referring chunk does not free them and depends on the source keeping them.
    pOwn->m_pDeltaGroup = m_pDeltaGroup;
  }
  // Where there is a referring chunk, that one joins the model, so morphing works on its buffer
  // and not on the source's.
  tData* pRegistered = pOwn ? pOwn : this;
  if ((pRegistered->IsEditable() || pRegistered->IsMorphable()) && rInAsset.GetTypeID() == tQFModel::TypeID) {
    const bool bAdded = static_cast<tWIIModel&>(rInAsset).AddMorphChunk(pRegistered);
    if (pOwn) pOwn->m_bRegistered = bAdded;
  }
  return true;
}

// --- Preview -------------------------------------------------------------------
void tWIIModel::tData::PreviewLines(char (*pLines)[64]) const {
  // Both sizes cover the base vertices without the morph points. For 1,000 vertices of position,
  // normal and texture coordinates the file's 32 bytes each give 32,000, and 16-bit streams of 6 +
  // 6 + 4 bytes give 16,000.
  std::snprintf(pLines[0], 64, "Old Vertex DataSize:\t%d", static_cast<int32_t>(m_OldStride) * m_NumPoints);
  std::snprintf(pLines[1], 64, "New Vertex DataSize:\t%d", m_Stride * m_NumPoints);
}

void tWIIModel::tData::Preview(float& rX, float& rY) {
  // The base class draws first and moves the position on; the lines here continue below it, each
  // taking its height from what the previous draw returned.
  tQFModel::tData::Preview(rX, rY);
  char Lines[2][64];
  PreviewLines(Lines);
  for (const char* pLine : Lines) rY = QFFont_DrawString(rX, rY, "%s", pLine);
}
