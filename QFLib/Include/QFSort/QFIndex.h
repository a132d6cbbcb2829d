// A string index: names mapped to 32-bit values through a case-insensitive
// hash.
//
//   qfindex* pIndex = QFIndex_CreateIndex(64);
//   QFIndex_AddIndex(pIndex, "Walk", 3);
//   QFIndex_GetIndex(pIndex, "WALK");        // 3: the only entry of its hash
//   QFIndex_ReleaseIndex(pIndex);
//
// A lookup whose hash matches exactly one entry answers that entry without
// comparing names; that is what finds a name whatever its case.  When several
// entries share the hash, the name must match exactly.
#pragma once

#include <cstdint>

// An index holds fewer entries than this.
constexpr int32_t MAX_INDICES = 1024;

// One entry, claimed in one block with the copy of its name behind it.
struct qfindexinfo {
  const char* pIdentifier;  // the name copy inside the same block
  uint16_t StringLength;    // bytes of the name (low 16 bits)
  uint32_t HashValue;
  uint32_t IndexValue;
};

struct qfindex {
  int32_t NumIndices;
  int32_t MaxIndices;
  qfindexinfo** ppIndexInfo;  // MaxIndices entries
};

// An empty index for MaxIndices entries; null when it cannot be claimed.
qfindex* QFIndex_CreateIndex(int32_t MaxIndices);
// Adds the name with Value and answers Value; a name already present keeps its
// first value, which is answered.  0 when the index is full.
uint32_t QFIndex_AddIndex(qfindex* pIndex, const char* pString, uint32_t Value);
// The value stored for the name, or 0.
uint32_t QFIndex_GetIndex(qfindex* pIndex, const char* pString);
// Releases every entry, the pointer array and the index.
void QFIndex_ReleaseIndex(qfindex* pIndex);
// Computes the hash and the length of the name into the entry record.
void QFIndex_GetHashValue(const char* pString, qfindexinfo* pIndex);
