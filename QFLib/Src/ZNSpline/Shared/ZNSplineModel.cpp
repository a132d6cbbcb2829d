// Spline models: the type records, the header and chunk readers, references
// and the previews.
#include "ZNSpline/ZNSplineModel.h"

#include <cstdio>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"
#include "XQMem/XQMem.h"

namespace {

// Goes with the line number into each claim made here, the two placement news and the knot array
// alike, so a block can be traced back to its claim.
const char* const kFile = "ZNSplineModel";

// A knot as the reader swaps it: ten 32-bit fields.
const uint8_t kKnotLayout[] = {3, 32, 3, 32, 3, 32, 1, 32, 0, 0};
// The layout's counts add up to 3 + 3 + 3 + 1 = 10 fields, 40 bytes. This one size serves the
// check against the chunk's length, the claim and the read, so a field added to tKnot also changes
// what Load expects of the file.
constexpr int32_t kKnotBytes = static_cast<int32_t>(sizeof(tZNSplineModel::tKnot));

class tSplineType : public tQFAsset::tChunk::tType {
 public:
  tSplineType() : tQFAsset::tChunk::tType(tZNSplineModel::tSpline::TypeID, "SplineChunk") {}
  tQFAsset::tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) override {
    return new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile) tZNSplineModel::tSpline(LocalID, rParent);
  }
};

// A function-level static, because the type registration below runs during static initialisation
// and reaches this through the model type's constructor. It is built by the first call, whatever
// the order of the file's statics.
tSplineType& SplineType() {
  static tSplineType s_Type;
  return s_Type;
}

// The pool knows spline models from the start, before any package is read.
[[maybe_unused]] const bool s_bTypeRegistered = (tZNSplineModel::GetAssetType(), true);

// Tells the package reader that a chunk failed.
void ChunkFailed(const char* pText) { tQFAssetErr::Set(pText); }

// Three floats into a vector with w = 0.
bool ReadVector(tQFAssetFile& rFile, qfvector& rOut) {
  // Read into a local first, so a short read leaves rOut as it was.
  float v[3];
  if (!rFile.Get32s(v, 3)) return false;
  rOut.Set(v[0], v[1], v[2], 0.0f);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Type records
// ---------------------------------------------------------------------------
tZNSplineModel::tType::tType() : tQFAsset::tType(TypeID, "SplineModel") {
  RegisterChunkType(&SplineType());
  tQFAssetPool::RegisterAssetType(*this);
}

tQFAsset* tZNSplineModel::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile) tZNSplineModel(pName);
}

// The static's constructor does the registering, so however often this is called the type joins
// the pool once.
tQFAsset::tType* tZNSplineModel::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tZNSplineModel::Initialise() {}

// ---------------------------------------------------------------------------
// The model
// ---------------------------------------------------------------------------
tZNSplineModel::tZNSplineModel(const char* pName)
    : tQFAssetReferenceable(pName),
      m_WorldPos(0.0f, 0.0f, 0.0f, 0.0f),
      m_WorldRot(0.0f, 0.0f, 0.0f, 0.0f),
      m_BoundsMin(0.0f, 0.0f, 0.0f, 0.0f),
      m_BoundsMax(0.0f, 0.0f, 0.0f, 0.0f),
      m_Flags(0),
      m_NumSplines(0) {
  m_Matrix = *QFMatrix_GetUnity();
}

tZNSplineModel::~tZNSplineModel() {}

// Reads flags, position, rotation, the two bounds corners and the spline count, 4 + 4 * 12 + 4 =
// 56 bytes. The || chain fixes that order and stops at the first short read. Everything lands in
// locals first, so a failed read leaves the model's fields untouched.
bool tZNSplineModel::StartLoad(tQFAssetFile& rFile, int32_t, int32_t) {
  // The header has no version of its own; every field must be there.
  uint32_t Flags = 0, NumSplines = 0;
  qfvector Pos, Rot, Min, Max;
  if (!rFile.Get32(&Flags) || !ReadVector(rFile, Pos) || !ReadVector(rFile, Rot) || !ReadVector(rFile, Min) ||
      !ReadVector(rFile, Max) || !rFile.Get32(&NumSplines))
    return false;
  m_Flags = Flags;
  m_WorldPos = Pos;
  m_WorldRot = Rot;
  m_BoundsMin = Min;
  m_BoundsMax = Max;
  m_NumSplines = NumSplines;
  return true;
}

bool tZNSplineModel::StartReference(tQFAsset& rFromAsset, uint32_t) {
  // The cast below is unchecked, so the type ID has to match first.
  if (rFromAsset.GetTypeID() != TypeID) return false;
  const tZNSplineModel& rFrom = static_cast<const tZNSplineModel&>(rFromAsset);
  m_Flags = rFrom.m_Flags;
  m_WorldPos = rFrom.m_WorldPos;
  m_WorldRot = rFrom.m_WorldRot;
  m_BoundsMin = rFrom.m_BoundsMin;
  m_BoundsMax = rFrom.m_BoundsMax;
  m_NumSplines = rFrom.m_NumSplines;
  return true;
}

void tZNSplineModel::PreviewLines(tPreviewLineFn pFn, void* pUser) const {
  if (!pFn) return;
  // Shown as the file gives it: nothing indexes by it.
  char Text[64];
  std::snprintf(Text, sizeof(Text), "Num Splines:\t\t%d", static_cast<int32_t>(m_NumSplines));
  // Text lives on this stack frame, so the callback must use or copy it before returning.
  pFn(Text, 0.0f, pUser);
}

