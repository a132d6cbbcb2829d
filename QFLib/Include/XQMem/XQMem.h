// The memory manager: every claim and release of the engine and the game.
//
// Claims carry a 32-bit flag word (Type) built from the names below: a
// memory type (XQMEM_NORMAL for almost every claim), optionally a heap
// (XQMem_Heap(n); without it the calling thread's current heap), an
// alignment (XQMem_Align(Bytes)), XQMEM_ZERO_FILL, XQMEM_TOP_DOWN and
// XQMEM_NO_LOCK.  A failed claim returns null; nothing throws.
//
//   void* p = tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, "MyFile.cpp");
//   tXQMem::Release(p);
//   void* pTable = tXQMem::Claim(Bytes, XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(32), __LINE__, "MyFile.cpp");
//
// Objects come from the flagged new forms and go back through the engine's
// release forms, never a plain delete:
//
//   tFoo* pFoo = new (XQMEM_NORMAL, __LINE__, "MyFile.cpp") tFoo(1, 2);
//   QFDelete(pFoo);                       // runs the (virtual) destructor
//   tBar* pBars = QFNewArray<tBar>(3, XQMEM_NORMAL, __LINE__, "MyFile.cpp");
//   QFDeleteArray(pBars);                 // runs 3 destructors
//   char* pBytes = new (XQMEM_NORMAL | XQMem_Heap(1), __LINE__, "MyFile.cpp") char[100];
//   QFDeleteArray(pBytes);
//
// Where the engine used a plain new, write new (QFPLAIN) T(...) (or
// XQMem_PlainNew / XQMem_PlainNewArray for raw bytes).  The plain global
// operator new and delete stay the C++ runtime's.
//
// On this host a claim of more than 4 bytes is at least 8-byte aligned, so
// that a claim can hold pointers; claims of up to 4 bytes are 4-byte aligned.
//
// The heap classes named below are the module's own: their layout (block
// headers, memory types, budgets) is private to XQMem's sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "XQMem/QFThreadVar.h"

// ---------------------------------------------------------------------------
// Claim flag words
// ---------------------------------------------------------------------------
// The memory type is the code in bits 24-26 and 31: ByPass when bits 31 and
// 24 are both set, else Slow when bits 31 and 25 are, else Normal.  Only
// Normal memory holds blocks on this console, so ByPass and Slow claims fail
// and fall over to Normal memory.  A code of 0 is served as Normal; the
// queries (CheckIntegrity, SetDebugFeatures...) take it as all three types.
constexpr int32_t XQMEM_NORMAL = INT32_MIN;  // 0x80000000
constexpr int32_t XQMEM_BYPASS = static_cast<int32_t>(0x81000000u);
constexpr int32_t XQMEM_SLOW = static_cast<int32_t>(0x82000000u);
constexpr int32_t XQMEM_PLAIN = static_cast<int32_t>(0x84000000u);  // plain new's code, served as Normal
constexpr int32_t XQMEM_TYPE_MASK = static_cast<int32_t>(0x87000000u);
// Claimed without taking the heap mutex (the caller already holds it).
constexpr int32_t XQMEM_NO_LOCK = 0x4000;
// The block's bytes start at zero.
constexpr int32_t XQMEM_ZERO_FILL = 0x100000;
// Placed at the top of the heap's free memory: for short-lived blocks, which
// then do not split the long-lived ones claimed from the bottom.
constexpr int32_t XQMEM_TOP_DOWN = 0x200000;

// Claims from heap HeapNum (0: the heap over the second arena; 1: the heap
// over the first arena; 3: the release build's audio heap), whatever the
// calling thread's current heap is.  Bits 4-7 hold HeapNum + 1; 0 there means
// the current heap.
constexpr int32_t XQMem_Heap(int32_t HeapNum) { return ((HeapNum + 1) & 0xF) << 4; }

// Aligns a claim to Bytes (a power of two; any other count is taken up to the
// next power of two).  Bits 8-12 hold the exponent; tXQMem::ALIGNMASK alone
// is the largest, 2^31.
constexpr int32_t XQMem_Align(int32_t Bytes) {
  int32_t Exponent = 0;
  while (Exponent < 31 && (int64_t(1) << Exponent) < Bytes) ++Exponent;
  return Exponent << 8;
}

