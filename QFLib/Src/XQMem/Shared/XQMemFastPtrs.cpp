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
constexpr int32_t N = tXQMem_FastPtrs::NUM_FINE;

// The first pointer (of an ascending half) at or above p, and the first
// pointer (of a descending half) at or below p.
int32_t FirstForwardsFrom(tXQMem_Block* const* pF, const tXQMem_Block* p) {
  return static_cast<int32_t>(std::lower_bound(pF, pF + N, p, std::less<const tXQMem_Block*>()) - pF);
}
int32_t FirstBackwardsFrom(tXQMem_Block* const* pT, const tXQMem_Block* p) {
  return static_cast<int32_t>(std::lower_bound(pT, pT + N, p, std::greater<const tXQMem_Block*>()) - pT);
}

// The first pointer of the run at free block p in an ascending half (less)
// or a descending one (greater), or where the run would be.  The pointers of
// the finer classes up to c, the one p reaches, lie at or before p, so a run
// that holds class c is found from there, and any other lies after it.
template <typename Order>
int32_t RunStart(tXQMem_Block* const* pHalf, const tXQMem_Block* p, int32_t c, Order Before) {
  if (c >= 0 && pHalf[c] == p) {
    while (c > 0 && pHalf[c - 1] == p) --c;
    return c;
  }
  return static_cast<int32_t>(std::lower_bound(pHalf + c + 1, pHalf + N, p, Before) - pHalf);
}

}  // namespace

// Every update keeps both halves ordered (ascending bottom-up, descending
// top-down), so the pointers at one block always form one run of classes: the
// updates find that run with a binary search and stop at its other end,
// instead of passing over every class and reordering afterwards.

void tXQMem_FastPtrs::Initialise(tXQMem_Block* pFirst, tXQMem_Block* pLast) {
  for (int32_t i = 0; i < N; ++i) {
    m_pFine[0][i] = pFirst;
    m_pFine[1][i] = pLast;
  }
  m_pEndBlock = pLast;
}

int32_t tXQMem_FastPtrs::UpdateClaim(int32_t Handle, tXQMem_Block* p) {
  if (Handle >= 2 * K) return Handle;
  const bool bForwards = Handle < K;
  const int32_t Class = bForwards ? Handle : Handle - K;
  const int64_t Size = reinterpret_cast<uintptr_t>(p->GetNext()) - reinterpret_cast<uintptr_t>(p);
  if (Size < (int64_t(16) << Class)) return Handle;
  PassedClasses(Class * FINE_PER_CLASS, bForwards, p, Size);
  const int32_t Next = ClassOf(Size) + 1;
  if (Next == K) return bForwards ? 2 * K : 2 * K + 1;
  return bForwards ? Next : Next + K;
}

void tXQMem_FastPtrs::BlockNowFree(tXQMem_Block* q) {
  // The finer classes q reaches are 0 to c; of those, the bottom-up pointers
  // above q and the top-down pointers below it are the highest classes.
  const int32_t c = FineOf(q->GetSize());
  for (int32_t i = c; i >= 0 && m_pFine[0][i] > q; --i) m_pFine[0][i] = q;
  for (int32_t i = c; i >= 0 && m_pFine[1][i] < q; --i) m_pFine[1][i] = q;
}

int32_t tXQMem_FastPtrs::PassedClasses(int32_t Fine, bool bForwards, tXQMem_Block* p, int64_t Size) {
  // Every free block the search passed before p is smaller than Fine's class
  // (else the class would have moved on), so p is the first block of each
  // class it reaches from there; the pointers of those classes, and of the
  // classes above them that still lie behind p, move to p.
  if (bForwards) {
    for (int32_t i = Fine; i < N && m_pFine[0][i] < p; ++i) m_pFine[0][i] = p;
  } else {
    for (int32_t i = Fine; i < N && m_pFine[1][i] > p; ++i) m_pFine[1][i] = p;
  }
  return FineOf(Size) + 1;
}

void tXQMem_FastPtrs::LastUpdateClaim(tXQMem_Block* p, int64_t Size, tXQMem_Block* pLeading, tXQMem_Block* pTrailing,
                                      tXQMem_Block* pPrevFree, tXQMem_Block* pNextFree) {
  const int32_t c = FineOf(Size);
  // Bottom-up pointers at p move to what follows the claim, except for the
  // classes that a leading piece (at p's address) still reaches.
  tXQMem_Block* const pAfter = pTrailing ? pTrailing : pNextFree;
  const int32_t LeadingFine = pLeading ? FineOf(pLeading->GetSize()) : -1;
  for (int32_t i = RunStart(m_pFine[0], p, c, std::less<const tXQMem_Block*>()); i < N && m_pFine[0][i] == p; ++i)
    if (i > LeadingFine) m_pFine[0][i] = pAfter;
  // Top-down pointers at p: to the trailing piece (nothing above it reaches
  // their classes), else they stay on a leading piece, else they move to the
  // free block below (or above, when p was the lowest free block).
  tXQMem_Block* const pBackwards = pTrailing ? pTrailing : pLeading ? p : pPrevFree ? pPrevFree : pNextFree;
  for (int32_t i = RunStart(m_pFine[1], p, c, std::greater<const tXQMem_Block*>()); i < N && m_pFine[1][i] == p; ++i)
    m_pFine[1][i] = pBackwards;
  if (pTrailing) BlockNowFree(pTrailing);
}

