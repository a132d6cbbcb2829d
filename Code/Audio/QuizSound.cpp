// The quiz's narration chooser.
#include "Audio/QuizSound.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Audio/MascotSound.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Mascot/Mascot.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSnd/QFSnd.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"

namespace {
// A random number below Count; no draw when there is only one choice.
uint32_t Pick(uint32_t Count) { return Count > 1 ? QFAlgebra_Rnd(Count) : 0; }

// Range check before a team number indexes the game session or the round stats. It also rejects
// -1, the value the pickers below return for "no such team".
bool IsTeamIndex(int32_t Team) { return Team >= 0 && Team < tGameSession::MAX_TEAMS; }

// Reads a 32-bit word as a signed number, so that points below zero compare properly: 0xFFFFFFF6
// comes back as -10 and not as 4294967286.
int32_t Signed(uint32_t Word) { return static_cast<int32_t>(Word); }

// The bettor a bet line is about: the high or the low one (a draw between
// them when both exist), else the medium one.
int32_t PickBettor(int32_t HighTeam, int32_t MedTeam, int32_t LowTeam, tQuizSound::tASBet_Level* pLevel) {
  *pLevel = tQuizSound::AS_BET_LEVEL_MED;
  // Right when just one of the two exists; the draw below replaces it when both do. The medium
  // bettor is considered only when there is neither a high nor a low one.
  bool bHigh = HighTeam >= 0;
  if (HighTeam >= 0 && LowTeam >= 0)
    bHigh = QFAlgebra_Rnd(2) != 0;
  else if (HighTeam < 0 && LowTeam < 0)
    return MedTeam;
  *pLevel = bHigh ? tQuizSound::AS_BET_LEVEL_HIGH : tQuizSound::AS_BET_LEVEL_LOW;
  // With HighTeam -1 and LowTeam 3, bHigh stays false, so team 3 is returned with the low level.
  // With both present the coin has set bHigh, and the level and the team follow the same value.
  return bHigh ? HighTeam : LowTeam;
}
}  // namespace

// Starts with no engine, so the question and score readers below give their neutral answers
// (false, 0 or -1) until one is set. The numbered single-player takes begin at 1 because the cue
// names count from 1.
tQuizSound::tQuizSound()
    :
#if ORBIAN_RELEASE_BUILD
      m_eLastPreRevealType(AS_PR_NONE),
      m_eLastResultFeedbackType(AS_FBT_NONE),
      m_uLastWrong(0),
      m_uLastCorrect(0),
#endif
      m_pQuizEngine(nullptr),
      m_sWinnerLastRound(-1),
      m_bDoneEndOfRoundNarration(false),
      m_bStartedQuiz(false)
#if ORBIAN_RELEASE_BUILD
      ,
      m_uNextCorrectSample(1),
      m_uNextWrongSample(1),
      m_bAlreadyStatedNoAnswerFromAll(false),
      m_nRounds(0)
#endif
{
#if ORBIAN_RELEASE_BUILD
  // -1 marks a round without a sole leader. 0 would not do, as it is the valid position of the
  // first participating team.
  for (int32_t& rWinner : m_sRoundWinnersParticpTeamIndex) rWinner = -1;
#endif
}

#if ORBIAN_RELEASE_BUILD
// A partial reset clears the repeat memories and re-arms the end-of-round line; a full one also
// forgets the leaders and the started quiz. Neither touches the take counters, so the numbered
// single-player lines carry on through their cycle from one quiz to the next.
void tQuizSound::Reset(bool bFull) {
  // Without this the first line of the new stretch would be refused if it had the same type as the
  // last one spoken.
  m_eLastPreRevealType = AS_PR_NONE;
  m_eLastResultFeedbackType = AS_FBT_NONE;
  m_uLastWrong = 0;
  m_uLastCorrect = 0;
  // PlayPostRoundNarration and PlayEndOfQuizNarration share this flag, and whichever runs first
  // silences both. A reset has to come between them for the second to be heard.
  m_bDoneEndOfRoundNarration = false;
  if (!bFull) return;
  // Kept by a partial reset, since PlayPostRoundOverallNarration compares the leader of one round
  // with that of an earlier one.
  m_sWinnerLastRound = -1;
  for (int32_t& rWinner : m_sRoundWinnersParticpTeamIndex) rWinner = -1;
  m_nRounds = 0;
  // Lets PlayPreQuestionNarration speak its introduction again, so only a full reset brings that
  // line back.
  m_bStartedQuiz = false;
}
#else
// There is no repeat memory in this configuration, so a single kind of reset is enough: the
// introduction, the end-of-round line and the remembered leader.
void tQuizSound::Reset() {
  m_bStartedQuiz = false;
  m_bDoneEndOfRoundNarration = false;
  m_sWinnerLastRound = -1;
}
#endif

// ---------------------------------------------------------------------------
// What the quiz reads
// ---------------------------------------------------------------------------
int32_t tQuizSound::NumTeams() { return tGameSession::Get()->GetNumParticipatingTeams(); }

// Turns a place in the participating order into the team's own index. The two differ as soon as
// some team sits out, so loops count positions, while stats, answers and colours are asked for by
// the index returned here. -1 means that nobody holds the position, and callers have to skip it.
int32_t tQuizSound::TeamAt(int32_t Position) {
  if (Position < 0 || Position >= tGameSession::MAX_TEAMS) return -1;
  const tGameSessionTeam* pTeam = tGameSession::Get()->GetParticipatingTeam(Position);
  return pTeam ? pTeam->GetIndex() : -1;
}

// The words are spliced into cue names such as "NARRATION_TIMER_RED#", so they must match the
// spelling used in the sound content. They are not text for display.
const char* tQuizSound::GetTeamColourStr(int32_t Colour) {
  switch (Colour) {
    case tGameSessionTeam::Red: return "RED";
    case tGameSessionTeam::Blue: return "BLUE";
    case tGameSessionTeam::Yellow: return "YELLOW";
    case tGameSessionTeam::Green: return "GREEN";
    // Callers take null as "say nothing", which keeps a null pointer out of a "%s".
    default: return nullptr;
  }
}

// Accepts the -1 of a failed pick and returns null for it, so callers can pass a picker's result
// straight in and test only the colour.
const char* tQuizSound::TeamColour(int32_t Team) {
  if (!IsTeamIndex(Team)) return nullptr;
  return GetTeamColourStr(tGameSession::Get()->GetTeam(Team)->GetColour());
}

// A chosen index below 0 means the team has not answered. With no engine, quiz or question the
// result is false too, so each team then counts as silent.
bool tQuizSound::Answered(int32_t Team) {
  tQuiz* pQuiz = m_pQuizEngine ? m_pQuizEngine->GetQuiz() : nullptr;
  tQuestionType* pQuestion = pQuiz ? pQuiz->GetCurrentQuestion() : nullptr;
  return pQuestion && pQuestion->GetChosenAnswerIndex(Team) >= 0;
}

// False covers both a wrong answer and none at all. Code that wants teams that answered wrongly
// must test Answered as well, as GetNumCorrectOrWrongTeams does.
bool tQuizSound::AnsweredCorrect(int32_t Team) {
  tQuiz* pQuiz = m_pQuizEngine ? m_pQuizEngine->GetQuiz() : nullptr;
  tQuestionType* pQuestion = pQuiz ? pQuiz->GetCurrentQuestion() : nullptr;
  return pQuestion && pQuestion->GetChosenAnswerIndex(Team) >= 0 && pQuestion->GetAnsweredCorrect(Team);
}

// -1 stands for "no quiz"; PlayRoundIntro relies on its being negative to stay out of its table.
int32_t tQuizSound::RoundMode() {
  tQuiz* pQuiz = m_pQuizEngine ? m_pQuizEngine->GetQuiz() : nullptr;
  return pQuiz ? pQuiz->GetRoundMode() : -1;
}

int32_t tQuizSound::QuestionType() {
  tQuiz* pQuiz = m_pQuizEngine ? m_pQuizEngine->GetQuiz() : nullptr;
  tQuestionType* pQuestion = pQuiz ? pQuiz->GetCurrentQuestion() : nullptr;
  return pQuestion ? pQuestion->GetQuestionType() : -1;
}

