// Scoring by round mode: points from the answers and the answer clocks, the
// theft, the standings and the round statistics.
#include <gtest/gtest.h>

#include "QuizEngineFixture.h"

namespace {
typedef tScreenScoreWidget tWidget;

// Each test puts a quiz of one mode into the shared engine, feeds it clocks and answers by hand
// and calls the scoring directly, so no state machine or frame runs. Results are read back from
// two places that have to agree: the engine's round statistics and the static score widget.
class QuizScoring : public QuizEngineTest {};

// One question of a round: the teams' answers in order (team, right) and the
// clocks, then each team's points (widget and round score) and speed points.
struct tScoringRow {
  // Shown through SCOPED_TRACE, since all rows fail at the same lines.
  const char* m_Name;
  tQuiz::tQuizRoundMode m_Mode;
  int32_t m_NumTeams;
  // The order matters in fastest finger, where the first right answer gets 100 and the next 60. A
  // team missing from the list did not answer, which still costs it the stake in bet your life.
  std::vector<std::pair<int32_t, bool>> m_Answers;
  // A higher clock is a slower answer. Speed points are (1000 - clock) / 10, so 980 gives 2 and
  // 100 gives 90.
  std::vector<int32_t> m_Clocks;  // by team index
  std::vector<int32_t> m_Bets;    // by team index (bet your life)
  // Its length sets how many teams are checked, so a row needs an entry for each team, zeros
  // included.
  std::vector<int32_t> m_Points;  // by team index
  // Speed points come from the clock alone: a wrong answer at 200 still reads 80 here while its
  // team gets 0 points. Left empty, the check is skipped.
  std::vector<uint32_t> m_Speed;  // GetPlayerScoreThisQuestion, when checked
};

TEST_F(QuizScoring, PointsFollowTheRoundModeAndTheClocks) {
  const tScoringRow Rows[] = {
      {"points for all: 980 right, 200 wrong", tQuiz::ROUND_MODE_POINTS_FOR_ALL, 2, {{0, true}, {1, false}},
       {980, 200}, {}, {5, 0}, {2, 80}},
      {"points for all: 1000 right gives the least 5", tQuiz::ROUND_MODE_POINTS_FOR_ALL, 2, {{1, true}},
       {500, 1000}, {}, {0, 5}, {50, 0}},
      {"points for all: 100 right", tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, {{0, true}}, {100}, {}, {90}, {90}},
      {"fastest finger: wrong, right, right, none", tQuiz::ROUND_MODE_FASTEST_FINGER, 4,
       {{2, false}, {0, true}, {3, true}}, {0, 0, 0, 0}, {}, {100, 0, 0, 60}, {}},
      {"question reveal: right, wrong, none", tQuiz::ROUND_MODE_QUESTION_REVEAL, 3, {{1, true}, {0, false}},
       {0, 0, 0}, {}, {-50, 100, 0}, {}},
      {"bet your life: 60 unanswered, 100 right, 20 wrong", tQuiz::ROUND_MODE_BET_YOUR_LIFE, 3,
       {{1, true}, {2, false}}, {0, 0, 0}, {60, 100, 20}, {-60, 100, -20}, {}},
      {"one team: fastest finger gives nothing", tQuiz::ROUND_MODE_FASTEST_FINGER, 1, {{0, true}}, {0}, {}, {0}, {}},
  };
  for (const tScoringRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Name);
    // The rows share one engine, so each starts from a reset one and does not build on the points
    // of the row before.
    tQuizEngineTestAccess::Reset();
    Teams(rRow.m_NumTeams);
    EngineQuiz(rRow.m_Mode, 1, 2);
    // With true the overall score is cleared as well, so after a single question it equals the
    // round score and one expected value serves both.
    Engine()->ResetRoundStats(true);
    for (size_t Team = 0; Team < rRow.m_Clocks.size(); ++Team) SetClock(static_cast<int32_t>(Team), rRow.m_Clocks[Team]);
    for (size_t Team = 0; Team < rRow.m_Bets.size(); ++Team)
      tWidget::SetWidgetBetScore(static_cast<int32_t>(Team), static_cast<uint32_t>(rRow.m_Bets[Team]));
    for (const auto& rAnswer : rRow.m_Answers) Answer(rAnswer.first, rAnswer.second);
    Engine()->ScoreQuestion();
    for (size_t Team = 0; Team < rRow.m_Points.size(); ++Team) {
      const uint32_t T = static_cast<uint32_t>(Team);
      EXPECT_EQ(Engine()->GetScoreThisRound(T), rRow.m_Points[Team]) << "team " << Team;
      EXPECT_EQ(Engine()->GetRoundStats(T)->m_OverallScore, rRow.m_Points[Team]) << "team " << Team;
      EXPECT_EQ(CountedUp(static_cast<int32_t>(Team)), rRow.m_Points[Team]) << "widget, team " << Team;
    }
    for (size_t Team = 0; Team < rRow.m_Speed.size(); ++Team)
      EXPECT_EQ(Engine()->GetPlayerScoreThisQuestion(static_cast<uint32_t>(Team)), rRow.m_Speed[Team]) << "team " << Team;
  }
}

