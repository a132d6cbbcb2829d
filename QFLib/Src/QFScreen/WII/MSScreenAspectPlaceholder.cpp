// Placeholder of the screen module's aspect query until the graphics core
// exists: the console setting alone.
#include "Platform/Settings.h"
#include "QFSys/QFSysNeighbours.h"

bool MSScreen_IsWideScreen() { return SCGetAspectRatio() == SC_ASPECT_RATIO_16x9; }
