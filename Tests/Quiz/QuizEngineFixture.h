// The quiz engine's tests: the sample-shaped content of QuizContentTest, a
// manual clock, the session's teams (team i: input user i, bound to menu
// user i), and a hand-made quiz of test questions installed in the engine.
//
//   class MyTest : public QuizEngineTest {};
//   Teams(4);
//   EngineQuiz(tQuiz::ROUND_MODE_FASTEST_FINGER, 1, 3);   // one mini-round of three
//   Answer(2, true);                                       // team 2 answers right
//   SetClock(0, 980);                                      // team 0's clock reads 980
#pragma once

#include <gtest/gtest.h>

#include "MenuLib/MenuLib.h"
#include "QuizContentFixture.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizStates.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Support/AssertRecorder.h"
#include "Support/DBQuestionTestAccess.h"
#include "Support/FakeClock.h"
#include "Support/QuizEngineTestAccess.h"
#include "XQMem/XQMem.h"

// A question whose answers the test gives; it loads at once and never animates.
class EngineTestQuestion : public tQuestionType {
 public:
  void LoadData() override { ++m_Loads; }
  void Setup() override {}
  void RunLogic() override { ProcessPadEntry(); }
  bool IsLoadComplete() override { return m_bLoaded; }
  bool UpdateWhileAnimating() override { return false; }
  // Team answers (slot 1 right, slot 2 wrong) through the base's record.
  void Answer(int32_t Team, bool bCorrect) {
    m_AnsweredCorrect[Team] = bCorrect;
    m_ChosenAnswerIndex[Team] = bCorrect ? 0 : 1;
    m_ChosenAnswerNum[Team] = bCorrect ? 1 : 2;
    SetTeamComplete(Team);
  }
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override {
    ++m_Selects;
    tQuestionType::SelectAnswer(AnswerNum, TeamIndex);
  }
  int32_t m_Loads = 0;
  int32_t m_Selects = 0;
  bool m_bLoaded = true;
};

class QuizEngineTest : public QuizContentTest {
 protected:
  void SetUp() override {
    QuizContentTest::SetUp();
    tQuizEngineTestAccess::Reset();
    Teams(1);
    for (int32_t Clock = 0; Clock < tQuizEngine::NUM_CLOCKS; ++Clock) {
      tScreenScoreWidget::SetTimerSpeed(Clock, 0);
      tScreenScoreWidget::ResetTimer(Clock);
    }
    for (int32_t Team = 0; Team < 4; ++Team) {
      tScreenScoreWidget::SetScore(Team, 0, false);
      tScreenScoreWidget::SetSubScore(Team, 0, false);
      tScreenScoreWidget::SetWidgetBetScore(Team, 0);
      tScreenScoreWidget::SetTeamOrder(Team, -1);
    }
  }
  void TearDown() override {
    tQuizEngineTestAccess::Reset();
    tGameSession::Get()->InitSession();
    for (int32_t User = 0; User < 4; ++User) {
      tMenuLib::Get()->SetCurrentUser(User, -1);
      tMenuLib::Get()->SetReleasedButtons(User, 0);
    }
    QuizContentTest::TearDown();
  }

  static tQuizEngine* Engine() { return tQuizEngine::Instance(); }

  // The session's teams: the listed team indices, each with one member on
  // the input user and menu user of its index.
  static void TeamList(std::initializer_list<int32_t> TeamIndices) {
    tGameSession* pSession = tGameSession::Get();
    pSession->InitSession();
    for (int32_t Team : TeamIndices) {
      const int32_t Slot = pSession->AddParticipant(Team);
      pSession->GetTeam(Team)->AddMember(pSession->GetParticipant(Slot));
      tMenuLib::Get()->SetCurrentUser(Team, Team);
    }
  }
  static void Teams(int32_t n) {
    static constexpr int32_t ALL[4] = {0, 1, 2, 3};
    tGameSession* pSession = tGameSession::Get();
    pSession->InitSession();
    for (int32_t Team = 0; Team < n; ++Team) {
      const int32_t Slot = pSession->AddParticipant(ALL[Team]);
      pSession->GetTeam(Team)->AddMember(pSession->GetParticipant(Slot));
      tMenuLib::Get()->SetCurrentUser(Team, Team);
    }
  }

