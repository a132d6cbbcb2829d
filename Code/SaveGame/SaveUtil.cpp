/*
 * Runs loading, saving, deleting and the device and free-space queries of one save file as a state
 * machine over an asynchronous storage layer. A trigger sets a request or a first state; each Poll
 * then runs one step, which typically issues a storage request and waits in STATE_Sync until
 * StepSync can hand its answer to the matching result step. The mode flags set at the start of an
 * operation steer the steps that several operations share. Failures set a result and go to the
 * operation's fail state, through the close steps if a file is open. A derived class supplies the
 * payload and takes it back, and the container format comes from SaveFile.
 */
#include "SaveGame/SaveUtil.h"

#include <strings.h>

#include <cstring>
#include <iterator>

#include "Platform/ByteOrder.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFList/QFDLList.h"
#include "QFSys/QFSys.h"
#include "SaveGame/SaveFile.h"
#include "SaveGame/StepTable.h"
#include "XQMem/XQMem.h"

namespace {

constexpr const char* CLAIM_NAME = "SaveUtil.cpp";
// The file buffer: Normal memory, 32-byte aligned, zero-filled.
constexpr int32_t BUFFER_CLAIM_FLAGS = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(32);
constexpr const char* BANNER_FILENAME = "banner.bin";

// Indexed by state, so a new state needs its name at the same position as in the enum.
const char* const s_StateName[tSaveUtil::STATE_Count] = {
    "STATE_GoIdle",
    "STATE_Idle",
    "STATE_Sync",
    "STATE_Autoload",
    "STATE_AutoloadFail",
    "STATE_AutoloadFileNotFound",
    "STATE_AutoloadSuccess",
    "STATE_Autosave",
    "STATE_AutosaveFail",
    "STATE_AutosaveSuccess",
    "STATE_CheckFreespace",
    "STATE_CheckFreespaceSuccess",
    "STATE_CheckFreespaceFail",
    "STATE_ChangeDevice",
    "STATE_ChangeDeviceResult",
    "STATE_ChangeDeviceFail",
    "STATE_ChangeDeviceSuccess",
    "STATE_SelectAndDelete",
    "STATE_SelectAndDeleteResult",
    "STATE_Delete",
    "STATE_DeleteIssue",
    "STATE_DeleteResult",
    "STATE_DeleteFail",
    "STATE_DeleteSuccess",
    "STATE_DeviceResult",
    "STATE_CheckExists",
    "STATE_CheckExistsResult",
    "STATE_CheckExistingSize",
    "STATE_CheckExistingSizeResult",
    "STATE_CheckSpace",
    "STATE_CheckSpaceResult",
    "STATE_ReadOpen",
    "STATE_ReadOpenResult",
    "STATE_ReadGetSizeResult",
    "STATE_Read",
    "STATE_ReadResult",
    "STATE_WriteOpen",
    "STATE_WriteOpenResult",
    "STATE_SetDecription",
    "STATE_SetDecriptionResult",
    "STATE_ReadDescription",
    "STATE_ReadDescriptionResult",
    "STATE_Write",
    "STATE_WriteResult",
    "STATE_Close",
    "STATE_CloseResult",
    "STATE_CloseComplete",
};

// Results are looked up by value, so the order of the entries does not matter.
struct tResultName {
  tSaveUtil::tResult m_Result;
  const char* m_pName;
};
// RES_NotOwner has no entry: it prints as "unknown".
const tResultName s_ResultName[] = {
    {tSaveUtil::RES_NoResult, "RES_NoResult"},
    {tSaveUtil::RES_Success, "RES_Success"},
    {tSaveUtil::RES_FileNotFound, "RES_FileNotFound"},
    {tSaveUtil::RES_NoDevice, "RES_NoDevice"},
    {tSaveUtil::RES_FatalBroken, "RES_FatalBroken"},
    {tSaveUtil::RES_FatalUnknown, "RES_FatalUnknown"},
    {tSaveUtil::RES_FatalIOError, "RES_FatalIOError"},
    {tSaveUtil::RES_MissingCard, "RES_MissingCard"},
    {tSaveUtil::RES_FileInvalid, "RES_FileInvalid"},
    {tSaveUtil::RES_InsufficientSpace, "RES_InsufficientSpace"},
    {tSaveUtil::RES_Failure, "RES_Failure"},
    {tSaveUtil::RES_InsufficientNodes, "RES_InsufficientNodes"},
};

// Success is judged by the layer's last error, not by a request's return value. Result steps read
// it after StepSync has seen the request finish.
bool LayerOK() { return QFSavedG_GetLastError() == QFSavedG_NoError; }
QFSavedG_Error LayerError() { return QFSavedG_GetLastError(); }

// Rounds up, so a single byte counts as one block and zero bytes as none. The sum is 64-bit, so
// adding the block size does not wrap for a 32-bit count.
uint32_t BlocksOf(uint64_t Bytes) {
  return static_cast<uint32_t>((Bytes + tSaveUtil::BLOCK_SIZE - 1) / tSaveUtil::BLOCK_SIZE);
}

}  // namespace

// The file name is kept as a pointer and must outlive this object; the display name is copied.
tSaveUtil::tSaveUtil(int32_t MajorVersion, int32_t MinorVersion, const char* pSaveFilename, const char* pDisplayName)
    : m_MajorVersion(MajorVersion), m_MinorVersion(MinorVersion), m_pSaveFilename(pSaveFilename) {
  SetDisplayName(pDisplayName);
  ClearResult();
}

tSaveUtil::~tSaveUtil() {
  // The frame callback holds a pointer to this object, so it is removed before anything else goes
  // away.
  PollViaFrameSwapCallback(false);
  if (m_pBuffer) tXQMem::Release(m_pBuffer);
  m_pBuffer = nullptr;
}

const char* tSaveUtil::GetResultName(tResult Result) {
  for (const tResultName& Entry : s_ResultName)
    if (Entry.m_Result == Result) return Entry.m_pName;
  return "unknown";
}

const char* tSaveUtil::GetStateName(tProcessState State) {
  return State >= 0 && State < STATE_Count ? s_StateName[State] : "unknown";
}

