// The memory library's allocator records: a pair of claim and release
// functions with a heap of the caller's, through which a kit of the console
// layer claims all of its memory.
//
//   static void* Claim(MEMAllocator* pAllocator, uint32_t Size) { ... }
//   static void Free(MEMAllocator* pAllocator, void* pBlock) { ... }
//   static const MEMAllocatorFunc s_Funcs = {Claim, Free};
//   MEMAllocator Allocator = {&s_Funcs, nullptr, 0, 0};
//   void* p = MEMAllocFromAllocator(&Allocator, 64);   // null when the claim fails
//   MEMFreeToAllocator(&Allocator, p);
//
// The layer never looks inside the heap word or the two parameters.
#pragma once

#include <cstdint>

struct MEMAllocator;

typedef void* (*MEMAllocatorAllocFunc)(MEMAllocator* pAllocator, uint32_t Size);
typedef void (*MEMAllocatorFreeFunc)(MEMAllocator* pAllocator, void* pBlock);

struct MEMAllocatorFunc {
  MEMAllocatorAllocFunc pfAlloc;
  MEMAllocatorFreeFunc pfFree;
};

struct MEMAllocator {
  const MEMAllocatorFunc* pFunc;
  void* pHeap;
  uint32_t heapParam1;
  uint32_t heapParam2;
};

// Null for a null allocator, one without functions, or a failed claim.
void* MEMAllocFromAllocator(MEMAllocator* pAllocator, uint32_t Size);
// Nothing for a null block or allocator.
void MEMFreeToAllocator(MEMAllocator* pAllocator, void* pBlock);
