// Bubble sort of fixed-size elements.
#include "QFSort/QFSort.h"

#include <cstring>

#include "QFDebug/QFDebug.h"

void QFSort_Sort(void* pData, int32_t Size, int32_t NumElements, tQFSortCmpFn CmpFn, tQFSortSwapFn SwapFn) {
  QFSort_Bubble(pData, Size, NumElements, CmpFn, SwapFn);
}

void QFSort_Bubble(void* pData, int32_t Size, int32_t NumElements, tQFSortCmpFn CmpFn, tQFSortSwapFn SwapFn) {
  if (!pData || Size <= 0 || NumElements < 2) return;
  if (!SwapFn) SwapFn = QFSort_Swap;
  unsigned char* pFirst = static_cast<unsigned char*>(pData);
  // A pass compares every element below the limit with its successor.  After
  // a pass everything from its last swap on is in place, so the next pass
  // stops there; a pass without a swap ends the sort.
  unsigned char* pLimit = pFirst + static_cast<intptr_t>(Size) * (NumElements - 1);
  while (pLimit) {
    unsigned char* pLastSwap = nullptr;
    for (unsigned char* pCur = pFirst; pCur < pLimit; pCur += Size) {
      if (CmpFn(pCur, pCur + Size) > 0) {
        SwapFn(pCur, pCur + Size, Size);
        pLastSwap = pCur + Size;
      }
    }
    pLimit = pLastSwap;
  }
}

void QFSort_Swap(void* pA, void* pB, int32_t Size) {
  // Nothing is swapped through a null block: the report is all that happens.
  QFASSERT(pA && pB, "NULL pointer passed to qfSort_Swap");
  if (!pA || !pB || Size <= 0) return;
  unsigned char* a = static_cast<unsigned char*>(pA);
  unsigned char* b = static_cast<unsigned char*>(pB);
  if (((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & 3) == 0) {
    for (; Size >= 4; Size -= 4, a += 4, b += 4) {
      uint32_t WordA, WordB;
      std::memcpy(&WordA, a, 4);
      std::memcpy(&WordB, b, 4);
      std::memcpy(a, &WordB, 4);
      std::memcpy(b, &WordA, 4);
    }
  }
  for (; Size > 0; --Size, ++a, ++b) {
    unsigned char Byte = *a;
    *a = *b;
    *b = Byte;
  }
}

int32_t QFSort_Cmpsint16(const void* pA, const void* pB) {
  int16_t A, B;
  std::memcpy(&A, pA, sizeof A);
  std::memcpy(&B, pB, sizeof B);
  return A < B ? -1 : (A > B ? 1 : 0);
}

int32_t QFSort_Cmpuint32(const void* pA, const void* pB) {
  uint32_t A, B;
  std::memcpy(&A, pA, sizeof A);
  std::memcpy(&B, pB, sizeof B);
  return A < B ? -1 : (A > B ? 1 : 0);
}
