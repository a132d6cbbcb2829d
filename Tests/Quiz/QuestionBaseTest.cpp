// The question base: answers from released buttons, the answering order,
// completion by round mode, the correct slot and its highlight, the screens
// and icons of the types, and the answer picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FE/FEMediaItem.h"
#include "MenuLib/MenuLib.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "Session/GameSession.h"
#include "Support/AssertRecorder.h"
#include "Support/DBQuestionTestAccess.h"
#include "Support/Fakes/FakeQuizNeighbours.h"

namespace {

// A question that shows its answers in a fixed order and judges an answer
// by the chosen answer's correct flag, as the four-answer questions do.
class TestQuestion : public tQuestionType {
 public:
  void LoadData() override { RandomiseAnswers(); }
  void Setup() override {}
  void RunLogic() override { ProcessPadEntry(); }
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override {
    tQuestionType::SelectAnswer(AnswerNum, TeamIndex);
    if (!GetTeamComplete(TeamIndex)) return;
    m_AnsweredCorrect[TeamIndex] = GetChosenAnswer(TeamIndex) && GetChosenAnswer(TeamIndex)->IsCorrect();
    CheckQuestionComplete();
  }
  void SetOrder(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    RandomiseAnswers();
    m_pAnswerIndex[0] = a;
    m_pAnswerIndex[1] = b;
    m_pAnswerIndex[2] = c;
    m_pAnswerIndex[3] = d;
  }
  void SetCorrectSlot(int32_t Slot) { m_CorrectAnswer = Slot; }
};

class QuestionBase : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeQuiz_Reset();
    tGameSession::Get()->InitSession();
    for (int32_t User = 0; User < 4; ++User) {
      tMenuLib::Get()->SetCurrentUser(User, -1);
      tMenuLib::Get()->SetReleasedButtons(User, 0);
    }
  }
  void TearDown() override { SetUp(); }

  // Every button of the question screen enabled and highlighted as wrong,
  // so that each change the question makes shows.
  static void MarkAllButtons() {
    for (int32_t Button = 0; Button < 5; ++Button) {
      tScreenQuestionTypeOne::SetAnswerDisabled(Button, false);
      tScreenQuestionTypeOne::SetAnswerHighlighted(Button, true, tScreenQuestionTypeOne::tHighLight_InCorrect);
    }
  }
  // One array variable of the question screen, by button.
  static std::vector<int32_t> ScreenButtons(uint32_t ID) {
    std::vector<int32_t> Values;
    for (int32_t Button = 0; Button < 5; ++Button)
      Values.push_back(FakeQuestionScreen_DS()->GetInteger(static_cast<int32_t>(ID), Button));
    return Values;
  }

  // A question of that type with n answers, the correct one at content index
  // Correct (-1: none), shown in content order.
  void Make(TestQuestion& rQuestion, int32_t NumAnswers, int32_t Correct,
            tDBQuestion::tQuestionType Type = tDBQuestion::QUESTIONTYPE_STANDARD) {
    for (int32_t i = 0; i < 4; ++i) m_Answers[i].m_Correct = i == Correct;
    tDBQuestionTestAccess::Set(m_Question, Type, 1500, m_Answers, NumAnswers);
    rQuestion.Initialise(&m_Question);
    rQuestion.SetOrder(0, 1, 2, 3);
  }
  // Team Team gets a member playing on input user Port, bound to menu user
  // MenuUser (-1: bound to none).
  void AddMember(int32_t Team, int32_t Port, int32_t MenuUser) {
    tGameSession* pSession = tGameSession::Get();
    const int32_t Slot = pSession->AddParticipant(Port);
    ASSERT_GE(Slot, 0);
    pSession->GetTeam(Team)->AddMember(pSession->GetParticipant(Slot));
    if (MenuUser >= 0) tMenuLib::Get()->SetCurrentUser(MenuUser, Port);
  }
  void Press(int32_t MenuUser, uint32_t Mask) { tMenuLib::Get()->SetReleasedButtons(MenuUser, Mask); }
  void ReleaseAll() {
    for (int32_t User = 0; User < 4; ++User) Press(User, 0);
  }

  AssertRecorder m_Asserts;
  tDBQuestion::tAnswer m_Answers[4];
  tDBQuestion m_Question;
};

