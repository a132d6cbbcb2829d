// The console display back end: the video mode from the console settings,
// the command queue and the two external frame buffers, the display copy and
// the swap at the retrace, the blur record, the fade before a reset, the
// disc-error screen and the short present of waiting loops.
#include "QFScreen/MSScreen.h"

#include <atomic>
#include <cstring>

#include "Platform/DVD.h"
#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/OS.h"
#include "Platform/Processor.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFFont/QFFontEncoding.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WIIScreen.h"
#include "QFScreen/WII/MSScreenInternal.h"
#include "QFSys/MSSys.h"
#include "XQMem/XQMem.h"

// Follows the video mode: 50 on the PAL path without 60 Hz, 60 for the other modes
// MSScreen_InitRenderMode picks itself; a mode passed in by the caller leaves it as it was.
// MSScreen_UpdateBlur divides by it, so it must never be zero.
float FPS = 60.0f;

namespace {

constexpr uint32_t FIFO_SIZE = 262144;
// 32-byte aligned from the first arena's heap; 32-byte aligned from the
// current heap.
constexpr int32_t FIFO_CLAIM = static_cast<int32_t>(0x80000520u);
constexpr int32_t SCREEN_CLAIM = static_cast<int32_t>(0x80000500u);
// The largest 24-bit depth, matching the Z24 pixel format set in MSScreen_InitGX.
constexpr uint32_t FARTHEST_DEPTH = 0x00FFFFFF;
constexpr int32_t DISK_ERROR_BUFFER = 2048;
// Steps 0 to 16 are drawn, so a full fade takes 17 calls of MSScreen_ResetFade.
constexpr int32_t FADE_STEPS = 16;
const char* const kDefaultGroup = "//Vantrel";
const char* const kNoTableText = "TEXT ERROR - PREPARE TO FAIL LOTCHECK";

// The member defaults double as the reset state: MSScreenI_Reset assigns a fresh record. The
// record frees nothing by itself, so whoever overwrites it must release the claimed memory and
// bitmaps first.
struct tBackEnd {
  bool m_bStarted = false;
  GXRenderModeObj m_Mode = {};
  void* m_pFifoMemory = nullptr;
  void* m_pFrameBuffers = nullptr;
  GXFifoObj* m_pFifo = nullptr;
  float m_OriginX = 0.0f;
  float m_OriginY = 0.0f;
  tQF2DBox m_SavedClipZone = {};
  const char** m_ppDiskErrorMessages = nullptr;
  bool m_bFontStyleBuilt = false;
  qffontstyle m_DiskErrorStyle;
  int32_t m_LastDriveState = 0;
  int32_t m_FadeCounter = 0;
  tWIIBitmap* m_pWhite = nullptr;
  tWIIBitmap* m_pBlack = nullptr;
  bool m_bRateStarted = false;
  OSTime m_RateReference = 0;
  int32_t m_RateCount = 0;
  // When the next frame is due, in OS ticks; 0 means no schedule has begun.
  OSTime m_NextFrame = 0;
};

tBackEnd s_BackEnd;

// The retrace-driven present path: the pointers the retrace callback moves.
// The callback runs on the layer's retrace clock, so they are atomics.
std::atomic<tWIIScreen::tVSyncFunc> s_CurrentVSyncFunc{nullptr};
// Set from outside the callback; each retrace copies it to s_CurrentVSyncFunc and calls it when it
// is not null.
std::atomic<tWIIScreen::tVSyncFunc> s_ChangeToVSyncFunc{nullptr};

uint32_t FrameBufferSize(const GXRenderModeObj& Mode) {
  // Two bytes per pixel, with the width rounded up to a multiple of 16: 640 x 480 takes 614400
  // bytes, and a width of 650 would count as 656.
  return static_cast<uint32_t>((Mode.fbWidth + 15) & ~15) * Mode.xfbHeight * 2;
}

// An 8 × 8 GX_TF_I4 texture of one value in the group of the defaults.
tWIIBitmap* MakeTexture(const char* pName, uint8_t Nibbles) {
  // 64 texels of 4 bits fill exactly 32 bytes, and each byte carries two of them, so 0xFF makes
  // every texel 15.
  uint8_t Texels[32];
  std::memset(Texels, Nibbles, sizeof(Texels));
  return tWIIBitmap::CreateBitmap(pName, 8, 8, GX_TF_I4, false, Texels, nullptr);
}

// Without the layer's real-time retrace (a window, or its switch) on the
// real clock nothing holds the frame to the retrace's pace: it sleeps until
// the frame's time has come.  (A headless run's virtual clock has moved on
// by a frame already.)
void PaceWithoutWindow() {
  if (HostVIRetraceIsRealTime() || HostOSGetClockMode() != HostOSClockMode::Real) return;
  const OSTime Period = HostVIGetRetracePeriod();
  const OSTime Now = OSGetTime();
  OSTime& rNext = s_BackEnd.m_NextFrame;
  // A frame more than one period late restarts the schedule instead of rushing several frames to
  // catch up. With a period of 16, a due time of 100 and the clock at 120, the due time becomes
  // 120 and the next one 136. At 110 the frame is only slightly late: there is no sleep, and the
  // next is due at 116, which wins the delay back.
  if (rNext == 0 || Now - rNext > Period) rNext = Now;
  if (rNext > Now) OSSleepTicks(rNext - Now);
  rNext += Period;
}

}  // namespace


