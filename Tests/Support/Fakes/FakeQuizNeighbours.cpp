#include "Support/Fakes/FakeQuizNeighbours.h"

#include "Audio/MascotSound.h"
#include "Audio/QuizSound.h"
#include "Mascot/Mascot.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Session/GameSession.h"
#include "Support/QuizEngineTestAccess.h"
#include "Support/DBQuestionTestAccess.h"
#include "XQMem/XQMem.h"

namespace {
struct tFakeState {
  bool m_bAnimating = false;
  std::vector<std::string> m_ScreenCalls;
};
tFakeState& State() {
  static tFakeState* s_pState = new tFakeState();
  return *s_pState;
}
// The session's teams: team i has input user i as its one member.
void SetTeams(int32_t NumTeams) {
  tGameSession* pSession = tGameSession::Get();
  pSession->InitSession();
  for (int32_t Team = 0; Team < NumTeams && Team < 4; ++Team) {
    const int32_t Slot = pSession->AddParticipant(Team);
    if (Slot >= 0) pSession->GetTeam(Team)->AddMember(pSession->GetParticipant(Slot));
  }
}
bool IsTeam(int32_t Team) { return Team >= 0 && Team < 4; }

// A question whose answers the test writes.
class tFakeQuestion : public tQuestionType {
 public:
  void LoadData() override {}
  void Setup() override {}
  void RunLogic() override {}
  void SetAnswer(int32_t Team, int32_t AnswerIndex, bool bCorrect) {
    m_ChosenAnswerIndex[Team] = AnswerIndex;
    m_AnsweredCorrect[Team] = bCorrect;
  }
};

constexpr int32_t NUM_QUESTIONS = 10;

tDBQuestion& Question() {
  static tDBQuestion* s_pQuestion = new tDBQuestion();
  return *s_pQuestion;
}
// Made once and kept: its questions are claimed again at each start.
tQuiz& Quiz() {
  static tQuiz* s_pQuiz = new tQuiz();
  return *s_pQuiz;
}

// The real mascot, never initialised: inert, with its own croaks.
tMascot& Mascot(int32_t Team) {
  static tMascot* s_pMascots = new tMascot[4];
  return s_pMascots[Team];
}
tMascotSound& MascotSound(int32_t Team) { return *Mascot(Team).GetMascotSound(); }

void RecordScreen(const std::string& Call) { State().m_ScreenCalls.push_back(Call); }
}  // namespace

void FakeQuiz_Reset() {
  State() = tFakeState();
  tQuizEngineTestAccess::Reset();
  SetTeams(1);
  Quiz().Release();
  // The mascots' croaks of an earlier test are gone with its sound manager.
  for (int32_t Team = 0; Team < 4; ++Team) MascotSound(Team) = tMascotSound();
}

void FakeQuiz_Start(int32_t RoundMode) {
  FakeQuiz_Reset();
  tFakeState& r = State();
  tQuizEngineTestAccess::SetQuizMode(true);
  tQuizEngineTestAccess::SetRound(1);
  tQuizEngineTestAccess::SetQuiz(&Quiz(), false);
  tQuizEngineTestAccess::PutInState(tRunQuestion::Instance());
  tDBQuestionTestAccess::Set(Question(), tDBQuestion::QUESTIONTYPE_STANDARD, 1);
  tQuiz& rQuiz = Quiz();
  rQuiz.CreateRounds(1);
  rQuiz.SetRoundMode(static_cast<tQuiz::tQuizRoundMode>(RoundMode));
  tMiniRound* pRound = rQuiz.GetCurrentMiniRound();
  pRound->InitialiseMiniRound(NUM_QUESTIONS);
  for (int32_t i = 0; i < NUM_QUESTIONS; ++i) {
    tFakeQuestion* pQuestion = new (XQMEM_NORMAL, __LINE__, "FakeQuizNeighbours.cpp") tFakeQuestion();
    pQuestion->Initialise(&Question());
    pRound->AddQuestion(pQuestion);
  }
  rQuiz.Start();
  r.m_ScreenCalls.clear();
}

