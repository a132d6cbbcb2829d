// Block headers: the flag word, the optional fields, set-up of claimed and
// empty blocks, the validity test and the two text forms of a block.
#include <cstdio>

#include "XQMem/Shared/XQMemInternal.h"

namespace {

typedef tXQMemLayout tLayout;

// Places the optional fields one after another behind the fixed header and records where each one
// starts. An offset of 0 means the field is absent, which works because the fixed header always
// takes up the first bytes. With only the claim number and descriptor bits set, the claim number
// is at 20, the descriptor at 24, the back pointer at 40 and the header ends at 44.
constexpr tLayout MakeLayout(uint32_t Index) {
  tLayout l{};
  int32_t Offset = static_cast<int32_t>(sizeof(tXQMem_Block));
  if (Index & 0x20) l.m_BlockEnd = Offset, Offset += 4;
  if (Index & tXQMem_Flags::FRAGMENTATION) l.m_FragPtrs = Offset, Offset += 8;
  if (Index & tXQMem_Flags::CONSTANT) l.m_Constant = Offset, Offset += 4;
  if (Index & tXQMem_Flags::CLAIM_NUMBER) l.m_ClaimNum = Offset, Offset += 4;
  if (Index & tXQMem_Flags::COOKIES) l.m_Cookies = Offset, Offset += 4;
  if (Index & tXQMem_Flags::DESCRIPTOR) l.m_Descriptor = Offset, Offset += 16;
  // Every layout has the back pointer. The pre cookies come after it, directly before the data, so
  // an underrun hits them first.
  l.m_BackPointer = Offset;
  Offset += 4;
  if (Index & tXQMem_Flags::COOKIES) Offset += 4 * tXQMem_Flags::m_NumPreCookies;
  l.m_Header = Offset;
  return l;
}
// 24 is the 20-byte fixed header plus the 4-byte back pointer. Changing the size of tXQMem_Block
// or of an optional field stops the build here.
static_assert(MakeLayout(0).m_Header == 24);
static_assert(MakeLayout(XQMem_LayoutIndex(0x5FC)).m_Header == 52);



// Both kinds of slash count as separators, so "a/b\c.cpp" gives "c.cpp". A null path, or one that
// ends in a separator, gives an empty string.
const char* BaseName(const char* pPath) {
  if (!pPath) return "";
  const char* pName = pPath;
  for (const char* p = pPath; *p; ++p)
    if (*p == '/' || *p == '\\') pName = p + 1;
  return pName;
}

// Keeps null pointers away from the %s conversions below.
const char* OrNone(const char* p) { return p ? p : "none"; }

}  // namespace

// Each ROW gives 4 entries and each ROWS 16, so four ROWS fill the 64 entries, one for each value
// of the six-bit index. Entry i must be MakeLayout(i), as the table is looked up by index alone.
#define XQMEM_LAYOUT_ROW(i) MakeLayout(i), MakeLayout(i + 1), MakeLayout(i + 2), MakeLayout(i + 3)
#define XQMEM_LAYOUT_ROWS(i) XQMEM_LAYOUT_ROW(i), XQMEM_LAYOUT_ROW(i + 4), XQMEM_LAYOUT_ROW(i + 8), XQMEM_LAYOUT_ROW(i + 12)
constexpr tXQMemLayout g_XQMemLayouts[64] = {XQMEM_LAYOUT_ROWS(0), XQMEM_LAYOUT_ROWS(16), XQMEM_LAYOUT_ROWS(32),
                                             XQMEM_LAYOUT_ROWS(48)};
#undef XQMEM_LAYOUT_ROWS
#undef XQMEM_LAYOUT_ROW

// ---------------------------------------------------------------------------
// Flag word
// ---------------------------------------------------------------------------



bool tXQMem_Flags::SetFragPtrs(tXQMem_Block* pPrev, tXQMem_Block* pNext) {
  tXQMem_FragPtrs* pFrag = GetFragPtrs();
  if (!pFrag) return false;
  pFrag->m_pPrev = XQMem_ToOffset(pPrev);
  pFrag->m_pNext = XQMem_ToOffset(pNext);
  return true;
}

