// The quiz states driven frame by frame on the manual clock: the bet, time
// up, the theft's candidates, the quest's answer and result states, the
// leave state, the round introduction, the standings and the medals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MenuLib/MLDS.h"
#include "QFFMV/QFFMV.h"
#include "QFInput/QFInput.h"
#include "QuizEngineFixture.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Support/FakeMovieStream.h"
#include "Support/MainTestHook.h"
#include "Util/Units.h"

namespace {
typedef tScreenScoreWidget tWidget;
constexpr uint32_t BUTTON1 = tQFInput::ACTION_BUTTON1;

class QuizStates : public QuizEngineTest {
 protected:
  void SetUp() override {
    QuizEngineTest::SetUp();
    Units_SetFPS(60.0f);
  }
  void TearDown() override {
    tMainTestHook::FinishGrabScreen();
    QuizEngineTest::TearDown();
  }
  static void Enter(tState<tQuizEngine>* pState) { Engine()->GetFSM()->ChangeState(pState); }
  // A short quiz of teams 0 and 2 on series 1 of five small series (twelve
  // standard questions each), its mascot file ready: started, or false.
  bool StartShortQuiz(const std::function<void()>& BeforeStart = {}) {
    QuizContent Content;
    for (int32_t Series = 1; Series <= 5; ++Series) {
      Content.Episode(100 + Series, Series);
      for (int32_t q = 0; q < 12; ++q)
        Content.Question((100 + Series) * 100 + q, tDBQuestion::QUESTIONTYPE_STANDARD, 0, 100 + Series);
    }
    if (!LoadContent(Content)) return false;
    tQuizEngineTestAccess::SetMascotFile(nullptr, true);
    TeamList({0, 2});
    Engine()->SetSeriesIndex(1);
    Engine()->SetRoundLength(0);
    if (BeforeStart) BeforeStart();
    Engine()->InitQuiz(true);
    return Engine()->isQuizRunning();
  }

 public:
  void Step() { Frames(1, 17); }
};
class QuizRounds : public QuizStates {};
class QuizResults : public QuizStates {};

TEST_F(QuizStates, AQuizQuestionJoinsTheAskedRecordWhenItIsAsked) {
  tQuestionsAsked* pRecord = tQuestionsAsked::Instance();
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  EXPECT_EQ(pRecord->GetCount(), 0) << "drawn, not yet asked";
  Enter(tQuizGotoQuestion::Instance());
  ASSERT_EQ(pRecord->GetCount(), 1);
  EXPECT_EQ(pRecord->GetID(0), 1500);
  // The quest keeps no record.
  pRecord->ClearQuestionsAsked();
  Teams(1);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2, false);
  Enter(tQuizGotoQuestion::Instance());
  EXPECT_EQ(pRecord->GetCount(), 0);
}

TEST_F(QuizStates, ATeamsFirstBetCountsAndTheQuestionFollowsMoreThan3SecondsAfterTheLast) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_BET_YOUR_LIFE, 1, 2);
  // The round's introduction hid the question line; the bet shows it again.
  tScreenQuestionTypeOne::SetQuestionVisible(false);
  Enter(tQuizBetYourLife::Instance());
  EXPECT_EQ(tScreenQuestionTypeOne::GetDataSource()->GetInteger(static_cast<int32_t>(tScreenQuestionTypeOne::ID_QUVI)), 1);
  EXPECT_EQ(tWidget::GetScoreBet(0), 20u);
  Press(0, tQFInput::ACTION_LEFT);  // level 3
  Frames(1);
  ReleaseAll();
  Press(0, tQFInput::ACTION_UP);  // a second bet: ignored
  Frames(1);
  EXPECT_EQ(tWidget::GetScoreBet(0), 60u);
  // Bets are read while paused.
  Engine()->PauseQuiz(true);
  ReleaseAll();
  Press(1, tQFInput::ACTION_UP | tQFInput::ACTION_DOWN);  // DOWN has priority: level 1
  Frames(1, 0);
  EXPECT_EQ(tWidget::GetScoreBet(1), 20u);
  EXPECT_TRUE(tQuizBetYourLife::Instance()->BettingComplete());
  Engine()->PauseQuiz(false);
  ReleaseAll();
  Wait(3000);
  Frames(1, 0);
  EXPECT_STREQ(State(), "tQuizBetYourLife") << "not at 3000 ms";
  Frames(1, 1);
  EXPECT_STREQ(State(), "tQuizGotoQuestion");
  // Levels outside 1..4 bet 20.
  EXPECT_EQ(tQuizBetYourLife::BetPoints(0), 20u);
  EXPECT_EQ(tQuizBetYourLife::BetPoints(7), 20u);
  EXPECT_EQ(tQuizBetYourLife::BetPoints(4), 100u);
}