bool tQuizSound::IsQuizMode() { return m_pQuizEngine && m_pQuizEngine->isQuizMode(); }

// The two parts are added first and read as signed afterwards. A part below zero still adds up:
// 200 plus 0xFFFFFFCE, which is -50, wraps to 150. An unknown team or a missing engine counts as
// 0.
int32_t tQuizSound::GetTeamScoreTotal(int32_t Team) {
  if (!m_pQuizEngine || !IsTeamIndex(Team)) return 0;
  const tPlayerStats* pStats = m_pQuizEngine->GetRoundStats(static_cast<uint32_t>(Team));
  return Signed(pStats->m_Score + pStats->m_OverallScore);
}

// The one number by which teams are ranked for the theft, round and end-of-quiz lines. In a
// release build it is m_OverallScore alone; otherwise m_Score is added in. Rankings therefore
// depend on when the engine moves points between the two.
int32_t tQuizSound::GetStanding(int32_t Team) {
#if ORBIAN_RELEASE_BUILD
  if (!m_pQuizEngine || !IsTeamIndex(Team)) return 0;
  return Signed(m_pQuizEngine->GetRoundStats(static_cast<uint32_t>(Team))->m_OverallScore);
#else
  return GetTeamScoreTotal(Team);
#endif
}

// Finds the top and the bottom in one pass over the participating teams. Standings of 300, 100 and
// 300 give a highest of 300 held by 2, with the first team as m_Leader, and a lowest of 100 held
// by 1, the second team. On a tie, m_Leader and m_Lagger name the first such team in participating
// order, so check the counts before calling anyone the sole leader.
tQuizSound::tStandings tQuizSound::GetStandings() {
  tStandings Result;
  const int32_t Count = NumTeams();
  for (int32_t Position = 0; Position < Count; ++Position) {
    const int32_t Team = TeamAt(Position);
    if (Team < 0) continue;
    const int32_t Standing = GetStanding(Team);
    // The top needs more than 0.
    if (Standing > Result.m_Highest) {
      Result.m_Highest = Standing;
      Result.m_NumHighest = 1;
      Result.m_Leader = Team;
      // The position is kept beside the index because the record of round winners stores
      // positions.
      Result.m_LeaderPosition = Position;
    } else if (Standing == Result.m_Highest && Result.m_NumHighest > 0) {
      // The m_NumHighest test keeps teams standing at 0 from being counted as sharing the top
      // before anyone has scored. m_NumHighest then stays 0, which PlayEndOfQuizNarration reads as
      // "no winner".
      ++Result.m_NumHighest;
    }
    // A negative m_Lagger means that no team has been seen yet, so the first team sets the low
    // mark whatever its standing, negative ones included.
    if (Result.m_Lagger < 0 || Standing < Result.m_Lowest) {
      Result.m_Lowest = Standing;
      Result.m_NumLowest = 1;
      Result.m_Lagger = Team;
    } else if (Standing == Result.m_Lowest) {
      ++Result.m_NumLowest;
    }
  }
  return Result;
}

// ---------------------------------------------------------------------------
// The choices
// ---------------------------------------------------------------------------
bool tQuizSound::ShouldPlayNarrationNow(int32_t Chance) { return static_cast<int32_t>(QFAlgebra_Rnd(100)) <= Chance; }

// Sums up how the teams answered as a set of bits, several of which can hold at once. Three teams
// that choose 2, 2 and 1, where 2 is right, give SEVERAL_CORRECT and ONE_WRONG. Three silent teams
// give NONE_ANSWERED, but NONE_CORRECT and ALL_SAME_ANSWER too, because their -1 answers are
// equal. Callers therefore have to test the silent cases first.
uint32_t tQuizSound::GetAnswerSituation() {
  tQuiz* pQuiz = m_pQuizEngine ? m_pQuizEngine->GetQuiz() : nullptr;
  tQuestionType* pQuestion = pQuiz ? pQuiz->GetCurrentQuestion() : nullptr;
  const int32_t Count = NumTeams();
  int32_t Correct = 0, NotCorrect = 0, Silent = 0, FirstAnswer = 0;
  bool bAllSame = true;
  for (int32_t Position = 0; Position < Count; ++Position) {
    const int32_t Team = TeamAt(Position);
    // A position without a team, or a missing question, reads as silence. The test for a right
    // answer further down looks at Answer first, so it never touches a null question.
    const int32_t Answer = pQuestion && Team >= 0 ? pQuestion->GetChosenAnswerIndex(Team) : -1;
    if (Answer < 0) ++Silent;
    // A team that did not answer counts as not correct.
    if (Answer >= 0 && pQuestion->GetAnsweredCorrect(Team))
      ++Correct;
    else
      ++NotCorrect;
    // Each later answer is compared with that of position 0, which is enough to know whether all
    // are equal. A lone team is trivially "all the same".
    if (Position == 0)
      FirstAnswer = Answer;
    else if (Answer != FirstAnswer)
      bAllSame = false;
  }
  uint32_t Bits = 0;
  if (Correct == 0) Bits |= SITUATION_NONE_CORRECT;
  if (bAllSame) Bits |= SITUATION_ALL_SAME_ANSWER;
  if (Correct > 1) Bits |= SITUATION_SEVERAL_CORRECT;
  // Being silent together is kept apart from the two partial cases below by their Silent < Count
  // test. One silent team playing alone gives NONE_ANSWERED and not ONE_SILENT; one silent team
  // out of three gives ONE_SILENT.
  if (Silent == Count) Bits |= SITUATION_NONE_ANSWERED;
  if (Silent == 1 && Silent < Count) Bits |= SITUATION_ONE_SILENT;
  if (Silent > 1 && Silent < Count) Bits |= SITUATION_SEVERAL_SILENT;
  if (Correct == 1) Bits |= SITUATION_ONE_CORRECT;
  // NotCorrect includes the silent teams. With two teams, one right and one silent, this bit is
  // set together with ONE_CORRECT and ONE_SILENT.
  if (NotCorrect == 1) Bits |= SITUATION_ONE_WRONG;
  return Bits;
}

// Collects the participating teams that pass the test and draws one of them, or returns -1 when
// none does. The test receives a team index that is never negative. A sole match is returned
// without using up a random number.
template <typename tTest>
int32_t tQuizSound::PickTeam(tTest Test) {
  int32_t Teams[tGameSession::MAX_TEAMS];
  uint32_t Found = 0;
  const int32_t Count = NumTeams();
  // The bound on Found keeps the writes inside Teams, whatever number of teams the session
  // reports.
  for (int32_t Position = 0; Position < Count && Found < tGameSession::MAX_TEAMS; ++Position) {
    const int32_t Team = TeamAt(Position);
    if (Team >= 0 && Test(Team)) Teams[Found++] = Team;
  }
  return Found ? Teams[Pick(Found)] : -1;
}

// Silent teams fall in neither group, so the right and wrong counts can add up to less than
// NumTeams. Comparing the right count with NumTeams thus proves that everyone answered, and
// answered correctly.
int32_t tQuizSound::GetNumCorrectOrWrongTeams(bool bCorrect) {
  int32_t Found = 0;
  const int32_t Count = NumTeams();
  for (int32_t Position = 0; Position < Count; ++Position) {
    const int32_t Team = TeamAt(Position);
    if (Team >= 0 && Answered(Team) && AnsweredCorrect(Team) == bCorrect) ++Found;
  }
  return Found;
}

// Same filter as the count above: asking for a wrong team never yields one that stayed silent.
int32_t tQuizSound::GetACorrectOrWrongTeam(bool bCorrect) {
  return PickTeam([&](int32_t Team) { return Answered(Team) && AnsweredCorrect(Team) == bCorrect; });
}

int32_t tQuizSound::GetATeamThatDidntAnswer() {
  return PickTeam([&](int32_t Team) { return !Answered(Team); });
}

