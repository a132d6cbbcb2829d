// The slider screen's start-up registrations, the variables its prompts,
// tips and bar set, and the presses the played program check makes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "Slide/SlidePuzzleMenu.h"
#include "Slide/SlidePuzzleMgr.h"
#include "QFInput/QFInput.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "SlidePresentation/SlidePresentationFixture.h"
#include "Slide/SlidePuzzle.h"
#include "MenuLib/MenuLib.h"

class SlidePuzzleMenu : public SlidePresentationTest {
 protected:
  void SetUp() override {
    SlidePresentationTest::SetUp();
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

namespace {
// The D-pad releases of an input script, in order.
std::vector<uint32_t> ScriptReleases(const char* pPath) {
  std::vector<uint32_t> Out;
  std::ifstream In(pPath);
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream Words(Line);
    std::string Frame, Remote, What, Button;
    if (!(Words >> Frame >> Remote >> What >> Button) || Frame[0] == '#' || What != "release") continue;
    if (Button == "UP") Out.push_back(tQFInput::ACTION_UP);
    if (Button == "DOWN") Out.push_back(tQFInput::ACTION_DOWN);
    if (Button == "LEFT") Out.push_back(tQFInput::ACTION_LEFT);
    if (Button == "RIGHT") Out.push_back(tQFInput::ACTION_RIGHT);
  }
  return Out;
}
}  // namespace

// The played program check presses the D-pad once a slide: board 0, as the
// manager shuffles it, started and given those presses through its own
// button handling (each slide's animation let finish), is solved, and not
// before the last press.
TEST_F(SlidePuzzleMenu, TheProgramChecksPressesSolveBoardZero) {
  const std::vector<uint32_t> Presses = ScriptReleases(ORBIAN_SLIDE_SCRIPT);
  ASSERT_FALSE(Presses.empty()) << ORBIAN_SLIDE_SCRIPT;
  tScreenPuzzleHUD::InitialisePreLoad();
  ASSERT_NE(tSlidePuzzleMgr::Instance()->GetPuzzle(0), nullptr);
  tSlidePuzzle& Board = *tSlidePuzzleMgr::Instance()->GetPuzzle(0);
  ASSERT_FALSE(Board.GetModified());
  Board.SetActive(true, nullptr, m_pContainer, nullptr, -1);
  auto Frame = [&Board](uint32_t Released) {
    tMenuLib::Get()->SetReleasedButtons(0, Released);
    Board.Update(false);
    tMenuLib::Get()->SetReleasedButtons(0, 0);
  };
  Frame(0);
  Frame(tQFInput::ACTION_BUTTON1);
  ASSERT_EQ(Board.GetState(), tSlidePuzzle::STATE_IN_PROGRESS);
  for (size_t i = 0; i < Presses.size(); ++i) {
    ASSERT_FALSE(Board.IsPuzzleFinished()) << "solved before press " << i;
    Frame(Presses[i]);
    for (int32_t Step = 0; Step < 100 && Board.GetModel()->SwappingTiles(); ++Step) {
      m_Clock.AdvanceMilliseconds(17);
      Frame(0);
    }
  }
  EXPECT_TRUE(Board.IsPuzzleFinished());
  EXPECT_FALSE(Board.GetInvertDPad()) << "every press moves a tile the way it points";
  Board.SetActive(false, nullptr, m_pContainer, nullptr, -1);
}
