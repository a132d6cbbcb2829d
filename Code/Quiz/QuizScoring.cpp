// Scoring by round mode: the points of a completed question by the round's
// mode and the teams' answer clocks, the theft of points, and the standings.
// Teams are team indices (0..3) unless a participating position is named.
#include "Audio/QuizSound.h"
#include "QFDebug/QFDebug.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"

namespace {
// The least points of a correct points-for-all answer.
constexpr int32_t MIN_CORRECT_POINTS = 5;
// Indexed by the number of correct answers before this one: the first correct team gets 100, the
// fourth 20.
constexpr int32_t FASTEST_FINGER_POINTS[4] = {100, 60, 40, 20};
constexpr int32_t REVEAL_CORRECT_POINTS = 100;
// Only for a completed wrong answer; a team that has not completed the question gets 0.
constexpr int32_t REVEAL_WRONG_POINTS = -50;

tGameSession* Session() { return tGameSession::Get(); }

// The gamer of a team's first member (always null on this console, which has
// no online service, but passed as the quiz expects it).
const void* FirstGamer(int32_t Team) { return Session()->GetParticipatingGamer(Team, 0); }

// Keeps the round score and the overall score in step; ResetRoundStats later clears the first and,
// within a quiz, keeps the second.
void AddPoints(tPlayerStats* pStats, int32_t Points) {
  pStats->m_Score += Points;
  pStats->m_OverallScore += Points;
}
}  // namespace

// Multiplies before dividing, since the integer quotient alone would be 0 for nearly every clock
// value. Clock 250 gives 750 * 100 / 1000 = 75, clock 333 gives 66 and clock 995 gives 0.
int32_t tQuizEngine::SpeedPoints(int32_t ClockValue) { return (CLOCK_END - ClockValue) * 100 / CLOCK_END; }

// Entry point for a completed question. Outside multiplayer it only reports the correct answer and
// leaves before any points or standings. Otherwise it clears the widgets' pending points, lets the
// round mode award new ones and re-sorts the standings. With a single team only points-for-all and
// bet-your-life award anything, as the other modes need rivals.
void tQuizEngine::ScoreQuestion() {
  if (!m_bMultiplayer) {
    ScoreSinglePlayer();
    return;
  }
  const int32_t NumTeams = GetNumTeams();
  // Needed because some modes do not write every team: fastest finger sets only the teams that
  // answered, and theft only the thief.
  for (int32_t n = 0; n < NumTeams; ++n) tScreenScoreWidget::SetScoreToAdd(TeamOfPosition(n), 0);
  const tQuiz::tQuizRoundMode Mode = m_pQuiz ? m_pQuiz->GetRoundMode() : tQuiz::ROUND_MODE_POINTS_FOR_ALL;
  if (NumTeams <= 1) {
    if (Mode == tQuiz::ROUND_MODE_POINTS_FOR_ALL)
      ScorePointsForAll();
    else if (Mode == tQuiz::ROUND_MODE_BET_YOUR_LIFE)
      ScoreBetYourLife();
  } else {
    switch (Mode) {
      case tQuiz::ROUND_MODE_POINTS_FOR_ALL: ScorePointsForAll(); break;
      case tQuiz::ROUND_MODE_FASTEST_FINGER: ScorePointsFastestFinger(); break;
      case tQuiz::ROUND_MODE_QUESTION_REVEAL: ScorePointsQuestionReveal(); break;
      case tQuiz::ROUND_MODE_BET_YOUR_LIFE: ScoreBetYourLife(); break;
      case tQuiz::ROUND_MODE_THEFT: {
        // A correct answer completes a theft question, so at most one team
        // answered correctly: the first found is the thief.
        m_TheftModeWinnerIndex = -1;
        tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
        for (int32_t n = 0; pQuestion && n < NumTeams; ++n) {
          const int32_t Team = TeamOfPosition(n);
          if (!pQuestion->GetTeamComplete(Team) || !pQuestion->GetAnsweredCorrect(Team)) continue;
          // A participating position, not a team index, which is also what ScoreTheftMode takes.
          m_TheftModeWinnerIndex = n;
          // Only the widget learns the amount here. The statistics change in ScoreTheftMode, where
          // the victim is known, so the standings computed below do not contain the theft yet.
          tScreenScoreWidget::SetScoreToAdd(Team, SpeedPoints(tScreenScoreWidget::GetTimerValue(Team)));
          break;
        }
        break;
      }
    }
  }
  CalculateOverallPosition();
}

