// The small-block allocator of the release build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "Support/AssertRecorder.h"
#include "Support/XQMemFixture.h"
#include "XQMem/XQMem.h"

namespace {

typedef tXQMem_HeapI::tSmallAllocator tSmallAllocator;
typedef tXQMem_HeapI::tSmallAllocatorCollection tSmallAllocatorCollection;

// 0 stands for a block in no page of the allocator's own collections, which the tests read as
// Normal memory.
int32_t SmallBlockSize(void* p) {
  tSmallAllocator* pPage = tSmallAllocator::GetSmallAllocator(p);
  return pPage ? pPage->GetBlockSize() : 0;
}

// A collection of one's own, with its table, claimed from the heaps.
struct tPrivateCollection {
  tSmallAllocatorCollection* m_pCollection;
  uint32_t* m_pTable;
  tSmallAllocator* m_pPage;
  int32_t m_Count;

  // Sets up a zeroed collection, a zeroed table of 64 four-byte page offsets (256 bytes) and one
  // page in slot 0. Create writes the page's offset into the slot and returns its number of
  // blocks, so the table has to exist first.
  explicit tPrivateCollection(int32_t BlockSize) {
    m_pCollection = new (tXQMem::Claim(sizeof(tSmallAllocatorCollection), XQMEM_NORMAL | XQMEM_ZERO_FILL, 1, "Test"))
        tSmallAllocatorCollection{};
    m_pTable = static_cast<uint32_t*>(tXQMem::Claim(256, XQMEM_NORMAL | XQMEM_ZERO_FILL, 1, "Test"));
    m_pCollection->m_NumAllocators = 64;
    m_pCollection->m_BlockSize = static_cast<int8_t>(BlockSize);
    m_pCollection->m_ppAllocators = m_pTable;
    m_Count = tSmallAllocator::Create(&m_pTable[0], BlockSize, m_pCollection);
    m_pPage = XQMem_FromOffset<tSmallAllocator>(m_pTable[0]);
  }
  ~tPrivateCollection() {
    tXQMem::Release(m_pPage);
    tXQMem::Release(m_pTable);
    tXQMem::Release(m_pCollection);
  }
  // There is no range check: the tests also ask for the last two blocks, which Claim does not hand
  // out.
  uint8_t* Block(int32_t i) const {
    return XQMem_FromOffset<uint8_t>(m_pPage->m_pFirstBlock) + i * m_pPage->GetBlockSize();
  }
  // A free run keeps two 16-bit words in its first block: word 0 is the index of the next free
  // block after the run, word 1 the length of the run in blocks.
  uint16_t Word(int32_t Block, int i) const {
    uint16_t w;
    std::memcpy(&w, this->Block(Block) + 2 * i, 2);
    return w;
  }
};

}  // namespace