// A theft is scored in two steps. ScoreQuestion picks the thief and puts its speed points on its
// widget, here (1000 - 300) / 10 = 70; ScoreTheftMode then books +70 for the thief and -70 for the
// chosen team.
TEST_F(QuizScoring, TheFirstRightAnswerOfATheftRoundStealsTheThiefsSubScore) {
  Teams(3);
  EngineQuiz(tQuiz::ROUND_MODE_THEFT, 1, 2);
  Engine()->ResetRoundStats(true);
  SetClock(1, 300);
  // Team 0 answers first but wrong, so the thief has to be the first right answer and not simply
  // the first answer.
  Answer(0, false);
  Answer(1, true);
  Engine()->ScoreQuestion();
  EXPECT_EQ(Engine()->GetTheftModeWinnerIndex(), 1);
  EXPECT_EQ(CountedUp(1), 70) << "the thief's speed points wait on its widget";
  EXPECT_EQ(Engine()->GetScoreThisRound(1), 0) << "statistics change only with the theft";
  Engine()->ScoreTheftMode(1, 2);
  EXPECT_EQ(tWidget::GetSubScore(2), -70);
  EXPECT_EQ(Engine()->GetScoreThisRound(1), 70);
  EXPECT_EQ(Engine()->GetScoreThisRound(2), -70);
  EXPECT_EQ(Engine()->GetRoundStats(2)->m_OverallScore, -70);
  EXPECT_EQ(Engine()->GetTheftModeLoserIndex(), 2);
  // A position outside the teams changes nothing.
  Engine()->ScoreTheftMode(1, 7);
  EXPECT_EQ(Engine()->GetScoreThisRound(1), 70);

  // Only wrong answers: no thief.
  EngineQuiz(tQuiz::ROUND_MODE_THEFT, 1, 2);
  Answer(0, false);
  Engine()->ScoreQuestion();
  // The thief of the earlier question, team 1, must not carry over; -1 stands for no thief.
  EXPECT_EQ(Engine()->GetTheftModeWinnerIndex(), -1);
}

