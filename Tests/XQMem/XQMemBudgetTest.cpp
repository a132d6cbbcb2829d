// Memory budgets: the stack, limits, use and the descriptors that carry them.
#include <gtest/gtest.h>

#include "Support/AssertRecorder.h"
#include "Support/XQMemFixture.h"

namespace {
// Drives the budget stack and its use counters through real claims. A push makes an entry current,
// and a claim made under it records the entry in its descriptor and adds its size to the budget's
// use, which a release takes off again. The limit is checked when the budget is popped. Stack and
// counters are shared by the whole process and outlive each fixture, so the tests compare with
// earlier values or balance what they took.
typedef tXQMem_HeapI::tBudget tBudget;
}  // namespace

TEST(XQMemBudget, PushClaimPopOverTheLimit) {
  NormalMemoryFixture Mem(256 * 1024, 0x5FC);
  tBudget::SetBudgetID(5, "Sounds", 3000);
  const int32_t Before = tBudget::GetBudgetUse(5);
  tBudget::PushBudget(5, 9, "Effects");
  tXQMem_Block* pA = Mem.Claim(2000);
  tXQMem_Block* pB = Mem.Claim(2100);
  EXPECT_EQ(tBudget::GetBudgetUse(5), Before + 4100);
  const tXQMem_Descriptor* pDesc = pA->m_Flags.GetDescriptor();
  EXPECT_EQ(pDesc->m_BudgetID, 5);
  EXPECT_EQ(pDesc->m_BudgetSubID, 9);
  EXPECT_STREQ(pDesc->GetBudgetString(), "Effects");
  AssertRecorder Asserts;
  tBudget::PopBudget();
#if !ORBIAN_RELEASE_BUILD
  // 4,100 - 3,000 = 1,100 bytes over: 2 KB rounded up.
  EXPECT_EQ(Asserts.Last().m_Message, "1;Memory budget exceeded (Sounds by 2KB)") << Asserts.Describe();
#else
  EXPECT_EQ(Asserts.Count(), 0);
#endif
  Mem.Release(pA);
  Mem.Release(pB);
  EXPECT_EQ(tBudget::GetBudgetUse(5), Before);
  // Takes the name and the limit of 3,000 away again, as the table entry would stay for the tests
  // that follow.
  tBudget::SetBudgetID(5, nullptr, -1);
}

TEST(XQMemBudget, StackOverflowBalances) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  const int32_t Start = tBudget::GetStackPosition();
  AssertRecorder Asserts;
  // One push more than the stack stores: entries 0 to 31 fit, and the last one raises the single
  // assertion.
  for (int i = 0; i < 33; ++i) tBudget::PushBudget(static_cast<uint8_t>(i % 8), static_cast<uint16_t>(i), "Deep");
  EXPECT_EQ(Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Last().m_Message, "7^;Budget stack overflow");
#endif
  // Past the stack, claims take the top stored entry.
  tXQMem_Block* p = Mem.Claim(16);
  EXPECT_EQ(p->m_Flags.GetDescriptor()->m_BudgetSubID, 31);
  // The refused push needs its pop too: 33 pops for 33 pushes bring the position back to the
  // start.
  for (int i = 0; i < 33; ++i) tBudget::PopBudget();
  EXPECT_EQ(tBudget::GetStackPosition(), Start);
  Mem.Release(p);
}

TEST(XQMemBudget, IdentifiersOutsideTheTableAreNoBudget) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tBudget::SetBudgetID(100, "Nowhere", 10);
  EXPECT_EQ(tBudget::GetBudgetName(100), nullptr);
  tBudget::PushBudget(100, 1, "Outside");
  tXQMem_Block* p = Mem.Claim(64);
  EXPECT_EQ(p->m_Flags.GetDescriptor()->m_BudgetID, tBudget::NO_BUDGET);
  EXPECT_EQ(tBudget::GetBudgetUse(100), 0);
  AssertRecorder Asserts;
  // The 64 bytes would exceed the limit of 10 given above, so a silent pop shows that the limit
  // was not kept.
  tBudget::PopBudget();
  Mem.Release(p);
  EXPECT_EQ(Asserts.Count(), 0);
}

TEST(XQMemBudget, NegativeUseAndEarlyPush) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  // A push made before any claim is kept by the first descriptor.
  tBudget::PushBudget(7, 3, "Early");
  tXQMem_Block* p = Mem.Claim(40);
  EXPECT_EQ(p->m_Flags.GetDescriptor()->m_BudgetID, 7);
  tBudget::PopBudget();
  AssertRecorder Asserts;
  tBudget::ClearDescriptor(p);
  tBudget::ClearDescriptor(p);  // taken off twice: the use drops below 0
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("Negative budget usage")) << Asserts.Describe();
#endif
  // The claim added 40, the first clearing brought the use to 0 and the second to -40.
  EXPECT_EQ(tBudget::GetBudgetUse(7), -40);
  tBudget::PushBudget(7, 3, "Balance");
  // This block is left claimed on purpose: its 40 bytes bring the use from -40 back to 0, and a
  // release would take them off again.
  tXQMem_Block* pBalance = Mem.Claim(40);
  tBudget::PopBudget();
  EXPECT_EQ(tBudget::GetBudgetUse(7), 0);
  (void)pBalance;
}
