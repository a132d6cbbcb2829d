// The disc's handle layer over the console's disc service.
#include "QFFile/MSFile.h"

#include <atomic>
#include <cstring>
#include <new>

#include "QFDebug/QFDebug.h"
#include "QFFMV/QFFMV.h"
#include "QFFile/QFFile.h"
#include "QFSys/MSSys.h"
#include "QFThread/QFMutex.h"
#include "XQMem/XQMem.h"

// Opens, reads, skips through and closes disc files, using handles that are each one claim: a
// record followed by its read buffer. Open takes a free permanent handle or claims a temporary
// one, then points it at a disc entry or, for a name starting with '*', at a range of memory. From
// then on BytesRead is the file position, BytesRemaining the unread bytes at hand and
// pBufferCurrent the next of them, and reads and moves must change all three together.
// QFFile_Legacy_Initialise fills the permanent table. Writing is separate and uses plain FILE
// streams.
static_assert(sizeof(tQFFileHandle) <= QFFILE_RECORD_BYTES, "the record must fit before the read buffer");
static_assert(QFFILE_RECORD_BYTES % 32 == 0, "the read buffer starts 32-byte aligned");

namespace {

tQFFileHandle* s_pFileHandles[QFFILE_NUM_PERMANENT];
// Atomic because opens and closes change it outside the file mutex.
std::atomic<int32_t> s_nOpenFiles{0};

// "FileMutex": made on first use and never destroyed, so any thread may open
// files at any time, during start-up and exit included.
tQFMutex& FileMutex() {
  alignas(tQFMutex) static unsigned char s_Storage[sizeof(tQFMutex)];
  static tQFMutex* s_pMutex = new (s_Storage) tQFMutex("FileMutex");
  return *s_pMutex;
}

class tFileMutexLock {
 public:
  tFileMutexLock() { FileMutex().Lock(tQFMutex::WAIT_INFINITE); }
  ~tFileMutexLock() { FileMutex().Unlock(); }
  tFileMutexLock(const tFileMutexLock&) = delete;
  tFileMutexLock& operator=(const tFileMutexLock&) = delete;
};

void CheckNoMovie(const char* pWhat) {
  if (tQFFMV::tStream::GetStreamCount() != 0) QFFAIL(pWhat);
}

// Waits for the request the disc file is running.
void WaitForDisc(tQFFileHandle* hFile) { MSSys_DVDReadAsyncWait(&hFile->ioFileInfo.cb); }

}  // namespace

// ---------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------
tQFFileHandle* MSFile_ClaimHandle(uint32_t InitialFlags) {
  // The permanent handles (the four made at start-up) are claimed from the
  // bottom, the others top-down.
  const int32_t Placement = (InitialFlags & QFFILE_PERMANENT) ? 0 : XQMEM_TOP_DOWN;
  // The 32-byte alignment of the claim, with a record size that is a multiple of 32, is what
  // aligns the read buffer.
  const int32_t ClaimFlags = XQMEM_NORMAL | XQMEM_ZERO_FILL | Placement | XQMem_Align(32);
  void* pClaim = tXQMem::Claim(QFFILE_HANDLE_BYTES, ClaimFlags, __LINE__, "MSFile");
  QFASSERTL(pClaim != nullptr, ASSERT_FATAL, "pFile");
  if (!pClaim) return nullptr;
  tQFFileHandle* pFile = new (pClaim) tQFFileHandle();
  pFile->Flags = InitialFlags;
  pFile->pBufferStart = static_cast<unsigned char*>(pClaim) + QFFILE_RECORD_BYTES;
  pFile->pBufferEnd = pFile->pBufferStart + QFFILE_BUFFER_BYTES;
  // Current at the end, with nothing remaining, means an empty buffer, so the first read goes to
  // the disc.
  pFile->pBufferCurrent = pFile->pBufferEnd;
  pFile->ioFileInfo.m_HostFile = -1;
  return pFile;
}

