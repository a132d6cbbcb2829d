// The portable half of the bitmap asset.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"

class tQFBitmap : public tQFAssetReferenceable {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("BMAP");

  explicit tQFBitmap(const char* pName) : tQFAssetReferenceable(pName) {}
};
