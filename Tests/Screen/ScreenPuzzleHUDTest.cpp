// The puzzles' heads-up screen: its time texts, the swap of the times at the
// end of a puzzle and the records of the seven puzzle indices.
#include <cstring>

#include "Screen/FrontEndScreenFixture.h"
#include "Screen/ScreenPuzzleHUD.h"

namespace {

// Checks the heads-up screen at two levels: the static table of seven records, and the data source
// variables that the screen shows. The time setters write to both, while other fields are filled
// in the record and reach the variables through UpdatePuzzleInfo. Both outlive a test, so SetUp
// zeroes the records and the swap flag.
class PuzzleHUD : public FrontEndScreenFixture {
 protected:
  void SetUp() override {
    FrontEndScreenFixture::SetUp();
    tScreenPuzzleHUD::InitialisePreLoad();
    m_pScreen = MakeScreen("puzzle_hud");
    tScreenPuzzleHUD::InitialisePostLoad();
    std::memset(tScreenPuzzleHUD::m_PuzzleHUDInfo, 0, sizeof(tScreenPuzzleHUD::m_PuzzleHUDInfo));
    m_pDS = tScreenPuzzleHUD::m_pDS;
    m_pDS->SetInteger(static_cast<int32_t>(tScreenPuzzleHUD::ID_SWAP_SCORES), 0);
    m_Asserts.Clear();
  }
  void TearDown() override {
    // The pointer is static and would otherwise outlast the screen made for this test.
    tScreenPuzzleHUD::m_pScreen = nullptr;
    FrontEndScreenFixture::TearDown();
  }
  int32_t Swap() const { return Int(m_pDS, tScreenPuzzleHUD::ID_SWAP_SCORES); }

