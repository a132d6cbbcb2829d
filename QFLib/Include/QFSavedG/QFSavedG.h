// The save-data layer: the engine's only access to the console's internal
// memory.
//
// One device, one open file and one pending operation at a time.  Every
// operation is asynchronous: its start function registers it and issues its
// first request (answering 0), or answers 1 and does nothing while another
// operation is pending; the caller then polls QFSavedG_Sync once a frame until
// it answers non-zero, and reads the outcome with QFSavedG_GetLastError.
//
//   QFSavedG_OpenFile(pDevice, "Orbian", FileMode_Read, "Orbian");
//   uintptr_t Result;
//   while (!QFSavedG_Sync(true, &Result)) WaitForNextFrame();
//   if (QFSavedG_GetLastError() == QFSavedG_NoError) pFile = (_qfsgfile*)Result;
//
// Names and buffers are used through the caller's pointers until the
// operation completes.  A save file holds a 64-byte description (two 32-byte
// lines) and then the caller's payload; every size the layer reports is the
// payload's.  Closing a file opened for writing also writes "banner.bin", the
// banner that the console's data management shows.
//
// Everything runs on the main thread; the platform's completions only record
// their result, which the next poll takes up.
#pragma once

#include <cstdint>

#include "Platform/NAND.h"

enum QFSavedG_FileMode : int32_t { FileMode_Read = 1, FileMode_Write = 2 };

// The detailed error.  Each maps to a simple code (QFSavedG_Error).
enum QFSavedG_ErrorEx : int32_t {
  QFSavedG_ErrorEx_Success = 0,
  QFSavedG_ErrorEx_Failure = 1,
  QFSavedG_ErrorEx_WrongDevice = 2,
  QFSavedG_ErrorEx_NoCard = 3,
  QFSavedG_ErrorEx_NoFile = 4,
  QFSavedG_ErrorEx_IOError = 5,
  QFSavedG_ErrorEx_Broken = 6,
  QFSavedG_ErrorEx_Exist = 7,
  QFSavedG_ErrorEx_NoEnt = 8,
  QFSavedG_ErrorEx_InsSpace = 9,
  QFSavedG_ErrorEx_NoPerm = 10,
  QFSavedG_ErrorEx_Limit = 11,
  QFSavedG_ErrorEx_FatalError = 12,
  QFSavedG_ErrorEx_Unknown = 13,
  QFSavedG_ErrorEx_make_int = 0x7FFFFFFF,
};

// The simple code.  QFSavedG_GetLastError answers only 0, 1, 2, 3, 4, 5, 7 or
// 10; 6 and 9 are reserved.
enum QFSavedG_Error : uint32_t {
  QFSavedG_NoError = 0,
  QFSavedG_NoCard = 1,
  QFSavedG_CardNotFormatted = 2,  // a damaged file system
  QFSavedG_NoFile = 3,
  QFSavedG_FileInvalid = 4,
  QFSavedG_InsufficientSpace = 5,
  QFSavedG_Failure = 7,
  QFSavedG_FatalError = 8,
  QFSavedG_InsufficientNodes = 10,
};

// The one device: the banner record and the command block of every request.
struct _qfsgdevice {
  NANDBanner Banner;
  NANDCommandBlock CommandBlock;
};

// The one file.  Comment1 and Comment2 are contiguous: the 64-byte description.
struct _qfsgfile {
  char Filename[64];
  char Comment1[32];
  char Comment2[32];
  QFSavedG_FileMode eMode;
  NANDFileInfo FileInfo;
  bool bActive;       // open for the caller
  bool bWriteHeader;  // the description changed and is rewritten at close
};

// Bytes of the description at the start of a save file.
constexpr uint32_t QFSAVEDG_DESCRIPTION_SIZE = 64;

// Start-up, once (later calls do nothing): starts the internal memory, reads
// the banner's registry keys and joins g_QFCB_Shutdown.  The title is not used.
void QFSavedG_Initialise(const char* pTitle);
// The banner and icon packages named by the registry, loaded into the banner
// record; releasing them zeroes the banner.
void QFSavedG_LoadResources();
void QFSavedG_ReleaseResources();