// The clocks of a question run from its start: after the reset between
// questions they stand at 0 without a duration, and the next question's first
// frame starts them again (a clock left running would time the new question
// out early and give every answer full speed points).
TEST_F(QuizStates, EachQuestionStartsItsClocksAgainAfterTheReset) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  Enter(tRunQuestion::Instance());
  Frames(1);
  Wait(12000);
  Engine()->ResetTimers();
  for (int32_t Clock : {0, 1, tQuizEngine::MAIN_CLOCK}) {
    EXPECT_EQ(tWidget::GetTimerSpeed(Clock), 0) << Clock;
    EXPECT_EQ(tWidget::GetTimerValue(Clock), 0) << Clock;
  }
  Enter(tRunQuestion::Instance());
  Frames(1);
  Wait(3000);
  WidgetFrame();
  for (int32_t Clock : {0, 1, tQuizEngine::MAIN_CLOCK}) {
    EXPECT_EQ(tWidget::GetTimerSpeed(Clock), tQuizEngine::CLOCK_SPEED) << Clock;
    EXPECT_EQ(tWidget::GetTimerValue(Clock), 100) << Clock << ": 3 s of 30 s";
  }
}

// The question screen frames the answer whose highlight kind is right.  A
// question starts with every kind wrong (a kind left right by the screen's
// reset or an earlier question would frame a wrong answer); its reveal after
// the answers sets the right answer's alone, and once every team's points
// are counted in all four answers' kinds are wrong again, the fourth too.
TEST_F(QuizStates, OnlyTheQuestionsRevealMarksTheRightAnswer) {
  struct tAccess : tQuestionType {
    static void SetCorrect(tQuestionType* pQuestion, int32_t Slot) { pQuestion->*(&tAccess::m_CorrectAnswer) = Slot; }
  };
  typedef tScreenQuestionTypeOne tQS;
  tMLDS* pDS = tQS::GetDataSource();
  ASSERT_NE(pDS, nullptr);
  auto Kinds = [pDS] {
    std::vector<int32_t> Out;
    for (int32_t Button = 1; Button <= 4; ++Button)
      Out.push_back(pDS->GetInteger(static_cast<int32_t>(tQS::ID_ANHC), Button));
    return Out;
  };
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQS::ResetDatastores();  // every kind right, as the screen starts
  Enter(tQuizGotoQuestion::Instance());
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{0, 0, 0, 0}));
  tAccess::SetCorrect(Current(), 3);  // answer 4
  Answer(0, true);
  Answer(1, false);
  Enter(tAnswerScreen::Instance());
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{0, 0, 0, 1}));
  EXPECT_TRUE(tWidget::CombineScoresFinished(-1));
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(QuizStates, TimeUpCompletesTheQuestionAndAQuietTeamKeepsNoAnswer) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  Enter(tRunQuestion::Instance());
  Frames(1);
  EXPECT_EQ(tWidget::GetTimerSpeed(tQuizEngine::MAIN_CLOCK), tQuizEngine::CLOCK_SPEED) << "the clocks start";
  Answer(0, true);
  Frames(1);
  EXPECT_STREQ(State(), "tRunQuestion");
  Wait(30000);
  Frames(1);
  EXPECT_STREQ(State(), "tPreAnswerNarration");
  EXPECT_FALSE(Current()->GetTeamComplete(1));
  EXPECT_EQ(Current()->GetChosenAnswerIndex(1), -1);
  EXPECT_EQ(Engine()->GetScoreThisRound(0), 100) << "answered at once, scored on completion";
}

TEST_F(QuizStates, TheQuestsClocksRunOnlyInTheReleaseBuildAndItNeverTimesOut) {
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2, false);
  Enter(tRunQuestion::Instance());
  Frames(1);
  EXPECT_EQ(tWidget::GetTimerSpeed(tQuizEngine::MAIN_CLOCK), ORBIAN_RELEASE_BUILD ? tQuizEngine::CLOCK_SPEED : 0);
  Wait(40000);
  Frames(1);
  EXPECT_STREQ(State(), "tRunQuestion");
}