void tXQMem_Flags::SetClaimNum(int32_t Num) {
  if (tXQMem_ClaimNum* p = GetClaimNum()) p->m_ClaimNum = Num;
}

// Writes downwards from the data: first the pre cookies, then the back pointer below them, whose
// address is returned. The post cookies fill the space from the end of the data up to pEndCookie.
// DataSize has to keep that start 4-byte aligned and leave room for m_NumPostCookies words, or
// CheckCookies rejects the block.
uint32_t* tXQMem_Flags::SetCookies(tXQMem_Block* pBlock, uint8_t* pEndCookie, int32_t DataSize) {
  uint8_t* pData = pBlock->GetData();
  uint8_t* pWord = pData;
  if (tXQMem_Cookies* pCookies = GetCookies()) {
    for (int32_t i = 0; i < m_NumPreCookies; ++i) {
      pWord -= 4;
      XQMem_Store32(pWord, tXQMem_HeapI::m_PreCookie);
    }
    uint8_t* pPost = pData + DataSize;
    pCookies->m_pPostCookie = XQMem_ToOffset(pPost);
    // The area may still be poisoned from earlier use, so it is opened for the writes. It is
    // poisoned again afterwards, so that under the address sanitizer a write past the data is
    // reported at once.
    XQMem_Unpoison(pPost, pEndCookie - pPost);
    for (uint8_t* p = pPost; p + 4 <= pEndCookie; p += 4) XQMem_Store32(p, tXQMem_HeapI::m_PostCookie);
    XQMem_Poison(pPost, pEndCookie - pPost);
  }
  pWord -= 4;
  XQMem_Store32(pWord, XQMem_ToOffset(pBlock));
  return reinterpret_cast<uint32_t*>(pWord);
}

// Tests the words before the data, then those after it, and stops at the first damaged one, whose
// address is recorded. A block without the cookie field passes.
bool tXQMem_Flags::CheckCookies() const {
  const tXQMem_Cookies* pCookies = GetCookies();
  if (!pCookies) return true;
  const tXQMem_Block* pBlock = Block();
  const uint8_t* pData = pBlock->GetData();
  const uint8_t* p = pData;
  for (int32_t i = 0; i < m_NumPreCookies; ++i) {
    p -= 4;
    if (XQMem_Load32(p) != tXQMem_HeapI::m_PreCookie) {
      tXQMem_HeapI::SetValidError("Pre cookie corrupt");
      tXQMem_HeapI::SetMemoryOverwrite(p);
      return false;
    }
  }
  // A damaged post-cookie pointer must not lead the scan (or the data size
  // that callers write up to) outside the block.
  const uint8_t* pEnd = pBlock->GetEnd();
  const uint8_t* pPost = XQMem_FromOffset<uint8_t>(pCookies->m_pPostCookie);
  if (!pPost || pPost < pData || !XQMem_IsAligned4(pPost) || pEnd - pPost < 4 * m_NumPostCookies) {
    tXQMem_HeapI::SetValidError("Post cookie corrupt");
    tXQMem_HeapI::SetMemoryOverwrite(pCookies);
    return false;
  }
  // The scan leaves its loop with a flag instead of returning, because the post cookies must be
  // poisoned again on failure too.
  bool bOk = true;
  XQMem_Unpoison(pPost, pEnd - pPost);
  for (const uint8_t* q = pPost; q + 4 <= pEnd; q += 4) {
    if (XQMem_Load32(q) != tXQMem_HeapI::m_PostCookie) {
      tXQMem_HeapI::SetValidError("Post cookie corrupt");
      tXQMem_HeapI::SetMemoryOverwrite(q);
      bOk = false;
      break;
    }
  }
  XQMem_Poison(pPost, pEnd - pPost);
  return bOk;
}

// The name is kept as a 32-bit handle from XQMem_NameToHandle, which stores the pointer and not
// the text, so the string must outlive the block.
void tXQMem_Flags::SetDescriptor(int32_t DataSize, int32_t ID, const char* pName) {
  tXQMem_Descriptor* pDesc = GetDescriptor();
  if (!pDesc) return;
  pDesc->m_ID = ID;
  pDesc->m_pName = XQMem_NameToHandle(pName);
  pDesc->m_Reserved = 0;
  tXQMem_HeapI::tBudget::SetUpDescriptor(pDesc, DataSize);
}

