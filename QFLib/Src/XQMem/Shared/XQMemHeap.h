// The heap's inner parts: block headers, memory types, Normal memory and its
// fast pointers, budgets and the heap object that holds them.
//
// Block headers keep the sizes of the console's 32-bit layout: every header
// field that points into the arenas holds a 32-bit offset from the arena base
// (0 = none), converted by the accessors.  Both arenas lie in one reservation,
// so one base serves every heap.  Names (source files, budget strings) live
// outside the arenas and are stored as handles of a name table.
//
// Private to the heap: callers claim and release through "XQMem/XQMem.h",
// which names the heap classes only.  Tests and tools that look inside the
// heap (its fixtures, fuzz target and benchmarks) include this header as
// "XQMem/Shared/XQMemHeap.h" through the QFLib/Src include root.
#pragma once

#include <cstddef>
#include <cstdint>

#include "XQMem/XQMem.h"

class tXQMem_Block;
class tXQMem_MemType;
struct tXQMem_TreeSize;
class tXQMem_NormMem;
class tXQMem_ByPassMem;
class tXQMem_HeapI;

// ---------------------------------------------------------------------------
// Arena offsets and names
// ---------------------------------------------------------------------------
// The arena base and the two arenas' extents, read from the console layer on
// first use.
struct tXQMemArenaView {
  uintptr_t m_Base;
  uintptr_t m_Mem1Start, m_Mem1End;
  uintptr_t m_Mem2Start, m_Mem2End;
};
// Hidden: the program links the heap statically, and every offset conversion
// then reads the base directly instead of through the global offset table.
extern tXQMemArenaView g_XQMemArena __attribute__((visibility("hidden")));
void XQMem_InitArenaView();

inline uint32_t XQMem_ToOffset(const void* p) {
  return p ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) - g_XQMemArena.m_Base) : 0u;
}
template <typename T = void>
inline T* XQMem_FromOffset(uint32_t Offset) {
  return Offset ? reinterpret_cast<T*>(g_XQMemArena.m_Base + Offset) : nullptr;
}

// True when [p, p + Bytes) lies inside one arena: the test every offset passes
// before it is followed.  XQMem_CanRead adds, in sanitizer builds, that none
// of the bytes is poisoned (the data of a free block).
inline bool XQMem_InArenas(const void* p, uint64_t Bytes) {
  if (!__atomic_load_n(&g_XQMemArena.m_Base, __ATOMIC_ACQUIRE)) XQMem_InitArenaView();
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  const uint64_t n = Bytes ? Bytes : 1;
  const tXQMemArenaView& v = g_XQMemArena;
  // The guard pages between the arenas belong to the reservation but can never
  // be read, so the test is against the arenas themselves.  Each range test
  // is one unsigned comparison; the second arena, which holds heap 0, first.
  return (a - v.m_Mem2Start < v.m_Mem2End - v.m_Mem2Start && n <= v.m_Mem2End - a) ||
         (a - v.m_Mem1Start < v.m_Mem1End - v.m_Mem1Start && n <= v.m_Mem1End - a);
}
#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
bool XQMem_CanRead(const void* p, uint32_t Bytes);
#else
inline bool XQMem_CanRead(const void* p, uint32_t Bytes) { return XQMem_InArenas(p, Bytes); }
#endif

// One handle per distinct pointer, 0 for null; the table never forgets.
uint32_t XQMem_NameToHandle(const char* pName);
const char* XQMem_HandleToName(uint32_t Handle);

// ---------------------------------------------------------------------------
// The heap interface's debug variables (read by debuggers and the display)
// ---------------------------------------------------------------------------
class tXQMem_Heap {
 public:
  // Heaps are built in place at the start of their range.
  static void* operator new(size_t, void* p) noexcept { return p; }
  static void operator delete(void*, void*) noexcept {}

  // The heap's operations, in their slot order.
  virtual void* Claim(int32_t Bytes, int32_t MemType, int32_t ID, const char* pName) = 0;
  virtual void Release(void* pAddress) = 0;
#if ORBIAN_RELEASE_BUILD
  virtual void DeleteRelease(void* pAddress) = 0;
#else
  virtual void DeleteRelease(void* pAddress, bool Array) = 0;
#endif
  virtual void* Realloc(void* pAddress, int32_t Bytes, int32_t MemType, int32_t ID, const char* pName) = 0;
  virtual void PrintBreakDown(bool UnMarkedOnly, uint32_t Unused) = 0;
  virtual void Debug() = 0;
  virtual void Mark(bool Mark) = 0;
  virtual void Mark(void* pAddress, bool Mark) = 0;
  virtual int32_t LargestBlock(int32_t Type) = 0;
  virtual void SetConstant(void* pAddress, bool Constant) = 0;
  virtual int32_t UsedMem(int32_t Type, bool AllInclusive) = 0;
  virtual int32_t FreeMem(int32_t Type) = 0;
  virtual int32_t NumBlocks(int32_t Type, bool Claimed) = 0;
  virtual void Lock(bool Lock, bool MarkedOnly) = 0;
  virtual bool CheckIntegrity(bool Thorough, int32_t Type) = 0;
  virtual bool CheckForFragmentation(int32_t Type) = 0;
  virtual bool IsValid(void* pAddress) = 0;
  virtual int32_t GetSize(void* pAddress) = 0;
  virtual uint32_t SetDebugFeatures(uint32_t Features, uint32_t Modify, int32_t MemType) = 0;
  virtual tXQMem_HeapI* GetImpl() = 0;
  virtual int32_t AmountFree(int32_t Type, bool AllInclusive) = 0;
  virtual void SetCurClaimNum(int32_t Value, int32_t Type) = 0;
  virtual void SetCurReleaseNum(int32_t Value, int32_t Type) = 0;
  virtual int32_t StopOnClaimNum(int32_t Value, int32_t Type) = 0;
  virtual int32_t StopOnReleaseNum(int32_t Value, int32_t Type) = 0;
  virtual tXQMem_TreeSize* CalcTreeBreakdown(bool UnMarkedOnly) = 0;
  virtual void DumpClaimList(bool UnMarkedOnly) = 0;
  virtual bool CheckAddress(const void* pAddress) = 0;
  virtual void PushBudget(uint8_t BudgetID, uint16_t SubID, const char* pDesc) = 0;
  virtual void PopBudget() = 0;
  virtual void SetBudgetID(uint8_t ID, const char* pName, int32_t Limit) = 0;
  virtual int32_t GetBudgetUse(uint8_t ID) = 0;

