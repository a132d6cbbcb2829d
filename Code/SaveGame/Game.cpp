/*
 * Steps the game from start-up through the title screen, content check, save loading and slot
 * choice to the main screens, at most one step per poll. Initialise hooks Poll into the frame
 * swap; Poll calls Step, which runs the method that its table gives for m_State, and the steps
 * choose the next state. HandleResult looks up bad save results in a second table and calls the
 * fitting handler. While m_Error is Error, the load step waits and the main screens take up no
 * further result.
 */
#include "SaveGame/Game.h"

#include <iterator>

#include "Achievements/AchievementRules.h"
#include "DownloadedContent/DCManager.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/StepTable.h"
#include "Screen/ScreenGameOptions.h"

// Static, so it is shared by every tGame. Error marks a result still being dealt with, Processed
// one that is finished and may be cleared.
tGame::tErrorState tGame::m_Error = tGame::NoError;

namespace {

bool DriverBusy() { return GetSaveData()->Busy(); }

}  // namespace

tGame::~tGame() {
  // Poll gets this object as a raw pointer, so the registration must end before the object does.
  if (m_bPollJoined) g_QFCB_FrameSwap.RemoveFn(Poll, this);
  m_bPollJoined = false;
}

void tGame::Initialise() {
  // A list keeps every registration it is given: joined again at each return
  // to the title screen, the flow would be stepped once more per frame each
  // time.
  if (m_bPollJoined) return;
  m_bPollJoined = g_QFCB_FrameSwap.AddFn(Poll, this);
}

void tGame::ProfileChanged() {
  m_ProfileChanged = true;
  DisplayProfileChangedDialog();
}

void tGame::Error_MissingCard() {}
void tGame::ProcessMainGameScreens() {}
void tGame::StartButtonPressed() {}
void tGame::CheckDLC() {}
void tGame::ShowAutoSaveDialog() {}
void tGame::DisplayProfileChangedDialog() {}

// The steps write m_State directly, so the guard below stops only callers of this method; a state
// they ask for during loading is dropped, not kept for later.
void tGame::SetState(tState State) {
  // Start-up loading is still running: it leaves this state itself.
  if (m_State == InitialLoading) return;
  m_State = State;
}

int32_t tGame::Poll(void*, void* pUserData) {
  tGame* pGame = static_cast<tGame*>(pUserData);
  // m_ProcessingState keeps a frame swap that happens inside a step from stepping the flow again.
  // It must be cleared on each way out, or later polls would all end here.
  if (!pGame || tScreenGameOptions::IsPauseMenuOpen() || pGame->m_ProcessingState) return 0;
  pGame->m_ProcessingState = true;
#if ORBIAN_RELEASE_BUILD
  // A change of device that sent the flow to ask before overwriting ends
  // this poll.
  if (!DriverBusy() && pGame->ProcessChangeDeviceStates() == 0) {
    pGame->m_ProcessingState = false;
    return 0;
  }
#endif
  pGame->Step();
  pGame->m_ProcessingState = false;
  return 0;
}