// The candidate (participating position) each time it moves, at 60 frames a
// second, and the frames between moves.
std::vector<uint32_t> Candidates(int32_t Moves, std::vector<int32_t>* pFrames) {
  std::vector<uint32_t> Seen{tQuizTheftMode::Instance()->GetHighLightIndex()};
  int32_t Frame = 0, Last = 0;
  while (static_cast<int32_t>(Seen.size()) <= Moves && Frame < 1000) {
    tQuizEngine::Instance()->Update();
    ++Frame;
    const uint32_t Now = tQuizTheftMode::Instance()->GetHighLightIndex();
    if (tQuizTheftMode::Instance()->GetTimer() == 0.0f) {
      Seen.push_back(Now);
      pFrames->push_back(Frame - Last);
      Last = Frame;
    }
  }
  return Seen;
}

TEST_F(QuizStates, TheTheftCandidateMovesEvery800MsSkippingTheThief) {
  Teams(4);
  EngineQuiz(tQuiz::ROUND_MODE_THEFT, 1, 2);
  Answer(2, true);
  Engine()->ScoreQuestion();
  ASSERT_EQ(Engine()->GetTheftModeWinnerIndex(), 2);
  Enter(tQuizTheftMode::Instance());
  std::vector<int32_t> FrameCounts;
  EXPECT_EQ(Candidates(3, &FrameCounts), (std::vector<uint32_t>{0, 1, 3, 0}));
  for (int32_t n : FrameCounts) EXPECT_TRUE(n == 48 || n == 49) << n;

  // At 50 frames a second: 40 or 41 frames.
  Units_SetFPS(50.0f);
  FrameCounts.clear();
  Candidates(2, &FrameCounts);
  for (int32_t n : FrameCounts) EXPECT_TRUE(n == 40 || n == 41) << n;

  // The thief takes the candidate's points with its continue button.
  Press(2, BUTTON1);
  Frames(1, 0);
  ReleaseAll();
  EXPECT_EQ(Engine()->GetTheftModeLoserIndex(), static_cast<int32_t>(tQuizTheftMode::Instance()->GetHighLightIndex()));
  Frames(1, 1000);
  EXPECT_STREQ(State(), "State for stealing of Points in Theft Mode") << "not at 1000 ms";
  Frames(1, 1);
  EXPECT_STREQ(State(), "tQuizScoreWidgetsUpdate");
  Frames(1);
  EXPECT_STREQ(State(), "tQuizResultNarration") << "combining is done and the mascots idle";
}

TEST_F(QuizStates, WithTwoTeamsTheCandidateNeverMovesAndWithoutAThiefTheTheftIsSkipped) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_THEFT, 1, 2);
  Answer(0, true);
  Engine()->ScoreQuestion();
  Enter(tQuizTheftMode::Instance());
  Frames(200);
  EXPECT_EQ(tQuizTheftMode::Instance()->GetHighLightIndex(), 1u);

  EngineQuiz(tQuiz::ROUND_MODE_THEFT, 1, 2);
  Answer(0, false);
  Engine()->ScoreQuestion();
  Enter(tQuizTheftMode::Instance());
  EXPECT_STREQ(State(), "tQuizScoreWidgetsUpdate");
}

TEST_F(QuizStates, TheQuestsAnswerLastsOneFrameAndItsResultWaitsForTheContinueButton) {
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2, false);
  Enter(tAnswerScreen::Instance());
  Frames(1);
  EXPECT_STREQ(State(), "tQuizMarkTeams");
  Enter(tQuizResultNarration::Instance());
  Frames(3);
  EXPECT_STREQ(State(), "tQuizResultNarration");
  EXPECT_EQ(Engine()->GetTagInt(), 1) << "the continue prompt is up";
  Press(0, BUTTON1 | tQFInput::ACTION_DOWN);
  Frames(1);
  EXPECT_STREQ(State(), "tQuizLeaveQuestion");
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0), static_cast<uint32_t>(tQFInput::ACTION_DOWN)) << "consumed";
}

