// The two-button questions: true-or-false (its truth rule, the buttons it
// takes and what they record, its picture) and higher-or-lower (the sides
// of consecutive questions, the layout steps and phases, the statistics,
// labels and pictures, the buttons).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "DB/DBImage.h"
#include "QFInput/QFInput.h"
#include "QuestionFamilyFixture.h"
#include "Quiz/HigherLowerQuestion.h"
#include "Quiz/TrueFalseQuestion.h"
#include "Support/TestAnims.h"

namespace {

typedef tDBQuestion tDBQ;
typedef tScreenQuestionTypeOne tQS;
typedef tQuestionType tQT;

class TrueFalseQuestion : public QuestionFamilyTest {
 protected:
  // "True" (order TrueOrder) stored first, "False" second.
  void LoadTrueFalse(bool bFirstCorrect, bool bSecondCorrect, int32_t TrueOrder = 0, bool bPicture = true) {
    Content C;
    C.Pic(208);
    auto& Q = C.Question(1908, tDBQ::QUESTIONTYPE_TRUEORFALSE, "Lions live in prides.");
    if (bPicture) Q.Pic(208);
    Q.Answer("True", bFirstCorrect, -1, TrueOrder).Answer("False", bSecondCorrect, -1, 1 - TrueOrder);
    ASSERT_TRUE(LoadFamily(C));
  }
};

TEST_F(TrueFalseQuestion, ButtonsThreeAndTwoAnswerAndRecordTheirEntries) {
  LoadTrueFalse(true, false);
  Teams(3);
  InstallQuiz({1908}, tQuiz::ROUND_MODE_POINTS_FOR_ALL, true);
  // Its camera animation, the only group of the tree: found by its name.
  tQuizEngineTestAccess::SetAnimTree(TestAnim_NewTree("quiz_anims", {{"camera pan_down_01", {TestAnimDesc()}}}));
  tQuestionType* p = Engine()->GetQuiz()->GetCurrentQuestion();
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS3), "True");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS2), "False");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "Lions live in prides.");
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 1), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 4), 0);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), GalleryPath(208));
  // The first frame starts the camera once the quiz icon is done.
  tQuizEngineTestAccess::SetQuizIconAnimInProgress(true);
  Cycle.Frame();
  EXPECT_FALSE(static_cast<tTrueFalseQuestion*>(p)->GetHasCameraStarted());
  tQuizEngineTestAccess::SetQuizIconAnimInProgress(false);
  Cycle.Frame();
  EXPECT_TRUE(static_cast<tTrueFalseQuestion*>(p)->GetHasCameraStarted());
  EXPECT_TRUE(Engine()->GetIsEngineMovingCamera());
  // The order holds four entries, so any reader of it stays inside.
  for (int32_t Slot = 0; Slot < 4; ++Slot) EXPECT_EQ(p->GetAnswerIndex(Slot), Slot);
  // Buttons 1 and 4 do nothing.
  Cycle.Press(0, BUTTON[1]);
  Cycle.Press(0, BUTTON[4]);
  EXPECT_FALSE(p->GetTeamComplete(0));
  EXPECT_EQ(p->GetNumTeamsAnswered(), 0);
  Cycle.Press(0, BUTTON[3]);
  Cycle.Press(1, BUTTON[2]);
  EXPECT_TRUE(p->GetAnsweredCorrect(0));
  EXPECT_EQ(p->GetChosenAnswerIndex(0), 0);
  EXPECT_EQ(p->GetChosenAnswerNum(0), 3);
  EXPECT_FALSE(p->GetAnsweredCorrect(1));
  EXPECT_EQ(p->GetChosenAnswerIndex(1), 1);
  EXPECT_EQ(p->GetChosenAnswerNum(1), 2);
  EXPECT_FALSE(p->GetQuestionComplete());
  // A team answers once.
  Cycle.Press(0, BUTTON[2]);
  EXPECT_EQ(p->GetChosenAnswerNum(0), 3);
  Cycle.Press(2, BUTTON[3]);
  EXPECT_TRUE(p->GetQuestionComplete());
  // Presses from outside the buttons and teams are ignored.
  p->SelectAnswer(5, 0);
  p->SelectAnswer(3, 4);
  p->SelectAnswer(0, -1);
  EXPECT_EQ(p->GetCorrectAnswerNum(), 3);
  Cycle.Highlight();
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANHI, 3), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANHC, 3), tQS::tHighLight_Correct);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANDI, 2), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANDI, 3), 1);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
  TestAnim_Reset();
}

