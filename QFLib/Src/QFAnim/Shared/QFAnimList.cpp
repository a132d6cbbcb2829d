// The animation-list asset: its type record, its three chunks and lookups.
#include "QFAnim/QFAnimList.h"

#include <cstdio>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFAnim/Shared/QFAnimChunkType.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "QFAnimList";

// A function-local static is built on its first call, so the asset type can register it during
// static initialisation without depending on the order of files. The chunk's GetType returns this
// same object.
tQFAnimChunkType<tQFAnimList::tSKEL>& SkeletonType() {
  static tQFAnimChunkType<tQFAnimList::tSKEL> s_Type("Skeleton");
  return s_Type;
}
tQFAnimChunkType<tQFAnimList::tDATA>& NodeDataType() {
  static tQFAnimChunkType<tQFAnimList::tDATA> s_Type("Node Data");
  return s_Type;
}
tQFAnimChunkType<tQFAnimList::tLIST>& ListType() {
  static tQFAnimChunkType<tQFAnimList::tLIST> s_Type("Animation List");
  return s_Type;
}

class tListType : public tQFAsset::tType {
 public:
  // The chunk types are attached before the asset type is handed to the pool, so the pool receives
  // a type that already knows its three chunks.
  tListType() : tQFAsset::tType(tQFAnimList::TypeID, "AnimList") {
    RegisterChunkType(&ListType());
    RegisterChunkType(&NodeDataType());
    RegisterChunkType(&SkeletonType());
    tQFAssetPool::RegisterAssetType(*this);
  }
  tQFAsset* DoCreate(const char* pName) override { return new (XQMEM_NORMAL, __LINE__, kFile) tQFAnimList(pName); }
};

// The comma expression calls GetAssetType for its side effect: building the static type registers
// it. The variable itself carries no information.
[[maybe_unused]] const bool s_bTypeRegistered = (tQFAnimList::GetAssetType(), true);

// A chunk's bytes, read whole into a temporary block.
class tChunkBytes {
 public:
  // m_Size is set once both the claim and the read have succeeded. A size of zero or less, a
  // failed claim and a short read therefore all leave Size() at 0, which the loaders' test for
  // fewer than 4 bytes catches.
  tChunkBytes(tQFAssetFile& rFile, int32_t Size) {
    if (Size <= 0) return;
    m_p = static_cast<uint8_t*>(tXQMem::Claim(Size, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, kFile));
    if (m_p && rFile.Get8s(m_p, Size)) m_Size = Size;
  }
  // Releasing here lets the loaders return early from any check without freeing the block
  // themselves.
  ~tChunkBytes() {
    if (m_p) tXQMem::Release(m_p);
  }
  // Copying is barred because two copies would release the same block twice.
  tChunkBytes(const tChunkBytes&) = delete;
  tChunkBytes& operator=(const tChunkBytes&) = delete;
  const uint8_t* Data() const { return m_p; }
  int64_t Size() const { return m_Size; }

 private:
  uint8_t* m_p = nullptr;
  int64_t m_Size = 0;
};

// Records the error text without raising an assert, unlike Damaged, which does both.
void FailChunk(const tQFAsset& rAsset, const char* pWhat) {
  char Text[tQFAssetErr::MAX_LENGTH];
  std::snprintf(Text, sizeof(Text), "Animation list '%s': %s", rAsset.GetName(), pWhat);
  tQFAssetErr::Set(Text);
}
}  // namespace

tQFAsset::tType* tQFAnimList::GetAssetType() {
  static tListType s_Type;
  return &s_Type;
}

// Relies on RegisterAssetType accepting the same type object again, since the type's constructor
// has already registered it.
void tQFAnimList::Initialise() { tQFAssetPool::RegisterAssetType(*GetAssetType()); }

// The search is limited to TypeID, which is what makes the downcast valid.
tQFAnimList* tQFAnimList::Find(const char* pPath) {
  return static_cast<tQFAnimList*>(tQFAssetPool::Find(pPath, TypeID, false));
}

tQFAsset::tType* tQFAnimList::GetType() const { return GetAssetType(); }
tQFAsset::tChunk::tType* tQFAnimList::tSKEL::GetType() const { return &SkeletonType(); }
tQFAsset::tChunk::tType* tQFAnimList::tDATA::GetType() const { return &NodeDataType(); }
tQFAsset::tChunk::tType* tQFAnimList::tLIST::GetType() const { return &ListType(); }

tQFAnimList::tQFAnimList(const char* pName) : tQFAsset(pName) {}
tQFAnimList::~tQFAnimList() { Reset(); }

void tQFAnimList::Damaged(const char* pWhy) const {
  char Text[tQFAssetErr::MAX_LENGTH];
  std::snprintf(Text, sizeof(Text), "Animation list '%s' is damaged: %s", GetName(), pWhy);
  QFASSERTF(false, "6;%s", Text);
  tQFAssetErr::Set(Text);
}

