// Keeps the calling thread's current asset group for a scope.
//
//   {
//     tQFAssetGroupKeeper Keep(pControl->GetGroup());  // made current (null: left as it is)
//     tQFBitmap* p = tQFBitmap::Find("frame");         // looked up from there
//   }                                                  // the caller's group is current again
//
// Lookups and creations resolve names from the current group, so code that
// works in another group (a control's own, a package folder) sets it for the
// work and must give the caller's back on every way out.
#pragma once

#include "QFAsset/QFAssetPool.h"

class tQFAssetGroupKeeper {
 public:
  explicit tQFAssetGroupKeeper(tQFAssetGroup* pGroup = nullptr) : m_pSaved(tQFAssetPool::GetCurrentGroup()) {
    if (pGroup) tQFAssetPool::SetGroup(pGroup);
  }
  // A thread that had no current group keeps the one set meanwhile
  // (SetGroup takes no null).
  ~tQFAssetGroupKeeper() { tQFAssetPool::SetGroup(m_pSaved); }
  tQFAssetGroupKeeper(const tQFAssetGroupKeeper&) = delete;
  tQFAssetGroupKeeper& operator=(const tQFAssetGroupKeeper&) = delete;

 private:
  tQFAssetGroup* m_pSaved;
};
