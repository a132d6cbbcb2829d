// Normal memory: the blocks of a heap's range in address order, the free list,
// placement of claims, merging on release, growth in place and reallocation.
#include <algorithm>

#include "XQMem/Shared/XQMemInternal.h"

namespace {

constexpr int32_t E = tXQMem_Block::EMPTY_HEADER_SIZE;
// Alignment exponents above this find no block in any arena.
constexpr int32_t MAX_ALIGNMENT = 40;

// Whether a claim of Need bytes (data and post area) with a header of H bytes
// fits a free block of Size bytes at p, and the padding between the header
// and the data it then takes.  All sums are 64-bit, so no count wraps.
bool Fit(const uint8_t* p, int64_t Size, int64_t H, int64_t Need, uint64_t Align, bool bTopDown, int64_t* pPad) {
  const int64_t Avail = Size - H;
  if (Avail < Need) return false;
  const uint64_t Start = reinterpret_cast<uintptr_t>(p) + static_cast<uint64_t>(H);
  const uint64_t Mask = Align - 1;
  const uint64_t Misalign = Start & Mask;
  if (Misalign != 0 && Avail < Need + static_cast<int64_t>(Align - Misalign)) return false;
  if (bTopDown) {
    const uint64_t Top = (Start + static_cast<uint64_t>(Avail - Need)) & ~Mask;
    *pPad = static_cast<int64_t>(Top - Start);
  } else {
    *pPad = Misalign ? static_cast<int64_t>(Align - Misalign) : 0;
  }
  return true;
}

// The size of block p, at arena offset Off, that a search of Normal memory N
// (at offset ThisOff, its end block at EndOff) meets; 0 when p is not a free
// block of N or its next-block link leads outside N or backwards (reported):
// following it would hand out live memory.
inline int64_t WalkedBlockSize(tXQMem_NormMem& N, tXQMem_Block* p, uint32_t Off, uint32_t EndOff, uint32_t ThisOff) {
  if (!XQMem_CanReadBlock(p, E) || !p->IsEmpty() || p->m_pMType != ThisOff) {
    QFFAIL("Fast pointers should allways point to free memory");
    return 0;
  }
  const uint32_t NextOff = p->m_pNext;
  if (NextOff - Off - 1 >= EndOff - Off || (NextOff & 3)) {
    N.ReportFreeListOverwrite(p, &p->m_pNext, true);
    return 0;
  }
  return NextOff - Off;
}

// Data sizes are whole words, and never 0: a block must stay large enough to
// take an empty header when it is released.
int64_t RoundUp4(int64_t v) { return v < 4 ? 4 : (v + 3) & ~int64_t(3); }

}  // namespace

tXQMem_NormMem::tXQMem_NormMem()
    : tXQMem_MemType("Normal"),
      m_FastPtrs{},
      m_pClearStart(nullptr),
      m_pClearEnd(nullptr),
      m_pClearGapStart(nullptr),
      m_pClearGapEnd(nullptr),
      m_InclusiveFree(0) {
  m_bContiguous = true;
}

void tXQMem_NormMem::Initialise(uint8_t* pStart, uint8_t* pEnd, uint8_t* pLargeIndex, int32_t LargeRegions) {
  tXQMem_Block* pFirst = reinterpret_cast<tXQMem_Block*>(pStart);
  tXQMem_Block* pLast = reinterpret_cast<tXQMem_Block*>(pEnd - E);
  XQMem_Unpoison(pStart, pEnd - pStart);
  m_pStart = pFirst;
  m_pEnd = pLast;

  pFirst->SetNext(pLast);
  pFirst->SetPrev(nullptr);
  pFirst->m_pData = 0;
  pFirst->SetMType(this);
  pFirst->m_Flags = m_EmptyFlags;
  pFirst->SetPrevFree(nullptr);
  pFirst->SetNextFree(pLast);

  pLast->SetNext(nullptr);
  pLast->SetPrev(pFirst);
  pLast->m_pData = 0;
  pLast->SetMType(this);
  pLast->m_Flags = m_EmptyFlags;
  pLast->SetPrevFree(pFirst);
  pLast->SetNextFree(nullptr);

  m_InclusiveFree = pFirst->GetSize();
  m_NumFreeBlocks = 2;
  m_FastPtrs.Initialise(pFirst, pLast, pLargeIndex, LargeRegions);
  m_pClearStart = m_pClearEnd = m_pClearGapStart = m_pClearGapEnd = nullptr;
  XQMem_RefreshPoison(pFirst, pLast, pLast);
}

