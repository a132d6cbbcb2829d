// The save-data layer over the console's internal memory.
//
// Each operation is a step function with a stage counter: its first call
// issues the first platform request (or completes at once), and every later
// call, made by QFSavedG_Sync, looks whether that request has completed and
// issues the next one or sets the operation's result.  The platform calls
// back on its own thread; the handler only records the platform's result and
// then marks the request done, and the next step takes the result up on the
// main thread, so everything else here is touched by the main thread alone.
#include <atomic>
#include <cstring>
#include <thread>

#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFList/QFDLList.h"
#include "QFSavedG/QFSavedG.h"
#include "QFSavedG/WII/MSSavedGInternal.h"
#include "XQMem/XQMem.h"

namespace {

constexpr const char* CLAIM_NAME = "MSSavedG.cpp";
// Also limits how many files a listing accepts, since GetFiles refuses a directory whose name
// slots don't fit in this size.
constexpr uint32_t NAME_BUFFER_SIZE = 768;
constexpr uint8_t FILE_PERMISSIONS = NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE | NAND_PERM_GROUP_READ;  // 0x34
constexpr const char* BANNER_FILENAME = "banner.bin";

// How a request's platform result is taken up.
enum tTakeUp { TAKEUP_COMPLETE, TAKEUP_CREATE, TAKEUP_READWRITESEEK };

// ---------------------------------------------------------------------------
// Module state
// ---------------------------------------------------------------------------
_qfsgdevice s_Device;
// The layer's single open file. Its address is the handle OpenFile delivers, and CheckFile
// compares against it, so one file can be open at a time.
_qfsgfile s_TheFile;

// The pending operation and its arguments. Function doubles as the busy mark: while it is set,
// Start refuses another operation. The arguments are kept as plain pointers, so the caller's
// strings and buffers must outlive the operation; a listing, for example, reads its prefix only in
// its last step.
struct tAsyncData {
  void (*Function)(bool bFirstCall);
  union {
    struct {
      const char* pPrefix;
    } Prefix;
    struct {
      const char* pFilename;
    } Filename;
    struct {
      const char* pFilename;
      QFSavedG_FileMode eMode;
    } Open;
    struct {
      void* pDst;
      uint32_t Size;
    } Read;
    struct {
      const void* pSrc;
      uint32_t Size;
    } Write;
    struct {
      const char* pDescription;
    } Description;
  } P;
};
tAsyncData s_AsyncData;

bool s_bInitialised = false;
char s_SaveDirectory[NAND_MAX_PATH];
// The operation's result as an integer: a pointer, a size, a count or a flag. RequestDone also
// parks the byte count or position of a transfer here, which Read and Write then pass on to
// Finish.
uintptr_t s_AsyncReturn = 0;
// Tells whether the whole operation has ended, whereas s_NANDAsyncFinished speaks of one platform
// request; an operation may need several of those.
bool s_AsyncFinished = true;
QFSavedG_Error s_LastError = QFSavedG_NoError;
QFSavedG_ErrorEx s_LastErrorEx = QFSavedG_ErrorEx_Success;

// The request in flight: written by the platform's handler, read by the steps.
std::atomic<bool> s_NANDAsyncFinished{true};
std::atomic<int32_t> s_NANDResult{0};
// How the steps take its result up (main thread only).
tTakeUp s_TakeUp = TAKEUP_COMPLETE;
int64_t s_ExpectedTransfer = -1;  // bytes a read or write asked for; -1 for other requests
// Keeps a completed request from being recorded twice when the steps poll it again.
bool s_bTakenUp = true;

// Per-operation state.
int32_t s_Stage = 0;
NANDFileInfo s_SizeFileInfo;    // the file-size query's own record
NANDFileInfo s_BannerFileInfo;  // "banner.bin" while the close writes it
uint32_t s_QueryLength = 0;     // file size and size queries
uint32_t s_QueryPosition = 0;   // size query: the position to come back to
uint32_t s_FreeBlocks = 0;
uint32_t s_FreeEntries = 0;
uint32_t s_DirCount = 0;
// Owned by the listing between its two directory reads. It is released after the copy into
// s_NameBuffer, or by AbandonHeldResources on failure.
char* s_pDirBuffer = nullptr;
uint32_t s_DirBufferSize = 0;
// The listing's nodes are given addresses inside this buffer, and the next listing overwrites it,
// so a list should be used up before another GetFiles starts.
char s_NameBuffer[NAME_BUFFER_SIZE];
// Running total that QFSavedG_CalcSize continues from when it is told to append.
int32_t s_CalcSizeTotal = 0;

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------
void Finish(uintptr_t Result) {
  s_AsyncReturn = Result;
  s_AsyncFinished = true;
}

void ZeroFile() { std::memset(&s_TheFile, 0, sizeof(s_TheFile)); }

// A failure ends what the operation holds: the open file (also one whose open
// has not completed yet, so that it is never left open unmarked), the
// queries' own files and the listing's buffer.
void AbandonHeldResources() {
  if (s_TheFile.bActive || NANDIsFileOpen(&s_TheFile.FileInfo)) {
    NANDClose(&s_TheFile.FileInfo);
    ZeroFile();
  }
  for (NANDFileInfo* pInfo : {&s_SizeFileInfo, &s_BannerFileInfo})
    if (NANDIsFileOpen(pInfo)) NANDClose(pInfo);
  if (s_pDirBuffer) {
    tXQMem::Release(s_pDirBuffer);
    s_pDirBuffer = nullptr;
  }
}

// Success only records the codes; the operation goes on and must call Finish itself. An error also
// drops the open save file, so a handle from OpenFile is no longer active afterwards, and normally
// ends the operation with result 0.
void QFSavedG_MapLastError(QFSavedG_ErrorEx ErrorEx) {
  s_LastErrorEx = ErrorEx;
  s_LastError = QFSavedG_SimpleError(ErrorEx);
#if !ORBIAN_RELEASE_BUILD
  if (const char* pLine = QFSavedG_ErrorDebugLine(ErrorEx)) QFDebug_Print(pLine);
#endif
  if (s_LastError == QFSavedG_NoError) return;
  AbandonHeldResources();
  // Too few free entries is reported without ending the operation.
  if (s_LastError != QFSavedG_InsufficientNodes) Finish(0);
}

void QFSavedG_SetNANDError(int32_t Result) { QFSavedG_MapLastError(QFSavedG_ErrorFromNAND(Result)); }

// ---------------------------------------------------------------------------
// Platform requests
// ---------------------------------------------------------------------------
// The platform's completion handler, on its thread: the result first, the
// done mark last.
void NANDRequestComplete(int32_t Result, NANDCommandBlock*) {
  // The release store publishes the result stored before it. RequestDone reads the mark with
  // acquire, so once it sees true it also sees this result; in the opposite order it could take up
  // the code of an earlier request.
  s_NANDResult.store(Result, std::memory_order_relaxed);
  s_NANDAsyncFinished.store(true, std::memory_order_release);
}

// Must run before the platform call. The handler may fire before that call returns, and clearing
// the done mark afterwards would wipe out the completion and leave the operation waiting forever.
void BeginRequest(tTakeUp TakeUp, int64_t ExpectedTransfer = -1) {
  s_TakeUp = TakeUp;
  s_ExpectedTransfer = ExpectedTransfer;
  s_bTakenUp = false;
  s_NANDAsyncFinished.store(false, std::memory_order_relaxed);
}

// A request the platform refused to queue completes at once with its code.
void Issued(int32_t IssueResult) {
  // The refusal takes the same path as a late failure: the next step picks the code up. Start
  // therefore still answers 0, and the caller learns of the error through Sync.
  if (IssueResult != NAND_RESULT_OK) NANDRequestComplete(IssueResult, nullptr);
}

// True once the request in flight has completed; its result is recorded the
// first time (which may end the operation).
bool RequestDone() {
  // Pairs with the handler's release store. False means that the request is still running and
  // nothing may be read yet.
  if (!s_NANDAsyncFinished.load(std::memory_order_acquire)) return false;
  // Done and already recorded: a repeated poll must not report the error or end the operation a
  // second time.
  if (s_bTakenUp) return true;
  s_bTakenUp = true;
  const int32_t Result = s_NANDResult.load(std::memory_order_relaxed);
  switch (s_TakeUp) {
    case TAKEUP_COMPLETE:
      QFSavedG_SetNANDError(Result);
      break;
    case TAKEUP_CREATE:
      // A file that exists already is reused.
      QFSavedG_SetNANDError(Result == NAND_RESULT_EXISTS ? NAND_RESULT_OK : Result);
      break;
    case TAKEUP_READWRITESEEK:
      // For a 64-byte transfer, a result of 64 is kept here and passed on below as OK, because the
      // error translation knows no positive codes. A result of 40 is short and becomes an IOError,
      // whose Finish(0) overwrites the 40.
      s_AsyncReturn = Result > 0 ? static_cast<uintptr_t>(Result) : 0;  // a byte count or a position
      // Requests without an expected size, such as seeks, carry -1 and skip this test. The
      // comparison is made in 64 bits, so a large unsigned size can't turn negative.
      if (Result >= 0 && s_ExpectedTransfer >= 0 && Result < s_ExpectedTransfer)
        QFSavedG_MapLastError(QFSavedG_ErrorEx_IOError);  // cut short: a full disk must not pass as a save
      else
        QFSavedG_SetNANDError(Result > 0 ? NAND_RESULT_OK : Result);
      break;
  }
  return true;
}

// The step of a multi-request operation goes on only when its request has
// completed without ending the operation.
bool StepReady() { return RequestDone() && !s_AsyncFinished; }

// The payload size of a file of Length bytes; a file shorter than its
// description is broken and reports 0.
void FinishWithPayloadSize(uint32_t Length) {
  // A file exactly as long as its description also reports 0, but without an error, so a caller
  // who gets 0 has to look at the last error to tell the two apart.
  if (Length < QFSAVEDG_DESCRIPTION_SIZE)
    QFSavedG_MapLastError(QFSavedG_ErrorEx_IOError);
  else
    Finish(Length - QFSAVEDG_DESCRIPTION_SIZE);
}

// ---------------------------------------------------------------------------
// Start-function checks (development build)
// ---------------------------------------------------------------------------
#if !ORBIAN_RELEASE_BUILD
bool IsBadPointer(const void* p, bool bNullAllowed) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  if (!p) return !bNullAllowed;
  // The first and last values are the same on a 32-bit target and differ on a 64-bit one, so both
  // are tested.
  return v == 0xFFFFFFFFu || v == 0xA110CCEDu || v == UINTPTR_MAX;
}
void CheckPointer(const void* p, const char* pName, bool bNullAllowed = false) {
  QFASSERTF(!IsBadPointer(p, bNullAllowed), "Invalid Pointer '%s' = 0x%08X", pName,
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
}
void CheckFile(const _qfsgfile* pFile) {
  CheckPointer(pFile, "pFile");
  QFASSERT(pFile == &s_TheFile, "pFile == &s_TheFile");
  QFASSERT(s_TheFile.bActive, "s_TheFile.bActive");
}
#define QFSAVEDG_CHECK(x) x
#else
// The argument is dropped before it is compiled, so a release build needs neither CheckPointer nor
// CheckFile.
#define QFSAVEDG_CHECK(x) \
  do {                    \
  } while (0)
#endif

// Registers an operation and runs its first step; 1 while another is pending.
uint32_t Start(void (*Function)(bool), const tAsyncData& Params) {
  // The parameter record is copied before the first step runs, because the step reads its
  // arguments from s_AsyncData. Each step function clears s_AsyncFinished on its first call;
  // otherwise Sync would take the previous operation's end for this one's. A refused start leaves
  // the pending operation untouched.
  QFASSERT(s_bInitialised, "s_bInitialised");
  if (s_AsyncData.Function) return 1;
  s_AsyncData = Params;
  s_AsyncData.Function = Function;
  Function(true);
  return 0;
}

tAsyncData NoParams() {
  tAsyncData Params;
  // Clears the record byte by byte, so every member of the union starts at zero, whichever one the
  // operation uses.
  std::memset(&Params, 0, sizeof(Params));
  return Params;
}

// ---------------------------------------------------------------------------
// The operations
// ---------------------------------------------------------------------------
void QFSavedG_GetDeviceFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    // No platform request is needed, but the result still waits for the next Sync, so callers can
    // poll this operation like the others.
    QFSavedG_MapLastError(QFSavedG_ErrorEx_Success);
    return;
  }
  Finish(reinterpret_cast<uintptr_t>(&s_Device));
}