  struct tDebugVarsPerType {
    int32_t* m_pAmountFree;
    int32_t* m_pAmountClaimed;
    int32_t* m_pCurClaimNum;
    int32_t* m_pStopOnClaim;
    int32_t* m_pCurReallocNum;
    int32_t* m_pStopOnRealloc;
    int32_t* m_pCurReleaseNum;
    int32_t* m_pStopOnRelease;
    int32_t* m_pNumClaimedBlocks;
    int32_t* m_pNumFreeBlocks;
    int32_t* m_pCheckFrequency;
    int32_t* m_pStopOnClaimSize;
  };
  struct tDebugVars {
    tDebugVarsPerType m_NormMem;
    tDebugVarsPerType m_ByPassMem;
    tDebugVarsPerType m_SlowMem;
  };
  tDebugVars m_DebugVars;
};

// ---------------------------------------------------------------------------
// Optional header fields (each 4-byte aligned inside the block)
// ---------------------------------------------------------------------------
struct tXQMem_BlockEnd {
  uint32_t m_pEnd;  // first byte after the block
};
struct tXQMem_FragPtrs {
  uint32_t m_pNext;  // next block in claim order
  uint32_t m_pPrev;  // previous block in claim order; bit 0 = out-of-order mark
};
struct tXQMem_Constant {
  uint32_t m_CRC;  // 0 = not constant
};
struct tXQMem_ClaimNum {
  int32_t m_ClaimNum;
};
struct tXQMem_Cookies {
  uint32_t m_pPostCookie;  // first word after the data
};
struct tXQMem_Descriptor {
  int32_t m_ID;            // the claim's identifier (the source line)
  uint32_t m_pName;        // name handle (the source file)
  uint8_t m_BudgetID;      // 0xFF = no budget
  uint8_t m_Reserved;
  uint16_t m_BudgetSubID;
  uint32_t m_pBudgetString;  // name handle

  const char* GetName() const { return XQMem_HandleToName(m_pName); }
  const char* GetBudgetString() const { return XQMem_HandleToName(m_pBudgetString); }
};
static_assert(sizeof(tXQMem_BlockEnd) == 4);
static_assert(sizeof(tXQMem_FragPtrs) == 8);
static_assert(sizeof(tXQMem_Constant) == 4);
static_assert(sizeof(tXQMem_ClaimNum) == 4);
static_assert(sizeof(tXQMem_Cookies) == 4);
static_assert(sizeof(tXQMem_Descriptor) == 16);
static_assert(offsetof(tXQMem_Descriptor, m_BudgetID) == 8);
static_assert(offsetof(tXQMem_Descriptor, m_BudgetSubID) == 10);
static_assert(offsetof(tXQMem_Descriptor, m_pBudgetString) == 12);

// ---------------------------------------------------------------------------
// Flag word
// ---------------------------------------------------------------------------
// Field offsets of a claimed block's layout, by the six bits that shape it.
struct tXQMemLayout {
  int32_t m_BlockEnd, m_FragPtrs, m_Constant, m_ClaimNum, m_Cookies, m_Descriptor, m_BackPointer, m_Header;
};
extern const tXQMemLayout g_XQMemLayouts[64];
constexpr uint32_t XQMem_LayoutIndex(uint32_t Value) { return (Value & 0x1Fu) | ((Value >> 25) & 0x20u); }

class tXQMem_Flags {
 public:
  enum : uint32_t {
    // Debug features (the low 11 bits).
    FRAGMENTATION = 0x001,
    CONSTANT = 0x002,
    CLAIM_NUMBER = 0x004,
    COOKIES = 0x008,
    DESCRIPTOR = 0x010,
    CLEAR_CLAIM = 0x020,
    CLEAR_RELEASE = 0x040,
    AUTO_CHECK = 0x080,
    THOROUGH_CHECK = 0x100,
    FRAG_CHECK = 0x200,
    LAZY_CHECKS = 0x400,
    FEATURES = 0x7FF,
    DEFAULT_FEATURES = 0x4F8,
    // Block state.
    CLAIMED_NEW = 0x00008000,
    CLAIMED_NEW_ARRAY = 0x00010000,
    MARKED = 0x01000000,
    BLOCK_END = 0x40000000,
    EMPTY = 0x80000000,
  };
  static constexpr int32_t m_NumPreCookies = 1;
  static constexpr int32_t m_NumPostCookies = 1;

  uint32_t m_Value;

  bool IsEmpty() const { return (m_Value & EMPTY) != 0; }
  void SetEmpty(bool Empty) { m_Value = Empty ? (m_Value | EMPTY) : (m_Value & ~uint32_t(EMPTY)); }
  void SetBlockEnd(bool End) { m_Value = End ? (m_Value | BLOCK_END) : (m_Value & ~uint32_t(BLOCK_END)); }
  bool IsMarked() const { return (m_Value & MARKED) != 0; }
  void SetMark(bool Mark) { m_Value = Mark ? (m_Value | MARKED) : (m_Value & ~uint32_t(MARKED)); }
  bool Has(uint32_t Bits) const { return (m_Value & Bits) == Bits; }

  // Type 0: the header size H of this layout (alignment gap excluded); 1, 2,
  // 4, 8, 16, 0x40000000: the offset of that field (0 when absent); -1: the
  // offset of the back-pointer word without a gap.  The description is unused.
  int32_t GetSize(const char* pDescription, int32_t Type) const;
  const tXQMemLayout& Layout() const { return g_XQMemLayouts[XQMem_LayoutIndex(m_Value)]; }
  int32_t GetPostSize() const { return (m_Value & COOKIES) ? 4 * m_NumPostCookies : 0; }

  // The fields of the block that holds this word (null when the layout lacks
  // them).  Only for a flag word inside a block header.
  tXQMem_FragPtrs* GetFragPtrs() const;
  tXQMem_BlockEnd* GetBlockEnd() const;
  tXQMem_ClaimNum* GetClaimNum() const;
  tXQMem_Cookies* GetCookies() const;
  tXQMem_Descriptor* GetDescriptor() const;
  tXQMem_Constant* GetConstant() const;

  bool SetFragPtrs(tXQMem_Block* pPrev, tXQMem_Block* pNext);
  void SetClaimNum(int32_t Num);
  // Writes the pre-cookies before the data, the post-cookie pointer and the
  // post-cookies from the end of the data up to pEndCookie, and the back
  // pointer; returns the back-pointer word.
  uint32_t* SetCookies(tXQMem_Block* pBlock, uint8_t* pEndCookie, int32_t DataSize);
  bool CheckCookies() const;
  void SetDescriptor(int32_t DataSize, int32_t ID, const char* pName);
  void SetConstant(bool Const);
  bool CheckConstant() const;
  uint32_t CalcCRC() const;

