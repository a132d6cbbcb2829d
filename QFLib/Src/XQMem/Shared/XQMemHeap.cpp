// The heap: three memory types behind the one heap mutex, with fall-over
// between them, pairing checks, budgets, warnings and the debugging
// operations.
#include <cstdio>
#include <initializer_list>

#include "Platform/OS.h"
#include "XQMem/Shared/XQMemInternal.h"

namespace {

#if !ORBIAN_RELEASE_BUILD
// These two bits let Release and DeleteRelease assert that a block goes back by the counterpart of
// the call that claimed it. The asserts are built only outside release builds, so the constants
// are too.
constexpr uint32_t CLAIMED_BY_NEW = tXQMem_Flags::CLAIMED_NEW;
constexpr uint32_t CLAIMED_BY_NEW_ARRAY = tXQMem_Flags::CLAIMED_NEW_ARRAY;
#endif
// Used when the caller gives no name. Realloc turns to it only after the old block's descriptor
// has supplied none either.
constexpr const char* DEFAULT_NAME = "XQM";

// The mutex is set up inside a static initialiser on the first call, so it is ready however early
// the first claim comes, and C++ runs that initialiser once even when two threads arrive together.
OSMutex& HeapMutex() {
  static OSMutex* s_pMutex = [] {
    static OSMutex s_Mutex;
    OSInitMutex(&s_Mutex);
    return &s_Mutex;
  }();
  return *s_pMutex;
}

// Holds the heap mutex for a scope.
class tHeapLock {
 public:
  // With bTake false the guard does nothing at all, neither now nor in its destructor. Claim uses
  // this for callers that pass XQMEM_NO_LOCK.
  explicit tHeapLock(bool bTake = true) : m_bHeld(bTake) {
    if (m_bHeld) tXQMem_HeapI::LockHeaps();
  }
  ~tHeapLock() { Unlock(); }
  // Clearing m_bHeld lets the destructor run after an early Unlock without releasing the mutex a
  // second time.
  void Unlock() {
    if (m_bHeld) tXQMem_HeapI::UnlockHeaps();
    m_bHeld = false;
  }
  // A copy would carry m_bHeld along and unlock twice for one lock.
  tHeapLock(const tHeapLock&) = delete;
  tHeapLock& operator=(const tHeapLock&) = delete;

 private:
  // True while this guard still owes an unlock.
  bool m_bHeld;
};

// The count a claim works with: 0 counts as 1, rounded up to 4; a count that
// does not fit a non-negative 32-bit long is refused (-1).
int32_t RoundedCount(int32_t Bytes) {
  if (Bytes < 0) return -1;
  // The sum is done in 64 bits so it cannot overflow. A count of 5 gives (5 + 3) & ~3 = 8; a count
  // of 2147483647 gives 2147483648, which is over INT32_MAX and is refused.
  const int64_t Rounded = Bytes == 0 ? 4 : (static_cast<int64_t>(Bytes) + 3) & ~int64_t(3);
  return Rounded > INT32_MAX ? -1 : static_cast<int32_t>(Rounded);
}

// The alignment exponent of a flag word, at least the minimum; on this host a
// claim of more than 4 bytes is at least 8-byte aligned, so it can hold
// pointers.
int32_t AlignmentOf(int32_t Type, int32_t Rounded) {
  // The exponent sits above bit 7 of the flag word, so a 5 there asks for 32 bytes. A 4-byte claim
  // may stay at the minimum, while a 5-byte claim, rounded to 8, is raised to exponent 3, which is
  // 8 bytes.
  int32_t Align = (static_cast<uint32_t>(Type) & tXQMem::ALIGNMASK) >> 8;
  if (Align < tXQMem_HeapI::m_MinimumAlignment) Align = tXQMem_HeapI::m_MinimumAlignment;
  if (Rounded > 4 && Align < 3) Align = 3;
  return Align;
}

// The bank is the low four bits of the flag word, clear of the alignment bits that start at bit 8.
int32_t BankOf(int32_t Type) { return static_cast<uint32_t>(Type) & 0xF; }

// True when block p, known to be a readable word's address inside the arenas,
// lies in Normal memory N, names N as its memory type and passes the steps of
// tXQMem_Block::IsValid before the cookie test: the test then comes down to
// the cookies.  False says nothing (the whole test decides).  Every range
// test is against N's own blocks, which lie inside an arena.
bool IsSoundNormalBlock(const tXQMem_NormMem& N, const tXQMem_Block* p) {
  const uint8_t* const pSelf = reinterpret_cast<const uint8_t*>(p);
  const tXQMem_Block* const pStart = N.m_pStart;
  const tXQMem_Block* const pEnd = N.m_pEnd;
  // The range ends with the end block's empty header.
  const uint8_t* const pRangeEnd = reinterpret_cast<const uint8_t*>(pEnd) + tXQMem_Block::EMPTY_HEADER_SIZE;
  // The address is compared with the range before anything is read through it. The end block is
  // refused here as well, since it closes the range and holds no data.
  if (!pStart || p < pStart || p >= pEnd || !XQMem_CanReadBlock(p, sizeof(tXQMem_Block))) return false;
  // The owner is stored as an offset and is tested before any link is followed, so a block of
  // another memory type leaves early and takes the whole test.
  if (p->m_pMType != XQMem_ToOffset(&N)) return false;
  const uint32_t Value = p->m_Flags.m_Value;
  if (Value & (tXQMem_Flags::EMPTY | tXQMem_Flags::BLOCK_END)) return false;
  // The header's size depends on the flags, so reading goes in two steps: the fixed part was
  // tested above, and only then can the full size be worked out and tested.
  const int32_t HeaderSize = p->m_Flags.Layout().m_Header;
  if (pSelf + HeaderSize > pRangeEnd || !XQMem_CanReadBlock(p, static_cast<uint32_t>(HeaderSize))) return false;
  const tXQMem_Block* const pNext = p->GetNext();
  const tXQMem_Block* const pPrev = p->GetPrev();
  // pEnd is N's own pointer and needs no test. Any other value came from the header and must prove
  // aligned, in range and readable before its back link is read below.
  if (pNext != pEnd) {
    if (!XQMem_IsAligned4(pNext) || pNext <= p || pNext > pEnd || !XQMem_CanReadBlock(pNext, sizeof(tXQMem_Block)))
      return false;
  }
  // The first block has no neighbour below it, so its back pointer is left alone. For the others
  // the links must agree both ways: the previous block points forward to p, and the next one
  // points back to it.
  if (p != pStart) {
    if (!XQMem_IsAligned4(pPrev) || pPrev >= p || pPrev < pStart || !XQMem_CanReadBlock(pPrev, sizeof(tXQMem_Block)))
      return false;
    if (pPrev->GetNext() != p) return false;
  }
  if (pNext->GetPrev() != p) return false;
  const uint8_t* const pData = p->GetData();
  const uint8_t* const pDataEnd = reinterpret_cast<const uint8_t*>(pNext);
  // Data starts no earlier than the end of the header and no later than the next block. Equality
  // with pDataEnd is allowed and means a block with no data bytes.
  return XQMem_IsAligned4(pData) && pData >= pSelf + HeaderSize && pData <= pDataEnd;
}

}  // namespace

