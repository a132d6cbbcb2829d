// Placeholder of the globe transition until it is built: nothing moves and
// no flight runs, so a leg lands as soon as it begins.  A leg whose end is
// the quiz's question screen changes to that screen, as the flight does when
// it lands there (the quiz engine opens every globe screen itself, and only
// the flight brings a quiz back to its questions between mini-rounds).
#include "FE/FETransition.h"
#include "MenuLib/MenuLib.h"

tFETransition g_FETransition;

namespace {

// The quiz engine's tScreenEnum value of the question screen.
constexpr int32_t SCREEN_QUIZ = 5;
constexpr const char* QUESTION_SCREEN = "//MenuLib/Main/quiz_standard";

void Land(int32_t To) {
  if (To == SCREEN_QUIZ) tMenuLib::GoTo(QUESTION_SCREEN, 0, false);
}

}  // namespace

void tFETransition::Update() {}
void tFETransition::BeginTransition(int32_t, int32_t To, const char*, const char*, const tDBEpisode*,
                                    const tDBEpisode*, const char*) {
  Land(To);
}
void tFETransition::BeginTransition(int32_t, int32_t To, const char*, const char*, const tDBEpisode*,
                                    const tDBEpisode* const*, int32_t, const char*) {
  Land(To);
}
void tFETransition::CancelTransition() {}
bool tFETransition::IsTransitioning() { return false; }
void tFETransition::RestorePreviousCameraHeight() {}
void tFETransition::SetReturnToQuizAssetPath(const char*) {}