 private:
  tXQMem_Block* Block() const;
};
static_assert(sizeof(tXQMem_Flags) == 4);

// ---------------------------------------------------------------------------
// Block header
// ---------------------------------------------------------------------------
class tXQMem_Block {
 public:
  static constexpr uint32_t m_InitMemoryValue = 0xA110CCED;
  static constexpr int32_t EMPTY_HEADER_SIZE = 28;  // E

  uint32_t m_pNext;   // offset: next block in memory
  uint32_t m_pPrev;   // offset: previous block in memory
  uint32_t m_pData;   // offset: data of a claimed block
  uint32_t m_pMType;  // offset: the memory type
  tXQMem_Flags m_Flags;
  // An empty block continues with its previous and next free block (offsets).

  tXQMem_Block* GetNext() const { return XQMem_FromOffset<tXQMem_Block>(m_pNext); }
  tXQMem_Block* GetPrev() const { return XQMem_FromOffset<tXQMem_Block>(m_pPrev); }
  uint8_t* GetData() const { return XQMem_FromOffset<uint8_t>(m_pData); }
  tXQMem_MemType* GetMType() const { return XQMem_FromOffset<tXQMem_MemType>(m_pMType); }
  void SetNext(tXQMem_Block* p) { m_pNext = XQMem_ToOffset(p); }
  void SetPrev(tXQMem_Block* p) { m_pPrev = XQMem_ToOffset(p); }
  void SetData(uint8_t* p) { m_pData = XQMem_ToOffset(p); }
  void SetMType(tXQMem_MemType* p) { m_pMType = XQMem_ToOffset(p); }

  // The free-list links of an empty block, after the fixed header.
  uint32_t* GetPrevFreeAddress() const {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(this) + sizeof(tXQMem_Block));
  }
  uint32_t* GetNextFreeAddress() const {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(this) + sizeof(tXQMem_Block) + 4);
  }
  tXQMem_Block* GetNextFree() const { return XQMem_FromOffset<tXQMem_Block>(*GetNextFreeAddress()); }
  tXQMem_Block* GetPrevFree() const { return XQMem_FromOffset<tXQMem_Block>(*GetPrevFreeAddress()); }
  void SetNextFree(tXQMem_Block* p) { *GetNextFreeAddress() = XQMem_ToOffset(p); }
  void SetPrevFree(tXQMem_Block* p) { *GetPrevFreeAddress() = XQMem_ToOffset(p); }

  bool IsEmpty() const { return m_Flags.IsEmpty(); }
  // The first byte after the block: its end pointer, else its next block.
  uint8_t* GetEnd() const;
  int32_t GetSize() const;
  int32_t GetDataSize() const;

  void SetUpClaimed(tXQMem_Block* pPrev, tXQMem_Block* pNext, int32_t DataSize, uint8_t* pData,
                    tXQMem_MemType* pMType, int32_t MemType, int32_t ID, const char* pName, int32_t CopiedBytes);
  void SetUpEmpty(tXQMem_Block* pPrev, tXQMem_Block* pNext, tXQMem_MemType* pMType, tXQMem_Block* pPrevFree,
                  tXQMem_Block* pNextFree);
  // The part of SetUpClaimed for a layout with optional fields: the claim-
  // order links, claim number, constant word, cookies with the back pointer,
  // and the descriptor.
  void SetUpOptionalFields(tXQMem_MemType* pMType, int32_t DataSize, uint8_t* pData, int32_t ID, const char* pName);

  // The validity test.  pMemType is the memory type the block must belong to,
  // or null to accept any live memory type.  A failure records its message and
  // the damaged word (tXQMem_HeapI::GetValidError, GetMemoryOverwrite).
  bool IsValid(const tXQMem_MemType* pMemType = nullptr) const;

  void PrintBlock() const;
  // The block as text, in a buffer of 1,024 bytes that the next call reuses.
  const char* GetDebugString() const;
};
static_assert(sizeof(tXQMem_Block) == 20);

// ---------------------------------------------------------------------------
// Header accessors on the claim and check paths
// ---------------------------------------------------------------------------
inline int32_t tXQMem_Flags::GetSize(const char*, int32_t Type) const {
  const tXQMemLayout& l = Layout();
  switch (Type) {
    case 0: return l.m_Header;
    case -1: return l.m_BackPointer;
    case 1: return l.m_FragPtrs;
    case 2: return l.m_Constant;
    case 4: return l.m_ClaimNum;
    case 8: return l.m_Cookies;
    case 16: return l.m_Descriptor;
    case 0x40000000: return l.m_BlockEnd;
    default: return 0;
  }
}

inline tXQMem_Block* tXQMem_Flags::Block() const {
  return reinterpret_cast<tXQMem_Block*>(reinterpret_cast<uintptr_t>(this) - offsetof(tXQMem_Block, m_Flags));
}

#define XQMEM_FIELD_(Type, Member)                                                                         \
  (Layout().Member ? reinterpret_cast<Type*>(reinterpret_cast<uintptr_t>(Block()) + Layout().Member) : nullptr)
inline tXQMem_FragPtrs* tXQMem_Flags::GetFragPtrs() const { return XQMEM_FIELD_(tXQMem_FragPtrs, m_FragPtrs); }
inline tXQMem_BlockEnd* tXQMem_Flags::GetBlockEnd() const { return XQMEM_FIELD_(tXQMem_BlockEnd, m_BlockEnd); }
inline tXQMem_ClaimNum* tXQMem_Flags::GetClaimNum() const { return XQMEM_FIELD_(tXQMem_ClaimNum, m_ClaimNum); }
inline tXQMem_Cookies* tXQMem_Flags::GetCookies() const { return XQMEM_FIELD_(tXQMem_Cookies, m_Cookies); }
inline tXQMem_Descriptor* tXQMem_Flags::GetDescriptor() const { return XQMEM_FIELD_(tXQMem_Descriptor, m_Descriptor); }
inline tXQMem_Constant* tXQMem_Flags::GetConstant() const { return XQMEM_FIELD_(tXQMem_Constant, m_Constant); }
#undef XQMEM_FIELD_

inline uint8_t* tXQMem_Block::GetEnd() const {
  // Empty blocks carry no optional field, whatever features their word names.
  if (!IsEmpty() && (m_Flags.m_Value & tXQMem_Flags::BLOCK_END))
    return XQMem_FromOffset<uint8_t>(m_Flags.GetBlockEnd()->m_pEnd);
  return XQMem_FromOffset<uint8_t>(m_pNext);
}

