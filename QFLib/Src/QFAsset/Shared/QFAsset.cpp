// The asset base: reference counting, the release rules, bucket chains,
// chunks, type records, paths and unique names.
#include "QFAsset/QFAsset.h"

#include <cstdio>
#include <cstring>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/Shared/QFAssetSafeRelease.h"
#include "QFAsset/Shared/QFAssetTree.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

// ---------------------------------------------------------------------------
// Type records
// ---------------------------------------------------------------------------

tQFAsset::tType::tType(uint32_t ID, const char* pName)
    : m_ID(ID), m_pTypeName(pName), m_pChunkTypes(nullptr), m_pNext(nullptr) {}

tQFAsset::tType::~tType() {}

// Registration with the pool happens only when DoCreate delivered an asset; a null result goes
// straight back to the caller.
tQFAsset* tQFAsset::tType::Create(const char* pAssetName, const char* pPath) {
  tQFAsset* pAsset = DoCreate(pAssetName);
  if (pAsset) tQFAssetPool::RegisterAsset(*pAsset, pPath);
  return pAsset;
}

// The search starts at this record and follows m_pNext, so it covers the whole list only when
// called on the list's head.
tQFAsset::tType* tQFAsset::tType::Find(uint32_t ID) {
  for (tType* p = this; p; p = p->m_pNext)
    if (p->m_ID == ID) return p;
  return nullptr;
}

void tQFAsset::tType::RegisterChunkType(tChunk::tType* pChunk) {
  if (!pChunk) return;
  // A record linked twice would make its list a ring.
  for (tChunk::tType* p = m_pChunkTypes; p; p = p->m_pNext)
    if (p == pChunk) return;
  // New records go in at the head, so of two records with the same ID the one registered last is
  // found first.
  pChunk->m_pNext = m_pChunkTypes;
  m_pChunkTypes = pChunk;
}

tQFAsset::tChunk::tType* tQFAsset::tType::FindChunkType(uint32_t ID) {
  // Find walks from its own record, so an empty list has to be caught here before the call.
  return m_pChunkTypes ? m_pChunkTypes->Find(ID) : nullptr;
}

// ---------------------------------------------------------------------------
// Construction and the virtual operations' base behaviour
// ---------------------------------------------------------------------------

tQFAsset::tQFAsset(const char* pName)
    : m_pGroup(nullptr),
      m_pPrev(nullptr),
      m_pNext(nullptr),
      m_Name(pName),
      m_pChunks(nullptr),
      m_pLastChunk(nullptr),
      m_References(0),
      m_Flags(0),
      m_QueueEntries(0),
      m_FinaliseEntries(0) {}

tQFAsset::~tQFAsset() {
  // No queue entry or finalise node may outlive the asset.
  tQFAssetSafeRelease::Forget(*this);
  // Chunks go here without being asked whether others refer to them, unlike in DoRelease, where
  // one referred-to chunk keeps the asset alive.
  DestroyChunks();
  // After DoRelease the group is already null and this is skipped. On a direct delete the asset
  // leaves its chain whatever its count, hence false.
  if (m_pGroup) UnlinkFromGroup(false);
}

tQFWorldProcessAPI* tQFAsset::GetProcessAPI() { return nullptr; }
void tQFAsset::EndAssetBrowser() {}
tQFAssetEx* tQFAsset::GetAssetEx() { return nullptr; }
tQFAssetReferenceable* tQFAsset::GetAssetReferenceable() { return nullptr; }
int32_t tQFAsset::SaveExpanded(const tQFAssetWriteFns*, int32_t*) { return -1; }
void tQFAsset::Preview(float&, float&) {}
void tQFAsset::DebugSelectAsset(tQFAssetDebugList&) {}
void tQFAsset::Reset() {}
int32_t tQFAsset::DoGetSize() { return 0; }
bool tQFAsset::StartLoad(tQFAssetFile&, int32_t, int32_t) { return true; }
bool tQFAsset::EndLoad(bool) { return true; }
void tQFAsset::Finalise() { SetFlagBits(FLAG_FINALISED); }
void tQFAsset::StartReset() { Reset(); }

// ---------------------------------------------------------------------------
// References and release
// ---------------------------------------------------------------------------

bool tQFAsset::DecRef() {
  // fetch_sub returns the count before the decrement. With 2 the asset still has one holder and
  // the call returns false; with 1 this caller dropped the last reference and goes on to the
  // release.
  const int32_t Before = m_References.fetch_sub(1, std::memory_order_acq_rel);
  QFASSERTF(Before > 0, "Warning asset %s has negative reference count", GetName());
  if (Before - 1 > 0) return false;
  // This has to come before DoRelease, which may delete the asset.
  if (GetFlags() & FLAG_QUEUED) RemoveFromSafeRelease();
  return DoRelease(nullptr);
}