void QFSavedG_GetFreeSpaceFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    BeginRequest(TAKEUP_COMPLETE);
    Issued(NANDGetAvailableAreaAsync(&s_FreeBlocks, &s_FreeEntries, NANDRequestComplete, &s_Device.CommandBlock));
    return;
  }
  // After a failed request the operation has already ended with 0. The step leaves here, and Sync
  // sees the finished mark right after it.
  if (!StepReady()) return;
  const uintptr_t Bytes = static_cast<uintptr_t>(s_FreeBlocks) * NAND_BLOCK_SIZE;
  if (s_FreeEntries < 2) QFSavedG_MapLastError(QFSavedG_ErrorEx_NoEnt);  // the space is still delivered
  Finish(Bytes);
}

// Opens, measures and closes the file through its own record, so s_TheFile isn't disturbed.
// s_Stage names the request last issued: 0 the open, 1 the length, 2 the close. If the length
// query fails, the error path closes the record.
void QFSavedG_FileSizeFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    s_Stage = 0;
    BeginRequest(TAKEUP_COMPLETE);
    Issued(NANDOpenAsync(s_AsyncData.P.Filename.pFilename, &s_SizeFileInfo, NAND_ACCESS_READ, NANDRequestComplete,
                         &s_Device.CommandBlock));
    return;
  }
  if (!StepReady()) return;
  switch (s_Stage) {
    case 0:
      s_Stage = 1;
      BeginRequest(TAKEUP_COMPLETE);
      Issued(NANDGetLengthAsync(&s_SizeFileInfo, &s_QueryLength, NANDRequestComplete, &s_Device.CommandBlock));
      break;
    case 1:
      s_Stage = 2;
      BeginRequest(TAKEUP_COMPLETE);
      Issued(NANDCloseAsync(&s_SizeFileInfo, NANDRequestComplete, &s_Device.CommandBlock));
      break;
    default:
      FinishWithPayloadSize(s_QueryLength);
      break;
  }
}