inline int32_t tXQMem_Block::GetSize() const {
  const uint8_t* pEnd = GetEnd();
  return pEnd ? static_cast<int32_t>(pEnd - reinterpret_cast<const uint8_t*>(this)) : 0;
}

inline int32_t tXQMem_Block::GetDataSize() const {
  if (IsEmpty()) return 0;
  const uint8_t* pData = GetData();
  if (const tXQMem_Cookies* pCookies = m_Flags.GetCookies())
    return static_cast<int32_t>(XQMem_FromOffset<uint8_t>(pCookies->m_pPostCookie) - pData);
  const uint8_t* pEnd = GetEnd();
  return pEnd ? static_cast<int32_t>(pEnd - pData) : 0;
}

// ---------------------------------------------------------------------------
// Memory types
// ---------------------------------------------------------------------------
class tXQMem_MemType {
 public:
  typedef tXQMem_TreeSize tTreeSize;  // the size tree of the heap display
  enum tCheckType : int32_t { CTCLAIM = 0, CTRELEASE = 1, CTREALLOC = 2, CTUSER = 3 };
  static constexpr int32_t DEFAULT_CHECK_FREQUENCY = 10000;

  tXQMem_HeapI* m_pHeap;
  tXQMem_Block* m_pStart;
  tXQMem_Block* m_pEnd;
  tXQMem_Block* m_pCheckedClaim;
  tCheckType m_CheckedType;
  int32_t m_CheckedNum;
  tXQMem_Block* m_pLastFragClaim;
  tXQMem_Block* m_pFirstClaim;
  int32_t m_CurClaimNum;
  int32_t m_StopOnClaimNum;
  int32_t m_CurReallocNum;
  int32_t m_StopOnReallocNum;
  int32_t m_CurReleaseNum;
  int32_t m_StopOnReleaseNum;
  int32_t m_StopOnClaimSize;
  tXQMem_Flags m_Flags;
  tXQMem_Flags m_EmptyFlags;
  int32_t m_NumFreeBlocks;
  int32_t m_CheckFrequency;
  int32_t m_CheckCounter;
  int32_t m_ClaimedInclusive;
  int32_t m_ClaimedUser;
  int32_t m_ClaimedBlocks;
  const char* m_pMemTypeName;
  // True for a type whose blocks tile one range, from m_pStart to m_pEnd
  // (Normal memory): its address test is that range, which the block checks
  // then make inline.
  bool m_bContiguous;

  // The type's address test (CheckAddress), without the virtual call for a
  // contiguous type.
  bool HoldsAddress(const void* p) const {
    if (!m_bContiguous) return CheckAddress(p);
    return m_pStart && p >= static_cast<const void*>(m_pStart) && p <= static_cast<const void*>(m_pEnd);
  }

  // Memory types live inside the arenas (block headers name them by offset);
  // each registers itself so that a damaged header can never lead to a
  // memory type that does not exist.
  explicit tXQMem_MemType(const char* pName);
  virtual ~tXQMem_MemType();
  tXQMem_MemType(const tXQMem_MemType&) = delete;
  tXQMem_MemType& operator=(const tXQMem_MemType&) = delete;

  virtual tXQMem_Block* Claim(int32_t Size, int32_t MemType, int32_t Align, int32_t Bank, int32_t ID,
                              const char* pName, uint8_t* pCopy, int32_t CopyBytes) = 0;
  virtual void Release(tXQMem_Block* pBlock) = 0;
  virtual bool CheckAddress(const void* pAddress) const;
  virtual int32_t LargestBlock(int32_t Alignment, int32_t Bank);
  virtual int32_t AmountFree(bool AllInclusive) const;
  virtual tXQMem_Block* Resize(tXQMem_Block* pBlock, int32_t Bytes);
  virtual tXQMem_Block* Realloc(tXQMem_Block* pBlock, int32_t Bytes, int32_t MemType, int32_t Alignment,
                                int32_t Bank, int32_t ID, const char* pName);
  virtual bool CheckMemTypeData(bool Thorough);
  virtual void SetDebugVars(tXQMem_Heap::tDebugVarsPerType& Vars);
  virtual int32_t FreeMem() const;
  // The largest claim this type could ever hold (counts above it are refused).
  virtual int64_t RangeSize() const;

  tXQMem_Block* StartClaim(int32_t Bytes, int32_t MemType, int32_t Alignment, int32_t Bank, int32_t ID,
                           const char* pName, uint8_t* pCopy, int32_t CopyBytes);
  void StartRelease(tXQMem_Block* pBlock);
  void UpdateCheckCount() { ++m_CheckCounter; }
  bool NeedToCheck() const {
    if (!(m_Flags.m_Value & tXQMem_Flags::AUTO_CHECK)) return false;
    return !(m_Flags.m_Value & tXQMem_Flags::LAZY_CHECKS) || m_CheckCounter > m_CheckFrequency;
  }
  // RangeSize of a contiguous type (Normal memory), without the virtual call.
  int64_t ContiguousRangeSize() const {
    return m_pStart ? reinterpret_cast<const uint8_t*>(m_pEnd) - reinterpret_cast<const uint8_t*>(m_pStart) : 0;
  }
  bool CheckIntegrity(bool Thorough);
  // Appends the last-valid message; returns the end of the text written.
  char* LastValidErrorMsg(char* pC, const char* pEnd);
  void PrintBreakDown(bool UnMarkedOnly);
  bool CheckForFragmentation();
  tXQMem_Flags GetFlags() const { return m_Flags; }

  // The size tree of the type's claimed blocks (and unmarked ones only, when
  // asked) under the root that tTreeSize::Init made; returns the root.
  tTreeSize* CalcTreeBreakdown(bool UnMarkedOnly);
  // One entry of the claim-list dump: the claims of one name and identifier.
  struct tTotaliser {
    const tXQMem_Descriptor* m_pDesc;
    int32_t m_Total;  // block bytes
    int32_t m_Num;    // claims
  };
  // Prints the claims gathered by name and identifier, as CSV lines, through
  // the debug output.
  void DumpClaimList(bool UnMarkedOnly);
  // The heap display: takes over the screen and input user 0 until START.
  void Debug();
  // The display's parts: the whole range in the overview bar, one block's
  // text box (returns the rectangle it covers: left, top, right, bottom) and
  // the options panel.
  void DrawOverview(uintptr_t End, float BarLeft, float BarWidth, float BarTop, float BarBot);
  const float* DrawText(const tXQMem_Block* pBlock, float X, float Y);
  void DisplayOptions();