bool tXQMem_NormMem::CheckAddress(const void* pAddress) const {
  return m_pStart && pAddress >= static_cast<const void*>(m_pStart) && pAddress <= static_cast<const void*>(m_pEnd);
}

int64_t tXQMem_NormMem::RangeSize() const { return ContiguousRangeSize(); }

void tXQMem_NormMem::SetDebugVars(tXQMem_Heap::tDebugVarsPerType& Vars) {
  tXQMem_MemType::SetDebugVars(Vars);
  Vars.m_pAmountFree = &m_InclusiveFree;
}

void tXQMem_NormMem::ReportFreeListOverwrite(const tXQMem_Block* pBlock, const uint32_t* pField, bool Forwards) {
#if !ORBIAN_RELEASE_BUILD
  static thread_local char s_Report[4096];
  tXQMemText Text(s_Report, sizeof(s_Report));
  Text.Appendf("8;\nMEMORY OVERWRITE DETECTED at 0x%llx", XQMem_Addr(pField));
  Text.Append(" in the Normal heap\n,");
  Text.Append(Forwards ? "The Next " : "The Previous ");
  Text.Append("pointer in the block header is invalid.\n");
  Text.Append("The block's debug data is as follows:\n");
  Text.Append(pBlock->GetDebugString());
  LastValidErrorMsg(Text.End(), s_Report + sizeof(s_Report));
  QFFAIL(s_Report);
#else
  (void)pBlock;
  (void)pField;
  (void)Forwards;
#endif
}

// ---------------------------------------------------------------------------
// Claim
// ---------------------------------------------------------------------------
tXQMem_Block* tXQMem_NormMem::FindFree(tXQMem_Block* p, int32_t Fine, bool bTopDown, int64_t H, int64_t Need,
                                       uint64_t Align, int64_t* pPad, int64_t* pSize) {
  // The walk follows the headers' offsets.  A link is followed only when it
  // leads on in the walk's direction and stays inside this memory, one
  // comparison of offsets each; a block met must be a free block of this
  // memory.  Anything else means the list was overwritten, and following it
  // would hand out live memory.
  const uintptr_t Base = g_XQMemArena.m_Base;
  const uint32_t StartOff = XQMem_ToOffset(m_pStart);
  const uint32_t EndOff = XQMem_ToOffset(m_pEnd);
  const uint32_t ThisOff = XQMem_ToOffset(this);
  const int64_t MinSize = H + Need;
  int64_t FineSize = tXQMem_FastPtrs::FineSize(Fine);
  uint32_t Off = XQMem_ToOffset(p);

  if (bTopDown) {
    // The lowest free block: a top-down walk ends there (its pointer does not
    // move while the walk only moves top-down pointers).
    const uint32_t LowestOff = XQMem_ToOffset(m_FastPtrs.GetBlock(0));
    while (Off != EndOff) {
      p = reinterpret_cast<tXQMem_Block*>(Base + Off);
      const int64_t Size = WalkedBlockSize(*this, p, Off, EndOff, ThisOff);
      if (!Size) return nullptr;
      m_FastPtrs.Passed(Fine, FineSize, false, p, Size);
      if (Size >= MinSize && Fit(reinterpret_cast<uint8_t*>(p), Size, H, Need, Align, true, pPad)) {
        *pSize = Size;
        return p;
      }
      const uint32_t BelowOff = *p->GetPrevFreeAddress();
      if (Off == LowestOff || !BelowOff) return nullptr;
      if (BelowOff >= Off || BelowOff < StartOff || (BelowOff & 3)) {
        ReportFreeListOverwrite(p, p->GetPrevFreeAddress(), false);
        return nullptr;
      }
      Off = BelowOff;
    }
    return nullptr;
  }

  // No block below the search's first finer class fits: a bottom-up walk
  // passes over the regions whose free blocks are all smaller, and makes the
  // bound of each region it walked whole exact.  The walk notices that it
  // leaves a region by the offset where the region ends.
  const int32_t StartFine = Fine;
  int32_t Region = m_FastPtrs.RegionOf(Off);
  if (Off != EndOff && m_FastPtrs.GetRegionBound(Region) <= StartFine) {
    // Nothing in the start region reaches the search's class (a pointer
    // left on the small rest of an earlier claim): the walk starts at the
    // next region that may hold a block with room.  The blocks passed over
    // reach no class the walk would move a pointer for.
    const int32_t Next = m_FastPtrs.FindRegion(Region + 1, StartFine);
    const uint32_t JumpOff = Next < m_FastPtrs.GetNumRegions() ? m_FastPtrs.GetRegionFirst(Next) : EndOff;
    if (JumpOff > Off && JumpOff <= EndOff && !(JumpOff & 3)) {
      Off = JumpOff;
      Region = Next;
    }
  }
  uint64_t RegionEnd = m_FastPtrs.RegionStart(Region + 1);
  bool bWholeRegion = m_FastPtrs.GetRegionFirst(Region) == Off;
  int64_t RegionLargest = 0;  // the largest free block met in the region
  while (Off != EndOff) {
    p = reinterpret_cast<tXQMem_Block*>(Base + Off);
    const int64_t Size = WalkedBlockSize(*this, p, Off, EndOff, ThisOff);
    if (!Size) return nullptr;
    m_FastPtrs.Passed(Fine, FineSize, true, p, Size);
    if (Size >= MinSize && Fit(reinterpret_cast<uint8_t*>(p), Size, H, Need, Align, false, pPad)) {
      *pSize = Size;
      return p;
    }
    uint32_t AboveOff = *p->GetNextFreeAddress();
    if (AboveOff - Off - 1 >= EndOff - Off || (AboveOff & 3)) {
      ReportFreeListOverwrite(p, p->GetNextFreeAddress(), true);
      return nullptr;
    }
    RegionLargest = std::max(RegionLargest, Size);
    if (AboveOff >= RegionEnd) {
      const int32_t Above = m_FastPtrs.RegionOf(AboveOff);
      if (bWholeRegion) m_FastPtrs.RegionWalked(Region, tXQMem_FastPtrs::FineOf(RegionLargest));
      Region = m_FastPtrs.FindRegion(Above, StartFine);
      if (Region != Above) {
        // The next free block with room is the lowest of that region, or
        // there is none; an index that disagrees with the list is not
        // followed.
        const uint32_t JumpOff = Region < m_FastPtrs.GetNumRegions() ? m_FastPtrs.GetRegionFirst(Region) : EndOff;
        if (JumpOff > AboveOff && JumpOff <= EndOff && !(JumpOff & 3)) {
          AboveOff = JumpOff;
        } else {
          Region = Above;
        }
      }
      RegionEnd = m_FastPtrs.RegionStart(Region + 1);
      bWholeRegion = true;
      RegionLargest = 0;
    }
    Off = AboveOff;
  }
  return nullptr;
}