  tMLScreen* m_pScreen = nullptr;
  tMLDS* m_pDS = nullptr;
};

TEST_F(PuzzleHUD, TimesShowAsHoursMinutesAndSecondsWithDashesForNoBestTime) {
  struct tCase {
    uint32_t m_Milliseconds;
    const char* m_pBest;
    const char* m_pCurrent;
  };
  // Milliseconds are cut down to whole seconds: 3723000 gives 3723 s, or 1 h, 2 min and 3 s. A
  // best time under one second, such as 999, shows dashes, while a current time shows zeros. Hours
  // have at least two digits but may grow: the largest 32-bit value is 4294967 s, which is 1193 h,
  // 2 min and 47 s.
  const tCase Cases[] = {
      {0, "--:--:--", "00:00:00"},
      {999, "--:--:--", "00:00:00"},
      {61000, "00:01:01", "00:01:01"},
      {3723000, "01:02:03", "01:02:03"},
      {4294967295u, "1193:02:47", "1193:02:47"},
  };
  for (const tCase& rCase : Cases) {
    tScreenPuzzleHUD::SetBestTime(2, rCase.m_Milliseconds);
    tScreenPuzzleHUD::SetCurrentTime(2, rCase.m_Milliseconds);
    EXPECT_STREQ(tScreenPuzzleHUD::m_PuzzleHUDInfo[2].m_BestTime, rCase.m_pBest) << rCase.m_Milliseconds;
    EXPECT_STREQ(tScreenPuzzleHUD::m_PuzzleHUDInfo[2].m_CurrentTime, rCase.m_pCurrent) << rCase.m_Milliseconds;
    EXPECT_EQ(Str(m_pDS, tScreenPuzzleHUD::ID_BEST_TIME), rCase.m_pBest);
    EXPECT_EQ(Str(m_pDS, tScreenPuzzleHUD::ID_CURRENT_TIME), rCase.m_pCurrent);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(PuzzleHUD, FinalResultsSwapTheTimesForANewBestNoBestOrWhenForced) {
  struct tCase {
    uint32_t m_Current, m_Best;
    bool m_bForce;
    int32_t m_Swap;
  };
  // A best of 0 means there is none, so 5000 against 0 swaps. Equalling the best is not a new
  // best, and a slower 6000 swaps only when forced.
  const tCase Cases[] = {
      {5000, 5000, false, 0}, {5000, 0, false, 1}, {4000, 5000, false, 1},
      {6000, 5000, true, 1},  {6000, 5000, false, 0},
  };
  for (const tCase& rCase : Cases) {
    // Cleared for each row, so a swap left by the row before can't pass for this one's.
    m_pDS->SetInteger(static_cast<int32_t>(tScreenPuzzleHUD::ID_SWAP_SCORES), 0);
    tScreenPuzzleHUD::FinalizeResults(rCase.m_Current, rCase.m_Best, rCase.m_bForce);
    EXPECT_EQ(Swap(), rCase.m_Swap) << rCase.m_Current << " " << rCase.m_Best << " " << rCase.m_bForce;
  }
}

TEST_F(PuzzleHUD, RecordsCopyToTheScreenAndAnIndexOutsideTheSevenChangesNothing) {
  // The pointer leads into the table itself, so writing through it changes record 6, the last
  // valid one. The level is copied into the record's own array, but the names and info are held as
  // pointers, so their texts must outlive the record.
  tPuzzleHUDInfo* pInfo = tScreenPuzzleHUD::GetHUDInfo(6);
  ASSERT_EQ(pInfo, &tScreenPuzzleHUD::m_PuzzleHUDInfo[6]);
  pInfo->m_pName = "Parrots";
  pInfo->m_pInfo = "Bright birds";
  std::strcpy(pInfo->m_Level, "Level 2");
  pInfo->m_pBestPlayer = "Pip";
  pInfo->m_pCurrentPlayer = "Ada";
  tScreenPuzzleHUD::UpdatePuzzleInfo(6);
  EXPECT_EQ(Str(m_pDS, tScreenPuzzleHUD::ID_NAME), "Parrots");
  EXPECT_EQ(Str(m_pDS, tScreenPuzzleHUD::ID_INFO), "Bright birds");
  EXPECT_EQ(Str(m_pDS, tScreenPuzzleHUD::ID_LEVEL), "Level 2");
  EXPECT_EQ(Str(m_pDS, tScreenPuzzleHUD::ID_BEST_PLAYER), "Pip");
  EXPECT_EQ(Str(m_pDS, tScreenPuzzleHUD::ID_CURRENT_PLAYER), "Ada");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Puts a known best time on the screen. If an invalid index got through with 5000, the text
  // would read "00:00:05" instead.
  tScreenPuzzleHUD::SetBestTime(1, 3723000);
  const tPuzzleHUDInfo Before[7] = {tScreenPuzzleHUD::m_PuzzleHUDInfo[0], tScreenPuzzleHUD::m_PuzzleHUDInfo[1],
                                    tScreenPuzzleHUD::m_PuzzleHUDInfo[2], tScreenPuzzleHUD::m_PuzzleHUDInfo[3],
                                    tScreenPuzzleHUD::m_PuzzleHUDInfo[4], tScreenPuzzleHUD::m_PuzzleHUDInfo[5],
                                    tScreenPuzzleHUD::m_PuzzleHUDInfo[6]};
  // 7 is the first index past the table and -1 the one before it.
  for (int32_t Index : {7, -1}) {
    m_Asserts.Clear();
    EXPECT_EQ(tScreenPuzzleHUD::GetHUDInfo(Index), nullptr);
    // Builds without asserts record no report, so there just the null result and the unchanged
    // data are checked.
    EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("Invalid index")) << m_Asserts.Describe();
    tScreenPuzzleHUD::SetBestTime(Index, 5000);
    tScreenPuzzleHUD::SetCurrentTime(Index, 5000);
    tScreenPuzzleHUD::UpdatePuzzleInfo(Index);
  }
  EXPECT_EQ(std::memcmp(Before, tScreenPuzzleHUD::m_PuzzleHUDInfo, sizeof(Before)), 0);
  EXPECT_EQ(Str(m_pDS, tScreenPuzzleHUD::ID_BEST_TIME), "01:02:03");
  EXPECT_EQ(Str(m_pDS, tScreenPuzzleHUD::ID_NAME), "Parrots");
}

// The fixture makes no times container, so the reset can't reach its animation; the swap flag must
// be cleared all the same.
TEST_F(PuzzleHUD, ResettingTheSwapWithoutItsContainerReportsAndStillClearsTheSwap) {
  tScreenPuzzleHUD::SetSwapScore();
  EXPECT_EQ(Swap(), 1);
  tScreenPuzzleHUD::ResetSwapScoreAnims();
  EXPECT_EQ(Swap(), 0);
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("//menulib/main/jigsaw_times_container missing reset of high score anim will not work"))
      << m_Asserts.Describe();
  tScreenPuzzleHUD::FadeInfo(true);
  EXPECT_EQ(Int(m_pDS, tScreenPuzzleHUD::ID_INFO_CHECKED), 1);
  tScreenPuzzleHUD::FadeInfo(false);
  EXPECT_EQ(Int(m_pDS, tScreenPuzzleHUD::ID_INFO_CHECKED), 0);
}

TEST_F(PuzzleHUD, OpensAboveTheCurrentScreenAndCloses) {
  tMLScreen* pUnder = MakeScreen("jigsaw");
  // Gives the heads-up screen a current screen to open above.
  tMLHistory::GoTo(pUnder, 0, nullptr, true);
  tScreenPuzzleHUD::AddScreen();
  EXPECT_GE(tMenuLib::Get()->GetScreenIndex(m_pScreen), 0);
  tScreenPuzzleHUD::RemoveScreen();
  // An index of -1 means the screen is no longer in the menu library's list.
  EXPECT_EQ(tMenuLib::Get()->GetScreenIndex(m_pScreen), -1);
}

}  // namespace
