// Placeholder of the score widgets until they are built.  It keeps, per team
// index, what the quiz engine reads back (score, sub-score, bet, team order)
// and runs the five answer clocks, so that scoring, time-up, theft and the
// medals work on what was set; marking, combining and the count-up finish at
// once (a score update counts the sub-scores in, the end-of-quiz count-up
// shows the put-aside total), the mascots are idle and hidden, feedback can
// always be skipped, and nothing is shown.
#include "Screen/ScreenScoreWidget.h"

#include "QFSys/QFSys.h"
#include "Session/GameSession.h"

namespace {
constexpr int32_t NUM_TEAMS = 4;
constexpr int32_t NUM_CLOCKS = 5;
constexpr int32_t MAIN_CLOCK = 4;
constexpr int32_t CLOCK_END = 1000;
constexpr int32_t START_SPEED = 30000;

// A clock runs from its start value at its speed (ms for 0 to 1000) since
// its start time; speed 0 stands still.
struct tClock {
  int32_t m_StartValue = 0;
  int32_t m_Speed = 0;
  uint32_t m_StartTime = 0;
};

struct tWidgets {
  int32_t m_Score[NUM_TEAMS] = {};
  int32_t m_SubScore[NUM_TEAMS] = {};
  uint32_t m_Bet[NUM_TEAMS] = {};
  int32_t m_Order[NUM_TEAMS] = {-1, -1, -1, -1};
  tClock m_Clocks[NUM_CLOCKS];
  bool m_bMascotsUnhidden = false;
};
tWidgets& Widgets() {
  static tWidgets s_Widgets;
  return s_Widgets;
}
bool IsTeam(int32_t Team) { return Team >= 0 && Team < NUM_TEAMS; }
bool IsClock(int32_t Clock) { return Clock >= 0 && Clock < NUM_CLOCKS; }

int32_t ClockValue(const tClock& rClock) {
  if (rClock.m_Speed == 0) return rClock.m_StartValue;
  const int64_t Elapsed = QFSys_TimeDiff(rClock.m_StartTime, QFSys_GetTime());
  const int64_t Value = rClock.m_StartValue + Elapsed * CLOCK_END / rClock.m_Speed;
  return Value > CLOCK_END ? CLOCK_END : static_cast<int32_t>(Value);
}
void Restart(tClock& rClock, int32_t Speed) {
  rClock.m_StartValue = ClockValue(rClock);
  rClock.m_StartTime = QFSys_GetTime();
  rClock.m_Speed = Speed;
}
}  // namespace

int32_t tScreenScoreWidget::GetScore(int32_t Team) { return IsTeam(Team) ? Widgets().m_Score[Team] : 0; }
uint32_t tScreenScoreWidget::GetScoreBet(int32_t Team) { return IsTeam(Team) ? Widgets().m_Bet[Team] : 0; }
tMascot* tScreenScoreWidget::GetQuizMascot(uint32_t) { return nullptr; }
void tScreenScoreWidget::ShowFlash(int32_t) {}
void tScreenScoreWidget::SetWidgetMainState(tStateIcons, int32_t) {}
void tScreenScoreWidget::StopTimer(int32_t Clock) { SetTimerSpeed(Clock, 0); }
void tScreenScoreWidget::PlaySelectAnimForMascot(int32_t) {}
int32_t tScreenScoreWidget::GetTimerValueMS(int32_t Clock) {
  if (!IsClock(Clock)) return 0;
  return GetTimerValue(Clock) * Widgets().m_Clocks[MAIN_CLOCK].m_Speed / CLOCK_END;
}

