// The chain of file systems, their handle pools and the chain walks.
#include "QFFile/FileSystem.h"

#include <cstring>
#include <mutex>

#include "QFDebug/QFDebug.h"
#include "QFThread/QFMutex.h"
#include "XQMem/XQMem.h"

// Head of the chain. It is atomic because Walk follows the chain without the chain lock, while
// linking and unlinking change it under that lock. The null is a constant initialiser, so it is in
// place before a static initialiser can link a file system.
std::atomic<tFileSystem*> tFileSystem::s_pRootFileSystem{nullptr};
// One table of searches shared by the whole chain, unlike the file and find handles, which each
// file system pools for itself.
tFileSystem::tFind tFileSystem::s_Find[tFileSystem::NUM_FIND];
uint8_t tFileSystem::s_NumFind = 0;

namespace {

// Holds "tFileSystem Mutex" for a scope.
class tChainLock {
 public:
  // Going through ClaimMutex rather than a global mutex means the lock exists even when the first
  // file system is built during static initialisation.
  tChainLock() : m_Mutex(tFileSystem::ClaimMutex()) { m_Mutex.Lock(tQFMutex::WAIT_INFINITE); }
  ~tChainLock() { m_Mutex.Unlock(); }
  // A copy would unlock the mutex a second time when it went out of scope.
  tChainLock(const tChainLock&) = delete;
  tChainLock& operator=(const tChainLock&) = delete;

 private:
  tQFMutex& m_Mutex;
};

}  // namespace

// ---------------------------------------------------------------------------
// tFileHandle
// ---------------------------------------------------------------------------
tFileSystem::tFileHandle::tFileHandle(tFileSystem* pFileSystem)
    : m_pFileSystem(pFileSystem), m_bInUse(false), m_pPolicyFileSystem(nullptr) {}

tFileSystem::tFileHandle::~tFileHandle() = default;

// The base handle refuses what a file system may not support, so a read-only one need not override
// these; a refused OpenWrite sends the walk on to the next file system.
bool tFileSystem::tFileHandle::OpenWrite(const char*, uint32_t) { return false; }
bool tFileSystem::tFileHandle::SeekStart() { return false; }
bool tFileSystem::tFileHandle::Seek(int64_t) { return false; }
// Expressed as a forward seek over what is left: at position 30 of 100 bytes it seeks 70 forward.
bool tFileSystem::tFileHandle::SeekEnd() { return SeekForward(Length() - Position()); }
int64_t tFileSystem::tFileHandle::Write(const void*, int64_t) { return 0; }
uint32_t tFileSystem::tFileHandle::FileTime() { return 0; }
void tFileSystem::tFileHandle::SetPriority(tFSPriority) {}
bool tFileSystem::tFileHandle::IsInMemory() { return false; }
bool tFileSystem::tFileHandle::Disconnect() { return false; }
bool tFileSystem::tFileHandle::Reconnect() { return false; }
bool tFileSystem::tFileHandle::IsValid() { return true; }

// Measures by opening and closing the file on this handle, so the handle must not already have a
// file open. Size is left alone when the open fails, and the handle stays lent until its holder
// calls Close.
bool tFileSystem::tFileHandle::GetSize(const char* pName, int64_t& Size) {
  if (!OpenRead(pName, 0)) return false;
  Size = Length();
  CloseFile();
  return true;
}

// The file is closed before the handle goes back to its pool, because from then on another thread
// may be lent the same object. The caller must not touch the handle afterwards.
void tFileSystem::tFileHandle::Close() {
  if (IsOpen()) CloseFile();
  ReleaseHandle();
}

void tFileSystem::tFileHandle::ReleaseHandle() { m_pFileSystem->ReleaseHandle(this); }

// ---------------------------------------------------------------------------
// tFindHandle, tFind, tStringCache
// ---------------------------------------------------------------------------
tFileSystem::tFindHandle::tFindHandle(tFileSystem* pFileSystem)
    : m_pFileSystem(pFileSystem), m_bInUse(false), m_Result(), m_bResult(false) {}

tFileSystem::tFindHandle::~tFindHandle() = default;

void tFileSystem::tFindHandle::Close() {
  CloseFind();
  m_pFileSystem->ReleaseFindHandle(this);
}

