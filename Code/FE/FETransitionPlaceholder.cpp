// Placeholder of the globe transition until it is built: nothing moves.
#include "FE/FETransition.h"

tFETransition g_FETransition;

void tFETransition::Update() {}
