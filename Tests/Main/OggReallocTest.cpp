// The decoder's reallocation hook of the release build: resized where it
// stands when a block shrinks, moved with its bytes when it grows, and a failed claim
// that leaves the old block as it was.
#include <cstring>

#include "Main/Main.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

namespace {

using OggRealloc = FileLayerTest;

void Fill(void* p, int32_t Bytes) {
  for (int32_t i = 0; i < Bytes; ++i) static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(i * 7 + 1);
}
bool Holds(const void* p, int32_t Bytes) {
  for (int32_t i = 0; i < Bytes; ++i)
    if (static_cast<const uint8_t*>(p)[i] != static_cast<uint8_t>(i * 7 + 1)) return false;
  return true;
}

TEST_F(OggRealloc, ShrinksInPlaceAndGrowsIntoANewBlockWithTheOldBytes) {
  constexpr int32_t Heap1 = XQMEM_NORMAL | XQMem_Heap(1);
  const int32_t UsedBefore = tXQMem::UsedMem(Heap1, false);

  // Null is a claim.
  void* p = SUPER_OGG_REALLOC(nullptr, 1024);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
  EXPECT_EQ(tXQMem::GetSize(p), 1024);
  Fill(p, 1024);

  // Shrinking keeps the block where it is (heap 1 claims from the top, so a
  // fresh claim would keep the end rather than the start) and gives the tail
  // back to the heap.
  const int32_t UsedAt1024 = tXQMem::UsedMem(Heap1, false);
  void* pSmaller = SUPER_OGG_REALLOC(p, 512);
  EXPECT_EQ(pSmaller, p);
  EXPECT_EQ(tXQMem::GetSize(pSmaller), 512);
  EXPECT_TRUE(Holds(pSmaller, 512));
  EXPECT_EQ(tXQMem::UsedMem(Heap1, false), UsedAt1024 - 512);
  // A shrink too small to split a block off leaves the block as it was.
  EXPECT_EQ(SUPER_OGG_REALLOC(pSmaller, 510), pSmaller);
  EXPECT_GE(tXQMem::GetSize(pSmaller), 510);
  EXPECT_TRUE(Holds(pSmaller, 510));

  void* pLarger = SUPER_OGG_REALLOC(pSmaller, 4096);
  ASSERT_NE(pLarger, nullptr);
  EXPECT_NE(pLarger, pSmaller);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pLarger) % 32, 0u);
  EXPECT_EQ(tXQMem::GetSize(pLarger), 4096);
  EXPECT_TRUE(Holds(pLarger, 512));
  // The old block went back: only the new one is in use.
  EXPECT_LE(tXQMem::UsedMem(Heap1, false), UsedBefore + 4096 + 256);

  // A claim the heap cannot meet, and one past the 32-bit claims: null,
  // and the old block keeps its bytes.
  m_Asserts.Clear();
  EXPECT_EQ(SUPER_OGG_REALLOC(pLarger, 0x7FFFFF00u), nullptr);
  EXPECT_EQ(SUPER_OGG_REALLOC(pLarger, 0x80000000u), nullptr);
  EXPECT_EQ(tXQMem::GetSize(pLarger), 4096);
  EXPECT_TRUE(Holds(pLarger, 512));
  tXQMem::Release(pLarger);
  EXPECT_EQ(tXQMem::UsedMem(Heap1, false), UsedBefore);
}

}  // namespace
