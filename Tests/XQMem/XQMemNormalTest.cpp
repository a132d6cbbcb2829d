// Normal memory: placement, splits, merges, resizes and reallocations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Support/AssertRecorder.h"
#include "Support/XQMemFixture.h"

namespace {

// The byte that 0xF8EEF8EE lays at an address.
uint8_t ReleasedFill(const uint8_t* p) {
  static const uint8_t Fill[4] = {0xF8, 0xEE, 0xF8, 0xEE};
  return Fill[reinterpret_cast<uintptr_t>(p) % 4];
}

bool AllReleasedFill(const uint8_t* p, const uint8_t* pEnd) {
  std::vector<uint8_t> Bytes(static_cast<size_t>(pEnd - p));
  NormalMemoryFixture::Peek(p, Bytes.data(), Bytes.size());
  for (size_t i = 0; i < Bytes.size(); ++i)
    if (Bytes[i] != ReleasedFill(p + i)) return false;
  return true;
}

void FillPattern(tXQMem_Block* p, uint8_t Seed) {
  uint8_t* pData = p->GetData();
  for (int32_t i = 0; i < p->GetDataSize(); ++i) pData[i] = static_cast<uint8_t>(Seed + i * 7);
}

bool HasPattern(const uint8_t* pData, int32_t Bytes, uint8_t Seed) {
  for (int32_t i = 0; i < Bytes; ++i)
    if (pData[i] != static_cast<uint8_t>(Seed + i * 7)) return false;
  return true;
}

}  // namespace

TEST(XQMemNormal, FreshMemoryPlacement) {
  NormalMemoryFixture Mem(64 * 1024, 0);
  tXQMem_NormMem& Norm = Mem.Norm();
  EXPECT_EQ(Norm.m_NumFreeBlocks, 2);
  EXPECT_EQ(Norm.FreeMem(), 64 * 1024 - 28);
  tXQMem_Block* pLow = Mem.Claim(4);
  EXPECT_EQ(pLow, Norm.m_pStart);
  tXQMem_Block* pHigh = Mem.Claim(4, XQMEM_NORMAL | XQMEM_TOP_DOWN);
  ASSERT_NE(pHigh, nullptr);
  EXPECT_EQ(pHigh->GetNext(), Norm.m_pEnd);
  EXPECT_EQ(pHigh->GetSize(), 28) << "24-byte header and 4 bytes of data just below the end block";
  EXPECT_TRUE(Norm.CheckIntegrity(true));
}

TEST(XQMemNormal, AlignmentPaddingStaysOrSplits) {
  // The start block lies 60 (then 56) bytes past a 64-byte boundary, so a
  // 64-byte-aligned claim needs 44 (then 48) bytes of padding after its header.
  for (uint32_t Offset : {60u, 56u}) {
    NormalMemoryFixture Mem(64 * 1024, 0, Offset);
    tXQMem_Block* p = Mem.Claim(16, XQMEM_NORMAL, 6);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p->GetData()) % 64, 0u);
    if (Offset == 60) {
      EXPECT_EQ(p, Mem.Norm().m_pStart) << "44 bytes of padding stay in the block";
      EXPECT_EQ(p->GetData() - Addr(p), 24 + 44);
      EXPECT_EQ(*reinterpret_cast<uint32_t*>(p->GetData() - 4), XQMem_ToOffset(p));
    } else {
      EXPECT_EQ(Addr(p), Mem.RangeStart() + 48) << "48 bytes of padding become a free block";
      EXPECT_TRUE(Mem.Norm().m_pStart->IsEmpty());
      EXPECT_EQ(Mem.Norm().m_pStart->GetSize(), 48);
    }
    EXPECT_TRUE(Mem.Norm().CheckIntegrity(true));
  }
}