tXQMem_Block* tXQMem_NormMem::Claim(int32_t Bytes, int32_t MemType, int32_t Alignment, int32_t Bank, int32_t ID,
                                    const char* pName, uint8_t* pCopy, int32_t CopyBytes) {
  (void)Bank;  // every address of the arenas lies above every bank's lowest address
  if (Bytes < 0 || !m_pStart) return nullptr;
  if (Bytes < 4) Bytes = 4;
  if (Alignment < tXQMem_HeapI::m_MinimumAlignment) Alignment = tXQMem_HeapI::m_MinimumAlignment;
  if (Alignment > MAX_ALIGNMENT) return nullptr;
  const int64_t H = m_Flags.GetSize(nullptr, 0);
  const int64_t P = m_Flags.GetPostSize();
  const int64_t Need = static_cast<int64_t>(Bytes) + P;
  const uint64_t Align = uint64_t(1) << Alignment;
  const bool bTopDown = (MemType & XQMEM_TOP_DOWN) != 0;

  // The search starts at the finer class of its size (at or beyond the fast
  // pointer of its class): the blocks it skips are all too small.
  const int32_t Fine = m_FastPtrs.GetStartFine(Need + H);
  tXQMem_Block* p = m_FastPtrs.GetFineBlock(!bTopDown, Fine);
  if (!IsBlockAddress(p)) {
    QFFAIL("Fast pointers should allways point to free memory");
    return nullptr;
  }
  if (bTopDown && p == m_pEnd) {
    tXQMem_Block* pTop = m_pEnd->GetPrevFree();
    if (pTop) {
      if (!IsBlockAddress(pTop) || pTop >= m_pEnd) {
        ReportFreeListOverwrite(m_pEnd, m_pEnd->GetPrevFreeAddress(), false);
        return nullptr;
      }
      p = pTop;
    }
  }

  int64_t Pad = 0;
  int64_t Size = 0;
  p = FindFree(p, Fine, bTopDown, H, Need, Align, &Pad, &Size);
  if (!p) return nullptr;

  // Everything the claim needs of p is read before any header is written.
  uint8_t* const pB = reinterpret_cast<uint8_t*>(p);
  tXQMem_Block* const pPrevFree = p->GetPrevFree();
  tXQMem_Block* const pNextFree = p->GetNextFree();
  tXQMem_Block* const pOldNext = p->GetNext();
  tXQMem_Block* const pPrevBlock = p->GetPrev();

  int64_t Avail = Size - H;
  uint8_t* const pData = pB + H + Pad;
  // The set-up below also writes a trailing block's header and the free
  // neighbours' links: lines far from p, which load while p is written.
  if (Avail - Need - Pad > MINIMUM_SPLIT) __builtin_prefetch(pData + Need, 1);
  if (pPrevFree) __builtin_prefetch(pPrevFree, 1);
  __builtin_prefetch(pNextFree, 1);
  // Only what the claim writes is unpoisoned: the claimed block (from its
  // header, which a large padding moves up) and the header of a trailing
  // free block.  The rest of the free block keeps its poisoning, so a claim
  // costs the size of the claim, not that of the free block it is cut from.
  uint8_t* const pTouchStart = Pad > MINIMUM_SPLIT ? pB + Pad : pB;
  const bool bWillSplitTrailing = Avail - Need - Pad > MINIMUM_SPLIT;
  uint8_t* const pTouchEnd = bWillSplitTrailing ? pData + Need + E : reinterpret_cast<uint8_t*>(pOldNext);
  XQMem_Unpoison(pTouchStart, pTouchEnd - pTouchStart);
  int32_t Copied = 0;
  if (pCopy && CopyBytes > 0) {
    Copied = CopyBytes < Bytes ? CopyBytes : Bytes;
    XQMem_Unpoison(pCopy, Copied);
    tXQMem::Copy(pData, pCopy, Copied);
  }

  // Leading split: padding too large to keep stays a free block at p.
  tXQMem_Block* pLeading = nullptr;
  tXQMem_Block* pClaim = p;
  if (Pad > MINIMUM_SPLIT) {
    pLeading = p;
    pClaim = reinterpret_cast<tXQMem_Block*>(pB + Pad);
    Avail -= Pad;
    Pad = 0;
    RemoveClearArea(pB, pB + E);
  }
  uint8_t* const pC = reinterpret_cast<uint8_t*>(pClaim);
  // Trailing split: a leftover large enough to be a block becomes one.
  tXQMem_Block* pTrailing = nullptr;
  if (bWillSplitTrailing) pTrailing = reinterpret_cast<tXQMem_Block*>(pC + H + Pad + Need);
  tXQMem_Block* const pClaimNext = pTrailing ? pTrailing : pOldNext;

  if (pLeading) pLeading->SetNext(pClaim);
  pClaim->m_Flags = m_Flags;
  if (pTrailing) {
    pClaim->SetNext(pTrailing);
    pTrailing->SetUpEmpty(pClaim, pOldNext, this, pLeading ? pLeading : pPrevFree, pNextFree);
  } else if (!pLeading) {
    if (pPrevFree) pPrevFree->SetNextFree(pNextFree);
    pNextFree->SetPrevFree(pPrevFree);
  }
  m_NumFreeBlocks += (pLeading ? 1 : 0) + (pTrailing ? 1 : 0) - 1;
  pClaim->SetUpClaimed(pLeading ? pLeading : pPrevBlock, pClaimNext, Bytes, pData, this, MemType, ID, pName,
                       Copied);
  RemoveClearArea(pC, reinterpret_cast<uint8_t*>(pClaimNext));
  if (pTrailing) RemoveClearArea(reinterpret_cast<uint8_t*>(pTrailing), reinterpret_cast<uint8_t*>(pTrailing) + E);

  m_FastPtrs.LastUpdateClaim(p, Size, pLeading, pTrailing, pPrevFree, pNextFree);
  m_InclusiveFree -= pClaim->GetSize();
  // A leading block keeps its header and poisoned data; a trailing one has
  // its header unpoisoned above and the rest of its data still poisoned.
  XQMem_RefreshPoison(pClaim, pClaimNext, m_pEnd);
  return pClaim;
}

