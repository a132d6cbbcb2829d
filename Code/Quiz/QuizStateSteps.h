// What the quiz states share: the reading of the engine's time stamp, the
// current question, the participating teams, the menu users' presses and
// the choice between the bet and the question.  Used by the state files only.
#pragma once

#include <cstdint>

#include "Messaging/StateMachine.h"

class tQuestionType;
class tQuizEngine;
class tTutorialManager;

namespace QuizStateSteps {
// More than Ms milliseconds since the engine's m_TimeStamp (QFSys_TimeDiff,
// compared unsigned).
bool MoreThan(const tQuizEngine* pEngine, uint32_t Ms);
// The quiz's current question, or null.
tQuestionType* Current(tQuizEngine* pEngine);
tTutorialManager* Narration();
// The team index of a participating position, -1 outside the teams.
int32_t TeamAt(int32_t Position);
// The four menu users' released masks together, with ACTION_BUTTON1 taken
// out of each so that one press is used once.
uint32_t GatherPresses();
// tQuizBetYourLife in a bet-your-life round, else tQuizGotoQuestion.
tState<tQuizEngine>* BetOrQuestion(tQuizEngine* pEngine);
}  // namespace QuizStateSteps

// A state's singleton, made on first use.
#define QUIZ_STATE_INSTANCE(Name) \
  Name* Name::Instance() {        \
    static Name s_State;          \
    return &s_State;              \
  }
