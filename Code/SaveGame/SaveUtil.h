// The saved-game file driver: loads, saves, measures free space and deletes
// the saved game through the asynchronous save-data layer, one step per Poll.
//
// The game polls it once a frame (and from g_QFCB_FrameSwap while start-up
// loading blocks the main loop).  Requests only start an operation when the
// driver is idle; a save request (SaveProgress) is kept pending and written
// once 90 s have passed since the last operation ended, or at once when the
// game flow forces the check.  Every operation ends with one tResult.
//
// The payload comes from the derived save system through four virtual
// operations; the container around it is that of "SaveGame/SaveFile.h".
#pragma once

#include <cstdint>

#include "QFSavedG/QFSavedG.h"

class tSaveUtil {
 public:
  enum tResult : int32_t {
    RES_NoResult = 0,
    RES_Success = 1,
    RES_FileNotFound = 2,
    RES_NoDevice = 3,
    RES_FatalBroken = 4,
    RES_FatalUnknown = 5,
    RES_FatalIOError = 6,
    RES_MissingCard = 7,
    RES_FileInvalid = 8,
    RES_InsufficientSpace = 9,
    RES_Failure = 10,
    RES_InsufficientNodes = 11,
    RES_NotOwner = 12,
  };

  enum tProcessState : int32_t {
    STATE_GoIdle = 0,
    STATE_Idle,
    STATE_Sync,
    STATE_Autoload,
    STATE_AutoloadFail,
    STATE_AutoloadFileNotFound,
    STATE_AutoloadSuccess,
    STATE_Autosave,
    STATE_AutosaveFail,
    STATE_AutosaveSuccess,
    STATE_CheckFreespace,  // 10
    STATE_CheckFreespaceSuccess,
    STATE_CheckFreespaceFail,
    STATE_ChangeDevice,
    STATE_ChangeDeviceResult,
    STATE_ChangeDeviceFail,
    STATE_ChangeDeviceSuccess,
    STATE_SelectAndDelete,
    STATE_SelectAndDeleteResult,
    STATE_Delete,
    STATE_DeleteIssue,  // 20
    STATE_DeleteResult,
    STATE_DeleteFail,
    STATE_DeleteSuccess,
    STATE_DeviceResult,
    STATE_CheckExists,
    STATE_CheckExistsResult,
    STATE_CheckExistingSize,
    STATE_CheckExistingSizeResult,
    STATE_CheckSpace,
    STATE_CheckSpaceResult,  // 30
    STATE_ReadOpen,
    STATE_ReadOpenResult,
    STATE_ReadGetSizeResult,
    STATE_Read,
    STATE_ReadResult,
    STATE_WriteOpen,
    STATE_WriteOpenResult,
    STATE_SetDecription,
    STATE_SetDecriptionResult,
    STATE_ReadDescription,  // 40
    STATE_ReadDescriptionResult,
    STATE_Write,
    STATE_WriteResult,
    STATE_Close,
    STATE_CloseResult,
    STATE_CloseComplete,
    STATE_Count
  };

  // A save request waits this long after the last operation ended.
  static constexpr uint32_t AUTOSAVE_SPACING_MS = 90000;
  // Space on the device is counted in blocks of this many bytes.
  static constexpr uint32_t BLOCK_SIZE = 16384;

  tSaveUtil(int32_t MajorVersion, int32_t MinorVersion, const char* pSaveFilename, const char* pDisplayName);
  virtual ~tSaveUtil();
  tSaveUtil(const tSaveUtil&) = delete;
  tSaveUtil& operator=(const tSaveUtil&) = delete;

  // Supplied by the save system: restores the payload, its size, fills a
  // payload, and the 64-byte description of the file.
  virtual bool RestoreData(void* pBuffer, uint32_t Size) = 0;
  virtual uint32_t GetSaveSize() = 0;
  virtual bool GetSaveData(void* pBuffer, uint32_t Size) = 0;
  virtual const char* GetSaveDescription() = 0;