// Makes the list of the names read into the name buffer that begin with the
// prefix; answers its first node or null.
tQFDLList* BuildNameList(uint32_t Bytes, uint32_t Count, const char* pPrefix) {
  // The names stand packed one after another, each ended by a zero. From "a", zero, "bc", zero the
  // walk takes length 1 and steps to offset 2, then takes length 2 and steps to offset 5.
  tQFDLList* pFirst = nullptr;
  tQFDLList* pLast = nullptr;
  const size_t PrefixLength = pPrefix ? std::strlen(pPrefix) : 0;
  const char* p = s_NameBuffer;
  const char* const pEnd = s_NameBuffer + Bytes;
  for (uint32_t i = 0; i < Count && p < pEnd; ++i) {
    const char* pName = p;
    // The search stops at the end of the bytes read, so a last name without its zero can't run on;
    // the zero that GetFiles writes behind the bytes ends it.
    const size_t Length = strnlen(pName, static_cast<size_t>(pEnd - p));
    p += Length + 1;
    if (Length == 0 || Length > NAND_MAX_NAME) continue;  // no name the layer could have listed
    // An empty prefix matches every name, just as null does.
    if (pPrefix && std::strncmp(pName, pPrefix, PrefixLength) != 0) continue;
    tQFDLList* pNode = new (XQMEM_NORMAL, __LINE__, CLAIM_NAME) tQFDLList(pLast, nullptr, 0);
    QFASSERT(pNode, "Out of memory for the file list");
    if (!pNode) break;
    pNode->LinkData(const_cast<char*>(pName), false);
    if (!pFirst) pFirst = pNode;
    pLast = pNode;
  }
  return pFirst;
}

