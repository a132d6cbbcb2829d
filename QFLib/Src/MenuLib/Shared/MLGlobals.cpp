// Globals of the menu framework that other modules touch.
#include "MenuLib/MLGlobals.h"

int32_t g_BreakOnReady = 0;
