/*
 * Sends allocation and freeing through the allocator's own function table; a missing table or
 * function gives null or does nothing.
 */
#include "Platform/MEM.h"

void* MEMAllocFromAllocator(MEMAllocator* pAllocator, uint32_t Size) {
  if (!pAllocator || !pAllocator->pFunc || !pAllocator->pFunc->pfAlloc) return nullptr;
  return pAllocator->pFunc->pfAlloc(pAllocator, Size);
}

void MEMFreeToAllocator(MEMAllocator* pAllocator, void* pBlock) {
  if (!pBlock || !pAllocator || !pAllocator->pFunc || !pAllocator->pFunc->pfFree) return;
  pAllocator->pFunc->pfFree(pAllocator, pBlock);
}
