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

class tQFAssetPool {
 public:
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
  // Finds or makes the asset pName of that type (a made-up name when null) and
  // makes it a reference of rFromAsset; the caller owns one reference of it.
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
  // The calling thread's current group (null until one is set).
  static tQFAssetGroup* GetCurrentGroup();
  // The root group "//".
  static tQFAssetGroup* GetRoot();
};
