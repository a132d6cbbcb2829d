// What the particle module's sources share: record reads that stop at the
// record's end, saturating conversions and the claim flags.  Names carry the
// module's prefix: the engine's sources are compiled in batches.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "QFAsset/QFAssetFile.h"
#include "QFMaths/QFVector.h"
#include "XQMem/XQMem.h"

// The owner name of the module's claims.
inline const char* const QFPARTICLE_CLAIM_NAME = "QFParticle";
// Vector arrays and the objects: 16-byte aligned; everything zero-filled.
constexpr int32_t QFPARTICLE_VECTOR_CLAIM = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(16);
constexpr int32_t QFPARTICLE_FLOAT_CLAIM = XQMEM_NORMAL | XQMEM_ZERO_FILL;
constexpr int32_t QFPARTICLE_OBJECT_CLAIM = XQMEM_NORMAL | XQMem_Align(16);

// The integer part (toward zero) of a value, held to the 32-bit range; NaN
// gives 0.  File values go through it, so no conversion is undefined.
inline int32_t QFParticle_ToInt(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483647.0) return INT32_MAX;
  if (Value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(Value);
}

// Bytes left in the loader's window.
inline int64_t QFParticle_BytesLeft(const tQFAssetFile& rFile) {
  const int32_t Limit = rFile.GetReadLimit() < rFile.GetSize() ? rFile.GetReadLimit() : rFile.GetSize();
  return static_cast<int64_t>(Limit) - rFile.GetCurrentPtr();
}

// Three floats; W 0.
inline bool QFParticle_ReadVector(tQFAssetFile& rFile, qfvector* pVector) {
  float v[3];
  if (!rFile.Get32s(v, 3)) return false;
  pVector->Set(v[0], v[1], v[2], 0.0f);
  return true;
}

// A record's string: zero-terminated, padded to a multiple of 4 bytes, at
// most 255 characters, inside the window.  pName holds 257 bytes; false
// when the read fails or the string is longer.
constexpr int32_t QFPARTICLE_NAME_BUFFER = 257;
inline bool QFParticle_ReadString(tQFAssetFile& rFile, char* pName) {
  if (!rFile.GetStringRounded(pName, QFPARTICLE_NAME_BUFFER)) return false;
  return std::strlen(pName) <= 255;
}
