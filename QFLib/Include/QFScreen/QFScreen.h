// The screen: display size and the frame.
#pragma once

#include <cstdint>

#include "QFScreen/MSScreenRecord.h"

void QFScreen_Initialise(bool bFlag);
// Ends the frame: hands finished loads on, runs the reset and drive-status
// checks, presents the frame at the next retrace and fires g_QFCB_FrameSwap.
void QFScreen_Ready();
void QFScreen_SetGamma(float Gamma, bool bFlag);
// Frames presented since start-up.
uint32_t QFScreen_GetFrameCount();

// The display's frame rate: 60, or 50 in the 50 Hz modes.
extern float FPS;