// One mutex serves all heaps, so holding it also stops claims in the others. Some methods take it
// while already holding it, as CheckIntegrity does through CheckForFragmentation, so the code
// relies on a thread being able to lock it again.
void tXQMem_HeapI::LockHeaps() { OSLockMutex(&HeapMutex()); }
void tXQMem_HeapI::UnlockHeaps() { OSUnlockMutex(&HeapMutex()); }

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
tXQMem_HeapI::tXQMem_HeapI(tXQMem_Heap* pParent, int32_t Size, int32_t HeapNumber)
    : m_Lock(false), m_LockMarkedOnly(false), m_HeapNumber(HeapNumber) {
  // Brings the mutex into being before SetDebugFeatures, at the end of this constructor, locks it.
  HeapMutex();
  m_NormMem.SetDebugVars(m_DebugVars.m_NormMem);
  m_ByPassMem.SetDebugVars(m_DebugVars.m_ByPassMem);
  m_SlowMem.SetDebugVars(m_DebugVars.m_SlowMem);
  m_NormMem.m_pHeap = this;
  m_ByPassMem.m_pHeap = this;
  // A child heap takes over its parent's Normal flags. They are copied before Initialise so that
  // they are in place when the range is set up.
  if (pParent) {
    tXQMem_HeapI* pParentImpl = pParent->GetImpl();
    m_NormMem.m_Flags = pParentImpl->m_NormMem.m_Flags;
    m_NormMem.m_EmptyFlags = pParentImpl->m_NormMem.m_EmptyFlags;
  }
  // The heap object lies at the front of the memory it manages, so Size counts from this and
  // includes the object. The blocks start behind it, rounded up to 8 bytes: an object of 1001
  // bytes would put pStart at offset 1008.
  uint8_t* pStart = reinterpret_cast<uint8_t*>(this) + ((sizeof(*this) + 7) & ~size_t(7));
  uint8_t* const pEnd = reinterpret_cast<uint8_t*>(this) + Size;
  // A large range keeps its region index between the object and the first
  // block.
  uint8_t* pLargeIndex = nullptr;
  // The comparison guards the subtraction: if Size did not reach past the object, the negative
  // difference would become a huge unsigned range. A result of 0 means the range is small enough
  // for the index arrays inside the fast pointers.
  const int32_t LargeRegions = pEnd > pStart ? tXQMem_FastPtrs::LargeIndexRegions(pEnd - pStart) : 0;
  if (LargeRegions > 0) {
    // The index is cut from the front of the range, so Initialise sees a slightly smaller range
    // than the one the region count was worked out for, and the count still suffices.
    pLargeIndex = pStart;
    pStart += tXQMem_FastPtrs::LargeIndexBytes(LargeRegions);
  }
  m_NormMem.Initialise(pStart, pEnd, pLargeIndex, LargeRegions);
  // Only the bypass type is named, so the Normal flags inherited above stay as they are.
  SetDebugFeatures(0, tXQMem_Flags::CLEAR_RELEASE, XQMEM_BYPASS);
}