// Reads the directory twice: first without a buffer, to learn the number of names, then into a
// claimed buffer of the matching size. The result is the first node of the list, or null when no
// name matches.
void QFSavedG_GetFilesFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    s_Stage = 0;
    s_DirCount = 0;
    BeginRequest(TAKEUP_COMPLETE);
    Issued(NANDReadDirAsync(s_SaveDirectory, nullptr, &s_DirCount, NANDRequestComplete, &s_Device.CommandBlock));
    return;
  }
  if (!StepReady()) return;
  if (s_Stage == 0) {
    // Rounded up to a multiple of 32, the alignment the buffer is claimed with: 39 bytes become
    // 64. The product is formed in 64 bits, so a huge count can't wrap round to a small size.
    const uint64_t Size = (static_cast<uint64_t>(s_DirCount) * NAND_NAME_SLOT + 31) & ~static_cast<uint64_t>(31);
    // Sizes are multiples of 32, so the largest one accepted is 736, which leaves room in the
    // 768-byte name buffer for the closing zero.
    if (Size >= NAME_BUFFER_SIZE) {
      QFFAIL("7savedg;Too many files in game directory");
      QFSavedG_MapLastError(QFSavedG_ErrorEx_FatalError);
      return;
    }
    // An empty directory is no error: the result is a null list, and no buffer of zero bytes is
    // claimed.
    if (s_DirCount == 0) {
      Finish(0);
      return;
    }
    s_DirBufferSize = static_cast<uint32_t>(Size);
    s_pDirBuffer = static_cast<char*>(tXQMem::Claim(
        static_cast<int32_t>(Size), XQMEM_NORMAL | XQMEM_TOP_DOWN | XQMem_Align(32), __LINE__, CLAIM_NAME));
    if (!s_pDirBuffer) {
      QFFAILF("Invalid Pointer '%s' = 0x%08X", "pNameList", 0u);
      QFSavedG_MapLastError(QFSavedG_ErrorEx_Failure);
      return;
    }
    s_Stage = 1;
    BeginRequest(TAKEUP_COMPLETE);
    Issued(NANDReadDirAsync(s_SaveDirectory, s_pDirBuffer, &s_DirCount, NANDRequestComplete, &s_Device.CommandBlock));
    return;
  }
  // The names, at most as many as the first call counted, into the static
  // buffer, which always ends with a zero.
  const uint32_t Bytes = s_DirBufferSize < NAME_BUFFER_SIZE - 1 ? s_DirBufferSize : NAME_BUFFER_SIZE - 1;
  std::memcpy(s_NameBuffer, s_pDirBuffer, Bytes);
  s_NameBuffer[Bytes] = 0;
  // The temporary buffer can go before the list is built, because the nodes refer to the static
  // copy.
  tXQMem::Release(s_pDirBuffer);
  s_pDirBuffer = nullptr;
  Finish(reinterpret_cast<uintptr_t>(BuildNameList(Bytes, s_DirCount, s_AsyncData.P.Prefix.pPrefix)));
}

// Shared by both modes: a read starts here, a write comes here once its create has completed. It
// opens the name and mode held in s_TheFile, so both must be set first.
void IssueOpen() {
  BeginRequest(TAKEUP_COMPLETE);
  Issued(NANDOpenAsync(s_TheFile.Filename, &s_TheFile.FileInfo,
                       s_TheFile.eMode == FileMode_Write ? NAND_ACCESS_WRITE : NAND_ACCESS_READ, NANDRequestComplete,
                       &s_Device.CommandBlock));
}

