/*
 * Builds memory types and whole heaps for tests inside one slice of arena memory, which is taken
 * on first use and kept until the process ends. The constructors place their objects at the start
 * of that slice with placement new and abort when the requested size does not fit. The destructors
 * therefore run the object's destructor by hand and free nothing. In an AddressSanitizer build
 * they also lift the poisoning, so that the next fixture can write to the same bytes.
 */
#include "Support/XQMemFixture.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "Platform/OS.h"
#include "XQMem/XQMem.h"

#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
#include <sanitizer/asan_interface.h>
#endif

uint8_t* NormalMemoryFixture::Slice() {
  static uint8_t* s_pSlice = [] {
    // Taken from the top of the second arena before any heap consumes it, or
    // else claimed from heap 0 (and kept for the whole run).
    uint8_t* pLo = static_cast<uint8_t*>(OSGetMEM2ArenaLo());
    uint8_t* pHi = static_cast<uint8_t*>(OSGetMEM2ArenaHi());
    if (pHi - pLo >= static_cast<ptrdiff_t>(2 * SLICE_SIZE)) {
      // Rounding down after the subtraction can only make the piece larger than SLICE_SIZE, never
      // smaller. Lowering the arena's top to it keeps later users of the arena out of the slice.
      uintptr_t Slice = (reinterpret_cast<uintptr_t>(pHi) - SLICE_SIZE) & ~uintptr_t(OS_ARENA_ALIGNMENT - 1);
      OSSetMEM2ArenaHi(reinterpret_cast<void*>(Slice));
      return reinterpret_cast<uint8_t*>(Slice);
    }
    void* p = tXQMem::Claim(static_cast<int32_t>(SLICE_SIZE), XQMEM_NORMAL | XQMem_Heap(0) | XQMem_Align(32 * 1024),
                            __LINE__, "NormalMemoryFixture");
    if (!p) {
      std::fprintf(stderr, "NormalMemoryFixture: no room for the test slice\n");
      std::abort();
    }
    return static_cast<uint8_t*>(p);
  }();
  return s_pSlice;
}

NormalMemoryFixture::NormalMemoryFixture(uint32_t RangeBytes, uint32_t Features, uint32_t StartOffset,
                                         bool bLargeIndex) {
  uint8_t* pSlice = Slice();
  static_assert(sizeof(tTypes) <= OBJECT_AREA);
  m_pTypes = new (pSlice) tTypes;
  // LargeRegions can be 0 even with bLargeIndex; the range then follows the object area directly
  // and Initialise gets a null index. With no index and StartOffset 0, the default range runs from
  // byte 32768 to byte 1081344 of the slice.
  const int32_t LargeRegions = bLargeIndex ? tXQMem_FastPtrs::LargeIndexRegions(RangeBytes) : 0;
  uint8_t* const pLargeIndex = LargeRegions > 0 ? pSlice + OBJECT_AREA : nullptr;
  m_pRangeStart = pSlice + OBJECT_AREA + StartOffset +
                  (LargeRegions > 0 ? tXQMem_FastPtrs::LargeIndexBytes(LargeRegions) : 0);
  m_pRangeEnd = m_pRangeStart + RangeBytes;
  if (m_pRangeEnd > pSlice + SLICE_SIZE) std::abort();
  for (tXQMem_MemType* pType : {static_cast<tXQMem_MemType*>(&Norm()), static_cast<tXQMem_MemType*>(&ByPass()),
                                static_cast<tXQMem_MemType*>(&Slow())})
    pType->SetDebugFeatures(Features, 0x7FF);
  Norm().Initialise(m_pRangeStart, m_pRangeEnd, pLargeIndex, LargeRegions);
}

NormalMemoryFixture::~NormalMemoryFixture() {
  m_pTypes->~tTypes();
#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
  ASAN_UNPOISON_MEMORY_REGION(m_pRangeStart, static_cast<size_t>(m_pRangeEnd - m_pRangeStart));
#endif
}

// Bytes of 100 stays 100, 101 becomes 104 and 0 becomes 4. Negative counts and those above
// 0x7FFFFFF8 go on unchanged, and the upper bound also keeps Bytes + 3 from overflowing.
tXQMem_Block* NormalMemoryFixture::Claim(int32_t Bytes, int32_t MemType, int32_t Align, int32_t ID) {
  // As the heap does: 0 counts as 1, counts reach Normal memory rounded to 4.
  if (Bytes >= 0 && Bytes <= 0x7FFFFFF8) Bytes = Bytes == 0 ? 4 : (Bytes + 3) & ~3;
  return Norm().StartClaim(Bytes, MemType, Align, 0, ID, CLAIM_NAME, nullptr, 0);
}

namespace {

// Runs Access over [p, p + Bytes) with the bytes unpoisoned, then poisons again
// those that were poisoned.
template <typename F>
void WithUnpoisoned(const void* p, size_t Bytes, F Access) {
#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
  // The state of each byte has to be noted first, because unpoisoning the whole range wipes it
  // out.
  std::vector<bool> Poisoned(Bytes);
  const char* c = static_cast<const char*>(p);
  for (size_t i = 0; i < Bytes; ++i) Poisoned[i] = __asan_address_is_poisoned(c + i) != 0;
  ASAN_UNPOISON_MEMORY_REGION(p, Bytes);
  Access();
  for (size_t i = 0; i < Bytes; ++i)
    if (Poisoned[i]) ASAN_POISON_MEMORY_REGION(c + i, 1);
#else
  (void)p;
  (void)Bytes;
  Access();
#endif
}

}  // namespace

void NormalMemoryFixture::Peek(const void* p, void* pOut, size_t Bytes) {
  // The copy must run inside the callback, since only there may the sanitizer build touch the
  // bytes at p.
  WithUnpoisoned(p, Bytes, [&] { std::memcpy(pOut, p, Bytes); });
}

void NormalMemoryFixture::Poke(void* p, const void* pIn, size_t Bytes) {
  WithUnpoisoned(p, Bytes, [&] { std::memcpy(p, pIn, Bytes); });
}

TestHeapFixture::TestHeapFixture(uint32_t Size, int32_t HeapNumber) : m_Size(Size) {
  if (Size > NormalMemoryFixture::SLICE_SIZE) std::abort();
  m_pHeap = new (NormalMemoryFixture::Slice()) tXQMem_HeapI(nullptr, static_cast<int32_t>(Size), HeapNumber);
  m_pHeap->SetDebugFeatures(EntryDebugFeatures(), 0x7FF, 0);
}

TestHeapFixture::~TestHeapFixture() {
  // The heap object sits at the start of its own memory, so its address is also where the m_Size
  // bytes begin.
  uint8_t* pStart = reinterpret_cast<uint8_t*>(m_pHeap);
  m_pHeap->tXQMem_HeapI::~tXQMem_HeapI();
#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
  ASAN_UNPOISON_MEMORY_REGION(pStart, m_Size);
#else
  (void)pStart;
#endif
}

uint32_t EntryDebugFeatures() { return ORBIAN_RELEASE_BUILD ? 0u : 0x5FCu; }

void UseEntryDebugFeatures() { tXQMem::SetDebugFeatures(EntryDebugFeatures(), 0x7FF, 0); }