// At most one byte less than the field is copied into zeroed memory, so the name stays terminated.
// Null gives an empty name.
void tSaveUtil::SetDisplayName(const char* pDisplayName) {
  std::memset(m_DisplayName, 0, sizeof(m_DisplayName));
  if (pDisplayName) std::strncpy(m_DisplayName, pDisplayName, sizeof(m_DisplayName) - 1);
}

// ---------------------------------------------------------------------------
// States and results
// ---------------------------------------------------------------------------
void tSaveUtil::SetProcessState(tProcessState State, tProcessState SyncCompleteState) {
  QFDebug_Printf("tSaveUtil -> %s (then %s)\n", GetStateName(State), GetStateName(SyncCompleteState));
  // Stamped when an operation ends, not while idling, so the autosave spacing counts from the end
  // of the last operation of any kind.
  if (State == STATE_Idle && m_ProcessState != STATE_Idle) m_LastLoadSaveTime = QFSys_GetTime();
  m_ProcessState = State;
  // The second state matters to StepSync alone, which moves there once the request is done.
  m_SyncCompleteProcessState = SyncCompleteState;
}

// Needed before each new operation, because SetResult keeps the first result it is given and
// ignores later ones.
void tSaveUtil::ClearResult() {
  m_Result = RES_NoResult;
  m_bResultFatal = false;
  m_SavedGFatalResult = QFSavedG_ErrorEx_Success;
}

// The first result stands, so a cause found early is not hidden by what the closing steps report
// later. The exception is a fatal storage error, which replaces it.
void tSaveUtil::SetResult(tResult Result) {
  // After a fatal error nothing changes the result until ClearResult.
  if (m_bResultFatal) return;
  if (m_Result == RES_NoResult)
    m_Result = Result;
  else
    QFDebug_Printf("SavedGame Result == %s (this was ignored as %s is already set)\n", GetResultName(Result),
                   GetResultName(m_Result));
  // A broken, unknown or input-output error of the storage layer always wins.
  const QFSavedG_ErrorEx ErrorEx = QFSavedG_GetLastErrorEx();
  // The extended error is looked at on each call, whatever was passed in: SetResult(RES_Success)
  // while the layer holds an input-output error ends as RES_FatalIOError.
  tResult Fatal = RES_NoResult;
  if (ErrorEx == QFSavedG_ErrorEx_Broken)
    Fatal = RES_FatalBroken;
  else if (ErrorEx == QFSavedG_ErrorEx_Unknown)
    Fatal = RES_FatalUnknown;
  else if (ErrorEx == QFSavedG_ErrorEx_IOError)
    Fatal = RES_FatalIOError;
  if (Fatal == RES_NoResult) return;
  m_Result = Fatal;
  m_bResultFatal = true;
  m_SavedGFatalResult = ErrorEx;
  QFDebug_Printf("SavedGame Result == %s%s\n", GetResultName(Fatal), "   this is a fatal error");
}

// Translates the layer's last error into a result and hands it to SetResult, so the rule that the
// first one stands holds here too.
void tSaveUtil::SetSavedGResult() {
  const uint32_t Code = LayerError();
  switch (Code) {
    // No error sets nothing, so a result chosen earlier is kept.
    case 0:
      break;
    case 1:
      SetResult(RES_MissingCard);
      break;
    case 2:
      // A damaged file system must not end as "no result", which the game
      // takes for success: the failure lets the layer's broken error make
      // the result fatal.
      QFFAIL("Shouldnt be getting QFSavedG_CardNotFormatted");
      SetResult(RES_Failure);
      break;
    case 3:
      SetResult(RES_FileNotFound);
      break;
    case 4:
      SetResult(RES_FileInvalid);
      break;
    case 5:
      SetResult(RES_InsufficientSpace);
      break;
    case 6:
      QFFAIL("Shouldnt be getting QFSavedG_NotPS2Card");
      break;
    case 7:
    case 8:
      SetResult(RES_Failure);
      break;
    case 9:
      QFFAIL("Shouldnt be getting QFSavedG_SleepFail");
      break;
    case 10:
      SetResult(RES_InsufficientNodes);
      break;
    case 11:
      SetResult(RES_NotOwner);
      break;
    default:
      QFFAIL("7;Unknown error reported by QFSavedG_GetLastError");
      break;
  }
}

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------
#if ORBIAN_RELEASE_BUILD
void tSaveUtil::TriggerAutosave(bool bForce) {
  // With saving off the request is dropped, not kept for later. Otherwise it only raises flags:
  // CheckForPendingSave starts the save, and several requests before that become one. The force
  // mark stays until a save starts.
  if (!m_bSavingEnabled) return;
  m_bSavePending = true;
  if (bForce) m_bForceSave = true;
}

void tSaveUtil::TriggerChangeDevice() {
  // With saving off there is nothing to do, and the caller sees success at once.
  if (!m_bSavingEnabled) {
    ClearResult();
    SetResult(RES_Success);
    return;
  }
  // Taken only in Idle, so it cannot cut into a running operation.
  if (m_ProcessState == STATE_Idle) SetProcessState(STATE_ChangeDevice, STATE_Idle);
}
#else
void tSaveUtil::TriggerAutosave() {
  if (m_bSavingEnabled) m_bSavePending = true;
}
#endif

// The one place where an autosave starts. It needs Idle, a pending request and either force or
// more than AUTOSAVE_SPACING_MS since the last operation ended.
void tSaveUtil::CheckForPendingSave(bool bForce) {
  if (m_ProcessState != STATE_Idle || !m_bSavePending) return;
#if ORBIAN_RELEASE_BUILD
  // A force mark left by TriggerAutosave counts even when the caller, such as StepIdle, does not
  // ask for force.
  if (m_bForceSave) bForce = true;
#endif
  // Unsigned: the count wraps, and a stamp in the future is long overdue.
  if (!bForce && QFSys_GetTime() - m_LastLoadSaveTime <= AUTOSAVE_SPACING_MS) return;
  if (m_bSavingEnabled && m_pDevice) {
    QFASSERT(!m_bSaving, "This should not happen!");
    m_bSaving = true;
    // Cleared as the save starts, so a request that comes in while the file is being written stays
    // pending and leads to another save.
    m_bSavePending = false;
#if ORBIAN_RELEASE_BUILD
    m_bForceSave = false;
#endif
    SetProcessState(STATE_Autosave, STATE_Idle);
    // Called from outside, this runs the first step of the save right away. From StepIdle or
    // StepGoIdle the call returns at once because a Poll is already running, and the save begins
    // at the next one.
    Poll();
  } else {
    // Without a device the request stays pending, and the next idle step tries again.
    ClearResult();
  }
}

