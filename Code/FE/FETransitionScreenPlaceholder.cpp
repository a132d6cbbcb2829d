// Placeholder of what the screens ask of the camera transition until it is
// built: no transition runs, so there is nothing to end or to hand buttons to.
#include "FE/FETransition.h"

void tFETransition::ScreenEnterAfterTransition() {}
bool tFETransition::GetDoNotRemoveOrbianWindow() { return false; }
bool tFETransition::HandleMessage(tTelegram&) { return false; }
