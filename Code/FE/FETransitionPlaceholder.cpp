// The transition's start-up, in a file of its own so that the start-up's
// suite can record it in its place.
#include "FE/FETransition.h"

void tFETransition::Initialise() { ClaimStateMachine(); }
