// Placeholder of the quiz engine until it is built: no quiz runs, round 0,
// zeroed statistics, one team, series 0, and a narration chooser bound to the
// engine.
#include "Audio/QuizSound.h"
#include "Quiz/QuizEngine.h"

namespace {
tPlayerStats s_Stats;
}  // namespace

bool tQuizEngine::isQuizMode() { return false; }
bool tQuizEngine::isQuizRunning() { return false; }
int32_t tQuizEngine::GetCurrentRoundNumber() { return 0; }
tQuiz* tQuizEngine::GetQuiz() { return nullptr; }
int32_t tQuizEngine::GetNumTeams() { return 1; }
int32_t tQuizEngine::GetSeriesIndex() { return 0; }
tQuizSound* tQuizEngine::GetQuizSound() {
  static tQuizSound s_Sound;
  static bool s_bBound = false;
  if (!s_bBound) {
    s_Sound.Initialise(this);
    s_bBound = true;
  }
  return &s_Sound;
}
tPlayerStats* tQuizEngine::GetRoundStats(uint32_t) {
  s_Stats = tPlayerStats();
  return &s_Stats;
}
uint32_t tQuizEngine::GetScoreThisRound(uint32_t) { return 0; }
uint32_t tQuizEngine::GetPlayerScoreThisQuestion(uint32_t) { return 0; }
