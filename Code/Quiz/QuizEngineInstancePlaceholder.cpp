// Placeholder of the quiz engine's instance and movie state until the engine
// is built: one engine that plays no movie.
#include "Quiz/QuizEngine.h"

tQuizEngine* tQuizEngine::Instance() {
  static tQuizEngine s_Engine;
  return &s_Engine;
}

bool tQuizEngine::IsEnginePlayingMovie() { return false; }