// Reads the score shown by the score widget and not GetStanding, so the remark about negative
// points agrees with what the players see.
int32_t tQuizSound::GetATeamInNegativePoints() {
  return PickTeam([](int32_t Team) { return tScreenScoreWidget::GetScore(Team) < 0; });
}

// Judges speed by the points the team got for this question: 60 or more is fast, 59 or less is
// slow. Teams without an answer are neither.
int32_t tQuizSound::GetATeamThatAnsweredFastOrSlow(bool bFast) {
  if (!m_pQuizEngine) return -1;
  auto Points = [&](int32_t Team) { return m_pQuizEngine->GetPlayerScoreThisQuestion(static_cast<uint32_t>(Team)); };
  auto Qualifies = [&](int32_t Team) { return Answered(Team) && (Points(Team) >= 60) == bFast; };
#if ORBIAN_RELEASE_BUILD
  // Not random: the most points among the fast, the fewest among the slow,
  // the first in participating order on equal values.
  int32_t Best = -1;
  // No random number is drawn here, so repeated calls for the same question name the same team.
  const int32_t Count = NumTeams();
  for (int32_t Position = 0; Position < Count; ++Position) {
    const int32_t Team = TeamAt(Position);
    if (Team < 0 || !Qualifies(Team)) continue;
    // The comparisons are strict, so an earlier team keeps its place on equal points. Fast teams
    // with 80, 95 and 95 points end on the second: 95 beats 80, but the next 95 does not beat 95.
    if (Best < 0 || (bFast ? Points(Team) > Points(Best) : Points(Team) < Points(Best))) Best = Team;
  }
  return Best;
#else
  return PickTeam(Qualifies);
#endif
}

// The level constants serve as the limits of the bands as well as their names: a bet from
// AS_BET_LEVEL_HIGH up is high, one below AS_BET_LEVEL_MED is low, and the rest is medium.
// Changing the value of either constant moves the bands. Teams that did not answer are left out,
// so a bet line always has an answer to comment on.
int32_t tQuizSound::GetATeamThatBetHighMedOrLow(tASBet_Level Level) {
  return PickTeam([&](int32_t Team) {
    if (!Answered(Team)) return false;
    const uint32_t Bet = tScreenScoreWidget::GetScoreBet(Team);
    switch (Level) {
      case AS_BET_LEVEL_HIGH: return Bet >= AS_BET_LEVEL_HIGH;
      case AS_BET_LEVEL_MED: return Bet >= AS_BET_LEVEL_MED && Bet < AS_BET_LEVEL_HIGH;
      case AS_BET_LEVEL_LOW: return Bet < AS_BET_LEVEL_MED;
    }
    return false;
  });
}

// The single way from this class to the narration player. It formats the cue name and hands it
// over; true means that the name was formed and passed on, not that anything is heard. Delay has
// an effect in release builds only.
bool tQuizSound::Narrate(bool bSkipable, int32_t Delay, const char* pFormat, ...) {
  char Cue[CUE_SIZE];
  va_list Args;
  va_start(Args, pFormat);
  const int Length = std::vsnprintf(Cue, sizeof(Cue), pFormat, Args);
  va_end(Args);
  // vsnprintf returns the full length without the terminator, so CUE_SIZE - 1 is the longest name
  // that fits. A longer one would have been cut and would name some other cue, hence it is
  // dropped.
  if (Length < 0 || Length >= CUE_SIZE) return false;
#if ORBIAN_RELEASE_BUILD
  tSoundManager::GetTutorialManager()->PlayNarration(Cue, bSkipable, Delay);
#else
  (void)Delay;
  tSoundManager::GetTutorialManager()->PlayNarration(Cue, bSkipable);
#endif
  return true;
}

// ---------------------------------------------------------------------------
// Round introduction and pre-question
// ---------------------------------------------------------------------------
void tQuizSound::PlayRoundIntro() {
  // Up to three lines are handed over in the order they are to be heard: the round number, the
  // introduction of the round's mode, then its advice. Only the advice may be skipped by the
  // player.
  if (!m_pQuizEngine) return;
  Narrate(false, -1, "NARRATION_ROUND_%d#", m_pQuizEngine->GetCurrentRoundNumber());
  struct tIntro {
    const char* m_pIntro;
    const char* m_pAdvice;
  };
  // Indexed directly by the round mode, so the rows must stay in the order of the ROUND_MODE
  // values. A new mode needs a row here and a new upper limit in the check below.
  static const tIntro s_Intros[] = {
      {"NARRATION_ROUND_INTRO_PFA#", "NARRATION_ROUND_ADVICE_PFA#"},
      {"NARRATION_ROUND_INTRO_FF#", "NARRATION_ROUND_ADVICE_FF#"},
      {"NARRATION_ROUND_INTRO_QR#", "NONE"},
      {"NARRATION_ROUND_INTRO_T#", "NARRATION_ROUND_ADVICE_T#"},
      {"NARRATION_ROUND_INTRO_BYL#", "NARRATION_ROUND_ADVICE_BYL#"},
  };
  const int32_t Mode = RoundMode();
  // Covers the -1 of a missing quiz as well as modes beyond the last row. The round number has
  // been announced by then in either case.
  if (Mode < 0 || Mode > tQuiz::ROUND_MODE_BET_YOUR_LIFE) return;
  Narrate(false, -1, "%s", s_Intros[Mode].m_pIntro);
#if ORBIAN_RELEASE_BUILD
  // The question reveal mode is excluded by name because its row holds "NONE" in place of a cue.
  // The other modes get their advice after ADVICE_DELAY_MS.
  if (Mode != tQuiz::ROUND_MODE_QUESTION_REVEAL) Narrate(true, ADVICE_DELAY_MS, "%s", s_Intros[Mode].m_pAdvice);
#else
  // "NONE" names no cue, so that round has no advice.  It is not handed to
  // the queue, which would refuse it with a report of a missing cue: the
  // content lacks nothing.
  if (std::strcmp(s_Intros[Mode].m_pAdvice, "NONE") != 0) Narrate(true, -1, "%s", s_Intros[Mode].m_pAdvice);
#endif
}

void tQuizSound::PlayPreQuestionNarration() {
  // Spoken before the first question only. The flag stays set until a reset clears it.
  if (m_bStartedQuiz) return;
  Narrate(false, -1, "NARRATION_QUESTION_INTRO#");
  m_bStartedQuiz = true;
}

void tQuizSound::PlayPlaceBetNarration() { Narrate(false, -1, "NARRATION_GENERIC_BET#"); }

void tQuizSound::PlayPreTheftNarration() { Narrate(false, -1, "NARRATION_THEFT_PRE_GENERAL#"); }

void tQuizSound::PlayPointsStolen() {
  if (tSoundManager* pSM = tSoundManager::Get()) pSM->PlaySound("UI_GENERIC_SELECT_PHOTO_1", false, false);
}

// Opening and closing sound the same, so the argument is ignored.
void tQuizSound::PlayWidgetOpenClose(bool) {
  if (tSoundManager* pSM = tSoundManager::Get()) pSM->PlaySound("UI_GENERIC_NEWLEADER_1", false, false);
}

