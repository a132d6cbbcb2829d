// Placeholder of the font module's start-up until the plotter exists.
#include "QFSys/QFSysNeighbours.h"

void QFFont_Initialise(int32_t) {}