// The words the heap decodes, pinned, so that a name never changes its bits.
static_assert(XQMEM_NORMAL == static_cast<int32_t>(0x80000000u));
static_assert(XQMEM_TYPE_MASK == static_cast<int32_t>(0x87000000u));
static_assert((XQMEM_NORMAL | XQMem_Align(16)) == static_cast<int32_t>(0x80000400u));
static_assert((XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Heap(1) | XQMem_Align(4)) == static_cast<int32_t>(0x80100220u));
static_assert(XQMem_Align(32 * 1024) == 0xF00 && XQMem_Align(1) == 0 && XQMem_Align(int32_t(1) << 30) == 0x1E00);

class tXQMem_Heap;
class tXQMem_HeapI;

// One node of a heap's size tree (tXQMem::CalcTreeBreakdown): the claims of
// Normal memory gathered by name, one node per distinct name prefix, with
// the claims of equal names and identifiers in one leaf.  The node keeps its
// own copy of the claim's name, identifier and budget string (the names are
// the heap's, kept for the whole run), so that the tree stays readable when
// the blocks it counted are released.  Nodes are claims of the current heap,
// named "&TS#" with identifier -2; the tree lives until the next breakdown.
struct tXQMem_TreeSize {
  int32_t m_ID;                  // the claim's identifier (its source line)
  const char* m_pName;           // the claim's name ("" for the root)
  const char* m_pBudgetString;   // the descriptor's budget string, or null
  int32_t m_Length;              // how many characters of the name this node covers
  int32_t m_Size;                // total block bytes below
  int32_t m_NumClaims;
  int32_t m_MaxClaimSize;        // the largest single block of a leaf; 0 in inner nodes
  tXQMem_TreeSize* m_pChild;     // first child (ascending character at m_Length)
  tXQMem_TreeSize* m_pNext;      // next sibling

  // The root of the last breakdown (null before the first).
  static tXQMem_TreeSize* m_pRoot;
  // Deletes the old tree and makes a new root (empty name, identifier 0,
  // length 0, size 0, one claim); false when the root could not be claimed.
  static bool Init();
  // Deletes a tree, its nodes released without recursion.
  static void DeleteTree(tXQMem_TreeSize* pRoot);
};

class tXQMem {
 public:
  enum : int32_t { ALIGNMASK = 0x00001F00 };  // the alignment exponent's bits (XQMem_Align)

  static void* Claim(int32_t Bytes, int32_t Type, int32_t ID, const char* pName);
  static void* Realloc(void* pAddress, int32_t Bytes, int32_t MemType, int32_t ID, const char* pName);
  static void Release(void* pAddress);
  static void DeleteRelease(void* pAddress, bool Array);
  // Usable bytes of a block; 0 for null or an address that is not a block.
  static int32_t GetSize(void* pAddress);
  // Whether an address could be one of the program's: the arenas, and any
  // other non-null address of the process above the first 64 KiB.  It
  // rejects wild pointers, not foreign ones.
  static bool CheckAddress(const void* pAddress);
  // Type: heap in bits 4-7, memory type in the top byte (code 0: all three).
  static bool CheckIntegrity(bool Thorough, int32_t Type);
  static int32_t UsedMem(int32_t Type, bool AllInclusive);
  static int32_t FreeMem(int32_t Type);
  static int32_t AmountFree(int32_t Type, bool AllInclusive);
  static void Lock(bool Lock, bool MarkedOnly);
  static void Mark(bool Mark);
  static void DumpClaimList(bool UnMarkedOnly);
  static tXQMem_TreeSize* CalcTreeBreakdown(bool UnMarkedOnly);
  static void Debug();
  static uint32_t SetDebugFeatures(uint32_t Features, uint32_t Modify, int32_t MemType);

  // The heap a flag word selects; the calling thread's current heap is only
  // read, never changed.
  static tXQMem_Heap* GetHeap(int32_t Type);
  // Creates the heaps on first use (from any thread); returns the current heap.
  static tXQMem_Heap* GetGlobalHeap();
  static tXQMem_Heap* GetArena1Heap();
  static void SetCurrentHeap(int32_t HeapNum);
  static int32_t GetCurrentHeap();

  static void Clear(void* pAddress, int32_t Bytes, int32_t Value);
  static void Copy(void* vdst, const void* vsrc, int32_t size);
  static int32_t Compare(const void* pBuf1, const void* pBuf2, int32_t Bytes);
  static int32_t CalcCRC(const unsigned char* pData, int32_t Bytes);

  // The calling thread's current heap number (built on first use, so that
  // static initialisers in any file may claim).
  static tQFThreadVar<int32_t>& m_HeapNum();
  static tXQMem_Heap* m_pGlobalHeap_DoNotUseInCode;
};