// The flag is set before the count drops, because DoRelease leaves an asset alone that is not
// flagged for release. A plain DecRef down to zero therefore does not by itself destroy an
// unflagged asset. True means the asset is gone and must not be touched again.
bool tQFAsset::Release() {
  SetFlagBits(FLAG_RELEASE_PENDING);
  return DecRef();
}

// Destroys the asset once it is unheld, flagged, free of chunks and out of its group; failing one
// of these, it returns false and the asset stays. DecRef passes null to try all chunks. A chunk
// losing a referrer passes the chunk referred to, so that a release held up earlier can go on.
bool tQFAsset::DoRelease(tChunk* pReleasedChunk) {
  if (GetReferenceCount() > 0 || !FlaggedForRelease()) return false;
  // A chunk that others still refer to refuses to go and so keeps its asset. The attempt is
  // repeated when such a referrer unlinks itself and calls DoRelease again.
  if (!ReleaseChunks(pReleasedChunk)) return false;
  StartReset();
  // A lookup may have taken the asset again since the count reached zero; its
  // holder's last release then destroys it.
  if (!UnlinkFromGroup(true)) return false;
  QFDelete(this);
  return true;
}

// Tries the chunks from the head up to and including pReleasedChunk, or all of them when it is
// null. The result tells whether the list is now empty, not whether this call removed something.
bool tQFAsset::ReleaseChunks(tChunk* pReleasedChunk) {
  tChunk* pPrev = nullptr;
  for (tChunk* p = m_pChunks; p;) {
    // A successful Release deletes the chunk, so its successor must be read first. pPrev moves on
    // only past chunks that stay, which keeps it a valid neighbour for UnlinkChunk.
    tChunk* pNext = p->m_pNext;
    const bool bLast = p == pReleasedChunk;
    if (p->Release())
      UnlinkChunk(pPrev, pNext);
    else
      pPrev = p;
    // The chunks after the one let go stay as they are.
    if (bLast) break;
    p = pNext;
  }
  return m_pChunks == nullptr;
}

bool tQFAsset::UnlinkFromGroup(bool bOnlyWhenUnheld) {
  // The count is read again under the exclusive tree lock, so that for anyone working under that
  // lock the check and the unlinking are one step.
  tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
  if (bOnlyWhenUnheld && GetReferenceCount() > 0) return false;
  tQFAssetGroup* pGroup = m_pGroup;
  // An asset in no group has nothing to unlink, which counts as success and lets DoRelease go on
  // to delete it.
  if (!pGroup) return true;
  tQFAsset* pNext = m_pNext;
  if (m_pPrev) m_pPrev->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  m_pPrev = m_pNext = nullptr;
  m_pGroup = nullptr;
  // The asset's own links are already cleared at this point, so the group is handed the former
  // successor separately.
  pGroup->RemoveAssetLocked(*this, pNext);
  return true;
}

void tQFAsset::SetFlags(uint8_t Flags) {
  // FLAG_QUEUED cannot be changed through here: its bit is taken from the current flags, whatever
  // the caller passes. If another thread changes the flags in between, the exchange fails, reloads
  // Old, and New is worked out afresh, so that change to the queue bit is not lost.
  uint8_t Old = m_Flags.load(std::memory_order_relaxed);
  uint8_t New;
  do {
    New = static_cast<uint8_t>((Flags & ~FLAG_QUEUED) | (Old & FLAG_QUEUED));
  } while (!m_Flags.compare_exchange_weak(Old, New, std::memory_order_acq_rel));
}

void tQFAsset::SetSafeToReload(bool Safe) {
  if (Safe)
    SetFlagBits(FLAG_SAFE_TO_RELOAD);
  else
    ClearFlagBits(FLAG_SAFE_TO_RELOAD);
}

// An asset without a type record reports 0, the value that Find takes as "any type" when it is
// asked for.
uint32_t tQFAsset::GetTypeID() const {
  const tType* pType = GetType();
  return pType ? pType->GetID() : 0;
}

// ---------------------------------------------------------------------------
// Bucket chains
// ---------------------------------------------------------------------------

