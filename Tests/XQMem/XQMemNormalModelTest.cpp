// Randomised operations on Normal memory against a model: after every
// operation the memory is intact, claims chose the block a full scan of the
// free blocks would choose, live blocks keep their bytes and the counters
// equal a recount.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "Support/AssertRecorder.h"
#include "Support/XQMemFixture.h"

namespace {

#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
constexpr int32_t OPERATIONS = 10000;  // the sanitizer build runs a tenth
#else
constexpr int32_t OPERATIONS = 100000;
#endif
constexpr int32_t SEEDS = 5;
constexpr uint32_t RANGE = 1u << 20;
constexpr int32_t FULL_CHECK_EVERY = 997;

struct tLive {
  tXQMem_Block* m_pBlock;
  int32_t m_Bytes;  // bytes of the pattern written
  uint32_t m_Seed;
};

// Each block holds random bytes from its own place in one table.
const uint8_t* PatternTable() {
  static const std::vector<uint8_t> s_Table = [] {
    std::vector<uint8_t> t(3u << 16);
    std::mt19937 Rng(12345);
    for (auto& b : t) b = static_cast<uint8_t>(Rng());
    return t;
  }();
  return s_Table.data();
}
void WritePattern(tLive& L) {
  std::memcpy(L.m_pBlock->GetData(), PatternTable() + L.m_Seed % 65521u, static_cast<size_t>(L.m_Bytes));
}

// Checks the pattern: all of it, or its ends and a few bytes between.
bool HasPattern(const tLive& L, int32_t Bytes, bool bFull, std::mt19937& Rng) {
  const uint8_t* p = L.m_pBlock->GetData();
  if (bFull || Bytes <= 64)
    return std::memcmp(p, PatternTable() + L.m_Seed % 65521u, static_cast<size_t>(Bytes)) == 0;
  const uint8_t* pPattern = PatternTable() + L.m_Seed % 65521u;
  const int32_t i = static_cast<int32_t>(Rng() % static_cast<uint32_t>(Bytes - 16));
  return std::memcmp(p, pPattern, 16) == 0 && std::memcmp(p + Bytes - 16, pPattern + Bytes - 16, 16) == 0 &&
         std::memcmp(p + i, pPattern + i, 16) == 0;
}

// The block a claim must choose: the lowest free block that fits, or the
// highest for a top-down claim; found by walking every block.
tXQMem_Block* ExpectedBlock(tXQMem_NormMem& Norm, int64_t Bytes, int32_t Align, bool bTopDown) {
  const int64_t H = Norm.m_Flags.GetSize(nullptr, 0);
  const int64_t Need = Bytes + Norm.m_Flags.GetPostSize();
  const uint64_t Alignment = uint64_t(1) << Align;
  tXQMem_Block* pChosen = nullptr;
  for (tXQMem_Block* p = Norm.m_pStart; p != Norm.m_pEnd; p = p->GetNext()) {
    if (!p->IsEmpty()) continue;
    const int64_t Avail = p->GetSize() - H;
    const uint64_t Misalign = (reinterpret_cast<uintptr_t>(p) + H) & (Alignment - 1);
    if (Avail < Need || (Misalign && Avail < Need + static_cast<int64_t>(Alignment - Misalign))) continue;
    pChosen = p;
    if (!bTopDown) break;
  }
  return pChosen;
}

// Recounts blocks and compares with the counters.
void Recount(tXQMem_NormMem& Norm) {
  int32_t FreeBlocks = 1, FreeBytes = 0, ClaimedBlocks = 0, ClaimedBytes = 0, ClaimedUser = 0;
  for (tXQMem_Block* p = Norm.m_pStart; p != Norm.m_pEnd; p = p->GetNext()) {
    if (p->IsEmpty()) {
      ++FreeBlocks;
      FreeBytes += p->GetSize();
    } else {
      ++ClaimedBlocks;
      ClaimedBytes += p->GetSize();
      ClaimedUser += p->GetDataSize();
    }
#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
    // Free data is poisoned (where it covers whole 8-byte granules of the
    // sanitizer); a claim's data is not.
    if (p->IsEmpty()) {
      const uintptr_t Granule = (reinterpret_cast<uintptr_t>(p) + 28 + 7) & ~uintptr_t(7);
      if (Granule + 8 <= reinterpret_cast<uintptr_t>(p->GetEnd())) {
        ASSERT_TRUE(__asan_address_is_poisoned(reinterpret_cast<void*>(Granule)));
      }
    } else {
      ASSERT_EQ(__asan_region_is_poisoned(p->GetData(), static_cast<size_t>(p->GetDataSize())), nullptr);
    }
#endif
  }
  ASSERT_EQ(Norm.m_NumFreeBlocks, FreeBlocks);
  ASSERT_EQ(Norm.m_InclusiveFree, FreeBytes);
  ASSERT_EQ(Norm.m_ClaimedBlocks, ClaimedBlocks);
  ASSERT_EQ(Norm.m_ClaimedInclusive, ClaimedBytes);
  ASSERT_EQ(Norm.m_ClaimedUser, ClaimedUser);
}

// Sizes from 0 to 64 KiB, spread on a log scale so that small claims dominate.
int32_t RandomSize(std::mt19937& Rng) {
  const int32_t Bits = static_cast<int32_t>(Rng() % 17);
  return static_cast<int32_t>(Rng() % ((1u << Bits) + 1));
}

// Range: the Normal memory's size; bLargeIndex: its region index lies
// outside the memory type, as a heap over a large range keeps it.
void RunModel(uint32_t Features, uint32_t Range = RANGE, bool bLargeIndex = false) {
  for (uint32_t Seed = 1; Seed <= SEEDS; ++Seed) {
    NormalMemoryFixture Mem(Range, Features, 0, bLargeIndex);
    tXQMem_NormMem& Norm = Mem.Norm();
    std::mt19937 Rng(Seed * 7919u + Features);
    std::vector<tLive> Live;
    AssertRecorder Asserts;
    uint32_t NextSeed = Seed * 1000u;

    for (int32_t Op = 0; Op < OPERATIONS; ++Op) {
      const uint32_t Kind = Rng() % 16;
      const bool bWantClaim = Live.size() < 4 || (Live.size() < 32 && Kind < 7);
      if (bWantClaim) {
        const int32_t Bytes = RandomSize(Rng);
        const int32_t Align = 2 + static_cast<int32_t>(Rng() % 6);
        const bool bTopDown = Rng() % 4 == 0;
        const bool bZero = Rng() % 8 == 0;
        const int32_t Flags = XQMEM_NORMAL | (bTopDown ? XQMEM_TOP_DOWN : 0) | (bZero ? XQMEM_ZERO_FILL : 0);
        const int64_t Rounded = Bytes == 0 ? 4 : (Bytes + 3) & ~3;
        tXQMem_Block* pExpected = ExpectedBlock(Norm, Rounded, Align, bTopDown);
        const uint8_t* pExpectedEnd = pExpected ? pExpected->GetEnd() : nullptr;
        tXQMem_Block* p = Mem.Claim(Bytes, Flags, Align);
        if (!pExpected) {
          ASSERT_EQ(p, nullptr) << "op " << Op;
        } else {
          ASSERT_NE(p, nullptr) << "op " << Op;
          ASSERT_GE(reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(pExpected)) << "op " << Op;
          ASSERT_LT(reinterpret_cast<uint8_t*>(p), pExpectedEnd) << "op " << Op;
          ASSERT_EQ(reinterpret_cast<uintptr_t>(p->GetData()) % (uintptr_t(1) << Align), 0u);
          ASSERT_GE(p->GetDataSize(), Rounded);
          if (bZero) {
            for (int32_t i = 0; i < Rounded; ++i) ASSERT_EQ(p->GetData()[i], 0) << "op " << Op;
          }
          tLive L{p, static_cast<int32_t>(Rounded), NextSeed};
          NextSeed += 7777u;
          WritePattern(L);
          Live.push_back(L);
        }
      } else if (!Live.empty()) {
        const size_t Index = Rng() % Live.size();
        tLive& L = Live[Index];
        if (Kind < 11) {
          Mem.Release(L.m_pBlock);
          Live.erase(Live.begin() + static_cast<ptrdiff_t>(Index));
        } else {
          const int32_t NewBytes = RandomSize(Rng) + 4;
          const int64_t Rounded = (NewBytes + 3) & ~3;
          const int32_t Keep = static_cast<int32_t>(std::min<int64_t>(Rounded, L.m_Bytes));
          tXQMem_Block* pNew;
          if (Kind < 13) {
            pNew = Norm.Resize(L.m_pBlock, NewBytes);
            if (pNew) {
              ASSERT_EQ(pNew, L.m_pBlock);
            }
          } else {
            const int32_t Align = 2 + static_cast<int32_t>(Rng() % 6);
            const int32_t Flags =
                XQMEM_NORMAL | (Rng() % 4 == 0 ? XQMEM_TOP_DOWN : 0) | (Rng() % 8 == 0 ? XQMEM_ZERO_FILL : 0);
            pNew = Norm.Realloc(L.m_pBlock, static_cast<int32_t>(Rounded), Flags, Align, 0, 3, "Model");
            if (pNew) {
              ASSERT_EQ(reinterpret_cast<uintptr_t>(pNew->GetData()) % (uintptr_t(1) << Align), 0u);
            }
          }
          if (pNew) {
            L.m_pBlock = pNew;
            ASSERT_TRUE(HasPattern(L, Keep, true, Rng)) << "op " << Op << " kept bytes";
            ASSERT_GE(pNew->GetDataSize(), Rounded);
            L.m_Bytes = static_cast<int32_t>(Rounded);
            L.m_Seed = NextSeed;
            NextSeed += 7777u;
            WritePattern(L);
          } else {
            ASSERT_TRUE(HasPattern(L, L.m_Bytes, true, Rng)) << "op " << Op << " failed resize kept the block";
          }
        }
      }

      ASSERT_TRUE(Norm.CheckIntegrity(true)) << "op " << Op << "\n" << Asserts.Describe();
      ASSERT_NO_FATAL_FAILURE(Recount(Norm)) << "op " << Op;
      const bool bFull = Op % FULL_CHECK_EVERY == 0;
      for (const tLive& L : Live) ASSERT_TRUE(HasPattern(L, L.m_Bytes, bFull, Rng)) << "op " << Op;
      // Releases out of claim order report fragmentation when it is checked;
      // nothing else may be reported.
      if (Asserts.Count() != Asserts.CountContaining("Fragmentation occured.")) FAIL() << Asserts.Describe();
      if (Asserts.Count() > 256) Asserts.Clear();
    }
    for (const tLive& L : Live) Mem.Release(L.m_pBlock);
    ASSERT_TRUE(Norm.CheckIntegrity(true));
    EXPECT_EQ(Norm.m_NumFreeBlocks, 2);
    EXPECT_EQ(Norm.m_ClaimedBlocks, 0);
  }
}

}  // namespace

TEST(XQMemNormalModel, NoFeatures) { RunModel(0x000); }
TEST(XQMemNormalModel, DefaultFeatures) { RunModel(tXQMem_Flags::DEFAULT_FEATURES); }
TEST(XQMemNormalModel, DevelopmentFeatures) { RunModel(0x5FC); }
TEST(XQMemNormalModel, AllFeatures) { RunModel(tXQMem_Flags::FEATURES); }
// A range too large for the index inside the memory type: 1 KiB regions in an
// index before the range, the blocks of the model's claims spread over many.
TEST(XQMemNormalModel, LargeRangeIndex) {
  constexpr uint32_t LARGE_RANGE = 8u << 20;
  ASSERT_GT(tXQMem_FastPtrs::LargeIndexRegions(LARGE_RANGE), tXQMem_FastPtrs::MAX_REGIONS);
  RunModel(tXQMem_Flags::DEFAULT_FEATURES, LARGE_RANGE, true);
}