void MSFile_ReleaseHandle(tQFFileHandle* pFile) {
  if (!pFile) return;
  pFile->Size = 0;
  pFile->BytesRead = 0;
  pFile->BytesRemaining = 0;
  pFile->pBufferCurrent = pFile->pBufferEnd;
  // A permanent handle stays claimed and only becomes free again. Its in-use flag goes last, after
  // the reset above, because another thread may take the handle as soon as the flag is clear.
  if (pFile->Flags & QFFILE_PERMANENT) {
    tFileMutexLock Lock;
    pFile->Flags &= ~QFFILE_INUSE;
  } else {
    std::memset(static_cast<void*>(pFile), 0, QFFILE_RECORD_BYTES);
    // The record was built in place inside this claim, so it is released as raw memory and not
    // deleted.
    tXQMem::Release(pFile);
  }
}

// Drops one leading '|' and turns backslashes into slashes, so "|data\a.bin" becomes "data/a.bin".
// A path that does not fit with its terminator fails and leaves an empty result: a ResultSize of 4
// takes at most 3 characters.
bool MSFile_ProcessPath(const char* pPath, char* pResult, size_t ResultSize) {
  if (!pPath || !pResult || ResultSize == 0) return false;
  if (*pPath == '|') ++pPath;
  size_t i = 0;
  for (; pPath[i]; ++i) {
    if (i + 1 >= ResultSize) {
      pResult[0] = '\0';
      return false;
    }
    pResult[i] = pPath[i] == '\\' ? '/' : pPath[i];
  }
  pResult[i] = '\0';
  return true;
}

bool QFFile_Legacy_Initialise() {
  // Handles from an earlier call are kept, so calling again claims nothing new.
  for (tQFFileHandle*& pFile : s_pFileHandles)
    if (!pFile) pFile = MSFile_ClaimHandle(QFFILE_PERMANENT);
  // Must not run while files are open, or their closes would take the count below zero.
  s_nOpenFiles = 0;
  return true;
}

int32_t QFFile_Legacy_GetOpenCount() { return s_nOpenFiles; }

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------
tQFFileHandle* QFFile_Legacy_Open(const char* pOrigFilename) {
  if (!pOrigFilename) return nullptr;
  CheckNoMovie("4;Opening files during movie playback");

  tQFFileHandle* pFile = nullptr;
  {
    // The test and the setting of the flag share one lock, otherwise two threads could take the
    // same handle.
    tFileMutexLock Lock;
    for (tQFFileHandle* pPermanent : s_pFileHandles) {
      if (pPermanent && !(pPermanent->Flags & QFFILE_INUSE)) {
        pFile = pPermanent;
        pFile->Flags |= QFFILE_INUSE;
        break;
      }
    }
  }
  if (!pFile) {
    pFile = MSFile_ClaimHandle(0);
    if (!pFile) return nullptr;
    // No lock is needed: this handle is not in the table, so no other thread can see it yet.
    pFile->Flags |= QFFILE_INUSE;
  }

  if (pOrigFilename[0] == '*') {
    void* pAddress = nullptr;
    uint32_t Size = 0;
    // The size is held as a signed 32-bit number, so larger ranges are refused.
    const bool bParsed = QFFile_ParseMemPath(pOrigFilename, pAddress, Size) && Size <= 0x7FFFFFFF;
    if (!bParsed) {
      QFFAIL("Incorrect parameters to memory mapped file");
      MSFile_ReleaseHandle(pFile);
      return nullptr;
    }
    {
      // Other threads read the permanent handles' flags under the file
      // mutex while they look for a free one.
      tFileMutexLock Lock;
      pFile->Flags |= QFFILE_INMEMORY;
    }
    // Reads copy straight from the named memory, which must therefore stay valid until the file is
    // closed.
    pFile->pBufferCurrent = static_cast<unsigned char*>(pAddress);
    pFile->Size = static_cast<int32_t>(Size);
    pFile->BytesRead = 0;
    // The whole range counts as already buffered, so it never needs a refill.
    pFile->BytesRemaining = pFile->Size;
  } else {
    char Path[QFFILE_MAX_PATH];
    const int32_t Entry = MSFile_ProcessPath(pOrigFilename, Path, sizeof(Path)) ? DVDConvertPathToEntrynum(Path) : -1;
    if (Entry < 0) {
      MSFile_ReleaseHandle(pFile);
      return nullptr;
    }
    if (!DVDFastOpen(Entry, &pFile->ioFileInfo)) {
      QFFAIL("7;Filesystem failure!");
      MSFile_ReleaseHandle(pFile);
      return nullptr;
    }
    // Positions are signed 32-bit: a larger file cannot be read through here.
    if (pFile->ioFileInfo.length > 0x7FFFFFFF) {
      QFFAILF("6;Disc file too large (%u bytes): %s", pFile->ioFileInfo.length, pOrigFilename);
      DVDClose(&pFile->ioFileInfo);
      MSFile_ReleaseHandle(pFile);
      return nullptr;
    }
    pFile->Size = static_cast<int32_t>(pFile->ioFileInfo.length);
    pFile->BytesRead = 0;
    // Opening reads no data; the first ReadBytes fills the buffer.
    pFile->BytesRemaining = 0;
    pFile->pBufferCurrent = pFile->pBufferEnd;
  }
  ++s_nOpenFiles;
  return pFile;
}