// ---------------------------------------------------------------------------
// Release
// ---------------------------------------------------------------------------
void tXQMem_NormMem::DoRelease(tXQMem_Block* pBlock, bool ClearNow) {
  uint8_t* const pB = reinterpret_cast<uint8_t*>(pBlock);
  tXQMem_Block* const pPrev = pBlock->GetPrev();
  tXQMem_Block* const pNext = pBlock->GetNext();
  m_InclusiveFree += pBlock->GetSize();

  uint8_t* pClearStart = pB + E;
  uint8_t* pClearEnd = reinterpret_cast<uint8_t*>(pNext);
  tXQMem_Block* q = pBlock;
  tXQMem_Block* pQPrev = pPrev;
  tXQMem_Block* pQNext = pNext;
  tXQMem_Block* pPrevFree = nullptr;
  tXQMem_Block* pNextFree = nullptr;
  tXQMem_Block* pAbsorbed = nullptr;

  const bool bPrevFree = pPrev && pPrev->IsEmpty();
  const bool bNextFree = pNext->IsEmpty();
  if (bPrevFree) {
    q = pPrev;
    pQPrev = pPrev->GetPrev();
    pPrevFree = pPrev->GetPrevFree();
    pNextFree = pPrev->GetNextFree();
    --m_NumFreeBlocks;
    pClearStart = pB;  // the previous block's data was filled when it was freed
  }
  if (bNextFree) {
    if (pNext == m_pEnd) {
      // The end block is never merged; it becomes the next free block.
      pNextFree = m_pEnd;
      if (!bPrevFree) pPrevFree = m_pEnd->GetPrevFree();
    } else {
      pAbsorbed = pNext;
      pQNext = pNext->GetNext();
      if (!bPrevFree) pPrevFree = pNext->GetPrevFree();
      pNextFree = pNext->GetNextFree();
      --m_NumFreeBlocks;
      pClearEnd = reinterpret_cast<uint8_t*>(pNext) + E;
    }
  }
  if (!bPrevFree && !bNextFree) {
    pNextFree = m_FastPtrs.GetClosestFreeBlock(pBlock);
    pPrevFree = pNextFree->GetPrevFree();
  }
  // Only the released block and an absorbed neighbour's header are
  // unpoisoned: a free neighbour's data is poisoned already and stays so.
  uint8_t* const pTouchEnd = pAbsorbed ? reinterpret_cast<uint8_t*>(pAbsorbed) + E : reinterpret_cast<uint8_t*>(pNext);
  XQMem_Unpoison(pB, pTouchEnd - pB);
  q->SetUpEmpty(pQPrev, pQNext, this, pPrevFree, pNextFree);
  ++m_NumFreeBlocks;
  m_FastPtrs.UpdateRelease(q, pAbsorbed);

  m_pClearStart = m_pClearEnd = m_pClearGapStart = m_pClearGapEnd = nullptr;
  if (m_Flags.m_Value & tXQMem_Flags::CLEAR_RELEASE) {
    if (ClearNow) {
      tXQMem::Clear(pClearStart, static_cast<int32_t>(pClearEnd - pClearStart),
                    static_cast<int32_t>(tXQMem_HeapI::m_ClearReleasedMemoryValue));
    } else if (pClearStart < pClearEnd) {
      m_pClearStart = pClearStart;
      m_pClearEnd = pClearEnd;
    }
  }
  if (ClearNow) {
    // The merged block's header stays readable; everything unpoisoned above
    // beyond that header is free data again.  The sanitizer poisons whole
    // 8-byte granules: unpoisoning from the middle of one opened the end of
    // a free previous block's data too, so the poisoning starts at that
    // granule's start (still inside the previous block's data).
    uint8_t* const pQData = reinterpret_cast<uint8_t*>(q) + E;
    uint8_t* const pGranule = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(pB) & ~uintptr_t(7));
    uint8_t* const pPoisonStart = q == pBlock ? pQData : std::max(pQData, pGranule);
    XQMem_Unpoison(q, E);
    XQMem_Poison(pPoisonStart, pTouchEnd - pPoisonStart);
  }
}

