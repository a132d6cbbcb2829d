// Placeholder of the pixel-pipeline defaults' start-up until it exists.
#include "QF3D/TEV.h"

void tTEV::Initialise() {}