// ---------------------------------------------------------------------------
// Before the answer is revealed
// ---------------------------------------------------------------------------
#if ORBIAN_RELEASE_BUILD
void tQuizSound::PlayPreAnswerRevealNarration() {
  // Cleared ahead of the early return below. Otherwise an "all wrong" spoken for one question
  // could silence the "all lose" line of a later question that had no line before its reveal.
  m_bAlreadyStatedNoAnswerFromAll = false;
  const int32_t Mode = RoundMode();
  // Comments on how the answers compare need at least two teams, and these modes and this question
  // type get none before the reveal.
  if (NumTeams() < 2 || Mode == tQuiz::ROUND_MODE_FASTEST_FINGER || Mode == tQuiz::ROUND_MODE_QUESTION_REVEAL ||
      Mode == tQuiz::ROUND_MODE_THEFT || QuestionType() == tDBQuestion::QUESTIONTYPE_SIZEMEUP)
    return;
  // The order of the tests below carries meaning, because the bits overlap. Silence comes first,
  // since silent teams also count as not correct and may look like equal answers; the combined
  // "none correct and all the same" case precedes each of its halves.
  const uint32_t Bits = GetAnswerSituation();
  if (Bits & SITUATION_NONE_ANSWERED) {
    ExecutePreRevealNarration(AS_PR_NOANSWERFROMALL);
  } else if (Bits & (SITUATION_ONE_SILENT | SITUATION_SEVERAL_SILENT)) {
    // Outside quiz mode a partly silent table gets no line at all; the later branches are not
    // tried in its place.
    if (IsQuizMode()) ExecutePreRevealNarration(AS_PR_TIMER);
  } else if ((Bits & SITUATION_NONE_CORRECT) && (Bits & SITUATION_ALL_SAME_ANSWER)) {
    // Both lines fit here, so a coin decides. If the "same answer" line was the last one spoken,
    // Execute refuses it and "all wrong" is tried instead.
    if (QFAlgebra_Rnd(2) == 0) {
      if (!ExecutePreRevealNarration(AS_PR_ALLSAMEANSWER)) ExecutePreRevealNarration(AS_PR_ALLWRONG);
    } else {
      ExecutePreRevealNarration(AS_PR_ALLWRONG);
    }
  } else if (Bits & SITUATION_NONE_CORRECT) {
    ExecutePreRevealNarration(AS_PR_ALLWRONG);
  } else if (Bits & SITUATION_ALL_SAME_ANSWER) {
    // The cases with nobody right are handled above, so here all the teams gave the same right
    // answer.
    ExecutePreRevealNarration(AS_PR_ALLSAMEANSWER);
  } else if (Bits & (SITUATION_ONE_CORRECT | SITUATION_SEVERAL_CORRECT | SITUATION_ONE_WRONG)) {
    // At least one team is right by now, so the wrong side is reached only through the coin. Two
    // right and one wrong: the coin picks between "multiple correct" and "one player wrong". One
    // right and two wrong: ONE_WRONG is not set, and "one player correct" follows without a draw.
    bool bCorrectSide = (Bits & (SITUATION_ONE_CORRECT | SITUATION_SEVERAL_CORRECT)) != 0;
    if (bCorrectSide && (Bits & SITUATION_ONE_WRONG)) bCorrectSide = QFAlgebra_Rnd(2) != 0;
    if (!bCorrectSide)
      ExecutePreRevealNarration(AS_PR_ONEPLAYERWRONG);
    else
      ExecutePreRevealNarration((Bits & SITUATION_ONE_CORRECT) ? AS_PR_ONEPLAYER_CORRECT : AS_PR_MULTIPLECORRECT);
  }
}

// Speaks the line for one type and returns whether it did, so that a caller can try another. A
// type equal to the last one spoken is refused, and it stays refused until a different type is
// spoken or Reset is called. PlayResultFeedbackNarration uses it too, for a single team that
// stayed silent.
bool tQuizSound::ExecutePreRevealNarration(tAnswer_PreReveal_Type eType) {
  if (eType == m_eLastPreRevealType) return false;
  char Cue[CUE_SIZE];
  int Length = -1;
  switch (eType) {
    case AS_PR_NOANSWERFROMALL: Length = std::snprintf(Cue, sizeof(Cue), "NARRATION_PREREVEAL_NOANSALL#"); break;
    case AS_PR_TIMER: {
      // If no team is silent the pick is -1, the colour null and Length stays -1, which ends in
      // the "nothing said" return below.
      const char* pColour = TeamColour(GetATeamThatDidntAnswer());
      if (pColour) Length = std::snprintf(Cue, sizeof(Cue), "NARRATION_TIMER_%s#", pColour);
      break;
    }
    case AS_PR_ALLSAMEANSWER: Length = std::snprintf(Cue, sizeof(Cue), "NARRATION_PREREVEAL_ASAMEA#"); break;
    case AS_PR_ALLWRONG: Length = std::snprintf(Cue, sizeof(Cue), "NARRATION_PREREVEAL_ALLWRONG#"); break;
    case AS_PR_ONEPLAYER_CORRECT: Length = std::snprintf(Cue, sizeof(Cue), "NARRATION_PREREVEAL_ONEPCORRECT#"); break;
    case AS_PR_MULTIPLECORRECT: Length = std::snprintf(Cue, sizeof(Cue), "NARRATION_PREREVEAL_MULTPCORRECT#"); break;
    case AS_PR_ONEPLAYERWRONG: Length = std::snprintf(Cue, sizeof(Cue), "NARRATION_PREREVEAL_ONEPLAYERWRONG#"); break;
    case AS_PR_NONE: break;
  }
  // No cue (a type without one, or a team without a colour word): nothing said.
  if (Length < 0 || Length >= CUE_SIZE) return false;
  // Remembers that the players already know nobody was right, so ExecuteResultFeedbackNarration
  // can leave out the "all lose" line after the reveal. Any other line sets it back to false.
  m_bAlreadyStatedNoAnswerFromAll = eType == AS_PR_NOANSWERFROMALL || eType == AS_PR_ALLWRONG;
  Narrate(false, -1, "%s", Cue);
  // Stored only once a line has been chosen, so a refused or impossible type does not block the
  // next attempt.
  m_eLastPreRevealType = eType;
  return true;
}
#else
// Speaks on only a minority of questions, and only in the "points for all" and betting rounds. It
// keeps no memory of earlier lines, so the same remark may come twice in a row.
void tQuizSound::PlayPreAnswerRevealNarration() {
  const int32_t Mode = RoundMode();
  if (!ShouldPlayNarrationNow(20) || NumTeams() < 2 ||
      (Mode != tQuiz::ROUND_MODE_POINTS_FOR_ALL && Mode != tQuiz::ROUND_MODE_BET_YOUR_LIFE) ||
      QuestionType() == tDBQuestion::QUESTIONTYPE_SIZEMEUP)
    return;
  const uint32_t Bits = GetAnswerSituation();
  // Meaningful only when some team is right; the branches that use it are reached after the cases
  // with nobody right have been dealt with.
  const char* pCorrectLine =
      (Bits & SITUATION_ONE_CORRECT) ? "NARRATION_PREREVEAL_ONEPCORRECT#" : "NARRATION_PREREVEAL_MULTPCORRECT#";
  // Silent cases are tested first because they also set the "none correct" bit and can set "all
  // the same".
  if (Bits & SITUATION_NONE_ANSWERED) {
    Narrate(false, -1, "NARRATION_PREREVEAL_NOANSALL#");
  } else if (Bits & (SITUATION_ONE_SILENT | SITUATION_SEVERAL_SILENT)) {
    if (const char* pColour = TeamColour(GetATeamThatDidntAnswer())) Narrate(false, -1, "NARRATION_TIMER_%s#", pColour);
  } else if ((Bits & SITUATION_NONE_CORRECT) && (Bits & SITUATION_ALL_SAME_ANSWER)) {
    Narrate(false, -1, "%s", QFAlgebra_Rnd(2) == 0 ? "NARRATION_PREREVEAL_ASAMEA#" : "NARRATION_PREREVEAL_ALLWRONG#");
  } else if (Bits & SITUATION_NONE_CORRECT) {
    Narrate(false, -1, "NARRATION_PREREVEAL_ALLWRONG#");
  } else if (Bits & SITUATION_ALL_SAME_ANSWER) {
    Narrate(false, -1, "NARRATION_PREREVEAL_ASAMEA#");
  } else if (!(Bits & (SITUATION_ONE_CORRECT | SITUATION_SEVERAL_CORRECT | SITUATION_ONE_WRONG))) {
    return;
  } else if ((Bits & SITUATION_ONE_WRONG) && (Bits & (SITUATION_ONE_CORRECT | SITUATION_SEVERAL_CORRECT))) {
    // One wrong team among right ones can be told from either side, so a coin chooses. With two
    // right and one wrong, pCorrectLine is the "multiple correct" cue.
    Narrate(false, -1, "%s", QFAlgebra_Rnd(2) != 0 ? pCorrectLine : "NARRATION_PREREVEAL_ONEPLAYERWRONG#");
  } else if (Bits & SITUATION_ONE_WRONG) {
    Narrate(false, -1, "NARRATION_PREREVEAL_ONEPLAYERWRONG#");
  } else {
    Narrate(false, -1, "%s", pCorrectLine);
  }
}
#endif

