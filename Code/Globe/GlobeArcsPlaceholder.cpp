// Placeholder of the globe's arcs until they are built: no line is drawn.
#include "Globe/GlobeArcMgr.h"

void tGlobeArcMgr::UpdateGlobeLines(const pvector2d&) {}
void tGlobeArcMgr::DestroyGlobeArcLines() {}
