// The console half of the screen: the video mode, the frame buffers and the
// frame from the console layer's side, the reset fade, the disc-error
// messages, and (through MSScreenProjection.h) the output aspect and the
// projection state that every drawing path switches between.
// Main thread only.
#pragma once

#include <cstdint>

#include "Platform/GX.h"
#include "QFScreen/MSScreenProjection.h"

struct tQF2DBox;

// Start-up, in this order (QFScreen_Initialise runs them): the records
// zeroed, the render mode, the frame buffers and the command queue, the
// "White" and "Black" textures; the graphics frame state; the video output
// (black until the first swap); the first frame begun.
void MSScreen_Initialise();
// Copies pMode, or with null chooses the mode from the console settings (TV
// format, 60 Hz mode, progressive with a component cable) and widens the
// output for the aspect; sets FPS and configures the video interface.
void MSScreen_InitRenderMode(const GXRenderModeObj* pMode);
void MSScreen_InitGX();
void MSScreen_InitVI();
// Begins a frame: the viewport, the vertex and texture caches invalidated.
void MSScreen_PreRender();
// After a frame's drawing: nothing on this console.
void MSScreen_PostRender();
// The copy's clear colour and what it clears (the screen record's
// ClearFlags); with bStartCopy the picture is copied into the back frame
// buffer, clearing the embedded one with bClear.
void MSScreen_StartFrameCopy(bool bStartCopy, bool bClear);
// Shows the back frame buffer from the next retrace, waits for it and
// flips the two buffers.
void MSScreen_SwapBuffers(bool bWaitVSync);
// The retrace-driven present path, dormant: every frame end clears the
// pending function, so the retrace callback finds nothing to run.
void MSScreen_ClearPendingVSyncFunc();
void MSScreen_VSyncCallback(uint32_t RetraceCount);
void MSScreen_VSyncSwap();
void MSScreen_DrawingDone();
// Steps the blur record; its level as 0-255.
int32_t MSScreen_UpdateBlur();
// Counts frames and prints "%d fps" once a second (development build).
void MSScreen_CalculateFrameRate();
// The clip zone saved while drawing goes into a render target.
tQF2DBox* MSScreen_GetScreenClipZone();
// 32-byte-aligned claims for the screenshot service.
void* MSScreen_Alloc(uint32_t Size);
void MSScreen_Free(void* pBlock);
#if !ORBIAN_RELEASE_BUILD
// The host-link screenshot service of the frame end, over the back frame
// buffer.
void MSScreen_HIOScreenshot();
#endif

// Presents a frame from a waiting loop (the disc-error message loop): the
// reset check, the copy, the next retrace and g_QFCB_FrameSwap; no count, no
// Home-button menu, no disc check.  Before the display is started only the
// retrace and the callbacks.
void MSScreen_Ready();
// One step of the fade to black before a reset: false while it runs (17
// steps), true once complete; bResetThisFrame aborts the frame and blanks
// the output at once.
bool MSScreen_ResetFade(bool bResetThisFrame);
// The disc-error texts: no disc, wrong disc, cannot read, fatal.
void MSScreen_SetDiskErrorMessages(const char** ppMessages);
// Draws the disc-error screen for a drive state into the frame (before the
// display is started: prints a changed state on the debug channel).
void MSScreen_DisplayDriveStatusErrorMessage(int32_t DriveState);