// ---------------------------------------------------------------------------
// Feedback on the answers
// ---------------------------------------------------------------------------
#if ORBIAN_RELEASE_BUILD
void tQuizSound::PlayResultFeedbackNarration() {
  // The candidates for a speed remark are picked first, then the kinds of line are tried in turn:
  // negative points, the single-player lines, a simple result, and last a bet or speed remark. At
  // most one of them is spoken.
  const int32_t FastTeam = GetATeamThatAnsweredFastOrSlow(true);
  const int32_t SlowTeam = GetATeamThatAnsweredFastOrSlow(false);
  const int32_t NoAnswerTeam = GetATeamThatDidntAnswer();
  const int32_t Count = NumTeams();
  const uint32_t Bits = GetAnswerSituation();
  bool bTimer = FastTeam >= 0 || SlowTeam >= 0 || NoAnswerTeam >= 0;
  // One time in three when a team is below zero. If this was also the last line spoken, Execute
  // refuses it and the choice goes on with the other kinds.
  if (GetATeamInNegativePoints() >= 0 && QFAlgebra_Rnd(3) == 0 && ExecuteResultFeedbackNarration(AS_FBT_NEGPOINTS, -1))
    return;
  const int32_t Mode = RoundMode();
  const bool bSizeMeUp = QuestionType() == tDBQuestion::QUESTIONTYPE_SIZEMEUP;
  // Speed remarks are dropped where they do not suit the question or the round, even though
  // candidates were found.
  if (bSizeMeUp || Mode == tQuiz::ROUND_MODE_FASTEST_FINGER || Mode == tQuiz::ROUND_MODE_QUESTION_REVEAL ||
      !IsQuizMode())
    bTimer = false;
  if (Count == 1) {
    const int32_t Team = TeamAt(0);
    // A lone team that gave no answer gets a remark about the time instead of a "wrong" line. Both
    // outcomes of the coin use the "NARRATION_TIMER_" cue of the team's colour, but each is held
    // back by its own repeat memory.
    if (!Answered(Team)) {
      if (QFAlgebra_Rnd(2) == 0)
        ExecuteResultFeedbackNarration(AS_FBT_TIMER_NORESPONSE, Team);
      else
        ExecutePreRevealNarration(AS_PR_TIMER);
    } else {
      ExecuteResultFeedbackNarration(AnsweredCorrect(Team) ? AS_FBT_CORRECT_SP : AS_FBT_WRONG_SP, Team);
    }
    return;
  }
  if (Mode == tQuiz::ROUND_MODE_THEFT) return;
  const bool bBetting = Mode == tQuiz::ROUND_MODE_BET_YOUR_LIFE;
  // The simple line is certain to be tried when there is neither a bet nor a speed remark to
  // offer; otherwise a coin decides between them.
  const bool bTrySimple = (bTimer || bBetting) ? QFAlgebra_Rnd(2) != 0 : true;
  bool bSpoken = false;
  if (bTrySimple) {
    // Forgetting the last type lets the same simple line be spoken after two such questions in a
    // row.
    if (bSizeMeUp) m_eLastResultFeedbackType = AS_FBT_NONE;
    // "All correct" needs each participating team to be right: with three teams, a count of 3.
    // "All wrong" is looser and includes teams that did not answer, as NONE_CORRECT does.
    const bool bAllCorrect = (Bits & SITUATION_SEVERAL_CORRECT) && GetNumCorrectOrWrongTeams(true) == Count;
    bSpoken = PlaySimpleResponse(bAllCorrect, (Bits & SITUATION_NONE_CORRECT) != 0);
  }
  // A simple line refused as a repeat falls through to the bet or speed remark, so a question goes
  // without comment less often.
  if (bSpoken) return;
  // In a betting round the bet is the subject, even when speed candidates exist.
  if (bBetting)
    PlayBetBasedNarration(GetATeamThatBetHighMedOrLow(AS_BET_LEVEL_HIGH), GetATeamThatBetHighMedOrLow(AS_BET_LEVEL_MED),
                          GetATeamThatBetHighMedOrLow(AS_BET_LEVEL_LOW));
  else if (bTimer)
    PlayTimerBasedResponse(FastTeam, SlowTeam, NoAnswerTeam);
}

// Tries the lines about the whole table first, then singles out one right or one wrong team.
// Returns false when nothing was said, which sends the caller on to another kind of line.
bool tQuizSound::PlaySimpleResponse(bool bAllCorrect, bool bAllWrong) {
  if (bAllCorrect) return ExecuteResultFeedbackNarration(AS_FBT_ALLWIN, -1);
  if (bAllWrong) return ExecuteResultFeedbackNarration(AS_FBT_ALLLOSE, -1);
  const int32_t CorrectTeam = GetACorrectOrWrongTeam(true);
  const int32_t WrongTeam = GetACorrectOrWrongTeam(false);
  if (CorrectTeam < 0 && WrongTeam < 0) return false;
  // The coin is tossed only when there is both a right and a wrong team; otherwise the one that
  // exists is taken.
  const bool bCorrect = CorrectTeam >= 0 && (WrongTeam < 0 || QFAlgebra_Rnd(2) != 0);
  const int32_t Team = bCorrect ? CorrectTeam : WrongTeam;
  // The engine cannot be null here: the picked team passed Answered, which is false without an
  // engine.
  const tPlayerStats* pStats = m_pQuizEngine->GetRoundStats(static_cast<uint32_t>(Team));
  // From three in a row the streak is praised instead of the single answer: a streak of 2 gives
  // ONEWIN, 3 gives GOODSTREAK. The losing side below works the same way.
  if (bCorrect)
    return ExecuteResultFeedbackNarration(pStats->m_CorrectStreak >= 3 ? AS_FBT_GOODSTREAK : AS_FBT_ONEWIN, Team);
  return ExecuteResultFeedbackNarration(pStats->m_IncorrectStreak >= 3 ? AS_FBT_BADSTREAK : AS_FBT_ONELOSE, Team);
}

void tQuizSound::PlayBetBasedNarration(int32_t HighTeam, int32_t MedTeam, int32_t LowTeam) {
  if (HighTeam < 0 && MedTeam < 0 && LowTeam < 0) return;
  tASBet_Level Level;
  const int32_t Team = PickBettor(HighTeam, MedTeam, LowTeam, &Level);
  const bool bCorrect = AnsweredCorrect(Team);
  // Starts from the medium level and is replaced below for a high or low bettor, so each of the
  // six types follows from the level and the result.
  tAnswer_ResultFeedback_Type eType = bCorrect ? AS_FBT_BET_M_CORRECT : AS_FBT_BET_M_WRONG;
  if (Level == AS_BET_LEVEL_HIGH) eType = bCorrect ? AS_FBT_BET_H_CORRECT : AS_FBT_BET_H_WRONG;
  if (Level == AS_BET_LEVEL_LOW) eType = bCorrect ? AS_FBT_BET_L_CORRECT : AS_FBT_BET_L_WRONG;
  ExecuteResultFeedbackNarration(eType, Team);
}

