// The skin block (layout, accessors, copy) and per-frame skinning: every list
// streamed through the locked cache, double-buffered, moved by its bones'
// plot matrices and stored into the output array.
#include "QFModel/WIISkin.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Platform/GXHost.h"
#include "Platform/Processor.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace WIISkin {
// Each kind of list has two buffers, so one can be loaded while the other is processed. The fields
// hold locked-cache addresses, not host pointers: LC() converts them, and 0 marks an area the kind
// does not use.
tSKBuffer s_SK1Buffers[2];
tSKBuffer s_SK2Buffers[2];
tSKBuffer s_SKAcc1Buffers[2];
bool s_bInitialised = false;
}  // namespace WIISkin

namespace {
constexpr const char* kFile = "WIISkin";
// The sections are aligned to 32 bytes because the locked-cache transfers move whole 32-byte
// blocks. The zero fill leaves the rounding gaps between sections defined.
constexpr int32_t kBlockClaim = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(32);
constexpr uint32_t kBlock = 32;
constexpr uint32_t kOutBytes = sizeof(WIISkin::tSKOVertex);
constexpr uint32_t kInBytes = sizeof(WIISkin::tSKIVertex);
// The most blocks one LCStoreBlocks moves (128 is written as 0).
constexpr uint32_t kMaxStoreBlocks = 128;

using namespace WIISkin;

// The list records keep the console's field order; their sizes follow the host's
// 64-bit addresses.
static_assert(offsetof(tSK1List, NumVertices) == 2 && offsetof(tSK1List, pVertices) == 8, "SK1 record order");
static_assert(offsetof(tSK2List, pVertices) == 8 && offsetof(tSK2List, pWeights) == 16, "SK2 record order");
static_assert(offsetof(tSKAccList, pIndices) == 24 && offsetof(tSKAccList, IVertexOffset) == 32, "accumulate record order");

// Rounds up to a whole block: 33 gives 64, while 0 and 64 stay as they are. The 64-bit argument
// keeps the callers' products from wrapping before they are rounded.
uint32_t RoundUp32(uint64_t n) { return static_cast<uint32_t>((n + kBlock - 1) & ~uint64_t(kBlock - 1)); }
uint32_t BlocksOf(uint32_t Bytes) { return (Bytes + kBlock - 1) / kBlock; }
// An input of 0 comes out as 0 too, which the transfer reads as 128 blocks, so a list must hold at
// least one vertex. The builder keeps to this by closing a packet only once it has a record in it.
uint32_t BlockCount(uint32_t Blocks) { return Blocks == kMaxStoreBlocks ? 0u : Blocks; }

// A console locked-cache address as a place in the layer's scratch block.
uint8_t* LC(uint32_t Address) {
  // Address 0 stands for an unused area and must not become an offset below the scratch base.
  if (!Address) return nullptr;
  return static_cast<uint8_t*>(LCGetBase()) + (Address - LOCKED_CACHE_ADDRESS);
}

// The scales of a quantisation register: load (high half) and store (low
// half), each signed 6-bit.
int32_t SignedScale(uint32_t Bits) { return (Bits & 0x20u) ? static_cast<int32_t>(Bits) - 64 : static_cast<int32_t>(Bits); }
// The two factors of one register: a stored 16-bit value times m_Load is the real value, and a
// real value times m_Store is the stored one. A scale of 12 gives 1/4096 and 4096.
struct tScales {
  float m_Load;   // 2^−load scale
  float m_Store;  // 2^store scale
  int32_t m_StoreScale;
};
// The kernels take their scales from the registers rather than from arguments, so registers 6 and
// 7 must be set up before a kernel runs. SkinVerts does this for each call.
tScales ScalesOf(uint32_t Register) {
  const uint32_t r = HostGQRGet(Register);
  tScales s;
  // The load scale is negated because it counts fractional bits. The field 0x3E is 62, which
  // SignedScale turns into -2, so the factor is 4.
  s.m_Load = std::ldexp(1.0f, -SignedScale((r >> 24) & 0x3Fu));
  s.m_StoreScale = SignedScale((r >> 8) & 0x3Fu);
  s.m_Store = std::ldexp(1.0f, s.m_StoreScale);
  return s;
}

inline int16_t Saturate(float Scaled) { return SaturateS16(Scaled); }

struct tVec {
  float x, y, z;
};
// A plot matrix is 12 floats: three axis rows at 0, 3 and 6, then the translation at 9. The point
// multiplies it from the left as a row vector.
inline tVec Point(const float* m, const tVec& p) {
  return {p.x * m[0] + p.y * m[3] + p.z * m[6] + m[9], p.x * m[1] + p.y * m[4] + p.z * m[7] + m[10],
          p.x * m[2] + p.y * m[5] + p.z * m[8] + m[11]};
}
// Leaves out the translation, since a normal is a direction. The result is not brought back to
// unit length, so any scale in the matrix carries into the stored normal.
inline tVec Normal(const float* m, const tVec& n) {
  return {n.x * m[0] + n.y * m[3] + n.z * m[6], n.x * m[1] + n.y * m[4] + n.z * m[7], n.x * m[2] + n.y * m[5] + n.z * m[8]};
}

inline void ReadInput(const tSKIVertex* pIn, float PosScale, float NrmScale, tVec* pPos, tVec* pNrm) {
  tSKIVertex v;
  // The record is copied out whole before anything is computed, so a later write over the same
  // scratch bytes cannot change the values in use.
  std::memcpy(&v, pIn, sizeof(v));
  *pPos = {v.X * PosScale, v.Y * PosScale, v.Z * PosScale};
  *pNrm = {v.NX * NrmScale, v.NY * NrmScale, v.NZ * NrmScale};
}

// Positions leave as plain floats, so the position scale matters on input only. Normals go back to
// 16 bits at the scale given by NrmStore.
inline void WriteOutput(tSKOVertex* pOut, const tVec& Pos, const tVec& Nrm, float NrmStore) {
  tSKOVertex o;
  o.m_Pos[0] = Pos.x, o.m_Pos[1] = Pos.y, o.m_Pos[2] = Pos.z;
  o.m_Nrm[0] = Saturate(Nrm.x * NrmStore);
  o.m_Nrm[1] = Saturate(Nrm.y * NrmStore);
  o.m_Nrm[2] = Saturate(Nrm.z * NrmStore);
  // Set so that the copy below does not carry an undefined value into the output array.
  o.m_Pad = 0;
  std::memcpy(pOut, &o, sizeof(o));
}
}  // namespace

