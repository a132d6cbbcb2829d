// The string index: hashing without regard to case, adding, lookup and limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QFSort/QFIndex.h"
#include "Support/AssertRecorder.h"
#include "Support/HeapHelpers.h"
#include "XQMem/XQMem.h"

namespace {

// The length comes back in 16 bits, so it holds the true length only up to 65535.
uint32_t HashOf(const std::string& Name, uint16_t* pLength = nullptr) {
  qfindexinfo Info{};
  QFIndex_GetHashValue(Name.c_str(), &Info);
  if (pLength) *pLength = Info.StringLength;
  return Info.HashValue;
}

// Two different names of the same length with the same hash, found by search.
std::pair<std::string, std::string> CollidingPair() {
  // Tries names of x and two letters. The first hit is "xba" and "xcq": after x, b gives 0x7E2 and
  // c gives 0x7E3, then a and q both lead to 0x7E41, and the length 3 makes 0x7E42 for each.
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b)
      for (char c = 'a'; c <= 'z'; ++c)
        for (char d = 'a'; d <= 'z'; ++d) {
          std::string First = {'x', a, b}, Second = {'x', c, d};
          if (First != Second && HashOf(First) == HashOf(Second)) return {First, Second};
        }
  // Two empty strings mean that no pair was found; the caller has to check for that.
  return {};
}

class QFIndexTest : public ::testing::Test {
 protected:
  // The capacity of 8 is what LimitsAndBadArguments fills exactly.
  void SetUp() override { m_pIndex = QFIndex_CreateIndex(8); }
  void TearDown() override { QFIndex_ReleaseIndex(m_pIndex); }
  qfindex* m_pIndex = nullptr;
};

}  // namespace

TEST_F(QFIndexTest, HashFollowsTheFormula) {
  // hash = rotl(hash, 4) ^ lower(byte) for each byte, then ^ length.
  uint16_t Length = 0;
  EXPECT_EQ(HashOf("", &Length), 0u);
  EXPECT_EQ(Length, 0);
  EXPECT_EQ(HashOf("a"), 0x61u ^ 1u);
  // The capital A is folded to 0x61 first: 0x610 ^ 0x62 = 0x672, and the length 2 makes 0x670.
  EXPECT_EQ(HashOf("Ab", &Length), ((0x61u << 4) ^ 0x62u) ^ 2u);
  EXPECT_EQ(Length, 2);
  // A byte of 0x80 or more counts at its signed value and is not folded.
  EXPECT_EQ(HashOf("\xC4"), 0xFFFFFFC4u ^ 1u);
  EXPECT_EQ(HashOf("Walk"), HashOf("walk"));
  EXPECT_EQ(HashOf("WALK"), HashOf("walk"));
  // The two bytes differ only in bit 0x20, the same bit that separates ASCII capitals from small
  // letters, so folding them would make the hashes equal.
  EXPECT_NE(HashOf("\xC4"), HashOf("\xE4")) << "only ASCII letters are folded";
}

TEST_F(QFIndexTest, NamesDifferingInCaseKeepTheirOwnValues) {
  ASSERT_NE(m_pIndex, nullptr);
  // Both spellings have one hash, so adding must compare the exact names to keep two entries.
  EXPECT_EQ(QFIndex_AddIndex(m_pIndex, "Walk", 11), 11u);
  EXPECT_EQ(QFIndex_AddIndex(m_pIndex, "walk", 22), 22u);
  EXPECT_EQ(m_pIndex->NumIndices, 2);
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, "Walk"), 11u);
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, "walk"), 22u);
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, "WALK"), 0u) << "two entries of the hash: the name must match";
}

TEST_F(QFIndexTest, SingleEntryOfAHashIsFoundWhateverTheCase) {
  QFIndex_AddIndex(m_pIndex, "Run", 5);
  // With one entry under the hash, the hash alone decides and the stored spelling is not compared.
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, "RUN"), 5u);
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, "run"), 5u);
  // 0 is the answer for a name that is not found, so a stored value of 0 could not be told apart
  // from a miss.
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, "Jump"), 0u);
  // Another name whose hash is that of the only entry finds it too.
  const auto Pair = CollidingPair();
  ASSERT_FALSE(Pair.first.empty());
  QFIndex_AddIndex(m_pIndex, Pair.first.c_str(), 9);
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, Pair.second.c_str()), 9u);
  // Adding is stricter than lookup: it compares names even against a single entry. Otherwise this
  // name would be taken for the first one and the value 10 would be lost.
  QFIndex_AddIndex(m_pIndex, Pair.second.c_str(), 10);
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, Pair.first.c_str()), 9u);
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, Pair.second.c_str()), 10u);
}