// Heap 0 (and, in the release build, heap 3, the audio heap).
extern tXQMem_HeapI* g_pWIIGlobalHeap;
#if ORBIAN_RELEASE_BUILD
extern tXQMem_HeapI* g_pAudioHeap_Area1;
#endif

// ---------------------------------------------------------------------------
// Allocation forms
// ---------------------------------------------------------------------------
// Claim with Type OR 0x8000 (new) or OR 0x10000 (new[]), the marks that let
// the heap check that a block goes back through the matching form; a count
// that does not fit a non-negative 32-bit long gives null, and no constructor
// runs.
void* operator new(size_t Bytes, int32_t Type, int32_t ID, const char* pName) noexcept;
void* operator new[](size_t Bytes, int32_t Type, int32_t ID, const char* pName) noexcept;
// Used only when a constructor throws.
void operator delete(void* p, int32_t Type, int32_t ID, const char* pName) noexcept;
void operator delete[](void* p, int32_t Type, int32_t ID, const char* pName) noexcept;

// The engine's plain forms: memory type XQMEM_PLAIN with the new or new[]
// mark, identifier -1, no name.
struct tQFPlainNew {};
inline constexpr tQFPlainNew QFPLAIN{};
void* XQMem_PlainNew(size_t Bytes) noexcept;
void* XQMem_PlainNewArray(size_t Bytes) noexcept;
inline void* operator new(size_t Bytes, tQFPlainNew) noexcept { return XQMem_PlainNew(Bytes); }
inline void* operator new[](size_t Bytes, tQFPlainNew) noexcept { return XQMem_PlainNewArray(Bytes); }
void operator delete(void* p, tQFPlainNew) noexcept;
void operator delete[](void* p, tQFPlainNew) noexcept;

// Destroys an object made by a flagged new and releases its block (the whole
// object's, through a virtual destructor when the class has one).
template <typename T>
void QFDelete(T* p) noexcept {
  if (!p) return;
  void* pBlock;
  if constexpr (std::is_polymorphic_v<T>)
    pBlock = dynamic_cast<void*>(p);
  else
    pBlock = static_cast<void*>(const_cast<std::remove_cv_t<T>*>(p));
  p->~T();
  tXQMem::DeleteRelease(pBlock, false);
}

// Arrays.  Elements with destructors sit behind a count kept in the block, so
// that the release gives back exactly the block the claim returned; arrays of
// trivially destructible elements are plain blocks (a flagged new[] of them
// can be released with QFDeleteArray too).
namespace XQMemDetail {
constexpr size_t ARRAY_HEADER = 8;
}

template <typename T>
T* QFNewArray(size_t Count, int32_t Type, int32_t ID, const char* pName) {
  static_assert(alignof(T) <= 8, "claims are 8-byte aligned");
  constexpr bool bTrivial = std::is_trivially_destructible_v<T>;
  constexpr size_t Header = bTrivial ? 0 : XQMemDetail::ARRAY_HEADER;
  if (Count > (static_cast<size_t>(INT32_MAX) - Header) / (sizeof(T) ? sizeof(T) : 1)) return nullptr;
  void* pBlock = operator new[](Header + Count * sizeof(T), Type, ID, pName);
  if (!pBlock) return nullptr;
  T* pFirst = reinterpret_cast<T*>(static_cast<unsigned char*>(pBlock) + Header);
  if constexpr (!bTrivial) *static_cast<size_t*>(pBlock) = Count;
  size_t Built = 0;
  try {
    for (; Built < Count; ++Built) ::new (static_cast<void*>(pFirst + Built)) T;
  } catch (...) {
    if constexpr (!bTrivial)
      while (Built) pFirst[--Built].~T();
    tXQMem::DeleteRelease(pBlock, true);
    throw;
  }
  return pFirst;
}

template <typename T>
void QFDeleteArray(T* p) noexcept {
  if (!p) return;
  if constexpr (std::is_trivially_destructible_v<T>) {
    tXQMem::DeleteRelease(const_cast<std::remove_cv_t<T>*>(p), true);
  } else {
    unsigned char* pBlock = reinterpret_cast<unsigned char*>(const_cast<std::remove_cv_t<T>*>(p)) -
                            XQMemDetail::ARRAY_HEADER;
    size_t Count = *reinterpret_cast<size_t*>(pBlock);
    while (Count) p[--Count].~T();
    tXQMem::DeleteRelease(pBlock, true);
  }
}
