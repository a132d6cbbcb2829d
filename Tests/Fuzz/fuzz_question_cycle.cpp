// The question classes over arbitrary content: the bytes read as content
// package 1 (as fuzz_content_package reads them), then every content question
// that the quiz's factory gives a class to, in package order, played through
// QuestionCycle in a quiz of up to 40 of them, once in a points-for-all round
// and once in a question-reveal round: loaded, set up, opened, then frames of
// presses 0 to 5 from teams -1 to 4 and screen events with select parameters
// -1 to 40 and kinds 0 to 3 drawn from a generator seeded by the input,
// the movie control's state scripted (for some questions it never changes),
// highlighted, closed and released.  Nothing may crash or read out of bounds.
// Besides the disc's packages, the corpus seed memory_sizemeup.dat holds
// memory and observation questions (a clip, the same clip again, a picture
// of size 0, a picture name without the "images" start, a picture without
// video, a narration that does not exist) and a size-me-up question whose
// orders are 0, 0, 7 and -1.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "DB/DBPackage.h"
#include "MenuLib/MenuLib.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "MenuLib/MLVideo.h"
#include "QFScreen/QFScreen.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Session/GameSession.h"
#include "Support/FakeClock.h"
#include "Support/FreshContent.h"
#include "Support/FuzzDraws.h"
#include "Support/FuzzFileLayer.h"
#include "Support/QuestionCycle.h"
#include "Support/QuizEngineTestAccess.h"
#include "XQMem/XQMem.h"

namespace {
constexpr int32_t MAX_QUESTIONS = 40;
constexpr int32_t FRAMES_PER_QUESTION = 24;

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-question-cycle"};
  tFixture() { FuzzFileLayer_Start(m_Root); }
};

typedef FuzzDraws tDraws;

// What the question screen's movie control may report.
constexpr int32_t VIDEO_STATES[8] = {STATE_WAITING, STATE_BUFFERING, STATE_READY,       STATE_PLAYING,
                                     STATE_PAUSED,  STATE_FAIL,      STATE_PLAYREPEATED, 0x7FFFFFFF};
void SetVideoState(int32_t State) {
  tScreenQuestionTypeOne::InitialisePreLoad();
  if (tScreenQuestionTypeOne::tScreenQuestionDS* pDS = tScreenQuestionTypeOne::GetDataSource())
    pDS->SetInteger(static_cast<int32_t>(tScreenQuestionTypeOne::ID_VIST), State);
}

constexpr uint32_t PRESS[6] = {0, tQFInput::ACTION_DOWN, tQFInput::ACTION_RIGHT, tQFInput::ACTION_LEFT,
                               tQFInput::ACTION_UP, tQFInput::ACTION_BUTTON1};