// --- Conversions -----------------------------------------------------------------
int16_t WIISkin::QuantiseS16(float Value, int32_t Scale) { return Saturate(Value * std::ldexp(1.0f, Scale)); }

// Finds the most fractional bits that leave room for the largest coordinate. For 100.5 the ceiling
// is 101, the first power of two that holds it is 128 (p = 7), and the shift is 8. Zero gives 14,
// and anything above 16384 gives 0. The negated comparison also sends a NaN to 0.
int32_t WIISkin::PositionShiftFor(float Largest) {
  const float c = std::ceil(Largest);
  int32_t p = 1;
  while (p < 15 && !(c <= static_cast<float>(1u << p))) ++p;
  // A signed 16-bit value has 15 magnitude bits: p of them hold the whole part and the rest the
  // fraction.
  return 15 - p;
}

// --- The block -------------------------------------------------------------------
void WIISkin::SKN_Init() {
  // Each buffer takes 0x2000 bytes of the scratch block, the second one starting where the first
  // ends. The three kinds reuse the same space, so one kind's lists must be finished before the
  // next kind's are processed.
  const tSKBuffer SK1[2] = {{LOCKED_CACHE_ADDRESS + 0x0000, LOCKED_CACHE_ADDRESS + 0x1000, 0, 0}, {LOCKED_CACHE_ADDRESS + 0x2000, LOCKED_CACHE_ADDRESS + 0x3000, 0, 0}};
  const tSKBuffer SK2[2] = {{LOCKED_CACHE_ADDRESS + 0x0000, LOCKED_CACHE_ADDRESS + 0x1000, LOCKED_CACHE_ADDRESS + 0x1C00, 0},
                            {LOCKED_CACHE_ADDRESS + 0x2000, LOCKED_CACHE_ADDRESS + 0x3000, LOCKED_CACHE_ADDRESS + 0x3C00, 0}};
  // Accumulate buffers have no output area, because their kernel adds straight into the output
  // array.
  const tSKBuffer Acc[2] = {{0, LOCKED_CACHE_ADDRESS + 0x0000, LOCKED_CACHE_ADDRESS + 0x1000, LOCKED_CACHE_ADDRESS + 0x1800},
                            {0, LOCKED_CACHE_ADDRESS + 0x2000, LOCKED_CACHE_ADDRESS + 0x3000, LOCKED_CACHE_ADDRESS + 0x3800}};
  for (int32_t i = 0; i < 2; ++i) {
    s_SK1Buffers[i] = SK1[i];
    s_SK2Buffers[i] = SK2[i];
    s_SKAcc1Buffers[i] = Acc[i];
  }
  // Create and SkinVerts both test this flag, so whichever comes first fills the tables. Filling
  // them again would write the same addresses.
  s_bInitialised = true;
}

