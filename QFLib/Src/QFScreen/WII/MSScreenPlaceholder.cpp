// Placeholder of the screen module until the graphics core exists: an empty
// picture, but the frame's order of work and its pace.  The video output is
// opened (a window, or headless), and a frame hands finished loads on, runs
// the reset and drive-status checks on the main thread, shows a black picture
// at the next retrace (60 Hz, or 50 Hz in a 50 Hz mode) and fires
// g_QFCB_FrameSwap.  The display record and the render mode that 2D drawing
// reads are set from the chosen video mode.  The reset fade is complete at
// once, disc-error messages go to the debug channel, and a screenshot asked
// for on the command line is written as the program ends.
#include <cstdio>
#include <string>

#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"
#include "QFAsset/QFAsset.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSPostProcess.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WIIScreen.h"
#include "QFSys/MSSys.h"
#include "QFThread/QFThread.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t FIFO_SIZE = 256 * 1024;

float s_Gamma = 1.0f;
const char** s_ppDiskErrorMessages = nullptr;
int32_t s_LastDriveState = 0;
OSTime s_NextFrame = 0;
bool s_bVideo = false;
void* s_pFrameBuffers[2] = {};
int32_t s_CurrentBuffer = 0;

const GXRenderModeObj* ChooseMode() {
  switch (VIGetTvFormat()) {
    case VI_NTSC:
      return &GXNtsc480IntDf;
    case VI_MPAL:
      return &GXMpal480IntDf;
    case VI_PAL:
      return HostGetConfig().mode60Hz ? &GXEurgb60Hz480IntDf : &GXPal528IntDf;
    default:
      return &GXEurgb60Hz480IntDf;
  }
}

OSTime FramePeriod() {
  const HostConfig& Config = HostGetConfig();
  const bool b60Hz = Config.tv != VI_PAL || Config.mode60Hz;
  return OS_TIMER_CLOCK / (b60Hz ? 60 : 50);
}

// Without a window the retrace does not wait: a real-time run sleeps until
// the frame's time has come (a headless run's virtual clock has moved on by
// a frame already).
void PaceWithoutWindow() {
  if (HostGXGetBackend() == HostGXBackendKind::OpenGLWindow || HostOSGetClockMode() != HostOSClockMode::Real)
    return;
  const OSTime Period = FramePeriod();
  const OSTime Now = OSGetTime();
  if (s_NextFrame == 0 || Now - s_NextFrame > Period) s_NextFrame = Now;
  if (s_NextFrame > Now) OSSleepTicks(s_NextFrame - Now);
  s_NextFrame += Period;
}

// The chosen mode: what the display record and the 2D projection read.
GXRenderModeObj s_RenderMode;

void OpenVideo() {
  s_RenderMode = *ChooseMode();
  const GXRenderModeObj& Mode = s_RenderMode;
  g_WIIScreen.pRenderMode = &s_RenderMode;
  __QFScreen.Width = 640;
  __QFScreen.Height = Mode.efbHeight;
  __QFScreen.FrameHeight = Mode.efbHeight;
  __QFScreen.ClearFlags = 0xF;
  const int32_t FrameBufferSize = ((Mode.fbWidth + 15) & ~15) * Mode.xfbHeight * 2;
  void* pFifo =
      tXQMem::Claim(FIFO_SIZE, XQMEM_NORMAL | XQMem_Heap(1) | XQMem_Align(32), __LINE__, "MSScreenPlaceholder.cpp");
  s_pFrameBuffers[0] = tXQMem::Claim(FrameBufferSize, XQMEM_NORMAL | XQMem_Heap(1) | XQMem_Align(32), __LINE__,
                                     "MSScreenPlaceholder.cpp");
  s_pFrameBuffers[1] = tXQMem::Claim(FrameBufferSize, XQMEM_NORMAL | XQMem_Heap(1) | XQMem_Align(32), __LINE__,
                                     "MSScreenPlaceholder.cpp");
  if (!pFifo || !s_pFrameBuffers[0] || !s_pFrameBuffers[1]) return;
  HostGXSetBackend(HostGetConfig().headless ? HostGXBackendKind::OpenGLHeadless : HostGXBackendKind::Auto);
  VIInit();
  VIConfigure(&Mode);
  GXInit(pFifo, FIFO_SIZE);
  GXSetViewport(0, 0, Mode.fbWidth, Mode.efbHeight, 0, 1);
  GXSetScissor(0, 0, Mode.fbWidth, Mode.efbHeight);
  GXSetDispCopySrc(0, 0, Mode.fbWidth, Mode.efbHeight);
  const uint32_t Lines = GXSetDispCopyYScale(GXGetYScaleFactor(Mode.efbHeight, Mode.xfbHeight));
  GXSetDispCopyDst(Mode.fbWidth, static_cast<uint16_t>(Lines));
  GXSetCopyFilter(Mode.aa, Mode.sample_pattern, GX_TRUE, Mode.vfilter);
  GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
  GXSetCopyClear(GXColor{0, 0, 0, 255}, 0x00FFFFFF);
  GXSetDispCopyGamma(GX_GM_1_0);
  s_bVideo = true;
}

// Shows the next (empty) picture at the next retrace.
void PresentFrame() {
  if (s_bVideo) {
    GXCopyDisp(s_pFrameBuffers[s_CurrentBuffer], GX_TRUE);
    GXDrawDone();
    VISetNextFrameBuffer(s_pFrameBuffers[s_CurrentBuffer]);
    VISetBlack(false);
    VIFlush();
    VIWaitForRetrace();
    s_CurrentBuffer ^= 1;
  } else if (HostOSGetClockMode() == HostOSClockMode::Virtual) {
    HostOSFramePresented(FramePeriod());
  }
  PaceWithoutWindow();
}

// The last pass of the shutdown callbacks writes the screenshot asked for on
// the command line: the last picture shown.
int32_t SaveScreenshot(void* pSystemData, void*) {
  if (pSystemData == nullptr) return 0;
  const std::string& Path = HostGetConfig().screenshot;
  if (!s_bVideo || !HostGXSaveScreenshot(Path)) std::fprintf(stderr, "screenshot %s could not be written\n", Path.c_str());
  return 0;
}

}  // namespace

void QFScreen_Initialise(bool) {
  OpenVideo();
  if (!HostGetConfig().screenshot.empty()) g_QFCB_Shutdown.AddFn(SaveScreenshot, nullptr);
}

void QFScreen_Ready() {
  if (tQFThread::IsGraphicsThread()) {
    tQFAsset::FlushFinaliseList();
    MSSys_DoResetCheck(true);
    MSSys_CheckDriveStatus();
  }
  PresentFrame();
  g_QFCB_FrameSwap.CallFns(nullptr);
}

void MSScreen_Ready() {
  MSSys_DoResetCheck(true);
  PresentFrame();
  g_QFCB_FrameSwap.CallFns(nullptr);
}

void QFScreen_SetGamma(float Gamma, bool) { s_Gamma = Gamma; }

bool MSScreen_ResetFade(bool) { return true; }

void MSScreen_SetDiskErrorMessages(const char** ppMessages) { s_ppDiskErrorMessages = ppMessages; }

void MSScreen_DisplayDriveStatusErrorMessage(int32_t DriveState) {
  if (DriveState == s_LastDriveState) return;
  s_LastDriveState = DriveState;
  QFDebug_Printf("Drive status %d\n", DriveState);
}

void MSScreenHomeMenu_Initialise() {}

bool MSScreenHomeMenu_IsActive() { return false; }

void MSPostProcess_Initialise() {}