// Leaves out the "." and ".." directory entries and a null name. The pattern takes no part in the
// result: every other name matches, and a non-empty pattern raises the assertion.
bool tFileSystem::tFindHandle::NameMatch(const char* pName, const char* pPattern) {
  if (!pName || std::strcmp(pName, ".") == 0 || std::strcmp(pName, "..") == 0) return false;
  QFASSERT(!pPattern || !*pPattern, "5;Currently no pattern matching in tFindHandle");
  return true;
}

void tFileSystem::tFind::Close() {
  // Names handed out by this search's cache die here, so a caller that wants to keep one must copy
  // it before closing.
  m_NameCache.Reset();
  if (m_pFindHandle) m_pFindHandle->Close();
  m_pFindHandle = nullptr;
  m_pFileSystem = nullptr;
  m_bResult = false;
  // Released last: once the slot is marked free, GetNextFind may give it to another thread, which
  // must not find the old search's fields being cleared under it.
  tFileSystem::ReleaseFind(this);
}

// Copies the name into the newest block and returns a pointer that stays valid until Reset, since
// blocks are never moved or grown. A name that does not fit starts a new block, and the space left
// in the old one is not used again. Null comes back for a null name or a failed claim; names added
// earlier survive either.
const char* tStringCache::Add(const char* pName) {
  if (!pName) return nullptr;
  const int32_t Need = static_cast<int32_t>(std::strlen(pName)) + 1;
  if (!m_pLast || m_pLast->m_Free < Need) {
    constexpr int32_t kBlockChars = 4096;
    // A name longer than a standard block gets a block of exactly its own size. Otherwise "abc"
    // takes 4 characters with its terminator and leaves 4092 free.
    const int32_t Chars = Need > kBlockChars ? Need : kBlockChars;
    auto* pBlock = static_cast<tBuffer*>(
        tXQMem::Claim(static_cast<int32_t>(offsetof(tBuffer, m_Data)) + Chars, XQMEM_NORMAL, __LINE__, "tStringCache"));
    if (!pBlock) return nullptr;
    pBlock->m_Used = 0;
    pBlock->m_Free = Chars;
    pBlock->m_pNext = nullptr;
    if (m_pLast)
      m_pLast->m_pNext = pBlock;
    else
      m_pRoot = pBlock;
    m_pLast = pBlock;
  }
  char* pCopy = m_pLast->m_Data + m_pLast->m_Used;
  std::memcpy(pCopy, pName, static_cast<size_t>(Need));
  m_pLast->m_Used += Need;
  m_pLast->m_Free -= Need;
  return pCopy;
}

// The next pointer is read before its block is released. Clearing both ends lets the cache be
// filled again from empty.
void tStringCache::Reset() {
  for (tBuffer* pBlock = m_pRoot; pBlock;) {
    tBuffer* pNext = pBlock->m_pNext;
    tXQMem::Release(pBlock);
    pBlock = pNext;
  }
  m_pRoot = nullptr;
  m_pLast = nullptr;
}

// ---------------------------------------------------------------------------
// tFileSystem: construction and the chain
// ---------------------------------------------------------------------------
tFileSystem::tFileSystem()
    : m_NumHandles(0), m_pFileHandles(), m_NumFindHandles(0), m_pFindHandles(), m_pPrev(nullptr), m_pNext(nullptr) {
  LinkFileSystem(this);
}

tFileSystem::~tFileSystem() {
  // Unlinked before the handles are deleted, so a walk that starts later cannot reach this file
  // system and borrow one of them.
  UnlinkFileSystem(this);
  for (tFileHandle*& pHandle : m_pFileHandles) {
    QFDelete(pHandle);
    pHandle = nullptr;
  }
  for (tFindHandle*& pHandle : m_pFindHandles) {
    QFDelete(pHandle);
    pHandle = nullptr;
  }
}

// A file system without directory searches keeps this default; its slots stay null and
// GetNextFindHandle finds nothing to lend.
tFileSystem::tFindHandle* tFileSystem::CreateFindHandle() { return nullptr; }

void tFileSystem::SetRetryPolicy(bool, bool, const char*, const char*, const char*, const char*) {}