// Starts the load when idle and saving is on. The outcome is known later, when the state machine
// is idle again.
void tSaveUtil::TriggerAutoload() {
  if (Busy()) {
    QFFAIL("4;Save util is still processing, autoload request will be ignored");
  } else if (m_bSavingEnabled) {
    SetProcessState(STATE_Autoload, STATE_Idle);
    return;
  }
  // Reached when the request was refused or saving is off: no load begins, and the caller sees
  // success unless the layer holds a fatal error.
  ClearResult();
  SetResult(RES_Success);
}

void tSaveUtil::TriggerFreespace() {
  if (Busy()) {
    QFFAIL("4;Save util is still processing, free space query will be ignored");
    ClearResult();
    SetResult(RES_Success);
    return;
  }
  // Does not depend on saving being enabled, unlike a load or save.
  SetProcessState(STATE_CheckFreespace, STATE_Idle);
}

void tSaveUtil::TriggerDelete() {
  if (Busy()) {
    QFFAIL("4;Save util is still processing, delete request will be ignored");
    ClearResult();
    SetResult(RES_Success);
    return;
  }
  SetProcessState(STATE_Delete, STATE_Idle);
}

// To be called between operations, as it can release the layer's resources and it resets the
// result. The flag m_bResourcesLoaded keeps loading and releasing paired however often this is
// called.
void tSaveUtil::SetSavingEnabled(bool bEnable, int32_t User) {
  QFASSERT(!Busy(), "6;Save util is still processing!");
  if (bEnable) {
    if (!m_bResourcesLoaded) {
      QFSavedG_LoadResources();
      m_bResourcesLoaded = true;
    }
    m_User = User;
  } else {
    // With saving off there is no user, marked by -1.
    m_User = -1;
    if (m_bResourcesLoaded) {
      QFSavedG_ReleaseResources();
      m_bResourcesLoaded = false;
    }
  }
  m_bSavingEnabled = bEnable;
  ClearResult();
  SetResult(RES_Success);
}

uint32_t tSaveUtil::GetSaveFileSize() const {
  // The size is known once SetupBuffer has run, that is, after a load, save or free-space query
  // has begun.
  QFASSERT(m_BufferSize != 0, "7;Querying save file size but it is not yet setup");
  return m_BufferSize;
}

int32_t tSaveUtil::GetFreeDeviceSpace() const {
  QFASSERT(m_bFreeSpaceSet, "7;Querying free space but it is not yet setup");
  // The count is unsigned but the return type is not: 3,000,000,000 bytes free are given as
  // 2,147,483,647 instead of turning negative.
  return m_FreeSpace > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(m_FreeSpace);
}

uint32_t tSaveUtil::GetExistingFileSize() const {
  // Known after a size query or after a search that found no file, which counts as size 0.
  QFASSERT(m_bExistingSizeSet, "7;Querying existing size but it is not yet known");
  return m_ExistingSize;
}

// The callback list takes a plain function, so the object comes in as the user data given to
// AddFn.
int32_t tSaveUtil::FrameSwapCallback(void*, void* pUserData) {
  static_cast<tSaveUtil*>(pUserData)->Poll();
  return 0;
}

void tSaveUtil::PollViaFrameSwapCallback(bool bEnable) {
  // Repeated calls with the same value do nothing, so the callback is not added twice and Poll
  // runs once per frame swap.
  if (bEnable == m_bFrameSwapPoll) return;
  if (bEnable)
    g_QFCB_FrameSwap.AddFn(FrameSwapCallback, this);
  else
    g_QFCB_FrameSwap.RemoveFn(FrameSwapCallback, this);
  m_bFrameSwapPoll = bEnable;
}

