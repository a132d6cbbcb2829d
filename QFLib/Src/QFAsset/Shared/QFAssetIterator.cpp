// Iteration over the assets of a group and its subtree.
#include "QFAsset/QFAssetIterator.h"

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/Shared/QFAssetTree.h"

// Walks a group's hash buckets, and with recursion its whole subtree, always holding the next
// matching asset ready in m_pAsset. SeekLocked does the searching for both the rewinds and
// GetNext, and expects the tree's lock to be held. A null m_pAsset means the walk is over.
tQFAssetIteratorBase::tQFAssetIteratorBase(const tQFAssetGroup* pGroup, bool Recurse)
    : tQFAssetIteratorBase(pGroup, 0, Recurse) {}

tQFAssetIteratorBase::tQFAssetIteratorBase(const tQFAssetGroup* pGroup, uint32_t AssetTypeID, bool Recurse)
    : m_pStartGroup(pGroup),
      m_pAsset(nullptr),
      m_AssetTypeID(),
      m_NumAssetTypesFinding(0),
      m_CurHashIndex(0),
      m_Recurse(Recurse),
      m_pCurrentGroup(pGroup) {
  // Type 0 leaves the filter empty, and Passes then accepts every asset.
  if (AssetTypeID != 0) {
    m_AssetTypeID[0] = AssetTypeID;
    m_NumAssetTypesFinding = 1;
  }
  GoToStart();
}

bool tQFAssetIteratorBase::Passes(const tQFAsset* pAsset) const {
  if (m_NumAssetTypesFinding == 0) return true;
  const uint32_t ID = pAsset->GetTypeID();
  for (uint32_t i = 0; i < m_NumAssetTypesFinding; ++i)
    if (m_AssetTypeID[i] == ID) return true;
  return false;
}

const tQFAssetGroup* tQFAssetIteratorBase::NextGroupLocked(const tQFAssetGroup* pGroup) const {
  if (pGroup->m_pChild) return pGroup->m_pChild;
  // Climbing stops at the start group, so its own siblings are never visited.
  while (pGroup && pGroup != m_pStartGroup) {
    if (pGroup->m_pNext) return pGroup->m_pNext;
    pGroup = pGroup->m_pParent;
  }
  return nullptr;
}

void tQFAssetIteratorBase::SeekLocked(tQFAsset* pFrom) {
  const tQFAssetGroup* pGroup = m_pCurrentGroup;
  tQFAsset* p = pFrom;
  while (pGroup) {
    for (;;) {
      // A chain's last asset may link to itself, which counts as the end here and in GetNext.
      for (; p; p = p->GetNextInChain() == p ? nullptr : p->GetNextInChain()) {
        if (Passes(p)) {
          m_pAsset = p;
          m_pCurrentGroup = pGroup;
          return;
        }
      }
      if (++m_CurHashIndex >= static_cast<uint32_t>(tQFAssetGroup::NUM_BUCKETS)) break;
      p = pGroup->m_pAssets[m_CurHashIndex];
    }
    if (!m_Recurse) break;
    pGroup = NextGroupLocked(pGroup);
    m_CurHashIndex = 0;
    p = pGroup ? pGroup->m_pAssets[0] : nullptr;
  }
  m_pAsset = nullptr;
  m_pCurrentGroup = pGroup;
}

tQFAsset* tQFAssetIteratorBase::GetNext() {
  tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
  tQFAsset* pAsset = m_pAsset;
  // The position moves on before the asset is returned; at the end nothing moves, so further calls
  // keep returning null.
  if (pAsset) {
    tQFAsset* pNext = pAsset->GetNextInChain();
    SeekLocked(pNext == pAsset ? nullptr : pNext);
  }
  return pAsset;
}

void tQFAssetIteratorBase::GoToStartOfGroup() {
  tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
  m_CurHashIndex = 0;
  m_pAsset = nullptr;
  // This rewinds the group of the pending asset, which may already lie beyond the last one
  // returned. After a finished recursive walk the group is null, and only GoToStart begins again.
  if (m_pCurrentGroup) SeekLocked(m_pCurrentGroup->m_pAssets[0]);
}

void tQFAssetIteratorBase::GoToStart() {
  m_pCurrentGroup = m_pStartGroup;
  GoToStartOfGroup();
}