TEST_F(TrueFalseQuestion, TheTruthFollowsTheOrderWhileTheHighlightFollowsAnswerZero) {
  // Stored answer 0 has order 1 and is not correct; stored answer 1 is.
  LoadTrueFalse(false, true, 1);
  tQuestionType* p = Make(1908);
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  tQS::SetAnswerDisabled(2, false);
  tQS::SetAnswerDisabled(3, false);
  Cycle.Press(0, BUTTON[3]);
  EXPECT_TRUE(p->GetTeamComplete(0));
  EXPECT_TRUE(p->GetAnsweredCorrect(0));   // judged on stored answer 1
  EXPECT_TRUE(p->GetQuestionComplete());   // the quest completes at the first answer
  EXPECT_EQ(p->GetCorrectAnswerNum(), 2);  // stored answer 0 is not correct
  p->HighlightCorrectAnswers();
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANHC, 2), tQS::tHighLight_Correct);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANDI, 2), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANDI, 3), 1);
}

TEST_F(TrueFalseQuestion, WithoutAPictureNothingIsSetAndTheAnimationsRunTheirStates) {
  LoadTrueFalse(true, false, 0, false);
  tQS::SetAnswerImage(4, "earlier");
  tQuestionType* p = Make(1908);
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), "earlier");
  char Buffer[64] = "untouched";
  p->GetTransitionAssetPath(Buffer);
  EXPECT_STREQ(Buffer, "untouched");
  // The opening takes answers at once; its completion plays the idle.
  p->PlayAnimation(tQT::QA_TYPE_MAIN_ON);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 1);
  Cycle.Event(-1, 0, 0);  // before an update: nothing
  EXPECT_FALSE(static_cast<tTrueFalseQuestion*>(p)->GetAnimComplete());
  EXPECT_EQ(Cycle.Animate({{0, 0}}), 0);
  Cycle.Event(-1, 0, 0);
  EXPECT_FALSE(p->UpdateWhileAnimating());
  EXPECT_EQ(p->GetCurrentAnimation(), tQT::QA_TYPE_IDLE_PLAY);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 3);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 2), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 1), 0);
  // Leaving: state 4 until the animation completes.
  EXPECT_EQ(Cycle.Close(true, {{0, 3}}), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 4);
  // ... and while cursor 0's camera still moves.
  tCursor* pCursor = tCursor::Claim();
  ASSERT_NE(pCursor, nullptr);
  tMenuLib::Get()->SetCursor(0, pCursor);
  pCursor->SetCameraAnimation(nullptr, false);
  EXPECT_TRUE(p->UpdateWhileAnimating());
  tMenuLib::Get()->SetCursor(0, nullptr);
  QFDelete(pCursor);
  EXPECT_FALSE(p->UpdateWhileAnimating());
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

class HigherLowerQuestion : public QuestionFamilyTest {
 protected:
  void SetUp() override {
    QuestionFamilyTest::SetUp();
    Content C;
    for (int32_t p = 201; p <= 204; ++p) C.Pic(p);
    C.Question(1910, tDBQ::QUESTIONTYPE_HIGHERORLOWER, "Which is longer?")
        .Answer("Lion", true, 201).Answer("Jaguar", false, 202)
        .Fact("2.5 m", 0).Fact("1.8 m", 1).Fact("Longer", 2).Fact("Shorter", 3);
    C.Question(1911, tDBQ::QUESTIONTYPE_HIGHERORLOWER, "Which is faster?")
        .Answer("Tern", false, 203).Answer("Salmon", true, 204)
        .Fact("40 km/h", 0).Fact("30 km/h", 1).Fact("Faster", 2);
    C.Question(1912, tDBQ::QUESTIONTYPE_HIGHERORLOWER, "Third")
        .Answer("A", true).Answer("B").Fact("1", 0).Fact("2", 1).Fact("x", 2).Fact("y", 3);
    C.Question(1913, tDBQ::QUESTIONTYPE_STANDARD).Answer("A", true).Answer("B").Answer("C").Answer("D");
    ASSERT_TRUE(LoadFamily(C));
  }
};

