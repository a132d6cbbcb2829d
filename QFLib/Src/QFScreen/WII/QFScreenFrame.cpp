// The screen interface: start-up, the frame end with its steps in order,
// render targets, pixel reads, the gamma, fades, snapshots, the light
// buffers and the screenshot that the command line asks for.
#include <cmath>
#include <cstdio>
#include <string>

#include "MenuLib/MLGlobals.h"
#include "Platform/DVD.h"
#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/OS.h"
#include "Platform/Processor.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetPool.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WIIScreen.h"
#include "QFScreen/WII/MSScreenInternal.h"
#include "QFSys/MSSys.h"
#include "QFThread/QFThread.h"
#include "XQMem/XQMem.h"

// Takes a finished picture from the embedded frame buffer to the display and prepares the next
// frame. QFScreen_Initialise must run first: it records the graphics thread, on which
// QFScreen_Ready then works through its fixed sequence of phases, while other threads and calls
// before start-up take a shorter path of retrace and callbacks. Requests and settings are kept in
// s_State and __QFScreen, so a snapshot asked for during a frame is written at its end. With a
// render target set, QFScreen_RenderBufferReady copies the drawing into that target's texture
// instead. Motion blur links frames: one frame end keeps a half-size copy, which the next blends
// over its picture.
int32_t tQFScreen::m_FrameCount = 0;

namespace {

constexpr int32_t NUM_LIGHT_BUFFERS = 3;
constexpr int32_t LIGHT_BUFFER_SIZES[NUM_LIGHT_BUFFERS][2] = {{320, 240}, {320, 240}, {320, 240}};
constexpr float MIN_GAMMA = 0.1f;
constexpr float MAX_GAMMA = 3.0f;
// Blur alpha is the share of the old picture in the blend. At 240 the new picture still has
// 15/255, about 6 percent; at 255 the old picture would cover it completely and the screen would
// seem frozen.
constexpr int32_t MAX_BLUR_ALPHA = 240;
constexpr int32_t SNAPSHOT_HEADER = 16;

// State that outlives a frame. The default values are also the reset values, since
// QFScreen_ResetForTests assigns a fresh instance.
struct tScreenState {
  // True once a frame with blur has ended its blur phase: the frame end then keeps a copy, and the
  // next frame may blend it. It goes back to false on the first frame without blur.
  bool m_bCopyFrameBuffer = false;
  bool m_bSnapshotRequested = false;
  // The next number to try for a snapshot name. It only grows during a run, so names already tried
  // are not tested again.
  int32_t m_SnapshotNumber = 0;
  float m_Gamma = 1.0f;
  // The level as 0-255, converted from a fraction by QFScreen_SetFade.
  uint32_t m_Fade = 0;
  uint32_t m_FadeColour = 0;
  tWIIBitmap* m_pLightBuffers[NUM_LIGHT_BUFFERS] = {};
  tWIIBitmap* m_pLastFrame = nullptr;
  bool m_bInAssetBrowser = false;
  // Set when the attempt begins, not when it succeeds, so a failed screenshot is not tried again
  // at shutdown.
  bool m_bScreenshotWritten = false;
  bool m_bScreenshotCallback = false;
  tQFScreenPhaseHook m_pPhaseHook = nullptr;
};

tScreenState s_State;

// Tells the hook which step is about to run. QFScreen_Ready calls this before the step, so a hook
// sees the order of the phases even where a step does nothing.
void Phase(tQFScreenPhase Which) {
  if (s_State.m_pPhaseHook) s_State.m_pPhaseHook(Which);
}

// The PNG that the command line asks for: the picture shown when the power
// button is first seen pressed (frame N of --frames N), else the last one
// shown when the program ends.  One that cannot be written fails the run.
void WriteCommandLineScreenshot() {
  s_State.m_bScreenshotWritten = true;
  const std::string Path = HostGetConfig().screenshot;
  if (!MSScreenI_IsStarted() || !HostGXSaveScreenshot(Path)) {
    std::fprintf(stderr, "screenshot %s could not be written\n", Path.c_str());
    HostOSSetFailureStatus(1);
  }
}

}  // namespace

