// 2D drawing.
#pragma once

#include "QF2D/QF2DTypes.h"

void QF2D_Initialise();
// The visible screen in the 2D layer's 640 × 480 coordinates: left = (640 −
// width) / 2, top = (480 − height) / 2 (halves truncated toward zero), right
// = 640 − left, bottom = 480 − top, for the display's current size.
void QF2D_GetScreenRect(tQF2DBox* pBox);