TEST_F(QuizStates, TheLeaveStateWaitsForTheNextQuestionAndTheGrab) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuestionType* pNext = Engine()->GetQuiz()->GetNextQuestion();
  static_cast<EngineTestQuestion*>(pNext)->m_bLoaded = false;
  Enter(tQuizLeaveQuestion::Instance());
  Frames(2);
  EXPECT_FALSE(Engine()->GetWaitingForScreenGrab());
  static_cast<EngineTestQuestion*>(pNext)->m_bLoaded = true;
  Frames(1);
  EXPECT_TRUE(Engine()->GetWaitingForScreenGrab());
  // After the grab request it goes on while paused.
  Engine()->PauseQuiz(true);
  Frames(2);
  EXPECT_STREQ(State(), "tQuizLeaveQuestion") << "the grab is pending";
  tMainTestHook::FinishGrabScreen();
  Frames(2);
  EXPECT_STREQ(State(), "tQuizGotoQuestion");
  Engine()->PauseQuiz(false);
}

TEST_F(QuizStates, AMemoryQuestionLoadsTheNextOnlyAfterItsGrab) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  EngineTestQuestion* pNext = static_cast<EngineTestQuestion*>(Engine()->GetQuiz()->GetNextQuestion());
  Enter(tQuizGotoQuestion::Instance());
  EXPECT_EQ(pNext->m_Loads, 1) << "other types load the next on arrival";

  tDBQuestionTestAccess::SetType(m_Question, tDBQuestion::QUESTIONTYPE_MEMORYTEST);
  pNext->m_Loads = 0;
  Enter(tQuizGotoQuestion::Instance());
  EXPECT_EQ(pNext->m_Loads, 0);
  Enter(tQuizLeaveQuestion::Instance());
  Frames(1);
  EXPECT_EQ(pNext->m_Loads, 0);
  tMainTestHook::FinishGrabScreen();
  Frames(1);
  EXPECT_EQ(pNext->m_Loads, 1);
}

// Loading reads files, which no movie may be playing through: the next
// question of a clip question waits for the clip's stream to go, or for
// 10 s when a stream never goes.
TEST_F(QuizStates, AMemoryQuestionLoadsTheNextOnlyOnceNoMovieStreamIsOpen) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  EngineTestQuestion* pNext = static_cast<EngineTestQuestion*>(Engine()->GetQuiz()->GetNextQuestion());
  tDBQuestionTestAccess::SetType(m_Question, tDBQuestion::QUESTIONTYPE_MEMORYTEST);
  FakeMovie_Use(256, 144);
  struct tCase {
    const char* m_pName;
    bool m_bStreamEnds;
  };
  for (const tCase& c : {tCase{"the clip's stream ends", true}, tCase{"a stream that never ends", false}}) {
    SCOPED_TRACE(c.m_pName);
    Enter(tQuizGotoQuestion::Instance());
    pNext->m_Loads = 0;
    tQFFMV::tStream* pStream = tQFFMV::OpenStream("video/1/214", tQFFMV::LOOPED, true, 0);
    ASSERT_NE(pStream, nullptr);
    Enter(tQuizLeaveQuestion::Instance());
    Frames(1);
    tMainTestHook::FinishGrabScreen();
    Frames(3);
    EXPECT_EQ(pNext->m_Loads, 0) << "a movie stream is open";
    if (c.m_bStreamEnds) {
      pStream->AsyncDelete();
      Frames(1);
      EXPECT_EQ(pNext->m_Loads, 1);
    } else {
      Frames(1, tQuizLeaveQuestion::CLIP_STREAM_WAIT_MS - 4 * 16 - 1);
      EXPECT_EQ(pNext->m_Loads, 0);
      Frames(1, 1);
      EXPECT_EQ(pNext->m_Loads, 1);
      pStream->AsyncDelete();
    }
  }
  FakeMovie_Stop();
}

TEST_F(QuizRounds, AContinuePressBeforeTheMascotFileIsReadyIsLost) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuizEngineTestAccess::PutInState(tQuizStart::Instance());
  Engine()->SetTimeStamp(1);
  tQuizEngineTestAccess::SetMascotFile(nullptr, false);
  Press(1, BUTTON1);
  Frames(1);
  EXPECT_STREQ(State(), "tQuizStart");
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(1), 0u) << "the press is consumed";
  tQuizEngineTestAccess::SetMascotFile(nullptr, true);
  Frames(1);
  EXPECT_STREQ(State(), "tQuizStart");
  Press(1, BUTTON1);
  Frames(1);
  EXPECT_STREQ(State(), "tQuizStartRoundTransition");
  tQuizEngineTestAccess::SetMascotFile(nullptr, false);
}

