// The fast pointers of Normal memory: per size class, where a bottom-up and a
// top-down search may start without missing a block that fits.
//
// Moving a bottom-up pointer down, or a top-down pointer up, to any free block
// never breaks its invariant (fewer blocks lie beyond it); the other direction
// is only taken over blocks known to be smaller than the class or claimed.
#include <algorithm>
#include <functional>

#include "XQMem/Shared/XQMemInternal.h"

namespace {

constexpr int32_t K = tXQMem_FastPtrs::NUM_CLASSES;

bool Reaches(const tXQMem_Block* p, int32_t k) { return p->GetSize() >= (int64_t(16) << k); }

// The first class whose bottom-up pointer (in pF, ascending) lies at or above
// p, and whose top-down pointer (in pT, descending) lies at or below p.
int32_t FirstForwardsFrom(tXQMem_Block* const* pF, const tXQMem_Block* p) {
  return static_cast<int32_t>(std::lower_bound(pF, pF + K, p, std::less<const tXQMem_Block*>()) - pF);
}
int32_t FirstBackwardsFrom(tXQMem_Block* const* pT, const tXQMem_Block* p) {
  return static_cast<int32_t>(std::lower_bound(pT, pT + K, p, std::greater<const tXQMem_Block*>()) - pT);
}

}  // namespace

// Every update keeps both halves ordered (F[k] <= F[k+1], T[k] >= T[k+1]), so
// the pointers at one block always form one run of classes: the updates find
// that run from its end and stop at its other end, instead of passing over
// all 26 classes and reordering afterwards.

void tXQMem_FastPtrs::Initialise(tXQMem_Block* pFirst, tXQMem_Block* pLast) {
  for (int32_t k = 0; k < K; ++k) {
    m_pPtrs[k] = pFirst;
    m_pPtrs[K + k] = pLast;
  }
  m_pEndBlock = pLast;
}

void tXQMem_FastPtrs::BlockNowFree(tXQMem_Block* q) {
  // The classes q reaches are 0 to c; of those, the bottom-up pointers above q
  // and the top-down pointers below it are the highest classes.
  const int32_t c = ClassOf(q->GetSize());
  for (int32_t k = c; k >= 0 && m_pPtrs[k] > q; --k) m_pPtrs[k] = q;
  for (int32_t k = c; k >= 0 && m_pPtrs[K + k] < q; --k) m_pPtrs[K + k] = q;
}

int32_t tXQMem_FastPtrs::PassedClasses(int32_t Class, bool bForwards, tXQMem_Block* p, int64_t Size) {
  // Every free block the search passed before p is smaller than Class (else
  // the class would have moved on), so p is the first block of each class it
  // reaches from there; the pointers of those classes, and of the classes
  // above them that still lie behind p, move to p.
  if (bForwards) {
    for (int32_t j = Class; j < K && m_pPtrs[j] < p; ++j) m_pPtrs[j] = p;
  } else {
    for (int32_t j = Class; j < K && m_pPtrs[K + j] > p; ++j) m_pPtrs[K + j] = p;
  }
  return ClassOf(Size) + 1;
}

void tXQMem_FastPtrs::LastUpdateClaim(tXQMem_Block* p, tXQMem_Block* pLeading, tXQMem_Block* pTrailing,
                                      tXQMem_Block* pPrevFree, tXQMem_Block* pNextFree) {
  // Bottom-up pointers at p move to what follows the claim, except for the
  // classes that a leading piece (at p's address) still reaches.
  tXQMem_Block* const pAfter = pTrailing ? pTrailing : pNextFree;
  const int32_t LeadingClass = pLeading ? ClassOf(pLeading->GetSize()) : -1;
  for (int32_t k = FirstForwardsFrom(m_pPtrs, p); k < K && m_pPtrs[k] == p; ++k)
    if (k > LeadingClass) m_pPtrs[k] = pAfter;
  // Top-down pointers at p: to the trailing piece (nothing above it reaches
  // their classes), else they stay on a leading piece, else they move to the
  // free block below (or above, when p was the lowest free block).
  tXQMem_Block* const pBackwards = pTrailing ? pTrailing : pLeading ? p : pPrevFree ? pPrevFree : pNextFree;
  for (int32_t k = FirstBackwardsFrom(m_pPtrs + K, p); k < K && m_pPtrs[K + k] == p; ++k) m_pPtrs[K + k] = pBackwards;
  if (pTrailing) BlockNowFree(pTrailing);
}

void tXQMem_FastPtrs::Replace(const tXQMem_Block* pOld, tXQMem_Block* pNewForwards, tXQMem_Block* pNewBackwards) {
  for (int32_t k = FirstForwardsFrom(m_pPtrs, pOld); k < K && m_pPtrs[k] == pOld; ++k) m_pPtrs[k] = pNewForwards;
  for (int32_t k = FirstBackwardsFrom(m_pPtrs + K, pOld); k < K && m_pPtrs[K + k] == pOld; ++k)
    m_pPtrs[K + k] = pNewBackwards;
}

void tXQMem_FastPtrs::UpdateRelease(tXQMem_Block* q, tXQMem_Block* pAbsorbed) {
  // No other free block lies between q and the block it absorbed, so the
  // order holds with q in its place.
  if (pAbsorbed) Replace(pAbsorbed, q, q);
  BlockNowFree(q);
}

void tXQMem_FastPtrs::UpdateResize(tXQMem_Block* pAbsorbed, tXQMem_Block* pPrevFree, tXQMem_Block* pNextFree,
                                   tXQMem_Block* pFreeBlock) {
  if (pAbsorbed)
    Replace(pAbsorbed, pFreeBlock ? pFreeBlock : pNextFree,
            pFreeBlock ? pFreeBlock : (pPrevFree ? pPrevFree : pNextFree));
  if (pFreeBlock) BlockNowFree(pFreeBlock);
}

tXQMem_Block* tXQMem_FastPtrs::GetClosestFreeBlock(const tXQMem_Block* pBlock) const {
  // The nearest pointers on either side: both halves are ordered, so each is
  // found by a binary search.
  // FAbove is the first bottom-up pointer above pBlock, TBelow the first
  // top-down pointer at or below it.
  const int32_t FAbove = static_cast<int32_t>(
      std::upper_bound(m_pPtrs, m_pPtrs + K, pBlock, std::less<const tXQMem_Block*>()) - m_pPtrs);
  const int32_t TBelow = FirstBackwardsFrom(m_pPtrs + K, pBlock);
  tXQMem_Block* pAbove = m_pEndBlock;
  if (FAbove < K && m_pPtrs[FAbove] < pAbove) pAbove = m_pPtrs[FAbove];
  if (TBelow > 0 && m_pPtrs[K + TBelow - 1] < pAbove) pAbove = m_pPtrs[K + TBelow - 1];
  tXQMem_Block* pBelow = nullptr;
  if (FAbove > 0) pBelow = m_pPtrs[FAbove - 1];
  if (TBelow < K && m_pPtrs[K + TBelow] > pBelow) pBelow = m_pPtrs[K + TBelow];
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
