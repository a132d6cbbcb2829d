// Placeholder of the 2D layer's start-up until the module exists.
#include "QFSys/QFSysNeighbours.h"

void QF2D_Initialise() {}