TEST(XQMemNormal, LeftoverStaysOrSplits) {
  for (int32_t Bytes : {56, 52}) {
    NormalMemoryFixture Mem(64 * 1024, 0);
    tXQMem_Block* pHole = Mem.Claim(100);
    tXQMem_Block* pGuard = Mem.Claim(4);
    Mem.Release(pHole);
    tXQMem_Block* p = Mem.Claim(Bytes);
    ASSERT_EQ(p, pHole);
    if (Bytes == 56) {
      EXPECT_EQ(p->GetNext(), pGuard) << "a leftover of 44 bytes stays as slack";
      EXPECT_EQ(p->GetDataSize(), 100);
    } else {
      ASSERT_NE(p->GetNext(), pGuard) << "a leftover of 48 bytes is split off";
      EXPECT_TRUE(p->GetNext()->IsEmpty());
      EXPECT_EQ(p->GetNext()->GetSize(), 48);
    }
    EXPECT_TRUE(Mem.Norm().CheckIntegrity(true));
  }
}

TEST(XQMemNormal, ReleaseMergesNeighbours) {
  NormalMemoryFixture Mem(64 * 1024, tXQMem_Flags::DEFAULT_FEATURES);
  tXQMem_Block* pA = Mem.Claim(64);
  tXQMem_Block* pB = Mem.Claim(64);
  tXQMem_Block* pC = Mem.Claim(64);
  tXQMem_Block* pD = Mem.Claim(64);
  Mem.Release(pA);
  Mem.Release(pC);
  const int32_t FreeBefore = Mem.Norm().m_NumFreeBlocks;
  Mem.Release(pB);
  EXPECT_EQ(Mem.Norm().m_NumFreeBlocks, FreeBefore - 1);
  EXPECT_TRUE(pA->IsEmpty());
  EXPECT_EQ(pA->GetNext(), pD) << "one free block covers all three";
  EXPECT_TRUE(Mem.Norm().CheckIntegrity(true));

  // The block before the end block merges with its free predecessor, never
  // with the end block.
  NormalMemoryFixture Top(64 * 1024, tXQMem_Flags::DEFAULT_FEATURES);
  tXQMem_Block* pLast = Top.Claim(64, XQMEM_NORMAL | XQMEM_TOP_DOWN);
  ASSERT_EQ(pLast->GetNext(), Top.Norm().m_pEnd);
  Top.Release(pLast);
  EXPECT_EQ(Top.Norm().m_NumFreeBlocks, 2);
  EXPECT_EQ(Top.Norm().m_pStart->GetNext(), Top.Norm().m_pEnd);
  EXPECT_EQ(Top.Norm().FreeMem(), 64 * 1024 - 28);
  EXPECT_TRUE(Top.Norm().CheckIntegrity(true));
}

TEST(XQMemNormal, ResizeInPlace) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tXQMem_NormMem& Norm = Mem.Norm();
  tXQMem_Block* pA = Mem.Claim(200);
  tXQMem_Block* pGuard = Mem.Claim(4);
  EXPECT_EQ(Norm.Resize(pA, 200), nullptr) << "no free successor: the block cannot keep its size";
  EXPECT_EQ(Norm.Resize(pA, 204), nullptr);
  EXPECT_EQ(Norm.Resize(pA, 156), pA);
  EXPECT_EQ(pA->GetDataSize(), 156) << "shrinking by 44 changes only the data size";
  EXPECT_EQ(pA->GetNext(), pGuard);
  EXPECT_EQ(Norm.Resize(pA, 108), pA);
  EXPECT_EQ(pA->GetDataSize(), 108);
  ASSERT_NE(pA->GetNext(), pGuard) << "shrinking by 48 splits off a free block";
  EXPECT_TRUE(pA->GetNext()->IsEmpty());
  EXPECT_TRUE(Norm.CheckIntegrity(true));
  // Growth into the free successor.
  EXPECT_EQ(Norm.Resize(pA, 180), pA);
  EXPECT_EQ(pA->GetDataSize(), 180);
  EXPECT_TRUE(Norm.CheckIntegrity(true));
  EXPECT_EQ(Norm.m_ClaimedUser, 180 + 4);

  // Zero bytes keeps one word, so the block can still take an empty header
  // when it is released.
  AssertRecorder Asserts;
  EXPECT_EQ(Norm.Resize(pA, 0), pA);
  EXPECT_EQ(pA->GetDataSize(), 4);
  EXPECT_EQ(Asserts.Contains("You can not reallocate a block to zero bytes"), !ORBIAN_RELEASE_BUILD);
  Mem.Release(pA);
  EXPECT_TRUE(Norm.CheckIntegrity(true));
}

