// Globals of the menu framework that other modules touch.
#pragma once

#include <cstdint>

// Set to 1 while a screen is being rendered and back to 0 when its drawing is
// done; presenting a frame while it is set breaks into the debugger.  The
// assertion report clears it before it presents frames of its own.
extern int32_t g_BreakOnReady;
