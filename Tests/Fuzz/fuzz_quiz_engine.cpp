// The quiz engine under arbitrary play: the first bytes pick the quest or the
// quiz, 1 to 4 teams, the series, the round length, the difficulty and the
// seed over a small sample-shaped content package; then, for up to 20,000
// frames, each byte gives the teams' released buttons, a pause or resume, or
// a jump of the clock.  The state must always be one of the 23; when the
// input runs out every team answers each question, and the quiz must then
// come back to the idle state.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "DBPackFormat.h"
#include "MenuLib/MenuLib.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "Quiz/QuestionType.h"
#include "Quiz/QuestionsAsked.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Quiz/QuizStates.h"
#include "Quiz/StandardQuestion.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Support/FakeClock.h"
#include "Support/FreshContent.h"
#include "Support/FuzzFileLayer.h"
#include "Support/MainTestHook.h"
#include "Support/QuizEngineTestAccess.h"
#include "Util/Units.h"

namespace {
constexpr int32_t MAX_FRAMES = 20000;
// Once the input has run out every team answers each question; a whole quiz
// of four teams and the longest rounds then ends in about 31,000 frames at
// the score widgets' own pace (marking one team after the other, counting
// scores up, the end of each round's drawers and messages).
constexpr int32_t MAX_ANSWER_FRAMES = 60000;
constexpr int32_t NUM_SERIES = 5;

// Five series of one episode each (ids 100..104), twelve standard questions
// an episode, the first answer right.
std::vector<uint8_t> SamplePackage() {
  std::string Text = "package 1\nlanguage enGB\n";
  for (int32_t s = 0; s < NUM_SERIES; ++s) {
    Text += "series { series_id " + std::to_string(s + 1) + " question_ids [";
    for (int32_t q = 0; q < 12; ++q) Text += " " + std::to_string((100 + s) * 100 + q);
    Text += " ] }\n";
  }
  for (int32_t s = 0; s < NUM_SERIES; ++s) {
    const int32_t Episode = 100 + s;
    Text += "episode { episode_id " + std::to_string(Episode) + " series_id " + std::to_string(s + 1) + " dlc 0";
    for (int32_t q = 0; q < 12; ++q)
      Text += "\n  quiz_question { episode_id " + std::to_string(Episode) + " question_id " +
              std::to_string(Episode * 100 + q) + " difficulty 0 sort_order " + std::to_string(q) + " }";
    Text += " }\n";
  }
  for (int32_t s = 0; s < NUM_SERIES; ++s)
    for (int32_t q = 0; q < 12; ++q) {
      const int32_t ID = (100 + s) * 100 + q;
      Text += "question { question_id " + std::to_string(ID) + " question_string_id \"Q\" question_type 0 difficulty 0"
              " episode_id " + std::to_string(100 + s) + " parent_question_id 0 child_question_id 0";
      for (int32_t a = 0; a < 4; ++a)
        Text += "\n  answer { answer_id " + std::to_string(a + 1) + " string_id \"A\" order " + std::to_string(a) +
                " correct " + (a == 0 ? "1" : "0") + " }";
      Text += " }\n";
    }
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!DBPack_WriteText(Text, Bytes, Error)) std::abort();
  return Bytes;
}

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-quiz-engine"};
  std::vector<uint8_t> m_Package;
  tFixture() {
    FuzzFileLayer_Start(m_Root);
    m_Package = SamplePackage();
  }
};

bool IsKnownState(tState<tQuizEngine>* pState) {
  for (int32_t i = 0; i < NUM_QUIZ_STATES; ++i)
    if (QuizState_Get(i) == pState) return true;
  return false;
}