void PlayRound(tQuiz::tQuizRoundMode Mode, tDraws& rDraws, FakeClock& rClock) {
  tDBPackage& DB = tDBPackage::Get();
  tQuiz* pQuiz = new (XQMEM_NORMAL, __LINE__, "fuzz_question_cycle.cpp") tQuiz();
  if (!pQuiz) return;
  pQuiz->CreateRounds(1);
  pQuiz->SetRoundMode(Mode);
  tMiniRound* pRound = pQuiz->GetMiniRound(0);
  pRound->InitialiseMiniRound(MAX_QUESTIONS);
  int32_t Count = 0;
  for (int32_t i = 0; i < DB.GetQuestionCount() && Count < MAX_QUESTIONS; ++i) {
    const tDBQuestion* pDBQuestion = DB.GetQuestionByIndex(i);
    tQuestionType* pQuestion = pDBQuestion ? tQuiz::GenerateQuestionType(pDBQuestion->GetQuestionType()) : nullptr;
    if (!pQuestion) continue;
    pQuestion->Initialise(pDBQuestion);
    pRound->AddQuestion(pQuestion);
    ++Count;
  }
  pQuiz->Start();
  tQuizEngineTestAccess::SetQuiz(pQuiz, true);
  tQuizEngineTestAccess::SetQuizMode(true);

  tDBQuestion::tQuestionType PrevType = tDBQuestion::QUESTIONTYPE_COUNT;
  for (tQuestionType* pQuestion = pQuiz->GetCurrentQuestion(); pQuestion; pQuestion = pQuiz->MoveToNextQuestion()) {
    QuestionCycle Cycle(pQuestion, &rClock);
    Cycle.Load(2);
    Cycle.Setup();
    const bool bMain = pQuestion->GetQuestionType() != PrevType;
    PrevType = pQuestion->GetQuestionType();
    std::vector<QuestionCycle::tEvent> Events;
    for (uint32_t n = rDraws.Next(3); n > 0; --n)
      Events.push_back({static_cast<int32_t>(rDraws.Next(42)) - 1, static_cast<int32_t>(rDraws.Next(4))});
    // One question in four keeps a movie control that never reports.
    const bool bSilentVideo = rDraws.Next(4) == 0;
    SetVideoState(STATE_WAITING);
    Cycle.Open(bMain, Events);
    for (int32_t Frame = 0; Frame < FRAMES_PER_QUESTION; ++Frame) {
      if (!bSilentVideo && rDraws.Next(3) == 0) SetVideoState(VIDEO_STATES[rDraws.Next(8)]);
      switch (rDraws.Next(4)) {
        case 0:
          Cycle.Press(static_cast<int32_t>(rDraws.Next(4)), PRESS[rDraws.Next(6)]);
          break;
        case 1:
          pQuestion->SelectAnswer(static_cast<int32_t>(rDraws.Next(6)), static_cast<int32_t>(rDraws.Next(6)) - 1);
          break;
        case 2:
          Cycle.Event(rDraws.Next(2) ? -1 : static_cast<int32_t>(rDraws.Next(8)), static_cast<int32_t>(rDraws.Next(42)) - 1,
                      static_cast<int32_t>(rDraws.Next(4)));
          break;
        default:
          Cycle.Frame(static_cast<int64_t>(rDraws.Next(5000)));
          break;
      }
    }
    pQuestion->SetQuestionComplete(true);
    Cycle.Highlight();
    char Path[tQuestionType::TRANSITION_PATH_SIZE] = "";
    pQuestion->GetTransitionAssetPath(Path);
    pQuestion->GetCorrectAnswerNum();
    tQuestionType* pNext = pQuiz->GetNextQuestion();
    Cycle.Close(!pNext || pNext->GetQuestionType() != pQuestion->GetQuestionType(), Events);
    Cycle.Release();
  }
  tQuizEngineTestAccess::Reset();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 20)) return 0;
  if (!FreshContent_Load(pData, Size)) return 0;
  FakeClock Clock;
  FPS = (Size & 1) ? 50.0f : 60.0f;
  QFAlgebra_SetRand(static_cast<uint32_t>(Size));
  tDraws Draws{static_cast<uint32_t>(Size) * 2654435761u + 1u};
  for (size_t i = 0; i < Size && i < 64; ++i) Draws.m_State = Draws.m_State * 31u + pData[i] + 1u;
  if (Draws.m_State == 0) Draws.m_State = 1;

  tQuizEngineTestAccess::Reset();
  tQuizEngine::ResetQuestionStatics();
  tGameSession* pSession = tGameSession::Get();
  pSession->InitSession();
  for (int32_t Team = 0; Team < 4; ++Team) {
    const int32_t Slot = pSession->AddParticipant(Team);
    if (Slot >= 0) pSession->GetTeam(Team)->AddMember(pSession->GetParticipant(Slot));
    tMenuLib::Get()->SetCurrentUser(Team, Team);
  }
  PlayRound(tQuiz::ROUND_MODE_POINTS_FOR_ALL, Draws, Clock);
  PlayRound(tQuiz::ROUND_MODE_QUESTION_REVEAL, Draws, Clock);
  for (int32_t User = 0; User < 4; ++User) tMenuLib::Get()->SetReleasedButtons(User, 0);
  tQuizEngine::ResetQuestionStatics();
  FreshContent_Reset();
  return 0;
}
