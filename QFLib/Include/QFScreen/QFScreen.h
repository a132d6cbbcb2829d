// The screen: display size and the frame.
#pragma once

#include <cstdint>

#include "QFScreen/MSScreenRecord.h"

class tQFBitmap;

void QFScreen_Initialise(bool bFlag);
// Ends the frame: hands finished loads on, runs the reset and drive-status
// checks, presents the frame at the next retrace and fires g_QFCB_FrameSwap.
void QFScreen_Ready();
void QFScreen_SetGamma(float Gamma, bool bFlag);

// The post-processing render target, or null when the screen has none (the
// menus then draw their frame in one pass).
tQFBitmap* QFScreen_GetPostProcessRT();
// The screen's clear colour (0xRRGGBBAA).
uint32_t QFScreen_GetColour();
// Copies the frame buffer into a render-target bitmap.
void MSScreen_CaptureFrameBuffer(tQFBitmap* pBitmap, bool bMip, bool bClear, bool bDepth);
// Shifts the viewport origin by a fraction of a pixel.
void MSScreen_SetViewportOrigin(float X, float Y);
// Tells the renderer that the render state changed.
void MSScreen_RenderBufferChanged();
// Frames presented since start-up.
uint32_t QFScreen_GetFrameCount();

// The display's frame rate: 60, or 50 in the 50 Hz modes.
extern float FPS;
