// Placeholder of the animation blender's start-up until the module exists.
#include "QFSys/QFSysNeighbours.h"

void QFAnimBlender_Initialise() {}
