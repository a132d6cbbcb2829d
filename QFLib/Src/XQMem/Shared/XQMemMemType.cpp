// Memory types: claim, release and reallocation numbers with their stop-on
// values, totals, automatic and explicit integrity checks with their reports,
// the claim-order list, the Slow and ByPass types and the block iterator.
#include <cstdio>

#include "XQMem/Shared/XQMemInternal.h"

namespace {

// Reports are built in a buffer that holds two block descriptions and the
// surrounding text; the assertion report cuts what it shows.
constexpr size_t REPORT_SIZE = 4096;

#if !ORBIAN_RELEASE_BUILD
// A claim's name is a label from the source (a file or class name) that the
// heap's reports and display print: false for a null name or one holding a
// control character (a byte below 32).
bool IsPrintableName(const char* pName) {
  // The null test must come first, because the loop below reads through the pointer. An empty name
  // passes.
  if (!pName) return false;
  // The cast keeps bytes of 128 and above from turning negative where char is signed, so accented
  // or UTF-8 names are accepted.
  for (; *pName; ++pName)
    if (static_cast<unsigned char>(*pName) < 32) return false;
  return true;
}
#endif

}  // namespace

// ---------------------------------------------------------------------------
// Base answers
// ---------------------------------------------------------------------------
bool tXQMem_MemType::CheckAddress(const void* pAddress) const { return tXQMem_HeapI::CheckGlobalAddress(pAddress); }
// The answers from here on serve types that do not override them. The size queries give -1, which
// cannot be mistaken for a real amount such as 0.
int32_t tXQMem_MemType::LargestBlock(int32_t, int32_t) { return -1; }
int32_t tXQMem_MemType::AmountFree(bool) const { return -1; }
tXQMem_Block* tXQMem_MemType::Resize(tXQMem_Block*, int32_t) { return nullptr; }
tXQMem_Block* tXQMem_MemType::Realloc(tXQMem_Block*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*) {
  return nullptr;
}
bool tXQMem_MemType::CheckMemTypeData(bool) { return true; }
int32_t tXQMem_MemType::FreeMem() const { return -1; }
// With this limit the size test in StartClaim refuses just negative counts for a non-contiguous
// type, since no int32_t exceeds INT32_MAX.
int64_t tXQMem_MemType::RangeSize() const { return INT32_MAX; }

// Hands out the addresses of the live counters, so they stay good as long as this object does. The
// amount free is null here because the base keeps no such counter; test it before reading.
void tXQMem_MemType::SetDebugVars(tXQMem_Heap::tDebugVarsPerType& Vars) {
  Vars.m_pAmountFree = nullptr;
  Vars.m_pAmountClaimed = &m_ClaimedInclusive;
  Vars.m_pCurClaimNum = &m_CurClaimNum;
  Vars.m_pStopOnClaim = &m_StopOnClaimNum;
  Vars.m_pCurReallocNum = &m_CurReallocNum;
  Vars.m_pStopOnRealloc = &m_StopOnReallocNum;
  Vars.m_pCurReleaseNum = &m_CurReleaseNum;
  Vars.m_pStopOnRelease = &m_StopOnReleaseNum;
  Vars.m_pNumClaimedBlocks = &m_ClaimedBlocks;
  Vars.m_pNumFreeBlocks = &m_NumFreeBlocks;
  Vars.m_pCheckFrequency = &m_CheckFrequency;
  Vars.m_pStopOnClaimSize = &m_StopOnClaimSize;
}

