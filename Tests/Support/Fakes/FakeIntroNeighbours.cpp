/*
 * Answers the game's start-up check from an atomic flag, true until a test changes it; the other
 * start-up members do nothing.
 */
#include "Support/Fakes/FakeIntroNeighbours.h"

#include <atomic>

#include "Main/OrbianGame.h"

namespace {
std::atomic<bool> s_bStartupCheckComplete{true};
}  // namespace

void FakeIntro_SetStartupCheckComplete(bool bComplete) { s_bStartupCheckComplete = bComplete; }

void tOrbianGame::Initialise() {}
void tOrbianGame::SetIsInitialLoadingComplete(bool) {}
bool tOrbianGame::IsStartupCheckComplete() { return s_bStartupCheckComplete; }
