// The game flow from the end of start-up loading to the main menus: waits
// for a player to press start on the title screen, ties that player to the
// profile, loads the saved game, turns every save result into at most one
// dialog at a time, shows the autosave notice, waits for a profile slot and
// then watches every save for errors until the title screen is entered again.
//
//   tOrbianGame* pGame = tOrbianGame::Get();
//   pGame->Initialise();                        // joins g_QFCB_FrameSwap once
//   pGame->SetIsInitialLoadingComplete(true);   // start-up has loaded
//   pGame->OnStartScreen();                     // the title screen is entered
//   pGame->SetStartButtonPressed(true, User);   // start was pressed
//
// tGame is the portable state machine: Poll, joined to g_QFCB_FrameSwap with
// the object as its data, runs one step of the current state per frame on the
// main thread and calls the 35 virtual operations below, which the console's
// flow (tOrbianGame) implements.  The states of online features of other
// consoles (gamer tags, trophies, downloadable content) pass straight
// through.  m_Error, shared by every flow object, keeps a second save error
// from raising a second dialog while one is up.
#pragma once

#include <cstdint>

#include "SaveGame/SaveUtil.h"

class tGame {
 public:
  enum tState : int32_t {
    InitialChecks = 0,
    InitialLoading,
    InitialLoadingCompleted,
    WaitForStartButton,
    StartButtonIsPressed,
    CheckAchievementTrophyStatus,
    ShowingAchievementStatusDialog,
    CheckGamerTag,
    CheckGamerTagCompleted,
    NoGamerTagNoSaveShowDialog,
    NoGamerTagNoSaveWaitForDialog,  // 10
    GamerTagSelectionCompleted,
    GamerTagNotLive,
    CheckDLCStart,
    CheckDLCInProcess,
    LoadGameStart,
    LoadGameInProcess,
    LoadGameCompleted,
    ConfirmOverwriteShow,
    ConfirmOverwrite,
    AutoSaveDialogShow,  // 20
    AutoSaveDialogInProcess,
    SelectGameSlot,
    CreateGameSlot,
    DeleteGameSlot,
    NameGameSlot,
    MainGameScreens,
    StateCount
  };

  // NoError; Error: a dialog is up; Processed: the player answered it.
  enum tErrorState : int32_t { NoError = 0, Error = 1, Processed = 2 };
  static tErrorState m_Error;

#if ORBIAN_RELEASE_BUILD
  // The change of save device: waiting for the device's free space, then
  // for the size of a save already on it.
  enum tChangingDeviceState : int32_t {
    ChangingDeviceStateIdle = 0,
    WaitingForFreeSpace = 1,
    WaitingForExistingSize = 2
  };
#endif

  tGame() = default;
  // Leaves g_QFCB_FrameSwap.
  virtual ~tGame();
  tGame(const tGame&) = delete;
  tGame& operator=(const tGame&) = delete;

  // The virtual operations, in the order of the console's slots.
  // Joins g_QFCB_FrameSwap with Poll, unless it has joined already.
  virtual void Initialise();
  virtual void ProfileChanged();
  virtual void Error_FileNotFound() = 0;
  virtual void Error_NoDevice() = 0;
  virtual void Error_FatalBroken() = 0;
  virtual void Error_FatalUnknown() = 0;
  virtual void Error_FatalIOError() = 0;
  virtual void Error_MissingCard();
  virtual void Error_FileInvalid() = 0;
  virtual void Error_InsufficientSpace() = 0;
  virtual void Error_Failure() = 0;
  virtual void Error_InsufficientNodes() = 0;
  virtual void Error_NotOwner() = 0;
  virtual void ProcessMainGameScreens();
  virtual bool IsInitialLoadingComplete() = 0;
  virtual bool IsStartButtonPressed() = 0;
  virtual bool IsDLCCompleted() { return true; }
  virtual bool IsLoadingGameCompleted() = 0;
  virtual void InitialiseStartMenu() = 0;
  virtual void LoadGameStarted() = 0;
  virtual void LoadingCompleted() = 0;
  virtual void StartButtonPressed();
  virtual void DisplayNoGamerTagWarning() = 0;
  virtual void DisplayNotSignedInWarning() = 0;
  virtual void CheckDLC();
  virtual void ShowConfirmOverwriteMessage() = 0;
  virtual void ShowAutoSaveDialog();
  virtual void ShowAchievementStatusDialog() = 0;
  virtual bool IsShowingAchievementStatusDialog() = 0;
  virtual bool IsConfirmOverwriteMessageCompleted() = 0;
  virtual bool IsAutoSaveDialogCompleted() { return true; }
  virtual tState IsSelectingGameSlotCompleted() = 0;
  virtual void DisplayProfileChangedDialog();
  virtual void WaitForStartButtonPress() = 0;