// Lays out one claim as header, lists, vertices, weights and indices, each section starting on a
// 32-byte boundary. The counts are fixed from here on because they decide where the sections lie.
// Returns null when an argument is out of range or the claim fails; otherwise the caller owns the
// block and gives it back with Release.
tSKNHeader* tSKNHeader::Create(int32_t PositionShift, int32_t NumVertices, int32_t NumSK1List, int32_t NumSK2List,
                               int32_t NumSKAcc1List, int32_t NumSKAcc2List, int32_t NumSK1Vert, int32_t NumSK2Vert,
                               int32_t NumSKAcc1Vert, int32_t NumSKAcc2Vert) {
  if (!s_bInitialised) SKN_Init();
  // The header keeps 16-bit counts: larger ones would lay out a block
  // smaller than its lists.
  const int32_t Counts[] = {NumSK1List, NumSK2List, NumSKAcc1List, NumSKAcc2List,
                            NumSK1Vert, NumSK2Vert, NumSKAcc1Vert, NumSKAcc2Vert};
  for (int32_t c : Counts)
    if (c < 0 || c > 0xFFFF) {
      QFFAILF("Skin block count %d out of range", c);
      return nullptr;
    }
  if (NumVertices < 0 || PositionShift < 0 || PositionShift > 15) return nullptr;
  const uint32_t HeaderBytes = RoundUp32(sizeof(tSKNHeader));
  // The four list arrays are packed back to back and just their total is rounded, so the pointers
  // set below must step through them in this same order.
  const uint32_t ListBytes = RoundUp32(uint64_t(NumSK1List) * sizeof(tSK1List) + uint64_t(NumSK2List) * sizeof(tSK2List) +
                                       uint64_t(NumSKAcc1List + NumSKAcc2List) * sizeof(tSKAccList));
  const uint32_t VertexBytes = RoundUp32(uint64_t(NumSK1Vert + NumSK2Vert + NumSKAcc1Vert + NumSKAcc2Vert) * kInBytes);
  // A pair vertex has two weights, a first-kind accumulate vertex one and a second-kind one two,
  // at 2 bytes each. Ten pair vertices and five of the first accumulate kind need 25 weights, 50
  // bytes, rounded to 64.
  const uint32_t WeightBytes = RoundUp32(uint64_t(2 * NumSK2Vert + NumSKAcc1Vert + 2 * NumSKAcc2Vert) * 2);
  const uint32_t IndexBytes = RoundUp32(uint64_t(NumSKAcc1Vert + NumSKAcc2Vert) * 2);
  // Summed in 64 bits so that the limit is tested before the size is narrowed for the claim.
  const uint64_t ClaimSize = uint64_t(HeaderBytes) + ListBytes + VertexBytes + WeightBytes + IndexBytes;
  if (ClaimSize > INT32_MAX) return nullptr;
  uint8_t* pBlock =
      static_cast<uint8_t*>(tXQMem::Claim(static_cast<int32_t>(ClaimSize), kBlockClaim, __LINE__, kFile));
  if (!pBlock) return nullptr;
  tSKNHeader* pSKN = new (pBlock) tSKNHeader();
  uint8_t* pClaim = pBlock + HeaderBytes;
  pSKN->m_pSK1Lists = reinterpret_cast<tSK1List*>(pClaim);
  pSKN->m_pSK2Lists = reinterpret_cast<tSK2List*>(pSKN->m_pSK1Lists + NumSK1List);
  pSKN->m_pSKAcc1Lists = reinterpret_cast<tSKAccList*>(pSKN->m_pSK2Lists + NumSK2List);
  pSKN->m_pSKAcc2Lists = pSKN->m_pSKAcc1Lists + NumSKAcc1List;
  pClaim += ListBytes;
  pSKN->m_pVertices = reinterpret_cast<tSKIVertex*>(pClaim);
  pClaim += VertexBytes;
  pSKN->m_pWeights = reinterpret_cast<int16_t*>(pClaim);
  pClaim += WeightBytes;
  pSKN->m_pIndices = reinterpret_cast<uint16_t*>(pClaim);
  pClaim += IndexBytes;
  QFASSERT(reinterpret_cast<uintptr_t>(pClaim) == reinterpret_cast<uintptr_t>(pSKN) + ClaimSize,
           "(uint32)pClaim == ((uint32)pSKN + ClaimSize)");
  pSKN->m_NumSK1List = static_cast<uint16_t>(NumSK1List);
  pSKN->m_NumSK2List = static_cast<uint16_t>(NumSK2List);
  pSKN->m_NumSKAcc1List = static_cast<uint16_t>(NumSKAcc1List);
  pSKN->m_NumSKAcc2List = static_cast<uint16_t>(NumSKAcc2List);
  pSKN->m_NumSK1Vert = static_cast<uint16_t>(NumSK1Vert);
  pSKN->m_NumSK2Vert = static_cast<uint16_t>(NumSK2Vert);
  pSKN->m_NumSKAcc1Vert = static_cast<uint16_t>(NumSKAcc1Vert);
  pSKN->m_NumSKAcc2Vert = static_cast<uint16_t>(NumSKAcc2Vert);
  pSKN->m_PositionShift = static_cast<uint8_t>(PositionShift);
  // The builder passes the number of used vertices here and later replaces it with the padded
  // output count. SkinVerts sizes the output array by this field, so the final value must include
  // the padding.
  pSKN->m_NumVertices = static_cast<uint32_t>(NumVertices);
  // -1 means that no single bone moves the whole mesh; the builder sets a bone when one does.
  pSKN->m_SingleBoneIndex = -1;
  return pSKN;
}

