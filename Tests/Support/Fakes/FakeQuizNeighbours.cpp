/*
 * Sets up a quiz on the real engine, session and question screen, with questions of a recording
 * subclass. FakeQuiz_Start first resets the scene, then sets the engine's mode, round and state,
 * fills one mini-round with questions that share one database question, and starts the quiz. The
 * setters then change the current question, the engine or the session, while calls made on the
 * questions land in two lists that tests read as copies. The quiz, the database question, the
 * mascots and the lists are made on first use and never deleted, so successive tests share them
 * and rely on FakeQuiz_Reset.
 */
#include "Support/Fakes/FakeQuizNeighbours.h"

#include "Audio/MascotSound.h"
#include "Audio/QuizSound.h"
#include "Mascot/Mascot.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Session/GameSession.h"
#include "Support/QuizEngineTestAccess.h"
#include "Support/DBQuestionTestAccess.h"
#include "MenuLib/MLBaseControl.h"
#include "XQMem/XQMem.h"

namespace {
// The placeholder control at the answer button's path, once made.
tMLBaseControl* s_pAnswerControl = nullptr;
std::vector<std::string>& AnimTriggers() {
  static std::vector<std::string>* s_pTriggers = new std::vector<std::string>();
  return *s_pTriggers;
}
std::vector<std::string>& Selections() {
  static std::vector<std::string>* s_pSelections = new std::vector<std::string>();
  return *s_pSelections;
}
// The session's teams: team i has input user i as its one member.
void SetTeams(int32_t NumTeams) {
  tGameSession* pSession = tGameSession::Get();
  pSession->InitSession();
  // A number above four is cut to four; zero or less leaves the newly initialised session with
  // nobody added.
  for (int32_t Team = 0; Team < NumTeams && Team < 4; ++Team) {
    const int32_t Slot = pSession->AddParticipant(Team);
    // A negative slot means no participant to look up, so that team goes without a member.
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
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) override {
    AnimTriggers().push_back(std::to_string(EventID) + " " + std::to_string(SelectParam) + " " +
                             std::to_string(AnimTypes));
  }
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override {
    // Recorded before the base class runs, so the line is there even if the real SelectAnswer does
    // nothing with the answer.
    Selections().push_back(std::to_string(AnswerNum) + " " + std::to_string(TeamIndex));
    tQuestionType::SelectAnswer(AnswerNum, TeamIndex);
  }
  // Writes the choice only: the team is not marked complete and the answer order stays as it was,
  // unlike in SetAnswered.
  void SetAnswer(int32_t Team, int32_t AnswerIndex, bool bCorrect) {
    m_ChosenAnswerIndex[Team] = AnswerIndex;
    m_AnsweredCorrect[Team] = bCorrect;
  }
  // Answer number 3 is stored as index 2. A team that is already complete gets its new answer but
  // keeps its place in the order, so it is not counted twice.
  void SetAnswered(int32_t Team, int32_t AnswerNum, bool bCorrect) {
    SetAnswer(Team, AnswerNum - 1, bCorrect);
    m_ChosenAnswerNum[Team] = AnswerNum;
    if (m_TeamComplete[Team] || m_CountTeamsAnswered >= MAX_TEAMS) return;
    m_TeamComplete[Team] = true;
    // The count doubles as the next free place: with two teams answered, the third goes to place 2
    // and the count becomes 3.
    m_TeamAnswerOrder[m_CountTeamsAnswered++] = Team;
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
  // The index is not checked here, so callers test IsTeam first or loop from 0 to 3.
  static tMascot* s_pMascots = new tMascot[4];
  return s_pMascots[Team];
}
tMascotSound& MascotSound(int32_t Team) { return *Mascot(Team).GetMascotSound(); }

}  // namespace

void FakeQuiz_Reset() {
  FakeQuestionScreen_SetAnimating(false);
  AnimTriggers().clear();
  Selections().clear();
  // Called for its side effect: it runs InitialisePreLoad, so the data source has been set up
  // before ResetDatastores is called.
  FakeQuestionScreen_DS();
  tScreenQuestionTypeOne::ResetDatastores();
  tQuizEngineTestAccess::Reset();
  SetTeams(1);
  // Released and not deleted, because the next FakeQuiz_Start fills the same object again.
  Quiz().Release();
  // The mascots' croaks of an earlier test are gone with its sound manager.
  for (int32_t Team = 0; Team < 4; ++Team) MascotSound(Team) = tMascotSound();
}

void FakeQuiz_Start(int32_t RoundMode) {
  FakeQuiz_Reset();
  tQuizEngineTestAccess::SetQuizMode(true);
  tQuizEngineTestAccess::SetRound(1);
  tQuizEngineTestAccess::SetQuiz(&Quiz(), false);
  tQuizEngineTestAccess::PutInState(tRunQuestion::Instance());
  tDBQuestionTestAccess::Set(Question(), tDBQuestion::QUESTIONTYPE_STANDARD, 1);
  tQuiz& rQuiz = Quiz();
  // The current mini-round is used below without a null check, so the round has to be created
  // first.
  rQuiz.CreateRounds(1);
  rQuiz.SetRoundMode(static_cast<tQuiz::tQuizRoundMode>(RoundMode));
  tMiniRound* pRound = rQuiz.GetCurrentMiniRound();
  pRound->InitialiseMiniRound(NUM_QUESTIONS);
  for (int32_t i = 0; i < NUM_QUESTIONS; ++i) {
    // The mini-round is handed each question, and nothing here deletes it.
    tFakeQuestion* pQuestion = new (XQMEM_NORMAL, __LINE__, "FakeQuizNeighbours.cpp") tFakeQuestion();
    pQuestion->Initialise(&Question());
    pRound->AddQuestion(pQuestion);
  }
  rQuiz.Start();
}

void FakeQuiz_SetQuizMode(bool bQuizMode) { tQuizEngineTestAccess::SetQuizMode(bQuizMode); }
void FakeQuiz_SetRoundMode(int32_t RoundMode) { Quiz().SetRoundMode(static_cast<tQuiz::tQuizRoundMode>(RoundMode)); }
void FakeQuiz_SetRound(int32_t Round) { tQuizEngineTestAccess::SetRound(Round); }
void FakeQuiz_SetNumTeams(int32_t NumTeams) { SetTeams(NumTeams); }
void FakeQuiz_SetQuestionType(tDBQuestion::tQuestionType Type) { tDBQuestionTestAccess::SetType(Question(), Type); }
// Does nothing without a current question. The cast holds because FakeQuiz_Start puts only
// tFakeQuestion objects in this quiz; adding another type to it would break both answer setters.
void FakeQuiz_SetAnswer(int32_t Team, int32_t AnswerIndex, bool bCorrect) {
  if (tQuestionType* pQuestion = Quiz().GetCurrentQuestion())
    static_cast<tFakeQuestion*>(pQuestion)->SetAnswer(Team, AnswerIndex, bCorrect);
}
void FakeQuiz_SetAnswered(int32_t Team, int32_t AnswerNum, bool bCorrect) {
  if (!IsTeam(Team)) return;
  if (tQuestionType* pQuestion = Quiz().GetCurrentQuestion())
    static_cast<tFakeQuestion*>(pQuestion)->SetAnswered(Team, AnswerNum, bCorrect);
}
void FakeQuiz_SetPoints(int32_t Team, uint32_t Points) { tQuizEngineTestAccess::SetPoints(Team, Points); }
// A reference into the engine's own statistics, so a test can write a field such as the streak in
// place.
tPlayerStats& FakeQuiz_Stats(int32_t Team) { return *tQuizEngine::Instance()->GetRoundStats(static_cast<uint32_t>(Team)); }
tQuizEngine* FakeQuiz_Engine() { return tQuizEngine::Instance(); }
std::vector<std::string> FakeQuiz_AnimTriggers() { return AnimTriggers(); }
std::vector<std::string> FakeQuiz_Selections() { return Selections(); }



tMascot* FakeMascot_Get(int32_t Team) { return IsTeam(Team) ? &Mascot(Team) : nullptr; }
tMascotSound* FakeMascot_Sound(int32_t Team) {
  if (!IsTeam(Team)) return nullptr;
  // FakeQuiz_Reset overwrites the sounds with default ones, so the owner is set again at each
  // request.
  MascotSound(Team).SetOwner(Team);
  return &MascotSound(Team);
}

// --- The question screen (the real one, without its screen file) ---
tScreenQuestionTypeOne::tScreenQuestionDS* FakeQuestionScreen_DS() {
  tScreenQuestionTypeOne::InitialisePreLoad();
  return tScreenQuestionTypeOne::GetDataSource();
}

void FakeQuestionScreen_SetAnimating(bool bAnimating) {
  // An empty control stands at the answer button's path; its transition is
  // what the screen reads.  The pool keeps it for the rest of the run.
  tMLBaseControl* pCtrl = tMLBaseControl::Find(tScreenQuestionTypeOne::STANDARD_ANSWER_PATH, true);
  if (!pCtrl) return;
  pCtrl->SetTransition(bAnimating ? 0 : tScreenQuestionTypeOne::TRANSITION_DONE);
  // The first call keeps its reference in s_pAnswerControl. Each later call gives back the one it
  // got from Find, so repeated resets do not pile up references.
  if (!s_pAnswerControl) {
    s_pAnswerControl = pCtrl;
  } else {
    pCtrl->DecRef();
  }
}
