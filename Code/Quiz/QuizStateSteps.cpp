// What the quiz states share.
#include "Quiz/QuizStateSteps.h"

#include "Audio/SoundManager.h"
#include "MenuLib/MenuLib.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizStates.h"
#include "Session/GameSession.h"

namespace QuizStateSteps {

bool MoreThan(const tQuizEngine* pEngine, uint32_t Ms) {
  return QFSys_TimeDiff(pEngine->GetTimeStamp(), QFSys_GetTime()) > Ms;
}

tQuestionType* Current(tQuizEngine* pEngine) {
  return pEngine->GetQuiz() ? pEngine->GetQuiz()->GetCurrentQuestion() : nullptr;
}

tTutorialManager* Narration() { return tSoundManager::GetTutorialManager(); }

// A position counts through the participating teams, while the returned index names the team
// itself, which is what the widgets and GetTeam take.
int32_t TeamAt(int32_t Position) {
  const tGameSessionTeam* pTeam = Position >= 0 ? tGameSession::Get()->GetParticipatingTeam(Position) : nullptr;
  return pTeam ? pTeam->GetIndex() : -1;
}

uint32_t GatherPresses() {
  tMenuLib* pLib = tMenuLib::Get();
  uint32_t All = 0;
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    const uint32_t Mask = pLib->GetReleasedButtons(User);
    // The returned mask still holds ACTION_BUTTON1 although the library's copy loses it, so a
    // second call in the same frame no longer sees that press. Other buttons stay for later
    // readers.
    All |= Mask;
    pLib->SetReleasedButtons(User, Mask & ~static_cast<uint32_t>(tQFInput::ACTION_BUTTON1));
  }
  return All;
}

tState<tQuizEngine>* BetOrQuestion(tQuizEngine* pEngine) {
  const bool bBet = pEngine->GetQuiz() && pEngine->GetQuiz()->GetRoundMode() == tQuiz::ROUND_MODE_BET_YOUR_LIFE;
  // The casts give both branches one type; pointers to two different state classes have no common
  // type for the conditional operator.
  return bBet ? static_cast<tState<tQuizEngine>*>(tQuizBetYourLife::Instance())
              : static_cast<tState<tQuizEngine>*>(tQuizGotoQuestion::Instance());
}

}  // namespace QuizStateSteps
