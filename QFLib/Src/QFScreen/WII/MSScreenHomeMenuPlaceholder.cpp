// Placeholder of the Home-button menu until it exists: it never opens.
#include "QFScreen/MSScreenHomeMenu.h"

void MSScreenHomeMenu_Initialise() {}

bool MSScreenHomeMenu_IsActive() { return false; }

void MSScreenHomeMenu_Poll() {}