#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
TEST(XQMemNormal, UseAfterReleaseIsCaught) {
  NormalMemoryFixture Mem(64 * 1024, 0);
  tXQMem_Block* p = Mem.Claim(64);
  Mem.Claim(4);
  volatile uint8_t* pData = p->GetData();
  pData[63] = 1;  // the whole claim is usable
  Mem.Release(p);
  EXPECT_DEATH(pData[40] = 2, "use-after-poison");
}
#endif

TEST(XQMemNormal, ReleasedSpaceIsFilled) {
  // After a move the old block's space beyond its new empty header reads
  // F8 EE F8 EE.
  {
    NormalMemoryFixture Mem(64 * 1024, 0x5FC);
    tXQMem_Block* pA = Mem.Claim(100);
    Mem.Claim(4);
    FillPattern(pA, 1);
    tXQMem_Block* pNew = Mem.Norm().Realloc(pA, 1000, XQMEM_NORMAL, 2, 0, 7, "Move");
    ASSERT_NE(pNew, nullptr);
    ASSERT_NE(pNew, pA);
    EXPECT_TRUE(HasPattern(pNew->GetData(), 100, 1));
    ASSERT_TRUE(pA->IsEmpty());
    EXPECT_TRUE(AllReleasedFill(Addr(pA) + 28, Addr(pA->GetNext())));
    EXPECT_TRUE(Mem.Norm().CheckIntegrity(true));
  }
  // In place: the new data holds the old bytes, and only the space that the
  // new block and its headers do not use reads F8 EE F8 EE.
  {
    NormalMemoryFixture Mem(64 * 1024, 0x5FC);
    tXQMem_Block* pA = Mem.Claim(200);
    Mem.Claim(4);
    FillPattern(pA, 9);
    tXQMem_Block* pNew = Mem.Norm().Realloc(pA, 100, XQMEM_NORMAL, 2, 0, 7, "Shrink");
    ASSERT_EQ(pNew, pA);
    EXPECT_EQ(pNew->GetDataSize(), 100);
    EXPECT_TRUE(HasPattern(pNew->GetData(), 100, 9));
    tXQMem_Block* pRest = pNew->GetNext();
    ASSERT_TRUE(pRest->IsEmpty());
    EXPECT_TRUE(AllReleasedFill(Addr(pRest) + 28, Addr(pRest->GetNext())));
    EXPECT_TRUE(pNew->IsValid(&Mem.Norm()));
    EXPECT_TRUE(Mem.Norm().CheckIntegrity(true));
  }
}

