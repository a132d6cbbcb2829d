// The base of object types that are not loaded from packages but live in the
// asset tree by name (the menu library's named functions).
//
//   class tMyFunc : public tQFAssetTemplated<tMyFunc> {
//    public:
//     static constexpr uint32_t TypeID = QFAsset_FourCC("MYFN");
//     static constexpr const char* TypeName = "MyFunc";
//     explicit tMyFunc(const char* pName) : tQFAssetTemplated<tMyFunc>(pName) {}
//   };
//   tQFAssetPool::RegisterAssetType<tMyFunc>();
//   tMyFunc* pFn = tMyFunc::Find("//func/OnSelect", true);    // made when missing
//
// The type record is built on the first call of GetAssetType and lives for the
// rest of the run.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

template <class T>
class tQFAssetTemplated : public tQFAsset {
 public:
  class tType : public tQFAsset::tType {
   public:
    tType() : tQFAsset::tType(T::TypeID, T::TypeName) {}
    tQFAsset* DoCreate(const char* pName) override { return T::CreateAsset(pName); }
  };

  explicit tQFAssetTemplated(const char* pName) : tQFAsset(pName) {}

  static tQFAsset::tType* GetAssetType() {
    static tType s_Type;
    return &s_Type;
  }
  // A new T with that name (null when the claim fails).
  static T* CreateAsset(const char* pcAssetName) {
    return new (XQMEM_NORMAL, __LINE__, "QFAssetTemplated") T(pcAssetName);
  }
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  // The asset of that path (one reference), made when missing with bPlaceholder.
  static T* Find(const char* pcName, bool bPlaceholder) {
    return bPlaceholder ? tQFAssetPool::FindOrCreate<T>(pcName) : tQFAssetPool::Find<T>(pcName);
  }
};
