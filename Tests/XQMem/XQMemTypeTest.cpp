// Memory types: numbers, stop-on values, automatic checks and their reports,
// the claim-order list, the Slow and ByPass types and the iterator.
#include <gtest/gtest.h>

#include <string>

#include "Support/AssertRecorder.h"
#include "Support/XQMemFixture.h"

namespace {


bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

}  // namespace

TEST(XQMemType, ClaimNumbersAndStops) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tXQMem_NormMem& Norm = Mem.Norm();
  tXQMem_Block* pFirst = Mem.Claim(8);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst->m_Flags.GetClaimNum()->m_ClaimNum, 2) << "the counter starts at 1 and grows before use";

  AssertRecorder Asserts;
  // The next claim, of 12 bytes, gets the current number + 1 and stops; the claim of 24 bytes
  // stops on its size. The third claim matches neither.
  Norm.m_StopOnClaimNum = Norm.m_CurClaimNum + 1;
  Norm.m_StopOnClaimSize = 24;
  Mem.Claim(12);
  Mem.Claim(24);
  tXQMem_Block* p = Mem.Claim(12);
  // With + 2 the release of p passes and that of pFirst stops, which is why 2 asserts are recorded
  // before it and 3 after.
  Norm.m_StopOnReleaseNum = Norm.m_CurReleaseNum + 2;
  Mem.Release(p);
  EXPECT_EQ(Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 2);
  Mem.Release(pFirst);
#if !ORBIAN_RELEASE_BUILD
  const auto List = Asserts.Asserts();
  ASSERT_EQ(List.size(), 3u) << Asserts.Describe();
  EXPECT_EQ(List[0].m_Message, "Stop on claim");
  EXPECT_EQ(List[1].m_Message, "Stop on claim size");
  EXPECT_EQ(List[2].m_Message, "Stop on release");
#else
  EXPECT_EQ(Asserts.Count(), 0);
#endif
}

TEST(XQMemType, AutomaticChecks) {
  NormalMemoryFixture Mem(64 * 1024, 0x4FC);  // Auto check and Lazy checks
  tXQMem_NormMem& Norm = Mem.Norm();
  Norm.m_CheckCounter = 0;
  EXPECT_FALSE(Norm.NeedToCheck());
  for (int i = 0; i < 10000; ++i) Norm.UpdateCheckCount();
  EXPECT_FALSE(Norm.NeedToCheck()) << "the counter must exceed the frequency";
  // Update 10001 is the first to exceed the frequency of 10000.
  Norm.UpdateCheckCount();
  EXPECT_TRUE(Norm.NeedToCheck());
  Norm.SetDebugFeatures(0, tXQMem_Flags::LAZY_CHECKS);
  // Back to 0, so that only the cleared flag can explain the result.
  Norm.m_CheckCounter = 0;
  EXPECT_TRUE(Norm.NeedToCheck()) << "without lazy checks every operation checks";

  // An overwrite after a check is reported by the next automatic check.
  tXQMem_Block* pA = Mem.Claim(32);
  tXQMem_Block* pB = Mem.Claim(32);
  ASSERT_TRUE(pA && pB);
  AssertRecorder Asserts;
  uint8_t* pCookie = pA->GetData() + 32;  // the first post-cookie word
  // Flips one bit, so the same operation at the end of the test restores the cookie before the
  // heap is torn down.
  NormalMemoryFixture::PokeWord(pCookie, NormalMemoryFixture::PeekWord(pCookie) ^ 0x40);
  // Lazy checks are off by now, so this claim runs a check and finds the damage in pA.
  Mem.Claim(16);
#if !ORBIAN_RELEASE_BUILD
  ASSERT_GE(Asserts.Count(), 2) << Asserts.Describe();
  const std::string Report = Asserts.Asserts()[0].m_Message;
  // rfind from position 0 is a prefix test; the address that follows can differ from run to run.
  EXPECT_EQ(Report.rfind("8;\nMEMORY OVERWRITE DETECTED at 0x", 0), 0u) << Report;
  EXPECT_TRUE(Has(Report, "because 'Post cookie corrupt'.")) << Report;
  EXPECT_TRUE(Has(Report, "The heap was last known to be ok at claim")) << Report;
  EXPECT_TRUE(Has(Report, " which claimed the following block:\n")) << Report;
  EXPECT_TRUE(Asserts.Contains("Heap corrupt due to overwrite in your code."));
#else
  EXPECT_EQ(Asserts.Count(), 0);
#endif
  NormalMemoryFixture::PokeWord(pCookie, NormalMemoryFixture::PeekWord(pCookie) ^ 0x40);
}

