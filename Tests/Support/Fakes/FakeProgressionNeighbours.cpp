#include "Support/Fakes/FakeProgressionNeighbours.h"

#include <map>
#include <tuple>

#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "Screen/ScreenLeaderboard.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenScoreWidget.h"

namespace {
struct tState {
  bool m_bJigsaws = false;
  // The jigsaws handed out, each with the call that answered it; never
  // released while the program runs, so pointers stay valid.
  std::map<const JigsawLogic*, FakeJigsawCall> m_Jigsaws;
  std::vector<FakeJigsawCall> m_GetCalls;
  std::vector<FakeJigsawCall> m_UnlockCalls;
  int32_t m_PiecesLeft = 0;
  std::vector<int32_t> m_PiecesLeftCalls;
  std::map<int32_t, int32_t> m_Scores;
  std::map<int32_t, uint32_t> m_Bets;
  std::map<int32_t, tMascot*> m_Mascots;
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::string> m_Names;
  std::vector<FakeLeaderboardEntry> m_Entries;
  int32_t m_PuzzleUnlocks = 0;
};
tState& State() {
  static tState* s_pState = new tState();
  return *s_pState;
}
}  // namespace

void FakeProgressionNeighbours_Reset() {
  tState& r = State();
  r.m_bJigsaws = false;
  r.m_GetCalls.clear();
  r.m_UnlockCalls.clear();
  r.m_PiecesLeft = 0;
  r.m_PiecesLeftCalls.clear();
  r.m_Scores.clear();
  r.m_Bets.clear();
  r.m_Mascots.clear();
  r.m_Names.clear();
  r.m_Entries.clear();
  r.m_PuzzleUnlocks = 0;
}

void FakeJigsaw_SetAvailable(bool bAvailable) { State().m_bJigsaws = bAvailable; }
std::vector<FakeJigsawCall> FakeJigsaw_GetCalls() { return State().m_GetCalls; }
std::vector<FakeJigsawCall> FakeJigsaw_UnlockCalls() { return State().m_UnlockCalls; }
void FakeJigsaw_SetPiecesLeft(int32_t Pieces) { State().m_PiecesLeft = Pieces; }
std::vector<int32_t> FakeJigsaw_PiecesLeftCalls() { return State().m_PiecesLeftCalls; }

JigsawLogic* JigsawManager::GetJigsaw(int32_t Index, int32_t Series, bool bIsSquare) {
  tState& r = State();
  const FakeJigsawCall Call{Index, Series, bIsSquare};
  r.m_GetCalls.push_back(Call);
  if (!r.m_bJigsaws) return nullptr;
  JigsawLogic* pJigsaw = new JigsawLogic();
  r.m_Jigsaws[pJigsaw] = Call;
  return pJigsaw;
}

int32_t JigsawManager::NumJigsawsPiecesLeftForSeries(int32_t Series) {
  State().m_PiecesLeftCalls.push_back(Series);
  return State().m_PiecesLeft;
}

bool JigsawLogic::UnlockAPiece() {
  tState& r = State();
  const auto It = r.m_Jigsaws.find(this);
  if (It == r.m_Jigsaws.end()) return false;
  r.m_UnlockCalls.push_back(It->second);
  return true;
}

void FakeScoreWidget_SetScore(int32_t Team, int32_t Score) { State().m_Scores[Team] = Score; }

int32_t tScreenScoreWidget::GetScore(int32_t Team) {
  const auto It = State().m_Scores.find(Team);
  return It != State().m_Scores.end() ? It->second : 0;
}

void FakeScoreWidget_SetBet(int32_t Team, uint32_t Bet) { State().m_Bets[Team] = Bet; }
void FakeScoreWidget_SetMascot(int32_t Team, tMascot* pMascot) { State().m_Mascots[Team] = pMascot; }

uint32_t tScreenScoreWidget::GetScoreBet(int32_t Team) {
  const auto It = State().m_Bets.find(Team);
  return It != State().m_Bets.end() ? It->second : 0;
}

void tScreenScoreWidget::ShowFlash(int32_t) {}
void tScreenScoreWidget::SetWidgetMainState(tStateIcons, int32_t) {}
void tScreenScoreWidget::StopTimer(int32_t) {}
void tScreenScoreWidget::PlaySelectAnimForMascot(int32_t) {}
int32_t tScreenScoreWidget::GetTimerValueMS(int32_t) { return 0; }

tMascot* tScreenScoreWidget::GetQuizMascot(uint32_t Team) {
  const auto It = State().m_Mascots.find(static_cast<int32_t>(Team));
  return It != State().m_Mascots.end() ? It->second : nullptr;
}