TEST_F(QuestionBase, ReleasedButtonsPickTheAnswerInTheirOrder) {
  const struct {
    uint32_t m_Mask;
    int32_t m_Answer;
  } Rows[] = {{0x8, 1}, {0x2, 2}, {0x1, 3}, {0x4, 4}, {0x3, 2}, {0x10, 0}};
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Mask);
    TestQuestion Question;
    Make(Question, 4, 0);
    Press(0, rRow.m_Mask);
    Question.RunLogic();
    EXPECT_EQ(Question.GetChosenAnswerNum(0), rRow.m_Answer);
    EXPECT_EQ(Question.GetChosenAnswerIndex(0), rRow.m_Answer - 1);
    EXPECT_EQ(Question.GetTeamComplete(0), rRow.m_Answer != 0);
  }
}

TEST_F(QuestionBase, TeamsAnswerOnceThroughTheirFirstListedMember) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  // The engine counts the session's teams: the two built here.
  tGameSession::Get()->InitSession();
  // Team 1: a member bound to no menu user, then two bound ones; team 3: one.
  AddMember(1, 3, -1);
  AddMember(1, 1, 0);
  AddMember(1, 2, 1);
  AddMember(3, 0, 2);
  TestQuestion Question;
  Make(Question, 4, 1);
  Press(0, 0x2);  // answer 2
  Press(1, 0x8);  // answer 1, same frame, second member
  Question.RunLogic();
  EXPECT_EQ(Question.GetChosenAnswerNum(1), 2);
  EXPECT_TRUE(Question.GetAnsweredCorrect(1));
  EXPECT_EQ(Question.GetTeamByAnswerOrder(0), 1);
  EXPECT_EQ(Question.GetNumTeamsAnswered(), 1);
  EXPECT_FALSE(Question.GetQuestionComplete());

  // A second press of the team changes nothing.
  ReleaseAll();
  Press(1, 0x4);
  Question.RunLogic();
  EXPECT_EQ(Question.GetChosenAnswerNum(1), 2);
  EXPECT_EQ(Question.GetChosenAnswerIndex(1), 1);
  EXPECT_EQ(Question.GetNumTeamsAnswered(), 1);
  EXPECT_EQ(Question.GetTeamAnswerTime(1), 0);

  ReleaseAll();
  Press(2, 0x1);
  Question.RunLogic();
  EXPECT_EQ(Question.GetChosenAnswerNum(3), 3);
  EXPECT_EQ(Question.GetTeamAnswerOrder(1), 0);
  EXPECT_EQ(Question.GetTeamAnswerOrder(3), 1);
  EXPECT_EQ(Question.GetTeamByAnswerOrder(1), 3);
  EXPECT_EQ(Question.GetTeamByAnswerOrder(2), -1);
  EXPECT_TRUE(Question.GetQuestionComplete());
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(QuestionBase, NothingIsReadWhileTheAnswersAnimate) {
  TestQuestion Question;
  Make(Question, 4, 0);
  FakeQuestionScreen_SetAnimating(true);
  Press(0, 0x8);
  Question.RunLogic();
  EXPECT_FALSE(Question.GetTeamComplete(0));
  FakeQuestionScreen_SetAnimating(false);
  Question.RunLogic();
  EXPECT_TRUE(Question.GetTeamComplete(0));
}

TEST_F(QuestionBase, CompletionFollowsTheRoundMode) {
  // The quest: the first answer completes the question.
  {
    TestQuestion Question;
    Make(Question, 4, 0);
    Question.SelectAnswer(3, 0);
    EXPECT_TRUE(Question.GetQuestionComplete());
  }
  // Theft with three teams: a wrong answer leaves it open, a right one
  // completes it at once; three wrong answers complete it.
  FakeQuiz_Start(tQuiz::ROUND_MODE_THEFT);
  FakeQuiz_SetNumTeams(3);
  {
    TestQuestion Question;
    Make(Question, 4, 0);
    Question.SelectAnswer(2, 0);
    EXPECT_FALSE(Question.GetQuestionComplete());
    Question.SelectAnswer(1, 2);
    EXPECT_TRUE(Question.GetQuestionComplete());
  }
  {
    TestQuestion Question;
    Make(Question, 4, 0);
    Question.SelectAnswer(2, 0);
    Question.SelectAnswer(3, 1);
    EXPECT_FALSE(Question.GetQuestionComplete());
    Question.SelectAnswer(4, 3);
    EXPECT_TRUE(Question.GetQuestionComplete());
  }
  // Any other mode: every playing team answers, right or wrong.
  FakeQuiz_SetRoundMode(tQuiz::ROUND_MODE_FASTEST_FINGER);
  FakeQuiz_SetNumTeams(2);
  {
    TestQuestion Question;
    Make(Question, 4, 0);
    Question.SelectAnswer(1, 1);
    EXPECT_FALSE(Question.GetQuestionComplete());
    Question.SelectAnswer(2, 0);
    EXPECT_TRUE(Question.GetQuestionComplete());
  }
}

