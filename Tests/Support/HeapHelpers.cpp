/*
 * Fills heaps and inspects their books for tests of claiming code. HeapExhauster keeps the address
 * of each block it claims so that it can give them all back, while the counting functions read the
 * claim and release counters under the heap mutex.
 */
#include "Support/HeapHelpers.h"

#include "XQMem/XQMem.h"
#include "XQMem/Shared/XQMemHeap.h"

// Sizes run from 1 << 30 down to 1, and halving 1 gives 0, which ends the loop.
HeapExhauster::HeapExhauster(int32_t Flags) {
  // Largest first: each size is claimed until it fails, then halved.
  for (int32_t Size = 1 << 30; Size > 0; Size /= 2) {
    for (;;) {
      void* p = tXQMem::Claim(Size, Flags, __LINE__, "HeapExhauster");
      if (!p) break;
      m_Blocks.push_back(p);
    }
  }
}

HeapExhauster::~HeapExhauster() { Release(); }

void HeapExhauster::Release() {
  // Gives blocks back newest first; clearing the list makes a second call, such as the
  // destructor's, do nothing.
  for (auto it = m_Blocks.rbegin(); it != m_Blocks.rend(); ++it) tXQMem::Release(*it);
  m_Blocks.clear();
}

bool GetClaimOrigin(void* pData, const char** ppName, int32_t* pID) {
  for (int32_t Type : {XQMem_Heap(0), XQMem_Heap(1), XQMem_Heap(3)}) {
    tXQMem_HeapI* pHeap = static_cast<tXQMem_HeapI*>(tXQMem::GetHeap(Type));
    tXQMem_Block* pBlock = pHeap ? pHeap->GetBlock(pData) : nullptr;
    if (!pBlock) continue;
    const tXQMem_Descriptor* pDesc = pBlock->m_Flags.GetDescriptor();
    // The block was found, so no other heap is tried, and the outputs stay untouched.
    if (!pDesc) return false;
    *ppName = pDesc->GetName();
    *pID = pDesc->m_ID;
    return true;
  }
  return false;
}

namespace {
// Sums a counter of every memory type of heaps 0 and 1, under the heaps'
// mutex: other threads (the loading manager's) may be claiming meanwhile.
template <typename Fn>
int64_t SumHeaps(Fn Count) {
  struct tHeld {
    tHeld() { tXQMem_HeapI::LockHeaps(); }
    ~tHeld() { tXQMem_HeapI::UnlockHeaps(); }
  } Held;
  int64_t Sum = 0;
  for (const int32_t Heap : {0, 1}) {
    tXQMem_Heap* pHeap = tXQMem::GetHeap(XQMem_Heap(Heap));
    tXQMem_HeapI* pImpl = pHeap ? pHeap->GetImpl() : nullptr;
    if (!pImpl) continue;
    Sum += Count(pImpl->m_NormMem) + Count(pImpl->m_SlowMem) + Count(pImpl->m_ByPassMem);
  }
  return Sum;
}
}  // namespace

int64_t HeapClaimsSoFar() {
  return SumHeaps([](const auto& rMem) { return static_cast<int64_t>(rMem.m_CurClaimNum); });
}

int64_t HeapBlocksHeld() {
  // With 10 claims and 7 releases, a memory type counts as 3 blocks held.
  return SumHeaps([](const auto& rMem) { return static_cast<int64_t>(rMem.m_CurClaimNum) - rMem.m_CurReleaseNum; });
}
