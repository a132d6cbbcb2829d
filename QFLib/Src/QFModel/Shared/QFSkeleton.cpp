// The skeleton asset: loading the bind pose, its inverses and the bone names.
#include "QFModel/QFSkeleton.h"

#include <cmath>
#include <cstring>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFModelInternal.h"
#include "XQMem/XQMem.h"

namespace {
// Loads a skeleton's bones into parallel tables indexed by bone number: bind matrix, inverse,
// parent, length and name. StartLoad reads them from a file, while StartReference, in release
// builds, copies the numeric tables of another skeleton and borrows its names. Both use Reset to
// undo a load whose claims or reads fail. The accessors go through CheckBone, so a bad bone number
// gives a null or zero result instead of a read outside the tables.
constexpr const char* kFile = "QFSkeleton";

// Initialising this constant calls GetAssetType, whose static tType registers itself with the
// asset pool in its constructor. That makes the type known during static initialisation, with no
// explicit call.
[[maybe_unused]] const bool s_bRegistered = (tQFSkeleton::GetAssetType(), true);

void Free(void* p) { QFModel_Free(p); }
void* Claim(int64_t Bytes, int32_t Flags) { return QFModel_Claim(Bytes, Flags, kFile); }
int64_t BytesLeft(const tQFAssetFile& rFile) { return QFModel_BytesLeft(rFile); }

// The determinant of the matrix's rotation part (the three rows' first three
// floats): 0 when it cannot be inverted.
float Determinant3(const msmatrix& m) {
  // Expansion along the first row; a diagonal of 2, 3, 4 gives 24, and a zero scale on one axis
  // gives 0.
  return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
         m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
         m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}
}  // namespace

tQFSkeleton::tType::tType() : tQFAsset::tType(TypeID, "Skeleton") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tQFSkeleton::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, kFile) tQFSkeleton(pName);
}

tQFAsset::tType* tQFSkeleton::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

tQFSkeleton* tQFSkeleton::Find(const char* pName) {
  return static_cast<tQFSkeleton*>(tQFAssetPool::Find(pName, TypeID, false));
}

tQFSkeleton::tQFSkeleton(const char* pName)
    : tQFAssetReferenceable(pName),
      m_NumBones(0),
      m_pParent(nullptr),
      m_pMatrix(nullptr),
      m_pInvMatrix(nullptr),
      m_ppName(nullptr),
      m_pName(nullptr),
      m_pLength(nullptr),
      m_bSharedNames(false) {}

tQFSkeleton::~tQFSkeleton() { tQFSkeleton::Reset(); }

// With 3 bones, 0 to 2 pass and -1 and 3 fail. It reports the result as well as asserting, so
// callers can still fall back where the assert lets execution go on.
bool tQFSkeleton::CheckBone(int32_t Bone) const {
  const bool bGood = Bone >= 0 && Bone < m_NumBones;
  QFASSERTL(bGood, ASSERT_CONDITION, "Bone >= 0 && Bone < m_NumBones");
  return bGood;
}

const msmatrix* tQFSkeleton::GetBone(int32_t Bone) const { return CheckBone(Bone) ? &m_pMatrix[Bone] : nullptr; }
const msmatrix* tQFSkeleton::GetInvBone(int32_t Bone) const { return CheckBone(Bone) ? &m_pInvMatrix[Bone] : nullptr; }
int32_t tQFSkeleton::GetBoneParent(int32_t Bone) const { return CheckBone(Bone) ? m_pParent[Bone] : 0; }
float tQFSkeleton::GetBoneLength(int32_t Bone) const { return CheckBone(Bone) ? m_pLength[Bone] : 0.0f; }
const char* tQFSkeleton::GetBoneName(int32_t Bone) const { return CheckBone(Bone) ? m_ppName[Bone] : nullptr; }

// Returns the object to its constructed state, so it may be called repeatedly or on a
// half-finished load. m_pInvMatrix is not released because it points into the m_pMatrix block.
void tQFSkeleton::Reset() {
  Free(m_pMatrix);
  Free(m_pParent);
  Free(m_pLength);
  // Shared names belong to the skeleton they were taken from; releasing them here would leave that
  // one with dangling pointers.
  if (!m_bSharedNames) {
    Free(m_pName);
    Free(m_ppName);
  }
  m_NumBones = 0;
  m_pParent = nullptr;
  m_pMatrix = m_pInvMatrix = nullptr;
  m_ppName = nullptr;
  m_pName = nullptr;
  m_pLength = nullptr;
  m_bSharedNames = false;
}

int32_t tQFSkeleton::DoGetSize() {
  if (m_bSharedNames) return static_cast<int32_t>(sizeof(*this));
  // The inverses add no term, as the m_pMatrix block already includes them.
  return static_cast<int32_t>(sizeof(*this)) + tXQMem::GetSize(m_pMatrix) + tXQMem::GetSize(m_pParent) +
         tXQMem::GetSize(m_pName) + tXQMem::GetSize(m_ppName) + tXQMem::GetSize(m_pLength);
}

