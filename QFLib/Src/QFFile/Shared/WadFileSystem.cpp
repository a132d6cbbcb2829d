// The archive file system: mounting and the table of contents, look-ups, the
// shared handle on the archive file, entry handles and searches.
#include "QFFile/WadFileSystem.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/MemoryFileSystem.h"
#include "QFFile/QFCompress.h"
#include "QFFile/QFFile.h"
#include "QFFile/WadFormat.h"
#include "QFFile/ZNStream.h"
#include "QFSys/MSSys.h"
#include "XQMem/XQMem.h"

namespace {

// Names the writer accepts are read whole.
static_assert(WAD_MAX_NAME == tZNStream::MAX_STRING, "archive names and stream strings share their limit");

// Smallest records the table can hold: a folder is at least its name's zero
// byte and its own record's two counts; a file entry its three or four
// numbers and its name's zero byte.
constexpr int64_t kMinFolderBytes = 1 + 8;
constexpr int64_t kMinFileBytes32 = 4 + 4 + 4 + 4 + 1;
constexpr int64_t kMinFileBytes64 = 4 + 4 + 8 + 4 + 1;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Names compare folding only A-Z.
char FoldAZ(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* pName, const char* pPart, size_t Length) {
  if (!pName) return false;
  for (size_t i = 0; i < Length; ++i)
    if (pName[i] == '\0' || FoldAZ(pName[i]) != FoldAZ(pPart[i])) return false;
  return pName[Length] == '\0';
}

// Bytes of the stream not yet read.
int64_t Left(tZNStream& Stream) {
  return static_cast<int64_t>(Stream.GetSize()) - static_cast<int64_t>(Stream.GetPosition());
}

// A name of the table; null when the stream ran out before its zero byte.
char* ReadName(tZNStream& Stream) {
  char* pName = Stream.ReadString();
  if (pName && !Stream.LastStringTerminated()) {
    QFDeleteArray(pName);
    return nullptr;
  }
  return pName;
}

void CopyResultName(char* pOut, const char* pName) {
  std::strncpy(pOut, pName ? pName : "", QFFILE_MAX_PATH - 1);
  pOut[QFFILE_MAX_PATH - 1] = '\0';
}

}  // namespace

// ---------------------------------------------------------------------------
// Mounting
// ---------------------------------------------------------------------------
tWadFileSystem* tWadFileSystem::Mount(const char* pWadFilename) {
  QFDebug_Printf("MountWAD: %s\n", pWadFilename ? pWadFilename : "(null)");
  if (!pWadFilename) return nullptr;
  // The file system holds its mutex, whose host record wants 16-byte alignment.
  tWadFileSystem* pWad =
      new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "WadFileSystem.cpp") tWadFileSystem(pWadFilename);
  if (!pWad) {
    QFFAIL("Failed to claim wad file system");
    return nullptr;
  }
  if (!pWad->Mounted()) {
    QFDelete(pWad);
    return nullptr;
  }
  return pWad;
}

tWadFileSystem::tWadFileSystem(const char* pWadFilename)
    : m_pGlobalWADHandle(nullptr),
      m_GlobalWADHandleInUse(false),
      m_GlobalWADHandleMutex("WadGlobalFileHandleMutex"),
      m_pWadFilename(nullptr),
      m_bMounted(false),
      m_Header(),
      m_pRoot(nullptr),
      m_Version(0),
      m_bAllowRetry(false),
      m_bAllowRestart(false),
      m_pTitleMessage(nullptr),
      m_pReinsertMessage(nullptr),
      m_pRetryButton(nullptr),
      m_pRestartButton(nullptr) {
  // Linked at the head already (by the base): while not mounted it serves
  // nothing, so the archive file itself is found further down the chain.
  CreateFileHandles();
  CreateFindHandles();
  ReadTable(pWadFilename);
}

tWadFileSystem::~tWadFileSystem() {
  // Not mounted any more: a walk of the chain that meets it passes on.  The
  // base unlinks it afterwards.
  m_bMounted.store(false, std::memory_order_release);
  if (m_pGlobalWADHandle) m_pGlobalWADHandle->Close();
  m_pGlobalWADHandle = nullptr;
  if (m_pRoot) FreeFolder(m_pRoot);
  m_pRoot = nullptr;
  QFDeleteArray(m_pWadFilename);
  m_pWadFilename = nullptr;
}