TEST(XQMemNormal, ReallocKeepsDataOverOverlappingSpans) {
  // Top-down over a span of free neighbours, the only free memory: the new
  // data lies above the old and overlaps it.
  {
    NormalMemoryFixture Mem(4096, 0x5FC);
    tXQMem_Block* pBelow = Mem.Claim(300);
    tXQMem_Block* pA = Mem.Claim(200);
    tXQMem_Block* pAbove = Mem.Claim(60);
    const int32_t Rest =
        static_cast<int32_t>(Addr(Mem.Norm().m_pEnd) - (Addr(pAbove) + pAbove->GetSize()) - 52 - 4);
    ASSERT_NE(Mem.Claim(Rest), nullptr);
    Mem.Release(pBelow);
    Mem.Release(pAbove);
    FillPattern(pA, 3);
    uint8_t* pOld = pA->GetData();
    tXQMem_Block* pNew = Mem.Norm().Realloc(pA, 240, XQMEM_NORMAL | XQMEM_TOP_DOWN, 2, 0, 7, "TopDown");
    ASSERT_NE(pNew, nullptr);
    EXPECT_GT(pNew->GetData(), pOld);
    EXPECT_LT(pNew->GetData(), pOld + 200) << "the spans overlap";
    EXPECT_TRUE(HasPattern(pNew->GetData(), 200, 3));
    EXPECT_TRUE(Mem.Norm().CheckIntegrity(true));
  }
  // Growth with a free predecessor that misaligns the span and 32-byte
  // alignment: the block's own start would be aligned, the span's start is
  // not, and no other memory is free.  The data must survive.
  {
    NormalMemoryFixture Mem(4096, 0, 12);
    tXQMem_NormMem& Norm = Mem.Norm();
    tXQMem_Block* pP = Mem.Claim(36);
    tXQMem_Block* pA = Mem.Claim(100);
    tXQMem_Block* pN = Mem.Claim(100);
    const int32_t Rest = static_cast<int32_t>(Addr(Norm.m_pEnd) - (Addr(pN) + pN->GetSize()) - 24);
    ASSERT_NE(Mem.Claim(Rest), nullptr);
    Mem.Release(pP);
    Mem.Release(pN);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(pA->GetData()) % 32, 0u);
    ASSERT_EQ((reinterpret_cast<uintptr_t>(pP) + 24) % 32, 4u);
    FillPattern(pA, 5);
    tXQMem_Block* pNew = Norm.Realloc(pA, 280, XQMEM_NORMAL | XQMem_Align(32), 5, 0, 7, "Grow");
    tXQMem_Block* pHolder = pNew ? pNew : pA;
    EXPECT_TRUE(HasPattern(pHolder->GetData(), 100, 5));
    EXPECT_FALSE(pHolder->IsEmpty());
    EXPECT_TRUE(Norm.CheckIntegrity(true));
  }
}

TEST(XQMemNormal, CountsThatCannotFitAreRefused) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tXQMem_NormMem& Norm = Mem.Norm();
  const int32_t Free = Norm.FreeMem();
  for (uint32_t Bytes : {0x80000000u, 0x7FFFFFFCu, 0xFFFFFFFCu, 64u * 1024}) {
    EXPECT_EQ(Norm.StartClaim(static_cast<int32_t>(Bytes), XQMEM_NORMAL, 2, 0, 1, "Big", nullptr, 0), nullptr)
        << std::hex << Bytes;
    EXPECT_EQ(Norm.StartClaim(static_cast<int32_t>(Bytes), XQMEM_NORMAL | XQMEM_TOP_DOWN, 5, 0, 1, "Big", nullptr, 0),
              nullptr)
        << std::hex << Bytes;
  }
  EXPECT_EQ(Norm.FreeMem(), Free);
  EXPECT_EQ(Norm.m_NumFreeBlocks, 2);
  EXPECT_TRUE(Norm.CheckIntegrity(true));
  tXQMem_Block* p = Mem.Claim(64);
  EXPECT_EQ(Norm.Resize(p, static_cast<int32_t>(0x80000000u)), nullptr);
  EXPECT_EQ(Norm.Realloc(p, static_cast<int32_t>(0x7FFFFFFCu), XQMEM_NORMAL, 2, 0, 1, "Big"), nullptr);
  EXPECT_EQ(Norm.Realloc(p, 64, XQMEM_NORMAL, 31, 0, 1, "Aligned"), nullptr) << "an alignment no block can meet";
  EXPECT_TRUE(p->IsValid(&Norm));
  EXPECT_TRUE(Norm.CheckIntegrity(true));
}