TEST(XQMemSmall, PageArithmetic) {
  for (int32_t BlockSize : {4, 8}) {
    tPrivateCollection C(BlockSize);
    ASSERT_NE(C.m_pPage, nullptr);
    const uint8_t* pPage = reinterpret_cast<uint8_t*>(C.m_pPage);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pPage) % 0x8000, 0u);
    EXPECT_EQ(C.Block(0) - pPage, BlockSize == 4 ? 28 : 32);
    // The page is 0x8000 bytes: (32768 - 28) / 4 = 8185 and (32768 - 32) / 8 = 4092. The 28 bytes
    // before the first block become 32 so that 8-byte blocks are aligned.
    EXPECT_EQ(C.m_Count, BlockSize == 4 ? 8185 : 4092);
    // A page with nothing claimed already counts 1, so the number of claimed blocks is
    // m_BlocksUsed - 1.
    EXPECT_EQ(C.m_pPage->m_BlocksUsed, 1);
    // A page hands out count - 2 blocks, lowest first.
    std::vector<void*> Blocks;
    while (void* p = C.m_pPage->Claim()) Blocks.push_back(p);
    ASSERT_EQ(static_cast<int32_t>(Blocks.size()), C.m_Count - 2);
    for (size_t i = 0; i < Blocks.size(); ++i) ASSERT_EQ(Blocks[i], C.Block(static_cast<int32_t>(i)));
    EXPECT_EQ(tSmallAllocator::GetSmallAllocator(Blocks[5]), nullptr)
        << "a page whose collection is not the allocator's is never taken for one";

    // Released in any order, they come back lowest first; all released, they
    // form one run of blocks 0 to count - 3.
    std::mt19937 Rng(BlockSize);
    std::vector<void*> Shuffled = Blocks;
    std::shuffle(Shuffled.begin(), Shuffled.end(), Rng);
    // Puts 100 scattered blocks back into a full page, so the claims below can be served from
    // these holes alone and must follow address order.
    for (size_t i = 0; i < 100; ++i) C.m_pPage->Release(Shuffled[i]);
    std::vector<void*> Released(Shuffled.begin(), Shuffled.begin() + 100);
    std::sort(Released.begin(), Released.end());
    for (void* p : Released) ASSERT_EQ(C.m_pPage->Claim(), p);
    std::shuffle(Shuffled.begin(), Shuffled.end(), Rng);
    for (void* p : Shuffled) C.m_pPage->Release(p);
    EXPECT_EQ(C.m_pPage->m_BlocksUsed, 1);
    EXPECT_EQ(XQMem_FromOffset<uint8_t>(C.m_pPage->m_pFirstFree), C.Block(0));
    // For 4-byte blocks word 0 is 8184, the index of the end marker, and word 1 is 8183, the
    // length of the run. Neighbours left unmerged would give smaller numbers.
    EXPECT_EQ(C.Word(0, 0), C.m_Count - 1) << "the run ends at the end marker";
    EXPECT_EQ(C.Word(0, 1), C.m_Count - 2);
  }
}

TEST(XQMemSmall, ReleasesThatAreNotBlocks) {
  tPrivateCollection C(4);
  void* pA = C.m_pPage->Claim();
  void* pB = C.m_pPage->Claim();
  void* pD = C.m_pPage->Claim();
  C.m_pPage->Release(pB);
  const int16_t Used = C.m_pPage->m_BlocksUsed;
  // Twice, inside the header, off the grid, the block never handed out and
  // the end marker: nothing changes.
  uint8_t* pPage = reinterpret_cast<uint8_t*>(C.m_pPage);
  // The page starts with 28 bytes that belong to no block, so pPage + 4 lies before block 0, and
  // pA + 2 is no multiple of 4 from it.
  for (void* p : {pB, static_cast<void*>(pPage + 4), static_cast<void*>(static_cast<uint8_t*>(pA) + 2),
                  static_cast<void*>(C.Block(C.m_Count - 2)), static_cast<void*>(C.Block(C.m_Count - 1))})
    C.m_pPage->Release(p);
  EXPECT_EQ(C.m_pPage->m_BlocksUsed, Used);
  EXPECT_EQ(C.m_pPage->Claim(), pB);
  // Had the second release put pB on the free list again, it would come back here.
  void* pNext = C.m_pPage->Claim();
  EXPECT_NE(pNext, pB) << "no block is handed out twice";
  EXPECT_NE(pNext, pA);
  EXPECT_NE(pNext, pD);
}

#if ORBIAN_RELEASE_BUILD

