// Placeholder of the spline model's type start-up until the module exists.
#include "QFModel/ZNSplineModel.h"

void tZNSplineModel::Initialise() {}