  // Sets the features of this type (f = Features AND Modify, others kept);
  // returns the previous empty-block flag word.
  uint32_t SetDebugFeatures(uint32_t Features, uint32_t Modify);
  // Takes a block out of the claim-order list.
  void FragRelease(tXQMem_Block* pBlock);
  // The totals, claimed count, last-checked block and budget of a release.
  void ReleaseBookkeeping(tXQMem_Block* pBlock);
  // Budget, claim-order list and StartRelease: a block's whole release.
  void FullRelease(tXQMem_Block* pBlock);
  // Records an operation after which the type was known to be intact.
  void SetLastChecked(tCheckType Type, int32_t Num, tXQMem_Block* pBlock);

  // True when p is the address of a live memory type.
  static bool IsMemType(const void* p);

 protected:
  // Builds and raises the overwrite report for an invalid block.
  void ReportOverwrite(const tXQMem_Block* pBlock, const tXQMem_Block* pLastValid);
};

// The fast pointers: per size class k (blocks of at least 16 << k bytes) a
// bottom-up pointer F[k] (entries 0-25) and a top-down pointer T[k] (26-51).
// Invariants: every pointer is a free block or the end block; no free block
// below F[k] reaches class k, F[k] <= F[k+1] and F[0] is the lowest free
// block; no free block above T[k] (the end block aside) reaches class k,
// T[k] >= T[k+1] and T[0] is the highest free block or the end block.
//
// The pointers are kept for finer classes, four to each class (blocks of at
// least 16, 20, 24 and 28 << k bytes), with the same invariants: the finer
// pointer of each class's first quarter is that class's fast pointer
// (GetBlock).  A search starts at the finer class of its size, so that it
// does not walk the free blocks of its class that are too small for it.
//
// Beside the pointers, a region index: the range is cut into regions of a
// power of two bytes (1 KiB at least), and each region keeps the lowest free
// block whose header lies in it and a bound on the finer classes of its free
// blocks.  A bottom-up search passes over every region whose bound says that
// nothing in it is large enough, instead of visiting the small free blocks
// there one by one; it still chooses the block a full walk would choose.  A
// release finds its free-list neighbours from its region.  The index of up
// to MAX_REGIONS regions lives in the object; a heap over a larger range
// keeps one of up to MAX_LARGE_REGIONS regions between the heap object and
// its first block (LargeIndexRegions, LargeIndexBytes), so that its regions
// stay small enough to hold few free blocks each.
class tXQMem_FastPtrs {
 public:
  tXQMem_FastPtrs() = default;
  // The region index points into the object itself (or beside its heap):
  // a copy would point into the original.
  tXQMem_FastPtrs(const tXQMem_FastPtrs&) = delete;
  tXQMem_FastPtrs& operator=(const tXQMem_FastPtrs&) = delete;

  static constexpr int32_t NUM_CLASSES = 26;
  static constexpr int32_t NUM_PTRS = 52;
  static constexpr int32_t FINE_PER_CLASS = 4;
  static constexpr int32_t FINE_STEP = 16 / FINE_PER_CLASS;  // in units of 1 << k bytes
  static constexpr int32_t NUM_FINE = NUM_CLASSES * FINE_PER_CLASS;

  // Lays the pointers and the region index out for the blocks from pFirst to
  // the end block pLast; pLargeIndex, when given, holds LargeIndexBytes of
  // LargeRegions (LargeIndexRegions of the range), else the index in the
  // object serves.
  void Initialise(tXQMem_Block* pFirst, tXQMem_Block* pLast, uint8_t* pLargeIndex = nullptr,
                  int32_t LargeRegions = 0);
  // The largest class a block of Size bytes reaches (25 at most), -1 below
  // 16 bytes: one bit scan, no loop.
  static int32_t ClassOf(int64_t Size) {
    if (Size < 16) return -1;
    const int32_t k = 59 - __builtin_clzll(static_cast<uint64_t>(Size));
    return k < NUM_CLASSES - 1 ? k : NUM_CLASSES - 1;
  }
  // The largest finer class a block of Size bytes reaches, -1 below 16 bytes:
  // the class is the top bit's position, the step inside it the two bits
  // below the top one; sizes beyond the last class take its last step.
  static int32_t FineOf(int64_t Size) {
    static_assert(FINE_PER_CLASS == 4, "two bits of step");
    if (Size < 16) return -1;
    const int32_t Top = 63 - __builtin_clzll(static_cast<uint64_t>(Size));
    const int32_t Fine =
        (Top - 4) * FINE_PER_CLASS + static_cast<int32_t>((static_cast<uint64_t>(Size) >> (Top - 2)) & 3);
    return Fine < NUM_FINE ? Fine : NUM_FINE - 1;
  }
  // The smallest size of a finer class (0 to NUM_FINE - 1).
  static int64_t FineSize(int32_t Fine) {
    const uint32_t f = static_cast<uint32_t>(Fine);
    return int64_t(16 + FINE_STEP * (f % FINE_PER_CLASS)) << (f / FINE_PER_CLASS);
  }
  // The handle of the largest class that Size reaches (0 below 32 bytes);
  // top-down handles are offset by 26.
  int32_t GetStartHandle(int64_t Size, bool Forwards) const {
    const int32_t k = ClassOf(Size);
    return (k < 0 ? 0 : k) + (Forwards ? 0 : NUM_CLASSES);
  }
  // The fast pointer of a handle (0-25 bottom-up, 26-51 top-down).
  tXQMem_Block* GetBlock(int32_t Handle) const {
    return Handle < NUM_CLASSES ? m_pFine[0][Handle * FINE_PER_CLASS]
                                : m_pFine[1][(Handle - NUM_CLASSES) * FINE_PER_CLASS];
  }
  static int64_t GetSize(int32_t Handle) { return int64_t(16) << (Handle % NUM_CLASSES); }
  // Where a search for blocks of at least Size bytes starts: the pointer of
  // the largest finer class that Size reaches, in the search's direction.
  int32_t GetStartFine(int64_t Size) const {
    const int32_t Fine = FineOf(Size);
    return Fine < 0 ? 0 : Fine;
  }
  tXQMem_Block* GetFineBlock(bool Forwards, int32_t Fine) const { return m_pFine[Forwards ? 0 : 1][Fine]; }
  // A search passed free block p: exact pointers for the classes it reaches.
  // Handles from 2 * NUM_CLASSES on mean every class has been passed.
  int32_t UpdateClaim(int32_t Handle, tXQMem_Block* p);
  // The same on the claim's search path, by finer class (NUM_FINE once every
  // class has been passed), with the smallest size of that class and the
  // block's size at hand.  Most blocks a search passes reach no further class.
  void Passed(int32_t& rFine, int64_t& rFineSize, bool bForwards, tXQMem_Block* p, int64_t Size) {
    if (Size >= rFineSize) {
      rFine = PassedClasses(rFine, bForwards, p, Size);
      rFineSize = rFine < NUM_FINE ? FineSize(rFine) : INT64_MAX;
    }
  }
  // Free block p of Size bytes was claimed; pLeading (at p) and pTrailing are
  // what stays free of it; pPrevFree and pNextFree were p's free neighbours.
  void LastUpdateClaim(tXQMem_Block* p, int64_t Size, tXQMem_Block* pLeading, tXQMem_Block* pTrailing,
                       tXQMem_Block* pPrevFree, tXQMem_Block* pNextFree);
  // q is a new free block (after a release); pAbsorbed, when set, was a free
  // block merged into it.
  void UpdateRelease(tXQMem_Block* q, tXQMem_Block* pAbsorbed);
  // A resize absorbed free block pAbsorbed (with free neighbours pPrevFree,
  // pNextFree) and/or split off free block pFreeBlock.
  void UpdateResize(tXQMem_Block* pAbsorbed, tXQMem_Block* pPrevFree, tXQMem_Block* pNextFree,
                    tXQMem_Block* pFreeBlock);
  // The lowest free block above pBlock (the end block at worst).
  tXQMem_Block* GetClosestFreeBlock(const tXQMem_Block* pBlock) const;
  bool Check(tXQMem_NormMem* pNormMem);