void QFFile_Legacy_Close(tQFFileHandle* hFile) {
  if (!hFile) return;
  QFASSERTL(hFile->Flags & QFFILE_INUSE, ASSERT_CONDITION, "pFile->Flags & QFFILE_INUSE");
  // Closing twice would release a claimed handle twice.
  if (!(hFile->Flags & QFFILE_INUSE)) return;
  if (!(hFile->Flags & QFFILE_INMEMORY)) DVDClose(&hFile->ioFileInfo);
  {
    tFileMutexLock Lock;
    // Drops the in-memory flag so that a permanent handle can serve a disc file next. The in-use
    // flag stays until MSFile_ReleaseHandle has finished its reset.
    hFile->Flags &= QFFILE_PERMANENT | QFFILE_INUSE;
  }
  MSFile_ReleaseHandle(hFile);
  --s_nOpenFiles;
}

// ---------------------------------------------------------------------------
// Reading and moving
// ---------------------------------------------------------------------------
int32_t QFFile_Legacy_ReadBytes(tQFFileHandle* hFile, void* pBuffer, int32_t Size,
                                tFileSystem::tFSPriority Priority) {
  CheckNoMovie("4;Reading files during movie playback");
  QFASSERTL(hFile != nullptr, ASSERT_CONDITION, "hFile");
  if (!hFile || !pBuffer || Size <= 0) return 0;

  unsigned char* pDest = static_cast<unsigned char*>(pBuffer);
  int32_t Wanted = Size;
  int32_t Copied = 0;
  // Each round copies what the buffer holds and refills it when empty, so a request may span
  // several disc reads. At the end of the file the count comes back short.
  while (Wanted > 0 && hFile->BytesRead < hFile->Size) {
    if (hFile->BytesRemaining == 0) {
      // For a memory range BytesRead + BytesRemaining stays equal to Size, so an empty buffer here
      // would contradict the loop condition.
      if (hFile->Flags & QFFILE_INMEMORY) {
        QFFAIL("QFFile_ReadBytes :: Tried to read past end of in-memory file!");
        return Copied;
      }
      int32_t Want = hFile->Size - hFile->BytesRead;
      if (Want > QFFILE_BUFFER_BYTES) Want = QFFILE_BUFFER_BYTES;
      // The disc takes 4-byte-aligned offsets and lengths in multiples of 32.
      const int32_t Skew = hFile->BytesRead % 4;
      // With Size 100 and BytesRead 6, Want is 94 and Skew 2, so, if the buffer is large enough,
      // 96 bytes are read from offset 4. Taking off the skew leaves 94 usable bytes, which end
      // exactly at 100.
      int32_t Length = (Want + Skew + 31) & ~31;
      if (Length > QFFILE_BUFFER_BYTES) Length = QFFILE_BUFFER_BYTES;
      int32_t DiscPriority = Priority;
      if (Priority < tFileSystem::FSPRIORITY_Highest || Priority > tFileSystem::FSPRIORITY_Low) {
        QFFAILF("Unhandled queue priority (%d)", static_cast<int32_t>(Priority));
        DiscPriority = DVD_PRIO_MEDIUM;
      }
      if (!DVDReadAsyncPrio(&hFile->ioFileInfo, hFile->pBufferStart, Length, hFile->BytesRead - Skew, nullptr,
                            DiscPriority))
        return Copied;
      // The request runs asynchronously, so the buffer must not be read before this wait returns.
      WaitForDisc(hFile);
      int64_t Obtained = DVDGetTransferredSize(&hFile->ioFileInfo);
      // Rounding up can fetch more than was wanted; the surplus must not count as file data.
      if (Obtained > Want + Skew) Obtained = Want + Skew;
      Obtained -= Skew;
      // A short transfer ends the file early for the reader.
      if (Obtained <= 0) return Copied;
      // Steps over the bytes that were read only to reach an aligned offset.
      hFile->pBufferCurrent = hFile->pBufferStart + Skew;
      hFile->BytesRemaining = static_cast<int32_t>(Obtained);
    }
    const int32_t Count = Wanted < hFile->BytesRemaining ? Wanted : hFile->BytesRemaining;
    std::memcpy(pDest, hFile->pBufferCurrent, static_cast<size_t>(Count));
    hFile->pBufferCurrent += Count;
    hFile->BytesRead += Count;
    hFile->BytesRemaining -= Count;
    pDest += Count;
    Copied += Count;
    Wanted -= Count;
  }
  return Copied;
}