  // Changes the state, except while the state is InitialLoading.
  void SetState(tState State);
  tState GetState() const { return m_State; }
  tSaveUtil::tResult GetCurrentError() const { return m_CurrentErrorResult; }
  // The start-up checks are done (the intro screens wait for it).
  bool IsStartupCheckComplete() const { return m_bStartupCheckComplete; }
  // Set while the current profile's controller has changed hands.
  bool IsProfileChanged() const { return m_ProfileChanged; }
  // Set while the flow waits for a change of save device.
  bool IsChangingStorageDevice() const { return m_bChangingStorageDevice; }

  // One step of the flow (pUserData: the object); always 0.  Nothing while
  // the pause menu is open or a step is running.
  static int32_t Poll(void* pSystemData, void* pUserData);

#if ORBIAN_RELEASE_BUILD
  // Starts looking at the save device again (the player chose another
  // device after the memory was full).
  void BeginChangeDevice();
  // One step of the change of device while the driver is idle: 0 when the
  // flow was sent to ask before overwriting (the poll ends there), else 1.
  int32_t ProcessChangeDeviceStates();
  tChangingDeviceState GetChangingDeviceState() const { return m_ChangingDeviceState; }
  bool IsShowingInsufficientSpaceDialog() const { return m_ShowingInsufficientSpaceDialog; }
  void SetShowingInsufficientSpaceDialog(bool bShowing) { m_ShowingInsufficientSpaceDialog = bShowing; }
#endif

 protected:
  // A save result other than none and success, after the load or on the
  // main screens: its handler, and the error flag cleared where the result
  // asks for no answer.
  void HandleResult(tSaveUtil::tResult Result, bool bMainScreens);

  int32_t m_UserIndex = 0;
  tSaveUtil::tResult m_CurrentErrorResult = tSaveUtil::RES_Success;
  bool m_bChangingStorageDevice = false;
  bool m_ProfileChanged = false;
  tState m_State = InitialChecks;
  bool m_bWaitingOnSigninUI = false;
  bool m_bStartupCheckComplete = true;
  bool m_ProcessingState = false;
#if ORBIAN_RELEASE_BUILD
  tChangingDeviceState m_ChangingDeviceState = ChangingDeviceStateIdle;
  bool m_bMissingCardAlreadyShown = false;
  bool m_LoadingMessageNotSignedInNoSave = false;
  bool m_ShowingInsufficientSpaceDialog = false;
  bool m_bPendingNoStorageDeviceMessage = false;
  bool m_bPendingMissingCardMessage = false;
  bool m_bDLCAwardsLoaded = false;  // "awardsdlc1.xml" went into the award rules
#endif

 private:
  // One step per state (Step's table maps them).
  void Step();
  void StepInitialChecks();
  void StepInitialLoading();
  void StepInitialLoadingCompleted();
  void StepWaitForStartButton();
  void StepStartButtonIsPressed();
  void StepShowingAchievementStatusDialog();
  void StepNoGamerTagNoSaveShowDialog();
  void StepNothing() {}
  void StepCheckDLCStart();
  void StepCheckDLCInProcess();
  void StepLoadGameStart();
  void StepLoadGameInProcess();
  void StepLoadGameCompleted();
  void StepConfirmOverwriteShow();
  void StepConfirmOverwrite();
  void StepAutoSaveDialogShow();
  void StepAutoSaveDialogInProcess();
  void StepGameSlot();
  void StepMainGameScreens();
  // The states that only pass on to the next one.
  void StepToCheckGamerTag() { m_State = CheckGamerTag; }
  void StepToCheckGamerTagCompleted() { m_State = CheckGamerTagCompleted; }
  void StepToGamerTagSelectionCompleted() { m_State = GamerTagSelectionCompleted; }
  void StepToGamerTagNotLive() { m_State = GamerTagNotLive; }
  void StepToCheckDLCStart() { m_State = CheckDLCStart; }

  // Joined to g_QFCB_FrameSwap: the flow is stepped once per frame however
  // often it is initialised.
  bool m_bPollJoined = false;
};
