// Placeholder of the animation module's start-up until the module exists.
#include "QFSys/QFSysNeighbours.h"

void QFAnim_Initialise() {}
