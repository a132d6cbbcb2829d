// The hand-overs between threads: the safe-release queue and the finalise list.
#pragma once

#include "QFAsset/QFAsset.h"

class tQFAssetSafeRelease {
 public:
  // Removes every queue entry and finalise node of an asset that is being
  // destroyed (under "AssetMutex").
  static void Forget(tQFAsset& rAsset);
};