  // --- The region index ---
  static constexpr int32_t MAX_REGIONS = 4096;  // in the object; a multiple of 8
  static constexpr int32_t MAX_LARGE_REGIONS = 65536;  // a multiple of 8
  static constexpr int32_t MIN_REGION_SHIFT = 10;  // regions of 1 KiB at least
  // The regions of an index kept beside the object for a range of Range
  // bytes; 0 when the index in the object has regions of the least size.
  static int32_t LargeIndexRegions(uint64_t Range);
  // The bytes such an index takes: a multiple of 64 KiB, so that the first
  // block keeps its place modulo 64 KiB and aligned claims cut the range as
  // they would without the index.
  static uint64_t LargeIndexBytes(int32_t Regions) {
    return (static_cast<uint64_t>(Regions) * 5 + 0xFFFF) & ~uint64_t(0xFFFF);
  }
  int32_t GetNumRegions() const { return m_NumRegions; }
  // The region of the block at arena offset Off (inside the range).
  int32_t RegionOf(uint32_t Off) const { return static_cast<int32_t>((Off - m_RegionBase) >> m_RegionShift); }
  // The arena offset of the start of region r (which may lie past 4 GiB).
  uint64_t RegionStart(int32_t r) const { return m_RegionBase + (static_cast<uint64_t>(r) << m_RegionShift); }
  // The arena offset of the lowest free block of region r, 0 when it has none.
  uint32_t GetRegionFirst(int32_t r) const { return m_RegionFirst[r]; }
  // One more than the largest finer class region r's free blocks may reach.
  int32_t GetRegionBound(int32_t r) const { return m_RegionBound[r]; }
  // The first region from r on whose free blocks may reach finer class Fine
  // (GetNumRegions() when there is none).
  int32_t FindRegion(int32_t r, int32_t Fine) const;
  // A walk met every free block of region r, the largest of finer class
  // MaxFine: the bound becomes exact.
  void RegionWalked(int32_t r, int32_t MaxFine) { m_RegionBound[r] = static_cast<uint8_t>(MaxFine + 1); }

 private:
  // p reaches finer class Fine: moves the pointers it passed and answers the
  // first finer class p does not reach (NUM_FINE when it reaches them all).
  int32_t PassedClasses(int32_t Fine, bool bForwards, tXQMem_Block* p, int64_t Size);
  // Every pointer at pOld moves to pNew (the bottom-up ones to pNewForwards).
  void Replace(const tXQMem_Block* pOld, tXQMem_Block* pNewForwards, tXQMem_Block* pNewBackwards);
  // q, of finer class Fine, is a new or larger free block.
  void BlockNowFree(tXQMem_Block* q, int32_t Fine);
  // Free block q (of finer class Fine) is new or larger / free block p (whose next
  // free block is pNextFree) is no longer free.
  void RegionAdd(const tXQMem_Block* q, int32_t Fine);
  void RegionRemove(const tXQMem_Block* p, const tXQMem_Block* pNextFree);
  bool CheckRegions(tXQMem_NormMem* pNormMem);
  tXQMem_Block* m_pEndBlock;
  // The finer pointers: [0] bottom-up, ascending; [1] top-down, descending.
  tXQMem_Block* m_pFine[2][NUM_FINE];
  // The regions start at the start block's offset.
  uint32_t m_RegionBase;
  int32_t m_RegionShift;
  int32_t m_NumRegions;
  // Per region: the lowest free block (arena offset, 0 for none), and one
  // more than the largest finer class of its free blocks or more (0 exactly
  // when it holds none).  A bound only grows until a walk or the last
  // release of the region makes it exact again.
  uint32_t* m_RegionFirst;
  // Read eight at a time: the entries past the last region stay 0.
  uint8_t* m_RegionBound;
  // The index of a range of up to MAX_REGIONS regions.
  uint32_t m_InlineFirst[MAX_REGIONS];
  alignas(8) uint8_t m_InlineBound[MAX_REGIONS];
};

class tXQMem_NormMem : public tXQMem_MemType {
 public:
  static constexpr int32_t MINIMUM_SPLIT = 44;  // M = E + 0 + m_MinimumFreeSpace

  tXQMem_FastPtrs m_FastPtrs;
  uint8_t* m_pClearStart;
  uint8_t* m_pClearEnd;
  uint8_t* m_pClearGapStart;
  uint8_t* m_pClearGapEnd;
  int32_t m_InclusiveFree;

  tXQMem_NormMem();

  // Lays out a fresh Normal memory over [pStart, pEnd): the start block at
  // pStart, the end block (an empty header) at pEnd - 28.  pLargeIndex: the
  // region index of LargeRegions regions of a large range (see
  // tXQMem_FastPtrs::LargeIndexRegions), or null.
  void Initialise(uint8_t* pStart, uint8_t* pEnd, uint8_t* pLargeIndex = nullptr, int32_t LargeRegions = 0);