void MSScreenI_ScreenshotOnPower() {
  // The power request can stay set over several frames, so the written flag keeps the picture of
  // the first one. QFScreen_Ready calls this right after the swap, when the finished frame is the
  // one shown.
  if (!s_State.m_bScreenshotWritten && HostOSPowerRequested() && !HostGetConfig().screenshot.empty())
    WriteCommandLineScreenshot();
}

namespace {

int32_t ScreenshotAtShutdown(void* pSystemData, void*) {
  // Does nothing when the first argument is null or when the power button has already led to a
  // screenshot.
  if (pSystemData != nullptr && !s_State.m_bScreenshotWritten) WriteCommandLineScreenshot();
  return 0;
}

// Writes the highest byte first whatever the byte order of the processor: 640, which is 0x280,
// becomes 00 00 02 80.
void BigEndian32(uint8_t* p, uint32_t Value) {
  p[0] = static_cast<uint8_t>(Value >> 24);
  p[1] = static_cast<uint8_t>(Value >> 16);
  p[2] = static_cast<uint8_t>(Value >> 8);
  p[3] = static_cast<uint8_t>(Value);
}

bool NameExists(const char* pName) {
  DVDFileInfo File;
  if (!DVDOpen(pName, &File)) return false;
  DVDClose(&File);
  return true;
}

// The picture shown, as the video interface holds it, into the next
// free "SHOT%04d.yuv" of the write folder.
void WriteSnapshot() {
  // Cleared before anything can fail, so a snapshot that is skipped or cannot be created is
  // dropped and not repeated every frame.
  s_State.m_bSnapshotRequested = false;
  if (g_WIIScreen.pRenderBuffer) {
    // The target's size is not the frame buffer's: the read would run past it.
    QFDebug_Printf("Snapshot skipped: drawing goes into a render target\n");
    return;
  }
  char Name[32];
  // The number moves on before the name is tested, so the loop ends with it already past the name
  // chosen. If SHOT0000.yuv and SHOT0001.yuv exist, the file becomes SHOT0002.yuv and the counter
  // stands at 3.
  do {
    std::snprintf(Name, sizeof(Name), "SHOT%04d.yuv", static_cast<int>(s_State.m_SnapshotNumber));
    ++s_State.m_SnapshotNumber;
  } while (NameExists(Name));
  std::FILE* pFile = HostDVDCreateFile(Name);
  if (!pFile) {
    QFDebug_Printf("Snapshot %s could not be created\n", Name);
    return;
  }
  // Eight bytes of tag, then the width at offset 8 and the height at offset 12, both big-endian.
  // The picture follows directly at offset 16.
  uint8_t Header[SNAPSHOT_HEADER] = {'N', 'G', 'C', 0, 'Y', 'U', 'V', 0};
  BigEndian32(Header + 8, static_cast<uint32_t>(__QFScreen.Width));
  BigEndian32(Header + 12, static_cast<uint32_t>(__QFScreen.FrameHeight));
  for (uint8_t Byte : Header) std::fputc(Byte, pFile);
  const void* pShown = VIGetCurrentFrameBuffer();
  // Before a picture has been shown there is no frame buffer, and the file then holds the header
  // alone.
  if (pShown) {
    HostGXSyncXFBMemory(pShown);
    // The picture takes two bytes for each pixel, so 640 by 480 gives 614400 bytes after the
    // header.
    std::fwrite(pShown, 1, static_cast<size_t>(__QFScreen.Width) * __QFScreen.FrameHeight * 2, pFile);
  }
  std::fclose(pFile);
}

// The last-frame bitmap, half the screen's size, made at its first use.
void CreateLastFrame() {
  if (s_State.m_pLastFrame) return;
  // If this fails the pointer stays null and the next call tries again; both users of the bitmap
  // test for null after calling.
  s_State.m_pLastFrame = tWIIBitmap::CreateBitmap("LastFrame", __QFScreen.Width / 2, __QFScreen.Height / 2,
                                                  GX_TF_RGB565, false, nullptr, nullptr);
}

// The motion-blur set-up: the last frame's colour at the rasterised alpha,
// blended over the picture without depth.
tTEV& BlurTev() {
  // Built at the first blur and kept for the rest of the program. The texture slot is added empty,
  // because MSScreen_RenderBlur puts the bitmap into it at each use.
  static tTEV* s_pTev = nullptr;
  if (!s_pTev) {
    s_pTev = new (XQMEM_NORMAL, __LINE__, "QFScreen") tTEV;
    const GXTexMapID Map = s_pTev->AddTexture(nullptr);
    const GXTexCoordID Coord = s_pTev->AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    tTEV::tStage* pStage = s_pTev->AddStage();
    pStage->SetTevOrder(Coord, Map, GX_COLOR0A0);
    // The stage adds its fourth input to a mix of the first three. With those at zero the texture
    // colour passes unchanged, and the alpha inputs below pass the rasterised alpha in the same
    // way.
    pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    pStage->SetTevAlphaIn(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    pStage->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    pStage->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    // Result = old picture * alpha + new picture * (1 - alpha). With alpha 128 the two count for
    // about half each.
    s_pTev->SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    s_pTev->SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  }
  return *s_pTev;
}

// The finished picture at half size into the last-frame bitmap.
void CopyToLastFrame() {
  const GXRenderModeObj& Mode = MSScreenI_RenderMode();
  CreateLastFrame();
  if (!s_State.m_pLastFrame || !s_State.m_pLastFrame->GetImageData()) return;
  GXSetDispCopyGamma(GX_GM_1_0);
  // The vertical filter is off here, unlike for the copy to the display: the picture is blended
  // back in again and again, and would get softer each time.
  GXSetCopyFilter(Mode.aa, Mode.sample_pattern, GX_FALSE, Mode.vfilter);
  GXSetTexCopySrc(0, 0, Mode.fbWidth, Mode.efbHeight);
  // GX_TRUE asks for the 2x2 box filter, which halves the source in both directions and so matches
  // the halved destination size.
  GXSetTexCopyDst(Mode.fbWidth / 2, Mode.efbHeight / 2, static_cast<GXTexFmt>(s_State.m_pLastFrame->GetImageFormat()),
                  GX_TRUE);
  // The second argument clears the embedded frame buffer after the copy, so the next frame starts
  // clean when blur has kept the picture until here.
  GXCopyTex(s_State.m_pLastFrame->GetImageData(), GX_TRUE);
}

#if !ORBIAN_RELEASE_BUILD
// User 0 holding up and start opens the asset browser, once.
void CheckAssetBrowser() {
  // The flag guards against re-entry: should the browser end its own frames through
  // QFScreen_Ready, this check is reached again while Display is still running.
  if (s_State.m_bInAssetBrowser || !QFInput_IsCreated()) return;
  tQFInput::tUser* pUser = tQFInput::Get()->GetUser(0);
  if (!pUser) return;
  const tQFInput::tReadData* pRead = pUser->ReadInput();
  const uint32_t Wanted = tQFInput::ACTION_UP | tQFInput::ACTION_START;
  // Both bits have to be present in the same read; up alone or start alone does not open the
  // browser.
  if (!pRead || (pRead->m_Pressed & Wanted) != Wanted) return;
  s_State.m_bInAssetBrowser = true;
  {
    // The inner block destroys the browser before the flag is cleared, so its destructor still
    // runs under the guard.
    tQFAssetDebug Browser;
    Browser.Display();
  }
  s_State.m_bInAssetBrowser = false;
}
#endif

// Before the display is started (or off the graphics thread): the frame's
// checks, a retrace and the callbacks.
void ReadyWithoutDisplay() {
  // Finalising assets, the reset check and the drive check belong to the graphics thread. Another
  // thread calling QFScreen_Ready gets just the wait, the count and the callbacks.
  if (tQFThread::IsGraphicsThread()) {
    tQFAsset::FlushFinaliseList();
    MSSys_DoResetCheck(true);
  }
  // Keeps a loop that calls QFScreen_Ready at the pace of the display even though no picture is
  // handed over.
  VIWaitForRetrace();
  ++tQFScreen::m_FrameCount;
  g_QFCB_FrameSwap.CallFns(nullptr);
  if (tQFThread::IsGraphicsThread()) MSSys_CheckDriveStatus();
}

}  // namespace

// The thread that calls this becomes the graphics thread, and QFScreen_Ready does its full work on
// that thread alone. GX and VI are set up before MSScreen_PreRender opens the first frame.
void QFScreen_Initialise(bool) {
  tQFThread::SetGraphicsThread(OSGetCurrentThread());
  VIInit();
  VISetTrapFilter(true);
  MSScreen_Initialise();
  MSScreen_InitGX();
  MSScreen_InitVI();
  MSScreen_PreRender();
  QFScreen_CreateLightBuffers();
  // The flag stops a second initialisation from adding the callback twice; QFScreen_ResetForTests
  // uses it to know whether there is one to remove.
  if (!HostGetConfig().screenshot.empty() && !s_State.m_bScreenshotCallback) {
    s_State.m_bScreenshotCallback = true;
    g_QFCB_Shutdown.AddFn(ScreenshotAtShutdown, nullptr);
  }
}

void QFScreen_ReadyWithoutDrawing() {
  // What was drawn anyway (a development line drawn by an update) is
  // finished here, so that undrawn frames do not pile up unfinished work.
  if (MSScreenI_IsStarted() && tQFThread::IsGraphicsThread()) GXDrawDone();
  ReadyWithoutDisplay();
}

// Ends the frame. The order matters: assets are finalised and blur is drawn while the picture is
// still open, GXDrawDone then waits until the graphics processor has finished, and only after that
// is the picture copied and swapped. The bookkeeping and callbacks for the next frame come last.
void QFScreen_Ready() {
  if (!MSScreenI_IsStarted() || !tQFThread::IsGraphicsThread()) {
    ReadyWithoutDisplay();
    return;
  }
  const GXRenderModeObj& Mode = MSScreenI_RenderMode();
  Phase(QFSCREEN_PHASE_BREAK_CHECK);
  if (__atomic_load_n(&g_BreakOnReady, __ATOMIC_RELAXED)) QFDebug_Break();
  Phase(QFSCREEN_PHASE_FINALISE_ASSETS);
  tQFAsset::FlushFinaliseList();
  Phase(QFSCREEN_PHASE_FRAME_RATE);
  MSScreen_CalculateFrameRate();
  Phase(QFSCREEN_PHASE_VSYNC_FUNC);
  MSScreen_ClearPendingVSyncFunc();
  Phase(QFSCREEN_PHASE_BLUR);
  int32_t Blur = MSScreen_UpdateBlur();
  // Clamped here because MSScreen_RenderBlur narrows the alpha to one byte.
  if (Blur > MAX_BLUR_ALPHA) Blur = MAX_BLUR_ALPHA;
  if (Blur < 0) Blur = 0;
  if (Blur > 0) {
    // The first frame with blur has no copy of its predecessor yet, so it just sets the flag.
    // Without this test, blur switched on again later would blend in an old picture from the last
    // time it was used.
    if (s_State.m_bCopyFrameBuffer) MSScreen_RenderBlur(Blur);
    s_State.m_bCopyFrameBuffer = true;
  } else {
    s_State.m_bCopyFrameBuffer = false;
  }
  Phase(QFSCREEN_PHASE_RESET_CHECK);
  MSSys_DoResetCheck(true);
  Phase(QFSCREEN_PHASE_HOME_MENU);
  MSScreenHomeMenu_Poll();
  Phase(QFSCREEN_PHASE_POST_RENDER);
  MSScreen_PostRender();
  Phase(QFSCREEN_PHASE_COPY_SETTINGS);
  GXSetCopyFilter(Mode.aa, Mode.sample_pattern, GX_TRUE, Mode.vfilter);
  GXSetDispCopyGamma(GX_GM_1_0);
  Phase(QFSCREEN_PHASE_DRAW_DONE);
  GXDrawDone();
  Phase(QFSCREEN_PHASE_MARK_DRAWN);
  // Stays true through the copies, the swap, the frame-swap callbacks and the drive check, so code
  // run from there can tell that the frame is complete.
  __QFScreen.bDrawingDone = true;
  Phase(QFSCREEN_PHASE_FRAME_COPY);
  // With blur on, the embedded frame buffer must survive this copy, because CopyToLastFrame reads
  // it again below and clears it itself.
  MSScreen_StartFrameCopy(true, !s_State.m_bCopyFrameBuffer);
  Phase(QFSCREEN_PHASE_SWAP);
  MSScreen_SwapBuffers(true);
  MSScreenI_ScreenshotOnPower();
  Phase(QFSCREEN_PHASE_LAST_FRAME_COPY);
  // Runs after the blur was drawn, so the copy already contains earlier pictures. This is what
  // makes a trail fade over several frames instead of showing one ghost.
  if (s_State.m_bCopyFrameBuffer) CopyToLastFrame();
  Phase(QFSCREEN_PHASE_HOST_SCREENSHOT);
#if !ORBIAN_RELEASE_BUILD
  MSScreen_HIOScreenshot();
#endif
  Phase(QFSCREEN_PHASE_SNAPSHOT);
  if (s_State.m_bSnapshotRequested) WriteSnapshot();
  Phase(QFSCREEN_PHASE_PRE_RENDER);
  MSScreen_PreRender();
  Phase(QFSCREEN_PHASE_PIPELINE_DIRTY);
  // The blur and the copies have changed graphics state during the frame end, so the next tTEV
  // set-up must not count on what was applied before.
  tTEV::SetDirty();
  Phase(QFSCREEN_PHASE_FRAME_COUNT);
  ++tQFScreen::m_FrameCount;
  Phase(QFSCREEN_PHASE_FRAME_SWAP_CALLBACKS);
  g_QFCB_FrameSwap.CallFns(nullptr);
  Phase(QFSCREEN_PHASE_DRIVE_STATUS);
  MSSys_CheckDriveStatus();
  Phase(QFSCREEN_PHASE_MARK_DRAWING);
  __QFScreen.bDrawingDone = false;
  Phase(QFSCREEN_PHASE_ASSET_BROWSER);
#if !ORBIAN_RELEASE_BUILD
  // Comes last, when this frame is fully closed and the next one is open, so the browser can draw
  // from a normal state.
  CheckAssetBrowser();
#endif
}

uint32_t QFScreen_GetClearFlags() { return __QFScreen.ClearFlags; }

bool QFScreen_Clear(uint32_t Colour, uint32_t Flags, uint32_t Selection) {
  // Only the bits in Selection change. With flags 3, Flags 4 and Selection 5 the result is (3 &
  // ~5) | (4 & 5) = 6. The clear itself is not done here; the values are just stored.
  __QFScreen.ClearFlags = (__QFScreen.ClearFlags & ~Selection) | (Flags & Selection);
  // The colour is taken only if bit 0 is both selected and set; otherwise the earlier colour
  // stays.
  if (Flags & Selection & 1) __QFScreen.Colour = Colour;
  return true;
}

void QFScreen_SetColour(uint32_t Colour) { __QFScreen.Colour = Colour; }

void QFScreen_SetRenderBuffer(tQFBitmap* pBitmap, bool, tQFBitmap*, uint32_t) {
  // Going from the screen to the screen changes nothing, and the saved clip zone must not be
  // applied over the current one.
  if (!pBitmap && !g_WIIScreen.pRenderBuffer) return;
  // The clip zone is saved only when leaving the screen. On a change from one target to another
  // the current zone belongs to the first target and would overwrite the screen's.
  if (pBitmap && !g_WIIScreen.pRenderBuffer) {
    const tQF2DBox* pZone = QF2D_GetClipZone();
    if (pZone) *MSScreen_GetScreenClipZone() = *pZone;
  }
  g_WIIScreen.pRenderBuffer = pBitmap;
  MSScreen_RenderBufferChanged();
  QF2D_SetClipZone(pBitmap ? nullptr : MSScreen_GetScreenClipZone());
}

tQFBitmap* QFScreen_GetRenderBuffer() { return g_WIIScreen.pRenderBuffer; }

void QFScreen_RenderBufferReady() {
  tQFBitmap* pTarget = g_WIIScreen.pRenderBuffer;
  if (!pTarget) {
    QFScreen_Ready();
    return;
  }
  if (!MSScreenI_IsStarted()) return;
  uint32_t Size = 0;
  int32_t Format = 0;
  void* pTexels = MSScreenI_Texels(pTarget, &Size, &Format);
  if (!pTexels) return;
  // The graphics processor writes the texels behind the processor's cache. Old cache lines would
  // hide the new picture or, if written back later, damage it.
  DCInvalidateRange(pTexels, Size);
  const GXRenderModeObj& Mode = MSScreenI_RenderMode();
  GXSetCopyFilter(Mode.aa, Mode.sample_pattern, GX_FALSE, Mode.vfilter);
  const uint16_t Width = static_cast<uint16_t>(pTarget->GetWidth());
  const uint16_t Height = static_cast<uint16_t>(pTarget->GetHeight());
  GXSetTexCopySrc(0, 0, Width, Height);
  // Copied at full size without the box filter, since the target's own width and height are also
  // the source area.
  GXSetTexCopyDst(Width, Height, MSScreenI_CopyFormat(Format), GX_FALSE);
  MSScreen_StartFrameCopy(false, false);
  GXCopyTex(pTexels, GX_TRUE);
}

tQFBitmap* QFScreen_GetScreenSizeRenderBuffer() { return nullptr; }

uint32_t QFScreen_ReadPixel(int32_t X, int32_t Y, tQFBitmap*) {
  QFASSERT(X >= 0 && X < __QFScreen.Width, "X out of range");
  QFASSERT(Y >= 0 && Y < __QFScreen.Height, "Y out of range");
  // The clamps keep the read inside the picture if the assertions above let the call go on: X = -5
  // reads column 0.
  if (X >= __QFScreen.Width) X = __QFScreen.Width - 1;
  if (X < 0) X = 0;
  if (Y >= __QFScreen.Height) Y = __QFScreen.Height - 1;
  if (Y < 0) Y = 0;
  if (!MSScreenI_IsStarted()) return 0;
  uint32_t ARGB = 0;
  GXPeekARGB(static_cast<uint16_t>(X), static_cast<uint16_t>(Y), &ARGB);
  // Turns ARGB into RGBA by moving alpha to the low byte: 0xFF102030 becomes 0x102030FF.
  return (ARGB << 8) | (ARGB >> 24);
}

void QFScreen_SetGamma(float Gamma, bool bImmediate) {
  // NaN fails every comparison: it counts as out of range like 0.
  const bool bValid = Gamma > 0.0f;
  QFASSERTF(bValid, "Invalid Gamma (%.03f)", static_cast<double>(Gamma));
  if (!bValid) Gamma = MIN_GAMMA;
  if (Gamma < MIN_GAMMA) Gamma = MIN_GAMMA;
  if (Gamma > MAX_GAMMA) Gamma = MAX_GAMMA;
  s_State.m_Gamma = Gamma;
  // The video interface takes tenths, and the fraction is cut off: 1.25 gives 12. The limits 0.1
  // and 3.0 become 1 and 30, while QFScreen_GetGamma returns the clamped value uncut.
  VISetGamma(static_cast<uint32_t>(Gamma * 10.0f));
  // Without the flush and the wait, the new value takes effect with a later flush.
  if (bImmediate) {
    VIFlush();
    VIWaitForRetrace();
  }
}

float QFScreen_GetGamma() { return s_State.m_Gamma; }

void QFScreen_SetFade(float Fraction) {
  // Outside 0-1 (or NaN) the level is clamped, so the conversion is defined.
  const float Level = Fraction * 255.0f;
  // The fraction is cut off, so 0.5 gives 127. NaN fails the first comparison and gives 0.
  s_State.m_Fade = Level > 0.0f ? (Level < 255.0f ? static_cast<uint32_t>(Level) : 255u) : 0u;
}

void QFScreen_SetFadeColour(uint32_t Colour) { s_State.m_FadeColour = Colour & 0xFFFFFF; }
uint32_t QFScreen_GetFade() { return s_State.m_Fade; }
uint32_t QFScreen_GetFadeColour() { return s_State.m_FadeColour; }

void QFScreen_SnapShot() { s_State.m_bSnapshotRequested = true; }

uint32_t QFScreen_GetFrameCount() { return static_cast<uint32_t>(tQFScreen::m_FrameCount); }

#if !ORBIAN_RELEASE_BUILD
int32_t QFScreen_GetRefreshRate() { return 1; }
#endif

void QFScreen_WaitFinishedDrawing() {
  if (MSScreenI_IsStarted()) GXDrawDone();
}

void QFScreen_RecordPrimitivesEnd() {}

void QFScreen_Suspend(int32_t, const char*) { QFScreen_Ready(); }

void QFScreen_Resume(bool, int32_t, const char*) {}

void QFScreen_CreateLightBuffers() {
  for (tWIIBitmap*& rBuffer : s_State.m_pLightBuffers) {
    if (!rBuffer) continue;
    // Released until the pool lets it go (bounded: a reference held
    // elsewhere must not hang the start-up).
    for (int32_t Tries = 0; Tries < 1024 && !rBuffer->Release(); ++Tries) {
    }
    rBuffer = nullptr;
  }
  // The caller's group is put back at the end, so assets it makes afterwards do not land in the
  // group of the light buffers. A caller without a group gets the root.
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup("//Vantrel", true);
  for (int32_t i = 0; i < NUM_LIGHT_BUFFERS; ++i) {
    char Name[32];
    std::snprintf(Name, sizeof(Name), "LightBuffer%d", static_cast<int>(i));
    s_State.m_pLightBuffers[i] = tWIIBitmap::CreateBitmap(Name, LIGHT_BUFFER_SIZES[i][0], LIGHT_BUFFER_SIZES[i][1],
                                                         GX_TF_I8, false, nullptr, nullptr);
  }
  tQFAssetPool::SetGroup(pCaller ? pCaller : tQFAssetPool::GetRoot());
}

// Gives null for an index outside 0-2, and also before the buffers are made or when one could not
// be created.
tQFBitmap* QFScreen_GetLightBuffer(int32_t Index) {
  return Index >= 0 && Index < NUM_LIGHT_BUFFERS ? s_State.m_pLightBuffers[Index] : nullptr;
}

// Draws the kept picture over the present one as a full-screen quad. Alpha must lie in 0-255: it
// is narrowed to one byte, so 256 would become 0. QFScreen_Ready passes at most 240.
void MSScreen_RenderBlur(int32_t Alpha) {
  if (!MSScreenI_IsStarted()) return;
  CreateLastFrame();
  if (!s_State.m_pLastFrame) return;
  // With lighting off and the material taken from the register, the colour set below reaches the
  // blend unchanged, and its alpha is the blur strength.
  tWIILightManager::Get()->DisableLights(GX_SRC_REG);
  tTEV& rTev = BlurTev();
  rTev.SetTexture(0, s_State.m_pLastFrame);
  tTEV::SetDirty();
  rTev.Apply();
  GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, static_cast<uint8_t>(Alpha)});
  MSScreen_Set2D(false, true);
  const GXRenderModeObj& Mode = MSScreenI_RenderMode();
  const float W = Mode.fbWidth;
  const float H = Mode.efbHeight;
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  // Texture coordinates run from 0 to 1 over the whole screen, so the half-size bitmap is
  // stretched back to full size.
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  GXPosition2f32(0.0f, 0.0f);
  GXTexCoord2f32(0.0f, 0.0f);
  GXPosition2f32(0.0f, H);
  GXTexCoord2f32(0.0f, 1.0f);
  GXPosition2f32(W, H);
  GXTexCoord2f32(1.0f, 1.0f);
  GXPosition2f32(W, 0.0f);
  GXTexCoord2f32(1.0f, 0.0f);
  GXEnd();
}

void QFScreen_SetPhaseHook(tQFScreenPhaseHook pHook) { s_State.m_pPhaseHook = pHook; }

// Hands back the bitmaps and the callback before the state is overwritten, because the state holds
// the pointers and the flag needed to do so. The phase hook is lost too and has to be set again.
void QFScreen_ResetForTests() {
  for (tWIIBitmap*& rBuffer : s_State.m_pLightBuffers) {
    if (rBuffer) rBuffer->Release();
    rBuffer = nullptr;
  }
  if (s_State.m_pLastFrame) s_State.m_pLastFrame->Release();
  if (s_State.m_bScreenshotCallback) g_QFCB_Shutdown.RemoveFn(ScreenshotAtShutdown, nullptr);
  s_State = tScreenState();
  tQFScreen::m_FrameCount = 0;
  MSScreenI_Reset();
}
