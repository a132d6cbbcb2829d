#include "Support/Fakes/FakeQuizNeighbours.h"

#include "Audio/MascotSound.h"
#include "Mascot/Mascot.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"

namespace {
struct tTeamAnswer {
  int32_t m_Answer = -1;
  bool m_bCorrect = false;
  uint32_t m_Points = 0;
};
struct tState {
  bool m_bRunning = false;
  bool m_bQuizMode = false;
  bool m_bQuestion = true;
  int32_t m_RoundMode = 0;
  int32_t m_Round = 0;
  tDBQuestion::tQuestionType m_Type = tDBQuestion::QUESTIONTYPE_STANDARD;
  int32_t m_NumQuestions = 0;
  int32_t m_MaxQuestions = 0;
  tTeamAnswer m_Answers[4];
  tPlayerStats m_Stats[4];
};
tState& State() {
  static tState* s_pState = new tState();
  return *s_pState;
}
bool IsTeam(int32_t Team) { return Team >= 0 && Team < 4; }

tQuizEngine s_Engine;
tQuiz s_Quiz;
tMiniRound s_MiniRound;
tQuestionType s_Question;
tMascot s_Mascots[4];
tMascotSound& MascotSound(int32_t Team) {
  static tMascotSound* s_pSounds = new tMascotSound[4];
  return s_pSounds[Team];
}
}  // namespace

void FakeQuiz_Reset() {
  State() = tState();
  // The mascots' croaks of an earlier test are gone with its sound manager.
  for (int32_t Team = 0; Team < 4; ++Team) MascotSound(Team) = tMascotSound();
}

void FakeQuiz_Start(int32_t RoundMode) {
  FakeQuiz_Reset();
  tState& r = State();
  r.m_bRunning = true;
  r.m_bQuizMode = true;
  r.m_RoundMode = RoundMode;
  r.m_Round = 1;
  r.m_NumQuestions = r.m_MaxQuestions = 10;
}

void FakeQuiz_SetQuizMode(bool bQuizMode) { State().m_bQuizMode = bQuizMode; }
void FakeQuiz_SetRoundMode(int32_t RoundMode) { State().m_RoundMode = RoundMode; }
void FakeQuiz_SetRound(int32_t Round) { State().m_Round = Round; }
void FakeQuiz_SetQuestionType(tDBQuestion::tQuestionType Type) { State().m_Type = Type; }
void FakeQuiz_RemoveQuestion() { State().m_bQuestion = false; }
void FakeQuiz_SetMiniRound(int32_t NumQuestions, int32_t MaxQuestions) {
  State().m_NumQuestions = NumQuestions;
  State().m_MaxQuestions = MaxQuestions;
}
void FakeQuiz_SetAnswer(int32_t Team, int32_t AnswerIndex, bool bCorrect) {
  State().m_Answers[Team].m_Answer = AnswerIndex;
  State().m_Answers[Team].m_bCorrect = bCorrect;
}
void FakeQuiz_SetPoints(int32_t Team, uint32_t Points) { State().m_Answers[Team].m_Points = Points; }
tPlayerStats& FakeQuiz_Stats(int32_t Team) { return State().m_Stats[Team]; }
tQuizEngine* FakeQuiz_Engine() { return &s_Engine; }

tMascot* FakeMascot_Get(int32_t Team) { return IsTeam(Team) ? &s_Mascots[Team] : nullptr; }
tMascotSound* FakeMascot_Sound(int32_t Team) {
  if (!IsTeam(Team)) return nullptr;
  MascotSound(Team).SetOwner(Team);
  return &MascotSound(Team);
}

// --- The quiz engine ---
bool tQuizEngine::isQuizMode() { return State().m_bQuizMode; }
bool tQuizEngine::isQuizRunning() { return State().m_bRunning; }
int32_t tQuizEngine::GetCurrentRoundNumber() { return State().m_Round; }
tQuiz* tQuizEngine::GetQuiz() { return State().m_bRunning ? &s_Quiz : nullptr; }
tPlayerStats* tQuizEngine::GetRoundStats(uint32_t Team) {
  static tPlayerStats s_Spare;
  if (Team >= 4) {
    s_Spare = tPlayerStats();
    return &s_Spare;
  }
  return &State().m_Stats[Team];
}
uint32_t tQuizEngine::GetScoreThisRound(uint32_t Team) { return GetRoundStats(Team)->m_Score; }
uint32_t tQuizEngine::GetPlayerScoreThisQuestion(uint32_t Team) {
  return Team < 4 ? State().m_Answers[Team].m_Points : 0;
}

// --- The quiz ---
int32_t tMiniRound::GetNumQuestions() { return State().m_NumQuestions; }
int32_t tMiniRound::GetMaxQuestions() { return State().m_MaxQuestions; }
tQuestionType* tMiniRound::GetCurrentQuestion() { return State().m_bQuestion ? &s_Question : nullptr; }
tQuiz::tQuizRoundMode tQuiz::GetRoundMode() { return static_cast<tQuizRoundMode>(State().m_RoundMode); }
tMiniRound* tQuiz::GetCurrentMiniRound() { return &s_MiniRound; }
tQuestionType* tQuiz::GetCurrentQuestion() { return s_MiniRound.GetCurrentQuestion(); }

// --- The question ---
tDBQuestion::tQuestionType tQuestionType::GetQuestionType() { return State().m_Type; }
int32_t tQuestionType::GetChosenAnswerIndex(int32_t Team) { return IsTeam(Team) ? State().m_Answers[Team].m_Answer : -1; }
bool tQuestionType::GetAnsweredCorrect(int32_t Team) { return IsTeam(Team) && State().m_Answers[Team].m_bCorrect; }

// --- The mascot ---
qfvector tMascot::GetCurrentLocation() { return qfvector(1.0f, 2.0f, 3.0f); }
tMascotSound* tMascot::GetMascotSound() {
  for (int32_t Team = 0; Team < 4; ++Team)
    if (this == &s_Mascots[Team]) return FakeMascot_Sound(Team);
  return nullptr;
}