  // A quiz of MiniRounds mini-rounds of n test questions each (of type
  // QUESTIONTYPE_STANDARD on content question 1500 unless loaded), in the
  // engine, quiz mode as asked, the first question current.
  tQuiz* EngineQuiz(tQuiz::tQuizRoundMode Mode, int32_t MiniRounds, int32_t n, bool bQuizMode = true) {
    tDBQuestionTestAccess::Set(m_Question, tDBQuestion::QUESTIONTYPE_STANDARD, 1500);
    tQuiz* pQuiz = new (XQMEM_NORMAL, __LINE__, "QuizEngineFixture.h") tQuiz();
    pQuiz->CreateRounds(MiniRounds);
    pQuiz->SetRoundMode(Mode);
    for (int32_t r = 0; r < MiniRounds; ++r) {
      tMiniRound* pRound = pQuiz->GetMiniRound(r);
      pRound->InitialiseMiniRound(n);
      for (int32_t i = 0; i < n; ++i) {
        EngineTestQuestion* pQuestion = new (XQMEM_NORMAL, __LINE__, "QuizEngineFixture.h") EngineTestQuestion();
        pQuestion->Initialise(&m_Question);
        pRound->AddQuestion(pQuestion);
      }
    }
    pQuiz->Start();
    tQuizEngineTestAccess::SetQuiz(pQuiz, true);
    tQuizEngineTestAccess::SetQuizMode(bQuizMode);
    return pQuiz;
  }
  static EngineTestQuestion* Current() {
    return static_cast<EngineTestQuestion*>(Engine()->GetQuiz()->GetCurrentQuestion());
  }
  static void Answer(int32_t Team, bool bCorrect) { Current()->Answer(Team, bCorrect); }
  // The same record written into a question of any class (one the engine
  // generated itself), through the base's members.
  struct AnyQuestion : tQuestionType {
    static void Answer(tQuestionType* pQuestion, int32_t Team, bool bCorrect) {
      (pQuestion->*(&AnyQuestion::m_AnsweredCorrect))[Team] = bCorrect;
      (pQuestion->*(&AnyQuestion::m_ChosenAnswerIndex))[Team] = bCorrect ? 0 : 1;
      (pQuestion->*(&AnyQuestion::m_ChosenAnswerNum))[Team] = bCorrect ? 1 : 2;
      pQuestion->SetTeamComplete(Team);
    }
  };

  // A clock (0..4) standing still at Value.
  void SetClock(int32_t Clock, int32_t Value) {
    WidgetFrame();
    tScreenScoreWidget::ResetTimer(Clock);
    tScreenScoreWidget::SetTimerSpeed(Clock, 1000);
    m_Clock.AdvanceMilliseconds(Value);
    WidgetFrame();
    tScreenScoreWidget::UpdateTimerValue(Clock);
    tScreenScoreWidget::SetTimerSpeed(Clock, 0);
  }
  // The points the widget of a team counts into its sub-score: the count-up
  // run to its end.
  int32_t CountedUp(int32_t Team) {
    tScreenScoreWidget::CombineScores(Team);
    m_Clock.AdvanceMilliseconds(tScreenScoreWidget::COMBINE_MS);
    WidgetFrame();
    tScreenScoreWidget::UpdateTimerValue(Team);
    return tScreenScoreWidget::GetSubScore(Team);
  }
  // The score widgets' per-frame update, which their open screen runs before
  // the menus update.
  static void WidgetFrame() { tScreenScoreWidget::WidgetUpdate(nullptr, 0, nullptr, nullptr, nullptr); }
  void Frames(int32_t n, int64_t MsPerFrame = 16) {
    for (int32_t i = 0; i < n; ++i) {
      m_Clock.AdvanceMilliseconds(MsPerFrame);
      WidgetFrame();
      Engine()->Update();
    }
  }
  void Wait(int64_t Ms) { m_Clock.AdvanceMilliseconds(Ms); }
  static void Press(int32_t User, uint32_t Mask) { tMenuLib::Get()->SetReleasedButtons(User, Mask); }
  static void ReleaseAll() {
    for (int32_t User = 0; User < 4; ++User) Press(User, 0);
  }
  static const char* State() {
    tState<tQuizEngine>* pState = Engine()->GetFSM()->CurrentState();
    return pState ? pState->Descrip() : "";
  }

  FakeClock m_Clock{1000};
  AssertRecorder m_Asserts;
  tDBQuestion m_Question;
};