// Returns the memory without running a destructor, so the header must not come to hold anything
// that needs one.
void tSKNHeader::Release() { tXQMem::Release(this); }

int32_t tSKNHeader::GetSize() const { return tXQMem::GetSize(const_cast<tSKNHeader*>(this)); }

// Makes an independent block: Create lays out the same counts, the data sections are copied, and
// the addresses in the list records are moved to the new sections. Returns null if the new block
// cannot be made; otherwise the caller releases it.
tSKNHeader* tSKNHeader::Clone() const {
  tSKNHeader* p = Create(m_PositionShift, static_cast<int32_t>(m_NumVertices), m_NumSK1List, m_NumSK2List, m_NumSKAcc1List,
                         m_NumSKAcc2List, m_NumSK1Vert, m_NumSK2Vert, m_NumSKAcc1Vert, m_NumSKAcc2Vert);
  if (!p) return nullptr;
  // These three totals must stay in step with the section sizes in Create, or the copies would run
  // short or past a section.
  const int32_t Verts = m_NumSK1Vert + m_NumSK2Vert + m_NumSKAcc1Vert + m_NumSKAcc2Vert;
  const int32_t Weights = 2 * m_NumSK2Vert + m_NumSKAcc1Vert + 2 * m_NumSKAcc2Vert;
  const int32_t Indices = m_NumSKAcc1Vert + m_NumSKAcc2Vert;
  std::memcpy(p->m_pVertices, m_pVertices, static_cast<size_t>(Verts) * kInBytes);
  std::memcpy(p->m_pWeights, m_pWeights, static_cast<size_t>(Weights) * 2);
  std::memcpy(p->m_pIndices, m_pIndices, static_cast<size_t>(Indices) * 2);
  // Each address moves by the distance between the two blocks' sections.
  auto Move = [](uint8_t* pOld, const void* pOldSection, void* pNewSection) -> uint8_t* {
    if (!pOld) return nullptr;
    // List addresses are rounded down to 32 bytes with the remainder kept in an offset field. Both
    // sections start on a 32-byte boundary, so the remainder still holds: a list 72 bytes in is
    // stored as 64 and 8, and stays 64 and 8 in the clone.
    return static_cast<uint8_t*>(pNewSection) + (pOld - static_cast<const uint8_t*>(pOldSection));
  };
  for (int32_t i = 0; i < m_NumSK1List; ++i) {
    tSK1List l = m_pSK1Lists[i];
    l.pVertices = Move(l.pVertices, m_pVertices, p->m_pVertices);
    l.pad = 0;
    p->m_pSK1Lists[i] = l;
  }
  for (int32_t i = 0; i < m_NumSK2List; ++i) {
    tSK2List l = m_pSK2Lists[i];
    l.pVertices = Move(l.pVertices, m_pVertices, p->m_pVertices);
    l.pWeights = Move(l.pWeights, m_pWeights, p->m_pWeights);
    p->m_pSK2Lists[i] = l;
  }
  const tSKAccList* pFrom[2] = {m_pSKAcc1Lists, m_pSKAcc2Lists};
  tSKAccList* pTo[2] = {p->m_pSKAcc1Lists, p->m_pSKAcc2Lists};
  const int32_t Count[2] = {m_NumSKAcc1List, m_NumSKAcc2List};
  for (int32_t k = 0; k < 2; ++k)
    for (int32_t i = 0; i < Count[k]; ++i) {
      tSKAccList l = pFrom[k][i];
      l.pVertices = Move(l.pVertices, m_pVertices, p->m_pVertices);
      l.pWeights = Move(l.pWeights, m_pWeights, p->m_pWeights);
      l.pIndices = Move(l.pIndices, m_pIndices, p->m_pIndices);
      pTo[k][i] = l;
    }
  p->m_SingleBoneIndex = m_SingleBoneIndex;
  // Puts the finished block in main memory, where the locked-cache loads read the vertices,
  // weights and indices.
  DCFlushRange(p, static_cast<uint32_t>(p->GetSize()));
  return p;
}