// Zero in the constant field means "not constant", so a checksum that comes out as 0 is returned
// as 1. SetConstant and CheckConstant both go through here and so agree on it.
uint32_t tXQMem_Flags::CalcCRC() const {
  const tXQMem_Block* pBlock = Block();
  uint32_t Crc = static_cast<uint32_t>(tXQMem::CalcCRC(pBlock->GetData(), pBlock->GetDataSize()));
  return Crc ? Crc : 1u;
}

// Takes the checksum of the data as it is now, so the contents must be final before the block is
// made constant. Passing false stores 0, which turns the check off.
void tXQMem_Flags::SetConstant(bool Const) {
  if (tXQMem_Constant* p = GetConstant()) p->m_CRC = Const ? CalcCRC() : 0u;
}

bool tXQMem_Flags::CheckConstant() const {
  const tXQMem_Constant* p = GetConstant();
  if (!p || p->m_CRC == 0) return true;
  if (p->m_CRC == CalcCRC()) return true;
  // A checksum cannot tell which byte changed, so the start of the data is reported. IsValid does
  // not make this test; it has to be called separately.
  tXQMem_HeapI::SetValidError("Block has been modified and is set to constant");
  tXQMem_HeapI::SetMemoryOverwrite(Block()->GetData());
  return false;
}

// ---------------------------------------------------------------------------
// Block header
// ---------------------------------------------------------------------------




void tXQMem_Block::SetUpClaimed(tXQMem_Block* pPrev, tXQMem_Block* pNext, int32_t DataSize, uint8_t* pData,
                                tXQMem_MemType* pMType, int32_t MemType, int32_t ID, const char* pName,
                                int32_t CopiedBytes) {
  // The caller has already linked the previous block to this one, while the next block's back link
  // is set below. m_Flags must be filled in too, since it decides which fields are written.
  QFASSERTL(!pPrev || pPrev->GetNext() == this, ASSERT_CONDITION, "pPrev->m_pNext == this");
  const uint32_t SelfOff = XQMem_ToOffset(this);
  if (pNext) pNext->m_pPrev = SelfOff;
  SetMType(pMType);
  SetPrev(pPrev);
  SetNext(pNext);
  SetData(pData);

  // The header is written in one pass over the layout, looked up once; a
  // layout without optional fields (the release build's) writes only the
  // back pointer.
  const uint32_t Value = m_Flags.m_Value;
  // BLOCK_END is not in the mask because neither path here writes that field.
  constexpr uint32_t OPTIONAL_FIELDS = tXQMem_Flags::FRAGMENTATION | tXQMem_Flags::CONSTANT |
                                       tXQMem_Flags::CLAIM_NUMBER | tXQMem_Flags::COOKIES | tXQMem_Flags::DESCRIPTOR;
  if (!(Value & OPTIONAL_FIELDS)) {
    XQMem_Store32(pData - 4, SelfOff);
  } else {
    SetUpOptionalFields(pMType, DataSize, pData, ID, pName);
  }

  // A request for zero fill wins over the clear pattern. Bytes already copied in are kept: with
  // DataSize 64 and CopiedBytes 40, only the last 24 bytes are filled. Nothing is filled when the
  // copy covers the whole block.
  const bool bZero = (MemType & XQMEM_ZERO_FILL) != 0;
  if ((bZero || (Value & tXQMem_Flags::CLEAR_CLAIM)) && CopiedBytes < DataSize) {
    const int32_t From = CopiedBytes > 0 ? CopiedBytes : 0;
    tXQMem::Clear(pData + From, DataSize - From, bZero ? 0 : static_cast<int32_t>(m_InitMemoryValue));
  }
  // Only the two "new" bits of MemType are kept in the header. The word is rebuilt from the value
  // read earlier, so a flag changed in between would be lost.
  m_Flags.m_Value =
      Value | (static_cast<uint32_t>(MemType) & (tXQMem_Flags::CLAIMED_NEW | tXQMem_Flags::CLAIMED_NEW_ARRAY));
}