  tXQMem_Block* Claim(int32_t Bytes, int32_t MemType, int32_t Alignment, int32_t Bank, int32_t ID,
                      const char* pName, uint8_t* pCopy, int32_t CopyBytes) override;
  void Release(tXQMem_Block* pBlock) override { DoRelease(pBlock, true); }
  bool CheckAddress(const void* pAddress) const override;
  int32_t LargestBlock(int32_t Alignment, int32_t Bank) override;
  int32_t AmountFree(bool AllInclusive) const override;
  tXQMem_Block* Resize(tXQMem_Block* pBlock, int32_t Bytes) override;
  tXQMem_Block* Realloc(tXQMem_Block* pBlock, int32_t Bytes, int32_t MemType, int32_t Alignment, int32_t Bank,
                        int32_t ID, const char* pName) override;
  bool CheckMemTypeData(bool Thorough) override;
  void SetDebugVars(tXQMem_Heap::tDebugVarsPerType& Vars) override;
  int32_t FreeMem() const override { return m_InclusiveFree; }
  int64_t RangeSize() const override;

  void DoRelease(tXQMem_Block* pBlock, bool ClearNow);
  // Nothing is pending outside an in-place reallocation: the common case
  // costs one test.
  void RemoveClearArea(uint8_t* pStart, uint8_t* pEnd) {
    if (m_pClearStart) RemovePendingClearArea(pStart, pEnd);
  }

  // True when a block-aligned pointer lies between the start and end blocks.
  bool IsBlockAddress(const void* p) const {
    return (reinterpret_cast<uintptr_t>(p) & 3) == 0 && p >= static_cast<const void*>(m_pStart) &&
           p <= static_cast<const void*>(m_pEnd) && m_pStart;
  }
  // Builds and raises the report of a bad free-list pointer.
  void ReportFreeListOverwrite(const tXQMem_Block* pBlock, const uint32_t* pField, bool Forwards);

 private:
  void FillPendingClearArea();
  void RemovePendingClearArea(uint8_t* pStart, uint8_t* pEnd);
  // The search of a claim from free block p (where the search of finer
  // class Fine starts): the first block that fits, in the search's
  // direction, with the padding it takes and its size; null when none fits or
  // the free list is damaged (reported).
  tXQMem_Block* FindFree(tXQMem_Block* p, int32_t Fine, bool bTopDown, int64_t H, int64_t Need, uint64_t Align,
                         int64_t* pPad, int64_t* pSize);
};

class tXQMem_SlowMem : public tXQMem_MemType {
 public:
  tXQMem_SlowMem() : tXQMem_MemType("Slow") {}
  tXQMem_Block* Claim(int32_t, int32_t, int32_t, int32_t, int32_t, const char*, uint8_t*, int32_t) override {
    return nullptr;
  }
  void Release(tXQMem_Block*) override {}
};

class tXQMem_ByPassMem : public tXQMem_MemType {
 public:
  tXQMem_ByPassMem() : tXQMem_MemType("ByPass") {}
  tXQMem_Block* Claim(int32_t Size, int32_t MemType, int32_t Align, int32_t Bank, int32_t ID, const char* pName,
                      uint8_t* pCopy, int32_t CopyBytes) override;
  void Release(tXQMem_Block* pBlock) override;
  tXQMem_Block* Realloc(tXQMem_Block* pBlock, int32_t Bytes, int32_t MemType, int32_t Alignment, int32_t Bank,
                        int32_t ID, const char* pName) override;

  // The console layer's part: memory outside the heaps.  This console has none.
  tXQMem_Block* DoClaim(int32_t Size, int32_t HeaderSize, int32_t Alignment, int32_t Bank, uint8_t** ppData,
                        uint8_t** ppEnd);
  void DoRelease(tXQMem_Block* pBlock);
};

// ---------------------------------------------------------------------------
// The heap implementation
// ---------------------------------------------------------------------------
class tXQMem_HeapI : public tXQMem_Heap {
 public:
  // Builds the heap at the start of its range of Size bytes (object included);
  // HeapNumber is the number its warnings name.
  tXQMem_HeapI(tXQMem_Heap* pParent, int32_t Size, int32_t HeapNumber = 0);

  typedef ::tXQMem_Flags tXQMem_Flags;
  typedef ::tXQMem_Block tXQMem_Block;
  typedef ::tXQMem_MemType tXQMem_MemType;

  static constexpr uint32_t m_PreCookie = 0xC0081E00;
  static constexpr uint32_t m_PostCookie = 0xC0081EFF;
  static constexpr int32_t m_MinimumFreeSpace = 16;
  static constexpr uint32_t m_ClearReleasedMemoryValue = 0xF8EEF8EE;
  static constexpr int32_t m_MinimumAlignment = 2;

  // The heap address test: inside the arenas.
  static bool CheckGlobalAddress(const void* pAddress) { return XQMem_CanRead(pAddress, 1); }

  // The last validity error (per thread: checks of different threads never
  // mix their reports).
  static void SetValidError(const char* pMessage);
  static const char* GetValidError();
  static void SetMemoryOverwrite(const void* pAddress);
  static void* GetMemoryOverwrite();

  // Budgets: a stack of 32 entries; the top entry's budget takes the data
  // size of every claim whose block has a descriptor.  Identifiers 0-63;
  // other identifiers count as no budget.
  class tBudget {
   public:
    static constexpr int32_t STACK_SIZE = 32;
    static constexpr int32_t NUM_BUDGETS = 64;
    static constexpr uint8_t NO_BUDGET = 0xFF;
    struct tEntry {
      uint8_t m_BudgetID;
      uint16_t m_SubID;
      const char* m_pDesc;
    };
    struct tStack {
      tEntry m_EntryStack[STACK_SIZE];
      int32_t m_StackPosition;  // -1 when empty; past the stack after an overflow
    };

    static void PushBudget(uint8_t BudgetID, uint16_t SubID, const char* pDesc);
    static void PopBudget();
    static void SetBudgetID(uint8_t ID, const char* pName, int32_t Limit);
    static int32_t GetBudgetUse(uint8_t ID);
    // Moves a budget's use by Delta bytes (a block resized in place).
    static void AdjustUse(uint8_t ID, int32_t Delta);
    static const char* GetBudgetName(uint8_t ID);
    // Descriptor set-up: the top entry's budget (or none) for DataSize bytes.
    static void SetUpDescriptor(tXQMem_Descriptor* pDesc, int32_t DataSize);
    // Takes a block's data size off its budget.
    static void ClearDescriptor(tXQMem_Block* pBlock);
    static int32_t GetStackPosition();
  };