TEST_F(QuestionBase, IndicesFromOutsideRecordNothing) {
  TestQuestion Question;
  Make(Question, 2, 1, tDBQuestion::QUESTIONTYPE_TRUEORFALSE);
  // The answer order always permutes 0 to 3: slot 3 names content answer 2,
  // which a two-answer question does not have.
  Question.SetOrder(1, 0, 2, 3);
  Question.SelectAnswer(3, 0);
  Question.SelectAnswer(5, 0);
  Question.SelectAnswer(0, 0);
  Question.SelectAnswer(1, 4);
  Question.SelectAnswer(1, -1);
  EXPECT_EQ(Question.GetNumTeamsAnswered(), 0);
  for (int32_t Team : {-1, 0, 4}) {
    EXPECT_FALSE(Question.GetTeamComplete(Team));
    EXPECT_EQ(Question.GetChosenAnswerIndex(Team), -1);
    EXPECT_EQ(Question.GetChosenAnswerNum(Team), 0);
    EXPECT_EQ(Question.GetChosenAnswer(Team), nullptr);
    EXPECT_FALSE(Question.GetAnsweredCorrect(Team));
  }
  EXPECT_FALSE(Question.GetQuestionComplete());
  // Slot 1 names content answer 1, which is right.
  Question.SelectAnswer(1, 0);
  EXPECT_TRUE(Question.GetAnsweredCorrect(0));
  EXPECT_EQ(Question.GetChosenAnswer(), &m_Answers[1]);
  EXPECT_EQ(Question.GetTeamAnswerOrder(2), -1);
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0) << "a team that has not answered is reported";
}

TEST_F(QuestionBase, CorrectAnswerNumberLooksAtTheShownSlotsOnly) {
  const struct {
    int32_t m_NumAnswers;
    int32_t m_Correct;  // content index
    int32_t m_Num;
  } Rows[] = {{2, 1, 1}, {3, 0, 3}, {3, 2, 0}, {4, 2, 4}, {4, 3, 2}, {4, -1, 0}, {2, -1, 0}};
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_NumAnswers * 10 + rRow.m_Correct);
    TestQuestion Question;
    Make(Question, rRow.m_NumAnswers, rRow.m_Correct);
    Question.SetOrder(1, 3, 0, 2);
    EXPECT_EQ(Question.GetCorrectAnswerNum(), rRow.m_Num);
  }
}

TEST_F(QuestionBase, CorrectAnswerIsHighlightedAndTheOthersDisabled) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  TestQuestion Question;
  Make(Question, 4, 1);
  Question.SetCorrectSlot(1);
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  MarkAllButtons();
  Question.HighlightCorrectAnswers();
  // Every button disabled; only the right one (button 2) loses its wrong
  // highlight and is marked right.
  EXPECT_EQ(ScreenButtons(tScreenQuestionTypeOne::ID_ANDI), (std::vector<int32_t>{1, 1, 1, 1, 1}));
  EXPECT_EQ(ScreenButtons(tScreenQuestionTypeOne::ID_ANHI), (std::vector<int32_t>{1, 1, 0, 1, 1}));
  EXPECT_EQ(ScreenButtons(tScreenQuestionTypeOne::ID_ANHC), (std::vector<int32_t>{0, 0, 1, 0, 0}));
  EXPECT_EQ(Question.GetCurrentAnimation(), tQuestionType::QA_TYPE_QUESTION_ANSWER_02);

  TestQuestion NoCorrect;
  Make(NoCorrect, 4, -1);
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  MarkAllButtons();
  NoCorrect.HighlightCorrectAnswers();
  // With no right answer, button 0 is the one un-highlighted and left enabled.
  EXPECT_EQ(ScreenButtons(tScreenQuestionTypeOne::ID_ANDI), (std::vector<int32_t>{0, 1, 1, 1, 1}));
  EXPECT_EQ(ScreenButtons(tScreenQuestionTypeOne::ID_ANHI), (std::vector<int32_t>{0, 1, 1, 1, 1}));
  EXPECT_EQ(ScreenButtons(tScreenQuestionTypeOne::ID_ANHC), (std::vector<int32_t>{1, 0, 0, 0, 0}));
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0);
}

