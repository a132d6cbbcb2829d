// Placeholder of the quiz engine's start-up and tick and the asked-questions record until they are built: nothing.
#include "Quiz/QuestionsAsked.h"
#include "Quiz/QuizEngine.h"

tQuestionsAsked* tQuestionsAsked::Instance() {
  static tQuestionsAsked s_Asked;
  return &s_Asked;
}
void tQuestionsAsked::RegisterSaveData() {}
void tQuizEngine::Initialise() {}
void tQuizEngine::Update() {}
