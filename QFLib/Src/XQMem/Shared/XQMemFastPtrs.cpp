// The fast pointers of Normal memory: per size class, where a bottom-up and a
// top-down search may start without missing a block that fits.
//
// Moving a bottom-up pointer down, or a top-down pointer up, to any free block
// never breaks its invariant (fewer blocks lie beyond it); the other direction
// is only taken over blocks known to be smaller than the class or claimed.
#include "XQMem/Shared/XQMemInternal.h"

namespace {

constexpr int32_t K = tXQMem_FastPtrs::NUM_CLASSES;

// The largest class a block of Size bytes reaches, -1 below 16 bytes.
int32_t ClassOf(int64_t Size) {
  int32_t k = -1;
  while (k + 1 < K && Size >= (int64_t(16) << (k + 1))) ++k;
  return k;
}

bool Reaches(const tXQMem_Block* p, int32_t k) { return p->GetSize() >= (int64_t(16) << k); }

}  // namespace

void tXQMem_FastPtrs::Initialise(tXQMem_Block* pFirst, tXQMem_Block* pLast) {
  for (int32_t k = 0; k < K; ++k) {
    m_pPtrs[k] = pFirst;
    m_pPtrs[K + k] = pLast;
  }
  m_pEndBlock = pLast;
}

int32_t tXQMem_FastPtrs::GetStartHandle(int64_t Size, bool Forwards) const {
  int32_t k = ClassOf(Size);
  if (k < 0) k = 0;
  return Forwards ? k : k + K;
}

void tXQMem_FastPtrs::Order() {
  for (int32_t k = K - 2; k >= 0; --k) {
    if (m_pPtrs[k + 1] < m_pPtrs[k]) m_pPtrs[k] = m_pPtrs[k + 1];
    if (m_pPtrs[K + k + 1] > m_pPtrs[K + k]) m_pPtrs[K + k] = m_pPtrs[K + k + 1];
  }
}

void tXQMem_FastPtrs::BlockNowFree(tXQMem_Block* q) {
  const int32_t c = ClassOf(q->GetSize());
  for (int32_t k = 0; k <= c; ++k) {
    if (q < m_pPtrs[k]) m_pPtrs[k] = q;
    if (q > m_pPtrs[K + k]) m_pPtrs[K + k] = q;
  }
}

int32_t tXQMem_FastPtrs::UpdateClaimClasses(int32_t Handle, tXQMem_Block* p) {
  // Every free block the search passed before p is smaller than the handle's
  // class (else the handle would have moved on), so p is the first block of
  // each class it reaches from there.
  // Moving the pointers of every class from the first one p reaches is done
  // once: for each later class that p also reaches they are moved already.
  const bool bForwards = Handle < K;
  int32_t h = Handle % K;
  if (h < K && Reaches(p, h)) {
    if (bForwards) {
      for (int32_t j = h; j < K; ++j)
        if (m_pPtrs[j] < p) m_pPtrs[j] = p;
    } else {
      for (int32_t j = h; j < K; ++j)
        if (m_pPtrs[K + j] > p) m_pPtrs[K + j] = p;
    }
    do {
      ++h;
    } while (h < K && Reaches(p, h));
  }
  if (h == K) return bForwards ? 2 * K : 2 * K + 1;
  return bForwards ? h : h + K;
}

void tXQMem_FastPtrs::LastUpdateClaim(tXQMem_Block* p, tXQMem_Block* pLeading, tXQMem_Block* pTrailing,
                                      tXQMem_Block* pPrevFree, tXQMem_Block* pNextFree) {
  tXQMem_Block* const pAfter = pTrailing ? pTrailing : pNextFree;
  for (int32_t k = 0; k < K; ++k) {
    const bool bLeadingReaches = pLeading && Reaches(pLeading, k);
    if (m_pPtrs[k] == p && !bLeadingReaches) m_pPtrs[k] = pAfter;
    if (m_pPtrs[K + k] == p && !bLeadingReaches) {
      if (pTrailing) {
        m_pPtrs[K + k] = pTrailing;
      } else if (pPrevFree) {
        m_pPtrs[K + k] = pPrevFree;
      } else if (!pLeading) {
        m_pPtrs[K + k] = pNextFree;
      }
    }
  }
  if (pTrailing) BlockNowFree(pTrailing);
  Order();
}

void tXQMem_FastPtrs::UpdateRelease(tXQMem_Block* q, tXQMem_Block* pAbsorbed) {
  if (pAbsorbed)
    for (auto& p : m_pPtrs)
      if (p == pAbsorbed) p = q;
  BlockNowFree(q);
  Order();
}

