// The slider screen's start-up registrations and the variables its prompts,
// tips and bar set.
#include <gtest/gtest.h>

#include <string>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "Slide/SlidePuzzleMenu.h"
#include "Slide/SlidePuzzleMgr.h"
#include "Support/FileLayerFixture.h"

class SlidePuzzleMenu : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    tSlidePuzzleMenu::InitialisePreScreenFunctions();
    tSlidePuzzleMenu::InitialisePreLoad();
    ASSERT_NE(tSlidePuzzleMenu::m_pSliderDS, nullptr);
  }
  static int32_t Var(uint32_t ID) { return tSlidePuzzleMenu::m_pSliderDS->GetInteger(static_cast<int32_t>(ID)); }
  static std::string Vars() {
    return std::to_string(Var(tSlidePuzzleMenu::ID_START)) + std::to_string(Var(tSlidePuzzleMenu::ID_BACK)) +
           std::to_string(Var(tSlidePuzzleMenu::ID_TIPS)) + std::to_string(Var(tSlidePuzzleMenu::ID_TIPS_CHECKED)) +
           std::to_string(Var(tSlidePuzzleMenu::ID_SHORTCUT_BAR));
  }
  static void SetAll(int32_t v) {
    for (uint32_t ID : {tSlidePuzzleMenu::ID_START, tSlidePuzzleMenu::ID_BACK, tSlidePuzzleMenu::ID_TIPS,
                        tSlidePuzzleMenu::ID_TIPS_CHECKED, tSlidePuzzleMenu::ID_SHORTCUT_BAR})
      tSlidePuzzleMenu::m_pSliderDS->SetInteger(static_cast<int32_t>(ID), v);
  }
};

TEST_F(SlidePuzzleMenu, StartUpRegistersTheDataSourceAndTheHint) {
  tMLSelectFunc* pHint = tMLSelectFunc::Find(tSlidePuzzleMenu::HINT_FUNC_PATH);
  ASSERT_NE(pHint, nullptr);
  EXPECT_TRUE(pHint->HasFunction());
  pHint->DecRef();
  // Without the screen file the events have nowhere to go, but Restart's
  // function is made all the same.
  tSlidePuzzleMenu::InitialisePostLoad();
  tMLSelectFunc* pReset = tMLSelectFunc::Find(tSlidePuzzleMenu::RESET_FUNC_PATH);
  ASSERT_NE(pReset, nullptr);
  EXPECT_EQ(pReset, tSlidePuzzleMenu::m_pResetFunc);
  pReset->DecRef();
  EXPECT_EQ(Vars(), "00000");
}

TEST_F(SlidePuzzleMenu, PromptsTipsAndBarSetTheirVariables) {
  // Start, Back, Tips, TipsChecked, ShowShortcutBar after each call, from all 1 / all 0.
  const struct {
    void (*pCall)();
    const char* pFromOnes;
    const char* pFromZeros;
  } Cases[] = {
      {[] { tSlidePuzzleMenu::ShowNavBar(true); }, "11001", "11001"},
      {[] { tSlidePuzzleMenu::ShowNavBar(false); }, "00010", "00000"},
      {[] { tSlidePuzzleMenu::ShowStartPrompt(true); }, "11011", "10000"},
      {[] { tSlidePuzzleMenu::ShowStartPrompt(false); }, "01101", "00100"},
      {[] { tSlidePuzzleMenu::HideTips(); }, "11011", "00000"},
  };
  for (const auto& c : Cases) {
    SetAll(1);
    c.pCall();
    EXPECT_EQ(Vars(), c.pFromOnes);
    SetAll(0);
    c.pCall();
    EXPECT_EQ(Vars(), c.pFromZeros);
  }
}

TEST_F(SlidePuzzleMenu, TheStartPromptSaysStartWithoutAMovedBoard) {
  // No text table here: the message's key is what shows.
  tSlidePuzzleMenu::ShowStartPrompt(true);
  EXPECT_STREQ(tSlidePuzzleMenu::m_pSliderDS->GetString(static_cast<int32_t>(tSlidePuzzleMenu::ID_START_TEXT)),
               "start_puzzle");
}

TEST_F(SlidePuzzleMenu, NoActiveBoardLeavesTheHUDAlone) {
  tSlidePuzzleMenu::SetSlideHUDInfo();
  tSlidePuzzleMenu::SetSlideHUDCurrentTime();
  EXPECT_EQ(m_Asserts.Count(), 0);
}