// The iterator is given Normal and bypass memory but not slow memory, which sets what a walk such
// as Mark(bool) can reach.
tXQMem_HeapI::tXQMem_Iterator::tXQMem_Iterator(tXQMem_HeapI* pHeap)
    : tXQMem_Iterator(&pHeap->m_NormMem, &pHeap->m_ByPassMem) {}

// Each test asks for all the bits of a code, so the order decides when a word satisfies both:
// bypass wins over slow. A word that satisfies neither, 0 included, means Normal.
tXQMem_MemType* tXQMem_HeapI::GetMemType(int32_t Type) {
  const int32_t Code = Type & XQMEM_TYPE_MASK;
  if ((Code & XQMEM_BYPASS) == XQMEM_BYPASS) return &m_ByPassMem;
  if ((Code & XQMEM_SLOW) == XQMEM_SLOW) return &m_SlowMem;
  return &m_NormMem;
}

// The types form a ring, Normal to bypass to slow and back. Claim and Realloc follow it until they
// meet their starting type again, so each type is tried once; a claim that starts at slow goes on
// to Normal, then bypass.
tXQMem_MemType* tXQMem_HeapI::NextMemType(tXQMem_MemType* pType) {
  if (pType == &m_NormMem) return &m_ByPassMem;
  if (pType == &m_ByPassMem) return &m_SlowMem;
  return &m_NormMem;
}

// ---------------------------------------------------------------------------
// Low-memory warnings
// ---------------------------------------------------------------------------
void tXQMem_HeapI::LowMemoryWarnings(int32_t HeapNum, int32_t Free, int32_t Claimed) {
#if !ORBIAN_RELEASE_BUILD
  struct tTier {
    int32_t m_HeapSize;
    int32_t m_Threshold;
    const char* m_pText;
    int32_t m_IgnoreAlways;  // each tier is a site of its own
  };
  constexpr int32_t KiB = 1024, MiB = 1024 * 1024;
  // The table is static so that each tier's m_IgnoreAlways lasts from one claim to the next. The
  // largest threshold must stay first, because the early return below tests only that one.
  static tTier s_Tiers[] = {
      {100 * MiB, 10 * MiB, "10MB", 0},     {50 * MiB, 5 * MiB, "5MB", 0},
      {20 * MiB, 2 * MiB, "2MB", 0},        {10 * MiB, 1 * MiB, "1MB", 0},
      {5 * MiB, 512 * KiB, "512KB", 0},     {5 * MiB / 2, 256 * KiB, "256KB", 0},
      {5 * MiB / 4, 128 * KiB, "128KB", 0}, {640 * KiB, 64 * KiB, "64KB", 0},
  };
  // Added in 64 bits, as the two counts together may not fit in 32.
  const int64_t Total = static_cast<int64_t>(Free) + Claimed;
  // Every claim comes here: the common case, more free than the largest
  // threshold, is settled by one comparison.
  if (Free > s_Tiers[0].m_Threshold) return;
  for (tTier& Tier : s_Tiers) {
    // A tier fires only in a heap at least as large as its own size. With 24 MiB in total and 1.5
    // MiB free, the 20 MiB tier fires and the 10 MiB tier does not; at 600 KiB free both do.
    const bool bOk = !(Total >= Tier.m_HeapSize && Free <= Tier.m_Threshold);
    if (!MSDebug_ProcessValue(bOk) && !MSDebug_SiteFailed(&Tier.m_IgnoreAlways)) {
      MSDebug_SetAssertInfo(QFDebug_BaseName(__FILE__), __LINE__, __func__, &Tier.m_IgnoreAlways);
      MSDebug_AssertfFired("Heap %d: Less than %s left", static_cast<int>(HeapNum), Tier.m_pText);
    }
  }
#else
  (void)HeapNum;
  (void)Free;
  (void)Claimed;
#endif
}

