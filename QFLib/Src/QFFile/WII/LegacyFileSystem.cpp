// The disc file system and the start-up of the file layer.
#include "QFFile/LegacyFileSystem.h"

#include <cstring>

#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/MemoryFileSystem.h"
#include "QFFile/QFFile.h"
#include "QFFile/RedirectFileSystems.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

// ---------------------------------------------------------------------------
// tLegacyFileHandle
// ---------------------------------------------------------------------------
tLegacyFileSystem::tLegacyFileHandle::tLegacyFileHandle(tFileSystem* pFileSystem)
    : tFileHandle(pFileSystem),
      m_pReadHandle(nullptr),
      m_pWriteStream(nullptr),
      m_bCreate(false),
      m_Priority(FSPRIORITY_Normal) {}

tLegacyFileSystem::tLegacyFileHandle::~tLegacyFileHandle() {
  if (IsOpen()) CloseFile();
}

// Success leaves only the read handle set. The other methods tell a reading handle from a writing
// one by which of the two pointers is non-null.
bool tLegacyFileSystem::tLegacyFileHandle::OpenRead(const char* pName, uint32_t) {
  m_bCreate = false;
  m_pReadHandle = QFFile_Legacy_Open(pName);
  return m_pReadHandle != nullptr;
}

bool tLegacyFileSystem::tLegacyFileHandle::OpenWrite(const char* pName, uint32_t Flags) {
  m_bCreate = true;
  m_pWriteStream = (Flags & 3) == 2 ? QFFile_Legacy_OpenCreate(pName, true) : QFFile_Legacy_Create(pName);
  return m_pWriteStream != nullptr;
}

bool tLegacyFileSystem::tLegacyFileHandle::CloseFile() {
  if (m_pWriteStream) QFFile_Legacy_CloseCreate(m_pWriteStream);
  if (m_pReadHandle) QFFile_Legacy_Close(m_pReadHandle);
  // Both pointers are cleared so that IsOpen turns false and a second close does nothing.
  m_pWriteStream = nullptr;
  m_pReadHandle = nullptr;
  return true;
}

// A file open for writing answers the bytes written so far.
int64_t tLegacyFileSystem::tLegacyFileHandle::Length() {
  if (m_pWriteStream) return std::ftell(m_pWriteStream);
  return QFFile_Legacy_GetSize(m_pReadHandle);
}

int64_t tLegacyFileSystem::tLegacyFileHandle::Position() {
  if (m_pWriteStream) return std::ftell(m_pWriteStream);
  return QFFile_Legacy_GetCurrentPtr(m_pReadHandle);
}

bool tLegacyFileSystem::tLegacyFileHandle::SeekForward(int64_t Distance) {
  // The upper bound keeps the cast to 32 bits below exact.
  if (!m_pReadHandle || Distance < 0 || Distance > 0x7FFFFFFF) return false;
  // A refused move returns the old position, so the start is needed for the comparison. From 100,
  // a skip of 50 must answer 150; if it would pass the end, the answer stays 100 and this returns
  // false.
  const int32_t Before = QFFile_Legacy_GetCurrentPtr(m_pReadHandle);
  // Succeeds exactly when the position moved by the distance (0 included).
  return QFFile_Legacy_AdvancePtr(m_pReadHandle, static_cast<int32_t>(Distance)) == Before + Distance;
}

// Nothing has to move: Write only adds at the current position, so a file being written already
// stands at its end. A file open for reading refuses.
bool tLegacyFileSystem::tLegacyFileHandle::SeekEnd() { return m_pWriteStream != nullptr; }

bool tLegacyFileSystem::tLegacyFileHandle::IsOpen() { return m_pReadHandle || m_pWriteStream; }

int64_t tLegacyFileSystem::tLegacyFileHandle::Read(void* pDest, int64_t Count) {
  if (!m_pReadHandle || Count <= 0) return 0;
  // A larger request is cut rather than refused, so the caller may get fewer bytes than it asked
  // for.
  if (Count > 0x7FFFFFFF) Count = 0x7FFFFFFF;
  return QFFile_Legacy_ReadBytes(m_pReadHandle, pDest, static_cast<int32_t>(Count), m_Priority);
}