TEST(XQMemSmall, WhichClaimsArePaged) {
  UseEntryDebugFeatures();
  struct Case {
    int32_t m_Bytes;
    int32_t m_Flags;
    int32_t m_Expected;  // block size of the page, 0 for Normal memory
  };
  // Up to 4 bytes go to a 4-byte page and up to 8 to an 8-byte one, with 0 bytes taking the
  // smaller. A page serves an alignment only up to its block size, so 4 bytes aligned to 8 go to
  // Normal memory, as do zero-filled claims.
  const Case Cases[] = {
      {1, XQMEM_NORMAL, 4},
      {3, XQMEM_NORMAL, 4},
      {4, XQMEM_NORMAL, 4},
      {5, XQMEM_NORMAL, 8},
      {8, XQMEM_NORMAL, 8},
      {9, XQMEM_NORMAL, 0},
      {4, XQMEM_NORMAL | XQMem_Align(8), 0},
      {8, XQMEM_NORMAL | XQMem_Align(8), 8},
      {8, XQMEM_NORMAL | XQMEM_ZERO_FILL, 0},
      {8, XQMEM_NORMAL | XQMem_Align(32), 0},
      {8, XQMEM_PLAIN, 8},
      {8, XQMEM_SLOW, 0},
      {0, XQMEM_NORMAL, 4},
      {4, 0, 0},
  };
  for (const Case& C : Cases) {
    void* p = tXQMem::Claim(C.m_Bytes, C.m_Flags, __LINE__, "Small");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SmallBlockSize(p), C.m_Expected) << C.m_Bytes << " " << std::hex << C.m_Flags;
    if (C.m_Expected) {
      EXPECT_EQ(tXQMem::GetSize(p), C.m_Expected);
      AssertRecorder Asserts;
      // Flags of 0 do not allow a move. The failed call leaves p claimed, so it is still released
      // below.
      EXPECT_EQ(tXQMem::Realloc(p, 16, 0, 1, "Small"), nullptr) << "in place only: a small block cannot grow";
      EXPECT_NE(tXQMem::GetSize(p), 0);
    }
    tXQMem::Release(p);
  }
  // Growth moves a small block and keeps its bytes.
  uint8_t* p = static_cast<uint8_t*>(tXQMem::Claim(8, XQMEM_NORMAL, 1, "Small"));
  std::memcpy(p, "abcdefgh", 8);
  uint8_t* q = static_cast<uint8_t*>(tXQMem::Realloc(p, 100, XQMEM_NORMAL, 1, "Small"));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(SmallBlockSize(q), 0);
  EXPECT_EQ(std::memcmp(q, "abcdefgh", 8), 0);
  tXQMem::Release(q);
}

TEST(XQMemSmall, FullPagesFallThroughToNormalMemory) {
  UseEntryDebugFeatures();
  tSmallAllocatorCollection* pCollection = tSmallAllocatorCollection::m_spCollections[0];
  ASSERT_NE(pCollection, nullptr);
  EXPECT_EQ(pCollection->m_BlocksPerAllocator, 8185);
  std::vector<void*> Blocks;
  void* p;
  while ((p = tXQMem::Claim(4, XQMEM_NORMAL, __LINE__, "Fill")) && SmallBlockSize(p) == 4) Blocks.push_back(p);
  // The claim that ended the loop is not in Blocks and has to be released on its own.
  ASSERT_NE(p, nullptr) << "the claim after the pages goes to Normal memory";
  int32_t Pages = 0, Used = 0;
  for (int32_t i = 0; i < 64; ++i) {
    tSmallAllocator* pPage = XQMem_FromOffset<tSmallAllocator>(pCollection->m_ppAllocators[i]);
    ASSERT_NE(pPage, nullptr);
    ++Pages;
    // Takes off the 1 that an unused page already counts. The sum over the pages is 64 * 8183 =
    // 523712 blocks.
    Used += pPage->m_BlocksUsed - 1;
    EXPECT_EQ(pPage->m_pFirstFree, pPage->m_pLastBlock) << "page " << i << " is full";
  }
  EXPECT_EQ(Pages, 64);
  EXPECT_EQ(Used, 64 * 8183);
  tXQMem::Release(p);
  for (void* b : Blocks) tXQMem::Release(b);
  EXPECT_TRUE(tXQMem::CheckIntegrity(true, XQMem_Heap(0)));
}

#else

TEST(XQMemSmall, TheDevelopmentBuildHasNoSmallPath) {
  UseEntryDebugFeatures();
  void* p = tXQMem::Claim(4, XQMEM_NORMAL, __LINE__, "Small");
  EXPECT_EQ(SmallBlockSize(p), 0);
  // No collection is set up in this build, so there is no page a claim could come from.
  EXPECT_EQ(tXQMem_HeapI::tSmallAllocatorCollection::m_spCollections[0], nullptr);
  tXQMem::Release(p);
}

#endif
