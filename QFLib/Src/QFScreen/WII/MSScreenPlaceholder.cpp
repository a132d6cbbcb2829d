// Placeholder of the screen module until the graphics core exists: no
// picture, but the frame's order of work and its pace.  A frame hands
// finished loads on, runs the reset and drive-status checks on the main
// thread, waits for the next frame at the display rate (60 Hz, or 50 Hz in a
// 50 Hz mode) and fires g_QFCB_FrameSwap.  The reset fade is complete at once
// and disc-error messages go to the debug channel.
#include <atomic>

#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "QFAsset/QFAsset.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSysNeighbours.h"
#include "QFThread/QFThread.h"

namespace {

float s_Gamma = 1.0f;
const char** s_ppDiskErrorMessages = nullptr;
int32_t s_LastDriveState = 0;
OSTime s_NextFrame = 0;

OSTime FramePeriod() {
  const HostConfig& Config = HostGetConfig();
  const bool b60Hz = Config.tv != VI_PAL || Config.mode60Hz;
  return OS_TIMER_CLOCK / (b60Hz ? 60 : 50);
}

// Headless runs move the virtual clock by one frame; windowed runs sleep until
// the frame's time has come.
void WaitForNextFrame() {
  const OSTime Period = FramePeriod();
  if (HostOSGetClockMode() == HostOSClockMode::Virtual) {
    HostOSFramePresented(Period);
    return;
  }
  const OSTime Now = OSGetTime();
  if (s_NextFrame == 0 || Now - s_NextFrame > Period) s_NextFrame = Now;
  if (s_NextFrame > Now) OSSleepTicks(s_NextFrame - Now);
  s_NextFrame += Period;
}

}  // namespace

void QFScreen_Initialise(bool) {}

void QFScreen_Ready() {
  if (tQFThread::IsGraphicsThread()) {
    tQFAsset::FlushFinaliseList();
    MSSys_DoResetCheck(true);
    MSSys_CheckDriveStatus();
  }
  WaitForNextFrame();
  g_QFCB_FrameSwap.CallFns(nullptr);
}

void MSScreen_Ready() {
  MSSys_DoResetCheck(true);
  WaitForNextFrame();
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