TEST(XQMemType, OverwriteReports) {
#if ORBIAN_RELEASE_BUILD
  // The release build finds the damage and reports nothing.
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tXQMem_Block* p = Mem.Claim(32);
  // The pre-cookie is the 4-byte word just before the data.
  uint8_t* pCookie = p->GetData() - 4;
  NormalMemoryFixture::PokeWord(pCookie, 0);
  AssertRecorder Asserts;
  EXPECT_FALSE(Mem.Norm().CheckIntegrity(false));
  EXPECT_EQ(Asserts.Count(), 0);
  NormalMemoryFixture::PokeWord(pCookie, tXQMem_HeapI::m_PreCookie);
#else
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tXQMem_NormMem& Norm = Mem.Norm();
  tXQMem_Block* pA = Mem.Claim(32);
  tXQMem_Block* pB = Mem.Claim(32);
  tXQMem_Block* pC = Mem.Claim(32);

  struct Case {
    tXQMem_MemType::tCheckType m_Type;
    tXQMem_Block* m_pChecked;
    const char* m_pExpected;
  };
  tXQMem_Block* pGone = Mem.Claim(32);
  // Only the address of the released block is used. The report has to notice that no claimed block
  // is there any more and say so instead of describing it.
  tXQMem_Block* pGoneAddress = pGone;
  Mem.Release(pGone);
  // Each case pretends that the last good check was of another kind. The release and user cases
  // have no block to describe and pass null.
  const Case Cases[] = {
      {tXQMem_MemType::CTCLAIM, pC, "at claim 7 which claimed the following block:\n"},
      {tXQMem_MemType::CTCLAIM, pGoneAddress, "at claim 7 which has since been released."},
      {tXQMem_MemType::CTRELEASE, nullptr, "at release 7 The memory"},
      {tXQMem_MemType::CTREALLOC, pC, "at realloc 7 which resulted in the following block:\n"},
      {tXQMem_MemType::CTUSER, nullptr, "when you last called CheckIntegrity. The memory"},
  };
  uint8_t* pPreCookie = pB->GetData() - 4;
  // pB is the one damaged because it has a block before it, pA, which the report can name.
  NormalMemoryFixture::PokeWord(pPreCookie, 0);
  for (const Case& C : Cases) {
    AssertRecorder Asserts;
    // The report is built from this record, so it is set by hand in each round.
    Norm.SetLastChecked(C.m_Type, 7, C.m_pChecked);
    EXPECT_FALSE(Norm.CheckIntegrity(false));
    ASSERT_EQ(Asserts.Count(), 1);
    const std::string Report = Asserts.Last().m_Message;
    EXPECT_TRUE(Has(Report, "in the Normal heap.\n,Block header at 0x")) << Report;
    EXPECT_TRUE(Has(Report, "is invalid because 'Pre cookie corrupt'. The block before it in the heap is at address"))
        << Report;
    EXPECT_TRUE(Has(Report, C.m_pExpected)) << Report;
    EXPECT_TRUE(Has(Report, "The memory corruption therefore occurred between that operation and this call.\n"));
  }
  NormalMemoryFixture::PokeWord(pPreCookie, tXQMem_HeapI::m_PreCookie);

  // Damage in a neighbour's link, and damage to the first block: no sentence
  // about the block before.
  for (tXQMem_Block* pDamaged : {pB, pA}) {
    AssertRecorder Asserts;
    // For pB the damage sits in pC, whose back link is bent to pA; the check finds it while
    // looking at pB. For pA its own type field is overwritten with the offset of a block. Each
    // round restores the field, so a report has one cause.
    uint32_t* pField = pDamaged == pB ? &pC->m_pPrev : &pA->m_pMType;
    const uint32_t Saved = *pField;
    *pField = XQMem_ToOffset(pDamaged == pB ? pA : pB);
    EXPECT_FALSE(Norm.CheckIntegrity(false));
    const std::string Report = Asserts.Last().m_Message;
    EXPECT_FALSE(Has(Report, "The block before it")) << Report;
    EXPECT_TRUE(Has(Report, pDamaged == pB ? "because '-Next block's previous pointer does not point to this block'."
                                           : "because 'm_pMType Overwritten'."))
        << Report;
    *pField = Saved;
  }
  // Passes only if all the damage done above has been undone.
  EXPECT_TRUE(Norm.CheckIntegrity(true));
#endif
}

