// The pointer check of the development build's reports.
//
//   QFASSERT_POINTER(pSrc);                 // "Invalid Pointer 'pSrc' = 0x%08X"
//   if (!QFDebug_IsValidPointer(pSrc)) return;
//
// A pointer is refused when it is null, all ones, or the heap's fill of
// fresh memory (0xA110CCED repeated across the pointer's width): the values
// an unset or never-written pointer holds.  The report prints the low 32 bits
// of the pointer.  Like every report, the check compiles to nothing in the
// release build, so callers test QFDebug_IsValidPointer themselves when they
// must not go on.
#pragma once

#include <cstdint>

#include "QFDebug/QFDebug.h"

inline bool QFDebug_IsValidPointer(const void* p) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  uintptr_t fill = 0;
  for (unsigned i = 0; i < sizeof(uintptr_t) / 4; ++i) fill = (fill << 16 << 16) | 0xA110CCEDu;
  return v != 0 && v != ~uintptr_t(0) && v != fill;
}

inline uint32_t QFDebug_PointerLow32(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu);
}

#define QFASSERT_POINTER(p) \
  QFASSERTF(QFDebug_IsValidPointer(p), "Invalid Pointer '%s' = 0x%08X", #p, QFDebug_PointerLow32(p))