  // One step of the state machine; nothing when called from inside itself.
  void Poll();
  // Requests a save (kept pending; dropped while saving is disabled).
#if ORBIAN_RELEASE_BUILD
  void SaveProgress() { TriggerAutosave(false); }
  // A forced request is written at the next idle poll, without waiting for
  // the spacing; it stays forced until its save starts.
  void TriggerAutosave(bool bForce);
  // Looks at save device 0 again (after the player chose another device):
  // at once when idle, nothing while busy; with saving disabled it only
  // reports success.
  void TriggerChangeDevice();
  // The size the saved game takes on the device.
  uint32_t GetRealActualSaveFileSize() const { return m_CalcSize; }
  bool IsSaveForced() const { return m_bForceSave; }
#else
  void SaveProgress() { TriggerAutosave(); }
  void TriggerAutosave();
#endif
  // Starts a pending save when idle and, unless forced, 90 s after the last
  // operation ended, provided saving is enabled and a device is known.
  void CheckForPendingSave(bool bForce);
  void TriggerAutoload();
  void TriggerFreespace();
  void TriggerDelete();
  // Expects the driver idle.  Enabling loads the banner resources and
  // records the user; disabling releases them.
  void SetSavingEnabled(bool bEnable, int32_t User);
  bool IsSavingEnabled() const { return m_bSavingEnabled; }
  // The input user saving was enabled for (-1: none).
  int32_t GetUser() const { return m_User; }
  bool IsSavePending() const { return m_bSavePending; }

  tResult GetResult() const { return m_Result; }
  bool IsResultFatal() const { return m_bResultFatal; }
  void ClearResult();
  bool Busy() const { return m_ProcessState != STATE_Idle; }
  tProcessState GetProcessState() const { return m_ProcessState; }
  int32_t GetMajorVersion() const { return m_MajorVersion; }
  int32_t GetMinorVersion() const { return m_MinorVersion; }
  const char* GetSaveFilename() const { return m_pSaveFilename; }
  const char* GetDisplayName() const { return m_DisplayName; }
  void SetDisplayName(const char* pDisplayName);

  uint32_t GetSaveFileSize() const;
  int32_t GetFreeDeviceSpace() const;
  uint32_t GetExistingFileSize() const;
  bool GetExistingFileSet() const { return m_bExistingSizeSet; }

  // Joins or leaves g_QFCB_FrameSwap with Poll; nothing when already so.
  void PollViaFrameSwapCallback(bool bEnable);

  // Checks a whole container read from the device and restores its payload;
  // false (with nothing changed) for a file that fails any check.
  bool ProcessRestoredData(const void* pBuffer, uint32_t Size);
  // Sizes the container for the current chunk set and claims its buffer;
  // when saving, also builds the file.  False when the buffer cannot be
  // claimed or built.
  bool SetupBuffer(bool bSave);
  // The file as built or read (m_BufferSize bytes), for tools and tests.
  const uint8_t* GetBuffer() const { return m_pBuffer; }
  uint32_t GetBufferSize() const { return m_BufferSize; }

  static const char* GetResultName(tResult Result);
  static const char* GetStateName(tProcessState State);

 protected:
  void SetProcessState(tProcessState State, tProcessState SyncCompleteState);
  void SetResult(tResult Result);
  void SetSavedGResult();
  static int32_t FrameSwapCallback(void* pSystemData, void* pUserData);
  void Sync(tProcessState Next) { SetProcessState(STATE_Sync, Next); }