// Changes the feature bits selected by Modify and keeps the rest. With old bits 0110, Modify 0011
// and Features 0101, the result is 0001 | 0100 = 0101. Passing the returned value back as Features
// with the same Modify restores the old state.
uint32_t tXQMem_MemType::SetDebugFeatures(uint32_t Features, uint32_t Modify) {
  const uint32_t m = Modify & tXQMem_Flags::FEATURES;
  const uint32_t f = Features & Modify & tXQMem_Flags::FEATURES;
  const uint32_t Old = m_EmptyFlags.m_Value;
  m_EmptyFlags.m_Value = f | (Old & ~m);
  // Both flag sets must carry the same features and differ in the empty bit. Blocks hold their own
  // copy of the flags, so a change here does not alter the layout of those already claimed.
  m_Flags = m_EmptyFlags;
  m_Flags.SetEmpty(false);
  m_EmptyFlags.SetEmpty(true);
  return Old;
}

// ---------------------------------------------------------------------------
// Claims and releases
// ---------------------------------------------------------------------------
void tXQMem_MemType::SetLastChecked(tCheckType Type, int32_t Num, tXQMem_Block* pBlock) {
  m_CheckedType = Type;
  m_CheckedNum = Num;
  m_pCheckedClaim = pBlock;
}

tXQMem_Block* tXQMem_MemType::StartClaim(int32_t Bytes, int32_t MemType, int32_t Alignment, int32_t Bank,
                                         int32_t ID, const char* pName, uint8_t* pCopy, int32_t CopyBytes) {
  // Counts come from files through every loader: a negative count, or one no
  // larger than this type could ever hold, is refused before any arithmetic.
  if (Bytes < 0 || Bytes > (m_bContiguous ? ContiguousRangeSize() : RangeSize())) return nullptr;
#if !ORBIAN_RELEASE_BUILD
  if (!IsPrintableName(pName)) QFDebug_Break();
#endif
  // The number is taken before the claim is tried, so a claim that fails for lack of memory uses
  // one up too, while a refused size does not. A stop value of 7 halts before the seventh claim is
  // carried out.
  ++m_CurClaimNum;
  if (m_CurClaimNum == m_StopOnClaimNum) XQMem_StopHere("Stop on claim");
  if (Bytes == m_StopOnClaimSize) XQMem_StopHere("Stop on claim size");

  tXQMem_Block* pBlock;
  // The check runs before Claim touches the heap, so damage found here was done earlier. The claim
  // is recorded afterwards because its block is part of the record.
  if (NeedToCheck()) {
    const bool bOk = CheckIntegrity((m_Flags.m_Value & tXQMem_Flags::THOROUGH_CHECK) != 0);
    QFASSERT(bOk, "Heap corrupt due to overwrite in your code.");
    pBlock = Claim(Bytes, MemType, Alignment, Bank, ID, pName, pCopy, CopyBytes);
    SetLastChecked(CTCLAIM, m_CurClaimNum, pBlock);
  } else {
    pBlock = Claim(Bytes, MemType, Alignment, Bank, ID, pName, pCopy, CopyBytes);
  }
  // The totals grow by what the block itself reports. The release paths subtract the same two
  // values, so code that changes a claimed block's size has to adjust the totals as well.
  if (pBlock) {
    m_ClaimedInclusive += pBlock->GetSize();
    m_ClaimedUser += pBlock->GetDataSize();
    ++m_ClaimedBlocks;
  }
  return pBlock;
}

// Counts, checks and then frees one block. The totals are taken from the header, so they must be
// updated before Release gives the memory up.
void tXQMem_MemType::StartRelease(tXQMem_Block* pBlock) {
  ++m_CurReleaseNum;
  if (m_CurReleaseNum == m_StopOnReleaseNum) XQMem_StopHere("Stop on release");
  if (NeedToCheck()) {
    const bool bOk = CheckIntegrity((m_Flags.m_Value & tXQMem_Flags::THOROUGH_CHECK) != 0);
    QFASSERT(bOk, "Heap corrupt due to overwrite in your code.");
    m_CheckedType = CTRELEASE;
    m_CheckedNum = m_CurReleaseNum;
  }
  // LastValidErrorMsg follows this pointer, so it must not outlive the block.
  if (pBlock == m_pCheckedClaim) m_pCheckedClaim = nullptr;
  m_ClaimedInclusive -= pBlock->GetSize();
  m_ClaimedUser -= pBlock->GetDataSize();
  --m_ClaimedBlocks;
  Release(pBlock);
}