TEST_F(QuizRounds, AfterRoundOneTheDrawersOpenOneByOneAndLaterTogether) {
  Teams(3);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuizEngineTestAccess::PutInState(tIdle::Instance());
  // 750 ms steps: the drawers from the last place up, then the awards.
  tQuizEngineTestAccess::SetRound(2);
  Enter(tQuizEndRoundTransition::Instance());
  EXPECT_EQ(Engine()->GetTagInt(), 3);
  Frames(1, 1);
  std::vector<int32_t> Tags;
  for (int32_t Step = 0; Step < 5; ++Step) {
    Wait(750);
    Frames(1, 0);
    Tags.push_back(Engine()->GetTagInt());
    Frames(1, 1);
    Tags.push_back(Engine()->GetTagInt());
  }
  EXPECT_EQ(Tags, (std::vector<int32_t>{3, 2, 2, 1, 1, 0, 0, -2, -2, -2}));

  Enter(tIdle::Instance());
  tQuizEngineTestAccess::SetRound(3);
  Enter(tQuizEndRoundTransition::Instance());
  Frames(1, 1);
  Tags.clear();
  for (int32_t Step = 0; Step < 2; ++Step) {
    Frames(1, 751);
    Tags.push_back(Engine()->GetTagInt());
  }
  EXPECT_EQ(Tags, (std::vector<int32_t>{0, -2})) << "all drawers together, then the new standings";

  // The skip: the continue press, 700 ms, hidden, 700 ms, the next round's
  // introduction; it waits until the round's awards have been handed out.
  tWidget::m_GoodAwardsGiven = tWidget::m_BadAwardsGiven = true;
  Press(0, BUTTON1);
  Frames(1, 1);
  EXPECT_EQ(Engine()->GetTagInt(), -100);
  Frames(1, 700);
  EXPECT_EQ(Engine()->GetTagInt(), -100);
  Frames(1, 1);
  EXPECT_EQ(Engine()->GetTagInt(), -200);
  Frames(1, 701);
  EXPECT_STREQ(State(), "tQuizStart");
}

// The medals as the results hand them out, read as each team's reveal ends:
// the teams are revealed from the last standing up, each counting its score
// up from 0, so then the better standings' widgets still read 0; a tie
// shares the medal of the final scores.  Each row gives the final scores by
// standing (the last team index first) and the medals by standing.
TEST_F(QuizResults, MedalsShareOnlyWithTheTeamJustAbove) {
  struct tRow {
    std::vector<int32_t> m_Scores;
    std::vector<int32_t> m_Medals;
  };
  const tRow Rows[] = {{{50, 30, 30, 10}, {0, 1, 1, 3}}, {{50, 30, 30, 30}, {0, 1, 1, 2}},
                       {{50, 30, 0}, {0, 1, 2}},         {{40, 40, 40, 40}, {0, 0, 1, 2}},
                       {{90, 80, 70, -5}, {0, 1, 2, 3}}};
  for (const tRow& rRow : Rows) {
    const int32_t NumTeams = static_cast<int32_t>(rRow.m_Scores.size());
    std::string Name;
    for (int32_t Score : rRow.m_Scores) Name += std::to_string(Score) + " ";
    SCOPED_TRACE(Name);
    Teams(NumTeams);
    EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
    tQuizEngineTestAccess::SetRound(5);
    tWidget::HideMedals();
    for (int32_t Standing = 0; Standing < NumTeams; ++Standing) {
      const int32_t Team = NumTeams - 1 - Standing;
      Engine()->GetRoundStats(static_cast<uint32_t>(Team))->m_OverallScore = rRow.m_Scores[Standing];
      tWidget::SetScore(Team, rRow.m_Scores[Standing], true);
    }
    Engine()->CalculateOverallPosition();
    Enter(tQuizResultsQuizSetup::Instance());
    Engine()->SetTimeStamp(1);  // the flight to the quiz globe is over
    std::vector<int32_t> Medals(static_cast<size_t>(NumTeams), -1);
    for (int32_t i = 0; i < 2000 && Engine()->GetTagInt() > 0; ++i) {
      const bool bRevealing = Engine()->GetFSM()->IsState(tQuizResultsQuizSingleFrog::Instance());
      Frames(1, 50);
      const int32_t Standing = Engine()->GetTagInt();
      if (bRevealing && Engine()->GetFSM()->IsState(tQuizResultsQuizRun::Instance()))
        Medals[static_cast<size_t>(Standing)] = tQuizResultsQuizSingleFrog::MedalOf(Standing);
    }
    EXPECT_EQ(Medals, rRow.m_Medals);
    Enter(tIdle::Instance());
  }
}

