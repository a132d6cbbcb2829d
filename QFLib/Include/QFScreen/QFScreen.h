// The screen: display size and the frame.
#pragma once

#include "QFScreen/MSScreenRecord.h"

void QFScreen_Initialise(bool bFlag);
// Ends the frame: hands finished loads on, runs the reset and drive-status
// checks, presents the frame at the next retrace and fires g_QFCB_FrameSwap.
void QFScreen_Ready();
void QFScreen_SetGamma(float Gamma, bool bFlag);