void tXQMem_NormMem::RemovePendingClearArea(uint8_t* pStart, uint8_t* pEnd) {
  if (pEnd <= m_pClearStart || pStart >= m_pClearEnd) return;
  if (pStart <= m_pClearStart) {
    m_pClearStart = pEnd;
    if (m_pClearGapStart && m_pClearGapStart < pEnd) {
      if (m_pClearGapEnd > pEnd) m_pClearStart = m_pClearGapEnd;
      m_pClearGapStart = m_pClearGapEnd = nullptr;
    }
  } else if (pEnd >= m_pClearEnd) {
    m_pClearEnd = pStart;
    if (m_pClearGapStart && m_pClearGapEnd >= pStart) {
      if (m_pClearGapStart < pStart) m_pClearEnd = m_pClearGapStart;
      m_pClearGapStart = m_pClearGapEnd = nullptr;
    }
  } else if (!m_pClearGapStart) {
    m_pClearGapStart = pStart;
    m_pClearGapEnd = pEnd;
  } else if (pStart < m_pClearGapStart) {
    QFASSERT(pEnd >= m_pClearGapStart, "pEnd >=m_pClearGapStart");
    if (pEnd >= m_pClearGapStart) {
      m_pClearGapStart = pStart;
      if (pEnd > m_pClearGapEnd) m_pClearGapEnd = pEnd;
    } else {
      // A second hole cannot be kept: leave everything from here up unfilled
      // rather than fill over live memory.
      m_pClearEnd = pStart;
      m_pClearGapStart = m_pClearGapEnd = nullptr;
    }
  } else {
    QFASSERT(pStart <= m_pClearGapEnd, "pStart <= m_pClearGapEnd");
    if (pStart <= m_pClearGapEnd) {
      if (pEnd > m_pClearGapEnd) m_pClearGapEnd = pEnd;
    } else {
      m_pClearEnd = pStart;
    }
  }
  if (m_pClearStart >= m_pClearEnd) m_pClearStart = m_pClearEnd = m_pClearGapStart = m_pClearGapEnd = nullptr;
}