TEST_F(QuizResults, TheQuizResultsRevealTheTeamsFromTheLastStandingUp) {
  TeamList({0, 1, 2});
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuizEngineTestAccess::SetRound(5);
  for (int32_t Team = 0; Team < 3; ++Team) tWidget::SetScore(Team, 10 * Team, false);
  Engine()->CalculateOverallPosition();
  Enter(tQuizResultsQuizSetup::Instance());
  EXPECT_EQ(Engine()->GetTagInt(), 3);
  EXPECT_EQ(tWidget::GetSubScore(2), 20) << "the score moves into the sub-score to be counted up";
  EXPECT_EQ(tWidget::GetScore(2), 0);
  // The quiz globe is not the current screen here, so the flight waits.
  Engine()->SetTimeStamp(1);
  Frames(1);
  EXPECT_STREQ(State(), "tQuizResultsQuizFrogs");
  std::vector<int32_t> Tags;
  // Each team's score counts up over its share of five seconds.
  for (int32_t i = 0; i < 80 && Engine()->GetTagInt() > 0; ++i) {
    Frames(1, 301);
    Tags.push_back(Engine()->GetTagInt());
  }
  EXPECT_EQ(Tags.back(), 0) << "every team revealed";
  EXPECT_STREQ(State(), "tQuizResultsQuizFrogs");
}


// The quiz ends on its results in both builds: once every team is revealed
// the results stay up (the quiz running, its medals out) for as long as
// nobody presses; a press of the continue button, once the feedback may be
// skipped, ends the quiz (and goes to the main menu).  The continue press
// during the reveal is taken by no one.
TEST_F(QuizResults, TheQuizStaysOnItsResultsUntilTheContinueButton) {
  TeamList({0, 1});
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuizEngineTestAccess::SetRound(5);
  for (int32_t Team = 0; Team < 2; ++Team) {
    Engine()->GetRoundStats(static_cast<uint32_t>(Team))->m_OverallScore = 40 - 30 * Team;
    tWidget::SetScore(Team, 40 - 30 * Team, true);
  }
  Engine()->CalculateOverallPosition();
  Enter(tQuizResultsQuizSetup::Instance());
  Engine()->SetTimeStamp(1);  // the flight to the quiz globe is over
  Frames(1);
  for (int32_t i = 0; i < 80 && Engine()->GetTagInt() > 0; ++i) {
    Press(0, BUTTON1);
    Frames(1, 301);
  }
  ASSERT_EQ(Engine()->GetTagInt(), 0) << "every team revealed";
  EXPECT_STREQ(State(), "tQuizResultsQuizFrogs");
  EXPECT_TRUE(Engine()->isQuizRunning());
  EXPECT_EQ(tWidget::GetScore(0), 40);
  EXPECT_EQ(tWidget::GetScore(1), 10);
#if ORBIAN_RELEASE_BUILD
  // The score widgets' award action, which their screen's feedback lines
  // trigger: no screen here, so the awards count as handed out.
  tWidget::m_GoodAwardsGiven = tWidget::m_BadAwardsGiven = true;
#endif
  ReleaseAll();
  Frames(60 * 30, 17);
  EXPECT_STREQ(State(), "tQuizResultsQuizFrogs") << "half a minute without a press";
  EXPECT_TRUE(Engine()->isQuizRunning());
  Press(0, BUTTON1);
  Frames(1);
  EXPECT_STREQ(State(), "Idling State");
  EXPECT_FALSE(Engine()->isQuizRunning());
}

}  // namespace

