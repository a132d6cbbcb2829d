// The fast pointers of Normal memory: per size class, where a bottom-up and a
// top-down search may start without missing a block that fits.
//
// Moving a bottom-up pointer down, or a top-down pointer up, to any free block
// never breaks its invariant (fewer blocks lie beyond it); the other direction
// is only taken over blocks known to be smaller than the class or claimed.
#include <algorithm>
#include <cstring>
#include <functional>

#include "XQMem/Shared/XQMemInternal.h"

namespace {

constexpr int32_t K = tXQMem_FastPtrs::NUM_CLASSES;
constexpr int32_t N = tXQMem_FastPtrs::NUM_FINE;

// The first pointer from Lo on, in a half ordered by Before (less for the
// ascending half, greater for the descending one), that p does not come
// after: where a run of pointers at p starts, or would start.  Most runs
// searched for start at Lo or lie past the last pointer, which two tests
// settle before the binary search.
template <typename Order>
int32_t FirstNotBefore(tXQMem_Block* const* pHalf, int32_t Lo, const tXQMem_Block* p, Order Before) {
  if (Lo >= N || !Before(pHalf[Lo], p)) return Lo;
  if (Before(pHalf[N - 1], p)) return N;
  return static_cast<int32_t>(std::lower_bound(pHalf + Lo + 1, pHalf + N - 1, p, Before) - pHalf);
}

// The first pointer (of an ascending half) at or above p, and the first
// pointer (of a descending half) at or below p.
int32_t FirstForwardsFrom(tXQMem_Block* const* pF, const tXQMem_Block* p) {
  return FirstNotBefore(pF, 0, p, std::less<const tXQMem_Block*>());
}
int32_t FirstBackwardsFrom(tXQMem_Block* const* pT, const tXQMem_Block* p) {
  return FirstNotBefore(pT, 0, p, std::greater<const tXQMem_Block*>());
}

// The first pointer of the run at free block p in an ascending half (less)
// or a descending one (greater), or where the run would be.  The pointers of
// the finer classes up to c, the one p reaches, lie at or before p, so a run
// that holds class c is found from there, and any other lies after it.
template <typename Order>
int32_t RunStart(tXQMem_Block* const* pHalf, const tXQMem_Block* p, int32_t c, Order Before) {
  if (c >= 0 && pHalf[c] == p) {
    // The run ends at c; its start is the first pointer of 0 to c at p.
    if (!Before(pHalf[0], p)) return 0;
    return static_cast<int32_t>(std::lower_bound(pHalf + 1, pHalf + c, p, Before) - pHalf);
  }
  return FirstNotBefore(pHalf, c + 1, p, Before);
}

// Pointers From to N - 1 of a half all become q, four a step.
void FillToEnd(tXQMem_Block** pHalf, int32_t From, tXQMem_Block* q) {
  tXQMem_Block** p = pHalf + From;
  tXQMem_Block** const pEnd = pHalf + N;
  tXQMem_Block* const Four[4] = {q, q, q, q};
  while (pEnd - p >= 4) {
    std::memcpy(p, Four, sizeof(Four));
    p += 4;
  }
  while (p < pEnd) *p++ = q;
}

}  // namespace

// Every update keeps both halves ordered (ascending bottom-up, descending
// top-down), so the pointers at one block always form one run of classes: the
// updates find that run with a binary search and stop at its other end,
// instead of passing over every class and reordering afterwards.

int32_t tXQMem_FastPtrs::LargeIndexRegions(uint64_t Range) {
  const uint64_t Least = uint64_t(1) << MIN_REGION_SHIFT;
  if (Range <= Least * MAX_REGIONS) return 0;
  int32_t Shift = MIN_REGION_SHIFT;
  while ((Range + (uint64_t(1) << Shift) - 1) >> Shift > MAX_LARGE_REGIONS) ++Shift;
  const uint64_t Regions = (Range + (uint64_t(1) << Shift) - 1) >> Shift;
  return static_cast<int32_t>((Regions + 7) & ~uint64_t(7));
}

void tXQMem_FastPtrs::Initialise(tXQMem_Block* pFirst, tXQMem_Block* pLast, uint8_t* pLargeIndex,
                                 int32_t LargeRegions) {
  for (int32_t i = 0; i < N; ++i) {
    m_pFine[0][i] = pFirst;
    m_pFine[1][i] = pLast;
  }
  m_pEndBlock = pLast;
  // The fewest regions of at least 1 KiB that cover the range, as many as the
  // index holds at most.
  int32_t Capacity = MAX_REGIONS;
  m_RegionFirst = m_InlineFirst;
  m_RegionBound = m_InlineBound;
  if (pLargeIndex && LargeRegions > 0) {
    Capacity = LargeRegions;
    m_RegionFirst = reinterpret_cast<uint32_t*>(pLargeIndex);
    m_RegionBound = pLargeIndex + static_cast<size_t>(LargeRegions) * sizeof(uint32_t);
  }
  m_RegionBase = XQMem_ToOffset(pFirst);
  const uint64_t Range = static_cast<uint64_t>(XQMem_ToOffset(pLast) - m_RegionBase) + 1;
  m_RegionShift = MIN_REGION_SHIFT;
  while ((Range + (uint64_t(1) << m_RegionShift) - 1) >> m_RegionShift > static_cast<uint64_t>(Capacity))
    ++m_RegionShift;
  m_NumRegions = static_cast<int32_t>((Range + (uint64_t(1) << m_RegionShift) - 1) >> m_RegionShift);
  std::fill(m_RegionFirst, m_RegionFirst + Capacity, 0u);
  std::fill(m_RegionBound, m_RegionBound + Capacity, uint8_t(0));
  RegionAdd(pFirst, FineOf(pFirst->GetSize()));
  RegionAdd(pLast, -1);  // the end block, which has no size
}

