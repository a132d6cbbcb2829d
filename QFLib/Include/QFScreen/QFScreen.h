// The screen: the frame end, render targets, copies into bitmaps, pixel
// reads, the display gamma, snapshots and the light buffers.
//
//   ... drawing of the frame ...
//   QFScreen_Ready();                        // presents it, begins the next frame
//
//   QFScreen_SetRenderBuffer(pTarget, false, nullptr, 0);   // draw into a bitmap
//   ... drawing ...
//   QFScreen_RenderBufferReady();            // copy the picture into it
//   QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);   // back to the screen
//
// The screen record (__QFScreen, QFScreen/MSScreenRecord.h) holds the size of
// the current drawing target.  Main (graphics) thread only.
#pragma once

#include <cstdint>

#include "QFScreen/MSScreenRecord.h"

class tQFBitmap;

// The frame counter: frames presented since start-up, counted after the swap
// and before the frame-swap callbacks.
class tQFScreen {
 public:
  static int32_t m_FrameCount;
};

// Starts the video interface and the display back end, the frame buffers and
// the light buffers; makes the calling thread the graphics thread.
void QFScreen_Initialise(bool bFlag);
// Ends the frame and begins the next: finalises finished loads, runs the
// reset check and the Home-button menu, waits for the drawing, presents the
// picture at the next retrace, counts it, fires g_QFCB_FrameSwap and checks
// the disc.
void QFScreen_Ready();
// Ends a frame in which nothing was drawn (a headless test program's frame
// that no picture needs): finalises finished loads, runs the reset check,
// waits for the retrace (the shown picture stays), counts the frame, fires
// g_QFCB_FrameSwap and checks the disc.
void QFScreen_ReadyWithoutDrawing();

uint32_t QFScreen_GetClearFlags();
// ClearFlags takes the bits of Flags where Selection has a one; when the
// selected bits include bit 0 (colour), the colour becomes Colour.
bool QFScreen_Clear(uint32_t Colour, uint32_t Flags, uint32_t Selection);
// The clear colour (0xRRGGBBAA).
uint32_t QFScreen_GetColour();
void QFScreen_SetColour(uint32_t Colour);

// Sends drawing into pBitmap (a render-buffer bitmap), or back to the screen
// with null.  The other arguments are not used.
void QFScreen_SetRenderBuffer(tQFBitmap* pBitmap, bool bFlag, tQFBitmap* pOther, uint32_t Flags);
// Copies the drawing of the render target into its bitmap; without a target
// it is QFScreen_Ready.
void QFScreen_RenderBufferReady();
// The current render target, or null.
tQFBitmap* QFScreen_GetRenderBuffer();
// Null on this console.
tQFBitmap* QFScreen_GetScreenSizeRenderBuffer();
// The full-screen post-processing target ("//Vantrel/framebuffer", RGBA8),
// made at the first call at the screen's size then.
tQFBitmap* QFScreen_GetPostProcessRT();

// The colour of a pixel of the drawing target (0xRRGGBBAA); the coordinates
// are clamped to it.
uint32_t QFScreen_ReadPixel(int32_t X, int32_t Y, tQFBitmap* pBitmap);

// The display gamma, clamped to 0.1-3.0; the video output takes it in tenths.
// Immediate waits for a retrace.
void QFScreen_SetGamma(float Gamma, bool bImmediate);
float QFScreen_GetGamma();
// Stored only: this console's frame end draws no fade.
void QFScreen_SetFade(float Fraction);
void QFScreen_SetFadeColour(uint32_t Colour);
uint32_t QFScreen_GetFade();
uint32_t QFScreen_GetFadeColour();

// Asks for a snapshot ("SHOT%04d.yuv" in the write folder) of the next frame
// presented.
void QFScreen_SnapShot();
// Frames presented since start-up.
uint32_t QFScreen_GetFrameCount();
#if !ORBIAN_RELEASE_BUILD
// The divisor of the profiler's timers: 1.
int32_t QFScreen_GetRefreshRate();
#endif
// Waits until the graphics processor has finished the queued drawing.
void QFScreen_WaitFinishedDrawing();
void QFScreen_RecordPrimitivesEnd();
// Before and after a long blocking job: presents the frame so far.
void QFScreen_Suspend(int32_t Line, const char* pFile);
void QFScreen_Resume(bool bFlag, int32_t Line, const char* pFile);
// (Re)creates the three light buffers "//Vantrel/LightBuffer0".."2".
void QFScreen_CreateLightBuffers();
// A light buffer (0 to 2), or null.
tQFBitmap* QFScreen_GetLightBuffer(int32_t Index);