// Two coins in turn: fast against slow, then silence against the speed team. With all three
// candidates present the silent team is named about half the time, and the fast and slow ones
// about a quarter each. A missing candidate leaves its coin untossed.
void tQuizSound::PlayTimerBasedResponse(int32_t FastTeam, int32_t SlowTeam, int32_t NoAnswerTeam) {
  const bool bFast = FastTeam >= 0 && (SlowTeam < 0 || QFAlgebra_Rnd(2) != 0);
  const int32_t SpeedTeam = bFast ? FastTeam : SlowTeam;
  if (NoAnswerTeam >= 0 && (SpeedTeam < 0 || QFAlgebra_Rnd(2) != 0)) {
    ExecuteResultFeedbackNarration(AS_FBT_TIMER_NORESPONSE, NoAnswerTeam);
    return;
  }
  if (SpeedTeam < 0) return;
  const bool bCorrect = AnsweredCorrect(SpeedTeam);
  if (bFast)
    ExecuteResultFeedbackNarration(bCorrect ? AS_FBT_FAST_TIMER_CORRECT : AS_FBT_FAST_TIMER_WRONG, SpeedTeam);
  else
    ExecuteResultFeedbackNarration(bCorrect ? AS_FBT_SLOW_TIMER_CORRECT : AS_FBT_SLOW_TIMER_WRONG, SpeedTeam);
}

// Turns a type and a team into a cue, speaks it and records the type. False means that nothing was
// said and the memory is unchanged, so the caller may try something else. sData matters only to
// the types whose cue carries a colour; others pass -1.
bool tQuizSound::ExecuteResultFeedbackNarration(tAnswer_ResultFeedback_Type eType, int32_t sData) {
  // The two single-player types are exempt because they follow each other on every run of right or
  // wrong answers; their changing take numbers give the variety instead.
  if (eType == m_eLastResultFeedbackType && eType != AS_FBT_CORRECT_SP && eType != AS_FBT_WRONG_SP) return false;
  // Pairs with the flag set before the reveal: once "no answers" or "all wrong" was said,
  // repeating it as a result adds nothing.
  if (eType == AS_FBT_ALLLOSE && m_bAlreadyStatedNoAnswerFromAll) return false;
  // The cue of each type; "%s" is the colour word of team sData.
  static const char* const s_Cues[] = {
      nullptr,
      "NARRATION_POINTSSTEAL_NEGPOINTS#",
      "NARRATION_QUESTION_CORRECT_%u#",
      "NARRATION_QUESTION_WRONG_%u#",
      "NARRATION_QUESTION_ALL_WIN#",
      "NARRATION_QUESTION_ALL_LOSE#",
      "NARRATION_QUESTION_GSTREAK_%s#",
      "NARRATION_QUESTION_LSTREAK_%s#",
      "NARRATION_QUESTION_ONE_WIN_%s#",
      "NARRATION_QUESTION_ONE_LOSE_%s#",
      "NARRATION_BET_MCORRECT_%s#",
      "NARRATION_BET_MWRONG_%s#",
      "NARRATION_BET_LCORRECT_%s#",
      "NARRATION_BET_LWRONG_%s#",
      "NARRATION_BET_HCORRECT_%s#",
      "NARRATION_BET_HWRONG_%s#",
      "NARRATION_FCORRECT_%s#",
      "NARRATION_FWRONG_%s#",
      "NARRATION_SLOW_CORRECT_%s#",
      "NARRATION_SLOW_WRONG_%s#",
      "NARRATION_TIMER_%s#",
  };
  // The table is indexed by type, so a new type needs its cue at the same place. This catches a
  // missing row but not two rows in the wrong order.
  static_assert(sizeof(s_Cues) / sizeof(s_Cues[0]) == AS_FBT_TIMER_NORESPONSE + 1, "one cue per type");
  if (eType <= AS_FBT_NONE || eType > AS_FBT_TIMER_NORESPONSE) return false;
  char Cue[CUE_SIZE];
  int Length = -1;
  if (eType == AS_FBT_CORRECT_SP || eType == AS_FBT_WRONG_SP) {
    // The numbered takes cycle through those that exist.
    uint32_t& rTake = eType == AS_FBT_CORRECT_SP ? m_uNextCorrectSample : m_uNextWrongSample;
    Length = std::snprintf(Cue, sizeof(Cue), s_Cues[eType], rTake);
    // A take that does not exist marks the end of the run, and counting starts over. With takes 1
    // to 3, the fourth call forms number 4, finds nothing, speaks 1 and leaves the counter at 2.
    // More takes can thus be added to the content without a change here, provided their numbers
    // have no gap.
    if (!tQFSnd::Get() || !tQFSnd::Get()->FindEffect(Cue)) {
      rTake = 1;
      Length = std::snprintf(Cue, sizeof(Cue), s_Cues[eType], rTake);
    }
    ++rTake;
  } else if (eType == AS_FBT_NEGPOINTS || eType == AS_FBT_ALLWIN || eType == AS_FBT_ALLLOSE) {
    Length = std::snprintf(Cue, sizeof(Cue), "%s", s_Cues[eType]);
  } else {
    const char* pColour = TeamColour(sData);
    // Leaves before the type is recorded, so a team without a colour does not block the same
    // remark about another team.
    if (!pColour) return false;
    Length = std::snprintf(Cue, sizeof(Cue), s_Cues[eType], pColour);
  }
  if (Length < 0 || Length >= CUE_SIZE) return false;
  // The medium-bet lines are formed but not spoken; they still count as said.
  if (eType != AS_FBT_BET_M_CORRECT && eType != AS_FBT_BET_M_WRONG) Narrate(false, -1, "%s", Cue);
  m_eLastResultFeedbackType = eType;
  return true;
}
#else
void tQuizSound::PlayResultFeedbackNarration() {
  // Some questions pass without any remark. The lines in this configuration go straight to
  // Narrate, with no check against the previous one.
  if (!ShouldPlayNarrationNow(60)) return;
  const int32_t FastTeam = GetATeamThatAnsweredFastOrSlow(true);
  const int32_t SlowTeam = GetATeamThatAnsweredFastOrSlow(false);
  const int32_t NoAnswerTeam = GetATeamThatDidntAnswer();
  const int32_t Count = NumTeams();
  const uint32_t Bits = GetAnswerSituation();
  bool bTimer = FastTeam >= 0 || SlowTeam >= 0 || NoAnswerTeam >= 0;
  // One time in five when a team is below zero, and then nothing else is said.
  if (GetATeamInNegativePoints() >= 0 && QFAlgebra_Rnd(5) == 0) {
    Narrate(false, -1, "NARRATION_POINTSSTEAL_NEGPOINTS#");
    return;
  }
  const int32_t Mode = RoundMode();
  if (QuestionType() == tDBQuestion::QUESTIONTYPE_SIZEMEUP || Mode == tQuiz::ROUND_MODE_FASTEST_FINGER ||
      Mode == tQuiz::ROUND_MODE_QUESTION_REVEAL)
    bTimer = false;
  if (Count == 1) {
    // Rnd(9) gives 0 to 8, so the take is 1 to 9 and the content has to hold all nine of both
    // kinds. A team that gave no answer gets a "wrong" line, as AnsweredCorrect is false for it.
    const int32_t Take = static_cast<int32_t>(QFAlgebra_Rnd(9)) + 1;
    if (AnsweredCorrect(TeamAt(0)))
      Narrate(false, -1, "NARRATION_QUESTION_CORRECT_%d#", Take);
    else
      Narrate(false, -1, "NARRATION_QUESTION_WRONG_%d#", Take);
    return;
  }
  if (Mode == tQuiz::ROUND_MODE_THEFT) return;
  const bool bBetting = Mode == tQuiz::ROUND_MODE_BET_YOUR_LIFE;
  // 1 selects the simple line, which is the only kind left when there is neither a bet nor a speed
  // remark to make.
  const uint32_t Choice = (bTimer || bBetting) ? QFAlgebra_Rnd(2) : 1;
  if (Choice != 0) {
    const bool bAllCorrect = (Bits & SITUATION_SEVERAL_CORRECT) && GetNumCorrectOrWrongTeams(true) == Count;
    PlaySimpleResponse(bAllCorrect, (Bits & SITUATION_NONE_CORRECT) != 0);
  } else if (bBetting) {
    PlayBetBasedNarration(GetATeamThatBetHighMedOrLow(AS_BET_LEVEL_HIGH), GetATeamThatBetHighMedOrLow(AS_BET_LEVEL_MED),
                          GetATeamThatBetHighMedOrLow(AS_BET_LEVEL_LOW));
  } else {
    PlayTimerBasedResponse(FastTeam, SlowTeam, NoAnswerTeam);
  }
}

