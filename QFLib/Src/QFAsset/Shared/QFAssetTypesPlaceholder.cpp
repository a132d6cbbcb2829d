// Placeholder of the asset browser's start-up until it exists.
#include "QFSys/QFSysNeighbours.h"

void tQFAssetDebug::Initialise() {}
