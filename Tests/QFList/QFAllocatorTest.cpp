// The allocator of standard containers: claims in the engine heaps, limits
// and failure.
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "QFList/VantrelAllocator.h"
#include "Support/AssertRecorder.h"
#include "Support/HeapHelpers.h"
#include "XQMem/XQMem.h"

namespace {

template <class T>
using tEngineVector = std::vector<T, tVantrelAllocator<T, XQMEM_NORMAL>>;
using tEngineString = std::basic_string<char, std::char_traits<char>, tVantrelAllocator<char>>;
// std::map requires its allocator's value type to be exactly the pair with a const key, so the
// const must stay.
template <class K, class V>
using tEngineMap = std::map<K, V, std::less<K>, tVantrelAllocator<std::pair<const K, V>>>;

// Twelve does not divide the 32-bit range evenly, so the limit tests below also see the rounding.
struct tTwelve {
  int32_t m_A, m_B, m_C;
};
static_assert(sizeof(tTwelve) == 12);

// Counts constructions and destructions made through the allocator.
struct tCounted {
  static int s_Live;
  explicit tCounted(int Value) : m_Value(Value) { ++s_Live; }
  // Declaring a copy constructor suppresses the implicit move, so a vector that grows copies each
  // element and destroys the old one, leaving the count balanced.
  tCounted(const tCounted& Other) : m_Value(Other.m_Value) { ++s_Live; }
  ~tCounted() { --s_Live; }
  int m_Value;
};
int tCounted::s_Live = 0;

}  // namespace

TEST(QFAllocatorTest, ContainersLiveInTheEngineHeaps) {
  // Read before the inner scope opens, so that the same reading after every container is destroyed
  // shows any block not given back.
  const int32_t UsedBefore = tXQMem::UsedMem(XQMEM_NORMAL, true);
  {
    tEngineVector<int> Values;
    for (int i = 0; i < 1000; ++i) Values.push_back(i);
    EXPECT_GE(tXQMem::GetSize(Values.data()), static_cast<int32_t>(1000 * sizeof(int)))
        << "the buffer is a heap block";
    EXPECT_GT(tXQMem::UsedMem(XQMEM_NORMAL, true), UsedBefore);

    tEngineMap<int, tEngineString> Names;
    // The last letter follows the key: key 3 gives 'A' + 3, which is 'D'.
    for (int i = 0; i < 50; ++i) Names[i] = tEngineString("a name long enough to need a block ") + char('A' + i % 26);
    EXPECT_EQ(Names.size(), 50u);
    EXPECT_EQ(Names[3].back(), 'D');
    Names.erase(3);
    EXPECT_EQ(Names.count(3), 0u);

    tEngineVector<tCounted> Objects;
    Objects.emplace_back(1);
    Objects.emplace_back(2);
    // The temporary is destroyed at the end of this statement, so only the vector's copy stays
    // counted.
    Objects.push_back(tCounted(3));
    EXPECT_EQ(tCounted::s_Live, 3);
    Objects.pop_back();
    EXPECT_EQ(tCounted::s_Live, 2);
  }
  EXPECT_EQ(tCounted::s_Live, 0);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), UsedBefore);
}

TEST(QFAllocatorTest, BufferIsAHeapBlockNamedSTL) {
  // Descriptors on for every memory type of the heap (the development entry's
  // set, which the release entry leaves off).
  tXQMem::SetDebugFeatures(0x5FC, 0x7FF, 0);
  tEngineVector<int> Values(100, 7);
  const char* pName = nullptr;
  int32_t ID = 0;
  ASSERT_TRUE(GetClaimOrigin(Values.data(), &pName, &ID)) << "the buffer is not a heap block";
  EXPECT_STREQ(pName, "STL");
  EXPECT_EQ(ID, -1);
}

TEST(QFAllocatorTest, MaxSizeAndEquality) {
  EXPECT_EQ(tVantrelAllocator<char>().max_size(), 4294967295u);
  // 4294967295 / 12 is 357913941 with 3 left over, rounded down.
  EXPECT_EQ(tVantrelAllocator<tTwelve>().max_size(), 357913941u);
  tVantrelAllocator<int> IntAllocator;
  tVantrelAllocator<double> Rebound(IntAllocator);
  EXPECT_TRUE(IntAllocator == tVantrelAllocator<int>());
  EXPECT_FALSE(Rebound != tVantrelAllocator<double>());
}

TEST(QFAllocatorTest, ImpossibleClaimsThrowBadAlloc) {
  tVantrelAllocator<tTwelve> Allocator;
  // One element more is 357913942 * 12 = 4294967304 bytes, which cut to 32 bits would be just 8.
  EXPECT_THROW(Allocator.allocate(Allocator.max_size() + 1), std::bad_alloc);
  // Within max_size, but more than a 32-bit claim can express.
  EXPECT_THROW(Allocator.allocate(Allocator.max_size()), std::bad_alloc);
  AssertRecorder Asserts;  // the heaps' low-memory warnings
  // Declared after the recorder, so it is destroyed first and the recorder outlives it.
  HeapExhauster Full(XQMEM_NORMAL);
  EXPECT_THROW(Allocator.allocate(1), std::bad_alloc);
  tEngineVector<int> Values;
  EXPECT_THROW(Values.resize(1000), std::bad_alloc);
  // A resize that throws on its claim must leave the vector as it was.
  EXPECT_TRUE(Values.empty());
}