void QFSavedG_OpenFileFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    s_TheFile.eMode = s_AsyncData.P.Open.eMode;
    const char* pName = s_AsyncData.P.Open.pFilename ? s_AsyncData.P.Open.pFilename : "";
    // A name that is too long is cut to fit, and the next line closes it, since strncpy writes no
    // zero when the source fills the space.
    std::strncpy(s_TheFile.Filename, pName, sizeof(s_TheFile.Filename) - 1);
    s_TheFile.Filename[sizeof(s_TheFile.Filename) - 1] = 0;
    // A write must make sure that the file exists before it opens it. TAKEUP_CREATE lets an
    // existing file pass, so saving over an old file takes the same path.
    if (s_TheFile.eMode == FileMode_Write) {
      s_Stage = 0;
      BeginRequest(TAKEUP_CREATE);
      Issued(NANDCreateAsync(s_TheFile.Filename, FILE_PERMISSIONS, 0, NANDRequestComplete, &s_Device.CommandBlock));
    } else {
      // Reads skip the create, so they enter the sequence at the stage where the open is already
      // in flight.
      s_Stage = 1;
      IssueOpen();
    }
    return;
  }
  if (!StepReady()) return;
  switch (s_Stage) {
    case 0:
      s_Stage = 1;
      IssueOpen();
      break;
    case 1:
      // The payload starts after the description, for reads and writes alike.
      s_Stage = 2;
      BeginRequest(TAKEUP_READWRITESEEK, QFSAVEDG_DESCRIPTION_SIZE);
      // A write stores the description block now to reserve its space, and the text set later
      // replaces it on close. A read loads the block for GetDescription. Either one must transfer
      // the full size, so a file too short to hold a description fails to open.
      if (s_TheFile.eMode == FileMode_Write)
        Issued(NANDWriteAsync(&s_TheFile.FileInfo, s_TheFile.Comment1, QFSAVEDG_DESCRIPTION_SIZE, NANDRequestComplete,
                              &s_Device.CommandBlock));
      else
        Issued(NANDReadAsync(&s_TheFile.FileInfo, s_TheFile.Comment1, QFSAVEDG_DESCRIPTION_SIZE, NANDRequestComplete,
                             &s_Device.CommandBlock));
      break;
    default:
      QFASSERT(NANDIsFileOpen(&s_TheFile.FileInfo), "File is not open");
      // Set only when the description has gone through. Until then AbandonHeldResources recognises
      // the file by its open platform record.
      s_TheFile.bActive = true;
      // No description is waiting to be written yet; SetDescription raises this mark.
      s_TheFile.bWriteHeader = false;
      Finish(reinterpret_cast<uintptr_t>(&s_TheFile));
      break;
  }
}

void IssueCloseOfTheFile() {
  // Both ways into the close, with and without a new description, continue from this stage.
  s_Stage = 2;
  BeginRequest(TAKEUP_COMPLETE);
  Issued(NANDCloseAsync(&s_TheFile.FileInfo, NANDRequestComplete, &s_Device.CommandBlock));
}

// A file opened for reading is just closed. A written file first gets its changed description put
// back at the start, is then closed, and finally has banner.bin created, opened, written and
// closed. If the description didn't change, the first two stages are skipped, but the banner is
// written all the same.
void QFSavedG_CloseFileFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    if (s_TheFile.bWriteHeader && s_TheFile.eMode == FileMode_Write) {
      s_TheFile.bWriteHeader = false;
      s_Stage = 0;
      BeginRequest(TAKEUP_READWRITESEEK);
      // The file position is behind the payload by now, and the description belongs at offset 0.
      Issued(NANDSeekAsync(&s_TheFile.FileInfo, 0, NAND_SEEK_START, NANDRequestComplete, &s_Device.CommandBlock));
    } else {
      IssueCloseOfTheFile();
    }
    return;
  }
  if (!StepReady()) return;
  switch (s_Stage) {
    case 0:
      s_Stage = 1;
      BeginRequest(TAKEUP_READWRITESEEK, QFSAVEDG_DESCRIPTION_SIZE);
      Issued(NANDWriteAsync(&s_TheFile.FileInfo, s_TheFile.Comment1, QFSAVEDG_DESCRIPTION_SIZE, NANDRequestComplete,
                            &s_Device.CommandBlock));
      break;
    case 1:
      IssueCloseOfTheFile();
      break;
    case 2:
      // The platform has closed the file at this point, so a failure in the banner stages must not
      // treat it as open.
      s_TheFile.bActive = false;
      // A read has nothing more to save and clears its record at once. A write keeps the record,
      // because the banner stage still needs both description lines.
      if (s_TheFile.eMode != FileMode_Write) {
        ZeroFile();
        Finish(0);
        break;
      }
      s_Stage = 3;
      BeginRequest(TAKEUP_CREATE);
      Issued(NANDCreateAsync(BANNER_FILENAME, FILE_PERMISSIONS, 0, NANDRequestComplete, &s_Device.CommandBlock));
      break;
    case 3:
      s_Stage = 4;
      BeginRequest(TAKEUP_COMPLETE);
      Issued(NANDOpenAsync(BANNER_FILENAME, &s_BannerFileInfo, NAND_ACCESS_WRITE, NANDRequestComplete,
                           &s_Device.CommandBlock));
      break;
    case 4: {
      s_Stage = 5;
      // The texts go in before the banner is handed to the platform, which writes it straight from
      // s_Device.
      MSSavedG_SetBannerTexts(s_TheFile.Comment1, s_TheFile.Comment2);
      const uint32_t Bytes = MSSavedG_GetHeaderSize();
      BeginRequest(TAKEUP_READWRITESEEK, Bytes);
      Issued(NANDWriteAsync(&s_BannerFileInfo, &s_Device.Banner, Bytes, NANDRequestComplete, &s_Device.CommandBlock));
      break;
    }
    case 5:
      s_Stage = 6;
      BeginRequest(TAKEUP_COMPLETE);
      Issued(NANDCloseAsync(&s_BannerFileInfo, NANDRequestComplete, &s_Device.CommandBlock));
      break;
    default:
      ZeroFile();
      Finish(0);
      break;
  }
}

