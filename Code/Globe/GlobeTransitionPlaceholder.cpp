// Placeholder of the globe's unlock announcements and transitions until
// they are built: both state machines stay finished, so the globe may move.
#include "Globe/GlobeMgr.h"

void tGlobeMgr::StartUnlockDisplay(tGlobeUnlockDisplay::tPuzzleUnlock) {}
void tGlobeMgr::UpdateUnlockDisplay() {}
void tGlobeMgr::TransitionReady() {}
void tGlobeMgr::PrepareVideo() {}
void tGlobeMgr::UpdateScreenTransition() {}
