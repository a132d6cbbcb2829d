// tRand: permutations and sets of distinct indices from the seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "QFMaths/QFAlgebra.h"
#include "Support/AssertRecorder.h"
#include "Support/HeapHelpers.h"
#include "Util/Rand.h"
#include "XQMem/XQMem.h"

namespace {

// Watches heap 0 across a test: nothing the code under test claims is left.
class GameRand : public ::testing::Test {
 protected:
  void SetUp() override { m_UsedBefore = tXQMem::UsedMem(XQMEM_NORMAL, true); }
  void TearDown() override { EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), m_UsedBefore) << "a block is left claimed"; }

  int32_t m_UsedBefore = 0;
  // Collects the asserts raised during a test, so that a test can count them and read their text.
  AssertRecorder m_Asserts;
};

// Pins the exact output for seed 0, so a change to the generator, or to the number or order of its
// draws, fails here. With two arguments the result is a permutation of 0 to n-1; with a third,
// distinct values below that bound. The seed is set again before the second call because the first
// one has moved the generator on.
TEST_F(GameRand, TheSequenceOfASeed) {
  QFAlgebra_SetRand(0);
  int32_t Permutation[4];
  tRand::Rand_GetIndices(Permutation, 4);
  // The parentheses around the braced vector are needed: the preprocessor would otherwise split
  // the macro's arguments at the commas.
  EXPECT_EQ(std::vector<int32_t>(Permutation, Permutation + 4), (std::vector<int32_t>{3, 1, 2, 0}));

  QFAlgebra_SetRand(0);
  int32_t Picks[3];
  tRand::Rand_GetIndices(Picks, 3, 10);
  EXPECT_EQ(std::vector<int32_t>(Picks, Picks + 3), (std::vector<int32_t>{7, 5, 3}));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// Five indices are asked for but only 0, 1 and 2 exist. The count is cut to 3, so the first three
// places get a permutation and the last two keep their -7.
TEST_F(GameRand, AskingForMoreThanExistIsReportedAndFillsWhatExists) {
  QFAlgebra_SetRand(0);
  int32_t Picks[5] = {-7, -7, -7, -7, -7};
  tRand::Rand_GetIndices(Picks, 5, 3);
#if !ORBIAN_RELEASE_BUILD
  ASSERT_EQ(m_Asserts.Count(), 1);
  const RecordedAssert Report = m_Asserts.Last();
  EXPECT_EQ(Report.m_EffectiveLevel, ASSERT_IMPORTANT);
  EXPECT_EQ(Report.m_Text,
            "UpperRandValue should not be smaller than NumIndices. Setting NumIndices equal to UpperRandValue.");
  EXPECT_EQ(Report.m_Message.substr(0, 2), "7^");
  EXPECT_NE(Report.m_Message.find(';'), std::string::npos) << "an owner tag";
#else
  EXPECT_EQ(m_Asserts.Count(), 0);
#endif
  EXPECT_EQ(std::vector<int32_t>(Picks, Picks + 5), (std::vector<int32_t>{2, 1, 0, -7, -7}));
}

// Four values have 4! = 24 orders, and 200 seeds give about eight tries for each. Sorting a copy
// first proves that each result holds 0 to 3 once; the set then drops repeats, so its size is the
// number of different orders seen.
TEST_F(GameRand, EveryPermutationOccurs) {
  std::set<std::vector<int32_t>> Seen;
  for (uint32_t Seed = 0; Seed < 200; ++Seed) {
    QFAlgebra_SetRand(Seed);
    std::vector<int32_t> Permutation(4);
    tRand::Rand_GetIndices(Permutation.data(), 4);
    std::vector<int32_t> Sorted(Permutation);
    std::sort(Sorted.begin(), Sorted.end());
    ASSERT_EQ(Sorted, (std::vector<int32_t>{0, 1, 2, 3})) << "seed " << Seed;
    Seen.insert(Permutation);
  }
  EXPECT_EQ(Seen.size(), 24u);
}

// The seed is set again before each call, so equal results mean that the element type changes
// neither the draws nor their order.
TEST_F(GameRand, TheElementTypesGiveTheSameValues) {
  constexpr int32_t COUNT = 9;
  QFAlgebra_SetRand(77);
  int32_t Long[COUNT];
  tRand::Rand_GetIndices(Long, COUNT);
  QFAlgebra_SetRand(77);
  int16_t Short[COUNT];
  tRand::Rand_GetIndicesEx(Short, COUNT);
  QFAlgebra_SetRand(77);
  uint32_t Unsigned[COUNT];
  tRand::Rand_GetIndices(Unsigned, COUNT);
  for (int32_t i = 0; i < COUNT; ++i) {
    EXPECT_EQ(Short[i], Long[i]) << i;
    EXPECT_EQ(static_cast<int32_t>(Unsigned[i]), Long[i]) << i;
  }
}

// No assert is expected either: in the calls with a bound, it is never smaller than the count, not
// even for -1 and -1.
TEST_F(GameRand, ACountOfZeroOrLessWritesNothing) {
  int32_t Values[3] = {-5, -5, -5};
  tRand::Rand_GetIndices(Values, 0);
  tRand::Rand_GetIndices(Values, -2);
  tRand::Rand_GetIndices(Values, 0, 10);
  tRand::Rand_GetIndices(Values, 0, 0);
  tRand::Rand_GetIndices(Values, -1, -1);
  EXPECT_EQ(std::vector<int32_t>(Values, Values + 3), (std::vector<int32_t>{-5, -5, -5}));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// The values stay at -5 in every build; only the report depends on the build, as a release build
// records no assert.
TEST_F(GameRand, AFailedClaimLeavesTheArrayUntouched) {
  int32_t Values[3] = {-5, -5, -5};
  {
    HeapExhauster Full(XQMEM_NORMAL);
    tRand::Rand_GetIndices(Values, 3, 1000);
  }
  EXPECT_EQ(std::vector<int32_t>(Values, Values + 3), (std::vector<int32_t>{-5, -5, -5}));
  EXPECT_EQ(m_Asserts.CountContaining("Cannot claim"), ORBIAN_RELEASE_BUILD ? 0 : 1) << m_Asserts.Describe();
}

}  // namespace