TEST(XQMemNormal, LargestBlockAndAmountFree) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tXQMem_NormMem& Norm = Mem.Norm();
  const int32_t Largest = Norm.LargestBlock(2, 0);
  EXPECT_EQ(Largest, 64 * 1024 - 28 - 52 - 4);
  ASSERT_NE(Mem.Claim(Largest), nullptr) << "the largest block can be claimed whole";
  EXPECT_EQ(Norm.LargestBlock(2, 0), 0);
  EXPECT_EQ(Norm.AmountFree(true), Norm.m_InclusiveFree);
}

TEST(XQMemNormal, DamagedFreeListFailsTheClaim) {
  // A free block whose next-free link leads outside the memory, and one whose
  // link leads to a claimed block: a claim that must pass them fails, in both
  // builds, and the development build reports the damage first.
  for (bool bOutside : {true, false}) {
    NormalMemoryFixture Mem(64 * 1024, 0x5FC);
    tXQMem_Block* pSmall = Mem.Claim(16);
    tXQMem_Block* pClaimed = Mem.Claim(16);
    Mem.Claim(16);
    Mem.Release(pSmall);
    uint32_t* pLink = pSmall->GetNextFreeAddress();
    const uint32_t Saved = *pLink;
    *pLink = XQMem_ToOffset(bOutside ? Mem.RangeEnd() + 256 : reinterpret_cast<uint8_t*>(pClaimed));
    AssertRecorder Asserts;
    EXPECT_EQ(Mem.Claim(20), nullptr) << "a claim that starts at the small block and does not fit it";
#if !ORBIAN_RELEASE_BUILD
    ASSERT_EQ(Asserts.Count(), 1) << Asserts.Describe();
    const std::string Report = Asserts.Last().m_Message;
    if (bOutside) {
      EXPECT_EQ(Report.rfind("8;\nMEMORY OVERWRITE DETECTED at 0x", 0), 0u) << Report;
      EXPECT_NE(Report.find(" in the Normal heap\n,The Next pointer in the block header is invalid.\n"
                            "The block's debug data is as follows:\nFree block :"),
                std::string::npos)
          << Report;
    } else {
      EXPECT_EQ(Report, "Fast pointers should allways point to free memory");
    }
#else
    EXPECT_EQ(Asserts.Count(), 0);
#endif
    EXPECT_FALSE(pClaimed->IsEmpty());
    *pLink = Saved;
    EXPECT_TRUE(Mem.Norm().CheckIntegrity(true));
  }
}

TEST(XQMemNormal, SearchPassesRegionsOfSmallFreeBlocks) {
  // Small free blocks in every 4 KiB region of the lower half, a free block
  // of the claim's own size class that is too small for it at the bottom, so
  // that the search starts there, and one block with room in the middle: the
  // search passes the regions of small blocks and takes that one.  A block
  // that then grows by merging in a passed region is found in its turn.
  NormalMemoryFixture Mem(4u << 20, 0);
  tXQMem_NormMem& Norm = Mem.Norm();
  tXQMem_Block* pBottom = Mem.Claim(676);  // a 700-byte block
  std::vector<tXQMem_Block*> Blocks;
  for (int32_t i = 0; i < 4000; ++i) Blocks.push_back(Mem.Claim(500));  // 524-byte blocks
  ASSERT_NE(Blocks.back(), nullptr);
  Mem.Release(pBottom);
  for (size_t i = 1; i < Blocks.size(); i += 2) Mem.Release(Blocks[i]);
  Mem.Release(Blocks[2000]);  // 1572 bytes free from Blocks[1999] on

  // 726 bytes need a 752-byte block: the class of 640 bytes and up.
  EXPECT_EQ(Mem.Claim(726), Blocks[1999]);
  ASSERT_TRUE(Norm.CheckIntegrity(true));
  Mem.Release(Blocks[100]);  // 1572 bytes free from Blocks[99] on
  EXPECT_EQ(Mem.Claim(726), Blocks[99]);
  EXPECT_EQ(Mem.Claim(676), pBottom) << "the bottom block still fits its own size";
  EXPECT_TRUE(Norm.CheckIntegrity(true));
}