// The rest of the widget, which the quiz engine calls: nothing is kept;
// marking, combining and feedback are finished and the mascots idle.
void tScreenScoreWidget::SetScore(int32_t, int32_t, bool) {}
int32_t tScreenScoreWidget::GetSubScore(int32_t) { return 0; }
void tScreenScoreWidget::SetSubScore(int32_t, int32_t, bool) {}
void tScreenScoreWidget::SetScoreToAdd(int32_t, int32_t) {}
void tScreenScoreWidget::SaveToDS() {}
void tScreenScoreWidget::ResetDataSource() {}
void tScreenScoreWidget::UpdateAllScores() {}
bool tScreenScoreWidget::AllScoresEqual() { return true; }
void tScreenScoreWidget::SetTeamOrder(int32_t, int32_t) {}
int32_t tScreenScoreWidget::GetTeamOrder(int32_t) { return 0; }
void tScreenScoreWidget::UpdatePrevOrder() {}
void tScreenScoreWidget::SortWidgetOrder(bool, bool, bool) {}
void tScreenScoreWidget::SetPlaceWidgetsAutomatically(bool) {}
void tScreenScoreWidget::SetWidgetBetScore(int32_t, uint32_t) {}
void tScreenScoreWidget::SetWidgetBetOn(int32_t, bool) {}
void tScreenScoreWidget::SetWidgetBetVisible(int32_t, bool) {}
void tScreenScoreWidget::SetWidgetBetHighLight(bool, int32_t, tHighLight_Type) {}
void tScreenScoreWidget::SetBetPromptVisible(bool) {}
void tScreenScoreWidget::SetTimerSpeed(int32_t, int32_t) {}
int32_t tScreenScoreWidget::GetTimerSpeed(int32_t) { return 0; }
void tScreenScoreWidget::StartTimer(int32_t) {}
void tScreenScoreWidget::ResetTimer(int32_t) {}
int32_t tScreenScoreWidget::GetTimerValue(int32_t) { return 0; }
bool tScreenScoreWidget::IsTimeUp() { return true; }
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
void tScreenScoreWidget::MarkTeams(int32_t, bool) {}
bool tScreenScoreWidget::MarkingTeamsFinished(int32_t) { return true; }
void tScreenScoreWidget::ResetMarking() {}
void tScreenScoreWidget::CombineScores(int32_t) {}
bool tScreenScoreWidget::CombineScoresFinished(int32_t) { return true; }
void tScreenScoreWidget::AllocateEndOfQuizCountUpTime() {}
void tScreenScoreWidget::EndOfQuizScoreCountUp(int32_t) {}
void tScreenScoreWidget::PrepareFeedBack() {}
void tScreenScoreWidget::UpdateFeedBack() {}
bool tScreenScoreWidget::CanSkipFeedBack() { return true; }
void tScreenScoreWidget::SetMascotCommand(int32_t Team, tMascot::tCommandState Command) {
  if (tMascot* pMascot = GetQuizMascot(static_cast<uint32_t>(Team))) pMascot->Play(Command, -1);
}
void tScreenScoreWidget::UnHideMascot(uint32_t Team, tMascot::tCommandState Mood) {
  if (tMascot* pMascot = GetQuizMascot(Team)) pMascot->Play(Mood, -1);
}
void tScreenScoreWidget::SetMascotTransition(int32_t, int32_t) {}
void tScreenScoreWidget::SetMascotsReadyForQuiz(int32_t) {}
void tScreenScoreWidget::ForceHideMascot(int32_t) {}
void tScreenScoreWidget::SetMascotsUnhidden(bool) {}
bool tScreenScoreWidget::GetMascotsUnhidden() { return true; }
bool tScreenScoreWidget::AllMascotsIdle() { return true; }
bool tScreenScoreWidget::AllMascotsHidden() { return true; }
#if ORBIAN_RELEASE_BUILD
void tScreenScoreWidget::SetShowTheftPrompt(bool) {}
void tScreenScoreWidget::SetEndRoundGradientBGVisible(bool) {}
void tScreenScoreWidget::SetQuizCompleteParticlesVisible(bool) {}
void tScreenScoreWidget::TurnOffMessages() {}
int32_t tScreenScoreWidget::FindEndRoundAwardTakers(bool) { return 0; }
#endif

void FakeLeaderboard_SetName(int32_t SeriesIndex, int32_t Row, int32_t Column, const std::string& Name) {
  State().m_Names[{SeriesIndex, Row, Column}] = Name;
}
std::vector<FakeLeaderboardEntry> FakeLeaderboard_Entries() { return State().m_Entries; }

void tScreenLeaderboard::RegisterLocalScore(int32_t SeriesIndex, int32_t Column, const char* pName, int32_t Score,
                                            int32_t Difficulty, bool bQuest) {
  State().m_Entries.push_back({SeriesIndex, Column, pName ? pName : "", Score, Difficulty, bQuest});
}

const char* tScreenLeaderboard::GetLocalScore(int32_t SeriesIndex, int32_t Row, int32_t Column) {
  const auto It = State().m_Names.find({SeriesIndex, Row, Column});
  return It != State().m_Names.end() ? It->second.c_str() : "";
}

int32_t FakePuzzleSelect_UnlockCount() { return State().m_PuzzleUnlocks; }
void tScreenPuzzleSelect::UnlockPuzzles() { ++State().m_PuzzleUnlocks; }