void tXQMem_Block::SetUpOptionalFields(tXQMem_MemType* pMType, int32_t DataSize, uint8_t* pData, int32_t ID,
                                       const char* pName) {
  const uint32_t Value = m_Flags.m_Value;
  const tXQMemLayout& l = m_Flags.Layout();
  uint8_t* const pSelf = reinterpret_cast<uint8_t*>(this);
  // The fragmentation list runs in order of claiming, not of address. The new block goes on its
  // tail, and the type's last-claim pointer moves only after the old tail has been linked.
  if (l.m_FragPtrs) {
    tXQMem_FragPtrs* pFrag = reinterpret_cast<tXQMem_FragPtrs*>(pSelf + l.m_FragPtrs);
    pFrag->m_pPrev = XQMem_ToOffset(pMType->m_pLastFragClaim);
    pFrag->m_pNext = 0;
    if (!pMType->m_pFirstClaim) {
      pMType->m_pFirstClaim = this;
    } else {
      tXQMem_FragPtrs* pNewest =
          pMType->m_pLastFragClaim ? pMType->m_pLastFragClaim->m_Flags.GetFragPtrs() : nullptr;
      QFASSERTL(pNewest, ASSERT_CONDITION, "pFrag");
      if (pNewest) pNewest->m_pNext = XQMem_ToOffset(this);
    }
    pMType->m_pLastFragClaim = this;
  }
  if (l.m_ClaimNum) reinterpret_cast<tXQMem_ClaimNum*>(pSelf + l.m_ClaimNum)->m_ClaimNum = pMType->m_CurClaimNum;
  // The memory may hold old contents, and any value but 0 would make CheckConstant compare
  // checksums.
  if (l.m_Constant) reinterpret_cast<tXQMem_Constant*>(pSelf + l.m_Constant)->m_CRC = 0;
  // With cookies the back pointer lies below them, so SetCookies writes it; without them it is the
  // word directly before the data.
  if (Value & tXQMem_Flags::COOKIES)
    m_Flags.SetCookies(this, GetEnd(), DataSize);
  else
    XQMem_Store32(pData - 4, XQMem_ToOffset(this));
  if (l.m_Descriptor) m_Flags.SetDescriptor(DataSize, ID, pName);
}

// Links the block into two lists, the neighbours by address and the free list. The previous block
// must already point here. The head of the free list is not touched, so the caller has to update
// it when pPrevFree is null.
void tXQMem_Block::SetUpEmpty(tXQMem_Block* pPrev, tXQMem_Block* pNext, tXQMem_MemType* pMType,
                              tXQMem_Block* pPrevFree, tXQMem_Block* pNextFree) {
  QFASSERT(!pPrev || pPrev->GetNext() == this,
           "pPrev->m_pNext == this\n\nEither there is a bug in XQMem\nOr memory has been overwritten.");
  // Every field is written, none read back: the header's line is often not
  // in the cache yet, and stores wait for it without holding up the rest.
  tXQMem_Flags Flags = pMType->m_Flags;
  // The flags start from the type's own, not from what the block held before. The optional field
  // bits may therefore be set although an empty block has none of those fields written.
  Flags.SetEmpty(true);
  if (pNext) pNext->SetPrev(this);
  SetPrev(pPrev);
  SetNext(pNext);
  SetMType(pMType);
  m_Flags = Flags;
  // IsValid reports an empty block whose data pointer is not zero.
  m_pData = 0;
  SetPrevFree(pPrevFree);
  if (pPrevFree) pPrevFree->SetNextFree(this);
  SetNextFree(pNextFree);
  if (pNextFree) pNextFree->SetPrevFree(this);
}