void tWadFileSystem::ReadTable(const char* pWadFilename) {
  tZNFileStream Stream(pWadFilename);
  if (!Stream.IsOpen()) {
    QFDebug_Printf("Could not mount '%s' - File could not be opened\n", pWadFilename);
    return;
  }
  const size_t NameLength = std::strlen(pWadFilename);
  m_pWadFilename = new (XQMEM_NORMAL, __LINE__, "WadFileSystem.cpp") char[NameLength + 1];
  if (!m_pWadFilename) return;
  std::memcpy(m_pWadFilename, pWadFilename, NameLength + 1);
  QFDebug_Printf("Mounting %s\n", pWadFilename);

  m_Header[0] = m_Header[1] = 0;
  unsigned char Header[8] = {};
  const int32_t Got = Stream.Read(Header, 8);
  m_Header[0] = ByteOrder_LoadBE32(Header);
  m_Header[1] = ByteOrder_LoadBE32(Header + 4);
  if (Got == 8 && ByteOrder_LoadLE32(Header) == WAD_MAGIC[0] && ByteOrder_LoadLE32(Header + 4) == WAD_MAGIC[1]) {
    Stream.SwapEndian(true);
  } else if (Got == 8 && m_Header[0] == WAD_MAGIC[0] && m_Header[1] == WAD_MAGIC[1]) {
    Stream.SwapEndian(false);
  } else {
    QFFAILF("6;WAD File %s has a corrupt header", pWadFilename);
    return;
  }

  tWadFolder* pRoot = new (XQMEM_NORMAL, __LINE__, "WadFileSystem.cpp") tWadFolder{};
  bool bOk = pRoot != nullptr && Left(Stream) >= 4;
  if (bOk) {
    m_Version = Stream.ReadSint32();
    bOk = ReadFolder(Stream, pRoot, 0);
  }
  if (!bOk) {
    QFFAILF("6;WAD File %s has a corrupt TOC", pWadFilename);
    if (pRoot) FreeFolder(pRoot);
    return;
  }
  m_pRoot = pRoot;
  // Published last: a thread that sees the archive mounted sees its table.
  m_bMounted.store(true, std::memory_order_release);
}