// The list accessors answer null for an index outside the kind's lists.
#define QF_SKIN_LIST_ACCESSOR(Name, Type, Member, Count, Text)            \
  Type* tSKNHeader::Name(int32_t nIndex) {                                \
    return const_cast<Type*>(static_cast<const tSKNHeader*>(this)->Name(nIndex)); \
  }                                                                       \
  const Type* tSKNHeader::Name(int32_t nIndex) const {                    \
    QFASSERT(nIndex >= 0, "nIndex>=0");                                   \
    QFASSERT(nIndex < Count, Text);                                       \
    if (nIndex < 0 || nIndex >= Count) return nullptr;                    \
    return &Member[nIndex];                                               \
  }
QF_SKIN_LIST_ACCESSOR(GetSK1List, tSK1List, m_pSK1Lists, m_NumSK1List, "nIndex<m_NumSK1List")
QF_SKIN_LIST_ACCESSOR(GetSK2List, tSK2List, m_pSK2Lists, m_NumSK2List, "nIndex<m_NumSK2List")
QF_SKIN_LIST_ACCESSOR(GetSKAcc1List, tSKAccList, m_pSKAcc1Lists, m_NumSKAcc1List, "nIndex<m_NumSKAcc1List")
QF_SKIN_LIST_ACCESSOR(GetSKAcc2List, tSKAccList, m_pSKAcc2Lists, m_NumSKAcc2List, "nIndex<m_NumSKAcc2List")
#undef QF_SKIN_LIST_ACCESSOR

int32_t tSKNHeader::GetMaxBone() const {
  // A skin without lists answers -1, which passes the check in SkinVerts for any stack size.
  int32_t Max = -1;
  auto Take = [&Max](int32_t b) {
    if (b > Max) Max = b;
  };
  for (int32_t i = 0; i < m_NumSK1List; ++i) Take(m_pSK1Lists[i].Bone);
  // Looking at Bone2 is enough because the builder keeps the lower bone of a pair first, even when
  // it reorders a vertex of three or four bones. A pair stored the other way round would slip past
  // the check.
  for (int32_t i = 0; i < m_NumSK2List; ++i) Take(m_pSK2Lists[i].Bone2);
  // The second accumulate kind is left out here, as SkinVerts does not stream it either.
  for (int32_t i = 0; i < m_NumSKAcc1List; ++i) Take(m_pSKAcc1Lists[i].Bone1);
  return Max;
}

