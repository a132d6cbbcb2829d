/*
 * Steps a question object through its phases by forwarding to it, moving the optional fake clock
 * before each update. Open and Close start an animation and leave the waiting to Animate, while
 * Press runs one Frame with buttons set. The static readers share no state with the cycle: they go
 * to the question screen's data source through DS.
 */
#include "Support/QuestionCycle.h"

#include "MenuLib/MenuLib.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Support/FakeClock.h"

namespace {
typedef tQuestionType tQT;
tScreenQuestionTypeOne::tScreenQuestionDS* DS() {
  // Runs before each lookup, so a reader needs no earlier set-up call from the test.
  tScreenQuestionTypeOne::InitialisePreLoad();
  return tScreenQuestionTypeOne::GetDataSource();
}
int32_t Id(uint32_t ID) { return static_cast<int32_t>(ID); }
}  // namespace

QuestionCycle::QuestionCycle(tQuestionType* pQuestion, FakeClock* pClock) : m_pQuestion(pQuestion), m_pClock(pClock) {}

void QuestionCycle::Initialise(const tDBQuestion* pQuestion) { m_pQuestion->Initialise(pQuestion); }

bool QuestionCycle::Load(int32_t MaxPolls) {
  m_pQuestion->LoadData();
  // Polls back to back without moving the clock; with MaxPolls at 0 the answer is false although
  // LoadData has been called.
  for (int32_t i = 0; i < MaxPolls; ++i)
    if (m_pQuestion->IsLoadComplete()) return true;
  return false;
}

void QuestionCycle::Setup() { m_pQuestion->Setup(); }

int32_t QuestionCycle::Open(bool bMain, const std::vector<tEvent>& Events) {
  m_pQuestion->PlayAnimation(bMain ? tQT::QA_TYPE_MAIN_ON : tQT::QA_TYPE_INTER_ON);
  return Animate(Events);
}

int32_t QuestionCycle::Close(bool bMain, const std::vector<tEvent>& Events) {
  m_pQuestion->PlayAnimation(bMain ? tQT::QA_TYPE_MAIN_OFF : tQT::QA_TYPE_INTER_OFF);
  return Animate(Events);
}

int32_t QuestionCycle::Animate(const std::vector<tEvent>& Events) {
  for (int32_t Frame = 0; Frame < MAX_ANIMATION_FRAMES; ++Frame) {
    if (m_pClock) m_pClock->AdvanceMilliseconds(FRAME_MS);
    // The count leaves out the update that answered false: if the third update ends the animation,
    // the result is 2, the events went out twice and the clock moved 48 ms.
    if (!m_pQuestion->UpdateWhileAnimating()) return Frame;
    for (const tEvent& rEvent : Events) Event(-1, rEvent.m_SelectParam, rEvent.m_Kind);
  }
  // Reached after 600 updates, 9600 ms of fake time, so an animation that never ends cannot hang
  // the test.
  return -1;
}

void QuestionCycle::Frame(int64_t Ms) {
  if (m_pClock) m_pClock->AdvanceMilliseconds(Ms);
  m_pQuestion->UpdateWhileAnimating();
  m_pQuestion->RunLogic();
  Event(127, 0, 0);
}

void QuestionCycle::Frames(int32_t n, int64_t Ms) {
  for (int32_t i = 0; i < n; ++i) Frame(Ms);
}

void QuestionCycle::Press(int32_t User, uint32_t Mask) {
  // The mask must be set before Frame, whose RunLogic call runs with it in place, and cleared
  // after so that the next frame does not see the same release again.
  tMenuLib::Get()->SetReleasedButtons(User, Mask);
  Frame();
  tMenuLib::Get()->SetReleasedButtons(User, 0);
}

void QuestionCycle::Event(int32_t EventID, int32_t SelectParam, int32_t Kind) {
  m_pQuestion->TriggerQuestionAnim(EventID, SelectParam, Kind);
}

void QuestionCycle::Highlight() {
  if (tQuizEngine::Instance()->isQuizMode())
    m_pQuestion->HighlightCorrectAnswers();
  else
    m_pQuestion->HighlightSelectedAnswers();
}

void QuestionCycle::Release() { m_pQuestion->Release(); }

std::string QuestionCycle::Text(uint32_t ID) {
  const char* pText = DS()->GetString(Id(ID));
  // A std::string must not be built from a null pointer, so a missing text reads as empty.
  return pText ? pText : "";
}

std::string QuestionCycle::Text(uint32_t ID, int32_t Index) {
  tScreenQuestionTypeOne::tScreenQuestionDS* pDS = DS();
  const tQFVars::tVar* pVar = pDS->FindVar(Id(ID));
  const char* pText = pVar ? pVar->GetString(pDS->GetValues(), Index) : nullptr;
  return pText ? pText : "";
}

int32_t QuestionCycle::Int(uint32_t ID) { return DS()->GetInteger(Id(ID)); }
int32_t QuestionCycle::Int(uint32_t ID, int32_t Index) { return DS()->GetInteger(Id(ID), Index); }

tQF2DBox QuestionCycle::Box(uint32_t ID) {
  // Zeroed first, so an unknown variable or one without a box gives an all-zero box.
  tQF2DBox Box{};
  tScreenQuestionTypeOne::tScreenQuestionDS* pDS = DS();
  if (tQFVars::tVar* pVar = pDS->FindVar(Id(ID)))
    if (const tQF2DBox* pBox = pVar->GetQF2DBox(pDS->GetValues())) Box = *pBox;
  return Box;
}