// ---------------------------------------------------------------------------
// Claim
// ---------------------------------------------------------------------------
void* tXQMem_HeapI::Claim(int32_t Bytes, int32_t MemType, int32_t ID, const char* pName) {
  // A caller that passes XQMEM_NO_LOCK gets no mutex here and must itself keep other threads out
  // of the heap.
  tHeapLock Lock(!(MemType & XQMEM_NO_LOCK));
#if !ORBIAN_RELEASE_BUILD
  // Runs before the claim, so it judges what earlier claims left and not the effect of this
  // request.
  LowMemoryWarnings(m_HeapNumber, m_NormMem.m_InclusiveFree, m_NormMem.m_ClaimedInclusive);
  QFASSERT(!m_Lock || m_LockMarkedOnly, "The heap is locked and you have tried to claim memory from it.");
#endif
  const int32_t Rounded = RoundedCount(Bytes);
  if (Rounded < 0) return nullptr;
  const int32_t Align = AlignmentOf(MemType, Rounded);
  if (!pName) pName = DEFAULT_NAME;

#if ORBIAN_RELEASE_BUILD
  const int32_t Code = MemType & XQMEM_TYPE_MASK;
  // Small collections take only plain requests of 4 or 8 bytes whose alignment does not exceed
  // their size. Zero-filled requests go the ordinary way, where StartClaim sees the flag.
  if (Rounded <= 8 && (Code == XQMEM_NORMAL || Code == XQMEM_PLAIN) && (1 << Align) <= Rounded &&
      !(MemType & XQMEM_ZERO_FILL)) {
    // The index is 0 for 4 bytes and 1 for 8. A missing collection, or one that returns null, is
    // no failure: the claim falls through to the memory types.
    if (tSmallAllocatorCollection* pCollection = tSmallAllocatorCollection::m_spCollections[(Rounded - 1) / 4])
      if (void* p = pCollection->Claim()) return p;
  }
#endif

  tXQMem_MemType* const pFirst = GetMemType(MemType);
  tXQMem_MemType* pType = pFirst;
  tXQMem_Block* pBlock = nullptr;
  do {
    // The last two arguments carry old data when Realloc moves a block; a fresh claim has none.
    pBlock = pType->StartClaim(Rounded, MemType, Align, BankOf(MemType), ID, pName, nullptr, 0);
    if (pBlock) break;
    pType = NextMemType(pType);
  } while (pType != pFirst);
  if (!pBlock) return nullptr;
  // Only the type that served the claim is counted, and after fall-over that may not be the type
  // asked for.
  pType->UpdateCheckCount();
  return pBlock->GetData();
}

// ---------------------------------------------------------------------------
// Finding a block, releasing it
// ---------------------------------------------------------------------------
tXQMem_Block* tXQMem_HeapI::GetBlock(void* pAddress) {
  // The lock ends on return, so the block stays good only as long as no other thread releases it.
  tHeapLock Lock;
  return FindBlock(pAddress);
}

// Callers hold the heap mutex. The block is found from the words below the data, then confirmed
// from the other side: its GetData must give back pAddress, so a pointer into the middle of a
// block yields null.
tXQMem_Block* tXQMem_HeapI::FindBlock(void* pAddress) {
  if (!pAddress || !XQMem_IsAligned4(pAddress) || !CheckGlobalAddress(pAddress)) return nullptr;
  // Step down over the pre-cookies to the back pointer; never below the
  // arena's start, and never onto memory the sanitizer holds poisoned.
  const uint8_t* p = static_cast<const uint8_t*>(pAddress) - 4;
  uint32_t Word = 0;
  for (;;) {
    if (!XQMem_CanRead(p, 4)) return nullptr;
    Word = XQMem_Load32(p);
    if (Word != m_PreCookie) break;
    p -= 4;
  }
  tXQMem_Block* pBlock = XQMem_FromOffset<tXQMem_Block>(Word);
  if (!pBlock || !XQMem_IsAligned4(pBlock) || !CheckGlobalAddress(pBlock)) return nullptr;
  // A block of this heap's Normal memory whose header and neighbours pass the
  // checks made here passes the validity test up to its cookies; anything
  // else takes the whole test, which also records what failed.
  const bool bValid = IsSoundNormalBlock(m_NormMem, pBlock) ? pBlock->m_Flags.CheckCookies() : pBlock->IsValid();
  if (!bValid || pBlock->IsEmpty() || pBlock->GetData() != pAddress) return nullptr;
  return pBlock;
}

