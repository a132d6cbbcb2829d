// Asset groups: the tree of named groups that holds every asset.
//
//   tQFAssetGroup* pRoot = tQFAssetPool::GetRoot();                  // "//"
//   tQFAssetGroup* pMenus = pRoot->CreateGroup(tQFAssetName("menus"), false, false);
//   tQFAsset* pBox = pMenus->FindAsset("models/box", tQFModel::TypeID);  // one reference
//   char Path[64];
//   pMenus->GetPath(Path, sizeof(Path), nullptr);                    // "\\menus\"
//
// A group keeps its assets in 64 buckets by name hash (each a chain in
// descending name order) and its child groups newest first.  A group made on
// the way by a path lookup deletes itself once it holds no asset and no child
// group; the root never goes.
//
// Threads.  One reader-writer lock guards the whole tree: lookups, iteration
// and paths share it; inserting and removing assets, creating, destroying and
// deleting groups take it alone.  No asset's own code runs while it is held
// (GetType excepted, which only answers the type record).  Group and asset
// pointers that a call hands back stay valid only while no other thread
// destroys them.
#pragma once

#include <cstdint>

#include "QFAsset/QFAssetName.h"

class tQFAsset;

class tQFAssetGroup {
 public:
  static constexpr int32_t NUM_BUCKETS = 64;

  // Links a new group at the front of pParent's children (under the tree's
  // lock).  AutoDelete true: the group deletes itself once it holds nothing.
  tQFAssetGroup(const tQFAssetName& Name, tQFAssetGroup* pParent, bool AutoDelete);
  // Asserts when the group is not empty, unlinks it from its parent (under the
  // tree's lock), which goes too when it is left with nothing and deletes
  // itself.  A group that was the calling thread's current group leaves the
  // root current.  Groups are claimed with the flagged new and go through
  // Delete, RemoveAsset or the engine's delete form.
  ~tQFAssetGroup();
  tQFAssetGroup(const tQFAssetGroup&) = delete;
  tQFAssetGroup& operator=(const tQFAssetGroup&) = delete;

  // Searches the bucket of rName (any type for 0) and gives the asset found
  // one reference.
  tQFAsset* FindAsset(const tQFAssetName& rName, uint32_t Type);
  // Resolves pName from this group without creating groups, then searches the
  // group it names; null when the path does not resolve.
  tQFAsset* FindAsset(const char* pName, uint32_t Type);
  // The first child whose name compares equal.
  tQFAssetGroup* FindGroup(const tQFAssetName& rName);
  // An existing child of that name unless CheckedDoesNotExist; otherwise a new
  // child.  Null only when the claim fails.
  tQFAssetGroup* CreateGroup(const tQFAssetName& rName, bool CheckedDoesNotExist, bool AutoDelete);
  // Puts an asset that is in no group into its bucket.
  void InsertAsset(tQFAsset& rAsset);
  // Counts out rOld, whose chain has already been relinked without it (pNew,
  // the asset that followed it, heads the bucket when rOld did); an
  // auto-delete group left with nothing then deletes itself.
  void RemoveAsset(tQFAsset& rOld, tQFAsset* pNew);
  // Writes the path (at most Length bytes, zero-terminated when Length is above
  // 0; nothing with a null buffer) and answers the bytes it counts for it.
  // Each level counts its name, a backslash and a terminator: group a under
  // the root, "\\a\", counts 6.  Relative to pRelativeTo, ancestors of it
  // write "..\" a level (".\" for itself).
  int32_t GetPath(char* pBuffer, int32_t Length, const tQFAssetGroup* pRelativeTo) const;
  // Cached sizes (0 means not worked out yet); Refresh works them out again.
  int32_t GetAssetsSize(bool Refresh);
  int32_t GetTotalSize(bool Refresh);
  // Deletes every child, then this group when it is empty (true).  Otherwise
  // the group is marked to go with its last asset and, with AssertOnError,
  // the assets and children that keep it are reported; false.
  bool Delete(bool AssertOnError);

  int32_t GetNumAssets() const { return m_NumAssets; }
  int32_t GetNumGroups() const;
  bool IsEmpty() const { return m_NumAssets == 0 && !m_pChild; }
  const char* GetName() const { return m_Name.GetName(); }
  const tQFAssetName& GetAName() const { return m_Name; }
  tQFAssetGroup* GetParent() const { return m_pParent; }
  tQFAssetGroup* GetNext() const { return m_pNext; }
  tQFAssetGroup* GetChild() const { return m_pChild; }
  // The head of bucket Index (0 to 63).
  tQFAsset* GetBucket(int32_t Index) const { return m_pAssets[Index & (NUM_BUCKETS - 1)]; }
  bool GetAutoDelete() const { return m_AutoDelete == 0; }

 private:
  friend class tQFAsset;
  friend class tQFAssetPool;
  friend class tQFAssetPathParser;
  friend class tQFAssetIteratorBase;
  friend class tQFAssetTree;

  // Destroys a claimed group (the lock is held).
  static void Destroy(tQFAssetGroup* pGroup);

  tQFAssetGroup* FindGroupLocked(const tQFAssetName& rName) const;
  tQFAssetGroup* CreateGroupLocked(const tQFAssetName& rName, bool CheckedDoesNotExist, bool AutoDelete);
  tQFAsset* FindAssetLocked(const tQFAssetName& rName, uint32_t Type) const;
  void InsertAssetLocked(tQFAsset& rAsset);
  void RemoveAssetLocked(tQFAsset& rOld, tQFAsset* pNew);
  bool DeleteLocked(bool AssertOnError);
  int32_t GetPathLocked(char* pBuffer, int32_t Length, int32_t& rPos, const tQFAssetGroup* pRelativeTo) const;

  int32_t m_NumAssets;
  int32_t m_TotalMem;
  int32_t m_AssetMem;
  tQFAssetName m_Name;
  tQFAsset* m_pAssets[NUM_BUCKETS];
  tQFAssetGroup* m_pNext;
  tQFAssetGroup* m_pPrev;
  tQFAssetGroup* m_pParent;
  tQFAssetGroup* m_pChild;
  int32_t m_AutoDelete;  // 0: deletes itself when empty
};