// ---------------------------------------------------------------------------
// The file
// ---------------------------------------------------------------------------
bool tSaveUtil::SetupBuffer(bool bSave) {
  // Sizes are worked out anew for each operation. A payload of 1000 bytes gives 1020 unpadded and
  // a buffer of 1024.
  m_SaveSize = GetSaveSize();
  m_UnpaddedSize = SaveFile_UnpaddedLength(m_SaveSize);
  m_BufferSize = SaveFile_Length(m_SaveSize);
  // A length of 0 means the payload is larger than the container can describe.
  if (m_BufferSize == 0) return false;
  // The layer's own figure for a file of this length; StepCheckSpaceResult compares it with the
  // free space.
  m_CalcSize = static_cast<uint32_t>(QFSavedG_CalcSize(static_cast<int32_t>(m_BufferSize), false));
  QFDebug_Printf("CalSize reported %dBytes from a query of %dBytes\n", static_cast<int32_t>(m_CalcSize),
                 static_cast<int32_t>(m_BufferSize));
  // The buffer is kept between operations and grows only when needed. The old one is released
  // first, since its contents are not wanted any more.
  if (m_BufferCapacity < m_BufferSize) {
    if (m_pBuffer) tXQMem::Release(m_pBuffer);
    m_pBuffer = static_cast<uint8_t*>(
        tXQMem::Claim(static_cast<int32_t>(m_BufferSize), BUFFER_CLAIM_FLAGS, __LINE__, CLAIM_NAME));
    // A failed claim records a capacity of 0, so the next operation tries again.
    m_BufferCapacity = m_pBuffer ? m_BufferSize : 0;
  }
  if (!m_pBuffer) return false;
  // A load needs only the sizes and the room; the bytes come from the file.
  if (!bSave) return true;

  // A reused buffer may hold an earlier file: every byte is written.
  uint8_t* p = m_pBuffer;
  std::memset(p, 0, m_BufferSize);
  ByteOrder_StoreBE32(p + SAVEFILE_OFFSET_CHECKSUM, 0);
  ByteOrder_StoreBE32(p + SAVEFILE_OFFSET_PAYLOAD_SIZE, m_SaveSize);
  ByteOrder_StoreBE16(p + SAVEFILE_OFFSET_MAJOR, static_cast<uint16_t>(m_MajorVersion));
  ByteOrder_StoreBE16(p + SAVEFILE_OFFSET_MINOR, static_cast<uint16_t>(m_MinorVersion));
  ByteOrder_StoreBE32(p + SAVEFILE_OFFSET_MAGIC, SAVEFILE_MAGIC);
  // The end marker is stored before the payload so that it also serves as a guard: a payload
  // written past m_SaveSize would change it.
  ByteOrder_StoreBE32(p + SAVEFILE_HEADER_SIZE + m_SaveSize, SAVEFILE_END_MARKER);
  const bool bFilled = GetSaveData(p + SAVEFILE_HEADER_SIZE, m_SaveSize);
  // Checks the marker behind the payload and the header fields in front of it, which shows a write
  // beyond either end.
  const bool bIntact = ByteOrder_LoadBE32(p + SAVEFILE_HEADER_SIZE + m_SaveSize) == SAVEFILE_END_MARKER &&
                       ByteOrder_LoadBE32(p + SAVEFILE_OFFSET_PAYLOAD_SIZE) == m_SaveSize &&
                       ByteOrder_LoadBE16(p + SAVEFILE_OFFSET_MAJOR) == static_cast<uint16_t>(m_MajorVersion) &&
                       ByteOrder_LoadBE16(p + SAVEFILE_OFFSET_MINOR) == static_cast<uint16_t>(m_MinorVersion) &&
                       ByteOrder_LoadBE32(p + SAVEFILE_OFFSET_MAGIC) == SAVEFILE_MAGIC;
  QFASSERT(bIntact, "8;Savedata has overflown its buffer");
  // Computed last, because it covers the header from offset 4, the payload, the end marker and the
  // padding.
  const uint32_t Checksum = SaveFile_Checksum(p, m_BufferSize);
  ByteOrder_StoreBE32(p + SAVEFILE_OFFSET_CHECKSUM, Checksum);
  QFDebug_Printf("Writing CRC %08x\n", Checksum);
  // Either failure stops the save in StepAutosave before the file on the device is opened, so the
  // earlier save is left as it was.
  return bFilled && bIntact;
}

bool tSaveUtil::ProcessRestoredData(const void* pBuffer, uint32_t Size) {
  const uint8_t* p = static_cast<const uint8_t*>(pBuffer);
  // The expected size comes from the current chunk set, not from the file, so a file made with
  // other chunks is refused.
  const uint32_t Expected = GetSaveSize();
  const tSaveFileCheck Check = SaveFile_CheckContainer(p, Size, Expected);
  // The log line loads four bytes, hence the test on the size.
  if (p && Size >= 4)
    QFDebug_Printf("Stored CRC %08x, computed CRC %08x\n", ByteOrder_LoadBE32(p), SaveFile_Checksum(p, Size));
  // The payload reaches RestoreData only after the whole frame has passed, so a refused file
  // changes nothing in the game.
  if (Check != SAVEFILE_VALID) {
    QFDebug_Printf("Saved game refused: %s\n", SaveFile_CheckName(Check));
    return false;
  }
  // RestoreData only reads; the payload is not changed.
  return RestoreData(const_cast<uint8_t*>(p) + SAVEFILE_HEADER_SIZE, Expected);
}