bool tQFSkeleton::StartLoad(tQFAssetFile& rFile, int32_t, int32_t Version) {
  Reset();
  if (Version > 1 || Version < 0) {
    QFFAILF("tQFSkeleton version %d unknown (code is probably out of date)", Version);
    return false;
  }
  int32_t N, S;
  if (!rFile.Get32(&N) || !rFile.Get32(&S)) return false;
  // Each bone needs 72 bytes besides its name: a 4-byte parent, a 64-byte matrix and a 4-byte
  // length. Two bones with 16 name bytes need 160. The sum is 64-bit so that a huge count cannot
  // wrap and pass.
  if (N < 0 || S < 0 || static_cast<int64_t>(S) + 72 * static_cast<int64_t>(N) > BytesLeft(rFile)) {
    QFFAILF("Skeleton '%s' of %d bones and %d name bytes does not fit its record", GetName(), N, S);
    return false;
  }
  // One block holds N bind matrices followed by their N inverses.
  m_pMatrix = static_cast<msmatrix*>(Claim(2 * static_cast<int64_t>(N) * 64, XQMEM_NORMAL | XQMem_Align(64)));
  m_pParent = static_cast<int32_t*>(Claim(4 * static_cast<int64_t>(N), XQMEM_NORMAL));
  m_ppName = static_cast<char**>(Claim(static_cast<int64_t>(N) * sizeof(char*), XQMEM_NORMAL | XQMEM_ZERO_FILL));
  m_pLength = static_cast<float*>(Claim(4 * static_cast<int64_t>(N), XQMEM_NORMAL | XQMEM_ZERO_FILL));
  m_pName = static_cast<char*>(Claim(S, XQMEM_NORMAL | XQMEM_ZERO_FILL));
  if (!m_pMatrix || !m_pParent || !m_ppName || !m_pLength || !m_pName) {
    Reset();
    return false;
  }
  m_pInvMatrix = m_pMatrix + N;
  m_NumBones = N;
  // The names lie in the S-byte block, each with its terminator, padded to 4.
  const int32_t NameStart = rFile.GetCurrentPtr();
  int32_t Place = 0;
  for (int32_t b = 0; b < N; ++b) {
    // With S = 12, "Hip" takes 4 bytes and leaves Place at 4; "Spine" takes 6, padded to 8, and
    // leaves it at 12.
    const int32_t Room = S - Place;
    char Name[MAX_NAME + 1];
    if (Room < 1 || !rFile.GetStringRounded(Name, sizeof(Name))) {
      QFFAILF("Skeleton '%s' bone %d name passes its name block", GetName(), b);
      Reset();
      return false;
    }
    const int32_t Length = static_cast<int32_t>(std::strlen(Name));
    // Tested before the copy: the name and its terminator must fit the room left, and the padded
    // read must not have run past the block into the parents.
    if (Length + 1 > Room || rFile.GetCurrentPtr() - NameStart > S) {
      QFFAILF("Skeleton '%s' bone %d name passes its name block", GetName(), b);
      Reset();
      return false;
    }
    std::memcpy(m_pName + Place, Name, static_cast<size_t>(Length) + 1);
    m_ppName[b] = m_pName + Place;
    Place = rFile.GetCurrentPtr() - NameStart;
  }
  // Steps over what is left of the name block, so that the parents are read from the right place.
  if (!rFile.Skip(S - Place)) {
    Reset();
    return false;
  }
  if (!rFile.Get32s(m_pParent, N)) {
    Reset();
    return false;
  }
  // Only parents of N or above fail the load; negative values are stored and returned unchanged.
  for (int32_t b = 0; b < N; ++b)
    if (m_pParent[b] >= N) {
      QFFAILF("Skeleton '%s' bone %d has parent %d of %d bones", GetName(), b, m_pParent[b], N);
      Reset();
      return false;
    }
  for (int32_t b = 0; b < N; ++b) {
    if (!QFModel_ReadMatrix(rFile, &m_pMatrix[b])) {
      Reset();
      return false;
    }
    // Unity goes in first, so a bone whose matrix cannot be inverted keeps a usable inverse and
    // the load carries on.
    m_pInvMatrix[b] = *QFMatrix_GetUnity();
    const float Det = Determinant3(m_pMatrix[b]);
    if (Det == 0.0f || !std::isfinite(Det))
      QFFAILF("Skeleton '%s' bone %d bind matrix cannot be inverted", GetName(), b);
    else
      QFMatrix_Invert(&m_pInvMatrix[b], &m_pMatrix[b]);
  }
  if (!rFile.Get32s(m_pLength, N)) {
    Reset();
    return false;
  }
  return true;
}

bool tQFSkeleton::StartReference(tQFAsset& rFromAsset, uint32_t) {
#if ORBIAN_RELEASE_BUILD
  if (rFromAsset.GetTypeID() != TypeID) return false;
  const tQFSkeleton& rFrom = static_cast<const tQFSkeleton&>(rFromAsset);
  const int32_t N = rFrom.m_NumBones;
  // 128 bytes per bone: the bind matrix and its inverse, in the same layout as StartLoad.
  m_pMatrix = static_cast<msmatrix*>(Claim(128 * static_cast<int64_t>(N), static_cast<int32_t>(0x80000600u)));
  m_pParent = static_cast<int32_t*>(Claim(4 * static_cast<int64_t>(N), static_cast<int32_t>(0x80000000u)));
  m_pLength = static_cast<float*>(Claim(4 * static_cast<int64_t>(N), static_cast<int32_t>(0x80100000u)));
  // For N = 0 the claims still return blocks, so null here means failure.
  if (!m_pMatrix || !m_pParent || !m_pLength) {
    Reset();
    return false;
  }
  m_NumBones = N;
  m_pInvMatrix = m_pMatrix + N;
  // Only the pointers are taken, so the source skeleton must keep its names for as long as this
  // one uses them.
  m_ppName = rFrom.m_ppName;
  m_pName = rFrom.m_pName;
  m_bSharedNames = true;
  if (N > 0) {
    // One copy brings the inverses along, so nothing is inverted again.
    std::memcpy(static_cast<void*>(m_pMatrix), rFrom.m_pMatrix, static_cast<size_t>(N) * 128);
    std::memcpy(m_pParent, rFrom.m_pParent, static_cast<size_t>(N) * 4);
    std::memcpy(m_pLength, rFrom.m_pLength, static_cast<size_t>(N) * 4);
  }
  return true;
#else
  (void)rFromAsset;
  return false;
#endif
}