// --- Kernels -----------------------------------------------------------------------
void WIISkin::SKN_ProcessSK1(tSKOVertex* pOut, const float* m, const tSKIVertex* pIn, uint32_t Count) {
  const tScales Pos = ScalesOf(7), Unit = ScalesOf(6);
  // An SK1 list's outputs run on into its own inputs: input k is read before
  // output k is written, which never reaches an input not yet read.
  for (uint32_t k = 0; k < Count; ++k) {
    tVec p, n;
    ReadInput(pIn + k, Pos.m_Load, Unit.m_Load, &p, &n);
    WriteOutput(pOut + k, Point(m, p), Normal(m, n), Unit.m_Store);
  }
}

void WIISkin::SKN_ProcessSK2(tSKOVertex* pOut, const float* m1, const float* m2, const tSKIVertex* pIn,
                             const int16_t* pWeights, uint32_t Count) {
  const tScales Pos = ScalesOf(7), Unit = ScalesOf(6);
  for (uint32_t k = 0; k < Count; ++k) {
    tVec p, n;
    ReadInput(pIn + k, Pos.m_Load, Unit.m_Load, &p, &n);
    int16_t w[2];
    std::memcpy(w, pWeights + 2 * k, sizeof(w));
    // Weights share the fixed-point scale of the normals. The two need not add up to 1: a vertex
    // weighted 0.4, 0.3, 0.2 and 0.1 leaves this kernel with 0.7 of its position, and the
    // accumulate lists add the other 0.3.
    const float w1 = w[0] * Unit.m_Load, w2 = w[1] * Unit.m_Load;
    const tVec a = Point(m1, p), b = Point(m2, p), na = Normal(m1, n), nb = Normal(m2, n);
    WriteOutput(pOut + k, {w1 * a.x + w2 * b.x, w1 * a.y + w2 * b.y, w1 * a.z + w2 * b.z},
                {w1 * na.x + w2 * nb.x, w1 * na.y + w2 * nb.y, w1 * na.z + w2 * nb.z}, Unit.m_Store);
  }
}

void WIISkin::SKN_ProcessSKAcc1(tSKOVertex* pOut, uint32_t NumOut, const float* m, const tSKIVertex* pIn,
                                const int16_t* pWeights, const uint16_t* pIndices, uint32_t Count) {
  const tScales Pos = ScalesOf(7), Unit = ScalesOf(6);
  for (uint32_t k = 0; k < Count; ++k) {
    uint16_t x;
    std::memcpy(&x, pIndices + k, sizeof(x));
    // An index beyond the output array is skipped, so a bad record cannot write outside it.
    if (x >= NumOut) continue;
    tVec p, n;
    ReadInput(pIn + k, Pos.m_Load, Unit.m_Load, &p, &n);
    int16_t wq;
    std::memcpy(&wq, pWeights + k, sizeof(wq));
    const float w = wq * Unit.m_Load;
    const tVec a = Point(m, p), na = Normal(m, n);
    tSKOVertex o;
    // The output already holds the share of the vertex's first two bones, so this kernel reads,
    // adds and writes back. Run before the pair lists, its sums would be overwritten.
    std::memcpy(&o, pOut + x, sizeof(o));
    o.m_Pos[0] += w * a.x;
    o.m_Pos[1] += w * a.y;
    o.m_Pos[2] += w * a.z;
    // The stored normal is 16-bit, so it is scaled back to a float, added to and quantised again.
    // The position is a float and is summed directly.
    const tVec Sum = {o.m_Nrm[0] * Unit.m_Load + w * na.x, o.m_Nrm[1] * Unit.m_Load + w * na.y,
                      o.m_Nrm[2] * Unit.m_Load + w * na.z};
    WriteOutput(pOut + x, {o.m_Pos[0], o.m_Pos[1], o.m_Pos[2]}, Sum, Unit.m_Store);
  }
}

// --- Locked-cache steps --------------------------------------------------------------
void WIISkin::SKN_LC_TouchSK1(int32_t Buffer, const tSK1List& rList) {
  // The list address is rounded down to a block, so the byte count must include the offset to
  // reach the last vertex.
  LCLoadBlocks(LC(s_SK1Buffers[Buffer].pSrc), rList.pVertices,
               BlockCount(BlocksOf(rList.IVertexOffset + kInBytes * rList.NumVertices)));
}