void tXQMem_FastPtrs::UpdateResize(tXQMem_Block* pAbsorbed, tXQMem_Block* pPrevFree, tXQMem_Block* pNextFree,
                                   tXQMem_Block* pFreeBlock) {
  if (pAbsorbed) {
    for (int32_t k = 0; k < K; ++k) {
      if (m_pPtrs[k] == pAbsorbed) m_pPtrs[k] = pFreeBlock ? pFreeBlock : pNextFree;
      if (m_pPtrs[K + k] == pAbsorbed) m_pPtrs[K + k] = pFreeBlock ? pFreeBlock : (pPrevFree ? pPrevFree : pNextFree);
    }
  }
  if (pFreeBlock) BlockNowFree(pFreeBlock);
  Order();
}

tXQMem_Block* tXQMem_FastPtrs::GetClosestFreeBlock(const tXQMem_Block* pBlock) const {
  tXQMem_Block* pAbove = nullptr;
  tXQMem_Block* pBelow = nullptr;
  for (tXQMem_Block* p : m_pPtrs) {
    if (p > pBlock) {
      if (!pAbove || p < pAbove) pAbove = p;
    } else if (!pBelow || p > pBelow) {
      pBelow = p;
    }
  }
  if (!pAbove) pAbove = m_pEndBlock;
  // Walk from whichever known free block is nearer.
  if (pBelow && pBelow != pBlock &&
      reinterpret_cast<uintptr_t>(pBlock) - reinterpret_cast<uintptr_t>(pBelow) <
          reinterpret_cast<uintptr_t>(pAbove) - reinterpret_cast<uintptr_t>(pBlock)) {
    tXQMem_Block* p = pBelow;
    while (p < pBlock) p = p->GetNextFree();
    return p;
  }
  tXQMem_Block* p = pAbove;
  for (tXQMem_Block* pPrev = p->GetPrevFree(); pPrev && pPrev > pBlock; pPrev = p->GetPrevFree()) p = pPrev;
  return p;
}

bool tXQMem_FastPtrs::Check(tXQMem_NormMem* pNormMem) {
  for (tXQMem_Block* p : m_pPtrs) {
    if (!pNormMem->IsBlockAddress(p) || !XQMem_CanRead(p, tXQMem_Block::EMPTY_HEADER_SIZE) || !p->IsEmpty()) {
      QFFAIL("Not all fast access pointers are valid");
      return false;
    }
  }
  for (int32_t k = 0; k + 1 < K; ++k) {
    if (m_pPtrs[k] > m_pPtrs[k + 1] || m_pPtrs[K + k] < m_pPtrs[K + k + 1]) {
      QFFAIL("Fast access pointers out of sync.");
      return false;
    }
  }
  tXQMem_Block* const pEnd = pNormMem->m_pEnd;
  if (m_pPtrs[0]->GetPrevFree()) {
    QFFAIL("There's a free block before the first forward fast pointer.");
    return false;
  }
  if (m_pPtrs[K] != pEnd && m_pPtrs[K]->GetNextFree() != pEnd) {
    QFFAIL("There's a free block after the first backward fast pointer.");
    return false;
  }

  // Forward: a free block that reaches a class whose pointer is still ahead
  // would be skipped by a search.  Pointers are met in class order.
  bool bMet[K] = {};
  int32_t Forward = 0;
  int32_t NextUnmet = 0;
  for (tXQMem_Block* p = m_pPtrs[0];; p = p->GetNextFree()) {
    if (!pNormMem->IsBlockAddress(p)) {
      QFFAIL("Not all fast access pointers are valid");
      return false;
    }
    ++Forward;
    for (int32_t k = NextUnmet; k < K && m_pPtrs[k] == p; ++k) bMet[k] = true, NextUnmet = k + 1;
    if (p == pEnd) break;
    if (NextUnmet < K && Reaches(p, NextUnmet)) {
      QFFAIL("Fast access pointers out of sync.");
      return false;
    }
  }
  for (bool b : bMet) {
    if (!b) {
      QFFAIL("Not all fast access pointers are valid");
      return false;
    }
  }

  // Backward from the end block.
  bool bMetBack[K] = {};
  int32_t Backward = 0;
  NextUnmet = 0;
  for (int32_t k = 0; k < K && m_pPtrs[K + k] == pEnd; ++k) bMetBack[k] = true, NextUnmet = k + 1;
  ++Backward;
  for (tXQMem_Block* p = pEnd->GetPrevFree(); p; p = p->GetPrevFree()) {
    if (!pNormMem->IsBlockAddress(p)) {
      QFFAIL("Not all fast access pointers are valid");
      return false;
    }
    ++Backward;
    for (int32_t k = NextUnmet; k < K && m_pPtrs[K + k] == p; ++k) bMetBack[k] = true, NextUnmet = k + 1;
    if (NextUnmet < K && !bMetBack[NextUnmet] && Reaches(p, NextUnmet)) {
      QFFAIL("Fast access pointers out of sync.");
      return false;
    }
  }
  for (bool b : bMetBack) {
    if (!b) {
      QFFAIL("Not all fast access pointers are valid");
      return false;
    }
  }
  if (Forward != Backward) {
    QFFAIL("Number of free blocks different between scanning back and scanning forwards.");
    return false;
  }
  return true;
}