// Pays correct answers by speed with a floor: clock 400 earns 60, while clock 980 works out at 2
// and is raised to 5. Wrong or incomplete answers earn 0.
void tQuizEngine::ScorePointsForAll() {
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  if (!pQuestion) return;
  for (int32_t n = 0; n < GetNumTeams(); ++n) {
    const int32_t Team = TeamOfPosition(n);
    if (Team < 0) continue;
    const int32_t Speed = SpeedPoints(tScreenScoreWidget::GetTimerValue(Team));
    int32_t Points = 0;
    if (pQuestion->GetTeamComplete(Team) && pQuestion->GetAnsweredCorrect(Team)) {
      m_pQuiz->CorrectlyAnsweredQuestion(pQuestion->GetDBQuestion(), pQuestion->GetTeamAnswerTime(Team), FirstGamer(Team));
      Points = Speed < MIN_CORRECT_POINTS ? MIN_CORRECT_POINTS : Speed;
    }
    AddPoints(&m_PlayerRoundStats[Team], Points);
    tScreenScoreWidget::SetScoreToAdd(Team, Points);
    // Stores the speed value itself, not the points awarded: a wrong answer at clock 400 scores 0
    // but leaves 60 here, and the floor of 5 is not applied.
    m_iPlayerScoresThisQuestion[Team] = static_cast<uint32_t>(Speed);
  }
}

// Walks the teams in the order they answered. A wrong answer earns 0 and does not use up a place:
// if the first team is wrong and the next two are right, they get 0, 100 and 60. Teams that did
// not answer are not visited.
void tQuizEngine::ScorePointsFastestFinger() {
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  if (!pQuestion) return;
  int32_t Correct = 0;
  for (int32_t Order = 0; Order < pQuestion->GetNumTeamsAnswered(); ++Order) {
    const int32_t Team = pQuestion->GetTeamByAnswerOrder(Order);
    if (Team < 0 || Team >= MAX_TEAMS) continue;
    int32_t Points = 0;
    if (pQuestion->GetAnsweredCorrect(Team)) {
      Points = Correct < 4 ? FASTEST_FINGER_POINTS[Correct] : 0;
      ++Correct;
    }
    AddPoints(&m_PlayerRoundStats[Team], Points);
    tScreenScoreWidget::SetScoreToAdd(Team, Points);
  }
}

// Gives 100, -50 or 0 for right, wrong or incomplete. There is no lower limit, so a team on 20
// points drops to -30 after a wrong answer.
void tQuizEngine::ScorePointsQuestionReveal() {
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  if (!pQuestion) return;
  for (int32_t n = 0; n < GetNumTeams(); ++n) {
    const int32_t Team = TeamOfPosition(n);
    if (Team < 0) continue;
    int32_t Points = 0;
    if (pQuestion->GetTeamComplete(Team))
      Points = pQuestion->GetAnsweredCorrect(Team) ? REVEAL_CORRECT_POINTS : REVEAL_WRONG_POINTS;
    AddPoints(&m_PlayerRoundStats[Team], Points);
    tScreenScoreWidget::SetScoreToAdd(Team, Points);
  }
}

// Wins or loses the team's bet. Points start at the loss, so an incomplete question costs as much
// as a wrong answer: with a bet of 50 only a correct answer gives +50, anything else -50.
void tQuizEngine::ScoreBetYourLife() {
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  if (!pQuestion) return;
  for (int32_t n = 0; n < GetNumTeams(); ++n) {
    const int32_t Team = TeamOfPosition(n);
    if (Team < 0) continue;
    const int32_t Bet = static_cast<int32_t>(tScreenScoreWidget::GetScoreBet(Team));
    int32_t Points = -Bet;
    if (pQuestion->GetTeamComplete(Team) && pQuestion->GetAnsweredCorrect(Team)) {
      m_pQuiz->CorrectlyAnsweredQuestion(pQuestion->GetDBQuestion(), pQuestion->GetTeamAnswerTime(Team), FirstGamer(Team));
      Points = Bet;
    }
    AddPoints(&m_PlayerRoundStats[Team], Points);
    tScreenScoreWidget::SetScoreToAdd(Team, Points);
  }
}

// Moves points from victim to thief, so the sum over all teams stays the same: a theft of 75 gives
// +75 and -75, even if the victim falls below zero. The amount is the thief's sub score in the
// widget, not recomputed from the clock.
void tQuizEngine::ScoreTheftMode(uint32_t Thief, uint32_t Victim) {
  const int32_t ThiefTeam = TeamOfPosition(static_cast<int32_t>(Thief));
  const int32_t VictimTeam = TeamOfPosition(static_cast<int32_t>(Victim));
  // Positions come from the theft state; one outside the teams changes nothing.
  if (ThiefTeam < 0 || VictimTeam < 0 || ThiefTeam == VictimTeam) return;
  const int32_t Stolen = tScreenScoreWidget::GetSubScore(ThiefTeam);
  tScreenScoreWidget::SetSubScore(VictimTeam, -Stolen, true);
  AddPoints(&m_PlayerRoundStats[ThiefTeam], Stolen);
  AddPoints(&m_PlayerRoundStats[VictimTeam], -Stolen);
  m_QuizSound.PlayPostTheftNarration(static_cast<int32_t>(Thief), static_cast<int32_t>(Victim));
  // Kept as a position, like the winner. The early return above leaves the previous value in
  // place.
  m_TheftModeLoserIndex = static_cast<int32_t>(Victim);
}

