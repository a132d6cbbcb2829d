// Placeholder of the transitions' start-up until they are built: nothing.
#include "FE/FETransition.h"

void tFETransition::Initialise() {}