TEST_F(HigherLowerQuestion, ARunAlternatesSidesAndWalksTheLayoutSteps) {
  tQuiz* pQuiz = InstallQuiz({1910, 1911, 1912, 1913}, tQuiz::ROUND_MODE_POINTS_FOR_ALL, true);
  std::vector<int32_t> Steps;
  // First: items on sides 1 and 2, the opening runs straight into layout A.
  QuestionCycle First(pQuiz->GetCurrentQuestion(), &m_Clock);
  First.Load(0);
  First.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS1), "Lion");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS4), "Jaguar");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI1), GalleryPath(201));
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI2), GalleryPath(202));
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI3), "2.5 m");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), "1.8 m");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS3), "Longer");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS2), "Shorter");
  // 'IAR1' is the first picture's 4:3 box, from (x, y) to (x + width, y + height).
  const tQF2DBox Box = QuestionCycle::Box(tQS::ID_IAR1);
  EXPECT_FLOAT_EQ(Box.TopLeft.X, 0.25f);
  EXPECT_FLOAT_EQ(Box.TopLeft.Y, 0.5f);
  EXPECT_FLOAT_EQ(Box.BotRight.X, 0.75f);
  EXPECT_FLOAT_EQ(Box.BotRight.Y, 0.75f);
  First.Question()->PlayAnimation(tQT::QA_TYPE_MAIN_ON);
  Steps.push_back(tHigherLowerQuestion::m_nLastAnim);
  EXPECT_TRUE(First.Question()->UpdateWhileAnimating());
  First.Event(-1, 0, 0);
  EXPECT_TRUE(First.Question()->UpdateWhileAnimating());  // straight into INTER_ON
  EXPECT_EQ(First.Question()->GetCurrentAnimation(), tQT::QA_TYPE_INTER_ON);
  Steps.push_back(tHigherLowerQuestion::m_nLastAnim);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 1 << 2);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_AST2), 4);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_IMST), 1);
  // Phases of layout A: 4, 5 on an animation end of kind 2, 6 at the answer.
  EXPECT_EQ(First.Animate({{0, 2}, {1, 0}}), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_AST2), 5);
  First.Highlight();
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_AST2), 6);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANHC, 3), tQS::tHighLight_Correct);
  First.Close(false, {{0, 0}, {1, 0}});
  Steps.push_back(tHigherLowerQuestion::m_nLastAnim);

  // Second: swapped, layout B with phases 1, 2, 3.
  QuestionCycle Second(pQuiz->MoveToNextQuestion(), &m_Clock);
  Second.Load(0);
  Second.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS1), "Salmon");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS4), "Tern");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI2), GalleryPath(203));
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI1), GalleryPath(204));
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI3), "30 km/h");
  // Its label fact of order 3 is missing: the slot keeps its text, reported.
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS2), "Shorter");
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("Invalid Pointer 'pFact'", true)) << m_Asserts.Describe();
  Second.Open(false, {{0, 2}, {1, 0}});
  Steps.push_back(tHigherLowerQuestion::m_nLastAnim);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_AST2), 2);
  Second.Highlight();
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_AST2), 3);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANHC, 2), tQS::tHighLight_Correct);
  Second.Close(false, {{0, 0}, {1, 0}});
  Steps.push_back(tHigherLowerQuestion::m_nLastAnim);

  // Third: back on side 1; it leaves towards a standard question.
  QuestionCycle Third(pQuiz->MoveToNextQuestion(), &m_Clock);
  Third.Load(0);
  tQS::SetAnswerImage(1, "stale");
  Third.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS1), "A");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI1), "");  // no picture: no stale one
  Third.Open(false, {{0, 0}, {1, 0}});
  Steps.push_back(tHigherLowerQuestion::m_nLastAnim);
  Third.Close(true, {{0, 0}, {1, 0}});
  Steps.push_back(tHigherLowerQuestion::m_nLastAnim);
  EXPECT_EQ(Steps, (std::vector<int32_t>{1, 2, 4, 3, 5, 2, 6}));

  // A next run starts without swap.
  tHigherLowerQuestion* pNext = static_cast<tHigherLowerQuestion*>(Make(1911));
  QuestionCycle Next(pNext, &m_Clock);
  Next.Load(0);
  Next.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS1), "Tern");
}

TEST_F(HigherLowerQuestion, ButtonsOneAndFourStayUnansweredAndTheButtonsRecordTheirEntries) {
  Teams(2);
  InstallQuiz({1911}, tQuiz::ROUND_MODE_POINTS_FOR_ALL, true);
  tQuestionType* p = Engine()->GetQuiz()->GetCurrentQuestion();
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  Cycle.Press(0, BUTTON[1]);
  Cycle.Press(0, BUTTON[4]);
  EXPECT_FALSE(p->GetTeamComplete(0));
  // Stored answer 0 is not correct: button 2 is right.
  EXPECT_EQ(p->GetCorrectAnswerNum(), 2);
  Cycle.Press(0, BUTTON[3]);
  Cycle.Press(1, BUTTON[2]);
  EXPECT_FALSE(p->GetAnsweredCorrect(0));
  EXPECT_EQ(p->GetChosenAnswerIndex(0), 0);
  EXPECT_TRUE(p->GetAnsweredCorrect(1));
  EXPECT_EQ(p->GetChosenAnswerIndex(1), 1);
  EXPECT_TRUE(p->GetQuestionComplete());
  // Every frame shows buttons 2 and 3 with the question line.
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 1), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 2), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 3), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 1);
}

}  // namespace
