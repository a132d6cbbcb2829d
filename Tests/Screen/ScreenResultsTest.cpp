// The results screen.
#include <string>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenResults.h"
#include "Screen/ScreenUtil.h"
#include "ScreenFixture.h"
#include "Support/Fakes/FakeQuizNeighbours.h"

namespace {

// Checks what the results screen shows and what it does when left, retried or covered. The setters
// are called first and the outcome is read through the data source, while the leave and retry
// functions write to a log that also holds the data pointer they were given. The screen's texts
// and functions are static, so each test starts from Init and an empty log.
typedef tScreenResults tRS;

class ScreenResults : public ScreenFixture {
 protected:
  static std::string Str(uint32_t ID) {
    const char* p = tRS::GetDataSource()->GetString(static_cast<int32_t>(ID));
    return p ? p : "(null)";
  }
  // Static, since Leave and Retry are plain callbacks with no test object to write to.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> s_Log;
    return s_Log;
  }
  static void* Leave(tMLScreen*, int32_t, void*, void*, void* pData) {
    // The pointer carries a small number, logged to show that it arrives unchanged.
    Log().push_back("leave " + std::to_string(reinterpret_cast<intptr_t>(pData)));
    return nullptr;
  }
  static void Retry(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void* pData) {
    Log().push_back("retry " + std::to_string(reinterpret_cast<intptr_t>(pData)));
  }
  void SetUp() override {
    ScreenFixture::SetUp();
    Log().clear();
    tRS::SetRetryFn(nullptr, nullptr);
    tRS::Init();
  }
};

TEST_F(ScreenResults, CopiedTextsAreCutAt63AndTheTitleSetsTheBar) {
  // 100 characters go in and 63 come out of each of the six texts.
  const std::string Long(100, 'x');
  tRS::SetTitleMessage(Long.c_str(), 0x11223344u);
  tRS::SetHeaderMessage(Long.c_str());
  tRS::SetNewValueLabelMessage(Long.c_str());
  tRS::SetNewValueMessage(Long.c_str());
  tRS::SetPrevValueLabelMessage(Long.c_str());
  tRS::SetPrevValueMessage(Long.c_str());
  for (uint32_t ID : {tRS::ID_RTTL, tRS::ID_RHDR, tRS::ID_RNVL, tRS::ID_RNVS, tRS::ID_RPVL, tRS::ID_RPVS})
    EXPECT_EQ(Str(ID), std::string(63, 'x'));
  EXPECT_EQ(static_cast<uint32_t>(tRS::GetDataSource()->GetInteger(static_cast<int32_t>(tRS::ID_BCOL))), 0x11223344u);
  // Kept by pointer, and the default result after Init.
  static const char s_Video[] = "video/episode";
  tRS::SetVideoPath(s_Video);
  // Compares addresses, not letters: a copy with the same text would fail.
  EXPECT_EQ(tRS::GetDataSource()->GetString(static_cast<int32_t>(tRS::ID_VDEO)), s_Video);
  EXPECT_EQ(Str(tRS::ID_REST), "Well Done! You got some questions right... I think!");
}

TEST_F(ScreenResults, TheMedalFollowsTheScore) {
  // Samples each medal's range: 0 and 3 give the banana, 5 bronze, 7 silver, 9 gold, 10 and 12
  // diamond. A score of -1 gives an empty path and so no medal.
  const struct {
    int32_t m_Score;
    const char* m_pMedal;
  } Rows[] = {{-1, ""},
              {0, "//menu/items/trophy_banana"},
              {3, "//menu/items/trophy_banana"},
              {5, "//menu/items/trophy_bronze"},
              {7, "//menu/items/trophy_silver"},
              {9, "//menu/items/trophy_gold"},
              {10, "//menu/items/trophy_diamond"},
              {12, "//menu/items/trophy_diamond"}};
  for (const auto& rRow : Rows) {
    tRS::SetScore(rRow.m_Score);
    EXPECT_EQ(Str(tRS::ID_MEDA), rRow.m_pMedal) << rRow.m_Score;
  }
}

TEST_F(ScreenResults, LeaveAndRetryFunctionsFallBackToTheScreensOwn) {
  tMLScreen* pScreen = Screen("results");
  EXPECT_EQ(pScreen->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr), tScreenUtil::CloseAnswer());
  tRS::SetLeaveFn(Leave, reinterpret_cast<void*>(static_cast<intptr_t>(7)));
  tRS::SetRetryFn(Retry, reinterpret_cast<void*>(static_cast<intptr_t>(8)));
  // The null answer is the one Leave returns, which tells it from the default's CloseAnswer.
  EXPECT_EQ(pScreen->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr), nullptr);
  Control("results", "retry")->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(Log(), (std::vector<std::string>{"leave 7", "retry 8"}));

  // Init gives the default leave back; without a retry function the button
  // does nothing.
  tRS::Init();
  tRS::SetRetryFn(nullptr, nullptr);
  EXPECT_EQ(pScreen->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr), tScreenUtil::CloseAnswer());
  Control("results", "retry")->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  // Still the two entries from before, so neither function was called again.
  EXPECT_EQ(Log().size(), 2u);
}

TEST_F(ScreenResults, OnlyThePauseMenuPausesARunningQuizAndGainingFocusResumes) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  GoTo("results");
  EXPECT_FALSE(FakeQuiz_Engine()->IsPaused()) << "opening pauses nothing";
  // The next screen decides: for quiz_start the quiz runs on, for options, the pause menu, it
  // stops.
  tMLHistory::m_spChangeScreenTo = Screen("quiz_start");
  EXPECT_EQ(tRS::OnLoseFocus(Screen("results"), 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(FakeQuiz_Engine()->IsPaused());
  tMLHistory::m_spChangeScreenTo = Screen("options");
  tRS::OnLoseFocus(Screen("results"), 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(FakeQuiz_Engine()->IsPaused());
  EXPECT_EQ(tRS::OnGainFocus(Screen("results"), 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(FakeQuiz_Engine()->IsPaused());
}

TEST_F(ScreenResults, GoToAsksForTheResultsScreen) {
  // Only the request is made and checked; the screen is not opened here.
  tRS::GoTo();
  EXPECT_EQ(tMenuLib::GetGoToScreen(), Screen("results"));
}

}  // namespace
