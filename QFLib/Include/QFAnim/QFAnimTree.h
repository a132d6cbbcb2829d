// Animation trees and groups: named sets of interchangeable animations.
//
//   tQFAnimTree* pTree = tQFAnimTree::Find("//menu/items/items_anims");
//   tQFAnimGroup* pGroup = pTree ? pTree->Get("world_node idle", true) : nullptr;
//   tQFAnim* pFirst = (pGroup && pGroup->NumAnims() > 0) ? pGroup->GetAnim(0) : nullptr;
#pragma once

#include <cstdint>

class tQFAnim;

class tQFAnimGroup {
 public:
  tQFAnimGroup();
  virtual ~tQFAnimGroup();
  tQFAnimGroup(const tQFAnimGroup&) = delete;
  tQFAnimGroup& operator=(const tQFAnimGroup&) = delete;

  // The group that a path of group names leads to from this one, or null
  // (reported as "AnimGroup - "%s" does not exist" unless AllowMiss).
  tQFAnimGroup* Get(const char* pPath, bool AllowMiss);
  virtual int32_t NumAnims();
  // Animation Index of the group, or null.
  virtual tQFAnim* GetAnim(int32_t Index);
};

// The root group of a tree asset.
class tQFAnimTree : public tQFAnimGroup {
 public:
  // The tree asset of that path, or null.
  static tQFAnimTree* Find(const char* pPath);
};