// Start functions: 0 when started, 1 when another operation is pending.
// What QFSavedG_Sync then delivers is given with each.
uint32_t QFSavedG_GetDevice(uint32_t DeviceNo);                       // the device
uint32_t QFSavedG_GetFreeSpace(_qfsgdevice* pDevice);                 // free bytes
uint32_t QFSavedG_FileSize(_qfsgdevice* pDevice, const char* pFilename);  // payload size, 0 on failure
// A list of the names that begin with pPrefix (every name for null): its
// first node (a tQFDLList whose data is the name), or 0.  The caller releases
// the list (ReleaseList); the names stay valid until the next listing.
uint32_t QFSavedG_GetFiles(_qfsgdevice* pDevice, const char* pPrefix);
uint32_t QFSavedG_OpenFile(_qfsgdevice* pDevice, const char* pFilename, QFSavedG_FileMode eMode,
                           const char* pDescription);  // the file; pDescription is not used
uint32_t QFSavedG_CloseFile(_qfsgfile* pFile);                        // 0
uint32_t QFSavedG_DeleteFile(_qfsgdevice* pDevice, const char* pFilename);  // 1, even when it failed
uint32_t QFSavedG_GetSize(_qfsgfile* pFile);                          // payload size of the open file
uint32_t QFSavedG_Write(_qfsgfile* pFile, const void* pSrc, uint32_t Size);  // bytes written
uint32_t QFSavedG_Read(_qfsgfile* pFile, void* pDst, uint32_t Size);        // bytes read
uint32_t QFSavedG_GetDescription(_qfsgfile* pFile);                   // the 64 description bytes
uint32_t QFSavedG_SetDescription(_qfsgfile* pFile, const char* pDescription);  // 0; reads 64 bytes

// Polls the pending operation: 0 while it runs; 1 once it completed (its
// result stored through pResult when given), after which the layer is free.
// With nothing pending: 1 with the last result through pResult, or 2 when
// pResult is null.  With bDontBlock false it waits for completion.  Results
// are pointer-wide: a device, a file, a list or a description are pointers.
uint32_t QFSavedG_Sync(bool bDontBlock, uintptr_t* pResult);

QFSavedG_Error QFSavedG_GetLastError();
QFSavedG_ErrorEx QFSavedG_GetLastErrorEx();
// Records a simple code (0 to 8 and 10) from outside, with every effect of a
// recorded error; other codes are refused with an assertion.
void QFSavedG_SetLastError(uint32_t Error);
// Bytes of internal memory needed for a save of Size payload bytes with its
// banner and description, in whole 16 KiB blocks; with Append, Size is added
// to the previous total.
int32_t QFSavedG_CalcSize(int32_t Size, bool Append);
// True when no operation is pending.
bool QFSavedG_CanRegisterFunction();

// On g_QFCB_Shutdown: 1 (wait) while an operation is pending or a file is
// open, else 0; 0 on the final pass (a non-zero argument).
int32_t QFSavedG_Shutdown_Callback(void* pSystemData, void* pUserData);

// The tables behind the error codes.
QFSavedG_Error QFSavedG_SimpleError(QFSavedG_ErrorEx ErrorEx);
// The development build's line for a detailed error (null for success).
const char* QFSavedG_ErrorDebugLine(QFSavedG_ErrorEx ErrorEx);
// The detailed error of a platform result.
QFSavedG_ErrorEx QFSavedG_ErrorFromNAND(int32_t Result);
// The detailed error that QFSavedG_SetLastError records for a simple code;
// false for a code it refuses.
bool QFSavedG_ErrorFromSimple(uint32_t Error, QFSavedG_ErrorEx& rErrorEx);

// Back to the state before QFSavedG_Initialise: files closed, resources
// released, nothing pending, g_QFCB_Shutdown left.  The platform must have no
// request in flight.  For tests.
void QFSavedG_ResetState();
// Bytes of "banner.bin" (0 until the resources are loaded) and the icon
// frames loaded.  For tests and tools.
uint32_t QFSavedG_GetHeaderSize();
uint32_t QFSavedG_GetIconFrameCount();
