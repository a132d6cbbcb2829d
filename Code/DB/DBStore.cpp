/*
 * Carves small claims one after another from shared heap blocks and chains every block, shared or
 * not, in one list, so releasing or handing over that list settles all claims at once.
 */
#include "DB/DBStore.h"

#include "XQMem/XQMem.h"

tDBStore::tBlock* tDBStore::NewBlock(int32_t Bytes) {
  void* p = tXQMem::Claim(static_cast<int32_t>(sizeof(tBlock)) + Bytes, XQMEM_NORMAL, __LINE__, "DB");
  if (!p) return nullptr;
  tBlock* pBlock = static_cast<tBlock*>(p);
  pBlock->m_pNext = m_pBlocks;
  pBlock->m_Padding = 0;
  m_pBlocks = pBlock;
  return pBlock;
}

void* tDBStore::Bytes(int32_t Size) {
  if (Size <= 0 || Size > MAX_CLAIM) return nullptr;
  // Rounds up to a multiple of 8 so the next claim starts aligned too: 13 gives 20 & ~7 = 16.
  const int32_t Rounded = (Size + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
  if (Rounded <= m_pEnd - m_pFree) {
    void* p = m_pFree;
    m_pFree += Rounded;
    return p;
  }
  if (Rounded > BLOCK_SIZE / 4) {
    // A block of its own; the shared block keeps its room.
    tBlock* pBlock = NewBlock(Rounded);
    return pBlock ? pBlock + 1 : nullptr;
  }
  // What is left of the previous shared block is given up, but the block stays listed for Release.
  tBlock* pBlock = NewBlock(BLOCK_SIZE);
  if (!pBlock) return nullptr;
  m_pFree = reinterpret_cast<uint8_t*>(pBlock + 1) + Rounded;
  m_pEnd = reinterpret_cast<uint8_t*>(pBlock + 1) + BLOCK_SIZE;
  return pBlock + 1;
}

void tDBStore::Release() {
  while (m_pBlocks) {
    tBlock* pNext = m_pBlocks->m_pNext;
    tXQMem::Release(m_pBlocks);
    m_pBlocks = pNext;
  }
  m_pFree = m_pEnd = nullptr;
}

void tDBStore::Take(tDBStore& rOther) {
  if (!rOther.m_pBlocks) return;
  // The whole chain is spliced in front; no bytes move, so pointers into the other's claims stay
  // valid.
  tBlock* pLast = rOther.m_pBlocks;
  while (pLast->m_pNext) pLast = pLast->m_pNext;
  pLast->m_pNext = m_pBlocks;
  m_pBlocks = rOther.m_pBlocks;
  // The other's room stays unused: this store goes on in its own block.
  rOther.m_pBlocks = nullptr;
  rOther.m_pFree = rOther.m_pEnd = nullptr;
}

int32_t tDBStore::GetBlockCount() const {
  int32_t Count = 0;
  for (const tBlock* p = m_pBlocks; p; p = p->m_pNext) ++Count;
  return Count;
}