bool tWadFileSystem::ReadFolder(tZNStream& Stream, tWadFolder* pFolder, int32_t Depth) {
  if (Depth > MAX_DEPTH || Left(Stream) < 8) return false;
  const int32_t NumFolders = Stream.ReadSint32();
  const int32_t NumFiles = Stream.ReadSint32();
  const bool bWide = m_Version >= WAD_VERSION_64BIT_OFFSETS;
  // Counts come from the file: each must fit the bytes left, which also
  // bounds what the table can make us claim.
  if (NumFolders < 0 || NumFiles < 0 ||
      NumFolders * kMinFolderBytes + NumFiles * (bWide ? kMinFileBytes64 : kMinFileBytes32) > Left(Stream))
    return false;
  const int64_t ArchiveSize = Stream.GetSize();

  char** ppNames = nullptr;
  if (NumFolders > 0) {
    ppNames = static_cast<char**>(
        tXQMem::Claim(NumFolders * static_cast<int32_t>(sizeof(char*)), XQMEM_TOP_DOWN, __LINE__, "WadFileSystem.cpp"));
    if (!ppNames) return false;
    std::memset(ppNames, 0, sizeof(char*) * static_cast<size_t>(NumFolders));
  }
  bool bOk = true;
  for (int32_t i = 0; bOk && i < NumFolders; ++i) {
    ppNames[i] = ReadName(Stream);
    bOk = ppNames[i] != nullptr;
  }

  tWadFile** ppNextFile = &pFolder->m_pFile;
  for (int32_t i = 0; bOk && i < NumFiles; ++i) {
    if (Left(Stream) < (bWide ? kMinFileBytes64 : kMinFileBytes32)) {
      bOk = false;
      break;
    }
    const int64_t Uncompressed = Stream.ReadSint32();
    const int64_t Stored = Stream.ReadSint32();
    const int64_t Offset = bWide ? Stream.ReadSint64() : Stream.ReadSint32();
    const bool bCompressed = Stream.ReadUint32() != 0;
    char* pName = ReadName(Stream);
    // The entry's data must lie inside the archive file.
    const int64_t Span = bCompressed ? Stored : Uncompressed;
    tWadFile* pFile = nullptr;
    if (pName && Uncompressed >= 0 && Stored >= 0 && Offset >= 0 && Offset <= ArchiveSize - Span)
      pFile = new (XQMEM_NORMAL, __LINE__, "WadFileSystem.cpp") tWadFile{};
    if (!pFile) {
      QFDeleteArray(pName);
      bOk = false;
      break;
    }
    pFile->m_pName = pName;
    pFile->m_UncompressedSize = Uncompressed;
    pFile->m_CompressedSize = Stored;
    pFile->m_Offset = Offset;
    pFile->m_Compression = bCompressed;
    pFile->m_pParent = pFolder;
    *ppNextFile = pFile;
    ppNextFile = &pFile->m_pNext;
  }

  // The subfolders take their names over; what is attached to the tree is
  // freed with it should a later part fail.
  tWadFolder** ppNextFolder = &pFolder->m_pChild;
  for (int32_t i = 0; bOk && i < NumFolders; ++i) {
    tWadFolder* pSub = new (XQMEM_NORMAL, __LINE__, "WadFileSystem.cpp") tWadFolder{};
    if (!pSub) {
      bOk = false;
      break;
    }
    pSub->m_pName = ppNames[i];
    ppNames[i] = nullptr;
    pSub->m_pParent = pFolder;
    *ppNextFolder = pSub;
    ppNextFolder = &pSub->m_pNext;
  }
  for (int32_t i = 0; ppNames && i < NumFolders; ++i) QFDeleteArray(ppNames[i]);
  if (ppNames) tXQMem::Release(ppNames);

  for (tWadFolder* pSub = pFolder->m_pChild; bOk && pSub; pSub = pSub->m_pNext)
    bOk = ReadFolder(Stream, pSub, Depth + 1);
  return bOk;
}

void tWadFileSystem::FreeFolder(tWadFolder* pFolder) {
  // Iterative over siblings; nesting is at most MAX_DEPTH deep.
  for (tWadFile* pFile = pFolder->m_pFile; pFile;) {
    tWadFile* pNext = pFile->m_pNext;
    QFDeleteArray(pFile->m_pName);
    QFDelete(pFile);
    pFile = pNext;
  }
  for (tWadFolder* pSub = pFolder->m_pChild; pSub;) {
    tWadFolder* pNext = pSub->m_pNext;
    FreeFolder(pSub);
    pSub = pNext;
  }
  QFDeleteArray(pFolder->m_pName);
  QFDelete(pFolder);
}

tFileSystem::tFileHandle* tWadFileSystem::CreateFileHandle() {
  return new (XQMEM_NORMAL, __LINE__, "WadFileSystem.cpp") tWadFileHandle(this);
}

tFileSystem::tFindHandle* tWadFileSystem::CreateFindHandle() {
  return new (XQMEM_NORMAL, __LINE__, "WadFileSystem.cpp") tWadFindHandle(this);
}

void tWadFileSystem::SetRetryPolicy(bool bAllowRetry, bool bAllowRestart, const char* pTitleMessage,
                                    const char* pReinsertMessage, const char* pRetryButton,
                                    const char* pRestartButton) {
  m_bAllowRetry = bAllowRetry;
  m_bAllowRestart = bAllowRestart;
  m_pTitleMessage = pTitleMessage;
  m_pReinsertMessage = pReinsertMessage;
  m_pRetryButton = pRetryButton;
  m_pRestartButton = pRestartButton;
}