namespace {
// The three arrays depend on each other in layers: animations point into the raw animations, and
// raw animations are loaded against the skeletons. Each reset helper first drops the layer above
// its own, so no animation outlives the raw animation it points at.
void ResetAnims(tQFAnimList& rList) {
  QFDeleteArray(rList.m_pAnimations);
  rList.m_pAnimations = nullptr;
  rList.m_nAnimations = 0;
}
void ResetRaws(tQFAnimList& rList) {
  ResetAnims(rList);
  QFDeleteArray(rList.m_pRawAnimations);
  rList.m_pRawAnimations = nullptr;
  rList.m_nRawAnimations = 0;
}
}  // namespace

void tQFAnimList::Reset() {
  ResetRaws(*this);
  QFDeleteArray(m_pSkeletons);
  m_pSkeletons = nullptr;
  m_nSkeletons = 0;
  m_nMaxNodes = 0;
}

// A byte-swapped file is refused before the base class starts loading, so no chunk is read from
// it.
bool tQFAnimList::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  if (rFile.GetSwap()) {
    QFASSERTL(false, ASSERT_FATAL, "Animation asset file has incorrect byte format.");
    return false;
  }
  return tQFAsset::StartLoad(rFile, DataSize, Version);
}

// Nothing is left to link here, because the list chunk already bound each animation to its raw
// animation.
bool tQFAnimList::EndLoad(bool) { return true; }

void tQFAnimList::Preview(float&, float&) {}

// Animations count by their plain size, as the data they refer to is already counted under the raw
// animations. The sum is kept in 64 bits and narrowed at the end.
int32_t tQFAnimList::DoGetSize() {
  int64_t Size = sizeof(*this);
  for (uint32_t i = 0; i < m_nSkeletons; ++i) Size += m_pSkeletons[i].DoGetSize();
  for (uint32_t i = 0; i < m_nRawAnimations; ++i) Size += m_pRawAnimations[i].DoGetSize();
  Size += static_cast<int64_t>(m_nAnimations) * sizeof(tQFAnim);
  return static_cast<int32_t>(Size);
}

// The sign is tested before the cast, since -1 would turn into a huge unsigned number. The pointer
// belongs to the list and dies with the next reset or reload of the animations.
tQFAnim* tQFAnimList::GetAnim(int32_t Index) const {
  if (Index < 0 || static_cast<uint32_t>(Index) >= m_nAnimations) {
    QFASSERTL(false, ASSERT_DEFAULT, "Animation index is out of range.");
    return nullptr;
  }
  return &m_pAnimations[Index];
}

tQFAnimRaw* tQFAnimList::GetRawAnim(int32_t Index) const {
  if (Index < 0 || static_cast<uint32_t>(Index) >= m_nRawAnimations) {
    QFASSERTL(false, ASSERT_DEFAULT, "Raw animation index is out of range.");
    return nullptr;
  }
  return &m_pRawAnimations[Index];
}

// An index out of range gives null quietly here, while GetAnim and GetRawAnim also assert.
tQFAnimSkel* tQFAnimList::GetSkeleton(int32_t Index) const {
  return (Index >= 0 && static_cast<uint32_t>(Index) < m_nSkeletons) ? &m_pSkeletons[Index] : nullptr;
}

// Starts by emptying the whole list, so this chunk has to come before the node data and the
// animation list; loaded after them, it would discard both.
bool tQFAnimList::tSKEL::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t) {
  tQFAnimList& rList = *m_pParent;
  rList.Reset();
  tChunkBytes Bytes(rFile, DataSize);
  if (Bytes.Size() < 4) {
    rList.Damaged("the skeleton chunk is cut short");
    return false;
  }
  // The count comes from the file and is checked before it sizes an allocation. In a 12-byte chunk
  // 8 bytes follow the count, so 2 skeletons pass and 3 are refused. The product is taken in 64
  // bits so that a huge count cannot wrap.
  const uint32_t Count = ByteOrder_LoadBE32(Bytes.Data());
  // Each skeleton record takes at least its four header bytes.
  if (static_cast<int64_t>(Count) * 4 > Bytes.Size() - 4) {
    rList.Damaged("the skeleton count is larger than the chunk");
    return false;
  }
  rList.m_pSkeletons = Count ? QFNewArray<tQFAnimSkel>(Count, XQMEM_NORMAL, __LINE__, kFile) : nullptr;
  if (Count && !rList.m_pSkeletons) {
    rList.Damaged("no memory for the skeletons");
    return false;
  }
  rList.m_nSkeletons = Count;
  int64_t At = 4;
  for (uint32_t i = 0; i < Count; ++i) {
    const char* pWhy = nullptr;
    const int32_t Used = rList.m_pSkeletons[i].Load(Bytes.Data() + At, Bytes.Size() - At, &pWhy);
    if (Used < 0) {
      rList.Damaged(pWhy);
      // Drops the skeletons already read as well, so a failed load leaves an empty list and not a
      // partial one.
      rList.Reset();
      return false;
    }
    // Records vary in length; each Load reports the bytes it used, and that is where the next one
    // starts.
    At += Used;
    // Keeps the largest node count seen: skeletons of 20, 35 and 12 nodes leave 35.
    if (static_cast<uint32_t>(rList.m_pSkeletons[i].NumNodes()) > rList.m_nMaxNodes)
      rList.m_nMaxNodes = static_cast<uint32_t>(rList.m_pSkeletons[i].NumNodes());
  }
  return true;
}