// The tests are ordered so that each pointer is checked before it is followed; moving one up could
// read through a damaged pointer. The first failure records its message and address for the
// calling thread, and success leaves the last error as it was. A null pMemType accepts any live
// type.
bool tXQMem_Block::IsValid(const tXQMem_MemType* pMemType) const {
  // The block itself; its fixed header must be readable.
  if (!XQMem_IsAligned4(this) || !XQMem_CanRead(this, sizeof(tXQMem_Block))) {
    tXQMem_HeapI::SetValidError("Invalid address");
    tXQMem_HeapI::SetMemoryOverwrite(nullptr);
    return false;
  }
  // The memory type: only a live one is ever followed.
  const tXQMem_MemType* pMType = GetMType();
  if (!tXQMem_HeapI::CheckGlobalAddress(pMType) || !tXQMem_MemType::IsMemType(pMType) ||
      (pMemType && pMType != pMemType)) {
    tXQMem_HeapI::SetValidError("m_pMType Overwritten");
    tXQMem_HeapI::SetMemoryOverwrite(&m_pMType);
    return false;
  }
  // The block must lie where its type keeps blocks, with its whole header.
  const bool bEmpty = IsEmpty();
  const int32_t HeaderSize = bEmpty ? EMPTY_HEADER_SIZE : m_Flags.GetSize(nullptr, 0);
  if (!pMType->HoldsAddress(this) || !XQMem_CanRead(this, static_cast<uint32_t>(HeaderSize))) {
    tXQMem_HeapI::SetValidError("Invalid address");
    tXQMem_HeapI::SetMemoryOverwrite(nullptr);
    return false;
  }
  // The neighbours: inside the type, in address order.  A fixed header
  // inside a contiguous type's range is inside its arena.
  const bool bContiguous = pMType->m_bContiguous;
  const tXQMem_Block* pNext = GetNext();
  const tXQMem_Block* pPrev = GetPrev();
  const bool bEndBlock = (this == pMType->m_pEnd);
  const bool bStartBlock = (this == pMType->m_pStart);
  // The type's own end block is accepted without the range tests. If both it and the next pointer
  // are null this passes as well, which is why the link test below checks pNext again.
  if (!bEndBlock && pNext != pMType->m_pEnd) {
    if (!pNext || !XQMem_IsAligned4(pNext) || pNext <= this || !pMType->HoldsAddress(pNext) ||
        !(bContiguous ? XQMem_CanReadBlock(pNext, sizeof(tXQMem_Block)) : XQMem_CanRead(pNext, sizeof(tXQMem_Block)))) {
      tXQMem_HeapI::SetValidError("Next pointer is an invalid address");
      tXQMem_HeapI::SetMemoryOverwrite(&m_pNext);
      return false;
    }
  }
  // Previous blocks must lie strictly lower and next blocks strictly higher, so a damaged link
  // cannot lead a walk round in a circle.
  if (!bStartBlock) {
    if (!pPrev || !XQMem_IsAligned4(pPrev) || pPrev >= this || !pMType->HoldsAddress(pPrev) ||
        !(bContiguous ? XQMem_CanReadBlock(pPrev, sizeof(tXQMem_Block)) : XQMem_CanRead(pPrev, sizeof(tXQMem_Block)))) {
      tXQMem_HeapI::SetValidError("Previous pointer invalid address");
      tXQMem_HeapI::SetMemoryOverwrite(&m_pPrev);
      return false;
    }
  }
  // Both neighbours must point back.
  if (!bEndBlock && pNext && pNext->GetPrev() != this) {
    tXQMem_HeapI::SetValidError("-Next block's previous pointer does not point to this block");
    tXQMem_HeapI::SetMemoryOverwrite(&pNext->m_pPrev);
    return false;
  }
  if (!bStartBlock && pPrev && pPrev->GetNext() != this) {
    tXQMem_HeapI::SetValidError("-Next block's previous pointer does not point to this block");
    tXQMem_HeapI::SetMemoryOverwrite(&pPrev->m_pNext);
    return false;
  }
  // Empty blocks.
  if (bEmpty) {
    if (m_pData != 0) {
      tXQMem_HeapI::SetValidError("Block is empty but has a non null data pointer");
      tXQMem_HeapI::SetMemoryOverwrite(&m_pData);
      return false;
    }
    return true;
  }
  // The data of a claimed block lies inside the block, after its header.
  const uint8_t* pData = GetData();
  const uint8_t* pEnd = GetEnd();
  const uint8_t* pSelf = reinterpret_cast<const uint8_t*>(this);
  if (m_Flags.m_Value & tXQMem_Flags::BLOCK_END) {
    // The order matters: the end must be known to lie above the block before the difference is
    // cast, or a negative one would become a huge size.
    if (!pEnd || pEnd <= pSelf || !XQMem_IsAligned4(pEnd) ||
        !XQMem_InArenas(pSelf, static_cast<uint64_t>(pEnd - pSelf))) {
      tXQMem_HeapI::SetValidError("Invalid address");
      tXQMem_HeapI::SetMemoryOverwrite(m_Flags.GetBlockEnd());
      return false;
    }
  }
  // The data may start later than the header's end but not earlier: with the bare 24-byte header,
  // a block at 0x1000 has its data at 0x1018 or above. Data that starts exactly at the end is
  // allowed here.
  if (!pData || !XQMem_IsAligned4(pData) || !pMType->HoldsAddress(pData) || pData < pSelf + HeaderSize ||
      !pEnd || pData > pEnd) {
    tXQMem_HeapI::SetValidError("Block is claimed and has an invalid data address");
    tXQMem_HeapI::SetMemoryOverwrite(&m_pData);
    return false;
  }
  // Cookies.
  return m_Flags.CheckCookies();
}

