// Placeholder of the spline model's type start-up until the module exists.
#include "QFSys/QFSysNeighbours.h"

void tZNSplineModel::Initialise() {}
