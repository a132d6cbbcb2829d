// The claim interface: routing by flag word to the heaps, the current heap of
// each thread, and the allocation forms.
#include "XQMem/XQMem.h"

#include "QFDebug/QFDebug.h"
#include "XQMem/Shared/XQMemHeap.h"

tXQMem_Heap* tXQMem::m_pGlobalHeap_DoNotUseInCode = nullptr;

tQFThreadVar<int32_t>& tXQMem::m_HeapNum() {
  static tQFThreadVar<int32_t> s_HeapNum(0);
  return s_HeapNum;
}

namespace {
// Registered while the program starts, before any engine thread copies the
// initial block of thread variables.
[[maybe_unused]] const bool s_bHeapNumRegistered = (tXQMem::m_HeapNum(), true);

tXQMem_Heap* HeapByNumber(int32_t HeapNum) {
  tXQMem::GetGlobalHeap();
  if (HeapNum == 1) return tXQMem::GetArena1Heap();
#if ORBIAN_RELEASE_BUILD
  if (HeapNum == 3) return g_pAudioHeap_Area1;
#endif
  return g_pWIIGlobalHeap;
}

}  // namespace

tXQMem_Heap* tXQMem::GetHeap(int32_t Type) {
  // Bits 4-7 (XQMem_Heap): the heap number plus one, or 0 for the current heap.
  const int32_t n = (Type >> 4) & 0xF;
  if (n == 0) return GetGlobalHeap();
  return HeapByNumber(n - 1);
}

void tXQMem::SetCurrentHeap(int32_t HeapNum) { m_HeapNum() = HeapNum; }
int32_t tXQMem::GetCurrentHeap() { return m_HeapNum(); }

void* tXQMem::Claim(int32_t Bytes, int32_t Type, int32_t ID, const char* pName) {
  return GetHeap(Type)->Claim(Bytes, Type, ID, pName);
}

void* tXQMem::Realloc(void* pAddress, int32_t Bytes, int32_t MemType, int32_t ID, const char* pName) {
  return GetHeap(MemType)->Realloc(pAddress, Bytes, MemType, ID, pName);
}

void tXQMem::Release(void* pAddress) {
  if (pAddress) GetGlobalHeap()->Release(pAddress);
}

void tXQMem::DeleteRelease(void* pAddress, bool Array) {
  if (!pAddress) return;
#if ORBIAN_RELEASE_BUILD
  (void)Array;
  GetGlobalHeap()->DeleteRelease(pAddress);
#else
  GetGlobalHeap()->DeleteRelease(pAddress, Array);
#endif
}

int32_t tXQMem::GetSize(void* pAddress) { return pAddress ? GetGlobalHeap()->GetSize(pAddress) : 0; }

bool tXQMem::CheckAddress(const void* pAddress) {
  // Every address of the process's user space qualifies: the arenas, program
  // data, literals, stacks and the runtime's heap.  Null and the first 64 KiB
  // (small integers taken for pointers) do not.
#if defined(__x86_64__)
  constexpr uintptr_t USER_TOP = uintptr_t(1) << 47;
#elif UINTPTR_MAX > 0xFFFFFFFFu
  constexpr uintptr_t USER_TOP = uintptr_t(1) << 48;
#else
  constexpr uintptr_t USER_TOP = UINTPTR_MAX;
#endif
  const uintptr_t a = reinterpret_cast<uintptr_t>(pAddress);
  return a >= 0x10000 && a < USER_TOP;
}

bool tXQMem::CheckIntegrity(bool Thorough, int32_t Type) { return GetHeap(Type)->CheckIntegrity(Thorough, Type); }
int32_t tXQMem::UsedMem(int32_t Type, bool AllInclusive) { return GetHeap(Type)->UsedMem(Type, AllInclusive); }
int32_t tXQMem::FreeMem(int32_t Type) { return GetHeap(Type)->FreeMem(Type); }
int32_t tXQMem::AmountFree(int32_t Type, bool AllInclusive) { return GetHeap(Type)->AmountFree(Type, AllInclusive); }
void tXQMem::Lock(bool bLock, bool MarkedOnly) { GetGlobalHeap()->Lock(bLock, MarkedOnly); }
void tXQMem::Mark(bool bMark) { GetGlobalHeap()->Mark(bMark); }
void tXQMem::DumpClaimList(bool UnMarkedOnly) { GetGlobalHeap()->DumpClaimList(UnMarkedOnly); }
tXQMem_TreeSize* tXQMem::CalcTreeBreakdown(bool UnMarkedOnly) {
  return GetGlobalHeap()->CalcTreeBreakdown(UnMarkedOnly);
}
void tXQMem::Debug() { GetGlobalHeap()->Debug(); }

uint32_t tXQMem::SetDebugFeatures(uint32_t Features, uint32_t Modify, int32_t MemType) {
  return GetHeap(MemType)->SetDebugFeatures(Features, Modify, MemType);
}

// ---------------------------------------------------------------------------
// Allocation forms
// ---------------------------------------------------------------------------
namespace {

// size_t is 64 bits here: a count beyond a 32-bit long fails before rounding.
void* ClaimCount(size_t Bytes, uint32_t Type, int32_t ID, const char* pName) {
  if (Bytes > static_cast<size_t>(INT32_MAX)) return nullptr;
  return tXQMem::Claim(static_cast<int32_t>(Bytes), static_cast<int32_t>(Type), ID, pName);
}

}  // namespace

void* operator new(size_t Bytes, int32_t Type, int32_t ID, const char* pName) noexcept {
  return ClaimCount(Bytes, static_cast<uint32_t>(Type) | tXQMem_Flags::CLAIMED_NEW, ID, pName);
}

void* operator new[](size_t Bytes, int32_t Type, int32_t ID, const char* pName) noexcept {
  return ClaimCount(Bytes, static_cast<uint32_t>(Type) | tXQMem_Flags::CLAIMED_NEW_ARRAY, ID, pName);
}

void operator delete(void* p, int32_t, int32_t, const char*) noexcept { tXQMem::DeleteRelease(p, false); }
void operator delete[](void* p, int32_t, int32_t, const char*) noexcept { tXQMem::DeleteRelease(p, true); }

void* XQMem_PlainNew(size_t Bytes) noexcept {
  return ClaimCount(Bytes, static_cast<uint32_t>(XQMEM_PLAIN) | tXQMem_Flags::CLAIMED_NEW, -1, nullptr);
}

void* XQMem_PlainNewArray(size_t Bytes) noexcept {
  QFASSERT(Bytes < 0x40000000u, "Claiming more than 1Gb ???");
  return ClaimCount(Bytes, static_cast<uint32_t>(XQMEM_PLAIN) | tXQMem_Flags::CLAIMED_NEW_ARRAY, -1, nullptr);
}

void operator delete(void* p, tQFPlainNew) noexcept { tXQMem::DeleteRelease(p, false); }
void operator delete[](void* p, tQFPlainNew) noexcept { tXQMem::DeleteRelease(p, true); }