namespace {
// Plays on: every frame each menu user presses the current question's right
// answer and the continue button, and the question's screen reports that its
// animations ended (as a screen with 3D controls does: the select parameters
// 0 and 1, container and models done); the states visited, each once in a row.
// pAsked receives the id of each question as it starts to run.
std::vector<std::string> PlayToTheEnd(QuizStates* pTest, int32_t MaxFrames, std::vector<int32_t>* pAsked = nullptr) {
  std::vector<std::string> Visited;
  tQuizEngine* pEngine = tQuizEngine::Instance();
  for (int32_t Frame = 0; Frame < MaxFrames && pEngine->isQuizRunning(); ++Frame) {
    tQuestionType* pQuestion = pEngine->GetQuiz() ? pEngine->GetQuiz()->GetCurrentQuestion() : nullptr;
    const int32_t Slot = pQuestion ? pQuestion->GetCorrectAnswerNum() : 0;
    const uint32_t Buttons[5] = {tQFInput::ACTION_DOWN, tQFInput::ACTION_DOWN, tQFInput::ACTION_RIGHT,
                                 tQFInput::ACTION_LEFT, tQFInput::ACTION_UP};
    for (int32_t User = 0; User < 4; ++User)
      tMenuLib::Get()->SetReleasedButtons(User, Buttons[Slot >= 0 && Slot <= 4 ? Slot : 0] | BUTTON1);
#if ORBIAN_RELEASE_BUILD
    // The score widgets' award action, which their screen's feedback lines
    // trigger: no screen here, so the awards count as handed out.
    tWidget::m_GoodAwardsGiven = tWidget::m_BadAwardsGiven = true;
#endif
    pTest->Step();
    pEngine->TriggerQuestionAnim(-1, 0, 3);
    pEngine->TriggerQuestionAnim(-1, 1, 3);
    tMainTestHook::FinishGrabScreen();
    const std::string Now = pEngine->GetFSM()->CurrentState()->Descrip();
    if (Visited.empty() || Visited.back() != Now) {
      tQuestionType* pRunning = pEngine->GetQuiz() ? pEngine->GetQuiz()->GetCurrentQuestion() : nullptr;
      if (pAsked && Now == "tRunQuestion" && pRunning && pRunning->GetDBQuestion())
        pAsked->push_back(pRunning->GetDBQuestion()->GetQuestionID());
      Visited.push_back(Now);
    }
  }
  return Visited;
}
bool Has(const std::vector<std::string>& rList, const char* pState) {
  return std::find(rList.begin(), rList.end(), pState) != rList.end();
}
}  // namespace

TEST_F(QuizRounds, EveryTeamAnsweringPlaysAQuizAndAQuestToTheEnd) {
  // An earlier quiz's question is in the record before this quiz starts.
  tQuestionsAsked* pRecord = tQuestionsAsked::Instance();
  ASSERT_TRUE(StartShortQuiz([pRecord] { pRecord->AddQuestionAsked(Q(10100)); }));
  std::vector<int32_t> Asked;
  const std::vector<std::string> Quiz = PlayToTheEnd(this, 20000, &Asked);
  // The record took the questions as the quiz asked them, and nothing else
  // (the small series refilled its kinds as the rounds went on, so some were
  // let go again).
  EXPECT_FALSE(Asked.empty());
  for (int32_t n = pRecord->GetQuizStart(); n < pRecord->GetCount(); ++n)
    EXPECT_NE(std::find(Asked.begin(), Asked.end(), pRecord->GetID(n)), Asked.end()) << pRecord->GetID(n);
  EXPECT_FALSE(Engine()->isQuizRunning());
  for (const char* pState : {"tQuizStart", "tQuizBetYourLife", "tRunQuestion", "tQuizMarkTeams", "MiniRoundTransition",
                             "tQuizEndRoundTransition", "tQuizResultsQuizSingleFrog", "tQuizResultsQuizFrogs"})
    EXPECT_TRUE(Has(Quiz, pState)) << pState;
  // The release build's ring keeps the small series' questions from coming
  // back, so its later rounds (the theft round among them) are skipped.
  EXPECT_EQ(Has(Quiz, "State for stealing of Points in Theft Mode"), !ORBIAN_RELEASE_BUILD);
  EXPECT_EQ(Engine()->GetCurrentRoundNumber(), 5);
  // (The suite has no sound manager, icons or quiz light: their reports are
  // expected here and not checked.)

  // The quest: ten questions, all right, then the results and the quit.
  Teams(1);
  Engine()->InitQuiz(tDBPackage::Get().GetEpisodeByID(103), true);
  ASSERT_TRUE(Engine()->isQuizRunning());
  const tQuiz* pQuest = Engine()->GetQuiz();
  const int32_t NumQuestions = pQuest->GetNumQuestions();
  const std::vector<std::string> Quest = PlayToTheEnd(this, 5000);
  EXPECT_FALSE(Engine()->isQuizRunning());
  EXPECT_TRUE(Has(Quest, "tQuizResultsQuest"));
  EXPECT_TRUE(Has(Quest, "tQuizGrabScreenAndQuit"));
  EXPECT_FALSE(Has(Quest, "tPreAnswerNarration"));
  EXPECT_EQ(tDBPackage::Get().GetProgression().GetQuizScore(tDBPackage::Get().GetEpisodeByID(103)), std::min(NumQuestions, 10));
  tQuizEngineTestAccess::SetMascotFile(nullptr, false);
}

