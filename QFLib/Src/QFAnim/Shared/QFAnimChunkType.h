// The chunk type record of the animation assets' chunks: its id and name,
// and a factory of the chunk class.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "XQMem/XQMem.h"

template <class C>
class tQFAnimChunkType : public tQFAsset::tChunk::tType {
 public:
  explicit tQFAnimChunkType(const char* pName) : tQFAsset::tChunk::tType(C::TypeID, pName) {}
  tQFAsset::tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) override {
    return new (XQMEM_NORMAL, __LINE__, "QFAnimChunk") C(LocalID, rParent);
  }
};
