// Bubble sort of fixed-size elements and the block swap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "QFSort/QFSort.h"
#include "Support/AssertRecorder.h"

namespace {

// The sort's callbacks receive no context pointer, so the counts live at file level. Each test has
// to zero them before it sorts.
int s_Compares = 0;
int s_Swaps = 0;

// Leaves the decision to the plain comparison, so counting does not change the order.
int32_t CountingCompare(const void* pA, const void* pB) {
  ++s_Compares;
  return QFSort_Cmpsint16(pA, pB);
}

void CountingSwap(void* pA, void* pB, int32_t Size) {
  ++s_Swaps;
  QFSort_Swap(pA, pB, Size);
}

// A 16-bit key with a tag that shows whether equal keys kept their order.
struct tTagged {
  int16_t m_Key;
  int16_t m_Tag;
};

// Looks at the key only. If the tag took part, no two elements would be equal and the stability
// tests would show nothing.
int32_t CompareKeys(const void* pA, const void* pB) {
  return QFSort_Cmpsint16(&static_cast<const tTagged*>(pA)->m_Key, &static_cast<const tTagged*>(pB)->m_Key);
}

}  // namespace

TEST(QFSortTest, NoElementOrOneCallsNothing) {
  int16_t Values[1] = {7};
  // Both counts lie below the two elements a comparison needs, so neither callback may run.
  for (int32_t Count : {0, 1}) {
    s_Compares = s_Swaps = 0;
    QFSort_Sort(Values, sizeof(int16_t), Count, CountingCompare, CountingSwap);
    EXPECT_EQ(s_Compares, 0) << Count;
    EXPECT_EQ(s_Swaps, 0) << Count;
  }
  EXPECT_EQ(Values[0], 7);
}

TEST(QFSortTest, SignedSixteenBitValuesSortAscending) {
  int16_t Values[3] = {3, -1, 2};
  // A null swap function makes the sort use a swap of its own. The -1 must come first; read as
  // unsigned it would be 65535 and come last.
  QFSort_Sort(Values, sizeof(int16_t), 3, QFSort_Cmpsint16, nullptr);
  EXPECT_EQ(Values[0], -1);
  EXPECT_EQ(Values[1], 2);
  EXPECT_EQ(Values[2], 3);
}

TEST(QFSortTest, EqualElementsKeepTheirOrder) {
  tTagged Values[6] = {{2, 0}, {1, 1}, {2, 2}, {0, 3}, {1, 4}, {2, 5}};
  QFSort_Bubble(Values, sizeof(tTagged), 6, CompareKeys, nullptr);
  // Within each key the tags still rise, as in the input: 1 and 4 for key 1, then 0, 2 and 5 for
  // key 2.
  const tTagged Expected[6] = {{0, 3}, {1, 1}, {1, 4}, {2, 0}, {2, 2}, {2, 5}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Values[i].m_Key, Expected[i].m_Key) << i;
    EXPECT_EQ(Values[i].m_Tag, Expected[i].m_Tag) << i;
  }
}

TEST(QFSortTest, EachPassEndsAtThePreviousLastSwap) {
  // Already sorted: one pass of n - 1 comparisons and no swap.
  int16_t Sorted[5] = {1, 2, 3, 4, 5};
  s_Compares = s_Swaps = 0;
  QFSort_Sort(Sorted, sizeof(int16_t), 5, CountingCompare, CountingSwap);
  EXPECT_EQ(s_Compares, 4);
  EXPECT_EQ(s_Swaps, 0);
  // Only the first two out of place: the first pass swaps at the front, the
  // second compares that one pair again and stops.
  int16_t Front[5] = {2, 1, 3, 4, 5};
  s_Compares = s_Swaps = 0;
  QFSort_Sort(Front, sizeof(int16_t), 5, CountingCompare, CountingSwap);
  // Four comparisons in the first pass and one in the second. If each pass were only one shorter
  // than the last, the second would need three, making seven.
  EXPECT_EQ(s_Compares, 5);
  EXPECT_EQ(s_Swaps, 1);
  EXPECT_EQ(Front[0], 1);
  EXPECT_EQ(Front[1], 2);
}

