// Reset, power, the ways out of the program, disc errors and the locked-cache
// count.
//
// The request flags are set from other contexts (the power callback runs on
// the console layer's callback thread) and read by the main thread, so they
// are lock-free atomics; nothing else is shared.
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "Platform/DVD.h"
#include "Platform/OS.h"
#include "Platform/VI.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFMV/QFFMV.h"
#include "QFInput/QFInput.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFScreen/QFScreen.h"
#include "QFSnd/QFSnd.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSys.h"
#include "QFThread/QFThread.h"
#include "XQMem/XQMem.h"

namespace {

std::atomic<bool> s_bConsoleButtonsEnabled{false};
std::atomic<bool> s_bRequireReset{false};
std::atomic<bool> s_bRequireShutdown{false};
std::atomic<bool> s_bRequireReturnToDataManager{false};
std::atomic<bool> s_bRequireReturnToMenu{false};
std::atomic<bool> s_bDiskErrorDetected{false};
std::atomic<tMSSysDiskErrorFn> s_pDiskErrorCallback{nullptr};
int32_t s_LCCount = 0;
// Set once the console call has been made (only a test's recorder returns
// from it): the exit sequence never runs twice.
std::atomic<bool> s_bLeaving{false};
// A shutdown callback may postpone the exit (a save being written) for this
// long at most, counted from the first pass it postponed: a request that
// never completes must not keep the program from ending.
constexpr uint32_t SHUTDOWN_WAIT_LIMIT_MS = 5000;
// Main thread only.
bool s_bPostponed = false;
uint32_t s_PostponedSince = 0;

void ConsoleRestart(uint32_t ResetCode) { OSRestart(ResetCode); }
constexpr tMSSysConsoleCalls s_ConsoleCalls = {OSShutdownSystem, OSReturnToMenu, OSReturnToDataManager,
                                               ConsoleRestart};
std::atomic<const tMSSysConsoleCalls*> s_pConsoleCalls{&s_ConsoleCalls};

bool AnyRequest() {
  return s_bRequireReset || s_bRequireShutdown || s_bRequireReturnToDataManager || s_bRequireReturnToMenu;
}

void StopVibration() {
  tQFInput* pInput = tQFInput::Get();
  if (!pInput) return;
  for (int32_t User = 0; User < tQFInput::NUM_USERS; ++User) {
    tQFInput::tUser* pUser = pInput->GetUser(User);
    if (pUser) pUser->Vibrate(0.0f, 0);
  }
}

bool MoviePlaying() {
  const int32_t State = tQFFMV::GetState();
  return State == tQFFMV::PLAYING || State == tQFFMV::PAUSED;
}

// Holds the caller until the reset button is let go.  The main thread keeps
// taking the window's events meanwhile, or the release would never be seen.
void WaitForResetRelease() {
  while (OSGetResetButtonState()) {
    HostVIPumpEvents();
    OSSleepMilliseconds(1);
  }
}

void LeaveProgram() {
  const tMSSysConsoleCalls* pCalls = s_pConsoleCalls.load();
  if (s_bRequireShutdown) {
    QFDebug_Printf("OSShutdownSystem()\n");
    pCalls->m_pShutdown();
  } else if (s_bDiskErrorDetected) {
    QFDebug_Printf("OSReturnToMenu()\n");
    pCalls->m_pReturnToMenu();
  } else if (s_bRequireReturnToDataManager) {
    QFDebug_Printf("OSReturnToDataManager()\n");
    pCalls->m_pReturnToDataManager();
  } else if (s_bRequireReturnToMenu) {
    QFDebug_Printf("OSReturnToMenu()\n");
    pCalls->m_pReturnToMenu();
  } else {
    QFDebug_Printf("OSRestart()\n");
    pCalls->m_pRestart(0);
  }
}

}  // namespace

void MSSys_EnableConsoleButtons() {
  s_LCCount = 0;
  s_bConsoleButtonsEnabled = true;
  s_bRequireReset = false;
  s_bRequireShutdown = false;
  s_bRequireReturnToDataManager = false;
  s_bRequireReturnToMenu = false;
}

void MSSys_PowerCallBack() {
  if (s_bConsoleButtonsEnabled) s_bRequireShutdown = true;
}

void MSSys_ReturnToDataManager() {
  if (s_bConsoleButtonsEnabled) s_bRequireReturnToDataManager = true;
}

#if ORBIAN_RELEASE_BUILD
bool MSSys_IsResetting() { return AnyRequest(); }

void MSSys_ForceReset() {
  if (s_bConsoleButtonsEnabled) s_bRequireReset = true;
}

void MSSys_ForceReturnToMenu() {
  if (s_bConsoleButtonsEnabled) s_bRequireReturnToMenu = true;
}
#endif

