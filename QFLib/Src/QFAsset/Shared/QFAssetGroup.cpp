// Asset groups: buckets, child groups, deletion and paths.
#include "QFAsset/QFAssetGroup.h"

#include <cstdio>
#include <cstring>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/Shared/QFAssetTree.h"
#include "XQMem/XQMem.h"

namespace {

// The mask picks a valid bucket only while NUM_BUCKETS is a power of two; with 16 buckets, say,
// hash 37 lands in bucket 5. Insertion, lookup and removal all use it, so an asset's name must not
// change while it is in a group.
inline int32_t BucketOf(const tQFAssetName& rName) {
  return static_cast<int32_t>(rName.GetHash() & (tQFAssetGroup::NUM_BUCKETS - 1));
}

// Writes a path into a caller's buffer: never past Length bytes, always
// leaving room for the terminator; the position counts on past the end.
struct tPathWriter {
  char* m_pBuffer;
  int32_t m_Length;
  // A reference, so the recursive levels of GetPathLocked go on from one shared position.
  int32_t& m_rPos;

  void Put(char c) {
    if (m_pBuffer && m_rPos < m_Length - 1) m_pBuffer[m_rPos] = c;
    ++m_rPos;
  }
  void Put(const char* pText) {
    while (*pText) Put(*pText++);
  }
};

// Appends "name, name, ..." (at most five names) and the closing bracket.
struct tNameList {
  char* m_pText;
  size_t m_Size;
  int32_t m_Count = 0;

  void Add(const char* pName) {
    if (m_Count < 5) {
      size_t Used = std::strlen(m_pText);
      std::snprintf(m_pText + Used, m_Size - Used, "%s%s", m_Count ? ", " : "", pName);
    }
    ++m_Count;
  }
  void Close() {
    const size_t Used = std::strlen(m_pText);
    // Seven names added give the first five followed by ", ...)", because m_Count also counts the
    // names left out.
    std::snprintf(m_pText + Used, m_Size - Used, "%s", m_Count > 5 ? ", ...)" : ")");
  }
};

}  // namespace

// Links the new group in as its parent's first child; without a parent it stays unlinked.
// m_AutoDelete is 0 for a group that goes once it is empty, and any other value holds it.
// CreateGroupLocked gets here with the tree lock already held, so the lock has to nest within a
// thread.
tQFAssetGroup::tQFAssetGroup(const tQFAssetName& Name, tQFAssetGroup* pParent, bool AutoDelete)
    : m_NumAssets(0),
      m_TotalMem(0),
      m_AssetMem(0),
      m_Name(Name),
      m_pAssets(),
      m_pNext(nullptr),
      m_pPrev(nullptr),
      m_pParent(pParent),
      m_pChild(nullptr),
      m_AutoDelete(AutoDelete ? 0 : 1) {
  if (!pParent) return;
  tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
  m_pNext = pParent->m_pChild;
  if (m_pNext) m_pNext->m_pPrev = this;
  pParent->m_pChild = this;
}

tQFAssetGroup::~tQFAssetGroup() {
  tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
  if (m_NumAssets != 0) tQFAssetTree::Defer(tQFAssetTree::GROUP_HAS_ASSETS);
  if (m_pChild) tQFAssetTree::Defer(tQFAssetTree::GROUP_HAS_CHILDREN);
  // Whatever is left is cut loose rather than left pointing at freed memory.
  for (tQFAsset*& rHead : m_pAssets) {
    for (tQFAsset* p = rHead; p;) {
      // The last asset of a chain may point to itself instead of to null, so both count as the
      // end. The link is read before it is cleared below.
      tQFAsset* pNext = p->m_pNext == p ? nullptr : p->m_pNext;
      p->m_pGroup = nullptr;
      p->m_pPrev = p->m_pNext = nullptr;
      p = pNext;
    }
    rHead = nullptr;
  }
  for (tQFAssetGroup* p = m_pChild; p; p = p->m_pNext) p->m_pParent = nullptr;

  // The pool's current group must not go on pointing at a destroyed one, so it falls back to the
  // root.
  if (tQFAssetPool::GetCurrentGroup() == this) tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());

  tQFAssetGroup* pParent = m_pParent;
  if (!pParent) return;
  if (m_pPrev)
    m_pPrev->m_pNext = m_pNext;
  else
    pParent->m_pChild = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  m_pParent = m_pNext = m_pPrev = nullptr;
  // Removing this group may have emptied its parent, so deletion climbs: if C was the last thing
  // in B, and B the last in A, all three go when B and A are auto-delete groups. The climb stops
  // at a group that is held or not empty, and at the root.
  if (pParent->m_AutoDelete == 0 && pParent->IsEmpty() && pParent != tQFAssetPool::GetRoot()) Destroy(pParent);
}

void tQFAssetGroup::Destroy(tQFAssetGroup* pGroup) {
  if (!pGroup || pGroup == tQFAssetPool::GetRoot()) return;
  QFDelete(pGroup);
}