void tXQMem_NormMem::FillPendingClearArea() {
  if (!m_pClearStart) return;
  // The caller restores the poisoning of the blocks around the area.
  XQMem_Unpoison(m_pClearStart, m_pClearEnd - m_pClearStart);
  const int32_t Fill = static_cast<int32_t>(tXQMem_HeapI::m_ClearReleasedMemoryValue);
  if (m_pClearGapStart) {
    tXQMem::Clear(m_pClearStart, static_cast<int32_t>(m_pClearGapStart - m_pClearStart), Fill);
    tXQMem::Clear(m_pClearGapEnd, static_cast<int32_t>(m_pClearEnd - m_pClearGapEnd), Fill);
  } else {
    tXQMem::Clear(m_pClearStart, static_cast<int32_t>(m_pClearEnd - m_pClearStart), Fill);
  }
  m_pClearStart = m_pClearEnd = m_pClearGapStart = m_pClearGapEnd = nullptr;
}

// ---------------------------------------------------------------------------
// Resize in place, reallocation
// ---------------------------------------------------------------------------
tXQMem_Block* tXQMem_NormMem::Resize(tXQMem_Block* pBlock, int32_t Bytes) {
  QFASSERT(Bytes != 0, "You can not reallocate a block to zero bytes");
  if (Bytes < 0 || Bytes > RangeSize()) return nullptr;
  const int64_t NewBytes = RoundUp4(Bytes);
  const int64_t Old = pBlock->GetDataSize();
  tXQMem_Block* const pNext = pBlock->GetNext();
  const bool bAbsorb = pNext != m_pEnd && pNext->IsEmpty();
  const int64_t Extra = bAbsorb ? pNext->GetSize() : 0;
  if (NewBytes >= Old + Extra) return nullptr;

  uint8_t* const pData = pBlock->GetData();
  const int64_t P = pBlock->m_Flags.GetPostSize();
  uint8_t* pEnd = reinterpret_cast<uint8_t*>(pNext);
  tXQMem_Block* pPrevFree = nullptr;
  tXQMem_Block* pNextFree = nullptr;
  if (bAbsorb) {
    pPrevFree = pNext->GetPrevFree();
    pNextFree = pNext->GetNextFree();
    tXQMem_Block* pAfter = pNext->GetNext();
    const int32_t AbsorbedSize = pNext->GetSize();
    XQMem_Unpoison(pNext, AbsorbedSize);
    if (pPrevFree) pPrevFree->SetNextFree(pNextFree);
    pNextFree->SetPrevFree(pPrevFree);
    --m_NumFreeBlocks;
    m_InclusiveFree -= AbsorbedSize;
    m_ClaimedInclusive += AbsorbedSize;
    pBlock->SetNext(pAfter);
    pAfter->SetPrev(pBlock);
    pEnd = reinterpret_cast<uint8_t*>(pAfter);
  }

  tXQMem_Block* pSplit = nullptr;
  if (Old + Extra - NewBytes > MINIMUM_SPLIT) {
    pSplit = reinterpret_cast<tXQMem_Block*>(pData + NewBytes + P);
    uint8_t* const pS = reinterpret_cast<uint8_t*>(pSplit);
    tXQMem_Block* pSPrevFree = pPrevFree;
    tXQMem_Block* pSNextFree = pNextFree;
    if (!bAbsorb) {
      pSNextFree = m_FastPtrs.GetClosestFreeBlock(pBlock);
      pSPrevFree = pSNextFree->GetPrevFree();
    }
    XQMem_Unpoison(pS, pEnd - pS);
    pBlock->SetNext(pSplit);
    pSplit->SetUpEmpty(pBlock, reinterpret_cast<tXQMem_Block*>(pEnd), this, pSPrevFree, pSNextFree);
    ++m_NumFreeBlocks;
    const int32_t SplitSize = static_cast<int32_t>(pEnd - pS);
    m_InclusiveFree += SplitSize;
    m_ClaimedInclusive -= SplitSize;
    if (m_Flags.m_Value & tXQMem_Flags::CLEAR_RELEASE) {
      // The absorbed block's data was filled when it was freed.
      uint8_t* pFillEnd = bAbsorb ? std::min(pEnd, reinterpret_cast<uint8_t*>(pNext) + E) : pEnd;
      if (pS + E < pFillEnd)
        tXQMem::Clear(pS + E, static_cast<int32_t>(pFillEnd - (pS + E)),
                      static_cast<int32_t>(tXQMem_HeapI::m_ClearReleasedMemoryValue));
    }
  }
  if (pBlock->m_Flags.m_Value & tXQMem_Flags::COOKIES)
    pBlock->m_Flags.SetCookies(pBlock, pBlock->GetEnd(), static_cast<int32_t>(NewBytes));
  m_ClaimedUser += static_cast<int32_t>(pBlock->GetDataSize() - Old);
  m_FastPtrs.UpdateResize(bAbsorb ? pNext : nullptr, pPrevFree, pNextFree, pSplit);
  XQMem_RefreshPoison(pBlock, pEnd, m_pEnd);
  return pBlock;
}

