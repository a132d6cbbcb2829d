// Stable in-place sort of small arrays of fixed-size elements.
//
//   int16_t Positions[5] = {...};
//   QFSort_Sort(Positions, sizeof(int16_t), 5, QFSort_Cmpsint16, nullptr);
#pragma once

#include <cstdint>

// Three-way comparison of two elements: negative, 0 or positive.
typedef int32_t (*tQFSortCmpFn)(const void* pA, const void* pB);
// Exchanges two elements of Size bytes.
typedef void (*tQFSortSwapFn)(void* pA, void* pB, int32_t Size);

// Sorts NumElements elements of Size bytes at pData (QFSort_Bubble).
void QFSort_Sort(void* pData, int32_t Size, int32_t NumElements, tQFSortCmpFn CmpFn, tQFSortSwapFn SwapFn);
// Bubble sort; each pass ends where the previous one last swapped, equal
// elements keep their order.  A null SwapFn means QFSort_Swap.
void QFSort_Bubble(void* pData, int32_t Size, int32_t NumElements, tQFSortCmpFn CmpFn, tQFSortSwapFn SwapFn);

// Exchanges two blocks of Size bytes: by 32-bit words and then the remaining
// bytes when both addresses are multiples of 4, otherwise byte by byte.
void QFSort_Swap(void* pA, void* pB, int32_t Size);

// Compare signed 16-bit and unsigned 32-bit values: -1, 0 or 1.
int32_t QFSort_Cmpsint16(const void* pA, const void* pB);
int32_t QFSort_Cmpuint32(const void* pA, const void* pB);