void tXQMem_FastPtrs::RegionAdd(const tXQMem_Block* q, int32_t Fine) {
  const uint32_t Off = XQMem_ToOffset(q);
  const int32_t r = RegionOf(Off);
  if (!m_RegionFirst[r] || Off < m_RegionFirst[r]) m_RegionFirst[r] = Off;
  const int32_t Bound = Fine + 1;
  if (Bound > m_RegionBound[r]) m_RegionBound[r] = static_cast<uint8_t>(Bound);
}

int32_t tXQMem_FastPtrs::FindRegion(int32_t r, int32_t Fine) const {
  // Bounds are at most NUM_FINE (below 128), so adding 127 - Fine to each
  // byte of a word carries into no other byte and sets a byte's top bit
  // exactly when its bound is above Fine: eight regions are passed per test.
  static_assert(NUM_FINE < 128 && MAX_REGIONS % 8 == 0 && MAX_LARGE_REGIONS % 8 == 0,
                "eight bounds of seven bits to a word");
  const uint64_t Add = uint64_t(127 - Fine) * 0x0101010101010101ull;
  while (r < m_NumRegions && (r & 7)) {
    if (m_RegionBound[r] > Fine) return r;
    ++r;
  }
  for (; r < m_NumRegions; r += 8) {
    uint64_t Word;
    std::memcpy(&Word, m_RegionBound + r, 8);
    if ((Word + Add) & 0x8080808080808080ull) {
      while (m_RegionBound[r] <= Fine) ++r;
      return r < m_NumRegions ? r : m_NumRegions;
    }
  }
  return m_NumRegions;
}

