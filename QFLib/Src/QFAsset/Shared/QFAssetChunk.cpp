// Chunks: the typed blocks of an asset, their references and the iterator.
#include "QFAsset/QFAsset.h"
#include "QFAsset/Shared/QFAssetLinks.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

// Handles an asset's typed blocks and the links by which a chunk in one asset refers to a chunk in
// another. Referrers hang in a list that starts at the target's m_pRefChild and runs through
// m_pRefSibling, each pointing back with m_pRefParent. A chunk with referrers refuses Release,
// which holds up the release of its asset. When a referrer resets or detaches, it unlinks itself
// and may call DoRelease on that asset so the release can finish. The iterator walks one asset's
// chunks, filtered by type.
tQFAsset::tChunk::tType::tType(uint32_t ChunkID, const char* pTypeName, bool KeepAfterLoad)
    : m_ChunkID(ChunkID), m_NumOf(0), m_KeepAfterLoad(KeepAfterLoad), m_pTypeName(pTypeName), m_pNext(nullptr) {}

tQFAsset::tChunk::tType::~tType() {}

tQFAsset::tChunk::tType* tQFAsset::tChunk::tType::Find(uint32_t ID) {
  for (tType* p = this; p; p = p->m_pNext)
    if (p->m_ChunkID == ID) return p;
  return nullptr;
}

tQFAsset::tChunk::tChunk(int32_t UniqueID, tQFAsset& rParent)
    : m_pParent(&rParent),
      m_UniqueID(UniqueID),
      m_pNext(nullptr),
      m_pRefChild(nullptr),
      m_pRefSibling(nullptr),
      m_pRefParent(nullptr),
      m_Flags(0) {}

tQFAsset::tChunk::~tChunk() {}

int32_t tQFAsset::tChunk::SaveExpanded(const tQFAssetWriteFns*, int32_t*) { return 0; }
void tQFAsset::tChunk::Preview(float&, float&) {}
void tQFAsset::tChunk::DebugSelectChunk(tQFAssetDebugList&) {}
int32_t tQFAsset::tChunk::DoGetSize() { return 0; }
uint32_t tQFAsset::tChunk::StartReference(tQFAsset&, tQFAsset&, uint32_t) { return 0; }
bool tQFAsset::tChunk::EndReference(tQFAsset&, uint32_t, tChunk*) { return true; }
void tQFAsset::tChunk::Reset() {}
void tQFAsset::tChunk::ResetToDefault() {}

uint32_t tQFAsset::tChunk::GetTypeID() const {
  const tType* pType = GetType();
  return pType ? pType->GetID() : 0;
}

void tQFAsset::tChunk::SetValid(bool Valid) {
  if (Valid)
    m_Flags |= CHUNK_VALID;
  else
    m_Flags &= static_cast<uint16_t>(~CHUNK_VALID);
}

tQFAsset::tChunk* tQFAsset::tChunk::Find(int32_t ID, uint32_t ChunkTypeID) {
  for (tChunk* p = this; p; p = p->m_pNext)
    if (p->m_UniqueID == ID && p->GetTypeID() == ChunkTypeID) return p;
  return nullptr;
}

// Called on the chunk to be referred to; the target is the chunk of the same ID and type in
// rInAsset. StartReference chooses the mode, and since its base version returns 0, a chunk type
// that does not override it cannot be referenced.
bool tQFAsset::tChunk::Reference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) {
  const uint32_t Mode = StartReference(rInAsset, rFromAsset, Flags);
  if (Mode == 0) return false;
  tChunk* pTarget = nullptr;
  if ((Mode & (REF_FIND | REF_CREATE)) == (REF_FIND | REF_CREATE)) {
    pTarget = rInAsset.FindChunk(m_UniqueID, GetTypeID(), true);
    if (!pTarget) {
      QFFAILL(ASSERT_FATAL, "Failed to create or find chunk");
      return false;
    }
    // A chunk that others refer to is not turned into a referrer itself.
    if (pTarget->m_pRefChild) {
      QFFAIL("You can not make this a refernece since others refer to it.");
      return false;
    }
    if (pTarget->m_pRefParent == this) {
      // Kept as it is; it must not go with the chunks that were not taken over.
      pTarget->MarkAsCurrent();
      return true;
    }
    // Clears the target's former content and its link to another parent before EndReference sets
    // it up.
    pTarget->StartReset();
  }
  if (!EndReference(rInAsset, Flags, pTarget)) return false;
  if (!pTarget) return true;
  // Only the full mode links the two chunks; otherwise the target is finished without holding this
  // chunk.
  if (Mode == REF_FULL) {
    pTarget->m_pRefSibling = m_pRefChild;
    m_pRefChild = pTarget;
    pTarget->m_pRefParent = this;
    pTarget->m_Flags |= CHUNK_REFERENCING;
  }
  pTarget->MarkAsCurrent();
  return true;
}

void tQFAsset::tChunk::StartReset() {
  Reset();
  m_Flags &= static_cast<uint16_t>(~CHUNK_OLD);
  if (!m_pRefParent) return;
  // Read before the unlinking, as the parent is still needed after it.
  tChunk* pParent = m_pRefParent;
  // The parent chunk's owner may have been waiting for its last referrer.
  m_Flags &= static_cast<uint16_t>(~CHUNK_REFERENCING);
  // DoRelease does nothing unless the parent's owner is unheld and flagged for release, so the
  // call is harmless for an asset in use.
  if (!QFAsset_UnlinkReferrer(*this)) pParent->m_pParent->DoRelease(pParent);
}

// False means others still refer to the chunk and it stays. True means it is deleted, so a caller
// walking the list must have read the successor before.
bool tQFAsset::tChunk::Release() {
  if (m_pRefChild) return false;
  StartReset();
  QFDelete(this);
  return true;
}

// Prepares a chunk for deletion that cannot be refused: it leaves its own parent as in StartReset,
// but without Reset, and then lets go of its referrers.
void tQFAsset::tChunk::Detach() {
  if (m_pRefParent) {
    tChunk* pParent = m_pRefParent;
    m_Flags &= static_cast<uint16_t>(~CHUNK_REFERENCING);
    if (!QFAsset_UnlinkReferrer(*this)) pParent->m_pParent->DoRelease(pParent);
  }
  // The referrers stay in their own assets and only lose the mark that says they refer to
  // something.
  QFAsset_ForgetReferrers(*this, [](tChunk& rReferrer) {
    rReferrer.m_Flags &= static_cast<uint16_t>(~CHUNK_REFERENCING);
  });
}

// ---------------------------------------------------------------------------
// Chunk iterator
// ---------------------------------------------------------------------------

tQFAsset::tChunk* tQFAssetChunkIteratorBase::Skip(tQFAsset::tChunk* pChunk) const {
  while (pChunk && m_ChunkTypeID != 0 && pChunk->GetTypeID() != m_ChunkTypeID) pChunk = pChunk->Next();
  return pChunk;
}

// A null asset gives an empty iteration, and a type ID of 0 lets every chunk through.
void tQFAssetChunkIteratorBase::GoToStart() { m_pNext = Skip(m_pAsset ? m_pAsset->GetChunks() : nullptr); }

tQFAsset::tChunk* tQFAssetChunkIteratorBase::GetNext() {
  tQFAsset::tChunk* pChunk = m_pNext;
  // The successor is found before the chunk is handed out, so the caller may delete the chunk it
  // got, but not the one after it.
  if (pChunk) m_pNext = Skip(pChunk->Next());
  return pChunk;
}
