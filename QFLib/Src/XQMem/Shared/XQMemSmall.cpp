// The small-block allocator (release build): pages of 32 KiB, each handing
// out blocks of 4 or 8 bytes from runs of free blocks kept in address order.
//
// A run's first block holds two 16-bit words: the index of the next run's
// first block (the end marker's after the last run) and the index one past
// the run's last block.  The end marker holds 0 and 0.
#include <initializer_list>

#include "XQMem/Shared/XQMemInternal.h"
#include "XQMem/XQMem.h"

typedef tXQMem_HeapI::tSmallAllocator tSmallAllocator;
typedef tXQMem_HeapI::tSmallAllocatorCollection tSmallAllocatorCollection;

tSmallAllocatorCollection* tSmallAllocatorCollection::m_spCollections[2] = {nullptr, nullptr};

namespace {

// The heap that pages come from while the collections are being built (heap
// 0, which is not yet reachable through tXQMem); afterwards the current heap.
tXQMem_HeapI* s_pInitialHeap = nullptr;

// Every 32 KiB frame of the arenas that ever held a page: a release looks at
// an address's frame here before it reads the frame's first bytes, which for
// an ordinary block are a cold line of somebody else's memory.  Bits are never
// cleared (a page is never given back), so a page always finds its bit.
constexpr uint32_t MAX_FRAMES = 0x80000000u / tSmallAllocator::PAGE_SIZE;
uint64_t s_PageFrames[MAX_FRAMES / 64];

bool MayBePage(const void* pAddress) {
  const uint64_t Frame = (reinterpret_cast<uintptr_t>(pAddress) - g_XQMemArena.m_Base) / tSmallAllocator::PAGE_SIZE;
  return Frame < MAX_FRAMES && (__atomic_load_n(&s_PageFrames[Frame / 64], __ATOMIC_RELAXED) >> (Frame % 64)) & 1;
}

uint16_t Word(const uint8_t* pBlock, int i) {
  uint16_t v;
  std::memcpy(&v, pBlock + 2 * i, 2);
  return v;
}
void SetWords(uint8_t* pBlock, uint32_t Word0, uint32_t Word1) {
  const uint16_t w[2] = {static_cast<uint16_t>(Word0), static_cast<uint16_t>(Word1)};
  std::memcpy(pBlock, w, 4);
}

}  // namespace

uint8_t* tSmallAllocator::Block(uint32_t Index) const {
  return XQMem_FromOffset<uint8_t>(m_pFirstBlock) + Index * static_cast<uint32_t>(m_BlockSize);
}

uint32_t tSmallAllocator::IndexOf(const uint8_t* p) const {
  return static_cast<uint32_t>(p - XQMem_FromOffset<uint8_t>(m_pFirstBlock)) / static_cast<uint32_t>(m_BlockSize);
}

int32_t tSmallAllocator::Create(uint32_t* pSlot, int32_t BlockSize, tSmallAllocatorCollection* pCollection) {
  // Pages made after the collections exist are made inside a heap claim that
  // already holds the mutex.
  // Pages are aligned to their size, so that a block finds its page by masking.
  const int32_t PageClaim = XQMEM_NORMAL | XQMem_Align(PAGE_SIZE);
  const int32_t Flags = tSmallAllocatorCollection::m_spCollections[1] ? PageClaim | XQMEM_NO_LOCK : PageClaim;
  void* pPage = s_pInitialHeap ? s_pInitialHeap->Claim(PAGE_SIZE, Flags, __LINE__, "SmallAllocator")
                               : tXQMem::Claim(PAGE_SIZE, Flags, __LINE__, "SmallAllocator");
  if (!pPage) return 0;
  uint8_t* const pBase = static_cast<uint8_t*>(pPage);
  const uint32_t Frame = XQMem_ToOffset(pPage) / PAGE_SIZE;
  if (Frame < MAX_FRAMES) __atomic_fetch_or(&s_PageFrames[Frame / 64], uint64_t(1) << (Frame % 64), __ATOMIC_RELAXED);
  tSmallAllocator* pPageHeader = static_cast<tSmallAllocator*>(pPage);
  *pSlot = XQMem_ToOffset(pPage);
  pPageHeader->m_BlocksUsed = 1;
  pPageHeader->m_BlockSize = static_cast<int8_t>(BlockSize);
  pPageHeader->m_Padding = 0;
  uint8_t* const pFirst = pBase + ((HEADER_SIZE + BlockSize - 1) / BlockSize) * BlockSize;
  uint8_t* const pLast = pBase + PAGE_SIZE - BlockSize;
  pPageHeader->m_pFirstBlock = XQMem_ToOffset(pFirst);
  pPageHeader->m_pLastBlock = XQMem_ToOffset(pLast);
  const uint32_t Count = static_cast<uint32_t>(pLast - pFirst) / BlockSize + 1;
  SetWords(pFirst, Count - 1, Count - 2);
  SetWords(pLast, 0, 0);
  pPageHeader->m_pFirstFree = pPageHeader->m_pFirstBlock;
  pPageHeader->m_pCollection = XQMem_ToOffset(pCollection);
  pPageHeader->m_CheckID = CHECK_ID;
  pPageHeader->m_ppThis = XQMem_ToOffset(pSlot);
  return static_cast<int32_t>(Count);
}

