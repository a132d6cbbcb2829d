// Placeholder of the quiz engine until it is built: no quiz runs, round 0,
// zeroed statistics.
#include "Quiz/QuizEngine.h"

namespace {
tPlayerStats s_Stats;
}  // namespace

bool tQuizEngine::isQuizMode() { return false; }
bool tQuizEngine::isQuizRunning() { return false; }
int32_t tQuizEngine::GetCurrentRoundNumber() { return 0; }
tQuiz* tQuizEngine::GetQuiz() { return nullptr; }
tPlayerStats* tQuizEngine::GetRoundStats(uint32_t) {
  s_Stats = tPlayerStats();
  return &s_Stats;
}
uint32_t tQuizEngine::GetScoreThisRound(uint32_t) { return 0; }
uint32_t tQuizEngine::GetPlayerScoreThisQuestion(uint32_t) { return 0; }