TEST_F(QuizScoring, StandingsKeepTiesInParticipatingOrderAndSortNegativesBelow) {
  TeamList({0, 1, 2, 3});
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 1);
  // The expected order is 3, 0, 2, 1. The -10 has to be compared as a signed number: as unsigned
  // it would be huge and put team 1 first.
  const int32_t Scores[4] = {30, -10, 30, 50};
  for (uint32_t Team = 0; Team < 4; ++Team) Engine()->GetRoundStats(Team)->m_OverallScore = Scores[Team];
  Engine()->CalculateOverallPosition();
  EXPECT_EQ(tWidget::GetTeamOrder(0), 3);
  EXPECT_EQ(tWidget::GetTeamOrder(1), 0) << "equal scores keep the participating order";
  EXPECT_EQ(tWidget::GetTeamOrder(2), 2);
  EXPECT_EQ(tWidget::GetTeamOrder(3), 1) << "a negative score sorts below";
  // Positions count from 0, so 3 is the last of four teams.
  EXPECT_EQ(Engine()->GetRoundStats(1)->m_OverallPosition, 3u);
  EXPECT_EQ(Engine()->GetRoundStats(2)->m_OverallPosition, 2u);

  // Participating positions skip an empty team: teams 1 and 3 play.
  TeamList({1, 3});
  // Both scores lie below the 30 given to teams 0 and 2 earlier, yet only the two participating
  // teams may fill the order, tied and therefore as 1, 3.
  Engine()->GetRoundStats(1)->m_OverallScore = 5;
  Engine()->GetRoundStats(3)->m_OverallScore = 5;
  Engine()->CalculateOverallPosition();
  EXPECT_EQ(tWidget::GetTeamOrder(0), 1);
  EXPECT_EQ(tWidget::GetTeamOrder(1), 3);
}

TEST_F(QuizScoring, TheQuestGivesNoPointsAndRecordsARightAnswerWithoutTime) {
  tQuiz* pQuiz = EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2, false);
  Engine()->ResetRoundStats(true);
  // In a quiz of this mode a right answer at clock 100 is worth 90 points, so the zeros below come
  // from the quest and not from a slow answer.
  SetClock(0, 100);
  Answer(0, true);
  Engine()->ScoreQuestion();
  EXPECT_EQ(pQuiz->GetNumCorrectQuestions(), 1);
  EXPECT_EQ(tWidget::GetSubScore(0), 0) << "no widget points";
  EXPECT_EQ(Engine()->GetScoreThisRound(0), 0);
  // A wrong answer records nothing.
  pQuiz->MoveToNextQuestion();
  Answer(0, false);
  Engine()->ScoreQuestion();
  // The count runs over the whole quest, so it stays at the 1 of the first question.
  EXPECT_EQ(pQuiz->GetNumCorrectQuestions(), 1);
}

TEST_F(QuizScoring, RoundStatisticsResetKeepsTheOverallScoreBetweenRounds) {
  for (uint32_t Team = 0; Team < 4; ++Team) {
    tPlayerStats* pStats = Engine()->GetRoundStats(Team);
    pStats->m_OverallScore = 40;
    // Team 2 gets position 1, which differs from its index 2, so a kept position and one reset to
    // the team index can be told apart.
    pStats->m_OverallPosition = 3 - Team;
    pStats->m_Score = -20;
    pStats->m_CorrectStreak = 2;
    pStats->m_GoodAward = true;
  }
  // Between rounds only the running standing survives, that is the overall score and position; the
  // round's score, streak and award start again.
  Engine()->ResetRoundStats(false);
  EXPECT_EQ(Engine()->GetRoundStats(2)->m_OverallScore, 40);
  EXPECT_EQ(Engine()->GetRoundStats(2)->m_OverallPosition, 1u);
  EXPECT_EQ(Engine()->GetRoundStats(2)->m_Score, 0);
  EXPECT_EQ(Engine()->GetRoundStats(2)->m_CorrectStreak, 0u);
  EXPECT_FALSE(Engine()->GetRoundStats(2)->m_GoodAward);
  Engine()->ResetRoundStats(true);
  EXPECT_EQ(Engine()->GetRoundStats(2)->m_OverallScore, 0);
  EXPECT_EQ(Engine()->GetRoundStats(2)->m_OverallPosition, 2u) << "the team index";
  // Another index answers a scratch record.
  EXPECT_EQ(Engine()->GetRoundStats(9)->m_Score, 0);
}

}  // namespace