void tWadFileSystem::GetRetryPolicy(bool& bAllowRetry, bool& bAllowRestart, const char*& pTitleMessage,
                                    const char*& pReinsertMessage, const char*& pRetryButton,
                                    const char*& pRestartButton) {
  bAllowRetry = m_bAllowRetry;
  bAllowRestart = m_bAllowRestart;
  pTitleMessage = m_pTitleMessage;
  pReinsertMessage = m_pReinsertMessage;
  pRetryButton = m_pRetryButton;
  pRestartButton = m_pRestartButton;
}

// ---------------------------------------------------------------------------
// Look-ups
// ---------------------------------------------------------------------------
namespace {

// Walks the folders of a path up to its last component, which it leaves in
// pLast/LastLength.  Null when a folder part is missing or empty.
tWadFileSystem::tWadFolder* WalkFolders(tWadFileSystem::tWadFolder* pRoot, const char* pPath, const char*& pLast,
                                        size_t& LastLength) {
  if (!pRoot || !pPath) return nullptr;
  while (IsSeparator(*pPath)) ++pPath;
  tWadFileSystem::tWadFolder* pFolder = pRoot;
  for (;;) {
    const char* pEnd = pPath;
    while (*pEnd && !IsSeparator(*pEnd)) ++pEnd;
    const size_t Length = static_cast<size_t>(pEnd - pPath);
    if (*pEnd == '\0') {
      pLast = pPath;
      LastLength = Length;
      return pFolder;
    }
    if (Length == 0) return nullptr;
    tWadFileSystem::tWadFolder* pSub = pFolder->m_pChild;
    while (pSub && !SameName(pSub->m_pName, pPath, Length)) pSub = pSub->m_pNext;
    if (!pSub) return nullptr;
    pFolder = pSub;
    pPath = pEnd + 1;
  }
}

}  // namespace

tWadFileSystem::tWadFile* tWadFileSystem::GetFile(const char* pPath) {
  const char* pLast = nullptr;
  size_t LastLength = 0;
  tWadFolder* pFolder = WalkFolders(GetRoot(), pPath, pLast, LastLength);
  if (!pFolder || LastLength == 0) return nullptr;
  tWadFile* pFile = pFolder->m_pFile;
  while (pFile && !SameName(pFile->m_pName, pLast, LastLength)) pFile = pFile->m_pNext;
  return pFile;
}

tWadFileSystem::tWadFolder* tWadFileSystem::GetFolder(const char* pPath) {
  const char* pLast = nullptr;
  size_t LastLength = 0;
  tWadFolder* pFolder = WalkFolders(GetRoot(), pPath, pLast, LastLength);
  if (!pFolder) return nullptr;
  if (LastLength == 0) {
    // Only an empty path (separators at most) names the root; a path ending
    // in a separator has an empty last component.
    const char* p = pPath;
    while (IsSeparator(*p)) ++p;
    return *p == '\0' ? pFolder : nullptr;
  }
  tWadFolder* pSub = pFolder->m_pChild;
  while (pSub && !SameName(pSub->m_pName, pLast, LastLength)) pSub = pSub->m_pNext;
  return pSub;
}