  uint32_t m_LastLoadSaveTime = 0;
  tProcessState m_ProcessState = STATE_Idle;
  tProcessState m_SyncCompleteProcessState = STATE_Idle;
  // A device, a file, a list or a description is a pointer on this host.
  uintptr_t m_SyncResult = 0;
  _qfsgdevice* m_pDevice = nullptr;
  bool m_bCloseRequired = false;
  _qfsgfile* m_pFile = nullptr;
  uint32_t m_ReadSize = 0;
  uint32_t m_WriteSize = 0;
  uint32_t m_GotSize = 0;
  bool m_bFileError = false;
  bool m_bLoading = false;
  bool m_bCheckingSpace = false;
  bool m_bChangingDevice = false;
  bool m_bFreeSpaceSet = false;
  uint32_t m_FreeSpace = 0;
  uint32_t m_SizeToRead = 0;
  uint32_t m_SizeToWrite = 0;
  bool m_bSaveDataFound = false;
  bool m_bResourcesLoaded = false;
  int32_t m_MajorVersion;
  int32_t m_MinorVersion;
  const char* m_pSaveFilename;
  char m_DisplayName[64] = {};
  bool m_bSaving = false;
  bool m_bSavingEnabled = false;
  bool m_bSavePending = false;
#if ORBIAN_RELEASE_BUILD
  bool m_bForceSave = false;
#endif
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_BufferCapacity = 0;
  uint32_t m_BufferSize = 0;
  uint32_t m_UnpaddedSize = 0;
  uint32_t m_SaveSize = 0;
  uint32_t m_CalcSize = 0;
  int32_t m_User = -1;
  bool m_bFrameSwapPoll = false;
  uint32_t m_ExistingSize = 0;
  bool m_bExistingSizeSet = false;
  int32_t m_DeleteFile = 0;
  tResult m_Result = RES_NoResult;
  QFSavedG_ErrorEx m_SavedGFatalResult = QFSavedG_ErrorEx_Success;
  bool m_bResultFatal = false;
  bool m_bInPoll = false;
#if ORBIAN_RELEASE_BUILD
  int32_t m_SaveCounter = 0;
#endif

 private:
  // The shared failure path: records Result -- without one, what the storage
  // layer's last error maps to -- and moves to FailState.
  void Fail(tProcessState FailState, tResult Result = RES_NoResult);
  // A failure with the file open: marks the file bad and closes it, so that
  // the close ends the operation as failed.
  void FailFile(tResult Result = RES_NoResult);
  // The state an operation of the current mode ends in when it fails.
  tProcessState ModeFailState() const;
  // Clears the result and the mode flags for a new operation.
  void BeginOperation();
  void ForgetFile();
  // Takes the file an open request gave; false, after failing to FailState,
  // when there is none.
  bool TakeOpenedFile(tProcessState FailState);
  // Reads or writes the whole file buffer.
  void StepTransfer(bool bRead);

  // One step function a state (Poll's table maps them); the ends of
  // operations that only go idle share StepEnd.
  void StepGoIdle();
  void StepIdle();
  void StepSync();
  void StepEnd();
  void StepAutoload();
  void StepAutoloadFileNotFound();
  void StepAutosave();
  void StepAutosaveEnd();
  void StepCheckFreespace();
  void StepCheckFreespaceEnd();
  void StepChangeDevice();
  void StepChangeDeviceResult();
  void StepChangeDeviceEnd();
  void StepSelectAndDelete();
  void StepSelectAndDeleteResult();
  void StepDelete();
  void StepDeleteIssue();
  void StepDeleteResult();
  void StepDeviceResult();
  void StepCheckExists();
  void StepCheckExistsResult();
  void StepCheckExistingSize();
  void StepCheckExistingSizeResult();
  void StepCheckSpace();
  void StepCheckSpaceResult();
  void StepReadOpen();
  void StepReadOpenResult();
  void StepReadGetSizeResult();
  void StepReadDescription();
  void StepReadDescriptionResult();
  void StepRead();
  void StepReadResult();
  void StepWriteOpen();
  void StepWriteOpenResult();
  void StepSetDescription();
  void StepSetDescriptionResult();
  void StepWrite();
  void StepWriteResult();
  void StepClose();
  void StepCloseResult();
  void StepCloseComplete();
};
