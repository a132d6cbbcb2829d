// Helpers the model's and skeleton's loaders share.
#pragma once

#include <cstdint>

#include "QFAsset/QFAssetFile.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFMatrix.h"
#include "XQMem/XQMem.h"

// The bytes left in the loader's window.
inline int64_t QFModel_BytesLeft(const tQFAssetFile& rFile) {
  const int32_t Limit = rFile.GetReadLimit() < rFile.GetSize() ? rFile.GetReadLimit() : rFile.GetSize();
  return static_cast<int64_t>(Limit) - rFile.GetCurrentPtr();
}

// Releases a claim (null: nothing).
inline void QFModel_Free(void* p) {
  if (p) tXQMem::Release(p);
}

// Claims Bytes (0 claims a byte, so that an empty table is a block too);
// null for a size outside 0 to 2^31 − 1 or a failed claim.
inline void* QFModel_Claim(int64_t Bytes, int32_t Flags, const char* pName) {
  if (Bytes < 0 || Bytes > INT32_MAX) return nullptr;
  return tXQMem::Claim(Bytes > 0 ? static_cast<int32_t>(Bytes) : 1, Flags, __LINE__, pName);
}

// Sets the chunk-load error from a format (the package reader reports it)
// and answers false.
bool QFModel_LoadFail(const char* pFormat, ...) QFDEBUG_PRINTF_FORMAT(1, 2);

// Reads one matrix stored column by column (file float k is row k mod 4,
// column k div 4).
bool QFModel_ReadMatrix(tQFAssetFile& rFile, msmatrix* pMatrix);
