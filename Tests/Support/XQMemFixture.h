// A Normal memory with its Slow and ByPass neighbours, placed inside the
// arenas as a heap places them: the memory-type objects first, the blocks
// after them.
//
//   NormalMemoryFixture Mem(64 * 1024, 0x5FC);
//   tXQMem_Block* p = Mem.Claim(100);
//   Mem.Release(p);
//
// Every fixture uses the same slice of the arenas (taken once per process),
// so only one may exist at a time.
#pragma once

#include <cstdint>

#include "XQMem/Shared/XQMemHeap.h"

// A block or header address as bytes, for offsets from it.
inline uint8_t* Addr(const void* p) { return static_cast<uint8_t*>(const_cast<void*>(p)); }

class NormalMemoryFixture {
 public:
  static constexpr uint32_t SLICE_SIZE = 16u * 1024 * 1024;
  static constexpr uint32_t OBJECT_AREA = 32768;  // the memory types live here
  static constexpr const char* CLAIM_NAME = "XQMemTest.cpp";

  // RangeBytes of Normal memory starting StartOffset bytes after a 4 KiB
  // boundary, with the given debug features.  With bLargeIndex, the region
  // index of a large range lies before the range, as a heap over a large
  // range keeps it.
  explicit NormalMemoryFixture(uint32_t RangeBytes = 1u << 20, uint32_t Features = tXQMem_Flags::DEFAULT_FEATURES,
                               uint32_t StartOffset = 0, bool bLargeIndex = false);
  ~NormalMemoryFixture();
  NormalMemoryFixture(const NormalMemoryFixture&) = delete;
  NormalMemoryFixture& operator=(const NormalMemoryFixture&) = delete;

  tXQMem_NormMem& Norm() { return m_pTypes->m_Norm; }
  tXQMem_SlowMem& Slow() { return m_pTypes->m_Slow; }
  tXQMem_ByPassMem& ByPass() { return m_pTypes->m_ByPass; }
  uint8_t* RangeStart() const { return m_pRangeStart; }
  uint8_t* RangeEnd() const { return m_pRangeEnd; }

  // A claim through StartClaim: flag word MemType, alignment exponent Align.
  tXQMem_Block* Claim(int32_t Bytes, int32_t MemType = XQMEM_NORMAL, int32_t Align = 2, int32_t ID = 1);
  // The whole release of a block (budget, claim-order list, StartRelease).
  void Release(tXQMem_Block* pBlock) { Norm().FullRelease(pBlock); }

  // The slice of the arenas that fixtures use.
  static uint8_t* Slice();

  // Reads or writes heap-owned bytes (cookies, free blocks' data) that the
  // sanitizer build keeps poisoned; the poisoning is restored afterwards.
  static void Peek(const void* p, void* pOut, size_t Bytes);
  static void Poke(void* p, const void* pIn, size_t Bytes);
  static uint32_t PeekWord(const void* p) {
    uint32_t v;
    Peek(p, &v, 4);
    return v;
  }
  static void PokeWord(void* p, uint32_t v) { Poke(p, &v, 4); }

 private:
  struct tTypes {
    tXQMem_SlowMem m_Slow;
    tXQMem_ByPassMem m_ByPass;
    tXQMem_NormMem m_Norm;
  };
  tTypes* m_pTypes;
  uint8_t* m_pRangeStart;
  uint8_t* m_pRangeEnd;
};

// A whole heap of Size bytes built in the same slice of the arenas, numbered
// HeapNumber (the number its warnings name), with the debug features the
// entry function of this build sets.  Blocks it hands out may be released
// through tXQMem like any other.
class TestHeapFixture {
 public:
  explicit TestHeapFixture(uint32_t Size = 1u << 20, int32_t HeapNumber = 7);
  ~TestHeapFixture();
  TestHeapFixture(const TestHeapFixture&) = delete;
  TestHeapFixture& operator=(const TestHeapFixture&) = delete;

  tXQMem_HeapI* operator->() const { return m_pHeap; }
  tXQMem_HeapI& Heap() const { return *m_pHeap; }

 private:
  tXQMem_HeapI* m_pHeap;
  uint32_t m_Size;
};

// The debug features the entry function sets for this build: 0x5FC, 0x7FF, 0
// in the development build, 0, 0x7FF, 0 in the release build.
uint32_t EntryDebugFeatures();
void UseEntryDebugFeatures();
