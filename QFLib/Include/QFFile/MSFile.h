// The disc's handle layer: each open disc file reads through a 96 KiB buffer,
// so the disc always receives 4-byte-aligned offsets, lengths in multiples of
// 32 and a 32-byte-aligned destination, and small sequential reads are served
// without disc access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Platform/DVD.h"
#include "QFFile/FileSystem.h"

// One legacy file.  The record and its read buffer are one claim.
struct tQFFileHandle {
  uint32_t Flags;
  int32_t Size;            // file size in bytes
  int32_t BytesRead;       // read position
  int32_t BytesRemaining;  // buffered and not yet consumed
  unsigned char* pBufferStart;
  unsigned char* pBufferEnd;
  unsigned char* pBufferCurrent;  // next unread byte
  DVDFileInfo ioFileInfo;
};

constexpr uint32_t QFFILE_PERMANENT = 0x80000000u;  // one of the four made at start-up; never freed
constexpr uint32_t QFFILE_INUSE = 0x40000000u;
constexpr uint32_t QFFILE_INMEMORY = 0x00000001u;  // opened from a memory path

constexpr int32_t QFFILE_RECORD_BYTES = 96;  // the record, padded; the buffer follows
constexpr int32_t QFFILE_BUFFER_BYTES = 0x18000;
constexpr int32_t QFFILE_HANDLE_BYTES = QFFILE_RECORD_BYTES + QFFILE_BUFFER_BYTES;  // 0x18060
constexpr int32_t QFFILE_NUM_PERMANENT = 4;

bool QFFile_Legacy_Initialise();
tQFFileHandle* QFFile_Legacy_Open(const char* pOrigFilename);
void QFFile_Legacy_Close(tQFFileHandle* hFile);
int32_t QFFile_Legacy_ReadBytes(tQFFileHandle* hFile, void* pBuffer, int32_t Size,
                                tFileSystem::tFSPriority Priority);
// The new position; -1 for a null handle.  A move that cannot happen (past
// the end, or backwards) leaves the position.
int32_t QFFile_Legacy_AdvancePtr(tQFFileHandle* hFile, int32_t Offset);
int32_t QFFile_Legacy_GetCurrentPtr(tQFFileHandle* hFile);
int32_t QFFile_Legacy_GetSize(tQFFileHandle* hFile);

// Writing, through the standard stream functions, into the output folder.
FILE* QFFile_Legacy_Create(const char* pFilename);
int32_t QFFile_Legacy_WriteBytes(FILE* FileHandle, const void* pAddress, int32_t Size);
void QFFile_Legacy_CloseCreate(FILE* FileHandle);
bool QFFile_Legacy_ForwardCreate();
FILE* QFFile_Legacy_OpenCreate(const char* pFilename, bool bFlag);

// Legacy files open now.
int32_t QFFile_Legacy_GetOpenCount();

tQFFileHandle* MSFile_ClaimHandle(uint32_t InitialFlags);
void MSFile_ReleaseHandle(tQFFileHandle* pFile);
// The console form of a path: one leading '|' skipped, '\\' turned into '/'.
// False when it does not fit ResultSize characters.
bool MSFile_ProcessPath(const char* pPath, char* pResult, size_t ResultSize);