// ---------------------------------------------------------------------------
// The shared handle on the archive file
// ---------------------------------------------------------------------------
#if !ORBIAN_RELEASE_BUILD
tFileSystem::tFileHandle* tWadFileSystem::UseGlobalWADHandle(const char* pName, int64_t Offset, bool& Claimed) {
#else
tFileSystem::tFileHandle* tWadFileSystem::UseGlobalWADHandle(int64_t Offset, bool& Claimed) {
#endif
  m_GlobalWADHandleMutex.Lock(tQFMutex::WAIT_INFINITE);
  Claimed = !m_GlobalWADHandleInUse;
  m_GlobalWADHandleInUse = true;
  tFileHandle* pHandle = Claimed ? m_pGlobalWADHandle : nullptr;
  m_GlobalWADHandleMutex.Unlock();
  if (!pHandle) return nullptr;

  // Only the claimer touches the shared handle until it gives it back.
  const int64_t Distance = Offset - pHandle->Position();
#if !ORBIAN_RELEASE_BUILD
  QFDebug_Printf("WAD Seek %d '%s'\n", static_cast<int32_t>(Distance), pName ? pName : "");
#endif
  // No handle of the system moves backwards: such a move replaces the handle.
  const bool bMoved = Distance >= 0 ? pHandle->SeekForward(Distance) : pHandle->Seek(Offset);
  if (bMoved) return pHandle;
  pHandle->Close();
  m_GlobalWADHandleMutex.Lock(tQFMutex::WAIT_INFINITE);
  m_pGlobalWADHandle = nullptr;
  m_GlobalWADHandleMutex.Unlock();
  return nullptr;
}

void tWadFileSystem::EnsureGlobalWADHandleSet(tFileHandle* pHandle) {
  m_GlobalWADHandleMutex.Lock(tQFMutex::WAIT_INFINITE);
  if (!m_pGlobalWADHandle) m_pGlobalWADHandle = pHandle;
  m_GlobalWADHandleMutex.Unlock();
}

void tWadFileSystem::CloseWAD(tFileHandle* pHandle) {
  if (!pHandle) {
    QFFAIL("6;No parent but trying to close file");
    return;
  }
  m_GlobalWADHandleMutex.Lock(tQFMutex::WAIT_INFINITE);
  const bool bShared = pHandle == m_pGlobalWADHandle;
  if (bShared) m_GlobalWADHandleInUse = false;
  m_GlobalWADHandleMutex.Unlock();
  if (!bShared) pHandle->Close();
}

void tWadFileSystem::ReleaseClaim() {
  m_GlobalWADHandleMutex.Lock(tQFMutex::WAIT_INFINITE);
  m_GlobalWADHandleInUse = false;
  m_GlobalWADHandleMutex.Unlock();
}

tFileSystem::tFileHandle* tWadFileSystem::GetGlobalWADHandle() {
  m_GlobalWADHandleMutex.Lock(tQFMutex::WAIT_INFINITE);
  tFileHandle* pHandle = m_pGlobalWADHandle;
  m_GlobalWADHandleMutex.Unlock();
  return pHandle;
}

bool tWadFileSystem::IsGlobalWADHandleInUse() {
  m_GlobalWADHandleMutex.Lock(tQFMutex::WAIT_INFINITE);
  const bool bInUse = m_GlobalWADHandleInUse;
  m_GlobalWADHandleMutex.Unlock();
  return bInUse;
}

// ---------------------------------------------------------------------------
// Entry handles
// ---------------------------------------------------------------------------
tWadFileSystem::tWadFileHandle::tWadFileHandle(tFileSystem* pFileSystem)
    : tFileHandle(pFileSystem),
      m_pWad(static_cast<tWadFileSystem*>(pFileSystem)),
      m_pParent(nullptr),
      m_pWadFile(nullptr),
      m_Length(0),
      m_Position(0),
      m_Offset(0),
      m_pDecompressionBuffer(nullptr) {}

// Handles are destroyed with their file system, when none may be open.
tWadFileSystem::tWadFileHandle::~tWadFileHandle() = default;

bool tWadFileSystem::tWadFileHandle::Fail() {
  CloseFile();
  return false;
}

bool tWadFileSystem::tWadFileHandle::OpenRead(const char* pName, uint32_t Flags) {
  m_pWadFile = m_pWad->GetFile(pName);
  if (!m_pWadFile) return false;
  m_Length = m_pWadFile->m_UncompressedSize;
  m_Position = 0;
  m_Offset = m_pWadFile->m_Offset;

  bool Claimed = false;
#if !ORBIAN_RELEASE_BUILD
  m_pParent = m_pWad->UseGlobalWADHandle(pName, m_Offset, Claimed);
#else
  m_pParent = m_pWad->UseGlobalWADHandle(m_Offset, Claimed);
#endif
  if (!m_pParent) {
#if !ORBIAN_RELEASE_BUILD
    QFDebug_Printf("WAD Open '%s'\n", pName);
#endif
    // The chain after this archive: an archive never looks inside itself.
    m_pParent = tFileSystem::OpenRead(m_pWad->m_pWadFilename, Flags, GetParentFileSystem()->GetNextFileSystem());
    if (!m_pParent) {
      QFFAILF("6;Failed to open parent wad file '%s'", m_pWad->m_pWadFilename);
      // The loan goes back, or every later entry would pay an open of its own.
      if (Claimed) m_pWad->ReleaseClaim();
      return false;
    }
    const bool bMoved = m_pParent->SeekForward(m_Offset);
    if (Claimed) {
      m_pWad->EnsureGlobalWADHandleSet(m_pParent);
      // Should the offer not be taken the loan still goes back.
      if (m_pWad->GetGlobalWADHandle() != m_pParent) m_pWad->ReleaseClaim();
    }
    if (!bMoved) {
      QFFAIL("Failed to seek within parent wad file");
      return Fail();
    }
  }
  // Disc errors while reading the archive file follow the archive's policy.
  m_pParent->SetPolicyFileSystem(m_pWad);
  if (!m_pWadFile->m_Compression) return true;

  // A packed entry is unpacked whole and served as a memory file.
  const int64_t Size = m_pWadFile->m_UncompressedSize;
  const int64_t Stored = m_pWadFile->m_CompressedSize;
  // One byte at least, so that an empty entry still has an address.
  m_pDecompressionBuffer =
      tXQMem::Claim(static_cast<int32_t>(Size > 0 ? Size : 1), XQMEM_NORMAL, __LINE__, "WadFileSystem.cpp");
  if (!m_pDecompressionBuffer) {
    QFFAIL("6;Failed to claim for decompressed wad file entry");
    return Fail();
  }
  void* pPacked =
      tXQMem::Claim(static_cast<int32_t>(Stored > 0 ? Stored : 1), XQMEM_TOP_DOWN, __LINE__, "WadFileSystem.cpp");
  if (!pPacked) {
    QFFAIL("6;Failed to claim for compressed file data");
    return Fail();
  }
  if (m_pParent->Read(pPacked, Stored) != Stored) {
    // The table placed the entry inside the archive: a short read is a disc
    // that cannot be read.
    MSSys_ReportUnreadableDisc("the archive %s ends inside its entry %s", m_pWad->m_pWadFilename, pName);
    QFFAIL("Failed to read from parent file");
    tXQMem::Release(pPacked);
    return Fail();
  }
  const int32_t Got = QFCompress_Decompress(pPacked, m_pDecompressionBuffer, static_cast<int32_t>(Stored),
                                            Compress_GT, static_cast<int32_t>(Size), nullptr);
  tXQMem::Release(pPacked);
  if (Got != Size) {
    // Damaged data: the tail of the buffer was never written, so the open
    // fails and the chain asks the next file system.  An archive's entries
    // are the disc's data, so the disc cannot be read.
    MSSys_ReportUnreadableDisc("the archive %s has a damaged entry %s", m_pWad->m_pWadFilename, pName);
    QFFAILF("6;Decompression size unexpected\nExpected %d, Got %d", static_cast<int32_t>(Size), Got);
    return Fail();
  }

  m_pWad->CloseWAD(m_pParent);
  m_pParent = nullptr;
  char Path[QFFILE_MEMPATH_LENGTH];
  tMemoryFileSystem::MakeMemoryFilePath(Path, m_pDecompressionBuffer, static_cast<uint32_t>(Size));
  m_pParent = tFileSystem::OpenRead(Path, Flags, GetParentFileSystem()->GetNextFileSystem());
  if (!m_pParent) {
    QFFAIL("6;Failed to open memfile");
    tXQMem::Release(m_pDecompressionBuffer);
    m_pDecompressionBuffer = nullptr;
    return false;
  }
  return true;
}

bool tWadFileSystem::tWadFileHandle::CloseFile() {
  if (m_pParent) {
    m_pWad->CloseWAD(m_pParent);
  } else {
    QFFAIL("6;No parent but trying to close file");
  }
  m_pParent = nullptr;
  if (m_pDecompressionBuffer) tXQMem::Release(m_pDecompressionBuffer);
  m_pDecompressionBuffer = nullptr;
  return true;
}

bool tWadFileSystem::tWadFileHandle::IsOpen() { return m_pParent && m_pParent->IsOpen(); }

int64_t tWadFileSystem::tWadFileHandle::Read(void* pDest, int64_t Count) {
  if (!m_pParent || !pDest || Count <= 0) return 0;
  // The archive file goes on with the next entry's data: stop at this one's end.
  const int64_t Remaining = m_Length - m_Position;
  if (Count > Remaining) Count = Remaining;
  if (Count <= 0) return 0;
  const int64_t Got = m_pParent->Read(pDest, Count);
  if (Got > 0) m_Position += Got;
  return Got;
}

bool tWadFileSystem::tWadFileHandle::SeekForward(int64_t Distance) {
  if (!m_pParent || Distance < 0 || Distance > m_Length - m_Position) return false;
  if (!m_pParent->SeekForward(Distance)) return false;
  m_Position += Distance;
  return true;
}

// ---------------------------------------------------------------------------
// Searches
// ---------------------------------------------------------------------------
tWadFileSystem::tWadFindHandle::tWadFindHandle(tFileSystem* pFileSystem)
    : tFindHandle(pFileSystem), m_pSearchFolder(nullptr), m_pFolder(nullptr), m_pFile(nullptr), m_Flags(0), m_Spec() {}

bool tWadFileSystem::tWadFindHandle::Find(const char* pSearchSpec, uint32_t Flags) {
  CloseFind();
  m_bResult = false;
  if (!pSearchSpec) return false;
  const size_t Length = strnlen(pSearchSpec, QFFILE_MAX_PATH);
  if (Length >= QFFILE_MAX_PATH) {
    QFFAIL("7;Overflow");
    return false;
  }
  tWadFileSystem* pWad = static_cast<tWadFileSystem*>(m_pFileSystem);
  const char* pSlash = nullptr;
  for (const char* p = pSearchSpec; *p; ++p)
    if (IsSeparator(*p)) pSlash = p;
  tWadFolder* pFolder;
  if (pSlash) {
    const char* pSpec = pSlash + 1;
    if (strcasecmp(pSpec, "*.*") == 0) {
      m_Spec[0] = '\0';
    } else {
      std::strncpy(m_Spec, pSpec, MAX_SPEC);
      m_Spec[MAX_SPEC] = '\0';
    }
    char Folder[QFFILE_MAX_PATH];
    const size_t FolderLength = static_cast<size_t>(pSlash - pSearchSpec);
    std::memcpy(Folder, pSearchSpec, FolderLength);
    Folder[FolderLength] = '\0';
    pFolder = pWad->GetFolder(Folder);
  } else {
    pFolder = pWad->GetRoot();
  }
  if (!pFolder) return false;
  m_pSearchFolder = pFolder;
  m_Flags = Flags;
  m_pFolder = (Flags & FIND_FOLDERS) ? pFolder->m_pChild : nullptr;
  m_pFile = (Flags & FIND_FILES) ? pFolder->m_pFile : nullptr;
  return Next();
}

bool tWadFileSystem::tWadFindHandle::Next() {
  m_bResult = false;
  while (m_pFolder) {
    tWadFolder* pFolder = m_pFolder;
    m_pFolder = pFolder->m_pNext;
    if (!NameMatch(pFolder->m_pName, m_Spec)) continue;
    CopyResultName(m_Result.m_Name, pFolder->m_pName);
    m_Result.m_DateTime = 0;
    m_Result.m_Size = 0;
    m_Result.m_bDirectory = true;
    m_bResult = true;
    return true;
  }
  while (m_pFile) {
    tWadFile* pFile = m_pFile;
    m_pFile = pFile->m_pNext;
    if (!NameMatch(pFile->m_pName, nullptr)) continue;
    CopyResultName(m_Result.m_Name, pFile->m_pName);
    m_Result.m_DateTime = 0;
    m_Result.m_Size = pFile->m_UncompressedSize;
    m_Result.m_bDirectory = false;
    m_bResult = true;
    return true;
  }
  CloseFind();
  return false;
}

void tWadFileSystem::tWadFindHandle::CloseFind() {
  m_pSearchFolder = nullptr;
  m_pFolder = nullptr;
  m_pFile = nullptr;
}
