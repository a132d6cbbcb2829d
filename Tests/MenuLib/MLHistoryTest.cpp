// The screen history's changes of screen, going back, and the remembered
// highlights' records, on screens built in code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLibTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

// Builds screens with the fixture's MakeScreen, moves between them through tMLHistory's static
// calls, then reads back the current and previous screens and the root entry. The history, the
// sub-screen flag and the progress value are static state, so the order of calls within a test
// matters. The last two tests need no screen: they drive the progress value and tMLOldHighlight
// directly.
class MLHistoryTest : public MenuLibFixture {};

TEST_F(MLHistoryTest, GoToAndBackRestoresTheFirstScreen) {
  tMLScreen* pA = MakeScreen("a", true);
  tMLScreen* pB = MakeScreen("b", true);
  tMLHistory::GoTo(pA, 1, nullptr, true);
  tMLHistory::GoTo(pB, 2, nullptr, true);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pB);
  EXPECT_EQ(tMLHistory::GetPrevScreen(), pA);
  EXPECT_EQ(tMLHistory::Prev(true, 1), 1);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
  // Going back brings back the number given with the first GoTo, 1, and not the 2 that came with
  // pB.
  EXPECT_EQ(tMLHistory::GetRootHistory()->m_Data1, 1);
  // Nothing behind: no step.
  EXPECT_EQ(tMLHistory::Prev(true, 1), 0);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
}

TEST_F(MLHistoryTest, ASubScreenKeepsItsParentOpenAndGoesBackToIt) {
  tMLScreen* pA = MakeScreen("a", true);
  tMLScreen* pSub = MakeScreen("sub", true);
  tMLHistory::GoTo(pA, 0, nullptr, true);
  // The flag is static, so it is on just around the GoTo of pSub.
  tMLHistory::SetOpenAsSubScreen(true);
  tMLHistory::GoTo(pSub, 0, nullptr, true);
  tMLHistory::SetOpenAsSubScreen(false);
  EXPECT_GE(m_pLib->GetScreenIndex(pA), 0) << "the parent stays open";
  EXPECT_EQ(tMLHistory::GetPrevScreen(), pA);
  // Taken while pSub is still open, so that an equal index after Prev shows pA kept its place.
  const int32_t IndexOfA = m_pLib->GetScreenIndex(pA);
  EXPECT_EQ(tMLHistory::Prev(true, 1), 1);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
  EXPECT_EQ(m_pLib->GetScreenIndex(pA), IndexOfA) << "not inserted again";
  EXPECT_LT(m_pLib->GetScreenIndex(pSub), 0);
}

TEST_F(MLHistoryTest, ChangingToTheCurrentScreenDoesNothing) {
  tMLScreen* pA = MakeScreen("a", true);
  tMLHistory::GoTo(pA, 4, nullptr, true);
  tMLHistory* pEntry = tMLHistory::GetRootHistory();
  // The number 9 and the reason USER differ from the stored 4 and GOTO, so a change that went
  // through would show in the checks below.
  tMLHistory::ChangeScreen(tMLHistory::CHANGESCREEN_USER, pA, 9, nullptr, nullptr);
  EXPECT_EQ(tMLHistory::GetRootHistory(), pEntry);
  EXPECT_EQ(pEntry->m_Data1, 4);
  EXPECT_EQ(tMLHistory::GetChangeScreenReason(), tMLHistory::CHANGESCREEN_GOTO);
}

TEST_F(MLHistoryTest, AGoToOfAScreenWithoutARootChangesNothing) {
  tMLScreen* pA = MakeScreen("a", true);
  tMLScreen* pBare = MakeScreen("bare", false);
  tMLHistory::GoTo(pA, 0, nullptr, true);
  tMLHistory::GoTo(pBare, 0, nullptr, true);
  ExpectMessage(std::string("Tried to go to screen ") + pBare->GetName() + " which has no root control");
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
}

TEST_F(MLHistoryTest, ProgressKeepsTheLargestValueSinceTheLastNonPositiveOne) {
  // From a clear bar, whatever an earlier test left.
  tMLProgress::SetTimerBarValue(0);
  // Pairs of given and kept value: 3 after 5 leaves 5, 9 raises it, and 0 is stored as it is, so 2
  // then counts although 9 came before. -4 clears the maximum in the same way.
  const std::vector<std::pair<int32_t, int32_t>> Steps = {{5, 5}, {3, 5}, {9, 9}, {0, 0}, {2, 2}, {-4, -4}, {1, 1}};
  for (const auto& [Given, Kept] : Steps) {
    tMLProgress::SetTimerBarValue(Given);
    EXPECT_EQ(tMLProgress::m_TimerBarValue, Kept) << "after " << Given;
  }
  tMLProgress::SetTimerBarValue(0);
}

TEST_F(MLHistoryTest, CopyFromCopiesTheGameDataIntoABlockOfTheSameSize) {
  tMLOldHighlight From;
  From.m_pData = tXQMem::Claim(40, XQMEM_NORMAL, __LINE__, "test data");
  std::memset(From.m_pData, 0x5A, 40);
  From.m_HighlightLinkNum[2] = 3;
  tMLOldHighlight To;
  To.CopyFrom(&From);
  ASSERT_NE(To.m_pData, nullptr);
  EXPECT_NE(To.m_pData, From.m_pData);
  EXPECT_EQ(tXQMem::GetSize(To.m_pData), tXQMem::GetSize(From.m_pData));
  // Byte 39 is the last of the 40, so the copy reached the end of the block.
  EXPECT_EQ(static_cast<unsigned char*>(To.m_pData)[39], 0x5A);
  EXPECT_EQ(To.m_HighlightLinkNum[2], 3);
  void* pOwn = To.m_pData;
  To.CopyFrom(&From);
  EXPECT_EQ(To.m_pData, pOwn) << "a block of the right size is reused";
}

}  // namespace
