// Placeholder of the asset pool's look-up until the pool exists: no asset is
// found.
#include "QFAsset/QFAssetPool.h"

tQFAsset* tQFAssetPool::Find(const char*, uint32_t, bool) { return nullptr; }
