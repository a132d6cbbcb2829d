// The round length, difficulty and quiz start screens.
#include "Main/Main.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/ScreenQuizStart.h"
#include "Screen/ScreenTeamSelect.h"
#include "Screen/ScreenUtil.h"
#include "ScreenFixture.h"
#include "Support/MainTestHook.h"
#include "Zantic/ZanticMgr.h"

namespace {

// Checks the chain of choices that leads to a quiz, a card game or a quest: the texts shown, the
// value a button stores and the screen asked for next. Buttons are worked by calling their select
// functions, and results are read from the data source, the quiz and card game managers, the
// active profile and the pending screen change. For a quest the change comes later: the click asks
// for a screen grab, and the globe menu is requested at an input event after the grab is made.
// Mode and transition flag are static, so set-up puts them back before each test.
typedef tScreenQuizStart tQStart;

class ScreenQuizStart : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    tMainTestHook::FinishGrabScreen();
    tQStart::SetScreenMode(tScreenSeriesSelect::QUIZ);
    // Puts the waiting flag back to false, which would otherwise carry over from an earlier test.
    tQStart::StartedGlobeTransition();
  }
  void TearDown() override {
    tMainTestHook::ClearMainTexts();
    tMainTestHook::FinishGrabScreen();
    tQStart::SetScreenMode(tScreenSeriesSelect::QUIZ);
    ScreenFixture::TearDown();
  }
  static std::string Str(uint32_t ID) {
    const char* p = tQStart::GetDataSource()->GetString(static_cast<int32_t>(ID));
    // A null text becomes a readable word, since making a std::string from a null pointer is
    // undefined.
    return p ? p : "(null)";
  }
  static int32_t Diff() { return tQStart::GetDataSource()->GetInteger(static_cast<int32_t>(tQStart::ID_DIFF)); }
  // Calls the select function itself, so the button's screen need not be open.
  static void Click(const char* pScreen, const char* pButton, tAction Action = ACTION_MAINACTION) {
    tMLBaseControl* pCtrl = Control(pScreen, pButton);
    ASSERT_NE(pCtrl, nullptr) << pButton;
    pCtrl->CallSelectFn(0, nullptr, Action);
  }
  static std::string PendingGoTo() {
    // The screen asked for, not the one that is open: the request stays pending until the menu
    // library acts on it.
    tMLScreen* pScreen = tMenuLib::GetGoToScreen();
    return pScreen ? pScreen->GetName() : "(none)";
  }
  static tProfile* Profile() { return tOrbianSaveSystem::Get()->GetActiveProfile(); }
};

// Each key is given the text T: plus its own name, so a shown text tells which key was looked up.
TEST_F(ScreenQuizStart, TheLengthScreenShowsTheTextsOfItsMode) {
  for (const char* pKey : {"QUIZ_LENGTH_TITLE", "quiz_short_question_round", "quiz_medium_question_round",
                           "quiz_long_question_round", "ZANTIC_LENGTH_TITLE", "quiz_short_round", "quiz_medium_round",
                           "quiz_long_round"})
    tMainTestHook::SetMainText(pKey, std::string("T:") + pKey);
  GoTo("quiz_length");
  EXPECT_EQ(Str(tQStart::ID_MTSR), "T:QUIZ_LENGTH_TITLE");
  EXPECT_EQ(Str(tQStart::ID_LEN0), "T:quiz_short_question_round");
  EXPECT_EQ(Str(tQStart::ID_LEN1), "T:quiz_medium_question_round");
  EXPECT_EQ(Str(tQStart::ID_LEN2), "T:quiz_long_question_round");
  // Leaves the length screen first, so that the next GoTo opens it again and it takes the texts of
  // the new mode.
  GoTo("quiz_start");
  tQStart::SetScreenMode(tScreenSeriesSelect::ZANTIC);
  GoTo("quiz_length");
  EXPECT_EQ(Str(tQStart::ID_MTSR), "T:ZANTIC_LENGTH_TITLE");
  EXPECT_EQ(Str(tQStart::ID_LEN0), "T:quiz_short_round");
  EXPECT_EQ(Str(tQStart::ID_LEN1), "T:quiz_medium_round");
  EXPECT_EQ(Str(tQStart::ID_LEN2), "T:quiz_long_round");
  // The texts no code changes keep their pre-load values.
  EXPECT_EQ(Str(tQStart::ID_EPNA), "Episode Name");
  EXPECT_EQ(Str(tQStart::ID_SENA), "Series Name");
}

TEST_F(ScreenQuizStart, ALengthChoiceGoesOnByMode) {
  GoTo("quiz_start");
  Click("quiz_length", "len2");
  EXPECT_EQ(tQuizEngine::Instance()->GetRoundLength(), 2u);
  EXPECT_EQ(PendingGoTo(), "quiz_difficulty");
  EXPECT_TRUE(tMenuLib::GetKeepCurScreenOpen());

  // Drops the pending request, so the check below can only see one made by the card game's clicks.
  tMenuLib::m_pGoToScreen = nullptr;
  tQStart::SetScreenMode(tScreenSeriesSelect::ZANTIC);
  Click("quiz_length", "len0");
  EXPECT_EQ(tZanticMgr::Instance()->GetGameLength(), tZanticMgr::GAME_LEN_SHORT);
  Click("quiz_length", "len2");
  EXPECT_EQ(tZanticMgr::Instance()->GetGameLength(), tZanticMgr::GAME_LEN_LONG);
  EXPECT_EQ(PendingGoTo(), "teamselect") << "the card game goes straight to team select";
  EXPECT_FALSE(tMenuLib::GetKeepCurScreenOpen());
}