// ---------------------------------------------------------------------------
// The state machine
// ---------------------------------------------------------------------------
void tSaveUtil::Poll() {
  // The state is stored beside its step so that the build can check the order of the table.
  struct tStepEntry {
    tProcessState m_State;
    void (tSaveUtil::*m_pStep)();
  };
  // Indexed directly by state. The plain end states share StepEnd, and those that must clear a
  // mode flag have an end step of their own.
  static constexpr tStepEntry s_Steps[] = {
      {STATE_GoIdle, &tSaveUtil::StepGoIdle},
      {STATE_Idle, &tSaveUtil::StepIdle},
      {STATE_Sync, &tSaveUtil::StepSync},
      {STATE_Autoload, &tSaveUtil::StepAutoload},
      {STATE_AutoloadFail, &tSaveUtil::StepEnd},
      {STATE_AutoloadFileNotFound, &tSaveUtil::StepAutoloadFileNotFound},
      {STATE_AutoloadSuccess, &tSaveUtil::StepEnd},
      {STATE_Autosave, &tSaveUtil::StepAutosave},
      {STATE_AutosaveFail, &tSaveUtil::StepAutosaveEnd},
      {STATE_AutosaveSuccess, &tSaveUtil::StepAutosaveEnd},
      {STATE_CheckFreespace, &tSaveUtil::StepCheckFreespace},
      {STATE_CheckFreespaceSuccess, &tSaveUtil::StepCheckFreespaceEnd},
      {STATE_CheckFreespaceFail, &tSaveUtil::StepCheckFreespaceEnd},
      {STATE_ChangeDevice, &tSaveUtil::StepChangeDevice},
      {STATE_ChangeDeviceResult, &tSaveUtil::StepChangeDeviceResult},
      {STATE_ChangeDeviceFail, &tSaveUtil::StepChangeDeviceEnd},
      {STATE_ChangeDeviceSuccess, &tSaveUtil::StepChangeDeviceEnd},
      {STATE_SelectAndDelete, &tSaveUtil::StepSelectAndDelete},
      {STATE_SelectAndDeleteResult, &tSaveUtil::StepSelectAndDeleteResult},
      {STATE_Delete, &tSaveUtil::StepDelete},
      {STATE_DeleteIssue, &tSaveUtil::StepDeleteIssue},
      {STATE_DeleteResult, &tSaveUtil::StepDeleteResult},
      {STATE_DeleteFail, &tSaveUtil::StepEnd},
      {STATE_DeleteSuccess, &tSaveUtil::StepEnd},
      {STATE_DeviceResult, &tSaveUtil::StepDeviceResult},
      {STATE_CheckExists, &tSaveUtil::StepCheckExists},
      {STATE_CheckExistsResult, &tSaveUtil::StepCheckExistsResult},
      {STATE_CheckExistingSize, &tSaveUtil::StepCheckExistingSize},
      {STATE_CheckExistingSizeResult, &tSaveUtil::StepCheckExistingSizeResult},
      {STATE_CheckSpace, &tSaveUtil::StepCheckSpace},
      {STATE_CheckSpaceResult, &tSaveUtil::StepCheckSpaceResult},
      {STATE_ReadOpen, &tSaveUtil::StepReadOpen},
      {STATE_ReadOpenResult, &tSaveUtil::StepReadOpenResult},
      {STATE_ReadGetSizeResult, &tSaveUtil::StepReadGetSizeResult},
      {STATE_Read, &tSaveUtil::StepRead},
      {STATE_ReadResult, &tSaveUtil::StepReadResult},
      {STATE_WriteOpen, &tSaveUtil::StepWriteOpen},
      {STATE_WriteOpenResult, &tSaveUtil::StepWriteOpenResult},
      {STATE_SetDecription, &tSaveUtil::StepSetDescription},
      {STATE_SetDecriptionResult, &tSaveUtil::StepSetDescriptionResult},
      {STATE_ReadDescription, &tSaveUtil::StepReadDescription},
      {STATE_ReadDescriptionResult, &tSaveUtil::StepReadDescriptionResult},
      {STATE_Write, &tSaveUtil::StepWrite},
      {STATE_WriteResult, &tSaveUtil::StepWriteResult},
      {STATE_Close, &tSaveUtil::StepClose},
      {STATE_CloseResult, &tSaveUtil::StepCloseResult},
      {STATE_CloseComplete, &tSaveUtil::StepCloseComplete},
  };
  // Together these two checks make the direct index valid: no state lacks a step, and none is out
  // of place.
  static_assert(std::size(s_Steps) == STATE_Count, "every state has a step");
  static_assert(StepTable_InStateOrder(s_Steps), "the steps are listed in the order of the states");

  // Steps can lead back here, as StepIdle does through CheckForPendingSave. The guard stops a
  // second step from running inside the first.
  if (m_bInPoll) return;
  m_bInPoll = true;
  // Poll may run before SetSavingEnabled has loaded the resources, so it loads them itself.
  if (!m_bResourcesLoaded) {
    QFSavedG_LoadResources();
    m_bResourcesLoaded = true;
  }
  // One step per call, so a long operation is spread over many frames.
  if (m_ProcessState >= 0 && m_ProcessState < STATE_Count) {
    (this->*s_Steps[m_ProcessState].m_pStep)();
  } else {
    QFFAIL("6;Default case");
    SetProcessState(STATE_Idle, STATE_Idle);
  }
  m_bInPoll = false;
}

// ---------------------------------------------------------------------------
// The shared failure path
// ---------------------------------------------------------------------------
void tSaveUtil::Fail(tProcessState FailState, tResult Result) {
  // RES_NoResult means the cause lies with the storage layer and is taken from its last error. Any
  // other value is the cause itself.
  if (Result == RES_NoResult)
    SetSavedGResult();
  else
    SetResult(Result);
  SetProcessState(FailState, STATE_Idle);
}

// For failures while a file is open. It goes to STATE_Close instead of a fail state, so that the
// file is closed first. A short write, for example, sets RES_Failure and the error flag; the close
// then offers RES_Success, which is ignored, and StepCloseComplete picks STATE_AutosaveFail from
// the flag.
void tSaveUtil::FailFile(tResult Result) {
  m_bFileError = true;
  Fail(STATE_Close, Result);
}

// The device and space steps serve several operations, so the fail state is chosen from the mode
// flags. With none of the first three set, the operation is a save.
tSaveUtil::tProcessState tSaveUtil::ModeFailState() const {
  if (m_bCheckingSpace) return STATE_CheckFreespaceFail;
  if (m_bChangingDevice) return STATE_ChangeDeviceFail;
  return m_bLoading ? STATE_AutoloadFail : STATE_AutosaveFail;
}

// ---------------------------------------------------------------------------
// Idle, waiting and the ends of operations
// ---------------------------------------------------------------------------
void tSaveUtil::StepGoIdle() {
  // Idle must be entered first, because CheckForPendingSave refuses any other state. This entry
  // also stamps the time, so an unforced save then waits out the spacing, while a forced one
  // starts now.
  SetProcessState(STATE_Idle, STATE_Idle);
  CheckForPendingSave(false);
}

void tSaveUtil::StepIdle() { CheckForPendingSave(false); }

// While the request is unfinished the state stays as it is, and the next Poll asks again.
void tSaveUtil::StepSync() {
  uintptr_t Result = 0;
  if (QFSavedG_Sync(true, &Result)) {
    // One field carries the answer of each request: a device, a file, a list or a byte count. The
    // result step must cast it to the type its own request gives.
    m_SyncResult = Result;
    SetProcessState(m_SyncCompleteProcessState, STATE_Idle);
  }
}

// Clears the flags of the previous operation, so each starting step sets its own flag after this
// call. That is why StepAutosave sets m_bSaving again although CheckForPendingSave already did.
void tSaveUtil::BeginOperation() {
  ClearResult();
  m_bLoading = m_bSaving = m_bCheckingSpace = m_bChangingDevice = false;
}

// Ends pass through STATE_GoIdle, which looks for a pending save as soon as Idle is reached.
void tSaveUtil::StepEnd() { SetProcessState(STATE_GoIdle, STATE_Idle); }

void tSaveUtil::StepAutoloadFileNotFound() {
  // Also reached when no device was found. If an earlier step set a result, that one stays.
  SetResult(RES_FileNotFound);
  StepEnd();
}

void tSaveUtil::StepAutosaveEnd() {
  m_bSaving = false;
  StepEnd();
}