void FakeQuiz_SetQuizMode(bool bQuizMode) { tQuizEngineTestAccess::SetQuizMode(bQuizMode); }
void FakeQuiz_SetRoundMode(int32_t RoundMode) { Quiz().SetRoundMode(static_cast<tQuiz::tQuizRoundMode>(RoundMode)); }
void FakeQuiz_SetRound(int32_t Round) { tQuizEngineTestAccess::SetRound(Round); }
void FakeQuiz_SetNumTeams(int32_t NumTeams) { SetTeams(NumTeams); }
void FakeQuiz_SetQuestionType(tDBQuestion::tQuestionType Type) { tDBQuestionTestAccess::SetType(Question(), Type); }
void FakeQuiz_SetAnswer(int32_t Team, int32_t AnswerIndex, bool bCorrect) {
  if (tQuestionType* pQuestion = Quiz().GetCurrentQuestion())
    static_cast<tFakeQuestion*>(pQuestion)->SetAnswer(Team, AnswerIndex, bCorrect);
}
void FakeQuiz_SetPoints(int32_t Team, uint32_t Points) { tQuizEngineTestAccess::SetPoints(Team, Points); }
tPlayerStats& FakeQuiz_Stats(int32_t Team) { return *tQuizEngine::Instance()->GetRoundStats(static_cast<uint32_t>(Team)); }
tQuizEngine* FakeQuiz_Engine() { return tQuizEngine::Instance(); }

std::vector<std::string> FakeQuestionScreen_Calls() { return State().m_ScreenCalls; }
void FakeQuestionScreen_SetAnimating(bool bAnimating) { State().m_bAnimating = bAnimating; }

tMascot* FakeMascot_Get(int32_t Team) { return IsTeam(Team) ? &Mascot(Team) : nullptr; }
tMascotSound* FakeMascot_Sound(int32_t Team) {
  if (!IsTeam(Team)) return nullptr;
  MascotSound(Team).SetOwner(Team);
  return &MascotSound(Team);
}

// --- The question screen ---
bool tScreenQuestionTypeOne::GetAnswersAnimating() { return State().m_bAnimating; }
void tScreenQuestionTypeOne::SetAnswerHighlighted(int32_t Button, bool bValue, tHighLight_Type Type) {
  RecordScreen("SetAnswerHighlighted " + std::to_string(Button) + " " + std::to_string(bValue) + " " +
               std::to_string(Type));
}
void tScreenQuestionTypeOne::SetAnswerDisabled(int32_t Button, bool bValue) {
  RecordScreen("SetAnswerDisabled " + std::to_string(Button) + " " + std::to_string(bValue));
}
void tScreenQuestionTypeOne::SetAnswerImage(int32_t Answer, const char* pPath) {
  RecordScreen("SetAnswerImage " + std::to_string(Answer) + " " + (pPath ? pPath : ""));
}
void tScreenQuestionTypeOne::SetAnswerString(int32_t Answer, const char* pText) {
  RecordScreen("SetAnswerString " + std::to_string(Answer) + " " + (pText ? pText : ""));
}
void tScreenQuestionTypeOne::SetQuestionString(const char* pText) {
  RecordScreen(std::string("SetQuestionString ") + (pText ? pText : ""));
}
void tScreenQuestionTypeOne::SetQuizScoringMode(int32_t Mode) { RecordScreen("SetQuizScoringMode " + std::to_string(Mode)); }

// What the quiz engine sets and the tests do not read: nothing is kept.
tScreenQuestionTypeOne::tQuitFunc tScreenQuestionTypeOne::GetQuizQuitFunc() { return nullptr; }
void tScreenQuestionTypeOne::SetAnswerVisible(int32_t, bool) {}
void tScreenQuestionTypeOne::ResetAllAnswerImages() {}
void tScreenQuestionTypeOne::SetQuestionVisible(bool) {}
void tScreenQuestionTypeOne::SetQuestionFadeOut(bool) {}
void tScreenQuestionTypeOne::SetQuizInfoTextVisible(bool) {}
void tScreenQuestionTypeOne::SetQuizInfoText(const char*) {}
void tScreenQuestionTypeOne::SetRoundNumber(int32_t) {}
void tScreenQuestionTypeOne::SetReasonText(const char*) {}
void tScreenQuestionTypeOne::SetEndOfQuiz(bool) {}
void tScreenQuestionTypeOne::SetBigButtonController(bool) {}
void tScreenQuestionTypeOne::ResetAnimationStates() {}
void tScreenQuestionTypeOne::ResetImageState() {}
void tScreenQuestionTypeOne::ResetDataSource() {}