bool tQFAnimList::tDATA::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFAnimList& rList = *m_pParent;
  // Keeps the skeletons, which the raw animations need below, but drops the animations that point
  // into the old array.
  ResetRaws(rList);
  if (Version < 1) {
    FailChunk(rList, "node data of version 0");
    return false;
  }
  // Versions 1 and 2 raise the assert and then load on; they are not refused.
  if (Version < 3) {
    QFASSERTF(false, "4;Animation list is in old left-handed format, this could cause problems. Re-export with Tarnex. %s",
              rFile.GetPathName() ? rFile.GetPathName() : "");
  }
  tChunkBytes Bytes(rFile, DataSize);
  if (Bytes.Size() < 4) {
    rList.Damaged("the node data chunk is cut short");
    return false;
  }
  const uint32_t Count = ByteOrder_LoadBE32(Bytes.Data());
  // The least size of a record by version, used to bound the count: 20 bytes for version 1, 24 for
  // 2 and 3, 28 from 4 on. A version 4 chunk of 60 bytes has 56 after the count, room for at most
  // 2 records.
  const int64_t RecordBytes = Version >= 4 ? 28 : (Version >= 2 ? 24 : 20);
  if (static_cast<int64_t>(Count) * RecordBytes > Bytes.Size() - 4) {
    rList.Damaged("the raw animation count is larger than the chunk");
    return false;
  }
  rList.m_pRawAnimations = Count ? QFNewArray<tQFAnimRaw>(Count, XQMEM_NORMAL, __LINE__, kFile) : nullptr;
  if (Count && !rList.m_pRawAnimations) {
    rList.Damaged("no memory for the raw animations");
    return false;
  }
  rList.m_nRawAnimations = Count;
  int64_t At = 4;
  for (uint32_t i = 0; i < Count; ++i) {
    const char* pWhy = nullptr;
    const int32_t Used = rList.m_pRawAnimations[i].Load(Bytes.Data() + At, Bytes.Size() - At, Version,
                                                       rList.m_pSkeletons, static_cast<int32_t>(rList.m_nSkeletons), &pWhy);
    if (Used < 0) {
      char Why[160];
      // Adds the record's position to the reason and falls back to a fixed word when the loader
      // gave none.
      std::snprintf(Why, sizeof(Why), "raw animation %u: %s", i, pWhy ? pWhy : "unreadable");
      rList.Damaged(Why);
      ResetRaws(rList);
      return false;
    }
    At += Used;
  }
  return true;
}

// Needs the node data chunk loaded first. With no raw animations even index 0 fails the range test
// below, so a list that isn't empty would be refused.
bool tQFAnimList::tLIST::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFAnimList& rList = *m_pParent;
  ResetAnims(rList);
  if (Version < 1) {
    FailChunk(rList, "animation list of version 0");
    return false;
  }
  tChunkBytes Bytes(rFile, DataSize);
  if (Bytes.Size() < 4) {
    rList.Damaged("the animation chunk is cut short");
    return false;
  }
  const uint32_t Count = ByteOrder_LoadBE32(Bytes.Data());
  // These records have a fixed size, so this one test also proves that every read in the loop
  // below stays inside the chunk.
  if (static_cast<int64_t>(Count) * tQFAnim::RECORD_BYTES > Bytes.Size() - 4) {
    rList.Damaged("the animation count is larger than the chunk");
    return false;
  }
  rList.m_pAnimations = Count ? QFNewArray<tQFAnim>(Count, XQMEM_NORMAL, __LINE__, kFile) : nullptr;
  if (Count && !rList.m_pAnimations) {
    rList.Damaged("no memory for the animations");
    return false;
  }
  rList.m_nAnimations = Count;
  for (uint32_t i = 0; i < Count; ++i) {
    tQFAnim& rAnim = rList.m_pAnimations[i];
    rAnim.Load(Bytes.Data() + 4 + static_cast<size_t>(i) * tQFAnim::RECORD_BYTES);
    if (rAnim.GetRawAnimIndex() >= rList.m_nRawAnimations) {
      QFASSERTL(false, ASSERT_DEFAULT, "Raw animation index is out of range.");
      FailChunk(rList, "an animation names a raw animation that does not exist");
      ResetAnims(rList);
      return false;
    }
    // Stores a pointer into the raw animation array, which must therefore stay where it is;
    // ResetRaws deletes the animations before that array for this reason.
    rAnim.SetRawAnim(&rList.m_pRawAnimations[rAnim.GetRawAnimIndex()]);
  }
  return true;
}