namespace {

// The part of a block's line after its name: sizes, claim number, mark and
// address.  The two text forms differ only in their free-block words and the
// case of the data address.
void AppendSizes(const tXQMem_Block* pBlock, tXQMemText& Text, const char* pFreeWords, const char* pDataFormat)
    QFDEBUG_PRINTF_FORMAT(4, 0);
// An empty block shows its whole size, a claimed one the size of its data. pDataFormat must take
// exactly one long long argument.
void AppendSizes(const tXQMem_Block* pBlock, tXQMemText& Text, const char* pFreeWords, const char* pDataFormat) {
  const bool bEmpty = pBlock->IsEmpty();
  if (bEmpty) {
    Text.Append(pFreeWords);
    Text.Appendf("Size = %d ", static_cast<int>(pBlock->GetSize()));
  } else {
    Text.Appendf(pDataFormat, XQMem_Addr(pBlock->GetData()));
    Text.Appendf("Size = %d ", static_cast<int>(pBlock->GetDataSize()));
  }
  // An empty block can carry the claim number flag from its type without the field having been
  // set, so it is left out. The descriptor is skipped for the same reason in both callers.
  if (const tXQMem_ClaimNum* pNum = pBlock->m_Flags.GetClaimNum(); pNum && !bEmpty)
    Text.Appendf("ClaimNum = %d ", static_cast<int>(pNum->m_ClaimNum));
  if (pBlock->m_Flags.IsMarked()) Text.Append("Marked ");
  Text.Appendf("Block = 0x%llx\n", XQMem_Addr(pBlock));
}

}  // namespace

const char* tXQMem_Block::GetDebugString() const {
  // One buffer per thread: the text lasts until the next call on the same thread, so two results
  // cannot be used in one print.
  thread_local char s_Buffer[1024];
  tXQMemText Text(s_Buffer, sizeof(s_Buffer));
  if (const tXQMem_Descriptor* pDesc = m_Flags.GetDescriptor(); pDesc && !IsEmpty()) {
    Text.Appendf("%s %d %s %s(%d) :", OrNone(tXQMem_HeapI::tBudget::GetBudgetName(pDesc->m_BudgetID)),
                 static_cast<int>(pDesc->m_BudgetSubID), OrNone(pDesc->GetBudgetString()), OrNone(pDesc->GetName()),
                 static_cast<int>(pDesc->m_ID));
  }
  AppendSizes(this, Text, "Free block :", "pData 0x%llX ");
  return s_Buffer;
}

void tXQMem_Block::PrintBlock() const {
  if (const tXQMem_Descriptor* pDesc = m_Flags.GetDescriptor(); pDesc && !IsEmpty()) {
    // The name is printed on its own so that only it gets this colour; the second call sets the
    // colour for the rest of the line.
    QFDebug_SetTTYColour(0xFF0000FFu);
    QFDebug_Printf("%s(%d) :", BaseName(pDesc->GetName()), static_cast<int>(pDesc->m_ID));
    QFDebug_SetTTYColour(0xFFFFFFFFu);
  }
  char Line[256];
  tXQMemText Text(Line, sizeof(Line));
  AppendSizes(this, Text, "Free block : ", "pData 0x%llx ");
  QFDebug_Printf("%s", Text.Get());
}