void QFSavedG_DeleteFileFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    BeginRequest(TAKEUP_COMPLETE);
    Issued(NANDDeleteAsync(s_AsyncData.P.Filename.pFilename, NANDRequestComplete, &s_Device.CommandBlock));
    return;
  }
  // Waits with RequestDone rather than StepReady, because a failed delete has already ended the
  // operation and StepReady would then stop before the result is replaced by 1. The failure itself
  // can still be read from the last error.
  if (!RequestDone()) return;
  Finish(1);  // whatever the delete reported
}

// Finds the length by moving to the end and puts the position back afterwards, so reading or
// writing can go on where it was. At position 300 of a 1000-byte file it notes 300, seeks to the
// end, learns 1000 and seeks back to 300; the result is 1000 less the description.
void QFSavedG_GetSizeFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    s_Stage = 0;
    BeginRequest(TAKEUP_COMPLETE);
    Issued(NANDTellAsync(&s_TheFile.FileInfo, &s_QueryPosition, NANDRequestComplete, &s_Device.CommandBlock));
    return;
  }
  if (!StepReady()) return;
  switch (s_Stage) {
    case 0:
      s_Stage = 1;
      // A seek answers with a position, which is positive, so it needs this take-up;
      // TAKEUP_COMPLETE would report it as a failure.
      BeginRequest(TAKEUP_READWRITESEEK);
      Issued(NANDSeekAsync(&s_TheFile.FileInfo, 0, NAND_SEEK_END, NANDRequestComplete, &s_Device.CommandBlock));
      break;
    case 1:
      s_Stage = 2;
      BeginRequest(TAKEUP_COMPLETE);
      Issued(NANDTellAsync(&s_TheFile.FileInfo, &s_QueryLength, NANDRequestComplete, &s_Device.CommandBlock));
      break;
    case 2:
      s_Stage = 3;
      BeginRequest(TAKEUP_READWRITESEEK);
      Issued(NANDSeekAsync(&s_TheFile.FileInfo, static_cast<int32_t>(s_QueryPosition), NAND_SEEK_START,
                           NANDRequestComplete, &s_Device.CommandBlock));
      break;
    default:
      FinishWithPayloadSize(s_QueryLength);
      break;
  }
}

void QFSavedG_WriteFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    QFASSERT(NANDIsFileOpen(&s_TheFile.FileInfo), "File is not open");
    // Naming the size makes a partial write an error. It also closes the file, so the caller can't
    // go on after a cut-off save.
    BeginRequest(TAKEUP_READWRITESEEK, s_AsyncData.P.Write.Size);
    Issued(NANDWriteAsync(&s_TheFile.FileInfo, s_AsyncData.P.Write.pSrc, s_AsyncData.P.Write.Size,
                          NANDRequestComplete, &s_Device.CommandBlock));
    return;
  }
  if (!StepReady()) return;
  Finish(s_AsyncReturn);
}

void QFSavedG_ReadFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    QFASSERT(NANDIsFileOpen(&s_TheFile.FileInfo), "File is not open");
    // Reading past the end counts as cut short: it gives an IOError and closes the file. Callers
    // should ask for no more than is left, which GetSize helps to work out.
    BeginRequest(TAKEUP_READWRITESEEK, s_AsyncData.P.Read.Size);
    Issued(NANDReadAsync(&s_TheFile.FileInfo, s_AsyncData.P.Read.pDst, s_AsyncData.P.Read.Size, NANDRequestComplete,
                         &s_Device.CommandBlock));
    return;
  }
  if (!StepReady()) return;
  Finish(s_AsyncReturn);
}

void QFSavedG_GetDescriptionFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    QFSavedG_MapLastError(QFSavedG_ErrorEx_Success);
    return;
  }
  // The pointer leads into s_TheFile, so the text is gone once the file is closed or an error
  // clears the record.
  Finish(reinterpret_cast<uintptr_t>(s_TheFile.Comment1));
}

void QFSavedG_SetDescriptionFunction(bool bFirstCall) {
  if (bFirstCall) {
    s_AsyncFinished = false;
    // Copies the whole fixed-size block, not a string, so the source must be at least that long.
    // It is read during the start call and isn't needed afterwards.
    if (s_AsyncData.P.Description.pDescription)
      std::memcpy(s_TheFile.Comment1, s_AsyncData.P.Description.pDescription, QFSAVEDG_DESCRIPTION_SIZE);
    QFSavedG_MapLastError(QFSavedG_ErrorEx_Success);
    return;
  }
  Finish(0);
}

}  // namespace

// Descriptions are read, written and copied as one block from Comment1 on. Padding or a new member
// between the two lines would shift the second one.
static_assert(offsetof(_qfsgfile, Comment2) == offsetof(_qfsgfile, Comment1) + 32,
              "the two description lines form one 64-byte block");

_qfsgdevice& MSSavedG_Device() { return s_Device; }