TEST(XQMemType, ConstantReport) {
  NormalMemoryFixture Mem(64 * 1024, 0x7FF);
  tXQMem_Block* p = Mem.Claim(32);
  p->m_Flags.SetConstant(true);
  // Changes the data and leaves the cookies whole, so the cookie checks have nothing to find.
  p->GetData()[0] ^= 1;
  AssertRecorder Asserts;
  EXPECT_TRUE(Mem.Norm().CheckIntegrity(false)) << "only thorough checks look at constant blocks";
  EXPECT_FALSE(Mem.Norm().CheckIntegrity(true));
#if !ORBIAN_RELEASE_BUILD
  const std::string Report = Asserts.Last().m_Message;
  EXPECT_EQ(Report.rfind("\nCONSTANT MEMORY BLOCK MODIFIED in the Normal heap.\n,The block that has been modified is:\n", 0),
            0u)
      << Report;
#endif
}

TEST(XQMemType, SlowByPassAndIterator) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  EXPECT_EQ(Mem.Slow().StartClaim(16, XQMEM_SLOW, 2, 0, 1, "Slow", nullptr, 0), nullptr);
  EXPECT_EQ(Mem.ByPass().StartClaim(16, XQMEM_BYPASS, 2, 0, 1, "ByPass", nullptr, 0), nullptr);
  // The answer is -1 and not 0, which tells an unsupported type from one that is full.
  EXPECT_EQ(Mem.Slow().FreeMem(), -1);
  EXPECT_EQ(Mem.ByPass().AmountFree(true), -1);
  EXPECT_TRUE(Mem.ByPass().CheckIntegrity(true));
  {
    AssertRecorder Asserts;
    Mem.ByPass().DoRelease(nullptr);
    // Compared with the kind of build: the message must appear in the development build and be
    // absent in the release build.
    EXPECT_EQ(Asserts.Contains("This memory type is not supported on the Wii. A Claim should not have been possible."),
              !ORBIAN_RELEASE_BUILD);
  }

  tXQMem_Block* pA = Mem.Claim(16);
  tXQMem_Block* pB = Mem.Claim(16);
  tXQMem_HeapI::tXQMem_Iterator It(&Mem.Norm(), &Mem.ByPass());
  std::vector<tXQMem_Block*> Seen;
  while (!It.End()) Seen.push_back(It.GetAndProgress());
  // The walk yields claimed and empty blocks alike, and the end block of Normal memory as well;
  // ByPass adds nothing.
  ASSERT_EQ(Seen.size(), 4u);
  EXPECT_EQ(Seen[0], pA);
  EXPECT_EQ(Seen[1], pB);
  EXPECT_TRUE(Seen[2]->IsEmpty());
  EXPECT_EQ(Seen[3], Mem.Norm().m_pEnd);
}

TEST(XQMemType, Fragmentation) {
  for (bool bOlderFirst : {true, false}) {
    NormalMemoryFixture Mem(64 * 1024, 0x5FC | tXQMem_Flags::FRAGMENTATION | tXQMem_Flags::FRAG_CHECK);
    tXQMem_Block* pA = Mem.Claim(16);
    tXQMem_Block* pB = Mem.Claim(16);
    EXPECT_EQ(Mem.Norm().m_pFirstClaim, pA);
    EXPECT_EQ(Mem.Norm().m_pLastFragClaim, pB);
    AssertRecorder Asserts;
    // Releasing the older block while the newer one is still claimed counts as fragmentation;
    // releasing in the reverse order of the claims does not.
    Mem.Release(bOlderFirst ? pA : pB);
    EXPECT_EQ(Mem.Norm().CheckForFragmentation(), bOlderFirst);
    EXPECT_EQ(Asserts.Contains("Fragmentation occured."), bOlderFirst && !ORBIAN_RELEASE_BUILD);
    Mem.Release(bOlderFirst ? pB : pA);
    EXPECT_EQ(Mem.Norm().m_pFirstClaim, nullptr);
    // With no claims left the answer is false, even in the round that was fragmented a moment ago.
    EXPECT_FALSE(Mem.Norm().CheckForFragmentation());
    EXPECT_TRUE(Mem.Norm().CheckIntegrity(true));
  }
}
