// Placeholder of the game-flow object's start-up until it is built: nothing to do, the start-up check complete.
#include "Main/OrbianGame.h"

void tOrbianGame::Initialise() {}
void tOrbianGame::SetIsInitialLoadingComplete(bool bComplete) { (void)bComplete; }
bool tOrbianGame::IsStartupCheckComplete() { return true; }