// ---------------------------------------------------------------------------
// Start-up and state
// ---------------------------------------------------------------------------
void QFSavedG_Initialise(const char*) {
  // A repeated call changes nothing, so the shutdown callback is registered once.
  if (s_bInitialised) return;
  const int32_t InitResult = NANDInit();
  QFASSERT(InitResult == NAND_RESULT_OK, "NANDInit failed");
  const int32_t DirResult = NANDGetCurrentDir(s_SaveDirectory);
  QFASSERT(DirResult == NAND_RESULT_OK, "NANDGetCurrentDir failed");
  (void)InitResult;
  (void)DirResult;
  MSSavedG_ReadBannerKeys();
  MSSavedG_ClearBannerState();
  std::memset(&s_AsyncData, 0, sizeof(s_AsyncData));
  ZeroFile();
  std::memset(&s_Device, 0, sizeof(s_Device));
  g_QFCB_Shutdown.AddFn(QFSavedG_Shutdown_Callback, nullptr);
  s_bInitialised = true;
}

void QFSavedG_ResetState() {
  // Comes before the clearing below, which would wipe the file records and lose open files without
  // closing them.
  AbandonHeldResources();
  // Only a finished Initialise registered the callback, so the mark is tested before it is cleared
  // further down.
  if (s_bInitialised) g_QFCB_Shutdown.RemoveFn(QFSavedG_Shutdown_Callback, nullptr);
  QFSavedG_ReleaseResources();
  MSSavedG_ClearBannerState();
  std::memset(&s_AsyncData, 0, sizeof(s_AsyncData));
  ZeroFile();
  std::memset(&s_Device, 0, sizeof(s_Device));
  std::memset(&s_SizeFileInfo, 0, sizeof(s_SizeFileInfo));
  std::memset(&s_BannerFileInfo, 0, sizeof(s_BannerFileInfo));
  s_bInitialised = false;
  s_AsyncReturn = 0;
  s_AsyncFinished = true;
  // Together with the next line this says that no request is in flight and no result is waiting,
  // the same state as at start-up.
  s_NANDAsyncFinished.store(true);
  s_bTakenUp = true;
  s_LastError = QFSavedG_NoError;
  s_LastErrorEx = QFSavedG_ErrorEx_Success;
  s_CalcSizeTotal = 0;
  s_NameBuffer[0] = 0;
}

// ---------------------------------------------------------------------------
// Start functions
// ---------------------------------------------------------------------------
uint32_t QFSavedG_GetDevice(uint32_t DeviceNo) {
  QFASSERT(DeviceNo == 0, "DeviceNo == 0");  // the one device is delivered anyway
  return Start(QFSavedG_GetDeviceFunction, NoParams());
}

uint32_t QFSavedG_GetFreeSpace(_qfsgdevice* pDevice) {
  QFSAVEDG_CHECK(CheckPointer(pDevice, "pDevice"));
  return Start(QFSavedG_GetFreeSpaceFunction, NoParams());
}

uint32_t QFSavedG_FileSize(_qfsgdevice* pDevice, const char* pFilename) {
  QFSAVEDG_CHECK(CheckPointer(pDevice, "pDevice"));
  QFSAVEDG_CHECK(CheckPointer(pFilename, "pFilename"));
  tAsyncData Params = NoParams();
  Params.P.Filename.pFilename = pFilename;
  return Start(QFSavedG_FileSizeFunction, Params);
}

uint32_t QFSavedG_GetFiles(_qfsgdevice* pDevice, const char* pPrefix) {
  QFSAVEDG_CHECK(CheckPointer(pDevice, "pDevice"));
  QFSAVEDG_CHECK(CheckPointer(pPrefix, "pPrefix", true));  // null lists every name
  tAsyncData Params = NoParams();
  Params.P.Prefix.pPrefix = pPrefix;
  return Start(QFSavedG_GetFilesFunction, Params);
}

// The last argument is ignored. The file name is copied during the start call, and the handle
// arrives as the result of Sync.
uint32_t QFSavedG_OpenFile(_qfsgdevice* pDevice, const char* pFilename, QFSavedG_FileMode eMode, const char*) {
  QFSAVEDG_CHECK(CheckPointer(pDevice, "pDevice"));
  QFSAVEDG_CHECK(CheckPointer(pFilename, "pFilename"));
  QFASSERT(eMode == FileMode_Read || eMode == FileMode_Write, "eMode == FileMode_Read || eMode == FileMode_Write");
  tAsyncData Params = NoParams();
  Params.P.Open.pFilename = pFilename;
  Params.P.Open.eMode = eMode;
  return Start(QFSavedG_OpenFileFunction, Params);
}

uint32_t QFSavedG_CloseFile(_qfsgfile* pFile) {
  QFSAVEDG_CHECK(CheckFile(pFile));
  return Start(QFSavedG_CloseFileFunction, NoParams());
}

uint32_t QFSavedG_DeleteFile(_qfsgdevice* pDevice, const char* pFilename) {
  QFSAVEDG_CHECK(CheckPointer(pDevice, "pDevice"));
  QFSAVEDG_CHECK(CheckPointer(pFilename, "pFilename"));
  tAsyncData Params = NoParams();
  Params.P.Filename.pFilename = pFilename;
  return Start(QFSavedG_DeleteFileFunction, Params);
}

uint32_t QFSavedG_GetSize(_qfsgfile* pFile) {
  QFSAVEDG_CHECK(CheckFile(pFile));
  return Start(QFSavedG_GetSizeFunction, NoParams());
}