void tXQMem_HeapI::Release(void* pAddress) {
  if (!pAddress) return;
#if ORBIAN_RELEASE_BUILD
  // Claim may have served this address from a small collection, so it is offered to its own
  // allocator before FindBlock looks for a block.
  if (tSmallAllocator* pSmall = tSmallAllocator::GetSmallAllocator(pAddress)) {
    tHeapLock Lock;
    pSmall->Release(pAddress);
    return;
  }
#endif
  tHeapLock Lock;
  tXQMem_Block* pBlock = FindBlock(pAddress);
  if (!pBlock) {
#if !ORBIAN_RELEASE_BUILD
    QFDebug_Printf("Trying to release address 0x%08llx\n", XQMem_Addr(pAddress));
    QFFAIL("7;You tried to release a block of memory not managed by XQMem. Perhaps you have released it already?");
#endif
    return;
  }
  // The budget is settled first, while the block and its descriptor are still intact; StartRelease
  // gives the block up.
  tBudget::ClearDescriptor(pBlock);
#if !ORBIAN_RELEASE_BUILD
  // The assert only reports a mismatch. If execution continues after it, the block is still
  // released.
  QFASSERT(!(pBlock->m_Flags.m_Value & (CLAIMED_BY_NEW | CLAIMED_BY_NEW_ARRAY)),
           "9;You tried to release a block of memory using Release but claimed the memory using new. You must "
           "claim using Claim to release with Release");
#endif
  // The type is read from the block and not from any flag word, because fall-over may have placed
  // the block in another memory type than the one requested.
  tXQMem_MemType* pType = pBlock->GetMType();
  pType->UpdateCheckCount();
  pType->FragRelease(pBlock);
  pType->StartRelease(pBlock);
}

#if ORBIAN_RELEASE_BUILD
// Pairing is not checked in release builds, so both forms of delete come down to Release.
void tXQMem_HeapI::DeleteRelease(void* pAddress) { Release(pAddress); }
#else
// Takes the same steps in the same order as Release, but asks for the flag of the matching new
// where Release asks for neither.
void tXQMem_HeapI::DeleteRelease(void* pAddress, bool Array) {
  if (!pAddress) return;
  tHeapLock Lock;
  tXQMem_Block* pBlock = FindBlock(pAddress);
  if (!pBlock) {
    QFFAIL("7^;You tried to release a block of memory not managed by XQMem. Perhaps you have released it already?");
    return;
  }
  tBudget::ClearDescriptor(pBlock);
  if (Array) {
    QFASSERT(pBlock->m_Flags.m_Value & CLAIMED_BY_NEW_ARRAY,
             "9;You tried to release a block of memory using delete array but claimed the memory using Claim or "
             "delete. You must claim using new array to release with delete array");
  } else {
    QFASSERT(pBlock->m_Flags.m_Value & CLAIMED_BY_NEW,
             "9;You tried to release a block of memory using delete but claimed the memory using Claim or new "
             "array. You must claim using new to release with delete");
  }
  tXQMem_MemType* pType = pBlock->GetMType();
  pType->UpdateCheckCount();
  pType->FragRelease(pBlock);
  pType->StartRelease(pBlock);
}
#endif