void* tSmallAllocator::Claim() {
  if (m_pFirstFree == m_pLastBlock) return nullptr;
  uint8_t* const p = XQMem_FromOffset<uint8_t>(m_pFirstFree);
  const uint32_t Index = IndexOf(p);
  const uint16_t NextRun = Word(p, 0);
  const uint16_t RunEnd = Word(p, 1);
  // Words overwritten through a released block would hand out memory outside
  // the page: such a page hands out nothing more.
  if (RunEnd <= Index || NextRun < RunEnd || Block(NextRun) > XQMem_FromOffset<uint8_t>(m_pLastBlock)) return nullptr;
  if (RunEnd == Index + 1) {
    m_pFirstFree = XQMem_ToOffset(Block(NextRun));
  } else {
    uint8_t* const pNext = p + m_BlockSize;
    SetWords(pNext, NextRun, RunEnd);
    m_pFirstFree = XQMem_ToOffset(pNext);
  }
  ++m_BlocksUsed;
  return p;
}

tSmallAllocator* tSmallAllocator::GetSmallAllocator(const void* pAddress) {
  const uintptr_t Page = reinterpret_cast<uintptr_t>(pAddress) & ~uintptr_t(PAGE_SIZE - 1);
  const tSmallAllocator* p = reinterpret_cast<const tSmallAllocator*>(Page);
  if (!pAddress || !MayBePage(p) || !XQMem_CanRead(p, HEADER_SIZE) || p->m_CheckID != CHECK_ID) return nullptr;
  // The page must be one of a collection's table: its slot lies in the table
  // of the collection it names, and points back at it.
  const void* pCollection = XQMem_FromOffset<void>(p->m_pCollection);
  for (tSmallAllocatorCollection* pOwner : tSmallAllocatorCollection::m_spCollections) {
    if (!pOwner || pOwner != pCollection) continue;
    const uint32_t* pSlot = XQMem_FromOffset<uint32_t>(p->m_ppThis);
    const uint32_t* pTable = pOwner->m_ppAllocators;
    if (pSlot < pTable || pSlot >= pTable + tSmallAllocatorCollection::NUM_ALLOCATORS) return nullptr;
    if (*pSlot != XQMem_ToOffset(p)) return nullptr;
    return const_cast<tSmallAllocator*>(p);
  }
  return nullptr;
}