void WIISkin::SKN_LC_TouchSK2(int32_t Buffer, const tSK2List& rList) {
  const tSKBuffer& b = s_SK2Buffers[Buffer];
  LCLoadBlocks(LC(b.pSrc), rList.pVertices, BlockCount(BlocksOf(rList.IVertexOffset + kInBytes * rList.NumVertices)));
  // Each vertex has two 16-bit weights. With an offset of 8 and 20 vertices, 88 bytes are needed,
  // so 3 blocks are loaded.
  LCLoadBlocks(LC(b.pWeights), rList.pWeights, BlockCount(BlocksOf(rList.WeightOffset + 4u * rList.NumVertices)));
}

void WIISkin::SKN_LC_TouchSKAcc1(int32_t Buffer, const tSKAccList& rList) {
  const tSKBuffer& b = s_SKAcc1Buffers[Buffer];
  LCLoadBlocks(LC(b.pSrc), rList.pVertices, BlockCount(BlocksOf(rList.IVertexOffset + kInBytes * rList.NumVertices)));
  LCLoadBlocks(LC(b.pWeights), rList.pWeights, BlockCount(BlocksOf(rList.WeightOffset + 2u * rList.NumVertices)));
  LCLoadBlocks(LC(b.pIndices), rList.pIndices, BlockCount(BlocksOf(rList.IndexOffset + 2u * rList.NumVertices)));
}

void WIISkin::SKN_LC_ProcessSK1(int32_t Buffer, tSKOVertex* pOut, const tSK1List& rList, const float* pMatrix) {
  const tSKBuffer& b = s_SK1Buffers[Buffer];
  SKN_ProcessSK1(reinterpret_cast<tSKOVertex*>(LC(b.pDst)), pMatrix,
                 reinterpret_cast<const tSKIVertex*>(LC(b.pSrc) + rList.IVertexOffset), rList.NumVertices);
  // Rounding up stores some bytes past the last vertex. The builder pads each list's output to a
  // 32-byte boundary, so those bytes fall in padding and not in the next list.
  const uint32_t Blocks = BlocksOf(kOutBytes * rList.NumVertices);
  uint8_t* pDest = reinterpret_cast<uint8_t*>(pOut) + rList.OutputBase;
  if (Blocks <= kMaxStoreBlocks)
    LCStoreBlocks(pDest, LC(b.pDst), BlockCount(Blocks));
  else
    LCStoreData(pDest, LC(b.pDst), kBlock * Blocks);
}

void WIISkin::SKN_LC_ProcessSK2(int32_t Buffer, tSKOVertex* pOut, const tSK2List& rList, const float* pMatrix1,
                                const float* pMatrix2) {
  const tSKBuffer& b = s_SK2Buffers[Buffer];
  SKN_ProcessSK2(reinterpret_cast<tSKOVertex*>(LC(b.pDst)), pMatrix1, pMatrix2,
                 reinterpret_cast<const tSKIVertex*>(LC(b.pSrc) + rList.IVertexOffset),
                 reinterpret_cast<const int16_t*>(LC(b.pWeights) + rList.WeightOffset), rList.NumVertices);
  // There is no path for longer outputs here, so a pair list must not produce more than 128
  // blocks, or 4096 bytes.
  LCStoreBlocks(reinterpret_cast<uint8_t*>(pOut) + rList.OutputBase, LC(b.pDst),
                BlockCount(BlocksOf(kOutBytes * rList.NumVertices)));
}

void WIISkin::SKN_LC_ProcessSKAcc1(int32_t Buffer, tSKOVertex* pOut, uint32_t NumOut, const tSKAccList& rList,
                                   const float* pMatrix) {
  const tSKBuffer& b = s_SKAcc1Buffers[Buffer];
  // Reads and writes pOut directly, so the stores queued by the earlier lists must have landed.
  // The wait that Stream makes before each Process call sees to that.
  SKN_ProcessSKAcc1(pOut, NumOut, pMatrix, reinterpret_cast<const tSKIVertex*>(LC(b.pSrc) + rList.IVertexOffset),
                    reinterpret_cast<const int16_t*>(LC(b.pWeights) + rList.WeightOffset),
                    reinterpret_cast<const uint16_t*>(LC(b.pIndices) + rList.IndexOffset), rList.NumVertices);
}

