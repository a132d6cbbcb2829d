// Placeholder of the globe's binding to a screen until the globe is built:
// nothing is bound, drawn or moved.
#include "Globe/GlobeMgr.h"

void tGlobeMgr::Initialise(tQFWorldNode_Base*, tQFWorldNode_Base*, bool, bool, bool, bool) {}
void tGlobeMgr::SetCurrentFilter(int32_t, bool) {}
void tGlobeMgr::UpdateGlobe(bool, bool) {}
void tGlobeMgr::SetGlobeLocationToHome() {}
void tGlobeMgr::Release(bool) {}