void tGame::Step() {
  struct tStepEntry {
    tState m_State;
    void (tGame::*m_pStep)();
  };
  // The state number is the index, so a new state needs its row at the same place as in the enum;
  // the asserts below stop a build that breaks this.
  static constexpr tStepEntry s_Steps[] = {
      {InitialChecks, &tGame::StepInitialChecks},
      {InitialLoading, &tGame::StepInitialLoading},
      {InitialLoadingCompleted, &tGame::StepInitialLoadingCompleted},
      {WaitForStartButton, &tGame::StepWaitForStartButton},
      {StartButtonIsPressed, &tGame::StepStartButtonIsPressed},
      {CheckAchievementTrophyStatus, &tGame::StepToCheckGamerTag},
      {ShowingAchievementStatusDialog, &tGame::StepShowingAchievementStatusDialog},
      {CheckGamerTag, &tGame::StepToCheckGamerTagCompleted},
      {CheckGamerTagCompleted, &tGame::StepToGamerTagSelectionCompleted},
      {NoGamerTagNoSaveShowDialog, &tGame::StepNoGamerTagNoSaveShowDialog},
      {NoGamerTagNoSaveWaitForDialog, &tGame::StepNothing},
      {GamerTagSelectionCompleted, &tGame::StepToGamerTagNotLive},
      {GamerTagNotLive, &tGame::StepToCheckDLCStart},
      {CheckDLCStart, &tGame::StepCheckDLCStart},
      {CheckDLCInProcess, &tGame::StepCheckDLCInProcess},
      {LoadGameStart, &tGame::StepLoadGameStart},
      {LoadGameInProcess, &tGame::StepLoadGameInProcess},
      {LoadGameCompleted, &tGame::StepLoadGameCompleted},
      {ConfirmOverwriteShow, &tGame::StepConfirmOverwriteShow},
      {ConfirmOverwrite, &tGame::StepConfirmOverwrite},
      {AutoSaveDialogShow, &tGame::StepAutoSaveDialogShow},
      {AutoSaveDialogInProcess, &tGame::StepAutoSaveDialogInProcess},
      {SelectGameSlot, &tGame::StepGameSlot},
      {CreateGameSlot, &tGame::StepGameSlot},
      {DeleteGameSlot, &tGame::StepGameSlot},
      {NameGameSlot, &tGame::StepGameSlot},
      {MainGameScreens, &tGame::StepMainGameScreens},
  };
  static_assert(std::size(s_Steps) == StateCount, "every state has a step");
  static_assert(StepTable_InStateOrder(s_Steps), "the steps are listed in the order of the states");
  // A state outside the table runs nothing and stays.
  if (m_State >= 0 && m_State < StateCount) (this->*s_Steps[m_State].m_pStep)();
}

// ---------------------------------------------------------------------------
// Start-up and the title screen
// ---------------------------------------------------------------------------
void tGame::StepInitialChecks() {
  m_bStartupCheckComplete = true;
  m_State = InitialLoading;
}

void tGame::StepInitialLoading() {
  if (IsInitialLoadingComplete()) m_State = InitialLoadingCompleted;
  // Cleared on each pass, so a profile change noted during loading is forgotten.
  m_ProfileChanged = false;
}

void tGame::StepInitialLoadingCompleted() {
  GetSaveData()->CheckForPendingSave(true);
  // The pending-save check is repeated each frame while the driver is busy; the start menu is set
  // up once, on the first idle pass.
  if (DriverBusy()) return;
  InitialiseStartMenu();
  m_State = WaitForStartButton;
  m_bChangingStorageDevice = false;
  m_Error = NoError;
}

void tGame::StepWaitForStartButton() {
  WaitForStartButtonPress();
  if (IsStartButtonPressed()) m_State = StartButtonIsPressed;
}

void tGame::StepStartButtonIsPressed() {
  StartButtonPressed();
  m_State = CheckAchievementTrophyStatus;
}

void tGame::StepShowingAchievementStatusDialog() {
  if (!IsShowingAchievementStatusDialog()) m_State = CheckGamerTag;
}

void tGame::StepNoGamerTagNoSaveShowDialog() {
  DisplayNoGamerTagWarning();
  m_State = NoGamerTagNoSaveWaitForDialog;
}

void tGame::StepCheckDLCStart() {
  CheckDLC();
  m_State = CheckDLCInProcess;
}

void tGame::StepCheckDLCInProcess() {
  if (!IsDLCCompleted()) return;
#if ORBIAN_RELEASE_BUILD
  // The downloaded content's awards join the rules once, unless the content
  // failed its check.
  if (!m_bDLCAwardsLoaded && !GetDCManager()->m_bCorruptedDLC) {
    m_bDLCAwardsLoaded = true;
    tAchievementRules::Get().Load("awardsdlc1.xml");
  }
#endif
  m_State = LoadGameStart;
}