void tSaveUtil::StepCheckFreespaceEnd() {
  m_bCheckingSpace = false;
  StepEnd();
}

void tSaveUtil::StepChangeDeviceEnd() {
  m_bChangingDevice = false;
  StepEnd();
}

// ---------------------------------------------------------------------------
// The starts of operations and the device
// ---------------------------------------------------------------------------
void tSaveUtil::StepAutoload() {
  BeginOperation();
  m_bLoading = true;
  // The outcome is not tested here; without a buffer the load fails in StepTransfer.
  SetupBuffer(false);
  QFSavedG_GetDevice(0);
  Sync(STATE_DeviceResult);
}

// Uses the device found by an earlier operation, which CheckForPendingSave has made sure exists.
// The whole file image is built before the first storage request.
void tSaveUtil::StepAutosave() {
  BeginOperation();
  m_bSaving = true;
  if (SetupBuffer(true))
    SetProcessState(STATE_CheckExists, STATE_Idle);
  else
    Fail(STATE_AutosaveFail, RES_Failure);
}

void tSaveUtil::StepCheckFreespace() {
  BeginOperation();
  // Run for the sizes, which the space check compares with what is free.
  SetupBuffer(false);
  m_bCheckingSpace = true;
  QFSavedG_GetDevice(0);
  Sync(STATE_DeviceResult);
}

void tSaveUtil::StepChangeDevice() {
  BeginOperation();
  m_bChangingDevice = true;
  QFSavedG_GetDevice(0);
  Sync(STATE_ChangeDeviceResult);
}

void tSaveUtil::StepChangeDeviceResult() {
  if (!LayerOK()) {
    // Forgetting the device also holds back autosaves, since CheckForPendingSave needs one.
    m_pDevice = nullptr;
    Fail(STATE_ChangeDeviceFail);
    return;
  }
  m_pDevice = reinterpret_cast<_qfsgdevice*>(m_SyncResult);
  // The layer can report no error and still give no device, so the pointer is tested separately.
  if (m_pDevice)
    SetProcessState(STATE_CheckExists, STATE_Idle);
  else
    Fail(STATE_ChangeDeviceFail, RES_NoDevice);
}