// --- Scores ---
void tScreenScoreWidget::SetScore(int32_t Team, int32_t Score, bool) {
  if (IsTeam(Team)) Widgets().m_Score[Team] = Score;
}
int32_t tScreenScoreWidget::GetSubScore(int32_t Team) { return IsTeam(Team) ? Widgets().m_SubScore[Team] : 0; }
void tScreenScoreWidget::SetSubScore(int32_t Team, int32_t SubScore, bool) {
  if (IsTeam(Team)) Widgets().m_SubScore[Team] = SubScore;
}
// The points to add become the sub-score, which the widget would count in.
void tScreenScoreWidget::SetScoreToAdd(int32_t Team, int32_t Points) {
  if (IsTeam(Team)) Widgets().m_SubScore[Team] = Points;
}
void tScreenScoreWidget::SaveToDS() {}
void tScreenScoreWidget::ResetDataSource() {}
// Each team's sub-score is counted into its score at once.
void tScreenScoreWidget::UpdateAllScores() {
  for (int32_t Team = 0; Team < NUM_TEAMS; ++Team) {
    Widgets().m_Score[Team] += Widgets().m_SubScore[Team];
    Widgets().m_SubScore[Team] = 0;
  }
}
bool tScreenScoreWidget::AllScoresEqual() {
  tGameSession* pSession = tGameSession::Get();
  const int32_t NumTeams = pSession->GetNumParticipatingTeams();
  for (int32_t n = 1; n < NumTeams; ++n) {
    const tGameSessionTeam* pFirst = pSession->GetParticipatingTeam(0);
    const tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
    if (pFirst && pTeam && GetScore(pFirst->GetIndex()) != GetScore(pTeam->GetIndex())) return false;
  }
  return true;
}
void tScreenScoreWidget::SetTeamOrder(int32_t Place, int32_t Team) {
  if (IsTeam(Place)) Widgets().m_Order[Place] = Team;
}
int32_t tScreenScoreWidget::GetTeamOrder(int32_t Place) { return IsTeam(Place) ? Widgets().m_Order[Place] : -1; }
void tScreenScoreWidget::UpdatePrevOrder() {}
void tScreenScoreWidget::SortWidgetOrder(bool, bool, bool) {}
void tScreenScoreWidget::SetPlaceWidgetsAutomatically(bool) {}

// --- Bets ---
void tScreenScoreWidget::SetWidgetBetScore(int32_t Team, uint32_t Bet) {
  if (IsTeam(Team)) Widgets().m_Bet[Team] = Bet;
}
void tScreenScoreWidget::SetWidgetBetOn(int32_t, bool) {}
void tScreenScoreWidget::SetWidgetBetVisible(int32_t, bool) {}
void tScreenScoreWidget::SetWidgetBetHighLight(bool, int32_t, tHighLight_Type) {}
void tScreenScoreWidget::SetBetPromptVisible(bool) {}

// --- The answer clocks ---
void tScreenScoreWidget::SetTimerSpeed(int32_t Clock, int32_t Speed) {
  if (Clock == -1) {
    for (tClock& rClock : Widgets().m_Clocks) Restart(rClock, Speed);
  } else if (IsClock(Clock)) {
    Restart(Widgets().m_Clocks[Clock], Speed);
  }
}
int32_t tScreenScoreWidget::GetTimerSpeed(int32_t Clock) { return IsClock(Clock) ? Widgets().m_Clocks[Clock].m_Speed : 0; }
void tScreenScoreWidget::StartTimer(int32_t Clock) { SetTimerSpeed(Clock, START_SPEED); }
// A reset clock stands at 0 with no duration (speed 0), as a clock not yet
// started: the question's step starts the clocks again.  -1 resets all five.
void tScreenScoreWidget::ResetTimer(int32_t Clock) {
  for (int32_t c = 0; c < NUM_CLOCKS; ++c) {
    if (Clock != -1 && Clock != c) continue;
    tClock& rClock = Widgets().m_Clocks[c];
    rClock.m_StartValue = 0;
    rClock.m_Speed = 0;
    rClock.m_StartTime = QFSys_GetTime();
  }
}
int32_t tScreenScoreWidget::GetTimerValue(int32_t Clock) { return IsClock(Clock) ? ClockValue(Widgets().m_Clocks[Clock]) : 0; }
bool tScreenScoreWidget::IsTimeUp() { return GetTimerValue(MAIN_CLOCK) >= CLOCK_END; }