// ---------------------------------------------------------------------------
// Shared inside the module
// ---------------------------------------------------------------------------
bool MSScreenI_IsStarted() { return s_BackEnd.m_bStarted; }
// This flag gates the frame functions: while it is false they return early or take a path that
// draws nothing.
void MSScreenI_SetStarted(bool bStarted) { s_BackEnd.m_bStarted = bStarted; }
GXRenderModeObj& MSScreenI_RenderMode() { return s_BackEnd.m_Mode; }

// With field rendering the viewport is shifted for the field that comes next, so this has to run
// again for every frame; MSScreen_PreRender does so.
void MSScreenI_SetScreenViewport() {
  const GXRenderModeObj& Mode = s_BackEnd.m_Mode;
  if (Mode.field_rendering)
    GXSetViewportJitter(s_BackEnd.m_OriginX, s_BackEnd.m_OriginY, Mode.fbWidth, Mode.efbHeight, 0.0f, 1.0f,
                        VIGetNextField());
  else
    GXSetViewport(s_BackEnd.m_OriginX, s_BackEnd.m_OriginY, Mode.fbWidth, Mode.efbHeight, 0.0f, 1.0f);
}

// Only stores the origin; the hardware sees it at the next MSScreenI_SetScreenViewport or
// MSScreen_InitGX.
void MSScreenI_SetViewportOrigin(float X, float Y) {
  s_BackEnd.m_OriginX = X;
  s_BackEnd.m_OriginY = Y;
}

void MSScreenI_GetViewportOrigin(float& rX, float& rY) {
  rX = s_BackEnd.m_OriginX;
  rY = s_BackEnd.m_OriginY;
}

// Intensity textures are filled from the frame buffer through the red-channel copy formats; other
// formats pass through unchanged.
GXTexFmt MSScreenI_CopyFormat(int32_t Format) {
  if (Format == GX_TF_I4) return GX_CTF_R4;
  if (Format == GX_TF_I8) return GX_CTF_R8;
  return static_cast<GXTexFmt>(Format);
}

// pBitmap must be a non-null tWIIBitmap, as the cast is unchecked. A bitmap without image data
// gives a null result and size 0, but its format is still written.
void* MSScreenI_Texels(tQFBitmap* pBitmap, uint32_t* pSize, int32_t* pFormat) {
  tWIIBitmap* pWII = static_cast<tWIIBitmap*>(pBitmap);
  *pFormat = pWII->GetImageFormat();
  *pSize = pWII->GetImageData() ? pWII->GetImageSize(false) : 0;
  return pWII->GetImageData();
}