void tXQMem_FastPtrs::RegionRemove(const tXQMem_Block* p, const tXQMem_Block* pNextFree) {
  const uint32_t Off = XQMem_ToOffset(p);
  const int32_t r = RegionOf(Off);
  if (m_RegionFirst[r] != Off) return;
  // p was the region's lowest free block: the next one, if it lies there too,
  // takes its place; else the region is empty.
  const uint32_t NextOff = XQMem_ToOffset(pNextFree);
  if (NextOff && RegionOf(NextOff) == r) {
    m_RegionFirst[r] = NextOff;
  } else {
    m_RegionFirst[r] = 0;
    m_RegionBound[r] = 0;
  }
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

void tXQMem_FastPtrs::BlockNowFree(tXQMem_Block* q, int32_t c) {
  // The finer classes q reaches are 0 to c; of those, the bottom-up pointers
  // above q and the top-down pointers below it are the highest classes.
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
  // A claim cut from the range's largest free block, as claims from a fresh
  // range are, moves the run up to the last class, which a fill sets.
  const int32_t ForwardsFrom = RunStart(m_pFine[0], p, c, std::less<const tXQMem_Block*>());
  if (m_pFine[0][N - 1] == p) {
    FillToEnd(m_pFine[0], std::max(ForwardsFrom, LeadingFine + 1), pAfter);
  } else {
    for (int32_t i = ForwardsFrom; i < N && m_pFine[0][i] == p; ++i)
      if (i > LeadingFine) m_pFine[0][i] = pAfter;
  }
  // Top-down pointers at p: to the trailing piece (nothing above it reaches
  // their classes), else they stay on a leading piece, else they move to the
  // free block below (or above, when p was the lowest free block).
  tXQMem_Block* const pBackwards = pTrailing ? pTrailing : pLeading ? p : pPrevFree ? pPrevFree : pNextFree;
  const int32_t BackwardsFrom = RunStart(m_pFine[1], p, c, std::greater<const tXQMem_Block*>());
  if (m_pFine[1][N - 1] == p) {
    FillToEnd(m_pFine[1], BackwardsFrom, pBackwards);
  } else {
    for (int32_t i = BackwardsFrom; i < N && m_pFine[1][i] == p; ++i) m_pFine[1][i] = pBackwards;
  }
  // The trailing piece's size comes from p's: its header may still be on its
  // way into the cache.
  const int64_t TrailingSize =
      pTrailing ? reinterpret_cast<uintptr_t>(p) + Size - reinterpret_cast<uintptr_t>(pTrailing) : 0;
  const int32_t TrailingFine = FineOf(TrailingSize);
  if (pTrailing) BlockNowFree(pTrailing, TrailingFine);
  // A leading piece keeps p's place; otherwise p leaves the free list, where
  // the trailing piece, if any, follows it.
  if (!pLeading) RegionRemove(p, pAfter);
  if (pTrailing) RegionAdd(pTrailing, TrailingFine);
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
  if (pAbsorbed) {
    Replace(pAbsorbed, q, q);
    RegionRemove(pAbsorbed, q->GetNextFree());
  }
  const int64_t Size = q->GetSize();
  const int32_t Fine = FineOf(Size);
  BlockNowFree(q, Fine);
  RegionAdd(q, Fine);
}

void tXQMem_FastPtrs::UpdateResize(tXQMem_Block* pAbsorbed, tXQMem_Block* pPrevFree, tXQMem_Block* pNextFree,
                                   tXQMem_Block* pFreeBlock) {
  if (pAbsorbed)
    Replace(pAbsorbed, pFreeBlock ? pFreeBlock : pNextFree,
            pFreeBlock ? pFreeBlock : (pPrevFree ? pPrevFree : pNextFree));
  const int32_t FreeFine = pFreeBlock ? FineOf(pFreeBlock->GetSize()) : -1;
  if (pFreeBlock) BlockNowFree(pFreeBlock, FreeFine);
  if (pAbsorbed) RegionRemove(pAbsorbed, pNextFree);
  if (pFreeBlock) RegionAdd(pFreeBlock, FreeFine);
}

tXQMem_Block* tXQMem_FastPtrs::GetClosestFreeBlock(const tXQMem_Block* pBlock) const {
  // From the lowest free block of pBlock's region, when that lies below
  // pBlock, a short walk; else the region's lowest free block itself, or that
  // of the next region that has one (the end block's region has).
  const uint32_t Off = XQMem_ToOffset(pBlock);
  int32_t r = RegionOf(Off);
  const uint32_t First = m_RegionFirst[r];
  if (First && First < Off) {
    tXQMem_Block* p = XQMem_FromOffset<tXQMem_Block>(First);
    while (p < pBlock) p = p->GetNextFree();
    return p;
  }
  if (First) return XQMem_FromOffset<tXQMem_Block>(First);
  // A region holds a free block exactly when its bound is not 0 (the end
  // block, which has no size, aside): the regions above are passed eight
  // bounds at a time, as a claimed stretch of the range spans many of them.
  for (++r; r < m_NumRegions && (r & 7); ++r)
    if (m_RegionFirst[r]) return XQMem_FromOffset<tXQMem_Block>(m_RegionFirst[r]);
  while (r < m_NumRegions) {
    uint64_t Word;
    std::memcpy(&Word, m_RegionBound + r, 8);
    const int32_t End = std::min(r + 8, m_NumRegions);
    if (Word) {
      for (; r < End; ++r)
        if (m_RegionFirst[r]) return XQMem_FromOffset<tXQMem_Block>(m_RegionFirst[r]);
    }
    r = End;
  }
  return m_pEndBlock;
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
  return CheckPointers(pNormMem, m_pFine[0], m_pFine[1], N, FineSize) && CheckRegions(pNormMem);
}

bool tXQMem_FastPtrs::CheckRegions(tXQMem_NormMem* pNormMem) {
  // Called after the pointers' check, which walked the free list already (in
  // address order): a region's first block must be the lowest free block in
  // it, its bound must reach every free block in it, and a region without
  // free blocks has neither.  Each region is settled when the walk leaves it.
  int32_t Region = -1;     // the region of the walk's last block
  uint32_t First = 0;      // its first free block
  int32_t Largest = -1;    // the largest finer class of its free blocks
  int32_t Settled = 0;     // regions below this one are checked
  auto Settle = [&](int32_t To) {
    for (; Settled < To; ++Settled) {
      const bool bWalked = Settled == Region;
      const uint32_t Expected = bWalked ? First : 0u;
      if (m_RegionFirst[Settled] != Expected || (bWalked && m_RegionBound[Settled] < Largest + 1) ||
          (!bWalked && m_RegionBound[Settled])) {
        QFFAIL("Fast access pointers out of sync.");
        return false;
      }
    }
    return true;
  };
  for (tXQMem_Block* p = m_pFine[0][0];; p = p->GetNextFree()) {
    const uint32_t Off = XQMem_ToOffset(p);
    const int32_t r = RegionOf(Off);
    if (r < 0 || r >= m_NumRegions || r < Region) {
      QFFAIL("Fast access pointers out of sync.");
      return false;
    }
    if (r != Region) {
      if (!Settle(r)) return false;
      Region = r;
      First = Off;
      Largest = -1;
    }
    Largest = std::max(Largest, FineOf(p->GetSize()));
    if (p == pNormMem->m_pEnd) break;
  }
  return Settle(m_NumRegions);
}