// ---------------------------------------------------------------------------
// Reallocation
// ---------------------------------------------------------------------------
void* tXQMem_HeapI::Realloc(void* pAddress, int32_t Bytes, int32_t MemType, int32_t ID, const char* pName) {
#if !ORBIAN_RELEASE_BUILD
  QFASSERT(!m_Lock || m_LockMarkedOnly, "You have tried to reallocate a block of memory in a heap that is locked.");
#endif
  // A MemType of 0 means resize in place only, so without a block there is nothing to do. With a
  // type given, a null address makes this a plain claim.
  if (!pAddress) return MemType ? Claim(Bytes, MemType, ID, pName) : nullptr;
  QFASSERT(Bytes != 0, "You may not reallocate a block to zero bytes");
  const int32_t Rounded = RoundedCount(Bytes);
  if (Rounded < 0) return nullptr;

#if ORBIAN_RELEASE_BUILD
  if (tSmallAllocator* pSmall = tSmallAllocator::GetSmallAllocator(pAddress)) {
    // A small block is not resized here but moved, so a request to stay in place is refused.
    if (!MemType) return nullptr;
    // The data is copied before the old address is released, and a failed claim returns with the
    // old block untouched.
    void* pNew = tXQMem::GetHeap(MemType)->Claim(Bytes, MemType, ID, pName);
    if (!pNew) return nullptr;
    // Copies the smaller of the two sizes: growing from 8 to 20 bytes copies 8, shrinking from 8
    // to 3 copies 3.
    const int32_t Keep = Bytes < pSmall->GetBlockSize() ? Bytes : pSmall->GetBlockSize();
    tXQMem::Copy(pNew, pAddress, Keep);
    Release(pAddress);
    return pNew;
  }
#endif

  tHeapLock Lock;
  tXQMem_Block* pBlock = FindBlock(pAddress);
  if (!pBlock) return nullptr;
  tXQMem_MemType* const pOldType = pBlock->GetMType();
  // Counts each attempt that found its block, including those that fail later.
  const int32_t ReallocNum = ++pOldType->m_CurReallocNum;
  if (ReallocNum == pOldType->m_StopOnReallocNum) XQMem_StopHere("Stop on realloc");
  pOldType->UpdateCheckCount();
  bool bChecked = false;
  // The check runs before anything is moved, so damage found here was done before this call.
  // bChecked puts off the record of it until the block to name is known.
  if (pOldType->NeedToCheck()) {
    const bool bOk = pOldType->CheckIntegrity((pOldType->m_Flags.m_Value & tXQMem_Flags::THOROUGH_CHECK) != 0);
    QFASSERT(bOk, "Heap corrupt due to overwrite in your code.");
    bChecked = true;
  }

  if (!MemType) {
    // In place only.
    const tXQMem_Descriptor* pDesc = pBlock->m_Flags.GetDescriptor();
    // The budget and the old size are read before Resize, which may change the header they come
    // from.
    const uint8_t Budget = pDesc ? pDesc->m_BudgetID : tBudget::NO_BUDGET;
    const int32_t OldSize = pBlock->GetDataSize();
    if (bChecked) pOldType->SetLastChecked(tXQMem_MemType::CTREALLOC, ReallocNum, pBlock);
    tXQMem_Block* pResized = pOldType->Resize(pBlock, Bytes);
    if (!pResized) return nullptr;
    // The budget is charged the difference alone: going from 64 to 96 data bytes adds 32, and
    // going back subtracts 32.
    tBudget::AdjustUse(Budget, pResized->GetDataSize() - OldSize);
    return pResized->GetData();
  }

  // An ID of -1 and a null name both mean keep the old one. They are fetched now, while the old
  // block still exists.
  if (const tXQMem_Descriptor* pDesc = pBlock->m_Flags.GetDescriptor()) {
    if (ID == -1) ID = pDesc->m_ID;
    if (!pName) pName = pDesc->GetName();
  }
  if (!pName) pName = DEFAULT_NAME;
  const int32_t Align = AlignmentOf(MemType, Rounded);
  tXQMem_MemType* const pTarget = GetMemType(MemType);
  tXQMem_MemType* pType = pTarget;
  tXQMem_Block* pNew = nullptr;
  do {
    // In its own type the block goes to that type's Realloc, which gets the block itself. Any
    // other type makes a new claim and is handed the old data to carry over.
    if (pType == pOldType) {
      pNew = pType->Realloc(pBlock, Rounded, MemType, Align, BankOf(MemType), ID, pName);
    } else {
      pNew = pType->StartClaim(Rounded, MemType, Align, BankOf(MemType), ID, pName, pBlock->GetData(),
                               pBlock->GetDataSize());
      // Released only once the new claim has succeeded, so falling through to the next type still
      // finds the old block and its data whole.
      if (pNew) pOldType->FullRelease(pBlock);
    }
    if (pNew) break;
    pType = NextMemType(pType);
  } while (pType != pTarget);
  // Names pNew, since the old block may be gone by now. It is null when no type could serve the
  // request.
  if (bChecked) pOldType->SetLastChecked(tXQMem_MemType::CTREALLOC, ReallocNum, pNew);
  if (!pNew) return nullptr;
  // The old type was counted above; this counts the type that now holds the block, which may be
  // the same one.
  pNew->GetMType()->UpdateCheckCount();
  return pNew->GetData();
}

// ---------------------------------------------------------------------------
// Debug features, numbers, queries
// ---------------------------------------------------------------------------
uint32_t tXQMem_HeapI::SetDebugFeatures(uint32_t Features, uint32_t Modify, int32_t MemType) {
  tHeapLock Lock;
  const int32_t Code = MemType & XQMEM_TYPE_MASK;
  // This value is returned if no type matches. Otherwise the last type visited gives the answer,
  // and since Normal comes last, a call for all three returns Normal's previous features.
  uint32_t Previous = 0xFFFFFFFFu;
  bool bChanged = false;
  for (tXQMem_MemType* pType : {static_cast<tXQMem_MemType*>(&m_SlowMem), static_cast<tXQMem_MemType*>(&m_ByPassMem),
                                static_cast<tXQMem_MemType*>(&m_NormMem)}) {
    // The code must equal a type's code exactly. An unknown code changes nothing and trips the
    // assert, whereas GetMemType would fall back on Normal.
    const int32_t TypeCode = pType == &m_SlowMem ? XQMEM_SLOW : pType == &m_ByPassMem ? XQMEM_BYPASS : XQMEM_NORMAL;
    // A code of 0 (whatever heap selector comes with it) names all three.
    if (Code != 0 && Code != TypeCode) continue;
    Previous = pType->SetDebugFeatures(Features, Modify);
    bChanged = true;
  }
  QFASSERT(bChanged, "You failed to pass a valid memtype to SetDebugFeatures()");
  return Previous;
}