  // Walks a heap's blocks: Normal memory from its start block to its end
  // block, then the ByPass list.
  class tXQMem_Iterator {
   public:
    explicit tXQMem_Iterator(tXQMem_HeapI* pHeap);
    tXQMem_Iterator(tXQMem_NormMem* pNormMem, tXQMem_ByPassMem* pByPassMem)
        : m_pCurrent(pNormMem->m_pStart), m_pNormMem(pNormMem), m_pByPassMem(pByPassMem) {}
    tXQMem_Block* GetAndProgress();
    bool End() const { return m_pCurrent == nullptr; }

   private:
    tXQMem_Block* m_pCurrent;
    tXQMem_NormMem* m_pNormMem;
    tXQMem_ByPassMem* m_pByPassMem;
  };

  // The small-block allocator of the release build: 32 KiB pages of 4- or
  // 8-byte blocks in front of the heaps.  Page headers keep the console's 28
  // bytes by holding 32-bit offsets from the arena base.
  class tSmallAllocatorCollection;
  class tSmallAllocator {
   public:
    static constexpr uint32_t PAGE_SIZE = 0x8000;
    static constexpr uint32_t CHECK_ID = 0xFA87FA87;
    static constexpr uint32_t HEADER_SIZE = 28;

    uint32_t m_CheckID;
    uint32_t m_ppThis;       // offset of the collection's table entry for this page
    uint32_t m_pCollection;  // offset of the owning collection
    uint32_t m_pFirstBlock;  // offset of the first block
    uint32_t m_pLastBlock;   // offset of the end marker
    uint32_t m_pFirstFree;   // offset of the first free run (the end marker when full)
    int8_t m_BlockSize;
    int8_t m_Padding;
    int16_t m_BlocksUsed;

    // Claims and sets up a page in Slot; returns its block count (end marker
    // included), or 0 when the page cannot be claimed.
    static int32_t Create(uint32_t* pSlot, int32_t BlockSize, tSmallAllocatorCollection* pCollection);
    // The page that handed out pAddress, or null.
    static tSmallAllocator* GetSmallAllocator(const void* pAddress);
    // Gives a block back; an address that is not a handed-out block is ignored.
    void Release(void* pAddress);
    void* Claim();
    int32_t GetBlockSize() const { return m_BlockSize; }

   private:
    uint8_t* Block(uint32_t Index) const;
    uint32_t IndexOf(const uint8_t* p) const;
  };
  static_assert(sizeof(tSmallAllocator) == 28);

  class tSmallAllocatorCollection {
   public:
    static constexpr int32_t NUM_ALLOCATORS = 64;

    int16_t m_CurAllocator;
    int16_t m_NumAllocators;
    int8_t m_BlockSize;
    int8_t m_Padding;
    int16_t m_BlocksPerAllocator;
    uint32_t* m_ppAllocators;  // 64 page offsets, claimed in the arenas

    // Builds both collections (release build, once heap 0 exists).
    static void Initialise(tXQMem_HeapI* pHeap);
    void* Claim();
    // Entry 0: blocks of 4 bytes, entry 1: blocks of 8 bytes.
    static tSmallAllocatorCollection* m_spCollections[2];
  };

  // The eight low-memory warnings for a heap of HeapNum with Free and Claimed
  // bytes of Normal memory (development build).
  static void LowMemoryWarnings(int32_t HeapNum, int32_t Free, int32_t Claimed);
  // The memory type a flag word selects.
  tXQMem_MemType* GetMemType(int32_t Type);
  tXQMem_MemType* NextMemType(tXQMem_MemType* pType);
  // The header of a data address, or null.
  tXQMem_Block* GetBlock(void* pAddress);
  // The same for a caller that holds the heap mutex.
  tXQMem_Block* FindBlock(void* pAddress);

  void* Claim(int32_t Bytes, int32_t MemType, int32_t ID, const char* pName) override;
  void Release(void* pAddress) override;
#if ORBIAN_RELEASE_BUILD
  void DeleteRelease(void* pAddress) override;
#else
  void DeleteRelease(void* pAddress, bool Array) override;
#endif
  void* Realloc(void* pAddress, int32_t Bytes, int32_t MemType, int32_t ID, const char* pName) override;
  void PrintBreakDown(bool UnMarkedOnly, uint32_t Unused) override;
  void Debug() override;
  void Mark(bool Mark) override;
  void Mark(void* pAddress, bool Mark) override;
  int32_t LargestBlock(int32_t Type) override;
  void SetConstant(void* pAddress, bool Constant) override;
  int32_t UsedMem(int32_t Type, bool AllInclusive) override;
  int32_t FreeMem(int32_t Type) override;
  int32_t NumBlocks(int32_t Type, bool Claimed) override;
  void Lock(bool Lock, bool MarkedOnly) override;
  bool CheckIntegrity(bool Thorough, int32_t Type) override;
  bool CheckForFragmentation(int32_t Type) override;
  bool IsValid(void* pAddress) override;
  int32_t GetSize(void* pAddress) override;
  uint32_t SetDebugFeatures(uint32_t Features, uint32_t Modify, int32_t MemType) override;
  tXQMem_HeapI* GetImpl() override { return this; }
  int32_t AmountFree(int32_t Type, bool AllInclusive) override;
  void SetCurClaimNum(int32_t Value, int32_t Type) override;
  void SetCurReleaseNum(int32_t Value, int32_t Type) override;
  int32_t StopOnClaimNum(int32_t Value, int32_t Type) override;
  int32_t StopOnReleaseNum(int32_t Value, int32_t Type) override;
  tXQMem_TreeSize* CalcTreeBreakdown(bool UnMarkedOnly) override;
  void DumpClaimList(bool UnMarkedOnly) override;
  bool CheckAddress(const void* pAddress) override;
  void PushBudget(uint8_t BudgetID, uint16_t SubID, const char* pDesc) override;
  void PopBudget() override;
  void SetBudgetID(uint8_t ID, const char* pName, int32_t Limit) override;
  int32_t GetBudgetUse(uint8_t ID) override;

  // The one mutex of all heaps (recursive for its owner).
  static void LockHeaps();
  static void UnlockHeaps();

  tXQMem_SlowMem m_SlowMem;
  tXQMem_ByPassMem m_ByPassMem;
  tXQMem_NormMem m_NormMem;
  bool m_Lock;
  bool m_LockMarkedOnly;
  int32_t m_HeapNumber;  // the number its warnings name
};