int64_t tLegacyFileSystem::tLegacyFileHandle::Write(const void* pSrc, int64_t Count) {
  if (!m_pWriteStream || Count < 0 || Count > 0x7FFFFFFF) return 0;
  return QFFile_Legacy_WriteBytes(m_pWriteStream, pSrc, static_cast<int32_t>(Count));
}

void tLegacyFileSystem::tLegacyFileHandle::SetPriority(tFSPriority Priority) { m_Priority = Priority; }

// ---------------------------------------------------------------------------
// tWIINativeFindHandle
// ---------------------------------------------------------------------------
namespace {

char FoldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares without regard to ASCII case. A terminator within Length counts as a mismatch, so a
// name shorter than the wanted prefix fails and is not read past its end.
bool SameText(const char* a, const char* b, size_t Length) {
  for (size_t i = 0; i < Length; ++i)
    if (FoldChar(a[i]) != FoldChar(b[i]) || !a[i]) return false;
  return true;
}

// The format's part before its first '.' ("*" = any) is a prefix of the name;
// its part after the '.' ("*" = any) equals the text after the name's first '.'.
bool FormatMatches(const char* pFormat, const char* pName) {
  // The format must contain a '.', which Next checks before calling. "level.dat" accepts
  // "Level2.DAT", because the part before the dot is only a prefix. "*.dat" rejects "a.b.dat",
  // because the text after the first dot is "b.dat".
  const char* pDot = std::strchr(pFormat, '.');
  const size_t PrefixLength = static_cast<size_t>(pDot - pFormat);
  if (!(PrefixLength == 1 && pFormat[0] == '*') && !SameText(pName, pFormat, PrefixLength)) return false;
  const char* pExtension = pDot + 1;
  // Tested before looking for the name's dot, so "*.*" also accepts names without one.
  if (std::strcmp(pExtension, "*") == 0) return true;
  const char* pNameDot = std::strchr(pName, '.');
  if (!pNameDot) return false;
  const size_t ExtensionLength = std::strlen(pExtension);
  return std::strlen(pNameDot + 1) == ExtensionLength && SameText(pNameDot + 1, pExtension, ExtensionLength);
}

}  // namespace

tLegacyFileSystem::tWIINativeFindHandle::tWIINativeFindHandle(tFileSystem* pFileSystem)
    : tFindHandle(pFileSystem), m_SearchFormat(), m_bValid(false), m_DVDDir(), m_Flags(0) {}

tLegacyFileSystem::tWIINativeFindHandle::~tWIINativeFindHandle() { CloseFind(); }

bool tLegacyFileSystem::tWIINativeFindHandle::Find(const char* pSearchSpec, uint32_t Flags) {
  CloseFind();
  if (!pSearchSpec) return false;
  char Folder[QFFILE_MAX_PATH];
  const char* pSlash = std::strrchr(pSearchSpec, '\\');
  const char* pForward = std::strrchr(pSearchSpec, '/');
  // Both separators may occur in one spec, and the later one ends the folder part.
  if (!pSlash || (pForward && pForward > pSlash)) pSlash = pForward;
  const size_t SpecLength = std::strlen(pSearchSpec);
  if (pSlash) {
    const size_t FolderLength = static_cast<size_t>(pSlash - pSearchSpec);
    // SpecLength - FolderLength counts the format and its terminator but not the separator: 15 - 9
    // = 6 for the "*.map" example.
    if (FolderLength >= sizeof(Folder) || SpecLength - FolderLength > sizeof(m_SearchFormat)) return false;
    std::memcpy(Folder, pSearchSpec, FolderLength);
    Folder[FolderLength] = '\0';
    std::memcpy(m_SearchFormat, pSlash + 1, SpecLength - FolderLength);
  } else {
    if (SpecLength >= sizeof(Folder)) return false;
    // Without a separator the whole spec is taken as a folder, so "maps" lists everything inside
    // it.
    std::memcpy(Folder, pSearchSpec, SpecLength + 1);
    std::memcpy(m_SearchFormat, "*.*", 4);
  }
  char Path[QFFILE_MAX_PATH];
  if (!MSFile_ProcessPath(Folder, Path, sizeof(Path))) return false;
  // An empty folder part names the disc root.
  if (!DVDOpenDir(Path[0] ? Path : "/", &m_DVDDir)) return false;
  m_bValid = true;
  m_Flags = Flags;
  return Next();
}

