// Placeholder of the globe transition's start-up until it is built: nothing.
#include "FE/FETransition.h"

void tFETransition::Initialise() {}