TEST_F(ScreenQuizStart, ChoicesOutsideZeroToTwoAreReportedAndChangeNothing) {
  tQuizEngine::Instance()->SetDifficulty(tProfile::DIFFICULTY_CHILD);
  tQuizEngine::Instance()->SetRoundLength(1);
  Click("quiz_length", "len3");
  Click("quiz_difficulty", "diff3");
  Click("quiz_difficulty", "diffm");
  EXPECT_EQ(tQuizEngine::Instance()->GetRoundLength(), 1u);
  EXPECT_EQ(tQuizEngine::Instance()->GetDifficulty(), tProfile::DIFFICULTY_CHILD);
  EXPECT_EQ(PendingGoTo(), "(none)");
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 3) << m_Asserts.Describe();
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_DEFAULT);
    EXPECT_TRUE(m_Asserts.Contains("Select parameter -1 is not a choice of 0 to 2")) << m_Asserts.Describe();
  }
}

TEST_F(ScreenQuizStart, AQuizDifficultyGoesToTeamSelectOnToTheQuiz) {
  // Set to the other target first, so that the change to the quiz can be seen.
  tScreenTeamSelect::SetNextScreen(tScreenTeamSelect::ZanticScreen);
  GoTo("quiz_difficulty", 0);
  Click("quiz_difficulty", "diff2");
  EXPECT_EQ(tQuizEngine::Instance()->GetDifficulty(), tProfile::DIFFICULTY_ADULT);
  EXPECT_EQ(tScreenTeamSelect::GetNextScreen(), tScreenTeamSelect::QuizScreen);
  EXPECT_EQ(PendingGoTo(), "teamselect");
  EXPECT_FALSE(tMain::Get().IsGrabScreenSet());
}

TEST_F(ScreenQuizStart, AQuestDifficultyIsTakenOnceAndTheGlobeMenuFollowsTheGrab) {
  // The screen data chooses the way on: 0 in the quiz tests, 3 here for a quest, handed to the
  // globe menu less one, 3 - 1 = 2.
  GoTo("quiz_difficulty", 3);
  Click("quiz_difficulty", "diff0");
  EXPECT_TRUE(tMain::Get().IsGrabScreenSet());
  EXPECT_TRUE(tQStart::IsWaitingForGlobeTransition());
  // Without an active profile there is no difficulty to read, so only the grab and the transition
  // are checked.
  if (tProfile* pProfile = Profile()) {
    EXPECT_EQ(pProfile->GetDifficulty(), tProfile::DIFFICULTY_CHILD);
    Click("quiz_difficulty", "diff2");
    EXPECT_EQ(pProfile->GetDifficulty(), tProfile::DIFFICULTY_CHILD) << "a second click before the grab is ignored";
  }
  // The event is where the screen looks whether the grab is done; until then it asks for nothing.
  tMenuLib::Get()->FireEvent(tMenuLib::EVENT_POSTREADINPUT);
  EXPECT_EQ(PendingGoTo(), "(none)") << "the grab is not made yet";
  tMainTestHook::FinishGrabScreen();
  tMenuLib::Get()->FireEvent(tMenuLib::EVENT_POSTREADINPUT);
  EXPECT_EQ(PendingGoTo(), "globemenu");
  EXPECT_EQ(tMenuLib::GetGoToData1(), 2) << "the long minus 1";
  tQStart::StartedGlobeTransition();
  EXPECT_FALSE(tQStart::IsWaitingForGlobeTransition());
}

TEST_F(ScreenQuizStart, TheDifficultyScreenShowsTheProfilesDifficultyAndTheMiddleOneWhenUnset) {
  tProfile* pProfile = Profile();
  if (pProfile) pProfile->SetDifficulty(tProfile::DIFFICULTY_NOTSET);
  GoTo("quiz_difficulty", 0);
  EXPECT_EQ(Diff(), tProfile::DIFFICULTY_TEEN);
  if (pProfile) {
    pProfile->SetDifficulty(tProfile::DIFFICULTY_ADULT);
    // Going on and coming back opens the screen again, which is when the profile's new difficulty
    // is read.
    GoTo("teamselect");
    Back();
    EXPECT_EQ(Diff(), tProfile::DIFFICULTY_ADULT);
  }
}

TEST_F(ScreenQuizStart, TheQuizStartScreenClosesWithMinusOne) {
  EXPECT_EQ(Screen("quiz_start")->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr),
            tScreenUtil::CloseAnswer());
  EXPECT_EQ(Screen("quiz_difficulty")->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr), nullptr);
}

}  // namespace
