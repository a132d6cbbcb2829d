// Claims of the content database and the field readers its records share.
#pragma once

#include <cstdint>
#include <new>

#include "DB/DBReader.h"
#include "DB/DBStore.h"
#include "XQMem/XQMem.h"

namespace DBMem {
// An array of Count plain values (zero-filled when asked), or null.  The
// game's claims are Normal memory of the current heap.
template <typename T>
T* ClaimArray(int32_t Count, bool bZero = false) {
  if (Count <= 0 || static_cast<int64_t>(Count) * static_cast<int64_t>(sizeof(T)) > INT32_MAX) return nullptr;
  const int32_t Flags = bZero ? XQMEM_NORMAL | XQMEM_ZERO_FILL : XQMEM_NORMAL;
  return static_cast<T*>(tXQMem::Claim(Count * static_cast<int32_t>(sizeof(T)), Flags, __LINE__, "DB"));
}
inline void Release(void* p) {
  if (p) tXQMem::Release(p);
}
// Count values of T built in place in the reader's store (null, with the
// reader failed, when the store has no room).
template <typename T>
T* NewArray(tDBReader& rFile, int32_t Count) {
  T* p = rFile.Store().Claim<T>(Count);
  if (!p) {
    rFile.Fail();
    return nullptr;
  }
  for (int32_t i = 0; i < Count; ++i) new (&p[i]) T();
  return p;
}

// An id list: a count N and N words, kept in the reader's store.  A count of
// 0 or less is an empty list (null, count 0); a count the bytes left cannot
// hold fails the reader.
int32_t* ReadIDList(tDBReader& rFile, int32_t* pCount);
// A text: a length L and L bytes, kept as a terminated copy in the reader's
// store (null when L is 0 or less).
char* ReadText(tDBReader& rFile);
// A text into a field of Size bytes: at most Size - 1 bytes are kept and
// terminated, the rest is skipped.
void ReadFixedText(tDBReader& rFile, char* pField, int32_t Size);
}  // namespace DBMem