// The data isn't copied: pSrc must stay valid and unchanged until Sync reports the end.
uint32_t QFSavedG_Write(_qfsgfile* pFile, const void* pSrc, uint32_t Size) {
  QFSAVEDG_CHECK(CheckFile(pFile));
  QFASSERT(s_TheFile.eMode == FileMode_Write, "s_TheFile.eMode == FileMode_Write");
  tAsyncData Params = NoParams();
  Params.P.Write.pSrc = pSrc;
  Params.P.Write.Size = Size;
  return Start(QFSavedG_WriteFunction, Params);
}

uint32_t QFSavedG_Read(_qfsgfile* pFile, void* pDst, uint32_t Size) {
  QFSAVEDG_CHECK(CheckFile(pFile));
  QFASSERT(s_TheFile.eMode == FileMode_Read, "s_TheFile.eMode == FileMode_Read");
  tAsyncData Params = NoParams();
  Params.P.Read.pDst = pDst;
  Params.P.Read.Size = Size;
  return Start(QFSavedG_ReadFunction, Params);
}

uint32_t QFSavedG_GetDescription(_qfsgfile* pFile) {
  QFSAVEDG_CHECK(CheckFile(pFile));
  return Start(QFSavedG_GetDescriptionFunction, NoParams());
}

uint32_t QFSavedG_SetDescription(_qfsgfile* pFile, const char* pDescription) {
  QFSAVEDG_CHECK(CheckFile(pFile));
  QFSAVEDG_CHECK(CheckPointer(pDescription, "pDescription"));
  tAsyncData Params = NoParams();
  Params.P.Description.pDescription = pDescription;
  const uint32_t Started = Start(QFSavedG_SetDescriptionFunction, Params);
  // Marked only if the operation was accepted. The text reaches the file when it is closed, so a
  // file opened for reading never stores it.
  if (Started == 0) s_TheFile.bWriteHeader = true;
  return Started;
}

// ---------------------------------------------------------------------------
// Polling and errors
// ---------------------------------------------------------------------------
uint32_t QFSavedG_Sync(bool bDontBlock, uintptr_t* pResult) {
  if (!s_AsyncData.Function) {
    if (!pResult) return 2;
    *pResult = s_AsyncReturn;
    return 1;
  }
  if (bDontBlock) {
    // One call advances the operation by at most one request, so closing a written file takes
    // several polls.
    s_AsyncData.Function(false);
  } else {
    for (;;) {
      s_AsyncData.Function(false);
      if (s_AsyncFinished) break;
      // The completion arrives on the platform's thread, so the waiting loop gives up its time
      // slice between looks.
      std::this_thread::yield();
    }
  }
  if (!s_AsyncFinished) return 0;
  if (pResult) *pResult = s_AsyncReturn;
  // Only this frees the place for the next operation. Even one that has failed blocks new starts
  // until Sync has collected it.
  s_AsyncData.Function = nullptr;
  return 1;
}

QFSavedG_Error QFSavedG_GetLastError() { return s_LastError; }

QFSavedG_ErrorEx QFSavedG_GetLastErrorEx() { return s_LastErrorEx; }

void QFSavedG_SetLastError(uint32_t Error) {
  QFSavedG_ErrorEx ErrorEx;
  // An unknown code is refused, and the last error stays as it was.
  if (!QFSavedG_ErrorFromSimple(Error, ErrorEx)) {
    QFFAILF("Invalid ErrorCode (%d)", static_cast<int32_t>(Error));
    return;
  }
  // Uses the same path as a platform failure, so setting a real error also closes the open file
  // and normally ends a pending operation with 0.
  QFSavedG_MapLastError(ErrorEx);
}

int32_t QFSavedG_CalcSize(int32_t Size, bool Append) {
  // Whole blocks: the banner, then the description and every payload size.
  auto RoundUp = [](int64_t Bytes) { return (Bytes + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE * NAND_BLOCK_SIZE; };
  // If a block were 100 bytes, the banner 250 and the description 64, a first Size of 50 would
  // give 300 + 64 + 50 = 414, rounded up to 500. Appending 120 then gives 620, rounded up to 700.
  int64_t Total = Append ? s_CalcSizeTotal : RoundUp(MSSavedG_GetHeaderSize()) + QFSAVEDG_DESCRIPTION_SIZE;
  Total = RoundUp(Total + Size);
  if (Total < 0) Total = 0;
  // Limits the sum to the largest whole number of blocks that fits the return type, so the total
  // stays a multiple of the block size.
  if (Total > INT32_MAX) Total = INT32_MAX / NAND_BLOCK_SIZE * NAND_BLOCK_SIZE;
  s_CalcSizeTotal = static_cast<int32_t>(Total);
  return s_CalcSizeTotal;
}

// True exactly when Start would accept an operation. One that has ended but hasn't been collected
// by Sync still counts as pending.
bool QFSavedG_CanRegisterFunction() { return s_AsyncData.Function == nullptr; }

int32_t QFSavedG_Shutdown_Callback(void* pSystemData, void*) {
  if (pSystemData) return 0;  // the final pass
  // Answers 1 while a file is open or an operation is pending or uncollected, and 0 once the layer
  // is idle.
  return s_AsyncFinished && !s_TheFile.bActive && !s_AsyncData.Function ? 0 : 1;
}