// Every team answers the current question through its direction buttons.
void AnswerAll(tQuizEngine* pEngine) {
  tQuiz* pQuiz = pEngine->GetQuiz();
  tQuestionType* pQuestion = pQuiz ? pQuiz->GetCurrentQuestion() : nullptr;
  const int32_t Slot = pQuestion ? pQuestion->GetCorrectAnswerNum() : 1;
  static constexpr uint32_t SLOT_BUTTON[5] = {tQFInput::ACTION_DOWN, tQFInput::ACTION_DOWN, tQFInput::ACTION_RIGHT,
                                              tQFInput::ACTION_LEFT, tQFInput::ACTION_UP};
  for (int32_t User = 0; User < 4; ++User)
    tMenuLib::Get()->SetReleasedButtons(User, SLOT_BUTTON[Slot >= 0 && Slot <= 4 ? Slot : 1] | tQFInput::ACTION_BUTTON1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size < 6 || Size > (1u << 16)) return 0;
  FreshContent_Reset();
  tDBPackage& DB = tDBPackage::Get();
  if (!DB.LoadFromBuffer(1, s_Fixture.m_Package.data(), static_cast<int32_t>(s_Fixture.m_Package.size()))) return 0;
  FakeClock Clock;
  Units_SetFPS((pData[4] & 0x80) ? 50.0f : 60.0f);
  QFAlgebra_SetRand(pData[5]);
  tQuestionsAsked::Instance()->ClearQuestionsAsked();
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  pSave->SetActiveProfile(0);
  pSave->GetProfile(0)->SetDifficulty(static_cast<tProfile::tQuestionDifficulty>(pData[4] % 3));

  tQuizEngineTestAccess::Reset();
  tQuizEngineTestAccess::SetMascotFile(nullptr, true);
  tQuizEngine* pEngine = tQuizEngine::Instance();
  const bool bQuest = (pData[0] & 1) != 0;
  const int32_t NumTeams = 1 + pData[1] % 4;
  tGameSession* pSession = tGameSession::Get();
  pSession->InitSession();
  for (int32_t Team = 0; Team < NumTeams; ++Team) {
    const int32_t SlotIndex = pSession->AddParticipant(Team);
    if (SlotIndex >= 0) pSession->GetTeam(Team)->AddMember(pSession->GetParticipant(SlotIndex));
    tMenuLib::Get()->SetCurrentUser(Team, Team);
  }
  if (bQuest) {
    pEngine->InitQuiz(DB.GetEpisodeByIndex(pData[2] % NUM_SERIES), true);
  } else {
    pEngine->SetSeriesIndex(pData[2] % (NUM_SERIES + 1));
    pEngine->SetRoundLength(pData[3] % 3);
    pEngine->SetDifficulty(static_cast<tProfile::tQuestionDifficulty>(pData[4] % 3));
    pEngine->InitQuiz(true);
  }

  // Input frames first (at most MAX_FRAMES), then up to MAX_ANSWER_FRAMES in
  // which every team answers and the clock runs three times faster, so
  // the quiz's timed waits pass in fewer frames.
  size_t Pos = 6;
  int32_t InputFrames = 0;
  for (int32_t Frame = 0; Frame < InputFrames + MAX_ANSWER_FRAMES && pEngine->isQuizRunning(); ++Frame) {
    for (int32_t User = 0; User < 4; ++User) tMenuLib::Get()->SetReleasedButtons(User, 0);
    if (Pos < Size && InputFrames < MAX_FRAMES) {
      ++InputFrames;
      const uint8_t Byte = pData[Pos++];
      switch (Byte >> 6) {
        case 0: tMenuLib::Get()->SetReleasedButtons(Byte & 3, (Byte >> 2) & 0xF ? 1u << ((Byte >> 2) & 7) : 0u); break;
        case 1: pEngine->PauseQuiz((Byte & 1) != 0); break;
        case 2: Clock.AdvanceMilliseconds((Byte & 0x3F) * 100); break;
        default: pEngine->SelectAnswer(Byte & 7, (Byte >> 3) & 7); break;
      }
    } else {
      pEngine->PauseQuiz(false);
      AnswerAll(pEngine);
      Clock.AdvanceMilliseconds(34);
    }
    Clock.AdvanceMilliseconds(Frame % 3 == 0 ? 17 : 16);
    pEngine->Update();
    // No screen is open, so the harness does each frame what the open
    // screens would: the score widgets update (marking and counting the
    // scores up run there) and the question screen reports its animations
    // complete, as it does once they have played; the end of a round's
    // messages hand its awards out as they appear.
    tScreenScoreWidget::WidgetUpdate(nullptr, 0, nullptr, nullptr, nullptr);
    tScreenScoreWidget::m_GoodAwardsGiven = tScreenScoreWidget::m_BadAwardsGiven = true;
    pEngine->TriggerQuestionAnim(-1, 0, tStandardQuestion::ANIM_KIND_OFF_DONE);
    tMainTestHook::FinishGrabScreen();
    if (!IsKnownState(pEngine->GetFSM()->CurrentState())) std::abort();
  }
  if (pEngine->isQuizRunning()) {
    // Every team answered each question: the quiz must have ended.
    std::fprintf(stderr, "stuck in %s\n", pEngine->GetFSM()->CurrentState()->Descrip());
    std::abort();
  }
  tQuizEngineTestAccess::Reset();
  pSave->SetActiveProfile(-1);
  return 0;
}