bool tLegacyFileSystem::tWIINativeFindHandle::Next() {
  // Cleared first, so that after a failed step m_bResult no longer vouches for the previous entry
  // in m_Result.
  m_bResult = false;
  if (!m_bValid) return false;
  if (!std::strchr(m_SearchFormat, '.')) {
    QFFAIL("Find file requires . between file and extension");
    return false;
  }
  DVDDirEntry Entry;
  while (DVDReadDir(&m_DVDDir, &Entry)) {
    const bool bWanted = Entry.isDir ? (m_Flags & FIND_FOLDERS) != 0 : (m_Flags & FIND_FILES) != 0;
    if (!bWanted || !FormatMatches(m_SearchFormat, Entry.name)) continue;
    std::strncpy(m_Result.m_Name, Entry.name, sizeof(m_Result.m_Name) - 1);
    // strncpy adds no terminator when the name fills the space.
    m_Result.m_Name[sizeof(m_Result.m_Name) - 1] = '\0';
    m_Result.m_bDirectory = Entry.isDir != FALSE;
    // Date and size are not looked up, so a size of 0 here does not mean an empty file.
    m_Result.m_DateTime = 0;
    m_Result.m_Size = 0;
    m_bResult = true;
    return true;
  }
  // Closing at the end of the folder also clears m_bValid, so further calls return false without
  // touching the directory.
  CloseFind();
  return false;
}

void tLegacyFileSystem::tWIINativeFindHandle::CloseFind() {
  // m_bValid is true only while the directory is open, which makes repeated closes harmless.
  if (m_bValid) DVDCloseDir(&m_DVDDir);
  m_bValid = false;
}

// ---------------------------------------------------------------------------
// tLegacyFileSystem
// ---------------------------------------------------------------------------
tLegacyFileSystem::tLegacyFileSystem() {
  // Called from this constructor's body, where virtual calls reach this class's CreateFileHandle
  // and CreateFindHandle. During a base constructor they would not.
  CreateFileHandles();
  CreateFindHandles();
}

tLegacyFileSystem::~tLegacyFileSystem() = default;

tFileSystem::tFileHandle* tLegacyFileSystem::CreateFileHandle() {
  return new (XQMEM_NORMAL, __LINE__, "tLegacyFileSystem") tLegacyFileHandle(this);
}

tFileSystem::tFindHandle* tLegacyFileSystem::CreateFindHandle() {
  return new (XQMEM_NORMAL, __LINE__, "tLegacyFileSystem") tWIINativeFindHandle(this);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
bool QFFile_Initialise() {
  if (QFSys_GetDevSystem() != QFSYS_DEBUG) {
    DVDInit();
    DVDSetAutoFatalMessaging(TRUE);
  }
  // Makes the permanent handles before any file system is created that could open a file.
  QFFile_Legacy_Initialise();
  // Each links itself at the head: the chain then reads remapping, variants,
  // memory ranges, disc.
  new (XQMEM_NORMAL, __LINE__, "QFFile") tLegacyFileSystem;
  new (XQMEM_NORMAL, __LINE__, "QFFile") tMemoryFileSystem;
  new (XQMEM_NORMAL, __LINE__, "QFFile") tMultiresSystem;
  new (XQMEM_NORMAL, __LINE__, "QFFile") tNameReplaceSystem;
  // Runs last, so the callbacks find the four built-in systems already in the chain.
  g_QFCB_MountExtendedFileSystems.CallFns(nullptr);
  return true;
}