// The whole table first, then one right or wrong team, named by colour. Nothing is reported back,
// so a case without a line simply stays silent.
void tQuizSound::PlaySimpleResponse(bool bAllCorrect, bool bAllWrong) {
  if (bAllCorrect) {
    Narrate(false, -1, "NARRATION_QUESTION_ALL_WIN#");
    return;
  }
  if (bAllWrong) {
    Narrate(false, -1, "NARRATION_QUESTION_ALL_LOSE#");
    return;
  }
  const int32_t CorrectTeam = GetACorrectOrWrongTeam(true);
  const int32_t WrongTeam = GetACorrectOrWrongTeam(false);
  if (CorrectTeam < 0 && WrongTeam < 0) return;
  const bool bCorrect = CorrectTeam >= 0 && (WrongTeam < 0 || QFAlgebra_Rnd(2) != 0);
  const int32_t Team = bCorrect ? CorrectTeam : WrongTeam;
  const char* pColour = TeamColour(Team);
  if (!pColour) return;
  // The picked team has answered, which requires an engine, so the pointer is set here.
  const tPlayerStats* pStats = m_pQuizEngine->GetRoundStats(static_cast<uint32_t>(Team));
  if (bCorrect)
    Narrate(false, -1, pStats->m_CorrectStreak >= 3 ? "NARRATION_QUESTION_GSTREAK_%s#" : "NARRATION_QUESTION_ONE_WIN_%s#",
            pColour);
  else
    Narrate(false, -1,
            pStats->m_IncorrectStreak >= 3 ? "NARRATION_QUESTION_LSTREAK_%s#" : "NARRATION_QUESTION_ONE_LOSE_%s#",
            pColour);
}

void tQuizSound::PlayBetBasedNarration(int32_t HighTeam, int32_t MedTeam, int32_t LowTeam) {
  if (HighTeam < 0 && MedTeam < 0 && LowTeam < 0) return;
  tASBet_Level Level;
  const int32_t Team = PickBettor(HighTeam, MedTeam, LowTeam, &Level);
  const char* pColour = TeamColour(Team);
  if (!pColour) return;
  // The cue is put together from level, result and colour: a high bettor who was wrong and plays
  // red gives "NARRATION_BET_HWRONG_RED#".
  const char* pResult = AnsweredCorrect(Team) ? "CORRECT" : "WRONG";
  if (Level == AS_BET_LEVEL_MED)
    Narrate(false, -1, "NARRATION_BET_M%s_%s#", pResult, pColour);
  else
    Narrate(false, -1, "NARRATION_BET_%s%s_%s#", Level == AS_BET_LEVEL_HIGH ? "H" : "L", pResult, pColour);
}

void tQuizSound::PlayTimerBasedResponse(int32_t FastTeam, int32_t SlowTeam, int32_t NoAnswerTeam) {
  const bool bFast = FastTeam >= 0 && (SlowTeam < 0 || QFAlgebra_Rnd(2) != 0);
  const int32_t SpeedTeam = bFast ? FastTeam : SlowTeam;
  if (NoAnswerTeam >= 0 && (SpeedTeam < 0 || QFAlgebra_Rnd(2) != 0)) {
    if (const char* pColour = TeamColour(NoAnswerTeam)) Narrate(false, -1, "NARRATION_TIMER_%s#", pColour);
    return;
  }
  // Also covers SpeedTeam being -1, when there is neither a fast nor a slow team: the colour is
  // then null.
  const char* pColour = TeamColour(SpeedTeam);
  if (!pColour) return;
  // The underscore belongs to the slow prefix alone, to match the cue names:
  // "NARRATION_FCORRECT_GREEN#" but "NARRATION_SLOW_CORRECT_GREEN#".
  Narrate(false, -1, "NARRATION_%s%s_%s#", bFast ? "F" : "SLOW_", AnsweredCorrect(SpeedTeam) ? "CORRECT" : "WRONG",
          pColour);
}
#endif

// ---------------------------------------------------------------------------
// Thefts, rounds and the end of the quiz
// ---------------------------------------------------------------------------
void tQuizSound::PlayPostTheftNarration(int32_t Thief, int32_t Victim) {
  // Both arguments are positions in the participating order and not team indices; passing an index
  // would name the wrong team once some team sits out.
  const int32_t ThiefTeam = TeamAt(Thief);
  const int32_t VictimTeam = TeamAt(Victim);
  if (ThiefTeam < 0 || VictimTeam < 0) return;
  const int32_t Count = NumTeams();
  const int32_t ThiefStanding = GetStanding(ThiefTeam);
  const int32_t VictimStanding = GetStanding(VictimTeam);
  // A rank is 1 plus the number of teams standing strictly higher, so equal teams share one.
  // Standings of 300, 200, 200 and 100 rank 1, 2, 2 and 4.
  int32_t ThiefRank = 1, VictimRank = 1;
  const tStandings Standings = GetStandings();
  for (int32_t Position = 0; Position < Count; ++Position) {
    const int32_t Team = TeamAt(Position);
    if (Team < 0) continue;
    const int32_t Standing = GetStanding(Team);
    if (Standing > ThiefStanding) ++ThiefRank;
    if (Standing > VictimStanding) ++VictimRank;
  }
  // The rank shared by the lowest teams. For 300, 100 and 100 it is 3 - 2 + 1 = 2, the rank both
  // of them got above.
  const int32_t LastPlaceRank = Count - Standings.m_NumLowest + 1;
  // The order settles the overlaps. With two teams the second is also the last, and "off second"
  // wins when the leader steals from it. With all teams level everyone ranks 1, which is the last
  // rank too, and the leader line wins. Other thefts get no remark.
  if (VictimRank == 2 && ThiefRank == 1)
    Narrate(false, -1, "NARRATION_POINTSSTEAL_OFF_SECOND#");
  else if (VictimRank == 1)
    Narrate(false, -1, "NARRATION_POINTSSTEAL_LEADER#");
  else if (VictimRank == LastPlaceRank)
    Narrate(false, -1, "NARRATION_POINTSSTEAL_LASTPLACE#");
}