// Takes a block out of the totals without counting a release, running a check or freeing memory.
// The claim-order list is left alone too, so unlinking and freeing are up to the caller.
void tXQMem_MemType::ReleaseBookkeeping(tXQMem_Block* pBlock) {
  if (pBlock == m_pCheckedClaim) m_pCheckedClaim = nullptr;
  m_ClaimedInclusive -= pBlock->GetSize();
  m_ClaimedUser -= pBlock->GetDataSize();
  --m_ClaimedBlocks;
  tXQMem_HeapI::tBudget::ClearDescriptor(pBlock);
}

// The claim-order links live in the block, so it has to be unlinked before StartRelease frees it.
void tXQMem_MemType::FullRelease(tXQMem_Block* pBlock) {
  tXQMem_HeapI::tBudget::ClearDescriptor(pBlock);
  FragRelease(pBlock);
  StartRelease(pBlock);
}

// ---------------------------------------------------------------------------
// Claim-order list
// ---------------------------------------------------------------------------
namespace {

// A claim-order link is followed only to a block of this type that carries
// the links.
tXQMem_FragPtrs* FragOf(const tXQMem_MemType* pType, const tXQMem_Block* pBlock) {
  // The tests run from cheap to costly and each guards the next: the flags are not read until the
  // address is aligned, in range and readable. Null therefore means the link cannot be followed.
  if (!pBlock || !XQMem_IsAligned4(pBlock) || !pType->CheckAddress(pBlock) ||
      !XQMem_CanRead(pBlock, sizeof(tXQMem_Block)) || pBlock->IsEmpty())
    return nullptr;
  tXQMem_FragPtrs* pFrag = pBlock->m_Flags.GetFragPtrs();
  return (pFrag && XQMem_CanRead(pFrag, sizeof(tXQMem_FragPtrs))) ? pFrag : nullptr;
}

}  // namespace

// Unlinks the block and marks its successor when a gap is left in claim order. A block without
// links is ignored.
void tXQMem_MemType::FragRelease(tXQMem_Block* pBlock) {
  tXQMem_FragPtrs* pFrag = pBlock->m_Flags.GetFragPtrs();
  if (!pFrag) return;
  // Blocks are 4-byte aligned, which leaves the low bit of m_pPrev free as a gap mark. An offset
  // of 0x1000 with the mark is stored as 0x1001, so it must be masked before use as a link.
  tXQMem_Block* pFragPrev = XQMem_FromOffset<tXQMem_Block>(pFrag->m_pPrev & ~1u);
  tXQMem_Block* pFragNext = XQMem_FromOffset<tXQMem_Block>(pFrag->m_pNext);
  if (pFragPrev) {
    tXQMem_FragPtrs* pPrevFrag = FragOf(this, pFragPrev);
    const bool bOk = pPrevFrag && XQMem_FromOffset<tXQMem_Block>(pPrevFrag->m_pNext) == pBlock;
    QFASSERTL(bOk, ASSERT_CONDITION, "(pFragPrev)&&(pFragPrev->m_pNext == pBlock)");
    if (pPrevFrag) pPrevFrag->m_pNext = pFrag->m_pNext;
  } else {
    m_pFirstClaim = pFragNext;
  }
  if (pFragNext) {
    tXQMem_FragPtrs* pNextFrag = FragOf(this, pFragNext);
    const bool bOk = pNextFrag && XQMem_FromOffset<tXQMem_Block>(pNextFrag->m_pPrev & ~1u) == pBlock;
    QFASSERTL(bOk, ASSERT_CONDITION,
              "(pFragNext)&&((((uint32)pFragNext->m_pPrev) & ~1) == (uint32)pBlock)");
    // With A, B and C claimed in that order, releasing B leaves C pointing back to A with the mark
    // set. If the first block goes, its successor holds the bare mark, 1.
    if (pNextFrag) pNextFrag->m_pPrev = (pFrag->m_pPrev & ~1u) | 1u;
    if (m_Flags.m_Value & tXQMem_Flags::FRAG_CHECK) QFFAIL("Fragmentation occured.");
  } else {
    // Releasing the latest claim sets no mark, so releasing in exact reverse order leaves the list
    // unfragmented. A mark on the released block disappears with it.
    m_pLastFragClaim = pFragPrev;
  }
  pFrag->m_pNext = 0;
  pFrag->m_pPrev = 0;
}