tQFAssetGroup* tQFAssetGroup::FindGroupLocked(const tQFAssetName& rName) const {
  for (tQFAssetGroup* p = m_pChild; p; p = p->m_pNext)
    if (p->m_Name.Compare(rName) == 0) return p;
  return nullptr;
}

tQFAssetGroup* tQFAssetGroup::FindGroup(const tQFAssetName& rName) {
  tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
  return FindGroupLocked(rName);
}

// With CheckedDoesNotExist set the search is skipped, so the caller must have searched under the
// same lock hold or two groups can share a name. When an existing group is returned, its own
// auto-delete setting stays and the AutoDelete argument has no effect.
tQFAssetGroup* tQFAssetGroup::CreateGroupLocked(const tQFAssetName& rName, bool CheckedDoesNotExist,
                                                bool AutoDelete) {
  if (!CheckedDoesNotExist) {
    if (tQFAssetGroup* pExisting = FindGroupLocked(rName)) return pExisting;
  }
  return new (XQMEM_NORMAL, __LINE__, "QFAssetGroup") tQFAssetGroup(rName, this, AutoDelete);
}

tQFAssetGroup* tQFAssetGroup::CreateGroup(const tQFAssetName& rName, bool CheckedDoesNotExist, bool AutoDelete) {
  // Held exclusively across both search and creation, so two threads asking for one name cannot
  // both create it.
  tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
  return CreateGroupLocked(rName, CheckedDoesNotExist, AutoDelete);
}

// Adds no reference: the result is good only while the caller holds the lock, and the public
// FindAsset methods add one before letting go.
tQFAsset* tQFAssetGroup::FindAssetLocked(const tQFAssetName& rName, uint32_t Type) const {
  tQFAsset* pHead = m_pAssets[BucketOf(rName)];
  return pHead ? pHead->Find(rName, Type) : nullptr;
}

tQFAsset* tQFAssetGroup::FindAsset(const tQFAssetName& rName, uint32_t Type) {
  tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
  tQFAsset* pAsset = FindAssetLocked(rName, Type);
  // Taken under the lock, so a release deciding meanwhile to destroy the
  // asset sees the reference before it unlinks it.
  if (pAsset) pAsset->IncRef();
  return pAsset;
}

tQFAsset* tQFAssetGroup::FindAsset(const char* pName, uint32_t Type) {
  tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
  tQFAssetGroup* pGroup = this;
  tQFAssetName Name;
  // SetName gets the address of pGroup and may change it, so the lookup below uses pGroup rather
  // than this; null ends the search without a result.
  Name.SetName(pName, &pGroup, false);
  if (!pGroup) return nullptr;
  tQFAsset* pAsset = pGroup->FindAssetLocked(Name, Type);
  if (pAsset) pAsset->IncRef();
  return pAsset;
}

void tQFAssetGroup::InsertAssetLocked(tQFAsset& rAsset) {
  if (rAsset.m_pGroup) {
    tQFAssetTree::Defer(tQFAssetTree::INSERT_EXISTS);
    return;
  }
  tQFAsset*& rHead = m_pAssets[BucketOf(rAsset.m_Name)];
  // InsertAsset returns the bucket's new head. The asset is counted only if it now names this
  // group as its own, which keeps m_NumAssets in step when it was not taken in.
  rHead = rAsset.InsertAsset(rHead, this);
  if (rAsset.m_pGroup == this) ++m_NumAssets;
}

void tQFAssetGroup::InsertAsset(tQFAsset& rAsset) {
  tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
  InsertAssetLocked(rAsset);
}

// pNew becomes the bucket's head only if rOld was the head. The count drops in either case, so
// rOld must be an asset counted here. The last line may destroy this group, so neither this method
// nor its callers may touch the group afterwards.
void tQFAssetGroup::RemoveAssetLocked(tQFAsset& rOld, tQFAsset* pNew) {
  tQFAsset*& rHead = m_pAssets[BucketOf(rOld.m_Name)];
  if (rHead == &rOld) rHead = pNew;
  --m_NumAssets;
  if (m_AutoDelete == 0 && IsEmpty()) Destroy(this);
}

void tQFAssetGroup::RemoveAsset(tQFAsset& rOld, tQFAsset* pNew) {
  tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
  RemoveAssetLocked(rOld, pNew);
}

int32_t tQFAssetGroup::GetPathLocked(char* pBuffer, int32_t Length, int32_t& rPos,
                                     const tQFAssetGroup* pRelativeTo) const {
  tPathWriter Out{pBuffer, Length, rPos};
  if (pRelativeTo) {
    int32_t Levels = 0;
    const tQFAssetGroup* p = pRelativeTo;
    // Climbs from pRelativeTo to see whether this group is an ancestor of it or the same group. If
    // so, the path starts here with one step up per level: two levels give "..\..\" and 6 + 1 = 7.
    // If not, p ends as null and the parent is tried through the recursion below.
    while (p && p != this) {
      p = p->m_pParent;
      ++Levels;
    }
    if (p) {
      if (Levels == 0) {
        Out.Put(".\\");
        return 3;
      }
      for (int32_t i = 0; i < Levels; ++i) Out.Put("..\\");
      return 3 * Levels + 1;
    }
  }
  if (!m_pParent) {
    Out.Put("\\\\");
    return 3;
  }
  // Each level counts the terminator that the next level writes over.
  const int32_t Count = m_pParent->GetPathLocked(pBuffer, Length, rPos, pRelativeTo);
  Out.Put(m_Name.GetName());
  Out.Put('\\');
  // The result is enough room rather than the exact length: for a group "Tex" right under the root
  // it is 3 + 3 + 2 = 8, while the text and its zero take 7 bytes.
  return Count + static_cast<int32_t>(std::strlen(m_Name.GetName())) + 2;
}