void tQuizSound::PlayPostRoundNarration() {
  if (m_bDoneEndOfRoundNarration) return;
  // Set before anything is chosen, so a round end that finds nothing to say still counts as done
  // until the next reset.
  m_bDoneEndOfRoundNarration = true;
  tSoundManager::GetMusicManager()->PlayRandomJingle(true, true);
  const int32_t Count = NumTeams();
  if (Count == 1) {
    if (!m_pQuizEngine) return;
    tQuiz* pQuiz = m_pQuizEngine->GetQuiz();
    tMiniRound* pMiniRound = pQuiz ? pQuiz->GetCurrentMiniRound() : nullptr;
    const int32_t Team = TeamAt(0);
    // The jingle has already been started; only the spoken verdict is left out.
    if (!pMiniRound || Team < 0) return;
#if ORBIAN_RELEASE_BUILD
    const int32_t Full = pMiniRound->GetNumQuestions() * 100;
    const int32_t Score = Signed(m_pQuizEngine->GetRoundStats(static_cast<uint32_t>(Team))->m_Score);
#else
    const int32_t Full = pMiniRound->GetMaxQuestions() * pMiniRound->GetNumQuestions() * 100;
    const int32_t Score = Signed(m_pQuizEngine->GetScoreThisRound(static_cast<uint32_t>(Team)));
#endif
    // The score is judged against 100 points a question. With Full at 1000 a quarter is 250: up to
    // 250, negative scores included, draws from the first group of verdicts, up to 500 from the
    // second, and anything above from the third.
    const int32_t Quarter = Full / 4;
    if (Score <= Quarter) {
      static const int32_t s_Low[] = {1, 5, 7};
      Narrate(false, -1, "NARRATION_RESULT_%d#", s_Low[QFAlgebra_Rnd(3)]);
    } else if (Score <= 2 * Quarter) {
      Narrate(false, -1, "NARRATION_RESULT_%d#", QFAlgebra_Rnd(2) != 0 ? 3 : 2);
    } else {
      Narrate(false, -1, "NARRATION_RESULT_%d#", QFAlgebra_Rnd(2) != 0 ? 4 : 6);
    }
    return;
  }
  if (Count < 2) return;
  const tStandings Standings = GetStandings();
  // Goes first so that the news of a new leader is handed over before the remark on the leading,
  // lagging or tied teams.
  PlayPostRoundOverallNarration();
  const bool bOneLeader = Standings.m_NumHighest == 1;
#if ORBIAN_RELEASE_BUILD
  ++m_nRounds;
  // Round numbers start at 1 and the array at 0, hence Round - 1. Without an engine Round is 0 and
  // nothing is stored. A tie stores -1, so that round counts for nobody.
  const int32_t Round = m_pQuizEngine ? m_pQuizEngine->GetCurrentRoundNumber() : 0;
  if (Round >= 1 && Round <= NUM_ROUND_WINNERS)
    m_sRoundWinnersParticpTeamIndex[Round - 1] = bOneLeader ? Standings.m_LeaderPosition : -1;
  // A tie takes the leader branch without a draw, as that branch holds the tie line. A sole leader
  // shares the attention with the last team by a coin.
  const bool bLeaderLine = !bOneLeader || QFAlgebra_Rnd(2) != 0;
#else
  // The last team is mentioned only when it is alone at the bottom, so nobody is singled out from
  // a shared last place.
  const bool bLeaderLine = !bOneLeader || Standings.m_NumLowest != 1 || QFAlgebra_Rnd(2) != 0;
#endif
  if (!bLeaderLine) {
    if (const char* pColour = TeamColour(Standings.m_Lagger))
      Narrate(false, -1, QFAlgebra_Rnd(2) != 0 ? "NARRATION_RESULT_LOSE_%s#" : "NARRATION_OVERALL_LAGGING_%s#",
              pColour);
    return;
  }
  // Reached for a shared top, and also when no team stands above 0, since m_NumHighest is then 0
  // and not 1.
  if (!bOneLeader) {
    Narrate(false, -1, "NARRATION_ROUND_TIE#");
    return;
  }
  const char* pColour = TeamColour(Standings.m_Leader);
  if (!pColour) return;
#if ORBIAN_RELEASE_BUILD
  // Counts the rounds this team ended as sole leader. The current round was stored just above, so
  // more than 1 means that it has led after an earlier round too.
  int32_t RoundsLed = 0;
  for (int32_t Winner : m_sRoundWinnersParticpTeamIndex)
    if (Winner == Standings.m_LeaderPosition) ++RoundsLed;
  const bool bCongratulate = QFAlgebra_Rnd(2) != 0 && RoundsLed > 1;
#else
  const bool bCongratulate = QFAlgebra_Rnd(2) != 0;
#endif
  Narrate(false, -1, bCongratulate ? "NARRATION_RESULT_CONGRAT_%s#" : "NARRATION_OVERALL_LEADING_%s#", pColour);
}

void tQuizSound::PlayPostRoundOverallNarration() {
  const tStandings Standings = GetStandings();
  // The first sole leader is remembered without a word, because nobody was overtaken; after a tie
  // the memory stays empty and the next round tries again. Later a different leader is announced
  // and remembered, while a round with nobody above 0 changes nothing.
  if (m_sWinnerLastRound < 0) {
    if (Standings.m_NumHighest == 1) m_sWinnerLastRound = Standings.m_Leader;
  } else if (Standings.m_Leader >= 0 && Standings.m_Leader != m_sWinnerLastRound) {
    Narrate(false, -1, "NARRATION_OVERALL_NEW_LEADER#");
    m_sWinnerLastRound = Standings.m_Leader;
  }
}

void tQuizSound::PlayEndOfQuizNarration() {
  // The flag is shared with the post-round narration, so this stays silent if that has run since
  // the last reset.
  if (m_bDoneEndOfRoundNarration) return;
  m_bDoneEndOfRoundNarration = true;
  if (IsQuizMode()) tSoundManager::GetMusicManager()->PlayRandomJingle(true, false);
  const int32_t Count = NumTeams();
  if (Count == 1) {
    Narrate(false, -1, "NARRATION_RESULT_SINGLE_PLAYER#");
    return;
  }
  const tStandings Standings = GetStandings();
  // Nobody stands above 0, so there is no winner to name.
  if (Standings.m_NumHighest == 0) return;
#if ORBIAN_RELEASE_BUILD
  if (Standings.m_NumHighest > 1) {
    Narrate(false, -1, "NARRATION_RESULT_TIE#");
    return;
  }
#endif
  if (const char* pColour = TeamColour(Standings.m_Leader)) Narrate(false, -1, "NARRATION_ENDOFGAME_WIN_%s#", pColour);
}

// ---------------------------------------------------------------------------
// Interface sounds
// ---------------------------------------------------------------------------
void tQuizSound::PlaySelectedAnswer(int32_t AnswerNum, int32_t TeamIndex, bool bMultiSel) {
  // Two kinds of feedback: questions with several selections play a sound of their own for each
  // team and answer, the others make the team's mascot croak.
  if (bMultiSel) {
    if (AnswerNum < 1 || AnswerNum > 4) {
      QFFAIL("SOUND ERROR: AnswerNum is invalid!");
      return;
    }
    if (!IsTeamIndex(TeamIndex)) return;
    char Name[CUE_SIZE];
    // Answers already count from 1, team indices from 0, hence the + 1 on the team alone: team 0
    // choosing answer 3 plays "UI_GENERIC_MULTISELECT_1_3".
    std::snprintf(Name, sizeof(Name), "UI_GENERIC_MULTISELECT_%d_%d", TeamIndex + 1, AnswerNum);
    if (tSoundManager* pSM = tSoundManager::Get()) pSM->PlaySound(Name, false, false);
    return;
  }
  if (!IsTeamIndex(TeamIndex)) return;
  tMascot* pMascot = tScreenScoreWidget::GetQuizMascot(static_cast<uint32_t>(TeamIndex));
  tMascotSound* pSound = pMascot ? pMascot->GetMascotSound() : nullptr;
  // A team without a mascot, or a mascot without a sound object, makes no noise.
  if (!pSound) return;
  qfvector Position = pMascot->GetCurrentLocation();
  pSound->TriggerCroak(&Position);
}

void tQuizSound::PlayAnimationAudio(tQuestionType::tAnimationMode Mode, tDBQuestion::tQuestionType QuestionType) {
  // These question types get no transition sound, whatever the animation mode.
  switch (QuestionType) {
    case tDBQuestion::QUESTIONTYPE_WHATISIT:
    case tDBQuestion::QUESTIONTYPE_HOMELOCATION:
    case tDBQuestion::QUESTIONTYPE_LOST:
    case tDBQuestion::QUESTIONTYPE_ANIMALTRACKER:
    case tDBQuestion::QUESTIONTYPE_HIGHERORLOWER:
    case tDBQuestion::QUESTIONTYPE_MEMORYTEST:
    case tDBQuestion::QUESTIONTYPE_ANIMALCLASSES:
    case tDBQuestion::QUESTIONTYPE_GEOCHALLENGE:
    case tDBQuestion::QUESTIONTYPE_ANAGRAM: return;
    default: break;
  }
  // Stays null for modes that are neither a switch on nor a switch off, and then nothing is
  // played. Main and inter animations share the same pair of sounds.
  const char* pName = nullptr;
  if (Mode == tQuestionType::QA_TYPE_MAIN_ON || Mode == tQuestionType::QA_TYPE_INTER_ON)
    pName = "UI_GENERIC_TRANSITIONWIND_RTOC#";
  else if (Mode == tQuestionType::QA_TYPE_MAIN_OFF || Mode == tQuestionType::QA_TYPE_INTER_OFF)
    pName = "UI_GENERIC_TRANSITIONWIND_CTOL#";
  if (!pName) return;
  if (tSoundManager* pSM = tSoundManager::Get()) pSM->PlaySound(pName, false, false);
}
