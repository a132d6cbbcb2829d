// Placeholder of the options screen's curves until the screen is built: the
// sample disc's curves, a straight line from 0.0 at step 0 to 1.0 at step 9;
// the pause menu is closed.
#include "Screen/ScreenGameOptions.h"

float tScreenGameOptions::RemapOptionValue(const char*, const char*, int32_t Step) {
  return static_cast<float>(Step) / 9.0f;
}

int32_t tScreenGameOptions::m_PauseMenuState = 0;

// The pause menu's exit and options: nothing is kept.
void tScreenGameOptions::RegisterExitFunction(tExitFunc) {}
void tScreenGameOptions::UnregisterExitFunction() {}
void tScreenGameOptions::SetMetricsEnable(bool) {}
void tScreenGameOptions::SetPauseOnReconnection(bool) {}