void tSaveUtil::StepDeviceResult() {
  if (!LayerOK()) {
    m_pDevice = nullptr;
    // A missing card is reported as having no device; for other errors the layer's own code
    // decides.
    Fail(ModeFailState(), LayerError() == QFSavedG_NoCard ? RES_NoDevice : RES_NoResult);
    return;
  }
  m_pDevice = reinterpret_cast<_qfsgdevice*>(m_SyncResult);
  // No error but no device either: there is nowhere a file could be, so this ends as file not
  // found, not as a failure.
  if (!m_pDevice)
    SetProcessState(STATE_AutoloadFileNotFound, STATE_Idle);
  else
    SetProcessState(m_bCheckingSpace ? STATE_CheckExistingSize : STATE_CheckExists, STATE_Idle);
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------
void tSaveUtil::StepSelectAndDelete() {
  BeginOperation();
  SetProcessState(STATE_SelectAndDeleteResult, STATE_Idle);
}

void tSaveUtil::StepSelectAndDeleteResult() {
  SetSavedGResult();
  StepEnd();
}

// Deletes two files one after the other, with m_DeleteFile counting the requests issued: at 0 the
// save file is next, at 1 the banner.
void tSaveUtil::StepDelete() {
  BeginOperation();
  m_DeleteFile = 0;
  SetProcessState(STATE_DeleteIssue, STATE_Idle);
}

void tSaveUtil::StepDeleteIssue() {
  QFSavedG_DeleteFile(m_pDevice, m_DeleteFile == 0 ? m_pSaveFilename : BANNER_FILENAME);
  // Counted before the answer arrives, so StepDeleteResult sees 1 after the save file and goes
  // round again, and 2 after the banner and finishes.
  ++m_DeleteFile;
  Sync(STATE_DeleteResult);
}

void tSaveUtil::StepDeleteResult() {
  // An error on the save file ends the operation, and the banner is then not tried.
  if (LayerOK())
    SetProcessState(m_DeleteFile == 1 ? STATE_DeleteIssue : STATE_DeleteSuccess, STATE_Idle);
  else
    Fail(STATE_DeleteFail);
}

// ---------------------------------------------------------------------------
// The file on the device and the space around it
// ---------------------------------------------------------------------------
void tSaveUtil::StepCheckExists() {
  QFSavedG_GetFiles(m_pDevice, m_pSaveFilename);
  Sync(STATE_CheckExistsResult);
}

void tSaveUtil::StepCheckExistsResult() {
  // The answer is a list that this step owns and must release.
  tQFDLList* pList = reinterpret_cast<tQFDLList*>(m_SyncResult);
  // Every check starts from "not found", so that a found file of an earlier
  // operation never stands for this one.
  m_bSaveDataFound = false;
  const QFSavedG_Error Error = LayerError();
  if (Error == QFSavedG_NoError) {
    for (tQFDLList* pNode = pList; pNode; pNode = pNode->GetNext()) {
      const char* pName = static_cast<const char*>(pNode->GetData());
      QFASSERT(pName, "7;NULL filename in GetFiles list");
      // The name is compared without regard to case, and a node without a name is passed over.
      if (pName && strcasecmp(pName, m_pSaveFilename) == 0) {
        m_bSaveDataFound = true;
        break;
      }
    }
    // A missing file leads to the space check. One that is there skips it, and a save then opens
    // the file for writing directly.
    if (!m_bSaveDataFound)
      SetProcessState(STATE_CheckSpace, STATE_Idle);
    else if (m_bChangingDevice)
      SetProcessState(STATE_ChangeDeviceSuccess, STATE_Idle);
    else if (m_bLoading)
      SetProcessState(STATE_ReadOpen, STATE_Idle);
    else
      SetProcessState(STATE_WriteOpen, STATE_Idle);
  } else if (Error == QFSavedG_NoFile) {
    // No file is a normal answer here: its size is known to be 0 and the space check follows.
    m_ExistingSize = 0;
    m_bExistingSizeSet = true;
    SetProcessState(STATE_CheckSpace, STATE_Idle);
  } else {
    Fail(ModeFailState());
  }
  // Released after all branches, failure included. The answer is then cleared so that the freed
  // list cannot be taken for a later one.
  if (pList) pList->ReleaseList();
  m_SyncResult = 0;
}

void tSaveUtil::StepCheckExistingSize() {
  QFSavedG_FileSize(m_pDevice, m_pSaveFilename);
  Sync(STATE_CheckExistingSizeResult);
}

// Belongs to the free-space query, which reports the size of the present file along with the space
// around it.
void tSaveUtil::StepCheckExistingSizeResult() {
  if (LayerOK()) {
    m_ExistingSize = static_cast<uint32_t>(m_SyncResult);
    m_bExistingSizeSet = true;
    QFDebug_Printf("Savegame size on disc is %d\n", static_cast<int32_t>(m_ExistingSize));
    SetProcessState(STATE_CheckSpace, STATE_Idle);
    return;
  }
  if (LayerError() == QFSavedG_NoFile) {
    // The size is recorded as 0 before the query ends in its fail state, so GetExistingFileSize
    // has an answer.
    m_ExistingSize = 0;
    m_bExistingSizeSet = true;
  }
  Fail(STATE_CheckFreespaceFail);
}

void tSaveUtil::StepCheckSpace() {
  // Set to 0 before the request, so a size left by an earlier query is not reported while this one
  // runs.
  m_FreeSpace = 0;
  m_bFreeSpaceSet = true;
  QFSavedG_GetFreeSpace(m_pDevice);
  Sync(STATE_CheckSpaceResult);
}

void tSaveUtil::StepCheckSpaceResult() {
  // Read at the top because QFSavedG_SetLastError below may replace the layer's error, and the
  // branches must judge the query itself.
  const QFSavedG_Error Error = LayerError();
  const bool bOK = Error == QFSavedG_NoError;
  // Lack of free entries is kept apart from real errors: the byte count is still used and the
  // operation goes on.
  const bool bNoEntries = Error == QFSavedG_InsufficientNodes;
  m_FreeSpace = static_cast<uint32_t>(m_SyncResult);

  // The shortfall, counted in blocks; the layer's "no space" is seen by the
  // next look at its last error.
  const uint64_t Needed = m_BufferSize;
  const uint64_t Have = static_cast<uint64_t>(m_ExistingSize) + m_FreeSpace;
  const uint64_t Shortfall = Needed > Have ? Needed - Have : Needed;
  const uint32_t ShortBlocks = BlocksOf(Shortfall);
  const uint32_t ShortGroups = (ShortBlocks + 7) / 8;
  if (ShortGroups != 0 && ShortBlocks > m_FreeSpace / BLOCK_SIZE) QFSavedG_SetLastError(QFSavedG_InsufficientSpace);

  if (!bOK && !bNoEntries) {
    Fail(ModeFailState());
    return;
  }
  QFDebug_Printf("QFSavedG_GetFreeSpace() Reported %u Bytes free\n", m_FreeSpace);
  m_bFreeSpaceSet = true;
  // A free-space query ends here before the comparison below, since it reports the amount and does
  // not need it to be enough.
  if (m_bCheckingSpace) {
    SetResult(bNoEntries ? RES_InsufficientNodes : RES_Success);
    SetProcessState(STATE_CheckFreespaceSuccess, STATE_Idle);
    return;
  }
  if (m_FreeSpace < m_CalcSize) {
    // Too little space: every mode ends, whether or not a file was found.
    Fail(ModeFailState(), RES_InsufficientSpace);
  } else if (m_bChangingDevice) {
    SetProcessState(STATE_ChangeDeviceSuccess, STATE_Idle);
  } else if (!m_bLoading) {
    SetProcessState(STATE_WriteOpen, STATE_Idle);
  } else if (m_bSaveDataFound) {
    SetProcessState(STATE_ReadOpen, STATE_Idle);
  } else {
    // A load with no file. A lack of free entries is reported in preference to the missing file.
    Fail(STATE_AutoloadFail, bNoEntries ? RES_InsufficientNodes : RES_FileNotFound);
  }
}

// ---------------------------------------------------------------------------
// Opening the file
// ---------------------------------------------------------------------------
void tSaveUtil::ForgetFile() {
  // Forgets the handle without closing it, so it is for moments when no file is held open.
  m_bCloseRequired = false;
  m_pFile = nullptr;
  m_bFileError = false;
}

// Common to reading and writing. A failed open goes straight to the fail state, not through
// STATE_Close, because there is nothing to close.
bool tSaveUtil::TakeOpenedFile(tProcessState FailState) {
  ForgetFile();
  if (!LayerOK()) {
    Fail(FailState);
    return false;
  }
  m_pFile = reinterpret_cast<_qfsgfile*>(m_SyncResult);
  // A null file without an error still counts as a failure.
  if (!m_pFile) {
    Fail(FailState, RES_Failure);
    return false;
  }
  // From here on a failure has to go through FailFile so that the file gets closed.
  m_bCloseRequired = true;
  return true;
}

void tSaveUtil::StepReadOpen() {
  QFSavedG_OpenFile(m_pDevice, m_pSaveFilename, FileMode_Read, m_pSaveFilename);
  Sync(STATE_ReadOpenResult);
}

void tSaveUtil::StepReadOpenResult() {
  // Looked at before TakeOpenedFile, which would end the load as a failure. A missing file has its
  // own end state, as it may be the first start.
  if (LayerError() == QFSavedG_NoFile) {
    ForgetFile();
    SetProcessState(STATE_AutoloadFileNotFound, STATE_Idle);
  } else if (TakeOpenedFile(STATE_AutoloadFail)) {
    QFSavedG_GetSize(m_pFile);
    Sync(STATE_ReadGetSizeResult);
  }
}

void tSaveUtil::StepWriteOpen() {
  QFSavedG_OpenFile(m_pDevice, m_pSaveFilename, FileMode_Write, m_DisplayName);
  Sync(STATE_WriteOpenResult);
}

void tSaveUtil::StepWriteOpenResult() {
  // If the open failed, TakeOpenedFile has already set the next state.
  if (TakeOpenedFile(STATE_AutosaveFail)) SetProcessState(STATE_SetDecription, STATE_Idle);
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------
void tSaveUtil::StepReadGetSizeResult() {
  if (!LayerOK()) {
    FailFile();
    return;
  }
  // The size must equal the padded length, not the unpadded one: for a payload of 1000 that is
  // 1024, not 1020.
  m_GotSize = static_cast<uint32_t>(m_SyncResult);
  QFDebug_Printf("GetSize reports %d, we are expecting %d padded to %d\n", static_cast<int32_t>(m_GotSize),
                 static_cast<int32_t>(m_UnpaddedSize), static_cast<int32_t>(m_BufferSize));
  // A file of any other length is refused before a byte of it is read.
  if (m_GotSize != m_BufferSize)
    FailFile(RES_FileInvalid);
  else
    SetProcessState(STATE_ReadDescription, STATE_Idle);
}

// The description is read for the log; its text has no effect on whether the load succeeds.
void tSaveUtil::StepReadDescription() {
  QFSavedG_GetDescription(m_pFile);
  Sync(STATE_ReadDescriptionResult);
}

void tSaveUtil::StepReadDescriptionResult() {
  if (!LayerOK()) {
    FailFile();
    return;
  }
  m_bFileError = false;
  // The lines come from the file and may lack their terminators.
  const char* pDescription = reinterpret_cast<const char*>(m_SyncResult);
  // The two lines are the halves of one fixed-size text. Without a text the load simply goes on.
  if (pDescription)
    QFDebug_Printf("Description: %.31s / %.31s\n", pDescription, pDescription + QFSAVEDG_DESCRIPTION_SIZE / 2);
  SetProcessState(STATE_Read, STATE_Idle);
}

// Reads or writes the whole container in one request, padding included, because the checksum
// covers the padding too.
void tSaveUtil::StepTransfer(bool bRead) {
  (bRead ? m_SizeToRead : m_SizeToWrite) = m_BufferSize;
  (bRead ? m_ReadSize : m_WriteSize) = 0;
  // This is where a load notices that SetupBuffer could not claim memory.
  if (!m_pBuffer) {
    FailFile(RES_Failure);
    return;
  }
  QFDebug_Printf(bRead ? "Reading %d padded to %d\n" : "Writing %d padded to %d\n", static_cast<int32_t>(m_UnpaddedSize),
                 static_cast<int32_t>(m_BufferSize));
  if (bRead)
    QFSavedG_Read(m_pFile, m_pBuffer, m_BufferSize);
  else
    QFSavedG_Write(m_pFile, m_pBuffer, m_BufferSize);
  Sync(bRead ? STATE_ReadResult : STATE_WriteResult);
}

void tSaveUtil::StepRead() { StepTransfer(true); }

// The data is handed to the game here, while the file is still open; closing follows whether it
// was accepted or not.
void tSaveUtil::StepReadResult() {
  if (!LayerOK()) {
    FailFile();
    return;
  }
  // The count of bytes read can fall short without an error, so it is compared with the size asked
  // for.
  m_ReadSize = static_cast<uint32_t>(m_SyncResult);
  // The checks of the container run only on a file read whole.
  if (m_ReadSize != m_SizeToRead || !ProcessRestoredData(m_pBuffer, m_BufferSize))
    FailFile(RES_FileInvalid);
  else
    SetProcessState(STATE_Close, STATE_Idle);
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------
void tSaveUtil::StepSetDescription() {
  // The description goes in before the data, while the freshly opened file is still empty of
  // payload.
  QFSavedG_SetDescription(m_pFile, GetSaveDescription());
  Sync(STATE_SetDecriptionResult);
}

void tSaveUtil::StepSetDescriptionResult() {
  if (!LayerOK()) {
    FailFile();
    return;
  }
  m_bFileError = false;
  SetProcessState(STATE_Write, STATE_Idle);
}

void tSaveUtil::StepWrite() { StepTransfer(false); }

void tSaveUtil::StepWriteResult() {
  // An error and a short count are handled apart: the first takes its result from the layer, the
  // second has no error to take it from.
  if (!LayerOK()) {
    FailFile();
    return;
  }
  m_WriteSize = static_cast<uint32_t>(m_SyncResult);
  // Anything short of the whole file is no save.
  if (m_WriteSize != m_SizeToWrite)
    FailFile(RES_Failure);
  else
    SetProcessState(STATE_Close, STATE_Idle);
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------
void tSaveUtil::StepClose() {
  // The layer closes its file itself when a request fails; only a file it
  // still holds open is closed here.
  if (m_bCloseRequired && m_pFile && m_pFile->bActive) {
    QFSavedG_CloseFile(m_pFile);
    Sync(STATE_CloseResult);
  } else {
    // Nothing to close, so the step that waits for the close is skipped.
    SetProcessState(STATE_CloseComplete, STATE_Idle);
  }
  // Cleared on both paths, so the same file is not closed a second time.
  m_bCloseRequired = false;
}

void tSaveUtil::StepCloseResult() {
  // A close that fails after a load does not fail the load: its data was
  // read already.
  if (LayerOK() || m_bLoading) {
    // Takes effect only if nothing was set before, so the cause recorded by FailFile survives a
    // good close.
    SetResult(RES_Success);
    SetProcessState(STATE_CloseComplete, STATE_Idle);
  } else {
    // For a save, a failed close means the file cannot be counted as written. The flag turns the
    // end into STATE_AutosaveFail.
    m_bFileError = true;
    Fail(STATE_CloseComplete);
  }
}

void tSaveUtil::StepCloseComplete() {
  // Only loads and saves open a file, so this one flag tells them apart. The error flag, not the
  // result, decides between success and failure.
  if (m_bLoading)
    SetProcessState(m_bFileError ? STATE_AutoloadFail : STATE_AutoloadSuccess, STATE_Idle);
  else
    SetProcessState(m_bFileError ? STATE_AutosaveFail : STATE_AutosaveSuccess, STATE_Idle);
}