// Sets one counter of the memory type a flag word selects, or of all three
// when Type is 0; answers the selected type's (Normal's) running number.
static int32_t SetCounter(tXQMem_HeapI* pHeap, int32_t tXQMem_MemType::*pCounter, int32_t tXQMem_MemType::*pRunning,
                          int32_t Value, int32_t Type) {
  // The whole word is tested, unmasked, so a word holding only a heap selector goes through
  // GetMemType and sets Normal alone.
  if (Type == 0) {
    pHeap->m_NormMem.*pCounter = pHeap->m_ByPassMem.*pCounter = pHeap->m_SlowMem.*pCounter = Value;
    return pHeap->m_NormMem.*pRunning;
  }
  tXQMem_MemType* pType = pHeap->GetMemType(Type);
  pType->*pCounter = Value;
  // Read after the store, so when both members are the same field the answer is the new value.
  return pType->*pRunning;
}

void tXQMem_HeapI::SetCurClaimNum(int32_t Value, int32_t Type) {
  // The counter is also passed as the running number, and the answer is dropped.
  SetCounter(this, &tXQMem_MemType::m_CurClaimNum, &tXQMem_MemType::m_CurClaimNum, Value, Type);
}

void tXQMem_HeapI::SetCurReleaseNum(int32_t Value, int32_t Type) {
  SetCounter(this, &tXQMem_MemType::m_CurReleaseNum, &tXQMem_MemType::m_CurReleaseNum, Value, Type);
}

int32_t tXQMem_HeapI::StopOnClaimNum(int32_t Value, int32_t Type) {
  // Sets the number to stop at and answers how far the count has got, so a caller can pick its
  // next stop relative to that.
  return SetCounter(this, &tXQMem_MemType::m_StopOnClaimNum, &tXQMem_MemType::m_CurClaimNum, Value, Type);
}

int32_t tXQMem_HeapI::StopOnReleaseNum(int32_t Value, int32_t Type) {
  return SetCounter(this, &tXQMem_MemType::m_StopOnReleaseNum, &tXQMem_MemType::m_CurReleaseNum, Value, Type);
}

// The measures take the heap lock too: the loading thread claims and
// releases while the main loop asks how much is free, and the free list they
// walk must not change under them.
int32_t tXQMem_HeapI::UsedMem(int32_t Type, bool AllInclusive) {
  tHeapLock Lock;
  tXQMem_MemType* pType = GetMemType(Type);
  return AllInclusive ? pType->m_ClaimedInclusive : pType->m_ClaimedUser;
}

int32_t tXQMem_HeapI::NumBlocks(int32_t Type, bool Claimed) {
  tHeapLock Lock;
  tXQMem_MemType* pType = GetMemType(Type);
  return Claimed ? pType->m_ClaimedBlocks : pType->m_NumFreeBlocks;
}

int32_t tXQMem_HeapI::AmountFree(int32_t Type, bool AllInclusive) {
  tHeapLock Lock;
  return GetMemType(Type)->AmountFree(AllInclusive);
}
int32_t tXQMem_HeapI::FreeMem(int32_t Type) {
  tHeapLock Lock;
  return GetMemType(Type)->FreeMem();
}

int32_t tXQMem_HeapI::LargestBlock(int32_t Type) {
  tHeapLock Lock;
  int32_t Align = (static_cast<uint32_t>(Type) & tXQMem::ALIGNMASK) >> 8;
  // With no byte count to go by, only the heap's minimum alignment is applied here, not the 8-byte
  // step of AlignmentOf.
  if (Align < m_MinimumAlignment) Align = m_MinimumAlignment;
  return GetMemType(Type)->LargestBlock(Align, BankOf(Type));
}

int32_t tXQMem_HeapI::GetSize(void* pAddress) {
  // Null and an address that is not a block's data both answer 0, so a 0 does not tell them apart.
  if (!pAddress) return 0;
#if ORBIAN_RELEASE_BUILD
  // Answers the allocator's block size, which may exceed the count asked for: a 5-byte claim was
  // served as 8.
  if (tSmallAllocator* pSmall = tSmallAllocator::GetSmallAllocator(pAddress)) return pSmall->GetBlockSize();
#endif
  tHeapLock Lock;
  tXQMem_Block* pBlock = FindBlock(pAddress);
  return pBlock ? pBlock->GetDataSize() : 0;
}

bool tXQMem_HeapI::IsValid(void* pAddress) { return GetBlock(pAddress) != nullptr; }

bool tXQMem_HeapI::CheckAddress(const void* pAddress) { return tXQMem::CheckAddress(pAddress); }

// This is not the mutex. It sets the state that Claim and Realloc assert on outside release
// builds, and with MarkedOnly set those asserts let the call through.
void tXQMem_HeapI::Lock(bool bLock, bool MarkedOnly) {
  tHeapLock Lock;
  m_Lock = bLock;
  m_LockMarkedOnly = MarkedOnly;
}

// ---------------------------------------------------------------------------
// Marks, constants, checks
// ---------------------------------------------------------------------------
void tXQMem_HeapI::Mark(bool bMark) {
  tHeapLock Lock;
  tXQMem_Iterator It(this);
  while (!It.End()) It.GetAndProgress()->m_Flags.SetMark(bMark);
}