tXQMem_Block* tXQMem_NormMem::Realloc(tXQMem_Block* pBlock, int32_t Bytes, int32_t MemType, int32_t Alignment,
                                      int32_t Bank, int32_t ID, const char* pName) {
  if (Bytes < 0 || Bytes > RangeSize()) return nullptr;
  const int64_t NewBytes = RoundUp4(Bytes);
  if (NewBytes > RangeSize()) return nullptr;
  int32_t Align = Alignment < tXQMem_HeapI::m_MinimumAlignment ? tXQMem_HeapI::m_MinimumAlignment : Alignment;
  if (Align > MAX_ALIGNMENT) return nullptr;
  const int64_t H = m_Flags.GetSize(nullptr, 0);
  const int64_t Need = NewBytes + m_Flags.GetPostSize();
  const bool bTopDown = (MemType & XQMEM_TOP_DOWN) != 0;

  // The span the block would become once released: it and its free
  // neighbours (the end block aside).
  tXQMem_Block* const pPrev = pBlock->GetPrev();
  tXQMem_Block* const pNext = pBlock->GetNext();
  uint8_t* const pSpanStart =
      (pPrev && pPrev->IsEmpty()) ? reinterpret_cast<uint8_t*>(pPrev) : reinterpret_cast<uint8_t*>(pBlock);
  uint8_t* const pSpanEnd = (pNext != m_pEnd && pNext->IsEmpty()) ? pNext->GetEnd() : reinterpret_cast<uint8_t*>(pNext);
  uint8_t* const pOldData = pBlock->GetData();
  const int32_t OldSize = pBlock->GetDataSize();
  int64_t Pad = 0;

  // In place only when a fresh claim is sure to find room in that span, with
  // the padding it will use; the block is released before the claim.
  if (Fit(pSpanStart, pSpanEnd - pSpanStart, H, Need, uint64_t(1) << Align, bTopDown, &Pad)) {
    // The empty header written over the released block covers the start of
    // its data when the block stays where it is.
    uint8_t Saved[E];
    int32_t SavedCount = 0;
    if (pSpanStart == reinterpret_cast<uint8_t*>(pBlock)) {
      const int64_t Covered = reinterpret_cast<uint8_t*>(pBlock) + E - pOldData;
      if (Covered > 0) {
        SavedCount = static_cast<int32_t>(std::min<int64_t>(Covered, OldSize));
        std::memcpy(Saved, pOldData, static_cast<size_t>(SavedCount));
      }
    }
    const int32_t CopyLen = static_cast<int32_t>(std::min<int64_t>(NewBytes, OldSize));
    ReleaseBookkeeping(pBlock);
    FragRelease(pBlock);
    DoRelease(pBlock, false);
    tXQMem_Block* pNew =
        StartClaim(static_cast<int32_t>(NewBytes), MemType, Alignment, Bank, ID, pName, pOldData, CopyLen);
    QFASSERTL(pNew, ASSERT_CONDITION, "pBlock");
    if (pNew && SavedCount) std::memcpy(pNew->GetData(), Saved, static_cast<size_t>(std::min(SavedCount, CopyLen)));
    FillPendingClearArea();
    XQMem_RefreshPoison(reinterpret_cast<tXQMem_Block*>(pSpanStart), pSpanEnd, m_pEnd);
    if (pNew) XQMem_RefreshPoison(pNew, pNew->GetEnd(), m_pEnd);
    return pNew;
  }

  tXQMem_Block* pNew =
      StartClaim(static_cast<int32_t>(NewBytes), MemType, Alignment, Bank, ID, pName, pOldData, OldSize);
  if (!pNew) return nullptr;
  FullRelease(pBlock);
  return pNew;
}

