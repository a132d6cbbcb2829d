// The asset pool: the static front of the asset system.
//
//   tQFAssetPool::SetGroup("//menus");                            // this thread's current group
//   tQFModel* pBox = tQFAssetPool::Find<tQFModel>("models/box");  // one reference
//   tQFAssetPool::RegisterAssetType<tQFModel>();
//
// It keeps the registered asset types, the root of the group tree and each
// thread's current group.  The root, the type list and the current-group
// variable are built on first use, so a type record made by a static
// initialiser of any file registers safely.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"

class tQFAssetGroup;
class tQFAssetBlock;

class tQFAssetPool {
 public:
  // Reads a package (".ast" is added to a path without a '.' that is not a
  // memory path) into assets found or made in the calling thread's current
  // group; with a block, the block receives one reference of each.  False
  // when the file is missing (reported only with bAssert) or malformed; what
  // loaded before the fault stays loaded.
  static bool Load(const char* pFilePath, tQFAssetBlock* pAssetBlock = nullptr, bool bAssert = true) {
    return LoadEx(pFilePath, pAssetBlock, bAssert);
  }
  static bool LoadEx(const char* pFilePath, tQFAssetBlock* pAssetBlock, bool bAssert);

  // The asset of that path and type, resolved from the calling thread's
  // current group; the caller owns one reference of it.  With
  // ReturnPlaceHolder, missing groups and a missing asset of a registered
  // type are made.
  static tQFAsset* Find(const char* pName, uint32_t Type, bool ReturnPlaceHolder = false);
  template <class T>
  static T* Find(const char* pName) {
    return static_cast<T*>(Find(pName, T::TypeID, false));
  }
  template <class T>
  static T* FindOrCreate(const char* pName) {
    return static_cast<T*>(Find(pName, T::TypeID, true));
  }
  // When nothing is found from the current group, the secondary search group
  // is searched the same way.
  //
  // Finds or makes the asset pName of that type (a made-up name when null:
  // the first 21 characters of rFromAsset's name, '^' and a counter from
  // 0x8EF00000 in hexadecimal) and makes it a reference of rFromAsset; the
  // caller owns one reference of it.  Null, with nothing held, when the asset
  // cannot be a reference or the reference fails.
  static tQFAssetReferenceable* Reference(const char* pName, uint32_t Type, tQFAssetReferenceable& rFromAsset,
                                          uint32_t Flags);
  template <class T>
  static T* Reference(const char* pName, tQFAssetReferenceable& rFromAsset, uint32_t Flags) {
    return static_cast<T*>(Reference(pName, T::TypeID, rFromAsset, Flags));
  }

  // Inserts an asset made by a type factory into the group pPath names
  // (resolved from the current group, missing groups made, the last component
  // ignored), or into the current group when pPath is null.  No reference is
  // taken.  An asset whose path does not resolve stays in no group.
  static void RegisterAsset(tQFAsset& rAsset, const char* pPath);
  // Puts the type at the front of the list unless it is in it already, and
  // makes the root the calling thread's current group when it has none.
  static void RegisterAssetType(tQFAsset::tType& rType);
  template <class T>
  static void RegisterAssetType() {
    RegisterAssetType(*T::GetAssetType());
  }
  // The newest registered type; the list goes on with tType::GetNext.
  static tQFAsset::tType* GetAssetTypes();

  // Makes pGroup the calling thread's current group; false for null.
  static bool SetGroup(tQFAssetGroup* pGroup);
  // Resolves pPath from the current group without creating groups (a
  // non-empty last component names a child) and makes it current; false when
  // it does not resolve.
  static bool SetGroup(const char* pPath);
  static tQFAssetGroup* GetGroup(const char* pPath);
  // Resolves pPath from the current group, making missing groups (a
  // non-empty last component names a child, found or made); the group made
  // or found stays when it becomes empty.  With bSetCurrent it becomes the
  // calling thread's current group.
  static tQFAssetGroup* CreateGroup(const char* pPath, bool bSetCurrent);
  // tQFAssetGroup::Delete on the group GetGroup finds; false when none.
  static bool DeleteGroup(const char* pPath, bool AssertOnError);
  // The group searched when a lookup from the current group finds nothing
  // (one for all threads; null: none).
  static tQFAssetGroup* GetSecondarySearchGroup();
  static void SetSecondarySearchGroup(tQFAssetGroup* pGroup);
  // The calling thread's current group (null until one is set).
  static tQFAssetGroup* GetCurrentGroup();
  // The root group "//".
  static tQFAssetGroup* GetRoot();

 private:
  // The placeholder of a registered type in rGroup, with one reference for
  // the caller; null when the type is not registered.
  static tQFAsset* MakePlaceHolder(tQFAssetGroup& rGroup, const tQFAssetName& rName, uint32_t Type);
};