// The defaults offer neither retry nor restart and have no texts, so callers must expect null for
// all four strings.
void tFileSystem::GetRetryPolicy(bool& bAllowRetry, bool& bAllowRestart, const char*& pTitleMessage,
                                 const char*& pReinsertMessage, const char*& pRetryButton,
                                 const char*& pRestartButton) {
  bAllowRetry = false;
  bAllowRestart = false;
  pTitleMessage = nullptr;
  pReinsertMessage = nullptr;
  pRetryButton = nullptr;
  pRestartButton = nullptr;
}

int32_t tFileSystem::DoCreatePath(const char*) { return 0; }

// The constructor leaves the slots null, and GetNextHandle skips null slots, so a file system has
// nothing to lend until this has run. It overwrites the slots without deleting their contents, so
// it belongs once in a file system's set-up.
void tFileSystem::CreateFileHandles() {
  for (tFileHandle*& pHandle : m_pFileHandles) pHandle = CreateFileHandle();
}

void tFileSystem::CreateFindHandles() {
  for (tFindHandle*& pHandle : m_pFindHandles) pHandle = CreateFindHandle();
}

tQFMutex& tFileSystem::ClaimMutex() {
  // Made on first use: file systems may be built by static initialisers.  The
  // host's mutex record wants 16-byte alignment.
  static_assert(alignof(tQFMutex) <= 16, "claim alignment of the mutex");
  // The language makes the initialisation of a local static happen once even when threads race to
  // it. Nothing here deletes the mutex, so file systems destroyed at program exit can still lock
  // it.
  static tQFMutex* s_pFileMutex =
      new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "tFileSystem") tQFMutex("tFileSystem Mutex");
  return *s_pFileMutex;
}

// Adds at the head, so the newest file system is asked first: linking C to a chain of A, B gives
// C, A, B, and C can supply its own version of a file that A also has.
void tFileSystem::LinkFileSystem(tFileSystem* pFileSystem) {
  tChainLock Lock;
  tFileSystem* pOldHead = s_pRootFileSystem.load(std::memory_order_relaxed);
  pFileSystem->m_pNext.store(pOldHead, std::memory_order_relaxed);
  pFileSystem->m_pPrev.store(nullptr, std::memory_order_relaxed);
  // Published last: a walker that sees the new head sees its links.
  s_pRootFileSystem.store(pFileSystem, std::memory_order_release);
  // The old head's back link can follow the publication, because the walks only go forward and
  // UnlinkFileSystem reads back links under the same lock.
  if (pOldHead) pOldHead->m_pPrev.store(pFileSystem, std::memory_order_release);
}

