// Placeholder of the 2D layer's start-up until the module exists.
#include "QF2D/QF2D.h"

void QF2D_Initialise() {}