TEST(QFSortTest, UnsignedThirtyTwoBitCompare) {
  // The large value has the top bit set, so a signed comparison would take it for negative and
  // reverse the result.
  const uint32_t Small = 1, Large = 0x80000000u;
  EXPECT_EQ(QFSort_Cmpuint32(&Small, &Large), -1);
  EXPECT_EQ(QFSort_Cmpuint32(&Large, &Small), 1);
  EXPECT_EQ(QFSort_Cmpuint32(&Large, &Large), 0);
  const int16_t Neg = -5, Pos = 5;
  EXPECT_EQ(QFSort_Cmpsint16(&Neg, &Pos), -1);
  EXPECT_EQ(QFSort_Cmpsint16(&Pos, &Neg), 1);
}

TEST(QFSortTest, SwapOfWordAlignedAndOddBlocks) {
  // With the array aligned to 4, an offset's alignment is also that of its address, so the offsets
  // below choose which way the swap works.
  alignas(4) unsigned char Buffer[32];
  for (int i = 0; i < 32; ++i) Buffer[i] = static_cast<unsigned char>(i);
  // Two 6-byte blocks at multiples of 4: a word and two bytes each.
  QFSort_Swap(Buffer + 0, Buffer + 8, 6);
  // The blocks start 8 bytes apart but are 6 long, so bytes 6, 7, 14 and 15 must stay as they
  // were.
  const unsigned char Aligned[16] = {8, 9, 10, 11, 12, 13, 6, 7, 0, 1, 2, 3, 4, 5, 14, 15};
  EXPECT_EQ(std::memcmp(Buffer, Aligned, 16), 0);
  // At odd addresses, byte by byte.
  for (int i = 0; i < 32; ++i) Buffer[i] = static_cast<unsigned char>(i);
  QFSort_Swap(Buffer + 17, Buffer + 25, 6);
  // Bytes 16, 23, 24 and 31 border the two blocks and show that nothing outside them is written.
  const unsigned char Odd[16] = {16, 25, 26, 27, 28, 29, 30, 23, 24, 17, 18, 19, 20, 21, 22, 31};
  EXPECT_EQ(std::memcmp(Buffer + 16, Odd, 16), 0);
}

TEST(QFSortTest, SwapWithANullPointerReportsAndTouchesNothing) {
  AssertRecorder Asserts;
  unsigned char Block[4] = {1, 2, 3, 4};
  // Null is tried in each position, which accounts for the two reports expected below.
  QFSort_Swap(Block, nullptr, 4);
  QFSort_Swap(nullptr, Block, 4);
  EXPECT_EQ(Block[0], 1);
  EXPECT_EQ(Block[3], 4);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Count(), 0);
#else
  EXPECT_EQ(Asserts.CountContaining("NULL pointer passed to qfSort_Swap"), 2) << Asserts.Describe();
#endif
}

TEST(QFSortTest, LargerArrayMatchesAStableSort) {
  std::vector<tTagged> Values;
  // A fixed seed gives the same values on every run; the unsigned arithmetic wraps by definition.
  uint32_t Seed = 12345;
  for (int16_t i = 0; i < 200; ++i) {
    Seed = Seed * 1664525u + 1013904223u;
    // The upper 16 bits modulo 50, less 25, give keys from -25 to 24. The cast to signed comes
    // before the subtraction so that it can go below zero. With 200 elements on at most 50 keys,
    // equal keys are certain.
    Values.push_back({static_cast<int16_t>(static_cast<int32_t>(Seed >> 16) % 50 - 25), i});
  }
  std::vector<tTagged> Expected = Values;
  // A stable order has just one correct result, so the tags can be compared element by element as
  // well as the keys.
  std::stable_sort(Expected.begin(), Expected.end(),
                   [](const tTagged& a, const tTagged& b) { return a.m_Key < b.m_Key; });
  QFSort_Sort(Values.data(), sizeof(tTagged), static_cast<int32_t>(Values.size()), CompareKeys, nullptr);
  for (size_t i = 0; i < Values.size(); ++i) {
    ASSERT_EQ(Values[i].m_Key, Expected[i].m_Key) << i;
    ASSERT_EQ(Values[i].m_Tag, Expected[i].m_Tag) << i;
  }
}