void tXQMem_FastPtrs::Replace(const tXQMem_Block* pOld, tXQMem_Block* pNewForwards, tXQMem_Block* pNewBackwards) {
  for (int32_t i = FirstForwardsFrom(m_pFine[0], pOld); i < N && m_pFine[0][i] == pOld; ++i)
    m_pFine[0][i] = pNewForwards;
  for (int32_t i = FirstBackwardsFrom(m_pFine[1], pOld); i < N && m_pFine[1][i] == pOld; ++i)
    m_pFine[1][i] = pNewBackwards;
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
  // found by a binary search.  FAbove is the first bottom-up pointer above
  // pBlock, TBelow the first top-down pointer at or below it.
  tXQMem_Block* const* const pF = m_pFine[0];
  tXQMem_Block* const* const pT = m_pFine[1];
  const int32_t FAbove =
      static_cast<int32_t>(std::upper_bound(pF, pF + N, pBlock, std::less<const tXQMem_Block*>()) - pF);
  const int32_t TBelow = FirstBackwardsFrom(pT, pBlock);
  tXQMem_Block* pAbove = m_pEndBlock;
  if (FAbove < N && pF[FAbove] < pAbove) pAbove = pF[FAbove];
  if (TBelow > 0 && pT[TBelow - 1] < pAbove) pAbove = pT[TBelow - 1];
  tXQMem_Block* pBelow = nullptr;
  if (FAbove > 0) pBelow = pF[FAbove - 1];
  if (TBelow < N && pT[TBelow] > pBelow) pBelow = pT[TBelow];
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

namespace {

// The invariants of one set of pointers: Count bottom-up ones in pF and as
// many top-down ones in pT, pointer i standing for blocks of at least
// MinSize(i) bytes.
template <typename MinSizeFn>
bool CheckPointers(tXQMem_NormMem* pNormMem, tXQMem_Block* const* pF, tXQMem_Block* const* pT, int32_t Count,
                   MinSizeFn MinSize) {
  for (int32_t i = 0; i < 2 * Count; ++i) {
    tXQMem_Block* p = i < Count ? pF[i] : pT[i - Count];
    if (!pNormMem->IsBlockAddress(p) || !XQMem_CanRead(p, tXQMem_Block::EMPTY_HEADER_SIZE) || !p->IsEmpty()) {
      QFFAIL("Not all fast access pointers are valid");
      return false;
    }
  }
  for (int32_t i = 0; i + 1 < Count; ++i) {
    if (pF[i] > pF[i + 1] || pT[i] < pT[i + 1]) {
      QFFAIL("Fast access pointers out of sync.");
      return false;
    }
  }
  tXQMem_Block* const pEnd = pNormMem->m_pEnd;
  if (pF[0]->GetPrevFree()) {
    QFFAIL("There's a free block before the first forward fast pointer.");
    return false;
  }
  if (pT[0] != pEnd && pT[0]->GetNextFree() != pEnd) {
    QFFAIL("There's a free block after the first backward fast pointer.");
    return false;
  }

  // Forward: a free block that reaches a class whose pointer is still ahead
  // would be skipped by a search.  Pointers are met in class order.
  bool bMet[N] = {};
  int32_t Forward = 0;
  int32_t NextUnmet = 0;
  for (tXQMem_Block* p = pF[0];; p = p->GetNextFree()) {
    if (!pNormMem->IsBlockAddress(p)) {
      QFFAIL("Not all fast access pointers are valid");
      return false;
    }
    ++Forward;
    for (int32_t i = NextUnmet; i < Count && pF[i] == p; ++i) bMet[i] = true, NextUnmet = i + 1;
    if (p == pEnd) break;
    if (NextUnmet < Count && p->GetSize() >= MinSize(NextUnmet)) {
      QFFAIL("Fast access pointers out of sync.");
      return false;
    }
  }
  for (int32_t i = 0; i < Count; ++i) {
    if (!bMet[i]) {
      QFFAIL("Not all fast access pointers are valid");
      return false;
    }
  }

  // Backward from the end block.
  bool bMetBack[N] = {};
  int32_t Backward = 0;
  NextUnmet = 0;
  for (int32_t i = 0; i < Count && pT[i] == pEnd; ++i) bMetBack[i] = true, NextUnmet = i + 1;
  ++Backward;
  for (tXQMem_Block* p = pEnd->GetPrevFree(); p; p = p->GetPrevFree()) {
    if (!pNormMem->IsBlockAddress(p)) {
      QFFAIL("Not all fast access pointers are valid");
      return false;
    }
    ++Backward;
    for (int32_t i = NextUnmet; i < Count && pT[i] == p; ++i) bMetBack[i] = true, NextUnmet = i + 1;
    if (NextUnmet < Count && !bMetBack[NextUnmet] && p->GetSize() >= MinSize(NextUnmet)) {
      QFFAIL("Fast access pointers out of sync.");
      return false;
    }
  }
  for (int32_t i = 0; i < Count; ++i) {
    if (!bMetBack[i]) {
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

}  // namespace

bool tXQMem_FastPtrs::Check(tXQMem_NormMem* pNormMem) {
  // The fast pointers are among the finer ones: their invariants hold with
  // those of the finer pointers.
  return CheckPointers(pNormMem, m_pFine[0], m_pFine[1], N, FineSize);
}