// Awards no points and only reports correct answers to the quiz. ScoreQuestion calls it with
// m_bMultiplayer false, so the answer is read from team 0 and the time passed is -1.
void tQuizEngine::ScoreSinglePlayer() {
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  if (!pQuestion) return;
  const int32_t NumTeams = GetNumTeams();
  for (int32_t n = 0; n < NumTeams; ++n) {
    const tGameSessionTeam* pTeam = Session()->GetParticipatingTeam(n);
    QFASSERTL(pTeam, ASSERT_DEFAULT, "No participating team");
    const int32_t Team = pTeam ? pTeam->GetIndex() : n;
    // The quest's question object records team 0's answer.
    const int32_t AnswerTeam = m_bMultiplayer ? Team : 0;
    if (!pQuestion->GetTeamComplete(AnswerTeam) || !pQuestion->GetAnsweredCorrect(AnswerTeam)) continue;
    const int32_t Time = m_bMultiplayer ? pQuestion->GetTeamAnswerTime(AnswerTeam) : -1;
    m_pQuiz->CorrectlyAnsweredQuestion(pQuestion->GetDBQuestion(), Time, FirstGamer(Team));
  }
}

// Sorts the teams by overall score, highest first, and stores places counted from 0. Teams 0, 1
// and 2 with 40, 90 and 90 end in the order 1, 2, 0; the tied teams still get separate places 0
// and 1.
void tQuizEngine::CalculateOverallPosition() {
  int32_t Teams[MAX_TEAMS];
  int32_t NumTeams = 0;
  for (int32_t n = 0; n < GetNumTeams() && NumTeams < MAX_TEAMS; ++n) {
    const int32_t Team = m_bMultiplayer ? TeamOfPosition(n) : 0;
    if (Team >= 0) Teams[NumTeams++] = Team;
  }
  // Neighbours swap only when the first score is strictly lower, so equal
  // scores keep the participating order.
  bool bSwapped = true;
  // Repeats until a pass makes no swap. The strict comparison also guarantees the end, as equal
  // neighbours would otherwise swap forever.
  while (bSwapped) {
    bSwapped = false;
    for (int32_t i = 0; i + 1 < NumTeams; ++i) {
      if (m_PlayerRoundStats[Teams[i]].m_OverallScore < m_PlayerRoundStats[Teams[i + 1]].m_OverallScore) {
        const int32_t Swap = Teams[i];
        Teams[i] = Teams[i + 1];
        Teams[i + 1] = Swap;
        bSwapped = true;
      }
    }
  }
  for (int32_t Place = 0; Place < NumTeams; ++Place) {
    m_PlayerRoundStats[Teams[Place]].m_OverallPosition = static_cast<uint32_t>(Place);
    // The widget order must be written along with the stored places, or the display and the
    // statistics would disagree.
    tScreenScoreWidget::SetTeamOrder(Place, Teams[Place]);
  }
}

// Clears the round's figures of all four teams, participating or not. The overall score and place
// survive between rounds; at the start of a quiz the score becomes 0 and the place the team index.
void tQuizEngine::ResetRoundStats(const bool bStartOfQuiz) {
  for (int32_t Team = 0; Team < MAX_TEAMS; ++Team) {
    tPlayerStats& rStats = m_PlayerRoundStats[Team];
    if (bStartOfQuiz) {
      rStats.m_OverallScore = 0;
      rStats.m_OverallPosition = static_cast<uint32_t>(Team);
    }
    // Both values have to be copied out before the whole record is overwritten with defaults.
    const int32_t Overall = rStats.m_OverallScore;
    const uint32_t Position = rStats.m_OverallPosition;
    rStats = tPlayerStats();
    rStats.m_OverallScore = Overall;
    rStats.m_OverallPosition = Position;
    m_iPlayerScoresThisQuestion[Team] = 0;
  }
}

// Starts marking for the teams that answered; MarkingDone then tells when the widgets have
// finished.
void tQuizEngine::MarkTeams() {
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  if (!pQuestion) return;
  for (int32_t Order = 0; Order < pQuestion->GetNumTeamsAnswered(); ++Order) {
    const int32_t Team = pQuestion->GetTeamByAnswerOrder(Order);
    if (Team >= 0) tScreenScoreWidget::MarkTeams(Team, true);
  }
}

// Waits only for teams that completed the question. With no question, or no completed team, it
// answers true, so a caller waiting on it is not held up.
bool tQuizEngine::MarkingDone() {
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  for (int32_t n = 0; pQuestion && n < GetNumTeams(); ++n) {
    const int32_t Team = m_bMultiplayer ? TeamOfPosition(n) : 0;
    if (Team >= 0 && pQuestion->GetTeamComplete(Team) && !tScreenScoreWidget::MarkingTeamsFinished(Team)) return false;
  }
  return true;
}

// Same rule as MarkingDone, applied to the widgets' combining of scores: incomplete teams are not
// waited for, and a missing question counts as done.
bool tQuizEngine::CombiningScoresDone() {
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  for (int32_t n = 0; pQuestion && n < GetNumTeams(); ++n) {
    const int32_t Team = m_bMultiplayer ? TeamOfPosition(n) : 0;
    if (Team >= 0 && pQuestion->GetTeamComplete(Team) && !tScreenScoreWidget::CombineScoresFinished(Team)) return false;
  }
  return true;
}