void MSSys_DoResetCheck(bool bRender) {
  if (!AnyRequest() && s_bConsoleButtonsEnabled && OSGetResetButtonState()) {
    // A reset happens when the button is let go, not when it goes down.
    WaitForResetRelease();
    s_bRequireReset = true;
  }
  if (!bRender) return;
  if (!tQFThread::IsGraphicsThread()) {
    QFFAIL("Don't render the reset fade from a thread tht does not own the graphics!");
    // Only the main thread may draw on the host: the fade is left to it.
    return;
  }
  if (!AnyRequest() || s_bLeaving) return;

  StopVibration();
  const bool bFaded = MSScreen_ResetFade(false);
  const int32_t Answer = g_QFCB_Shutdown.CallFns(reinterpret_cast<void*>(static_cast<uintptr_t>(0)));
  // A shutdown callback that answers non-zero (a save being written)
  // postpones the exit to a later frame, within the limit.
  if (Answer != 0) {
    const uint32_t Now = QFSys_GetTime();
    if (!s_bPostponed) {
      s_bPostponed = true;
      s_PostponedSince = Now;
    }
    const uint32_t Waited = QFSys_TimeDiff(s_PostponedSince, Now);
    if (Waited < SHUTDOWN_WAIT_LIMIT_MS) return;
    QFDebug_Printf("Shutdown postponed by its callbacks for %u ms: leaving without waiting longer\n", Waited);
  }
  if (!bFaded) return;

  s_bLeaving = true;
  MSScreen_ResetFade(true);
  QFScreen_SetGamma(1.0f, false);
  // The heaps are locked before the other threads are parked: a thread
  // parked inside a claim would hold the heaps' lock for ever, and this
  // thread would wait for it for ever.  Locked first, a thread inside a
  // claim finishes it, and one that asks for memory later waits for the
  // lock where it is parked.
  tXQMem::Lock(true, false);
  tQFThread::SuspendAllThreads();
  MSSys_ClearResetData();
  g_QFCB_Shutdown.CallFns(reinterpret_cast<void*>(static_cast<uintptr_t>(1)));
  MSSys_StoreResetData();
  LeaveProgram();
}

void MSSys_CheckDriveStatus() {
  for (;;) {
    const int32_t State = DVDGetDriveStatus();
    switch (State) {
      case DVD_STATE_FATAL_ERROR:
      case DVD_STATE_NO_DISK:
      case DVD_STATE_COVER_OPEN:
      case DVD_STATE_WRONG_DISK:
      case DVD_STATE_RETRY: {
        if (!tQFThread::IsGraphicsThread()) {
          // Only the main thread shows the message; its next check does.
          QFDebug_Printf("Disk error on thread detected: %d\n", State);
          return;
        }
        if (State != DVD_STATE_FATAL_ERROR && MSScreenHomeMenu_IsActive()) return;
        if (MoviePlaying()) {
          tQFFMV::Reset();
          return;
        }
        if (!s_bDiskErrorDetected) {
          s_bDiskErrorDetected = true;
          if (tQFSnd::Created()) tQFSnd::Get()->PauseAll(nullptr, true);
          if (tMSSysDiskErrorFn pFn = s_pDiskErrorCallback.load()) pFn(true);
        }
        StopVibration();
        MSScreen_DisplayDriveStatusErrorMessage(State);
        MSScreen_Ready();
        break;
      }
      case DVD_STATE_END:
      case DVD_STATE_MOTOR_STOPPED:
      case DVD_STATE_PAUSING:
        if (s_bDiskErrorDetected) {
          s_bDiskErrorDetected = false;
          if (tQFSnd::Created()) tQFSnd::Get()->PauseAll(nullptr, false);
          if (tMSSysDiskErrorFn pFn = s_pDiskErrorCallback.load()) pFn(false);
        }
        return;
      case DVD_STATE_BUSY:
        if (!s_bDiskErrorDetected) return;
        OSSleepMilliseconds(1);
        break;
      default:
        // Waiting, cover closed, ignored, cancelled and unknown states pass
        // soon: poll again.
        OSSleepMilliseconds(1);
        break;
    }
  }
}

void MSSys_DVDReadAsyncWait(DVDCommandBlock* pRequest) {
  for (;;) {
    MSSys_DoResetCheck(false);
    const int32_t State = DVDGetCommandBlockStatus(pRequest);
    switch (State) {
      case DVD_STATE_END:
      case DVD_STATE_MOTOR_STOPPED:
      case DVD_STATE_IGNORED:
      case DVD_STATE_CANCELED:
        return;
      case DVD_STATE_FATAL_ERROR:
      case DVD_STATE_WAITING:
      case DVD_STATE_NO_DISK:
      case DVD_STATE_COVER_OPEN:
      case DVD_STATE_WRONG_DISK:
      case DVD_STATE_RETRY:
        if (MoviePlaying()) {
          tQFFMV::Reset();
          return;
        }
        MSSys_CheckDriveStatus();
        break;
      default:
        break;
    }
    OSSleepMilliseconds(2);
  }
}

void MSSys_SetDiskErrorCallback(tMSSysDiskErrorFn pFn) { s_pDiskErrorCallback = pFn; }

void MSSys_ReportUnreadableDisc(const char* pFormat, ...) {
  char What[256] = "";
  if (pFormat) {
    va_list Args;
    va_start(Args, pFormat);
    std::vsnprintf(What, sizeof(What), pFormat, Args);
    va_end(Args);
  }
  HostDVDSetUnreadable(What);
}

void MSSys_LCEnable() { ++s_LCCount; }

void MSSys_LCDisable() { --s_LCCount; }

void MSSys_SetConsoleCalls(const tMSSysConsoleCalls* pCalls) { s_pConsoleCalls = pCalls ? pCalls : &s_ConsoleCalls; }

tMSSysState MSSys_GetState() {
  return {s_bConsoleButtonsEnabled, s_bRequireReset,     s_bRequireShutdown, s_bRequireReturnToDataManager,
          s_bRequireReturnToMenu,   s_bDiskErrorDetected, s_LCCount};
}

void MSSys_ResetState() {
  MSSys_EnableConsoleButtons();
  s_bConsoleButtonsEnabled = false;
  s_bDiskErrorDetected = false;
  s_pDiskErrorCallback = nullptr;
  s_bLeaving = false;
  s_bPostponed = false;
  s_PostponedSince = 0;
}