tQFAsset* tQFAsset::InsertAsset(tQFAsset* pAssetList, tQFAssetGroup* pGroup) {
  tQFAsset* pPrev = nullptr;
  tQFAsset* pStop = pAssetList;
  // The chain runs in descending order of Compare. With names ordered A < B < D, inserting B into
  // D, A passes D and stops at A, giving D, B, A. Find relies on this order to stop early.
  while (pStop && m_Name.Compare(pStop->m_Name) < 0) {
    // A node that is its own successor would keep the walk going forever. The problem is reported
    // and the list goes back unchanged, with this asset not linked.
    if (pStop->m_pNext == pStop) {
      tQFAssetTree::Defer(tQFAssetTree::STUCK_IN_LOOP);
      return pAssetList;
    }
    pPrev = pStop;
    pStop = pStop->m_pNext;
  }
  // Assets of equal names stand side by side; this one must not be among them.
  for (tQFAsset* p = pStop; p && m_Name.Compare(p->m_Name) == 0; p = p->m_pNext == p ? nullptr : p->m_pNext) {
    if (p == this) {
      tQFAssetTree::Defer(tQFAssetTree::INSERT_EXISTS);
      return pAssetList;
    }
  }
  // The asset goes in front of those with an equal name, so Find meets the newest first.
  m_pPrev = pPrev;
  m_pNext = pStop;
  if (pStop) pStop->m_pPrev = this;
  if (pPrev) pPrev->m_pNext = this;
  m_pGroup = pGroup;
  // Without a predecessor this asset is the new head, so the caller must store the returned
  // pointer as its list.
  return pPrev ? pAssetList : this;
}

