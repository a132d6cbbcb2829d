// The engine's animation frame rate.  Constant-initialised, so that it holds
// its start-up value before any code runs.
#include "QFAnim/QFAnim.h"

float g_QFAnimFPS = 60.0f;