// ---------------------------------------------------------------------------
// Queries and checks
// ---------------------------------------------------------------------------
int32_t tXQMem_NormMem::LargestBlock(int32_t Alignment, int32_t Bank) {
  (void)Bank;
  if (!m_pStart) return 0;
  if (Alignment < tXQMem_HeapI::m_MinimumAlignment) Alignment = tXQMem_HeapI::m_MinimumAlignment;
  if (Alignment > MAX_ALIGNMENT) return 0;
  const uint64_t Mask = (uint64_t(1) << Alignment) - 1;
  const int64_t H = m_Flags.GetSize(nullptr, 0);
  const int64_t P = m_Flags.GetPostSize();
  int64_t Best = 0;
  for (tXQMem_Block* p = m_FastPtrs.GetBlock(0); p && p != m_pEnd;) {
    int64_t Avail = p->GetSize() - H - P;
    if (Avail > Best) {
      const uint64_t Start = reinterpret_cast<uintptr_t>(p) + static_cast<uint64_t>(H);
      Avail -= static_cast<int64_t>(((Start + Mask) & ~Mask) - Start);
      if (Avail > Best) Best = Avail;
    }
    tXQMem_Block* pNextFree = p->GetNextFree();
    if (!IsBlockAddress(pNextFree) || pNextFree <= p) break;
    p = pNextFree;
  }
  return static_cast<int32_t>(Best);
}

int32_t tXQMem_NormMem::AmountFree(bool AllInclusive) const {
  if (AllInclusive) return m_InclusiveFree;
  return m_InclusiveFree - m_NumFreeBlocks * (m_Flags.GetSize(nullptr, 0) + m_Flags.GetPostSize());
}

bool tXQMem_NormMem::CheckMemTypeData(bool Thorough) {
  (void)Thorough;
  if (!m_pStart) return true;
  // Forward from the lowest free block, then backward from the top: every link
  // must lead to a free block of this memory, in address order.
  tXQMem_Block* p = m_FastPtrs.GetBlock(0);
  if (!IsBlockAddress(p)) {
    QFFAIL("Not all fast access pointers are valid");
    return false;
  }
  while (p != m_pEnd) {
    tXQMem_Block* pNextFree = p->GetNextFree();
    if (!IsBlockAddress(pNextFree) || pNextFree <= p || !XQMem_CanRead(pNextFree, E) || !pNextFree->IsEmpty()) {
      ReportFreeListOverwrite(p, p->GetNextFreeAddress(), true);
      return false;
    }
    p = pNextFree;
  }
  for (p = m_pEnd; p;) {
    tXQMem_Block* pPrevFree = p->GetPrevFree();
    if (!pPrevFree) break;
    if (!IsBlockAddress(pPrevFree) || pPrevFree >= p || !XQMem_CanRead(pPrevFree, E) || !pPrevFree->IsEmpty()) {
      ReportFreeListOverwrite(p, p->GetPrevFreeAddress(), false);
      return false;
    }
    p = pPrevFree;
  }
  return m_FastPtrs.Check(this);
}