// The answer counts and streaks that the quiz's results show are the last
// round's: each round starts them again (a short quiz's results showed 2
// right and 6 wrong of its last round's eight questions, not of the whole
// quiz).  Played to the results with team 0 always right and team 2 right on
// every third question and wrong on the others, each team's statistics
// equal the answers it gave in the last round.
TEST_F(QuizRounds, TheResultsStatisticsAreTheLastRoundsAnswers) {
  ASSERT_TRUE(StartShortQuiz());
  struct tCount {
    uint32_t m_Right = 0, m_Wrong = 0, m_RightRun = 0, m_WrongRun = 0, m_BestRight = 0, m_BestWrong = 0;
  } Counts[4];
  const uint32_t Slots[5] = {tQFInput::ACTION_DOWN, tQFInput::ACTION_DOWN, tQFInput::ACTION_RIGHT, tQFInput::ACTION_LEFT,
                             tQFInput::ACTION_UP};
  int32_t Question = 0;
  std::string Previous;
  for (int32_t Frame = 0; Frame < 40000 && !Engine()->GetFSM()->IsState(tQuizResultsQuizSetup::Instance()); ++Frame) {
    tQuestionType* pQuestion = Engine()->GetQuiz() ? Engine()->GetQuiz()->GetCurrentQuestion() : nullptr;
    const int32_t Right = pQuestion ? pQuestion->GetCorrectAnswerNum() : 1;
    const int32_t Wrong = Right % 4 + 1;
    tMenuLib::Get()->SetReleasedButtons(0, Slots[Right] | BUTTON1);
    tMenuLib::Get()->SetReleasedButtons(2, Slots[Question % 3 == 0 ? Right : Wrong] | BUTTON1);
#if ORBIAN_RELEASE_BUILD
    tWidget::m_GoodAwardsGiven = tWidget::m_BadAwardsGiven = true;
#endif
    Step();
    Engine()->TriggerQuestionAnim(-1, 0, 3);
    Engine()->TriggerQuestionAnim(-1, 1, 3);
    tMainTestHook::FinishGrabScreen();
    const std::string Now = State();
    if (Now == Previous) continue;
    if (Now == "tQuizStart")
      for (tCount& rCount : Counts) rCount = tCount();
    if (Previous == "tRunQuestion" && pQuestion) {
      ++Question;
      for (int32_t Team : {0, 2}) {
        if (!pQuestion->GetTeamComplete(Team)) continue;
        tCount& r = Counts[Team];
        const bool bRight = pQuestion->GetAnsweredCorrect(Team);
        (bRight ? r.m_Right : r.m_Wrong) += 1;
        r.m_RightRun = bRight ? r.m_RightRun + 1 : 0;
        r.m_WrongRun = bRight ? 0 : r.m_WrongRun + 1;
        r.m_BestRight = std::max(r.m_BestRight, r.m_RightRun);
        r.m_BestWrong = std::max(r.m_BestWrong, r.m_WrongRun);
      }
    }
    Previous = Now;
  }
  ASSERT_TRUE(Engine()->GetFSM()->IsState(tQuizResultsQuizSetup::Instance())) << State();
  for (int32_t Team : {0, 2}) {
    SCOPED_TRACE(Team);
    const tPlayerStats* pStats = Engine()->GetRoundStats(static_cast<uint32_t>(Team));
    EXPECT_GT(Counts[Team].m_Right + Counts[Team].m_Wrong, 0u);
    EXPECT_EQ(pStats->m_NumAnsweredCorrectly, Counts[Team].m_Right);
    EXPECT_EQ(pStats->m_NumAnsweredIncorrectly, Counts[Team].m_Wrong);
    EXPECT_EQ(pStats->m_HighestCorrectStreak, Counts[Team].m_BestRight);
    EXPECT_EQ(pStats->m_HishestIncorrectStreak, Counts[Team].m_BestWrong);
  }
  Engine()->QuitQuiz();
  tQuizEngineTestAccess::SetMascotFile(nullptr, false);
}
