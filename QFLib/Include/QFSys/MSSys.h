// The console half of the system module: start-up of the timers and the
// language, the stack guards, the reset and power buttons, the ways out of the
// program, disc errors and the locked cache.
//
// Reset and power: the buttons only set request flags (the power button from
// the console's callback context, the reset button once released).  Once per
// presented frame the screen module calls MSSys_DoResetCheck (true), which
// fades the screen out, lets the shutdown callbacks (g_QFCB_Shutdown) postpone
// the exit while they answer non-zero (a save being written), then suspends
// the engine's threads, locks the heap and leaves through one console call:
//
//   shutdown requested          -> shut down
//   a disc error was seen       -> return to the console menu
//   data management requested   -> return to data management
//   return to menu requested    -> return to the console menu (release build)
//   otherwise                   -> restart
//
// A disc error holds the main thread inside MSSys_CheckDriveStatus, showing
// the error message frame after frame, until the drive recovers.
#pragma once

#include <cstdint>

#include "Platform/DVD.h"
#include "Platform/OS.h"
#include "QFSys/MSSysResetData.h"

// Installs the power callback, calls the game's qfmainpreinit, then enables
// the console buttons and clears the requests.
void MSSys_Initialise();
// Records the start of QFSys_GetTime.
void MSSys_InitialiseTimers();
// The game language from the console's language setting.
void MSSys_InitialiseLanguage();

// Protection channels of the stack guards.
enum : int32_t {
  MSSYS_PROTECT_MAIN = 0,
  MSSYS_PROTECT_LOADING = 1,
  MSSYS_PROTECT_AUDIO_FRAME = 2,
  MSSYS_PROTECT_AUDIO_STREAM = 3,
  MSSYS_PROTECT_CHANNELS = 4,
};
// Guards the end of pThread's stack on channel Chan (0-3) under the label
// pName: a thread that runs into it stops the program with "STACK OVERWRITE".
void MSSys_ProtectStack(OSThread* pThread, int32_t Chan, const char* pName);
// Gives channel Chan back (its thread has ended), so that it can guard another
// thread's stack.
void MSSys_UnprotectStack(int32_t Chan);
// The protection error: reports which guarded stack was overrun and halts.
void MSSys_ProtectStackErrorHandler(OSError Error, OSContext* pContext, uint32_t Dsisr, uintptr_t Dar);

// The console's power button (callback context: sets a flag only).
void MSSys_PowerCallBack();
// Asks for the console's data management (a save-error dialog offers it).
void MSSys_ReturnToDataManager();
// The reset check: bRender true once per presented frame on the main thread,
// false from disc waits (which only latch the reset button).
void MSSys_DoResetCheck(bool bRender);
// Waits while the drive reports an error, presenting the message.
void MSSys_CheckDriveStatus();
// Waits for an asynchronous disc request to end, keeping the reset button and
// the disc-error handling alive meanwhile.
void MSSys_DVDReadAsyncWait(DVDCommandBlock* pRequest);
// Called with true when a disc error is first seen and false when it clears.
typedef void (*tMSSysDiskErrorFn)(bool bError);
void MSSys_SetDiskErrorCallback(tMSSysDiskErrorFn pFn);
// Reports data of the disc that cannot be read (printf-style, one line): an
// archive the game needs that is missing or corrupt, an archive entry that
// cannot be unpacked, a screen description that is not there.  A console's
// disc is read only and whole, so such data is a damaged disc: the drive
// reports the disc unreadable from then on, and the main thread's next drive
// check holds the program on the disc-error screen until power or reset.
// Call it before the assertion that describes the fault, so that a report
// waiting for a player (a development build's, on the loading thread) never
// keeps the disc error from being shown.  Any thread.
void MSSys_ReportUnreadableDisc(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

#if ORBIAN_RELEASE_BUILD
// True when any of the four requests is pending.
bool MSSys_IsResetting();
// Ask for a reset or a return to the console menu (the Home menu's choices);
// nothing while the console buttons are disabled.
void MSSys_ForceReset();
void MSSys_ForceReturnToMenu();
#endif

// The locked cache: a use count (the host has no locked cache).
void MSSys_LCEnable();
void MSSys_LCDisable();

// ---------------------------------------------------------------------------
// Host support
// ---------------------------------------------------------------------------
// The four ways out of the program.  On the host they end the process (restart
// runs it again with the kept arguments); tests install a recorder, after
// which MSSys_DoResetCheck returns.
struct tMSSysConsoleCalls {
  void (*m_pShutdown)();
  void (*m_pReturnToMenu)();
  void (*m_pReturnToDataManager)();
  void (*m_pRestart)(uint32_t ResetCode);
};
// Null puts the console's own back.
void MSSys_SetConsoleCalls(const tMSSysConsoleCalls* pCalls);

// The state that tests read and reset.
struct tMSSysState {
  bool m_bConsoleButtonsEnabled;
  bool m_bRequireReset;
  bool m_bRequireShutdown;
  bool m_bRequireReturnToDataManager;
  bool m_bRequireReturnToMenu;
  bool m_bDiskErrorDetected;
  int32_t m_LCCount;
};
tMSSysState MSSys_GetState();
// Back to the state before MSSys_Initialise: buttons disabled, no request, no
// disc error, no disc-error callback, no exit under way.
void MSSys_ResetState();
// Enables the console buttons and clears the requests, as MSSys_Initialise
// does after the game's hook.
void MSSys_EnableConsoleButtons();
// The stack guards' channels: back to unused.
void MSSys_ResetStackGuards();
// The label of a guarded channel, or null.
const char* MSSys_GetProtectedLabel(int32_t Chan);