TEST_F(QFIndexTest, AddingANameTwiceKeepsTheFirstValue) {
  EXPECT_EQ(QFIndex_AddIndex(m_pIndex, "Idle", 1), 1u);
  // The return value is the one in force, so a caller can see that its own value 2 was not stored.
  EXPECT_EQ(QFIndex_AddIndex(m_pIndex, "Idle", 2), 1u);
  EXPECT_EQ(m_pIndex->NumIndices, 1);
  EXPECT_EQ(QFIndex_GetIndex(m_pIndex, "Idle"), 1u);
  // The entry keeps its own copy of the name.
  char Name[] = "Temp";
  QFIndex_AddIndex(m_pIndex, Name, 3);
  std::strcpy(Name, "Xxxx");
  // Entries stand in the order they were added: Idle is entry 0, Temp is entry 1.
  EXPECT_STREQ(m_pIndex->ppIndexInfo[1]->pIdentifier, "Temp");
}

TEST_F(QFIndexTest, LimitsAndBadArguments) {
  AssertRecorder Asserts;
  // Values start at 1 so that none of them looks like the 0 of a failure.
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(QFIndex_AddIndex(m_pIndex, ("n" + std::to_string(i)).c_str(), i + 1), uint32_t(i + 1));
  EXPECT_EQ(QFIndex_AddIndex(m_pIndex, "one too many", 99), 0u);
  EXPECT_EQ(m_pIndex->NumIndices, 8);
  EXPECT_EQ(QFIndex_GetIndex(nullptr, "n1"), 0u);
  const std::string Long(300, 'q');
  qfindexinfo Info{};
  QFIndex_GetHashValue(Long.c_str(), &Info);
  // The length is counted in full even for a name that is reported as too long.
  EXPECT_EQ(Info.StringLength, 300);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Count(), 0);
#else
  EXPECT_TRUE(Asserts.Contains("Arse! Index full in QFIndex_AddIndex")) << Asserts.Describe();
  EXPECT_TRUE(Asserts.Contains("NULL index passed to get index")) << Asserts.Describe();
  EXPECT_TRUE(Asserts.Contains("String too long in QFIndex_GetHashValue")) << Asserts.Describe();
  // One report each for the ninth name, the null index and the name of 300 letters; the eight adds
  // that fit report nothing.
  EXPECT_EQ(Asserts.Count(), 3);
#endif
}

TEST(QFIndexLimitTest, OversizedIndexIsReportedAndHonoured) {
  AssertRecorder Asserts;
  // A capacity of exactly MAX_INDICES is already enough for the report, yet the index must still
  // take that many names.
  qfindex* pIndex = QFIndex_CreateIndex(MAX_INDICES);
  ASSERT_NE(pIndex, nullptr);
  EXPECT_EQ(pIndex->MaxIndices, MAX_INDICES);
  for (int32_t i = 0; i < MAX_INDICES; ++i) QFIndex_AddIndex(pIndex, ("a" + std::to_string(i)).c_str(), i + 1);
  EXPECT_EQ(pIndex->NumIndices, MAX_INDICES);
  // Values are one above the number in the name, so a1000 carries 1001.
  EXPECT_EQ(QFIndex_GetIndex(pIndex, "a1000"), 1001u);
  QFIndex_ReleaseIndex(pIndex);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.CountContaining("Too many indices in index - increase MAX_INDICES"), 1) << Asserts.Describe();
#endif
}

TEST(QFIndexLimitTest, LongNamesNeverMatchByTheirCutLength) {
  // Lengths 5 and 65,541 share their low 16 bits; the names still differ.
  qfindex* pIndex = QFIndex_CreateIndex(4);
  AssertRecorder Asserts;  // both long names are reported as too long
  const std::string Short = "abcde";
  // The length is 5 + 65536 = 65541, which cut to 16 bits is 5 again, the length of the short
  // name.
  const std::string Long = Short + std::string(65536, 'z');
  QFIndex_AddIndex(pIndex, Short.c_str(), 1);
  QFIndex_AddIndex(pIndex, Long.c_str(), 2);
  EXPECT_EQ(pIndex->NumIndices, 2);
  EXPECT_EQ(QFIndex_GetIndex(pIndex, Long.c_str()), 2u);
  QFIndex_ReleaseIndex(pIndex);
}

TEST(QFIndexLimitTest, ClaimsAndTheirRelease) {
  tXQMem::SetDebugFeatures(0x5FC, 0x7FF, 0);  // descriptors on
  const int32_t Used = tXQMem::UsedMem(XQMEM_NORMAL, true);
  qfindex* pIndex = QFIndex_CreateIndex(16);
  for (int32_t i = 0; i < 10; ++i) QFIndex_AddIndex(pIndex, ("name" + std::to_string(i)).c_str(), i);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pIndex->ppIndexInfo) % 16, 0u) << "the pointer array is 16-byte aligned";
  // Covers the three kinds of claim an index makes: the index itself, its pointer array and a
  // single entry.
  for (void* p : {static_cast<void*>(pIndex), static_cast<void*>(pIndex->ppIndexInfo),
                  static_cast<void*>(pIndex->ppIndexInfo[3])}) {
    const char* pName = nullptr;
    int32_t ID = 0;
    ASSERT_TRUE(GetClaimOrigin(p, &pName, &ID));
    EXPECT_STREQ(pName, "QFIndex");
  }
  QFIndex_ReleaseIndex(pIndex);
  // Releasing a null index is allowed and must leave the heap usage as it is.
  QFIndex_ReleaseIndex(nullptr);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Used);
}
