// The screen: display size and the frame.
#pragma once

#include <cstdint>

// The screen record.  Width and Height are the current display size in
// pixels, 0 while the screen is not set up.
struct tMSScreen {
  int32_t Width;
  int32_t Height;
};

extern tMSScreen __QFScreen;

void QFScreen_Initialise(bool bFlag);
// Ends the frame: hands finished loads on, runs the reset and drive-status
// checks, presents the frame at the next retrace and fires g_QFCB_FrameSwap.
void QFScreen_Ready();
void QFScreen_SetGamma(float Gamma, bool bFlag);