void tXQMem_HeapI::Mark(void* pAddress, bool bMark) {
  tHeapLock Lock;
  // An address that FindBlock does not accept is silently ignored, as it is in SetConstant.
  if (tXQMem_Block* pBlock = FindBlock(pAddress)) pBlock->m_Flags.SetMark(bMark);
}

void tXQMem_HeapI::SetConstant(void* pAddress, bool Constant) {
  tHeapLock Lock;
  if (tXQMem_Block* pBlock = FindBlock(pAddress)) pBlock->m_Flags.SetConstant(Constant);
}

bool tXQMem_HeapI::CheckIntegrity(bool Thorough, int32_t Type) {
  tHeapLock Lock;
  tXQMem_MemType* Types[3] = {&m_NormMem, &m_ByPassMem, &m_SlowMem};
  // The code is masked first, so a bare heap selector still means all three types.
  const bool bAll = (Type & XQMEM_TYPE_MASK) == 0;
  for (tXQMem_MemType* pType : Types) {
    if (!bAll && pType != GetMemType(Type)) continue;
    // Stops at the first type that fails; the types after it are neither checked nor recorded as
    // checked.
    if (!pType->CheckIntegrity(Thorough)) return false;
    pType->SetLastChecked(tXQMem_MemType::CTUSER, 0, nullptr);
  }
  // CheckForFragmentation answers true when it finds some, hence the negation. The 0 makes it
  // cover all three types even when the caller asked about one.
  return !(Thorough && CheckForFragmentation(0));
}

bool tXQMem_HeapI::CheckForFragmentation(int32_t Type) {
  tHeapLock Lock;
  if (Type != 0) return GetMemType(Type)->CheckForFragmentation();
  // The search ends at the first type that reports fragmentation.
  return m_NormMem.CheckForFragmentation() || m_ByPassMem.CheckForFragmentation() ||
         m_SlowMem.CheckForFragmentation();
}

void tXQMem_HeapI::PrintBreakDown(bool UnMarkedOnly, uint32_t Unused) {
  (void)Unused;
  {
    tHeapLock Lock;
    QFDebug_Printf("Sort currently ignored\n");
    // The heap starts at this, as the object lies at the front of its own range; the Normal range
    // printed next starts later, at the first block.
    QFDebug_Printf("<h1> Heap 0x%llX to 0x%llX ordered by address</h1>\n", XQMem_Addr(this),
                   XQMem_Addr(m_NormMem.m_pEnd));
    QFDebug_Printf("<h1> Normal memory 0x%llX to 0x%llX</h1>\n", XQMem_Addr(m_NormMem.m_pStart),
                   XQMem_Addr(m_NormMem.m_pEnd));
    m_NormMem.PrintBreakDown(UnMarkedOnly);
    QFDebug_Printf("<h1> ByPass Memory</h1>\n");
    m_ByPassMem.PrintBreakDown(UnMarkedOnly);
    QFDebug_Printf("<h1> Slow Memory</h1>\n");
    m_SlowMem.PrintBreakDown(UnMarkedOnly);
  }
  QFDebug_Printf("<hr>\n");
}

// The heap display, the size tree and the claim-list dump show Normal memory.
void tXQMem_HeapI::Debug() { m_NormMem.Debug(); }

tXQMem_TreeSize* tXQMem_HeapI::CalcTreeBreakdown(bool UnMarkedOnly) {
  tHeapLock Lock;
  // The tree's own set-up must succeed before a breakdown is built; otherwise the caller gets
  // null.
  if (!tXQMem_TreeSize::Init()) return nullptr;
  return m_NormMem.CalcTreeBreakdown(UnMarkedOnly);
}

void tXQMem_HeapI::DumpClaimList(bool UnMarkedOnly) {
  tHeapLock Lock;
  m_NormMem.DumpClaimList(UnMarkedOnly);
}

// ---------------------------------------------------------------------------
// Budgets
// ---------------------------------------------------------------------------
void tXQMem_HeapI::PushBudget(uint8_t BudgetID, uint16_t SubID, const char* pDesc) {
  // The budget calls go to static functions of tBudget, not to this heap's members. The lock keeps
  // a change of budget from falling in the middle of a locked claim or release.
  tHeapLock Lock;
  tBudget::PushBudget(BudgetID, SubID, pDesc);
}

void tXQMem_HeapI::PopBudget() {
  tHeapLock Lock;
  tBudget::PopBudget();
}

void tXQMem_HeapI::SetBudgetID(uint8_t ID, const char* pName, int32_t Limit) {
  tHeapLock Lock;
  tBudget::SetBudgetID(ID, pName, Limit);
}

int32_t tXQMem_HeapI::GetBudgetUse(uint8_t ID) { return tBudget::GetBudgetUse(ID); }