// ---------------------------------------------------------------------------
// Save results
// ---------------------------------------------------------------------------
namespace {

// What a save result does, after the load and on the main screens.
struct tResultRow {
  tSaveUtil::tResult m_Result;
  void (tGame::*m_pHandler)();
  bool m_bLoadClears;  // the error flag clears at once after a load
  bool m_bOnMainScreens;  // the main screens handle it at all
  bool m_bMainClears;
  // On the main screens the handler needs saving enabled; without it the
  // flag becomes m_WithoutSaving.
  bool m_bMainNeedsSaving;
  // Read just for the rows that need saving, which are NoDevice and InsufficientSpace.
  tGame::tErrorState m_WithoutSaving;
};

// Rows are found by result, so their order does not matter. A result without a row calls nothing
// and leaves m_Error as the caller set it.
constexpr tResultRow s_ResultRows[] = {
    {tSaveUtil::RES_FileNotFound, &tGame::Error_FileNotFound, true, true, true, false, tGame::Error},
    {tSaveUtil::RES_NoDevice, &tGame::Error_NoDevice, false, true, false, true, tGame::Error},
    {tSaveUtil::RES_FatalBroken, &tGame::Error_FatalBroken, true, true, true, false, tGame::Error},
    {tSaveUtil::RES_FatalUnknown, &tGame::Error_FatalUnknown, true, true, true, false, tGame::Error},
    {tSaveUtil::RES_FatalIOError, &tGame::Error_FatalIOError, true, true, true, false, tGame::Error},
    // On the main screens a missing card stays reported: no further save
    // error is shown until the title screen.
    {tSaveUtil::RES_MissingCard, &tGame::Error_MissingCard, true, true, false, false, tGame::Error},
    {tSaveUtil::RES_FileInvalid, &tGame::Error_FileInvalid, false, true, false, false, tGame::Error},
    {tSaveUtil::RES_Failure, &tGame::Error_FileInvalid, false, true, false, false, tGame::Error},
    {tSaveUtil::RES_InsufficientSpace, &tGame::Error_InsufficientSpace, false, true, false, true, tGame::Processed},
    {tSaveUtil::RES_InsufficientNodes, &tGame::Error_InsufficientNodes, false, true, true, false, tGame::Error},
    {tSaveUtil::RES_NotOwner, &tGame::Error_NotOwner, false, false, false, false, tGame::Error},
};

}  // namespace

// The caller sets m_Error to Error first. After a load, FileNotFound runs its handler and falls
// back to NoError, so loading goes on in the same step; NoDevice stays at Error unless its handler
// changes it, and the load step waits.
void tGame::HandleResult(tSaveUtil::tResult Result, bool bMainScreens) {
  for (const tResultRow& rRow : s_ResultRows) {
    if (rRow.m_Result != Result) continue;
    if (!bMainScreens) {
      (this->*rRow.m_pHandler)();
      if (rRow.m_bLoadClears) m_Error = NoError;
    } else if (rRow.m_bOnMainScreens) {
      if (rRow.m_bMainNeedsSaving && !GetSaveData()->IsSavingEnabled()) {
        // InsufficientSpace without saving becomes Processed, which StepMainGameScreens clears in
        // the same pass; NoDevice stays at Error and holds back further reports.
        m_Error = rRow.m_WithoutSaving;
        return;
      }
      (this->*rRow.m_pHandler)();
      if (rRow.m_bMainClears) m_Error = NoError;
    }
    return;
  }
}

// ---------------------------------------------------------------------------
// Loading the saved game
// ---------------------------------------------------------------------------
void tGame::StepLoadGameStart() {
  QFDebug_Printf("tGame ==> [LoadGameStart]\n");
  LoadGameStarted();
  m_State = LoadGameInProcess;
}

void tGame::StepLoadGameInProcess() {
  if (IsLoadingGameCompleted()) m_State = LoadGameCompleted;
}

void tGame::StepLoadGameCompleted() {
  // Unless m_Error is NoError the result is not read again, so the value from the earlier pass is
  // still there for the FileInvalid test below.
  if (m_Error == NoError) {
    m_CurrentErrorResult = GetSaveData()->GetResult();
    QFDebug_Printf("tGame ==> [LoadGameCompleted] Result from GetSaveData() is %d.\n",
                   static_cast<int32_t>(m_CurrentErrorResult));
    if (m_CurrentErrorResult != tSaveUtil::RES_Success && m_CurrentErrorResult != tSaveUtil::RES_NoResult) {
      m_Error = Error;
      HandleResult(m_CurrentErrorResult, false);
    }
  }
  if (m_Error != NoError && m_Error != Processed) return;
  if (m_CurrentErrorResult == tSaveUtil::RES_FileInvalid) {
    // The file was deleted or saving turned off: load again once the
    // driver has finished.
    if (DriverBusy()) return;
    QFDebug_Printf("tGame ==> Processing ==> Now Idle, Reset state back to LoadGameStart.\n");
    m_CurrentErrorResult = tSaveUtil::RES_Success;
    m_State = LoadGameStart;
    return;
  }
  QFDebug_Printf("tGame ==> Processing ==> Load Completed.\n");
  m_CurrentErrorResult = tSaveUtil::RES_Success;
  LoadingCompleted();
  m_State = AutoSaveDialogShow;
}