void tFileSystem::UnlinkFileSystem(tFileSystem* pFileSystem) {
  tChainLock Lock;
  tFileSystem* pPrev = pFileSystem->m_pPrev.load(std::memory_order_relaxed);
  tFileSystem* pNext = pFileSystem->m_pNext.load(std::memory_order_relaxed);
  if (pNext) pNext->m_pPrev.store(pPrev, std::memory_order_release);
  if (pPrev) {
    pPrev->m_pNext.store(pNext, std::memory_order_release);
  } else {
    QFASSERT(s_pRootFileSystem.load(std::memory_order_relaxed) == pFileSystem,
             "7;No previous filesystem, but we are not the root");
    // Checked again besides the assertion, so that unlinking something that is not in the chain,
    // such as a second unlink with both links already null, leaves the real head in place.
    if (s_pRootFileSystem.load(std::memory_order_relaxed) == pFileSystem)
      s_pRootFileSystem.store(pNext, std::memory_order_release);
  }
  pFileSystem->m_pPrev.store(nullptr, std::memory_order_relaxed);
  pFileSystem->m_pNext.store(nullptr, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Pools
// ---------------------------------------------------------------------------
tFileSystem::tFileHandle* tFileSystem::GetNextHandle() {
  tFileHandle* pFound = nullptr;
  // The count is copied under the lock and the messages are raised after it is dropped, so
  // reporting does not hold up other threads' opens.
  int32_t Count = 0;
  {
    tChainLock Lock;
    for (tFileHandle* pHandle : m_pFileHandles) {
      if (pHandle && !pHandle->GetInUse()) {
        pHandle->SetInUse(true);
        ++m_NumHandles;
        pFound = pHandle;
        break;
      }
    }
    Count = m_NumHandles;
  }
  // Count includes the handle just lent. From 24 on, both this message and the next are raised;
  // neither stops the handle from being returned.
  if (Count >= 16)
    QFFAILF("4;Using %d out of %d file handles\nAre files being closed properly when no longer needed?", Count,
            static_cast<int32_t>(NUM_FILE_HANDLES));
  if (Count >= 24)
    QFFAILF("6;Using %d out of %d file handles\nAre files being closed properly when no longer needed?", Count,
            static_cast<int32_t>(NUM_FILE_HANDLES));
  if (!pFound)
    QFFAILF("7;Out of file handles, all %d are in use\nAre files being closed properly when nolonger needed?", Count);
  return pFound;
}

void tFileSystem::ReleaseHandle(tFileHandle* pHandle) {
  if (!pHandle) return;
  tChainLock Lock;
  // The flag is tested under the lock, so releasing a handle twice lowers the count only once and
  // m_NumHandles keeps matching the handles in use.
  if (pHandle->GetInUse()) {
    pHandle->SetInUse(false);
    --m_NumHandles;
  }
}

tFileSystem::tFindHandle* tFileSystem::GetNextFindHandle() {
  tChainLock Lock;
  // Unlike GetNextHandle, running out is not reported here; the caller just gets null.
  for (tFindHandle* pHandle : m_pFindHandles) {
    if (pHandle && !pHandle->GetInUse()) {
      pHandle->SetInUse(true);
      ++m_NumFindHandles;
      return pHandle;
    }
  }
  return nullptr;
}

void tFileSystem::ReleaseFindHandle(tFindHandle* pFindHandle) {
  if (!pFindHandle) return;
  tChainLock Lock;
  if (pFindHandle->GetInUse()) {
    pFindHandle->SetInUse(false);
    --m_NumFindHandles;
  }
}

tFileSystem::tFind* tFileSystem::GetNextFind() {
  tChainLock Lock;
  for (tFind& Find : s_Find) {
    if (!Find.m_bInUse) {
      Find.m_bInUse = true;
      ++s_NumFind;
      return &Find;
    }
  }
  return nullptr;
}

// Marks the slot free and nothing more. The search's own contents are cleared by tFind::Close,
// which ends with this call.
void tFileSystem::ReleaseFind(tFind* pFind) {
  if (!pFind) return;
  tChainLock Lock;
  if (pFind->m_bInUse) {
    pFind->m_bInUse = false;
    --s_NumFind;
  }
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------
bool tFileSystem::ConvertForwardSlash(const char* pIn, char* pOut) {
  // Turns slashes into backslashes and folds runs of them into one, also at the start:
  // "//data/maps//a.txt" becomes "\data\maps\a.txt". pIn must not be null, and pOut must hold
  // QFFILE_MAX_PATH characters.
  int32_t Length = 0;
  for (const char* p = pIn; *p; ++p) {
    const char c = *p == '/' ? '\\' : *p;
    if (c == '\\' && Length > 0 && pOut[Length - 1] == '\\') continue;
    // One place is kept for the terminator. The limit applies to the folded name, so doubled
    // slashes do not count against it, and on failure pOut is an empty string rather than a cut
    // name.
    if (Length >= QFFILE_MAX_PATH - 1) {
      pOut[0] = '\0';
      return false;
    }
    pOut[Length++] = c;
  }
  pOut[Length] = '\0';
  return true;
}

bool tFileSystem::ConvertFileName(const char* pIn, char* pOut) { return ConvertForwardSlash(pIn, pOut); }

namespace {

// Normalises a name for the walk; a name that does not fit is refused.
bool Normalise(const char* pName, char* pOut) {
  // A null name is refused silently, while one that is too long is also reported.
  if (!pName) return false;
  if (tFileSystem::ConvertFileName(pName, pOut)) return true;
  // Names reach the chain from data files: one too long is refused, never cut.
  QFFAILF("6;File name too long (over %d characters): %.200s", QFFILE_MAX_PATH - 1, pName);
  return false;
}

void PrintOpen(const char* pWhat, const char* pName) {
#if !ORBIAN_RELEASE_BUILD
  QFDebug_Printf("%s", pWhat);
  QFDebug_SetTTYColour(0xFFFF);
  // The name is printed before Normalise has had a chance to refuse it, so null must be handled
  // here.
  QFDebug_Printf("%s\n", pName ? pName : "(null)");
  QFDebug_ResetTTYColour();
#else
  (void)pWhat;
  (void)pName;
#endif
}

}  // namespace

// ---------------------------------------------------------------------------
// Chain walks
// ---------------------------------------------------------------------------
tFileSystem::tFileHandle* tFileSystem::OpenRead(const char* pName, uint32_t Flags) {
  PrintOpen("Open file: ", pName);
  return OpenRead(pName, Flags, GetRootFileSystem());
}

namespace {

// The walk along the chain from pBase: each file system that takes part (its
// flags hold Flag) lends a handle, and the first whose Attempt succeeds ends
// the walk with that handle; each failed handle goes back through Discard.
template <class tAttempt, class tDiscard>
tFileSystem::tFileHandle* Walk(const char* pName, uint32_t Flag, tFileSystem* pBase, tAttempt Attempt,
                               tDiscard Discard) {
  char Name[QFFILE_MAX_PATH];
  if (!Normalise(pName, Name)) return nullptr;
  // The chain lock is held only while a handle is borrowed or returned, not during Attempt. If an
  // attempt reopens through QFFile_OpenRedirected, a second walk runs inside this one with this
  // handle still lent, so one open can occupy several handles.
  for (tFileSystem* pFs = pBase; pFs; pFs = pFs->GetNextFileSystem()) {
    if (!(pFs->GetFileSystemFlags() & Flag)) continue;
    tFileSystem::tFileHandle* pHandle = pFs->GetNextHandle();
    // An exhausted pool only rules out this file system; the walk goes on, and a later one may
    // still have the file.
    if (!pHandle) continue;
    if (Attempt(pHandle, Name)) return pHandle;
    Discard(pHandle);
  }
  return nullptr;
}

}  // namespace

// Starting at a given base leaves out the file systems ahead of it, and a null base finds nothing.
// The caller owns the returned handle and gives it back with Close.
tFileSystem::tFileHandle* tFileSystem::OpenRead(const char* pName, uint32_t Flags, tFileSystem* pBaseFileSystem) {
  return Walk(
      pName, FSFLAG_READ, pBaseFileSystem, [Flags](tFileHandle* p, const char* n) { return p->OpenRead(n, Flags); },
      [](tFileHandle* p) { p->Close(); });
}

tFileSystem::tFileHandle* tFileSystem::OpenWrite(const char* pName, uint32_t Flags) {
  PrintOpen("Write file: ", pName);
  return OpenWrite(pName, Flags, GetRootFileSystem());
}

// A failed write attempt is only returned to the pool, without the CloseFile that a failed read
// attempt may get.
tFileSystem::tFileHandle* tFileSystem::OpenWrite(const char* pName, uint32_t Flags, tFileSystem* pBaseFileSystem) {
  return Walk(
      pName, FSFLAG_WRITE, pBaseFileSystem, [Flags](tFileHandle* p, const char* n) { return p->OpenWrite(n, Flags); },
      [](tFileHandle* p) { p->ReleaseHandle(); });
}

// Rely on the return value, not on Size: Size is zeroed for each attempt, but it is not written at
// all when the name is refused or no file system lends a handle.
bool tFileSystem::GetSize(const char* pName, int64_t& Size) {
  auto Attempt = [&Size](tFileHandle* p, const char* n) {
    Size = 0;
    return p->GetSize(n, Size);
  };
  // Close, not only release: a failed attempt may have left something open.
  auto Discard = [](tFileHandle* p) { p->Close(); };
  tFileHandle* pHandle = Walk(pName, FSFLAG_READ, GetRootFileSystem(), Attempt, Discard);
  if (pHandle) pHandle->Close();
  return pHandle != nullptr;
}

// A non-zero MemType claims the buffer here and leaves it to the caller to release; with zero,
// rpBuffer must already point to at least the file's length plus ExtraSpace bytes. A return of 0
// can mean an empty file as well as a failure. A failed open sets rpBuffer to null even when the
// buffer is the caller's, so the caller should keep its own pointer.
int64_t tFileSystem::ReadAll(const char* pName, int32_t MemType, void*& rpBuffer, int64_t ExtraSpace) {
  tFileHandle* pHandle = OpenRead(pName, 0);
  if (!pHandle) {
    rpBuffer = nullptr;
    return 0;
  }
  const int64_t Length = pHandle->Length();
  // One claim holds the file and its extra bytes, and counts are 32-bit:
  // larger files would be read short yet reported as read.
  const bool bTooLarge = Length < 0 || Length > 0x7FFFFFFF || Length + ExtraSpace > 0x7FFFFFFF;
  // The limit is on the sum: a file of 2147483000 bytes would fit alone, but with 1000 extra it
  // passes 2147483647 and is refused.
  QFASSERTF(!bTooLarge, "6;File too large to read whole (%lld bytes + %lld extra): %s",
            static_cast<long long>(Length), static_cast<long long>(ExtraSpace), pName);
  QFASSERTF(ExtraSpace >= 0, "6;Negative extra space (%lld) reading %s", static_cast<long long>(ExtraSpace), pName);
  if (bTooLarge || ExtraSpace < 0) {
    // A buffer supplied by the caller keeps its pointer here; only one that was to be claimed is
    // reported as null.
    if (MemType != 0) rpBuffer = nullptr;
    pHandle->Close();
    return 0;
  }
  const int32_t Size = static_cast<int32_t>(Length);
  const int32_t Total = static_cast<int32_t>(Length + ExtraSpace);
  if (MemType != 0) {
    rpBuffer = tXQMem::Claim(Total, static_cast<uint32_t>(MemType), __LINE__, "QFFile");
    QFASSERTF(rpBuffer != nullptr, "Claim failed %u bytes + %d extra", static_cast<uint32_t>(Size),
              static_cast<int32_t>(ExtraSpace));
  } else {
    QFASSERT(rpBuffer != nullptr, "4;MemType was zero, but provided pointer is NULL");
  }
  if (!rpBuffer) {
    pHandle->Close();
    return 0;
  }
  int64_t Read = pHandle->Read(rpBuffer, Size);
  // The handle's answer is forced into 0 to Size, because the clearing below uses it as an offset
  // and must stay inside the buffer.
  if (Read < 0) Read = 0;
  if (Read > Size) Read = Size;
  QFASSERT(Read == Size, "7;Couldn't read whole file");
  pHandle->Close();
  // Clears whatever the read did not fill as well as the extra bytes: with Size 100, ExtraSpace 1
  // and only 60 bytes read, 41 bytes from offset 60 become zero. One extra byte therefore
  // terminates a text file.
  tXQMem::Clear(static_cast<unsigned char*>(rpBuffer) + Read, Total - static_cast<int32_t>(Read), 0);
  return Read;
}

// ---------------------------------------------------------------------------
// Redirected opens
// ---------------------------------------------------------------------------
namespace {
// Kept per thread, so opens running side by side do not add to each other's depth.
thread_local int32_t t_RedirectDepth = 0;
}

tFileSystem::tFileHandle* QFFile_OpenRedirected(const char* pName, uint32_t Flags) {
  // Variants and remapped names reopen from the head, where a redirecting
  // file system may meet them again: a cycle in the tables stops here.
  if (t_RedirectDepth >= QFFILE_MAX_REDIRECTS) {
    QFFAILF("6;File name redirected more than %d times in a row (a cycle of remapped names or variants?): %s",
            QFFILE_MAX_REDIRECTS, pName);
    return nullptr;
  }
  // Counts nesting, not the total number of redirects: the depth drops again when the open
  // returns, whether or not it found a file, so redirects made one after another never reach the
  // limit.
  ++t_RedirectDepth;
  tFileSystem::tFileHandle* pHandle = tFileSystem::OpenRead(pName, Flags, tFileSystem::GetRootFileSystem());
  --t_RedirectDepth;
  return pHandle;
}