// --- Skinning --------------------------------------------------------------------------
namespace {
// Touch list 0; then touch list i + 1 into the other buffer, wait and
// process list i; last, wait and process list n − 1.
template <class tTouch, class tProcess>
void Stream(int32_t n, tTouch Touch, tProcess Process) {
  if (n < 1) return;
  Touch(0, 0);
  // With three lists: load 0 into buffer 0, load 1 into buffer 1, process 0, load 2 into buffer 0,
  // process 1. The queue is emptied before each Process call, so its input has arrived.
  for (int32_t i = 0; i + 1 < n; ++i) {
    Touch((i + 1) % 2, i + 1);
    LCQueueWait(0);
    Process(i % 2, i);
  }
  // The last list has no successor to load, and for a single list this is the one wait its input
  // gets.
  LCQueueWait(0);
  Process((n - 1) % 2, n - 1);
}
}  // namespace

void tSKNHeader::SkinVerts(tSKOVertex* pOut, const float* pStack, int32_t NumMatrices) {
  QFASSERT(pStack, "pStack");
  if (!pStack || !pOut) return;
  // The scratch block is one: only the graphics thread streams through it.
  if (!HostGXIsGraphicsThread()) {
    // Reports once per run; later calls from the wrong thread return without a word and leave the
    // output as it was.
    static bool s_bReported = false;
    if (!s_bReported) QFFAIL("Skinning is only done on the graphics thread: the call is ignored");
    s_bReported = true;
    return;
  }
  // A list whose bone has no plot matrix would read past the stack.
  if (GetMaxBone() >= NumMatrices) {
    static bool s_bReported = false;
    if (!s_bReported) QFFAILF("A skin names bone %d of a plot stack of %d: it is not skinned", GetMaxBone(), NumMatrices);
    s_bReported = true;
    return;
  }
  if (!s_bInitialised) SKN_Init();
  // Register 6 serves normals and weights and register 7 positions. The position shift belongs to
  // the skin block, so the registers are set again on every call.
  GQRSetup6(UNIT_SHIFT, OS_GQR_S16, UNIT_SHIFT, OS_GQR_S16);
  GQRSetup7(m_PositionShift, OS_GQR_S16, m_PositionShift, OS_GQR_S16);
  const uint32_t OutBytes = m_NumVertices * kOutBytes;
  // Drops cached lines of the output so that they cannot hide or overwrite what the locked cache
  // stores to memory. Earlier contents of pOut are lost, and the buffer should share no cache line
  // with other data.
  DCInvalidateRange(pOut, OutBytes);
  // Each bone's matrix is 12 floats, so bone 3 starts at float 36. The bone check above keeps this
  // inside the stack.
  auto Matrix = [pStack](int32_t Bone) { return pStack + 12 * Bone; };
  Stream(
      m_NumSK1List, [this](int32_t b, int32_t i) { SKN_LC_TouchSK1(b, m_pSK1Lists[i]); },
      [&](int32_t b, int32_t i) { SKN_LC_ProcessSK1(b, pOut, m_pSK1Lists[i], Matrix(m_pSK1Lists[i].Bone)); });
  Stream(
      m_NumSK2List, [this](int32_t b, int32_t i) { SKN_LC_TouchSK2(b, m_pSK2Lists[i]); },
      [&](int32_t b, int32_t i) {
        SKN_LC_ProcessSK2(b, pOut, m_pSK2Lists[i], Matrix(m_pSK2Lists[i].Bone1), Matrix(m_pSK2Lists[i].Bone2));
      });
  // Must come after the pair lists, whose outputs it adds to.
  Stream(
      m_NumSKAcc1List, [this](int32_t b, int32_t i) { SKN_LC_TouchSKAcc1(b, m_pSKAcc1Lists[i]); },
      [&](int32_t b, int32_t i) {
        SKN_LC_ProcessSKAcc1(b, pOut, m_NumVertices, m_pSKAcc1Lists[i], Matrix(m_pSKAcc1Lists[i].Bone1));
      });
  // The last stores may still be queued when there are no accumulate lists, so they are waited for
  // before the caller uses the array.
  LCQueueWait(0);
  // The accumulate kernel writes through the data cache, and the flush brings those sums to memory
  // for the graphics processor.
  DCFlushRange(pOut, OutBytes);
}