// Returns the resulting position, or -1 without a handle. A refused move returns the old position,
// so callers detect failure by comparing.
int32_t QFFile_Legacy_AdvancePtr(tQFFileHandle* hFile, int32_t Offset) {
  QFASSERTL(hFile != nullptr, ASSERT_CONDITION, "hFile");
  if (!hFile) return -1;
  // Only forward moves exist; a backward one would leave the buffer.
  if (Offset < 0) return hFile->BytesRead;
  // Covered by the bytes at hand, so no disc access is needed. Moving by exactly BytesRemaining
  // empties the buffer, and the next read refills it.
  if (Offset <= hFile->BytesRemaining) {
    hFile->BytesRead += Offset;
    hFile->BytesRemaining -= Offset;
    hFile->pBufferCurrent += Offset;
    return hFile->BytesRead;
  }
  if (hFile->Flags & QFFILE_INMEMORY) {
    QFFAIL("QFFile_AdvancePtr :: Tried to seek past end of in-memory file!");
    return hFile->BytesRead;
  }
  // Past the end of a disc file the position stays, as in memory.
  if (Offset > hFile->Size - hFile->BytesRead) return hFile->BytesRead;
  DVDSeekAsyncPrio(&hFile->ioFileInfo, hFile->BytesRead & ~3, nullptr, DVD_PRIO_MEDIUM);
  WaitForDisc(hFile);
  hFile->BytesRead += Offset;
  // The buffered bytes belong to the old position. Dropping them makes the next read fetch from
  // the new BytesRead.
  hFile->BytesRemaining = 0;
  hFile->pBufferCurrent = hFile->pBufferEnd;
  return hFile->BytesRead;
}

int32_t QFFile_Legacy_GetCurrentPtr(tQFFileHandle* hFile) { return hFile ? hFile->BytesRead : 0; }

int32_t QFFile_Legacy_GetSize(tQFFileHandle* hFile) { return hFile ? hFile->Size : 0; }

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------
FILE* QFFile_Legacy_Create(const char* pFilename) {
  char Path[QFFILE_MAX_PATH];
  if (!MSFile_ProcessPath(pFilename, Path, sizeof(Path))) return nullptr;
  return HostDVDCreateFile(Path);
}

int32_t QFFile_Legacy_WriteBytes(FILE* FileHandle, const void* pAddress, int32_t Size) {
  if (!FileHandle || !pAddress || Size < 0) return 0;
  return static_cast<int32_t>(std::fwrite(pAddress, static_cast<size_t>(Size), 1, FileHandle));
}

void QFFile_Legacy_CloseCreate(FILE* FileHandle) {
  // fclose must not be given a null pointer, which is what a failed create returns.
  if (FileHandle) std::fclose(FileHandle);
}

bool QFFile_Legacy_ForwardCreate() { return true; }

FILE* QFFile_Legacy_OpenCreate(const char*, bool) { return nullptr; }
