// Iterators over the assets of a group, optionally of one type and optionally
// through the group's whole subtree.
//
//   tQFAssetIterator<tQFLight> Lights(tQFAssetPool::GetRoot(), true);
//   while (tQFLight* pLight = Lights.GetNext()) ...
//
// A group's buckets are walked from 0 to 63, each chain from its head.  With
// recursion the walk then goes depth first through the start group's subtree:
// a group's own assets come before those of its children, newest child first.
// No reference is taken.  Each step reads the tree under its lock; the asset
// the iterator stands on must not be destroyed between two steps.
#pragma once

#include <cstdint>

class tQFAsset;
class tQFAssetGroup;

class tQFAssetIteratorBase {
 public:
  tQFAssetIteratorBase(const tQFAssetGroup* pGroup, bool Recurse);
  // AssetTypeID 0 takes any type.
  tQFAssetIteratorBase(const tQFAssetGroup* pGroup, uint32_t AssetTypeID, bool Recurse);

  // The asset the iterator stands on (null at the end); moves to the next one
  // that passes the filter.
  tQFAsset* GetNext();
  // Back to the first matching asset of the start group (or its subtree).
  void GoToStart();
  // The first matching asset of the current group and, when recursing and it
  // has none, of the groups after it.
  void GoToStartOfGroup();

 protected:
  const tQFAssetGroup* m_pStartGroup;
  tQFAsset* m_pAsset;
  uint32_t m_AssetTypeID[4];
  uint32_t m_NumAssetTypesFinding;  // 0 (any type) or 1
  uint32_t m_CurHashIndex;
  bool m_Recurse;
  const tQFAssetGroup* m_pCurrentGroup;

 private:
  bool Passes(const tQFAsset* pAsset) const;
  // From bucket m_CurHashIndex of the current group (starting at pFrom in that
  // bucket), on through the walk: the next matching asset (lock held).
  void SeekLocked(tQFAsset* pFrom);
  // The group after the current one in the depth-first walk, or null.
  const tQFAssetGroup* NextGroupLocked(const tQFAssetGroup* pGroup) const;
};

// Assets of the class T (filtered on T::TypeID).
template <class T>
class tQFAssetIterator : public tQFAssetIteratorBase {
 public:
  tQFAssetIterator(const tQFAssetGroup* pGroup, bool Recurse) : tQFAssetIteratorBase(pGroup, T::TypeID, Recurse) {}
  T* GetNext() { return static_cast<T*>(tQFAssetIteratorBase::GetNext()); }
};