void tSmallAllocator::Release(void* pAddress) {
  uint8_t* const p = static_cast<uint8_t*>(pAddress);
  uint8_t* const pFirst = XQMem_FromOffset<uint8_t>(m_pFirstBlock);
  uint8_t* const pLast = XQMem_FromOffset<uint8_t>(m_pLastBlock);
  // Only a block the page hands out can come back: not the header, nothing off
  // the block grid, not the block before the end marker (never handed out) or
  // the marker itself.
  if (p < pFirst || (p - pFirst) % m_BlockSize != 0 || p >= pLast - m_BlockSize) return;
  const uint32_t Index = IndexOf(p);

  uint8_t* pPrev = nullptr;
  uint8_t* pRun = XQMem_FromOffset<uint8_t>(m_pFirstFree);
  while (pRun < p) {
    uint8_t* pNextRun = Block(Word(pRun, 0));
    if (pNextRun <= pRun || pNextRun > pLast) return;  // damaged runs: leave them
    pPrev = pRun;
    pRun = pNextRun;
  }
  // Released already: inside the run before it, or the start of the next.
  if ((pPrev && Index < Word(pPrev, 1)) || pRun == p) return;
  const uint32_t RunIndex = IndexOf(pRun);

  if (pPrev) {
    if (Index == Word(pPrev, 1)) {
      if (Index + 1 == RunIndex)
        SetWords(pPrev, Word(pRun, 0), Word(pRun, 1));  // the two runs join
      else
        SetWords(pPrev, Word(pPrev, 0), Index + 1);
    } else if (Index + 1 == RunIndex) {
      SetWords(p, Word(pRun, 0), Word(pRun, 1));
      SetWords(pPrev, Index, Word(pPrev, 1));
    } else {
      SetWords(p, Word(pPrev, 0), Index + 1);
      SetWords(pPrev, Index, Word(pPrev, 1));
    }
  } else {
    if (Index + 1 == RunIndex && pRun != pLast)
      SetWords(p, Word(pRun, 0), Word(pRun, 1));
    else
      SetWords(p, RunIndex, Index + 1);
    m_pFirstFree = XQMem_ToOffset(p);
  }
  --m_BlocksUsed;
}

// ---------------------------------------------------------------------------
// Collections
// ---------------------------------------------------------------------------
void tSmallAllocatorCollection::Initialise(tXQMem_HeapI* pHeap) {
  s_pInitialHeap = pHeap;
  int32_t Index = 0;
  for (int32_t BlockSize : {4, 8}) {
    void* pMemory =
        pHeap->Claim(sizeof(tSmallAllocatorCollection), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "SmallAllocator");
    uint32_t* pTable = static_cast<uint32_t*>(
        pHeap->Claim(NUM_ALLOCATORS * sizeof(uint32_t), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "SmallAllocator"));
    if (!pMemory || !pTable) break;
    tSmallAllocatorCollection* pCollection = new (pMemory) tSmallAllocatorCollection;
    pCollection->m_CurAllocator = 0;
    pCollection->m_NumAllocators = NUM_ALLOCATORS;
    pCollection->m_BlockSize = static_cast<int8_t>(BlockSize);
    pCollection->m_Padding = 0;
    pCollection->m_ppAllocators = pTable;
    pCollection->m_BlocksPerAllocator =
        static_cast<int16_t>(tSmallAllocator::Create(&pTable[0], BlockSize, pCollection));
    m_spCollections[Index++] = pCollection;
  }
  s_pInitialHeap = nullptr;
}

void* tSmallAllocatorCollection::Claim() {
  auto Page = [this](int32_t i) { return XQMem_FromOffset<tSmallAllocator>(m_ppAllocators[i]); };
  if (tSmallAllocator* pPage = Page(m_CurAllocator))
    if (void* p = pPage->Claim()) return p;
  int32_t FirstEmpty = -1;
  for (int32_t i = m_CurAllocator + 1;; ++i) {
    if (i == m_NumAllocators) {
      if (m_CurAllocator == 0) break;
      i = 0;
    }
    if (i == m_CurAllocator) break;
    tSmallAllocator* pPage = Page(i);
    if (!pPage) {
      if (FirstEmpty < 0) FirstEmpty = i;
      continue;
    }
    if (void* p = pPage->Claim()) {
      m_CurAllocator = static_cast<int16_t>(i);
      return p;
    }
  }
  if (FirstEmpty < 0) return nullptr;
  // A page that cannot be claimed leaves its slot empty; the claim then goes
  // to Normal memory.
  if (!tSmallAllocator::Create(&m_ppAllocators[FirstEmpty], m_BlockSize, this)) return nullptr;
  m_CurAllocator = static_cast<int16_t>(FirstEmpty);
  return Page(FirstEmpty)->Claim();
}