bool tXQMem_MemType::CheckForFragmentation() {
  // Each block is visited once at most: the list cannot hold more blocks than
  // the type has claimed.
  int32_t Steps = 0;
  // Steps ends the walk if damaged links form a loop. A broken link also gives false, after the
  // assertion, so false does not prove that the list is whole.
  for (tXQMem_Block* p = m_pFirstClaim; p; ++Steps) {
    tXQMem_FragPtrs* pFrag = FragOf(this, p);
    QFASSERTL(pFrag, ASSERT_CONDITION, "pFrag");
    if (!pFrag || Steps > m_ClaimedBlocks) return false;
    if (pFrag->m_pPrev & 1u) return true;
    p = XQMem_FromOffset<tXQMem_Block>(pFrag->m_pNext);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Integrity checks and their reports
// ---------------------------------------------------------------------------
char* tXQMem_MemType::LastValidErrorMsg(char* pC, const char* pEnd) {
  tXQMemText Text(pC, static_cast<size_t>(pEnd - pC));
  Text.Append("\nThe heap was last known to be ok ");
  // The heap is known to be damaged at this point, so the remembered block is validated again
  // before its description is printed.
  const bool bBlockValid = m_pCheckedClaim && m_pCheckedClaim->IsValid(this) && !m_pCheckedClaim->IsEmpty();
  switch (m_CheckedType) {
    case CTREALLOC:
      Text.Appendf("at realloc %d", static_cast<int>(m_CheckedNum));
      if (bBlockValid) {
        Text.Append(" which resulted in the following block:\n");
        Text.Append(m_pCheckedClaim->GetDebugString());
      }
      break;
    case CTCLAIM:
      Text.Appendf("at claim %d", static_cast<int>(m_CheckedNum));
      if (bBlockValid) {
        Text.Append(" which claimed the following block:\n");
        Text.Append(m_pCheckedClaim->GetDebugString());
      } else {
        Text.Append(" which has since been released.");
      }
      break;
    case CTRELEASE:
      Text.Appendf("at release %d", static_cast<int>(m_CheckedNum));
      break;
    case CTUSER:
      Text.Append("when you last called CheckIntegrity.");
      break;
  }
  Text.Append(" The memory corruption therefore occurred between that operation and this call.\n");
  return Text.End();
}

void tXQMem_MemType::ReportOverwrite(const tXQMem_Block* pBlock, const tXQMem_Block* pLastValid) {
  // Both values are fetched before LastValidErrorMsg runs, since that calls IsValid again.
  const char* pMessage = tXQMem_HeapI::GetValidError();
  const void* pOverwrite = tXQMem_HeapI::GetMemoryOverwrite();
  if (m_pHeap && !tXQMem_HeapI::CheckGlobalAddress(m_pHeap)) pOverwrite = &m_pHeap;
  // One buffer per thread keeps 4096 bytes off the stack. The next overwrite report on the same
  // thread reuses it.
  static thread_local char s_Report[REPORT_SIZE];
  tXQMemText Text(s_Report, sizeof(s_Report));
  Text.Append("8;\nMEMORY OVERWRITE DETECTED ");
  if (pOverwrite) Text.Appendf("at 0x%llx ", XQMem_Addr(pOverwrite));
  Text.Appendf("in the %s heap.\n,", m_pMemTypeName);
  Text.Appendf("Block header at 0x%llx is invalid ", XQMem_Addr(pBlock));
  if (pMessage) Text.Appendf("because '%s'.", pMessage);
  // A message starting with '-' suppresses the description of the preceding block, as does a
  // failure at the very first block.
  if ((!pMessage || pMessage[0] != '-') && pLastValid) {
    Text.Appendf(" The block before it in the heap is at address 0x%llx and has the following info:\n",
                 XQMem_Addr(pLastValid));
    Text.Append(pLastValid->GetDebugString());
  }
  // Continues at the terminator of the text so far with the space that is left: after 1000
  // characters, 3096 bytes remain.
  LastValidErrorMsg(Text.End(), s_Report + sizeof(s_Report));
  QFFAIL(s_Report);
}

// Walks the blocks in list order and stops at the first bad one, after reporting it. It does not
// update the last-checked record; callers do that.
bool tXQMem_MemType::CheckIntegrity(bool Thorough) {
  m_CheckCounter = 0;
  const tXQMem_Block* pLastValid = nullptr;
  // GetNext is reached after IsValid has accepted the block, so a damaged header is not used to
  // find the next one.
  for (tXQMem_Block* p = m_pStart; p && p != m_pEnd; p = p->GetNext()) {
    if (!p->IsValid(this)) {
      ReportOverwrite(p, pLastValid);
      return false;
    }
    if (Thorough && !p->IsEmpty() && !p->m_Flags.CheckConstant()) {
      static thread_local char s_Report[REPORT_SIZE];
      tXQMemText Text(s_Report, sizeof(s_Report));
      Text.Appendf("\nCONSTANT MEMORY BLOCK MODIFIED in the %s heap.\n,", m_pMemTypeName);
      Text.Append("The block that has been modified is:\n");
      Text.Append(p->GetDebugString());
      QFFAIL(s_Report);
      return false;
    }
    pLastValid = p;
  }
  return CheckMemTypeData(Thorough);
}

void tXQMem_MemType::PrintBreakDown(bool UnMarkedOnly) {
  for (tXQMem_Block* p = m_pStart; p && p != m_pEnd; p = p->GetNext())
    if (!(UnMarkedOnly && p->m_Flags.IsMarked())) p->PrintBlock();
}

// ---------------------------------------------------------------------------
// ByPass memory: blocks outside the heap range, each with its own end pointer
// ---------------------------------------------------------------------------
tXQMem_Block* tXQMem_ByPassMem::Claim(int32_t Size, int32_t MemType, int32_t Align, int32_t Bank, int32_t ID,
                                      const char* pName, uint8_t* pCopy, int32_t CopyBytes) {
  // The layout is a local copy with the end pointer switched on, because the header size passed to
  // DoClaim depends on it.
  tXQMem_Flags Layout = m_Flags;
  Layout.SetBlockEnd(true);
  uint8_t* pData = nullptr;
  uint8_t* pEnd = nullptr;
  // Align is a power of two exponent: 4 asks for 1 << 4 = 16 bytes. The post area is added to the
  // size, while the header size is passed separately.
  tXQMem_Block* pBlock =
      DoClaim(Size + Layout.GetPostSize(), Layout.GetSize(nullptr, 0), 1 << Align, Bank, &pData, &pEnd);
  if (!pBlock) return nullptr;
  int32_t Copied = 0;
  if (pCopy && CopyBytes > 0) {
    Copied = CopyBytes < Size ? CopyBytes : Size;
    tXQMem::Copy(pData, pCopy, Copied);
  }
  // The flags must be stored first, since GetBlockEnd finds its field through them.
  pBlock->m_Flags = Layout;
  pBlock->m_Flags.GetBlockEnd()->m_pEnd = XQMem_ToOffset(pEnd);
  pBlock->SetUpClaimed(nullptr, m_pStart, Size, pData, this, MemType, ID, pName, Copied);
  // New blocks go to the front, so this list runs from the latest claim to the oldest.
  m_pStart = pBlock;
  return pBlock;
}

void tXQMem_ByPassMem::Release(tXQMem_Block* pBlock) {
  tXQMem_BlockEnd* pBlockEnd = pBlock->m_Flags.GetBlockEnd();
  QFASSERT(pBlockEnd, "Invalid pBlockEnd");
  // The neighbours are read and relinked before the optional clear, which overwrites the header
  // holding the links.
  tXQMem_Block* pPrev = pBlock->GetPrev();
  tXQMem_Block* pNext = pBlock->GetNext();
  if (pPrev) pPrev->SetNext(pNext);
  if (pNext) pNext->SetPrev(pPrev);
  if (m_pStart == pBlock) m_pStart = pNext;
  if (pBlockEnd && (m_Flags.m_Value & tXQMem_Flags::CLEAR_RELEASE))
    tXQMem::Clear(pBlock, pBlock->GetSize(), static_cast<int32_t>(tXQMem_HeapI::m_ClearReleasedMemoryValue));
  DoRelease(pBlock);
}

// Moves the data by claiming a new block and then releasing the old one, so both exist for a
// moment. Claim copies the smaller of the two sizes: going from 100 bytes to 40 keeps the first
// 40. On null, for zero bytes or a failed claim, the old block remains claimed.
tXQMem_Block* tXQMem_ByPassMem::Realloc(tXQMem_Block* pBlock, int32_t Bytes, int32_t MemType, int32_t Alignment,
                                        int32_t Bank, int32_t ID, const char* pName) {
  if (Bytes == 0) return nullptr;
  tXQMem_Block* pNew =
      StartClaim(Bytes, MemType, Alignment, Bank, ID, pName, pBlock->GetData(), pBlock->GetDataSize());
  if (pNew) FullRelease(pBlock);
  return pNew;
}

// ---------------------------------------------------------------------------
// Iterator
// ---------------------------------------------------------------------------
tXQMem_Block* tXQMem_HeapI::tXQMem_Iterator::GetAndProgress() {
  tXQMem_Block* pCurrent = m_pCurrent;
  if (!pCurrent) return nullptr;
  // The Normal memory's end block is itself returned, and then the walk crosses to the ByPass
  // list, which ends at a null link.
  m_pCurrent = (pCurrent == m_pNormMem->m_pEnd) ? m_pByPassMem->m_pStart : pCurrent->GetNext();
  return pCurrent;
}

// ---------------------------------------------------------------------------
// Sanitizer state of blocks
// ---------------------------------------------------------------------------
#if XQMEM_ASAN
void XQMem_RefreshPoison(tXQMem_Block* pFrom, const void* pTo, const tXQMem_Block* pEndBlock) {
  // The order of addresses bounds the walk, so the blocks from pFrom on must lie in ascending
  // order up to pTo.
  for (tXQMem_Block* p = pFrom; p && p != pEndBlock && static_cast<const void*>(p) < pTo; p = p->GetNext()) {
    uint8_t* pBlock = reinterpret_cast<uint8_t*>(p);
    uint8_t* pEnd = p->GetEnd();
    if (p->IsEmpty()) {
      // The empty header stays readable because walks over the heap still need its flags and
      // links.
      XQMem_Unpoison(pBlock, tXQMem_Block::EMPTY_HEADER_SIZE);
      XQMem_Poison(pBlock + tXQMem_Block::EMPTY_HEADER_SIZE, pEnd - pBlock - tXQMem_Block::EMPTY_HEADER_SIZE);
    } else {
      uint8_t* pDataEnd = p->GetData() + p->GetDataSize();
      // Header and data are opened as one stretch, which also lifts poison left from when the
      // space was free. The post area is then closed, so a write just past the data is caught.
      XQMem_Unpoison(pBlock, pDataEnd - pBlock);
      XQMem_Poison(pDataEnd, pEnd - pDataEnd);
    }
  }
}
#endif
