// String index: names to 32-bit values by a case-insensitive hash.
#include "QFSort/QFIndex.h"

#include <cstring>
#include <new>

#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

// Lower case as the C library's tolower answers in the "C" locale, whatever
// locale the host runs in.
int32_t LowerAscii(int32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

void QFIndex_GetHashValue(const char* pString, qfindexinfo* pIndex) {
  uint32_t Hash = 0;
  size_t Length = 0;
  if (pString) {
    for (const char* p = pString; *p; ++p, ++Length) {
      // Each byte taken as a signed value: bytes of 0x80 and above stay
      // negative (sign-extended), the others are folded to lower case.
      const int32_t Byte = static_cast<signed char>(*p);
      const int32_t Folded = Byte >= 0 ? LowerAscii(Byte) : Byte;
      Hash = ((Hash << 4) | (Hash >> 28)) ^ static_cast<uint32_t>(Folded);
    }
  }
  QFASSERT(Length < 256, "String too long in QFIndex_GetHashValue");
  pIndex->HashValue = Hash ^ static_cast<uint32_t>(Length);
  pIndex->StringLength = static_cast<uint16_t>(Length);
}

qfindex* QFIndex_CreateIndex(int32_t MaxIndices) {
  // Larger indices work; the limit only says that the index is outgrowing
  // its linear searches.
  QFASSERT(MaxIndices < MAX_INDICES, "Too many indices in index - increase MAX_INDICES");
  if (MaxIndices < 0) MaxIndices = 0;
  const uint64_t ArrayBytes = static_cast<uint64_t>(MaxIndices) * sizeof(qfindexinfo*);
  if (ArrayBytes > static_cast<uint64_t>(INT32_MAX)) return nullptr;

  void* pHeader = tXQMem::Claim(sizeof(qfindex), XQMEM_NORMAL, __LINE__, "QFIndex");
  if (!pHeader) return nullptr;
  void* pArray = tXQMem::Claim(static_cast<int32_t>(ArrayBytes), XQMEM_NORMAL | XQMem_Align(16), __LINE__, "QFIndex");
  if (!pArray) {
    tXQMem::Release(pHeader);
    return nullptr;
  }
  return new (pHeader) qfindex{0, MaxIndices, static_cast<qfindexinfo**>(pArray)};
}

uint32_t QFIndex_AddIndex(qfindex* pIndex, const char* pString, uint32_t Value) {
  if (!pIndex || !pString) return 0;
  if (pIndex->NumIndices >= pIndex->MaxIndices) {
    QFFAIL("Arse! Index full in QFIndex_AddIndex");
    return 0;
  }
  qfindexinfo Key;
  QFIndex_GetHashValue(pString, &Key);
  const size_t Length = std::strlen(pString);
  for (int32_t i = 0; i < pIndex->NumIndices; ++i) {
    const qfindexinfo* pEntry = pIndex->ppIndexInfo[i];
    // The whole names are compared: stored lengths keep only 16 bits.
    if (pEntry->HashValue == Key.HashValue && pEntry->StringLength == Key.StringLength &&
        std::strcmp(pEntry->pIdentifier, pString) == 0)
      return pEntry->IndexValue;
  }

  const uint64_t Bytes = sizeof(qfindexinfo) + static_cast<uint64_t>(Length) + 1;
  if (Bytes > static_cast<uint64_t>(INT32_MAX)) return 0;
  void* pBlock = tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL, __LINE__, "QFIndex");
  if (!pBlock) return 0;
  char* pName = static_cast<char*>(pBlock) + sizeof(qfindexinfo);
  std::memcpy(pName, pString, Length + 1);
  pIndex->ppIndexInfo[pIndex->NumIndices++] =
      new (pBlock) qfindexinfo{pName, Key.StringLength, Key.HashValue, Value};
  return Value;
}

uint32_t QFIndex_GetIndex(qfindex* pIndex, const char* pString) {
  if (!pIndex) {
    QFFAIL("NULL index passed to get index");
    return 0;
  }
  if (!pString) return 0;
  qfindexinfo Key;
  QFIndex_GetHashValue(pString, &Key);
  const qfindexinfo* pOnly = nullptr;
  const qfindexinfo* pExact = nullptr;
  int32_t Matches = 0;
  for (int32_t i = 0; i < pIndex->NumIndices; ++i) {
    const qfindexinfo* pEntry = pIndex->ppIndexInfo[i];
    if (pEntry->HashValue != Key.HashValue) continue;
    if (++Matches == 1) pOnly = pEntry;
    if (!pExact && pEntry->StringLength == Key.StringLength && std::strcmp(pEntry->pIdentifier, pString) == 0)
      pExact = pEntry;
  }
  // A single entry of the hash answers without a comparison: that is what
  // lets "walk" find "Walk".
  if (Matches == 1) return pOnly->IndexValue;
  return pExact ? pExact->IndexValue : 0;
}

void QFIndex_ReleaseIndex(qfindex* pIndex) {
  if (!pIndex) return;
  for (int32_t i = 0; i < pIndex->NumIndices; ++i) tXQMem::Release(pIndex->ppIndexInfo[i]);
  tXQMem::Release(pIndex->ppIndexInfo);
  tXQMem::Release(pIndex);
}
