// Shared by the heap's source files only.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "XQMem/Shared/XQMemHeap.h"

#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
#include <sanitizer/asan_interface.h>
#define XQMEM_ASAN 1
#else
#define XQMEM_ASAN 0
#endif

// 32-bit words at computed addresses inside headers and cookie areas.
inline uint32_t XQMem_Load32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void XQMem_Store32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline bool XQMem_IsAligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// Sanitizer poisoning: the data of free blocks beyond their empty header is
// poisoned, so that a use after release inside the arenas is caught; a
// claimed block's post area is poisoned too.  The heap unpoisons what it is
// about to touch and restores the state of the blocks it changed.
#if XQMEM_ASAN
inline void XQMem_Poison(const void* p, int64_t n) {
  if (n > 0) ASAN_POISON_MEMORY_REGION(p, static_cast<size_t>(n));
}
inline void XQMem_Unpoison(const void* p, int64_t n) {
  if (n > 0) ASAN_UNPOISON_MEMORY_REGION(p, static_cast<size_t>(n));
}
#else
inline void XQMem_Poison(const void*, int64_t) {}
inline void XQMem_Unpoison(const void*, int64_t) {}
#endif
// An address already known to lie inside a Normal memory's range, which lies
// inside an arena: only the sanitizer build has more to ask, the poisoning.
#if XQMEM_ASAN
inline bool XQMem_CanReadBlock(const void* p, uint32_t Bytes) { return XQMem_CanRead(p, Bytes); }
#else
inline bool XQMem_CanReadBlock(const void*, uint32_t) { return true; }
#endif
// Gives each block from pFrom up to (not including) pTo, or to the end block,
// the poisoning its state calls for (nothing to do without the sanitizer).
#if XQMEM_ASAN
void XQMem_RefreshPoison(tXQMem_Block* pFrom, const void* pTo, const tXQMem_Block* pEndBlock);
#else
inline void XQMem_RefreshPoison(tXQMem_Block*, const void*, const tXQMem_Block*) {}
#endif

// Bounded text building for reports: never writes past the buffer, always
// leaves it terminated.
class tXQMemText {
 public:
  tXQMemText(char* pBuffer, size_t Size) : m_pBuffer(pBuffer), m_Size(Size), m_Length(0) {
    if (Size) pBuffer[0] = 0;
  }
  void Append(const char* pText);
  void Appendf(const char* pFormat, ...) QFDEBUG_PRINTF_FORMAT(2, 3);
  char* End() { return m_pBuffer + m_Length; }
  const char* Get() const { return m_pBuffer; }
  size_t Length() const { return m_Length; }

 private:
  char* m_pBuffer;
  size_t m_Size;
  size_t m_Length;
};

// A stop-on number or size was reached: an assertion in the development build,
// a debugger break in the release build.
inline void XQMem_StopHere(const char* pMessage) {
#if ORBIAN_RELEASE_BUILD
  (void)pMessage;
  QFDebug_Break();
#else
  QFFAIL(pMessage);
#endif
}

// A host address as printed in reports and block lines.
inline unsigned long long XQMem_Addr(const void* p) {
  return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p));
}