// Walks from this asset on, so it is meant for a bucket's head. Type 0 accepts the first asset of
// that name. No reference is added here.
tQFAsset* tQFAsset::Find(const tQFAssetName& Name, uint32_t Type) {
  for (tQFAsset* p = this; p; p = p->m_pNext) {
    const int32_t Order = p->m_Name.Compare(Name);
    if (Order == 0) {
      if (Type == 0 || p->GetTypeID() == Type) return p;
    } else if (Order < 0) {
      return nullptr;  // past every asset of that name
    }
    if (p->m_pNext == p) {
      tQFAssetTree::Defer(tQFAssetTree::STUCK_IN_LOOP);
      return nullptr;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Chunks of an asset
// ---------------------------------------------------------------------------

void tQFAsset::UnlinkChunk(tChunk* pPrev, tChunk* pNext) {
  // The neighbours come from the caller because the list is singly linked and the removed chunk
  // may already be deleted; it is not read here.
  if (pPrev)
    pPrev->m_pNext = pNext;
  else
    m_pChunks = pNext;
  // Removing the tail moves m_pLastChunk back; removing the sole chunk leaves both ends null, as
  // AppendChunk expects of an empty list.
  if (!pNext) m_pLastChunk = pPrev;
}

void tQFAsset::AppendChunk(tChunk* pChunk) {
  pChunk->m_pNext = nullptr;
  if (m_pLastChunk)
    m_pLastChunk->m_pNext = pChunk;
  else
    m_pChunks = pChunk;
  m_pLastChunk = pChunk;
}

tQFAsset::tChunk* tQFAsset::FindChunk(int32_t ID, uint32_t ChunkType, bool CreateIfNotFound) {
  tChunk* pChunk = m_pChunks ? m_pChunks->Find(ID, ChunkType) : nullptr;
  if (!pChunk && CreateIfNotFound) pChunk = CreateChunk(ChunkType, ID);
  return pChunk;
}

// Only chunk types registered with this asset's type can be created. An unknown ID, a missing type
// record or a failed DoCreate yields null and leaves the list as it was.
tQFAsset::tChunk* tQFAsset::CreateChunk(uint32_t ChunkTypeID, int32_t LocalID) {
  tType* pType = GetType();
  tChunk::tType* pChunkType = pType ? pType->FindChunkType(ChunkTypeID) : nullptr;
  if (!pChunkType) return nullptr;
  tChunk* pChunk = pChunkType->DoCreate(LocalID, *this);
  if (pChunk) AppendChunk(pChunk);
  return pChunk;
}

// First half of a pair with DeleteOldChunks: between the two calls, chunks that are taken over
// lose the old mark, and the rest are removed.
void tQFAsset::MarkChunksAsOld() {
  for (tChunk* p = m_pChunks; p; p = p->m_pNext) p->MarkAsOld();
}

void tQFAsset::DeleteOldChunks() {
  tChunk* pPrev = nullptr;
  for (tChunk* p = m_pChunks; p;) {
    tChunk* pNext = p->m_pNext;
    // An old chunk that others refer to refuses Release and stays linked.
    if (p->IsOld() && p->Release())
      UnlinkChunk(pPrev, pNext);
    else
      pPrev = p;
    p = pNext;
  }
}

void tQFAsset::DeleteChunk(tChunk* pChunkToDelete) {
  tChunk* pPrev = nullptr;
  for (tChunk* p = m_pChunks; p; pPrev = p, p = p->m_pNext) {
    // The continue still runs the loop's step, which moves pPrev along. A chunk that is not in
    // this list is ignored.
    if (p != pChunkToDelete) continue;
    tChunk* pNext = p->m_pNext;
    if (p->Release()) UnlinkChunk(pPrev, pNext);
    return;
  }
}

void tQFAsset::DestroyChunks() {
  while (tChunk* p = m_pChunks) {
    // The head moves on before the chunk is detached and deleted, so the list does not lead to a
    // dying chunk. Detach cuts the links in both directions, which is why referrers need not be
    // gone first.
    m_pChunks = p->m_pNext;
    p->Detach();
    QFDelete(p);
  }
  m_pLastChunk = nullptr;
}

int32_t tQFAsset::GetSize() {
  int32_t Size = DoGetSize();
  for (tChunk* p = m_pChunks; p; p = p->m_pNext) Size += p->DoGetSize();
  return Size;
}

// ---------------------------------------------------------------------------
// Paths and unique names
// ---------------------------------------------------------------------------

int32_t tQFAsset::GetPath(char* pPath, int32_t Size, const tQFAssetGroup* pRelative) const {
  // Pos keeps counting past the end of the buffer while writing stops at Size - 1. With Size 8 and
  // a path of 12 characters, 7 are written and the terminator lands at index 7.
  int32_t Pos = 0;
  int32_t Count = 1;  // an asset in no group: its name alone
  tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
  if (m_pGroup) Count = m_pGroup->GetPathLocked(pPath, Size, Pos, pRelative);
  const char* pName = m_Name.GetName();
  for (const char* p = pName; *p; ++p, ++Pos)
    if (pPath && Pos < Size - 1) pPath[Pos] = *p;
  if (pPath && Size > 0) pPath[Pos < Size ? Pos : Size - 1] = 0;
  // For an asset in no group this is the name's length plus the terminator: "abc" gives 4.
  return Count + static_cast<int32_t>(std::strlen(pName));
}

namespace {

// True when an asset of that name and type exists; the lookup's reference is
// dropped again.
bool NameTaken(const char* pName, uint32_t Type) {
  tQFAsset* pAsset = tQFAssetPool::Find(pName, Type, false);
  if (!pAsset) return false;
  // DecRef rather than Release, so that merely asking for a name does not flag the asset for
  // release.
  pAsset->DecRef();
  return true;
}

}  // namespace

// The result lives in a buffer of the calling thread and is overwritten by its next call. The name
// is only checked, not reserved. If "Tree7" is taken, its digits are cut off and "Tree2", "Tree3"
// and so on are tried; should no number do, the given name comes back.
const char* tQFAsset::GetUniqueName(const tQFAssetName& Name, uint32_t Type) {
  thread_local char t_Result[32];
  char Base[32];
  std::snprintf(Base, sizeof(Base), "%s", Name.GetName());
  if (!NameTaken(Base, Type)) {
    std::memcpy(t_Result, Base, sizeof(t_Result));
    return t_Result;
  }
  int32_t Length = static_cast<int32_t>(std::strlen(Base));
  while (Length > 0 && Base[Length - 1] >= '0' && Base[Length - 1] <= '9') --Length;
  Base[Length] = 0;
  // Room for the longest case: 31 characters of base, 10 digits and the terminator make 42.
  char Candidate[48];
  // The counter has 64 bits so that stepping past INT32_MAX ends the loop instead of overflowing.
  for (int64_t Number = 2; Number <= INT32_MAX; ++Number) {
    const int32_t Formatted =
        std::snprintf(Candidate, sizeof(Candidate), "%s%d", Base, static_cast<int32_t>(Number));
    if (Formatted > tQFAssetName::MAX_LENGTH) {
      // Too long: the base gives up its last character and the next number
      // is tried.
      if (Length > 0) Base[--Length] = 0;
      continue;
    }
    if (!NameTaken(Candidate, Type)) {
      std::memcpy(t_Result, Candidate, sizeof(t_Result));
      t_Result[sizeof(t_Result) - 1] = 0;
      return t_Result;
    }
  }
  std::memcpy(t_Result, Name.GetName(), sizeof(t_Result));
  return t_Result;
}
