// Helpers for tests of code that claims through tXQMem.
//
// HeapExhauster claims everything a heap can give while it exists, so that
// tests can see what a failed claim does.
//
//   {
//     HeapExhauster Full(XQMEM_NORMAL);          // the calling thread's current heap
//     EXPECT_EQ(tXQMem::Claim(16, XQMEM_NORMAL, __LINE__, "Test"), nullptr);
//   }                                           // everything goes back
//
// Claims of every size down to 1 byte are made until none succeeds, so the
// small blocks of the release build are used up too.
#pragma once

#include <cstdint>
#include <vector>

class HeapExhauster {
 public:
  explicit HeapExhauster(int32_t Flags);
  ~HeapExhauster();
  HeapExhauster(const HeapExhauster&) = delete;
  HeapExhauster& operator=(const HeapExhauster&) = delete;

  // Releases everything claimed (also done by the destructor).
  void Release();

 private:
  std::vector<void*> m_Blocks;
};

// The name and identifier that a block's descriptor records (needs the
// "Descriptor" feature on when the block was claimed); false when the address
// is not a block of heap 0 or 1, or the block has no descriptor.
bool GetClaimOrigin(void* pData, const char** ppName, int32_t* pID);

// Claims made so far from heaps 0 and 1, all memory types; and the blocks
// they hold now (claims less releases).  Equal values before and after some
// work show that it claimed nothing, or gave back all it claimed.
int64_t HeapClaimsSoFar();
int64_t HeapBlocksHeld();
