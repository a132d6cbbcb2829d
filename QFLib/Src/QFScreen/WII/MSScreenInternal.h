// What the screen interface and the display back end share inside the module.
#pragma once

#include <cstdint>

#include "Platform/GX.h"

struct tQF2DBox;

// True once QFScreen_Initialise has claimed the frame buffers and started
// the graphics layer; before that the frame end only waits a retrace.
bool MSScreenI_IsStarted();
void MSScreenI_SetStarted(bool bStarted);
// The module's adjusted copy of the render mode.
GXRenderModeObj& MSScreenI_RenderMode();
// The viewport at the viewport origin, fbWidth by efbHeight (jittered in a
// field-rendering mode).
void MSScreenI_SetScreenViewport();
void MSScreenI_SetViewportOrigin(float X, float Y);
void MSScreenI_GetViewportOrigin(float& rX, float& rY);
// The copy format of a bitmap's texture format: GX_CTF_R4 for I4, GX_CTF_R8
// for I8, else the format itself.
GXTexFmt MSScreenI_CopyFormat(int32_t Format);
// Texels and texture format of a bitmap made by this console (null when the
// bitmap has none).
void* MSScreenI_Texels(class tQFBitmap* pBitmap, uint32_t* pSize, int32_t* pFormat);
// The back end as at load: for tests.
void MSScreenI_Reset();
// After a frame is swapped: once power has been pressed, the command line's
// screenshot (--screenshot) is written of the frame now shown, by whichever
// present showed it (the frame end, or the short present of a waiting loop
// such as the disc-error screen's).
void MSScreenI_ScreenshotOnPower();
