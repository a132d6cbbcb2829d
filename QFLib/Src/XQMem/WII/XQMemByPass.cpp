// ByPass memory on this console: there is no memory outside the heaps, so no
// ByPass claim can succeed.
#include "XQMem/Shared/XQMemInternal.h"

tXQMem_Block* tXQMem_ByPassMem::DoClaim(int32_t Size, int32_t HeaderSize, int32_t Alignment, int32_t Bank,
                                        uint8_t** ppData, uint8_t** ppEnd) {
  (void)Size;
  (void)HeaderSize;
  (void)Alignment;
  (void)Bank;
  if (ppData) *ppData = nullptr;
  if (ppEnd) *ppEnd = nullptr;
  return nullptr;
}

void tXQMem_ByPassMem::DoRelease(tXQMem_Block* pBlock) {
  (void)pBlock;
  QFFAIL("This memory type is not supported on the Wii. A Claim should not have been possible.");
}