// --- Display: nothing is shown ---
void tScreenScoreWidget::SetWidgetVisible(int32_t, bool) {}
void tScreenScoreWidget::HideAllWidgets() {}
void tScreenScoreWidget::SetCentreButtonsVisible(bool) {}
void tScreenScoreWidget::SetWidgetDrawerOpen(bool, int32_t, bool, bool) {}
void tScreenScoreWidget::SetButtonAnimation(int32_t, bool) {}
void tScreenScoreWidget::SetScoreMerge(int32_t, int32_t) {}
void tScreenScoreWidget::SetAnswerSubIcon(int32_t, int32_t, tStateIcons) {}
void tScreenScoreWidget::SetIcon(int32_t, bool) {}
void tScreenScoreWidget::SetWidgetHighLight(bool, int32_t, tHighLight_Type) {}
void tScreenScoreWidget::SetTheftHighLight(bool, int32_t, tHighLight_Type) {}
void tScreenScoreWidget::SetHeaderText(const char*) {}
void tScreenScoreWidget::SetFooterText(const char*) {}
void tScreenScoreWidget::SetEndOfRoundPanel(bool) {}
void tScreenScoreWidget::SetEndOfRoundSpacer(bool) {}
void tScreenScoreWidget::SetContinuePrompt(bool) {}
void tScreenScoreWidget::ShowEndRoundAwards(int32_t, bool) {}
void tScreenScoreWidget::HideAllEndRoundAwards() {}
void tScreenScoreWidget::ReleaseEndRoundAwards() {}
void tScreenScoreWidget::ShowMedal(int32_t, int32_t) {}
void tScreenScoreWidget::HideMedals() {}
void tScreenScoreWidget::ResetNonVisibleTransitions() {}
void tScreenScoreWidget::SetPaused(bool) {}

// --- Marking, combining and feedback: finished at once ---
void tScreenScoreWidget::MarkTeams(int32_t, bool) {}
bool tScreenScoreWidget::MarkingTeamsFinished(int32_t) { return true; }
void tScreenScoreWidget::ResetMarking() {}
void tScreenScoreWidget::CombineScores(int32_t) {}
bool tScreenScoreWidget::CombineScoresFinished(int32_t) { return true; }
void tScreenScoreWidget::AllocateEndOfQuizCountUpTime() {}
// The end-of-quiz count-up ends at once: the score shown is the sub-score
// the results put aside (team index, or -1 for every team).
void tScreenScoreWidget::EndOfQuizScoreCountUp(int32_t Team) {
  for (int32_t t = 0; t < NUM_TEAMS; ++t)
    if (Team == -1 || Team == t) Widgets().m_Score[t] = Widgets().m_SubScore[t];
}
void tScreenScoreWidget::PrepareFeedBack() {}
void tScreenScoreWidget::UpdateFeedBack() {}
bool tScreenScoreWidget::CanSkipFeedBack() { return true; }

// --- Mascots: idle and hidden ---
void tScreenScoreWidget::SetMascotCommand(int32_t Team, tMascot::tCommandState Command) {
  if (tMascot* pMascot = GetQuizMascot(static_cast<uint32_t>(Team))) pMascot->Play(Command, -1);
}
void tScreenScoreWidget::UnHideMascot(uint32_t Team, tMascot::tCommandState Mood) {
  if (tMascot* pMascot = GetQuizMascot(Team)) pMascot->Play(Mood, -1);
}
void tScreenScoreWidget::SetMascotTransition(int32_t, int32_t) {}
void tScreenScoreWidget::SetMascotsReadyForQuiz(int32_t) {}
void tScreenScoreWidget::ForceHideMascot(int32_t) {}
void tScreenScoreWidget::SetMascotsUnhidden(bool bUnhidden) { Widgets().m_bMascotsUnhidden = bUnhidden; }
bool tScreenScoreWidget::GetMascotsUnhidden() { return Widgets().m_bMascotsUnhidden; }
bool tScreenScoreWidget::AllMascotsIdle() { return true; }
bool tScreenScoreWidget::AllMascotsHidden() { return true; }

#if ORBIAN_RELEASE_BUILD
void tScreenScoreWidget::SetShowTheftPrompt(bool) {}
void tScreenScoreWidget::SetEndRoundGradientBGVisible(bool) {}
void tScreenScoreWidget::SetQuizCompleteParticlesVisible(bool) {}
void tScreenScoreWidget::TurnOffMessages() {}
int32_t tScreenScoreWidget::FindEndRoundAwardTakers(bool) { return 0; }
#endif
