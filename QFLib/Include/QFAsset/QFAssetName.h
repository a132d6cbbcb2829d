// Asset and group names: up to 31 characters, folded to lower case, with a
// hash worked out once when the name is set.
//
//   tQFAssetName Name("Models/Box");          // "box": the last component wins
//   tQFAssetGroup* pGroup = tQFAssetPool::GetRoot();
//   tQFAssetName Tex("a/b/tex", &pGroup, true);   // pGroup: b under a (made if missing)
//
// Paths separate components with '/' or '\'.  A doubled separator ("//")
// anywhere goes to the root; a single leading one means the current group;
// ".." is the parent (null at the root); "." and other one-dot components of
// at most two characters keep the group; longer dot components ("...",
// "..x", ".xy") give a null group.  Once the group is null the rest of the
// path only sets the name.  When a component reaches 31 characters the rest of
// the text, separators included, is ignored.
#pragma once

#include <cstdint>

class tQFAssetGroup;

class tQFAssetName {
 public:
  static constexpr int32_t MAX_LENGTH = 31;

  // Hash 0 and an empty name.
  tQFAssetName() : m_Hash(0), m_Name() {}
  // The last component of pName (null reads as empty).
  explicit tQFAssetName(const char* pName) { SetName(pName); }
  // Also resolves the group part of the path from *ppGroup (see SetName).
  tQFAssetName(const char* pName, tQFAssetGroup** ppGroup, bool CreateGroupIfNotExist) {
    SetName(pName, ppGroup, CreateGroupIfNotExist);
  }

  void SetName(const char* pName);
  // Sets the name from the last component and moves *ppGroup along the group
  // components (while ppGroup and *ppGroup are not null).  With
  // CreateGroupIfNotExist a missing group is made, one per component, and
  // deletes itself again once it holds nothing; otherwise a missing group
  // makes *ppGroup null.  Reads and, when creating, changes the group tree
  // under its lock.
  void SetName(const char* pName, tQFAssetGroup** ppGroup, bool CreateGroupIfNotExist);

  const char* GetName() const { return m_Name; }
  uint32_t GetHash() const { return m_Hash; }
  // −1, 0 or 1: the hash first, then the text as eight big-endian words, each
  // pair compared as signed values.  Buckets keep their chains in descending
  // order of this comparison.
  int32_t Compare(const tQFAssetName& Name) const;
  bool operator==(const tQFAssetName& Name) const { return Compare(Name) == 0; }

  // The hash of a name text as SetName works it out (for tests and tools).
  static uint32_t HashOf(const char* pText, int32_t Length);

 private:
  friend class tQFAssetPathParser;

  uint32_t m_Hash;
  char m_Name[32];  // zero-filled after the text; m_Name[31] is always 0
};