TEST_F(QuestionBase, TypesPickTheirScreenAndIcon) {
  const struct {
    tDBQuestion::tQuestionType m_Type;
    const char* m_pScreen;
    int32_t m_Icon;
  } Rows[] = {
      {tDBQuestion::QUESTIONTYPE_STANDARD, "//menulib/main/quiz_std_01_models", 1519},
      {tDBQuestion::QUESTIONTYPE_OBSERVATION, "//menulib/main/quiz_std_02_models", 1516},
      {tDBQuestion::QUESTIONTYPE_WHATISIT, "//menulib/main/quiz_what_is_it", 1521},
      {tDBQuestion::QUESTIONTYPE_HOMELOCATION, "//menulib/main/quiz_fake_globe", 1513},
      {tDBQuestion::QUESTIONTYPE_LOST, "//menulib/main/quiz_folders", 1514},
      {tDBQuestion::QUESTIONTYPE_ODDONEOUT, "//menulib/main/quiz_std_01_models", 1517},
      {tDBQuestion::QUESTIONTYPE_FACTS, "//menulib/main/quiz_std_01_models", 1509},
      {tDBQuestion::QUESTIONTYPE_ANIMALTRACKER, "//menulib/main/quiz_std_01_models", 1519},
      {tDBQuestion::QUESTIONTYPE_HIGHERORLOWER, "//menulib/main/quiz_higher_lower", 1512},
      {tDBQuestion::QUESTIONTYPE_SIZEMEUP, "//menulib/main/quiz_size_me_up", 1518},
      {tDBQuestion::QUESTIONTYPE_FASTFOCUS, "//menulib/main/quiz_fast_focus", 1510},
      {tDBQuestion::QUESTIONTYPE_MEMORYTEST, "//menulib/main/quiz_std_02_models", 1515},
      {tDBQuestion::QUESTIONTYPE_ANIMALCLASSES, "//menulib/main/quiz_folders", 1508},
      {tDBQuestion::QUESTIONTYPE_GEOCHALLENGE, "//menulib/main/quiz_fake_globe", 1511},
      {tDBQuestion::QUESTIONTYPE_ANAGRAM, "//menulib/main/quiz_anagram_models", 1507},
      {tDBQuestion::QUESTIONTYPE_TRUEORFALSE, "//menulib/main/quiz_std_02_models", 1520},
      {tDBQuestion::QUESTIONTYPE_STANDARD2, "//menulib/main/quiz_std_02_models", 1519},
      {tDBQuestion::QUESTIONTYPE_STANDARD3, "//menulib/main/quiz_std_03_models", 1519},
  };
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Type);
    TestQuestion Question;
    Make(Question, 4, 0, rRow.m_Type);
    EXPECT_STREQ(Question.GetCurrentScreen(), rRow.m_pScreen);
    EXPECT_EQ(Question.GetQuestionTypeImageID(), rRow.m_Icon);
  }
  // A type past the last keeps the screen held.
  TestQuestion Question;
  Make(Question, 4, 0, tDBQuestion::QUESTIONTYPE_TRUEORFALSE);
  tDBQuestion Unknown;
  tDBQuestionTestAccess::Set(Unknown, static_cast<tDBQuestion::tQuestionType>(18), 1501);
  Question.SetDBQuestion(&Unknown);
  EXPECT_STREQ(Question.GetCurrentScreen(), "//menulib/main/quiz_std_02_models");
  EXPECT_EQ(Question.GetQuestionTypeImageID(), 1513);
}

TEST_F(QuestionBase, AnswerPictureWithAnEmptySetIsShownAtOnce) {
  tAnswer Answer;
  EXPECT_EQ(Answer.GetSeriesID(), -1);
  EXPECT_TRUE(Answer.IsLoadComplete());
  tFEMediaItemSet Set;
  Answer.SetMedia(&Set, nullptr);
  Answer.Initialise(&m_Question, 2);
  EXPECT_TRUE(Answer.IsLoadComplete());
  EXPECT_FALSE(Answer.GetIsloaded());
  EXPECT_TRUE(Answer.DisplayImage());
  EXPECT_TRUE(Answer.GetIsloaded());
  Answer.Release();
  EXPECT_EQ(Answer.GetQuestion(), nullptr);
  Answer.Initialise(nullptr, 0);
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0);
}

}  // namespace