// Copies the drawing target into a bitmap: Mip halves a source twice the
// bitmap's size, Clear clears the embedded frame buffer, Depth copies the
// depths (GX_TF_Z16).
void MSScreen_CaptureFrameBuffer(tQFBitmap* pBitmap, bool bMip, bool bClear, bool bDepth);
// Offsets the viewport from the next viewport set-up.
void MSScreen_SetViewportOrigin(float X, float Y);
// The viewport and the screen record follow the current drawing target.
void MSScreen_RenderBufferChanged();
// Draws the motion-blur overlay (the last frame at Alpha, 0-255).
void MSScreen_RenderBlur(int32_t Alpha);

// What the menus' tests put in place of the drawing target: while one is
// set, the post-processing target and the clear colour are its answers, and
// a capture, a viewport origin and a change of target are only reported to
// it.
class tQFScreenTargetObserver {
 public:
  virtual ~tQFScreenTargetObserver() = default;
  virtual tQFBitmap* PostProcessTarget() = 0;
  virtual uint32_t Colour() = 0;
  virtual void Captured(tQFBitmap* pBitmap, bool bMip, bool bClear, bool bDepth) = 0;
  virtual void ViewportOriginSet(float X, float Y) = 0;
  virtual void RenderBufferChanged() = 0;
};
// Null: the drawing target is the screen's own.
void QFScreen_SetTargetObserverForTest(tQFScreenTargetObserver* pObserver);

// The phases of the frame end (QFScreen_Ready), in the order they run.
enum tQFScreenPhase : int32_t {
  QFSCREEN_PHASE_BREAK_CHECK,           // the debugger's break on ready
  QFSCREEN_PHASE_FINALISE_ASSETS,       // loads finished off the graphics thread are finalised
  QFSCREEN_PHASE_FRAME_RATE,            // the measured frame rate
  QFSCREEN_PHASE_VSYNC_FUNC,            // the pending retrace function is dropped
  QFSCREEN_PHASE_BLUR,                  // the motion-blur overlay over the frame
  QFSCREEN_PHASE_RESET_CHECK,           // the reset and power buttons (may leave the program)
  QFSCREEN_PHASE_HOME_MENU,             // the console's home menu
  QFSCREEN_PHASE_POST_RENDER,           // post-processing and the fade, over everything drawn
  QFSCREEN_PHASE_COPY_SETTINGS,         // the display copy's filter and gamma
  QFSCREEN_PHASE_DRAW_DONE,             // the wait for the drawing
  QFSCREEN_PHASE_MARK_DRAWN,            // the frame is marked drawn
  QFSCREEN_PHASE_FRAME_COPY,            // the copy to the display
  QFSCREEN_PHASE_SWAP,                  // the buffers swap (and the power screenshot)
  QFSCREEN_PHASE_LAST_FRAME_COPY,       // the frame kept for the blur
  QFSCREEN_PHASE_HOST_SCREENSHOT,       // the development host's screenshot
  QFSCREEN_PHASE_SNAPSHOT,              // a requested snapshot is written
  QFSCREEN_PHASE_PRE_RENDER,            // the next frame's set-up
  QFSCREEN_PHASE_PIPELINE_DIRTY,        // the pixel pipeline's mirror is distrusted
  QFSCREEN_PHASE_FRAME_COUNT,           // the frame count moves on
  QFSCREEN_PHASE_FRAME_SWAP_CALLBACKS,  // the frame-swap callbacks
  QFSCREEN_PHASE_DRIVE_STATUS,          // the disc drive's state
  QFSCREEN_PHASE_MARK_DRAWING,          // drawing the next frame may start
  QFSCREEN_PHASE_ASSET_BROWSER,         // the development build's asset browser
  QFSCREEN_NUM_PHASES
};
// Test hook: a function called with each phase of the frame end as it
// begins; null for none.
typedef void (*tQFScreenPhaseHook)(tQFScreenPhase Phase);
void QFScreen_SetPhaseHook(tQFScreenPhaseHook pHook);
// The screen module as at load (the frame buffers and bitmaps it holds are
// let go): for tests that start the screen afresh.
void QFScreen_ResetForTests();

// The display's frame rate: 60, or 50 in the 50 Hz modes.
extern float FPS;
