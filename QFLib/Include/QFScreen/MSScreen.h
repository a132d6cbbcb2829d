// The console half of the screen: the frame from the console layer's side,
// the reset fade, the disc-error messages and the output aspect.
#pragma once

#include <cstdint>

// Presents a frame from the console half (the disc-error message loop): the
// reset check, the next retrace and g_QFCB_FrameSwap.
void MSScreen_Ready();
// Steps the fade-out before a reset (bFinish completes it); true once the
// fade is complete.
bool MSScreen_ResetFade(bool bFinish);
// The disc-error texts: no disc, wrong disc, cannot read, fatal.
void MSScreen_SetDiskErrorMessages(const char** ppMessages);
// Draws the text for a drive state.
void MSScreen_DisplayDriveStatusErrorMessage(int32_t DriveState);
// True when the console is set to 16:9 output.
bool MSScreen_IsWideScreen();