void tZNSplineModel::Preview(float& rX, float& rY) {
  // Carries the addresses of the caller's coordinates through pUser, so the draw callback can move
  // them on.
  tQFFontPreviewPos Pos{&rX, &rY};
  PreviewLines(QFFont_DrawPreviewLine, &Pos);
}

// ---------------------------------------------------------------------------
// Splines
// ---------------------------------------------------------------------------
tZNSplineModel::tSpline::tSpline(int32_t UniqueID, tQFAsset& rParent)
    : tQFAsset::tChunk(UniqueID, rParent),
      m_BoundsMin(0.0f, 0.0f, 0.0f, 0.0f),
      m_BoundsMax(0.0f, 0.0f, 0.0f, 0.0f),
      m_NumKnots(0),
      m_pKnots(nullptr),
      m_bSharedKnots(false) {}

tZNSplineModel::tSpline::~tSpline() { Reset(); }

tQFAsset::tChunk::tType* tZNSplineModel::tSpline::GetType() const { return &SplineType(); }

bool tZNSplineModel::tSpline::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  char Text[tQFAssetErr::MAX_LENGTH];
  if (Version < 0 || Version > VERSION) {
    std::snprintf(Text, sizeof(Text), "Unknown spline chunk version number %d", Version);
    ChunkFailed(Text);
    return false;
  }
  // Lets go of the knots of an earlier load. Each failure after this point leaves the spline with
  // no knots, though the bounds may already be overwritten.
  Reset();
  uint32_t Count = 0;
  if (!ReadVector(rFile, m_BoundsMin) || !ReadVector(rFile, m_BoundsMax) || !rFile.Get32(&Count)) {
    ChunkFailed("Spline chunk cut short before its knots");
    return false;
  }
  // The count comes from the file: it must fit the chunk's own bytes before
  // anything is claimed (a count whose byte size wraps 32 bits fails here).
  const int64_t Room = DataSize > HEAD_SIZE ? static_cast<int64_t>(DataSize) - HEAD_SIZE : 0;
  // Divides the room instead of multiplying the count, so nothing can overflow. With 40-byte knots
  // and 100 bytes of room, 100 / 40 = 2, so a count of 3 is refused.
  if (static_cast<int64_t>(Count) > Room / kKnotBytes) {
    std::snprintf(Text, sizeof(Text), "Spline chunk of %u knots holds only %lld bytes of knots", Count,
                  static_cast<long long>(Room));
    ChunkFailed(Text);
    return false;
  }
  // A spline without knots is valid: it keeps the null array left by Reset.
  if (Count == 0) return true;
  // Cannot overflow: the check above keeps the product within DataSize, itself an int32_t.
  const int32_t Bytes = static_cast<int32_t>(Count) * kKnotBytes;
  tKnot* pKnots = static_cast<tKnot*>(tXQMem::Claim(Bytes, XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile));
  if (!pKnots) {
    std::snprintf(Text, sizeof(Text), "No memory for the %u knots of a spline chunk", Count);
    ChunkFailed(Text);
    return false;
  }
  if (!rFile.GetMix(pKnots, kKnotLayout, kKnotBytes, static_cast<int32_t>(Count))) {
    // The array is not yet a member, so Reset would never find it; it has to be released here.
    tXQMem::Release(pKnots);
    ChunkFailed("Spline chunk cut short in its knots");
    return false;
  }
  m_pKnots = pKnots;
  m_NumKnots = Count;
  return true;
}

void tZNSplineModel::tSpline::Reset() {
  // Shared knots belong to another spline, so only the pointer is dropped.
  if (!m_bSharedKnots && m_pKnots) tXQMem::Release(m_pKnots);
  m_pKnots = nullptr;
  m_NumKnots = 0;
  m_bSharedKnots = false;
}

int32_t tZNSplineModel::tSpline::DoGetSize() {
  // Shared knots count as nothing here, since the spline that owns them already counts them.
  return static_cast<int32_t>(sizeof(*this)) + (m_bSharedKnots ? 0 : tXQMem::GetSize(m_pKnots));
}

uint32_t tZNSplineModel::tSpline::StartReference(tQFAsset&, tQFAsset&, uint32_t) { return REF_FULL; }

// Makes pRefChunk a view of this spline: it copies the bounds and count but only points at the
// knots. A missing chunk, this chunk itself or one of another type is passed over and still counts
// as success.
bool tZNSplineModel::tSpline::EndReference(tQFAsset&, uint32_t, tChunk* pRefChunk) {
  if (!pRefChunk || pRefChunk == this || pRefChunk->GetTypeID() != TypeID) return true;
  tSpline* pTo = static_cast<tSpline*>(pRefChunk);
  pTo->Reset();
  pTo->m_BoundsMin = m_BoundsMin;
  pTo->m_BoundsMax = m_BoundsMax;
  pTo->m_NumKnots = m_NumKnots;
  pTo->m_pKnots = m_pKnots;
  // Keeps pTo's Reset from releasing an array it does not own. The owner must keep its knots for
  // as long as pTo uses them: destroying or reloading the owner releases them.
  pTo->m_bSharedKnots = true;
  return true;
}

void tZNSplineModel::tSpline::PreviewLines(tPreviewLineFn pFn, void* pUser) const {
  if (!pFn) return;
  char Text[64];
  std::snprintf(Text, sizeof(Text), "Num Knots:\t\t%d", static_cast<int32_t>(m_NumKnots));
  pFn(Text, 0.0f, pUser);
}

void tZNSplineModel::tSpline::Preview(float& rX, float& rY) {
  tQFFontPreviewPos Pos{&rX, &rY};
  PreviewLines(QFFont_DrawPreviewLine, &Pos);
}