// Everything owned is released before s_BackEnd is overwritten, because the assignment drops the
// pointers needed to release it. Afterwards m_bStarted is false again, so the frame functions stay
// idle until MSScreen_Initialise succeeds.
void MSScreenI_Reset() {
  if (s_BackEnd.m_pWhite) s_BackEnd.m_pWhite->Release();
  if (s_BackEnd.m_pBlack) s_BackEnd.m_pBlack->Release();
  if (s_BackEnd.m_pFrameBuffers) tXQMem::Release(s_BackEnd.m_pFrameBuffers);
  if (s_BackEnd.m_pFifoMemory) tXQMem::Release(s_BackEnd.m_pFifoMemory);
  VISetPostRetraceCallback(nullptr);
  s_BackEnd = tBackEnd();
  g_WIIScreen = tWIIScreen();
  s_CurrentVSyncFunc = nullptr;
  s_ChangeToVSyncFunc = nullptr;
  __QFScreen = tMSScreen{0, 0, 0, 0, 0, false};
  FPS = 60.0f;
  MSScreen_ResetProjectionState();
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void MSScreen_Initialise() {
  __QFScreen = tMSScreen{0, 0, 0, 0, 0, false};
  g_WIIScreen = tWIIScreen();
  // Comes before the claims below, since the size of the frame buffers depends on the mode chosen
  // here.
  MSScreen_InitRenderMode(nullptr);

  const uint32_t BufferSize = FrameBufferSize(s_BackEnd.m_Mode);
  // One claim holds both buffers back to back, so releasing m_pFrameBuffers frees the two together
  // and pXFB2 must never be released on its own.
  uint8_t* pBuffers = static_cast<uint8_t*>(tXQMem::Claim(BufferSize * 2, SCREEN_CLAIM, __LINE__, "MSScreen"));
  void* pFifo = tXQMem::Claim(FIFO_SIZE, FIFO_CLAIM, __LINE__, "MSScreen");
  // If either claim fails, the other is given back and m_bStarted stays false, so later calls find
  // no display and do not draw.
  if (!pBuffers || !pFifo) {
    QFFAIL("MSScreen_Initialise: no memory for the frame buffers and the command queue");
    if (pBuffers) tXQMem::Release(pBuffers);
    if (pFifo) tXQMem::Release(pFifo);
    return;
  }
  // Pushes the processor's cached lines out to memory, so that none is written back later over
  // what the graphics hardware puts there.
  DCFlushRange(pBuffers, BufferSize * 2);
  s_BackEnd.m_pFrameBuffers = pBuffers;
  g_WIIScreen.pXFB1 = pBuffers;
  g_WIIScreen.pXFB2 = pBuffers + BufferSize;
  // The copy target starts as the second buffer because MSScreen_InitVI shows the first.
  g_WIIScreen.pCurrentXFB = g_WIIScreen.pXFB2;

  DCFlushRange(pFifo, FIFO_SIZE);
  s_BackEnd.m_pFifoMemory = pFifo;
  s_BackEnd.m_pFifo = GXInit(pFifo, FIFO_SIZE);
  s_BackEnd.m_bStarted = true;
#if !ORBIAN_RELEASE_BUILD
  // Which renderer draws, and with how many threads of its own, said once:
  // a frame's cost depends on both.
  static bool s_bRendererSaid = false;
  std::string Renderer;
  int Threads = 0;
  if (!s_bRendererSaid && HostGXRenderer(Renderer, Threads)) {
    s_bRendererSaid = true;
    QFDebug_Printf("Renderer: %s, %d threads of its own\n", Renderer.c_str(), Threads);
  }
#endif

  g_WIIScreen.FirstFrame = true;
  __QFScreen.Colour = 0;
  // Bit 1 clears colour, 2 alpha and 4 depth, as MSScreen_StartFrameCopy reads them; 0xF has all
  // three set.
  __QFScreen.ClearFlags = 0xF;
  g_WIIScreen.Blur = tWIIScreen::tBlur{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

  VISetPostRetraceCallback(MSScreen_VSyncCallback);
  s_CurrentVSyncFunc = nullptr;
  s_ChangeToVSyncFunc = nullptr;

  // CreateGroup makes the default group current, so the caller's group is remembered and restored
  // after the two textures are made. Without a current group, the root takes its place.
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup(kDefaultGroup, true);
  s_BackEnd.m_pWhite = MakeTexture("White", 0xFF);
  s_BackEnd.m_pBlack = MakeTexture("Black", 0x00);
  tQFAssetPool::SetGroup(pCaller ? pCaller : tQFAssetPool::GetRoot());
}

void MSScreen_InitRenderMode(const GXRenderModeObj* pMode) {
  GXRenderModeObj& rMode = s_BackEnd.m_Mode;
  // A mode handed in is used exactly as given: neither FPS nor the horizontal placement below is
  // touched.
  if (pMode) {
    rMode = *pMode;
  } else {
    // Progressive output needs both the console setting and a display connection that reports
    // support for it.
    const bool bProgressive = SCGetProgressiveMode() == 1 && VIGetDTVStatus() == 1;
    FPS = 60.0f;
    switch (VIGetTvFormat()) {
      case VI_NTSC:
        rMode = bProgressive ? GXNtsc480ProgSoft : GXNtsc480IntDf;
        break;
      case VI_PAL:
        if (SCGetEuRgb60Mode() == 1) {
          rMode = bProgressive ? GXEurgb60Hz480ProgSoft : GXEurgb60Hz480IntDf;
        } else {
          // Drawn 480 lines high and stretched by the display copy.
          rMode = GXPal528IntDf;
          // 480 drawn lines become 574 shown ones, a stretch of about 1.196 that MSScreen_InitGX
          // works out from these two heights.
          rMode.efbHeight = 480;
          rMode.xfbHeight = 574;
          rMode.viYOrigin = 0;
          rMode.viHeight = 574;
          FPS = 50.0f;
        }
        break;
      case VI_EURGB60:
        rMode = bProgressive ? GXEurgb60Hz480ProgSoft : GXEurgb60Hz480IntDf;
        break;
      case VI_MPAL:
        rMode = bProgressive ? GXMpal480ProgSoft : GXMpal480IntDf;
        break;
      default:
        OSPanic(__FILE__, __LINE__, "MSScreen_InitRenderMode : invalid TV format\n");
    }
    // Both placements are centred in 720 units: 17 + 686 + 17 and 25 + 670 + 25.
    if (MSScreen_IsWideScreen()) {
      rMode.viXOrigin = 17;
      rMode.viWidth = 686;
    } else {
      rMode.viXOrigin = 25;
      rMode.viWidth = 670;
    }
  }
  // Points into s_BackEnd rather than at the caller's mode, so pMode need not outlive this call.
  g_WIIScreen.pRenderMode = &rMode;
  VIConfigure(&rMode);
}

void MSScreen_InitGX() {
  const GXRenderModeObj& Mode = s_BackEnd.m_Mode;
  // The sizes are set before the start check, so layout code can rely on them even without a
  // display.
  __QFScreen.Width = 640;
  __QFScreen.Height = Mode.efbHeight;
  __QFScreen.FrameHeight = Mode.efbHeight;
  if (!s_BackEnd.m_bStarted) return;
  GXSetVerifyLevel(GX_WARN_NONE);
  GXSetViewport(s_BackEnd.m_OriginX, s_BackEnd.m_OriginY, Mode.fbWidth, Mode.efbHeight, 0.0f, 1.0f);
  GXSetScissor(0, 0, Mode.fbWidth, Mode.efbHeight);
  // The call sets the vertical stretch and returns the number of lines the copy will produce,
  // which the destination size below needs.
  const uint32_t Lines = GXSetDispCopyYScale(GXGetYScaleFactor(Mode.efbHeight, Mode.xfbHeight));
  GXSetDispCopySrc(0, 0, Mode.fbWidth, Mode.efbHeight);
  GXSetDispCopyDst(Mode.fbWidth, static_cast<uint16_t>(Lines));
  GXSetCopyFilter(Mode.aa, Mode.sample_pattern, GX_TRUE, Mode.vfilter);
  GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
  GXCopyDisp(g_WIIScreen.pCurrentXFB, GX_TRUE);
  GXSetDispCopyGamma(GX_GM_1_0);
}

// Shows the first buffer behind a black screen; the picture stays black until the first
// MSScreen_SwapBuffers lifts it. The settings only take hold at a retrace after VIFlush, hence the
// wait.
void MSScreen_InitVI() {
  if (!s_BackEnd.m_bStarted) return;
  VISetBlack(true);
  VISetNextFrameBuffer(g_WIIScreen.pXFB1);
  VIFlush();
  VIWaitForRetrace();
  // viTVmode packs the TV format times 4 plus the scan mode, so the remainder is the scan mode. A
  // non-interlaced mode waits for a second retrace.
  if (s_BackEnd.m_Mode.viTVmode % 4 == VI_NON_INTERLACE) VIWaitForRetrace();
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
void MSScreen_PreRender() {
  if (!s_BackEnd.m_bStarted) return;
  MSScreenI_SetScreenViewport();
  // Drops cached vertices and texels, so that data changed in memory since the last frame is read
  // afresh.
  GXInvalidateVtxCache();
  GXInvalidateTexAll();
}

void MSScreen_PostRender() {}

void MSScreen_StartFrameCopy(bool bStartCopy, bool bClear) {
  const uint32_t Colour = __QFScreen.Colour;
  // The colour is packed with red in the top byte and alpha in the lowest: 0x11223344 gives red
  // 0x11 and alpha 0x44.
  const GXColor Clear = {static_cast<uint8_t>(Colour >> 24), static_cast<uint8_t>(Colour >> 16),
                         static_cast<uint8_t>(Colour >> 8), static_cast<uint8_t>(Colour)};
  GXSetCopyClear(Clear, FARTHEST_DEPTH);
  const uint32_t Flags = __QFScreen.ClearFlags;
  // The clear done by the copy obeys the write masks, so the three calls here decide which of
  // depth, colour and alpha are cleared. They must come before GXCopyDisp.
  GXSetZMode(GX_FALSE, GX_ALWAYS, (Flags & 4) ? GX_TRUE : GX_FALSE);
  GXSetColorUpdate((Flags & 1) ? GX_TRUE : GX_FALSE);
  GXSetAlphaUpdate((Flags & 2) ? GX_TRUE : GX_FALSE);
  if (bStartCopy) GXCopyDisp(g_WIIScreen.pCurrentXFB, bClear ? GX_TRUE : GX_FALSE);
  tTEV::SetDirty();
}

void MSScreen_SwapBuffers(bool bWaitVSync) {
  VISetNextFrameBuffer(g_WIIScreen.pCurrentXFB);
  // The screen is unblanked only now, when a finished picture is queued, so start-up contents
  // never show.
  if (g_WIIScreen.FirstFrame) {
    VISetBlack(false);
    g_WIIScreen.FirstFrame = false;
  }
  VIFlush();
  // Every mode waits for the retrace on the host: the layer counts the
  // presented frames there (--frames) and paces a window.
  (void)bWaitVSync;
  VIWaitForRetrace();
  PaceWithoutWindow();
  // The buffers change roles only after the retrace, when the queued one is on screen. Switching
  // earlier would let the next copy write into the buffer still being shown.
  g_WIIScreen.pCurrentXFB = g_WIIScreen.pCurrentXFB == g_WIIScreen.pXFB1 ? g_WIIScreen.pXFB2 : g_WIIScreen.pXFB1;
}

void MSScreen_ClearPendingVSyncFunc() {
  s_ChangeToVSyncFunc = nullptr;
  g_WIIScreen.pChangeToVSyncFunc = nullptr;
}

void MSScreen_VSyncCallback(uint32_t) {
  // Read once into a local, so the pointer tested is the pointer called even if another thread
  // clears it meanwhile. It is not cleared here: a function left pending runs again at each
  // retrace.
  tWIIScreen::tVSyncFunc pFunc = s_ChangeToVSyncFunc.load();
  s_CurrentVSyncFunc = pFunc;
  if (pFunc) pFunc();
}

// The retrace-driven present: dormant, since every frame end clears the
// pending function.  It would start a copy and a swap once drawing is done.
void MSScreen_VSyncSwap() { s_ChangeToVSyncFunc = nullptr; }

void MSScreen_DrawingDone() { __QFScreen.bDrawingDone = true; }

// Moves Blur towards Target by Speed per second, holds it there for Duration seconds, then makes
// ReturnTo the new target. The result scales 0..1 to 0..255, dropping the fraction. At 60 FPS with
// Speed 1, going from 0 to 0.5 takes about 30 calls and ends at 127.
int32_t MSScreen_UpdateBlur() {
  tWIIScreen::tBlur& rBlur = g_WIIScreen.Blur;
  const float Dt = 1.0f / FPS;
  if (rBlur.Blur != rBlur.Target) {
    const float Step = rBlur.Speed * Dt;
    const float Before = rBlur.Blur - rBlur.Target;
    rBlur.Blur += rBlur.Blur > rBlur.Target ? -Step : Step;
    const float After = rBlur.Blur - rBlur.Target;
    // A change of sign means the step overshot, so the value snaps to the target instead of
    // swinging around it. From 0.49 towards 0.5, a step of 0.0167 lands on 0.5067 and is set to
    // 0.5.
    if ((Before > 0.0f) != (After > 0.0f) || After == 0.0f) rBlur.Blur = rBlur.Target;
  } else if (rBlur.Blur != rBlur.ReturnTo) {
    rBlur.Duration -= Dt;
    // Only the target changes here; the way back starts with the next call.
    if (rBlur.Duration <= 0.0f) rBlur.Target = rBlur.ReturnTo;
  }
  return static_cast<int32_t>(rBlur.Blur * 255.0f);
}

void MSScreen_CalculateFrameRate() {
#if !ORBIAN_RELEASE_BUILD
  // Works in milliseconds: once more than 1000 have passed, the calls counted since the last
  // report are printed. The figure is a frame rate only if this is called once a frame.
  const OSTime Now = OSTicksToMilliseconds(OSGetTime());
  if (!s_BackEnd.m_bRateStarted) {
    s_BackEnd.m_bRateStarted = true;
    s_BackEnd.m_RateReference = Now;
  }
  if (Now - s_BackEnd.m_RateReference > 1000) {
    QFDebug_Printf("%d fps\n", s_BackEnd.m_RateCount);
    s_BackEnd.m_RateReference = Now;
    s_BackEnd.m_RateCount = 0;
  } else {
    ++s_BackEnd.m_RateCount;
  }
#endif
}

// The box lives inside s_BackEnd: callers must not free it, and MSScreenI_Reset sets it back to
// its default.
tQF2DBox* MSScreen_GetScreenClipZone() { return &s_BackEnd.m_SavedClipZone; }

void* MSScreen_Alloc(uint32_t Size) { return tXQMem::Claim(static_cast<int32_t>(Size), SCREEN_CLAIM, __LINE__, "MSScreen"); }

void MSScreen_Free(void* pBlock) {
  if (pBlock) tXQMem::Release(pBlock);
}

// ---------------------------------------------------------------------------
// Reset fade, disc-error screen, short present
// ---------------------------------------------------------------------------
bool MSScreen_ResetFade(bool bResetThisFrame) {
  // True means the fade is over, false that another call is needed; without a display there is
  // nothing to fade.
  if (!s_BackEnd.m_bStarted) return true;
  if (bResetThisFrame) {
    // Queued drawing finishes before the abort, and the second wait lets the graphics hardware
    // settle before the screen goes black. The retrace then puts the black into effect before
    // returning.
    GXDrawDone();
    GXAbortFrame();
    GXDrawDone();
    VISetBlack(true);
    VIFlush();
    VIWaitForRetrace();
    return true;
  }
  if (s_BackEnd.m_FadeCounter > FADE_STEPS) {
    VISetBlack(true);
    VIFlush();
    return true;
  }
  // The last step reaches full opacity: 16 x 15.9375 = 255, while step 8 gives 127. Only the
  // lowest byte of the colour is filled, so the strip is black with growing alpha.
  const uint32_t Alpha = static_cast<uint32_t>(static_cast<float>(s_BackEnd.m_FadeCounter) * 15.9375f);
  const bool bSquash = MSScreen_GetWideScreenSquashEnabled();
  // The squash would narrow the strip and leave the sides uncovered, so it is off for this one
  // draw and then put back as found.
  MSScreen_EnableWideScreenSquash(false);
  const float Left = static_cast<float>((640 - __QFScreen.Width) / 2);
  // Centres the strip on a 640 x 480 plane: a Height of 448 gives Top 16 and Bottom 464.
  const float Top = static_cast<float>((480 - __QFScreen.Height) / 2);
  const float Right = 640.0f - Left;
  const float Bottom = 480.0f - Top;
  const tQF2DCoordCol Strip[4] = {
      {Left, Top, Alpha}, {Right, Top, Alpha}, {Left, Bottom, Alpha}, {Right, Bottom, Alpha}};
  QF2D_PlotStrip(Strip, 4, QF2D_PLOTMODULATEALPHA);
  MSScreen_EnableWideScreenSquash(bSquash);
  ++s_BackEnd.m_FadeCounter;
  return false;
}

// Keeps the pointer, not a copy, so the table must outlive its use. It needs four entries in this
// order: no disc, wrong disc, retry, fatal error. A null entry draws no text.
void MSScreen_SetDiskErrorMessages(const char** ppMessages) { s_BackEnd.m_ppDiskErrorMessages = ppMessages; }

void MSScreen_DisplayDriveStatusErrorMessage(int32_t DriveState) {
  if (!s_BackEnd.m_bStarted) {
    // Before the display exists (the archives mount during start-up) the
    // state goes to the debug channel when it changes.
    if (DriveState != s_BackEnd.m_LastDriveState) QFDebug_Printf("Drive status %d\n", DriveState);
    s_BackEnd.m_LastDriveState = DriveState;
    return;
  }
  QF2D_Clear(0, 0xF);
  if (!s_BackEnd.m_bFontStyleBuilt) {
    s_BackEnd.m_DiskErrorStyle = qffontstyle();
    s_BackEnd.m_DiskErrorStyle.FGColour = 0xFFFFFFFF;
    s_BackEnd.m_DiskErrorStyle.Format = 0x42;
    s_BackEnd.m_DiskErrorStyle.m_XScale = 2.0f;
    s_BackEnd.m_DiskErrorStyle.m_YScale = 2.0f;
    s_BackEnd.m_bFontStyleBuilt = true;
  }
  int32_t Entry = 0;
  switch (DriveState) {
    case DVD_STATE_FATAL_ERROR:
      Entry = 3;
      break;
    case DVD_STATE_WRONG_DISK:
      Entry = 1;
      break;
    case DVD_STATE_RETRY:
      Entry = 2;
      break;
    default:
      // Any other state is reported by the assertion and then shown with the no-disc message.
      QFASSERTF(DriveState == DVD_STATE_NO_DISK, "Invalid iDriveStatus (%d)", static_cast<int>(DriveState));
      Entry = 0;
      break;
  }
  const msmatrix* pPlane = QF2D_Get3D();
  msmatrix SavedPlane;
  // The plane is copied before it is switched off, so putting it back does not depend on what
  // pPlane points to by then. Below, pPlane only tells whether there was one.
  if (pPlane) SavedPlane = *pPlane;
  QF2D_Set3D(nullptr);
  const char* const* ppTable = s_BackEnd.m_ppDiskErrorMessages;
  QFASSERTL(ppTable != nullptr, ASSERT_LIFE,
            "You MUST call MSScreen_SetDiskErrorMessages prior to displaying disk errors");
  if (!ppTable) {
    QFFont_Plot(&s_BackEnd.m_DiskErrorStyle, 480.0f, 320.0f, 200.0f, kNoTableText, true, nullptr);
  } else if (ppTable[Entry]) {
    char Buffer[DISK_ERROR_BUFFER];
    // Converts the text for the font, bounded by the size of the local buffer.
    QFFont_EncodeStringHIGHASCII(Buffer, ppTable[Entry], DISK_ERROR_BUFFER);
    QFFont_Plot(&s_BackEnd.m_DiskErrorStyle, 480.0f, 320.0f, 200.0f, Buffer, true, nullptr);
  }
  QF2D_Set3D(pPlane ? &SavedPlane : nullptr);
}

// Presents one whole frame for loops that run outside the normal frame sequence, and leaves the
// state ready for drawing the next.
void MSScreen_Ready() {
  MSSys_DoResetCheck(true);
  // Without a display the loop is still held to the retrace, and the frame-swap callbacks still
  // run.
  if (!s_BackEnd.m_bStarted) {
    VIWaitForRetrace();
    g_QFCB_FrameSwap.CallFns(nullptr);
    return;
  }
  MSScreen_ClearPendingVSyncFunc();
  MSScreen_PostRender();
  MSScreen_StartFrameCopy(true, true);
  // Waits until the drawing and the copy have finished; otherwise the swap could show a
  // half-written buffer.
  GXDrawDone();
  MSScreen_SwapBuffers(true);
  MSScreenI_ScreenshotOnPower();
  // Runs after the swap, so the viewport is set for the field that follows it.
  MSScreen_PreRender();
  tTEV::SetDirty();
  g_QFCB_FrameSwap.CallFns(nullptr);
}