void tGame::StepConfirmOverwriteShow() {
  // Set before the message is shown, so that a state chosen during the call is not overwritten.
  m_State = ConfirmOverwrite;
  ShowConfirmOverwriteMessage();
}

void tGame::StepConfirmOverwrite() {
  // The dialog's answer moves the flow on.
  (void)IsConfirmOverwriteMessageCompleted();
}

void tGame::StepAutoSaveDialogShow() {
  if (GetSaveData()->IsSavingEnabled()) {
    ShowAutoSaveDialog();
    m_State = AutoSaveDialogInProcess;
  } else {
    m_State = SelectGameSlot;
  }
}

void tGame::StepAutoSaveDialogInProcess() {
  if (m_bChangingStorageDevice) {
    // While the device changes, the dialog is not asked whether it is done until the driver is
    // idle.
    if (DriverBusy()) return;
    m_bChangingStorageDevice = false;
    m_State = LoadGameStart;
    m_Error = NoError;
  }
  if (IsAutoSaveDialogCompleted()) m_State = SelectGameSlot;
}

// The four slot states share this step: the call returns the next state, and returning the current
// one keeps waiting.
void tGame::StepGameSlot() { m_State = IsSelectingGameSlotCompleted(); }

// ---------------------------------------------------------------------------
// The main screens
// ---------------------------------------------------------------------------
void tGame::StepMainGameScreens() {
  ProcessMainGameScreens();
  if (DriverBusy()) return;
  m_CurrentErrorResult = GetSaveData()->GetResult();
  // A result is taken up only with m_Error at NoError, so one problem is handled at a time.
  if (m_CurrentErrorResult != tSaveUtil::RES_Success && m_CurrentErrorResult != tSaveUtil::RES_NoResult &&
      m_Error == NoError) {
    m_Error = Error;
    HandleResult(m_CurrentErrorResult, true);
  }
  if (m_Error == Processed) {
    m_CurrentErrorResult = tSaveUtil::RES_Success;
    m_Error = NoError;
  }
}

// ---------------------------------------------------------------------------
// The release build's change of save device
// ---------------------------------------------------------------------------
#if ORBIAN_RELEASE_BUILD
void tGame::BeginChangeDevice() {
  m_bChangingStorageDevice = true;
  // The old result goes before the change is triggered; ProcessChangeDeviceStates could otherwise
  // read it as the outcome of the change.
  GetSaveData()->ClearResult();
  GetSaveData()->TriggerChangeDevice();
  m_ChangingDeviceState = WaitingForFreeSpace;
  m_Error = NoError;
}

// Poll calls this only with the driver idle, so that each case finds the previous request
// finished. Returning 0 makes Poll skip Step for this frame; 1 lets it run.
int32_t tGame::ProcessChangeDeviceStates() {
  tOrbianSaveSystem* pSave = GetSaveData();
  switch (m_ChangingDeviceState) {
    case WaitingForFreeSpace: {
      const tSaveUtil::tResult Result = pSave->GetResult();
      if (Result == tSaveUtil::RES_NoResult || Result == tSaveUtil::RES_Success) {
        pSave->TriggerFreespace();
        m_ChangingDeviceState = WaitingForExistingSize;
      } else {
        // A failed change asks for no free space and ends the sequence; Step then runs as usual.
        m_ChangingDeviceState = ChangingDeviceStateIdle;
      }
      m_Error = NoError;
      return 1;
    }
    case WaitingForExistingSize:
      m_ChangingDeviceState = ChangingDeviceStateIdle;
      m_CurrentErrorResult = tSaveUtil::RES_Success;
      m_Error = NoError;
      // All three must hold: an existing size of 0 returns 1 and asks nothing. With a size of 4096
      // the state becomes ConfirmOverwriteShow, this poll ends, and a later one shows the message.
      if (pSave->IsSavingEnabled() && pSave->GetExistingFileSet() && pSave->GetExistingFileSize() != 0) {
        // A save is already on the new device: ask before writing over it.
        m_State = ConfirmOverwriteShow;
        m_bMissingCardAlreadyShown = false;
        return 0;
      }
      return 1;
    default:
      return 1;
  }
}
#endif