int32_t tQFAssetGroup::GetPath(char* pBuffer, int32_t Length, const tQFAssetGroup* pRelativeTo) const {
  int32_t Pos = 0;
  int32_t Count;
  {
    tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
    Count = GetPathLocked(pBuffer, Length, Pos, pRelativeTo);
  }
  // Pos may have run past the buffer, in which case the zero goes into the last byte. The count
  // returned is for the whole path even when the text was cut, and a null buffer can be passed
  // just to measure.
  if (pBuffer && Length > 0) pBuffer[Pos < Length ? Pos : Length - 1] = 0;
  return Count;
}

int32_t tQFAssetGroup::GetAssetsSize(bool Refresh) {
  // Zero stands for "not computed", so a group whose assets add up to 0 is walked again on each
  // call.
  if (Refresh || m_AssetMem == 0) {
    if (m_TotalMem < 0) m_TotalMem = 0;
    // The iterator holds the lock only between assets, so each asset's own
    // size code runs without it.
    int32_t Total = 0;
    tQFAssetIteratorBase Assets(this, false);
    while (tQFAsset* pAsset = Assets.GetNext()) Total += pAsset->GetSize();
    m_AssetMem = Total;
  }
  return m_AssetMem;
}

int32_t tQFAssetGroup::GetTotalSize(bool Refresh) {
  if (Refresh || m_TotalMem == 0) {
    // Passing true here and to the children below recomputes the whole subtree and renews the
    // cached sizes in it.
    int32_t Total = static_cast<int32_t>(sizeof(tQFAssetGroup)) + GetAssetsSize(true);
    tQFAssetGroup* pChild;
    {
      // The lock covers just the reading of a link, so the recursion into a child, and the size
      // code of its assets, starts without it.
      tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
      pChild = m_pChild;
    }
    while (pChild) {
      Total += pChild->GetTotalSize(true);
      tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
      pChild = pChild->m_pNext;
    }
    m_TotalMem = Total;
  }
  return m_TotalMem;
}

int32_t tQFAssetGroup::GetNumGroups() const {
  tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
  int32_t Count = 0;
  for (const tQFAssetGroup* p = m_pChild; p; p = p->m_pNext) ++Count;
  return Count;
}

// Works from the bottom up: children first, then this group if that left it empty. True means the
// group has been destroyed, unless it is the root, so the caller must not use it again.
bool tQFAssetGroup::DeleteLocked(bool AssertOnError) {
  for (tQFAssetGroup* pChild = m_pChild; pChild;) {
    // Read first, because the call below may free pChild.
    tQFAssetGroup* pNext = pChild->m_pNext;
    // Raised so that the child's going does not take this group with it.
    ++m_AutoDelete;
    pChild->DeleteLocked(true);
    --m_AutoDelete;
    pChild = pNext;
  }
  if (IsEmpty()) {
    Destroy(this);  // never the root
    return true;
  }
  // A child that could not go is marked in the same way, so when its last asset leaves, it goes
  // and can take its emptied ancestors along through the destructor.
  m_AutoDelete = 0;  // goes with its last asset
  // Affects only the report for this group; the recursive calls pass true, so children that remain
  // are reported regardless.
  if (AssertOnError) {
    char Text[320];
    if (m_NumAssets != 0) {
      std::snprintf(Text, sizeof(Text), "Could not delete group '%s' because it contains assets (", GetName());
      tNameList Names{Text, sizeof(Text)};
      // Uses the same end test as the destructor, since a chain's last asset may point to itself
      // and a plain test for null would never finish.
      for (tQFAsset* pHead : m_pAssets)
        for (tQFAsset* p = pHead; p; p = p->m_pNext == p ? nullptr : p->m_pNext) Names.Add(p->GetName());
      Names.Close();
      tQFAssetTree::Defer(tQFAssetTree::DELETE_HAS_ASSETS, Text);
    }
    if (m_pChild) {
      std::snprintf(Text, sizeof(Text), "Could not delete group '%s' because it contains children (", GetName());
      tNameList Names{Text, sizeof(Text)};
      for (tQFAssetGroup* p = m_pChild; p; p = p->m_pNext) Names.Add(p->GetName());
      Names.Close();
      tQFAssetTree::Defer(tQFAssetTree::DELETE_HAS_CHILDREN, Text);
    }
  }
  return false;
}

bool tQFAssetGroup::Delete(bool AssertOnError) {
  tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
  return DeleteLocked(AssertOnError);
}
