// The chain of file systems.
//
// Every file is reached through one process-wide chain.  A file system links
// itself at the head when it is constructed, so the newest is asked first;
// the first one whose handle opens a name serves it.  Each file system owns a
// pool of 32 file handles (and, when it can search, 16 find handles) made once
// by its constructor; opening and closing only reuse them.
//
//   tFileSystem::tFileHandle* pFile = tFileSystem::OpenRead("fonts\\title.fnt", 0);
//   if (pFile) { pFile->Read(pDest, pFile->Length()); pFile->Close(); }
//
// Names are normalised before any file system sees them: '/' becomes '\\' and
// runs of separators collapse into one.  Names hold at most 259 characters.
//
// "tFileSystem Mutex" guards the links and the pools only; it is never held
// during an open or a read.  A claimed handle belongs to one caller.  The head
// and the links are published atomically, so a file system may be linked
// while another thread walks the chain.
#pragma once

#include <atomic>
#include <cstdint>

class tQFMutex;

// A name as the file systems receive it: at most this many characters with
// its terminator.
constexpr int32_t QFFILE_MAX_PATH = 260;

// One entry of a directory search.
struct tFindResult {
  char m_Name[QFFILE_MAX_PATH];
  uint32_t m_DateTime;  // always 0
  int64_t m_Size;       // 0 for folders
  bool m_bDirectory;
};

// Names kept for a search, in a chain of claimed blocks.
class tStringCache {
 public:
  struct tBuffer {
    int32_t m_Used;
    int32_t m_Free;
    tBuffer* m_pNext;
    char m_Data[1];  // m_Used + m_Free characters follow
  };

  constexpr tStringCache() : m_pRoot(nullptr), m_pLast(nullptr) {}
  ~tStringCache() { Reset(); }
  tStringCache(const tStringCache&) = delete;
  tStringCache& operator=(const tStringCache&) = delete;

  // Keeps a copy of the name; null when it cannot be claimed.
  const char* Add(const char* pName);
  // Frees every block.
  void Reset();

 private:
  tBuffer* m_pRoot;
  tBuffer* m_pLast;
};

class tFileSystem {
 public:
  enum { NUM_FILE_HANDLES = 32, NUM_FIND_HANDLES = 16, NUM_FIND = 16 };

  // What a file system takes part in.
  enum : uint32_t {
    FSFLAG_READ = 1,   // OpenRead, GetSize, ReadAll
    FSFLAG_WRITE = 2,  // OpenWrite
    FSFLAG_FIND = 4,   // owns find handles
  };

  // Search flags of tFindHandle::Find.
  enum : uint32_t { FIND_FILES = 1, FIND_FOLDERS = 2 };

  // Disc read priority of a handle.
  enum tFSPriority : int32_t {
    FSPRIORITY_Highest = 0,
    FSPRIORITY_High = 1,
    FSPRIORITY_Normal = 2,
    FSPRIORITY_Low = 3,
  };

  // An open file of one file system.
  class tFileHandle {
   public:
    explicit tFileHandle(tFileSystem* pFileSystem);

    // Releases what the open acquired.
    virtual bool CloseFile() = 0;
    virtual bool OpenRead(const char* pName, uint32_t Flags) = 0;
    virtual bool OpenWrite(const char* pName, uint32_t Flags);
    virtual int64_t Length() = 0;
    virtual int64_t Position() = 0;
    virtual bool SeekForward(int64_t Distance) = 0;
    virtual bool SeekStart();
    virtual bool Seek(int64_t Offset);
    virtual bool SeekEnd();
    virtual bool IsOpen() = 0;
    virtual int64_t Read(void* pDest, int64_t Count) = 0;
    virtual int64_t Write(const void* pSrc, int64_t Count);
    virtual uint32_t FileTime();
    // Opens the name on this handle, takes its length and closes it again.
    virtual bool GetSize(const char* pName, int64_t& Size);
    virtual void SetPriority(tFSPriority Priority);
    virtual bool IsInMemory();
    // Reconnection after a disc error: no handle supports it.
    virtual bool Disconnect();
    virtual bool Reconnect();
    virtual bool IsValid();
    virtual ~tFileHandle();

    tFileHandle(const tFileHandle&) = delete;
    tFileHandle& operator=(const tFileHandle&) = delete;

    // Closes what is open and returns the handle to its pool.
    void Close();
    void ReleaseHandle();
    void SetInUse(bool bInUse) { m_bInUse = bInUse; }
    bool GetInUse() const { return m_bInUse; }
    tFileSystem* GetParentFileSystem() { return m_pFileSystem; }
    tFileSystem* GetPolicyFileSystem() { return m_pPolicyFileSystem; }
    void SetPolicyFileSystem(tFileSystem* pFileSystem) { m_pPolicyFileSystem = pFileSystem; }

   protected:
    tFileSystem* m_pFileSystem;
    bool m_bInUse;
    // The file system whose disc-error retry policy governs this handle.
    tFileSystem* m_pPolicyFileSystem;
  };

  // One directory search of one file system.
  class tFindHandle {
   public:
    explicit tFindHandle(tFileSystem* pFileSystem);

    virtual void CloseFind() = 0;
    virtual bool Next() = 0;
    virtual bool Find(const char* pPattern, uint32_t Flags) = 0;
    virtual ~tFindHandle();

    tFindHandle(const tFindHandle&) = delete;
    tFindHandle& operator=(const tFindHandle&) = delete;

    // CloseFind, then back to the file system's pool.
    void Close();
    void SetInUse(bool bInUse) { m_bInUse = bInUse; }
    bool GetInUse() const { return m_bInUse; }
    const tFindResult& GetResult() const { return m_Result; }
    bool HasResult() const { return m_bResult; }

    // Refuses "." and ".."; everything else matches (patterns are not
    // supported here).
    static bool NameMatch(const char* pName, const char* pPattern);

   protected:
    tFileSystem* m_pFileSystem;
    bool m_bInUse;
    tFindResult m_Result;
    bool m_bResult;
  };

  // A search over the whole chain (16 of them in s_Find).
  class tFind {
   public:
    constexpr tFind()
        : m_pFileSystem(nullptr), m_pFindHandle(nullptr), m_bCombineFileSystems(false), m_bResult(false),
          m_Result(), m_SearchSpec(), m_Flags(0), m_NameCache(), m_bInUse(false) {}
    // Empties the name cache, closes the find handle and releases the record.
    void Close();

    tFileSystem* m_pFileSystem;
    tFindHandle* m_pFindHandle;
    bool m_bCombineFileSystems;
    bool m_bResult;
    tFindResult m_Result;
    char m_SearchSpec[QFFILE_MAX_PATH];
    uint32_t m_Flags;
    tStringCache m_NameCache;
    bool m_bInUse;
  };

  tFileSystem();
  virtual uint32_t GetType() = 0;
  virtual tFileHandle* CreateFileHandle() = 0;
  virtual tFindHandle* CreateFindHandle();
  virtual ~tFileSystem();
  // The disc-error retry policy: this base keeps none.
  virtual void SetRetryPolicy(bool bAllowRetry, bool bAllowRestart, const char* pTitleMessage,
                              const char* pReinsertMessage, const char* pRetryButton, const char* pRestartButton);
  virtual void GetRetryPolicy(bool& bAllowRetry, bool& bAllowRestart, const char*& pTitleMessage,
                              const char*& pReinsertMessage, const char*& pRetryButton, const char*& pRestartButton);
  virtual int32_t DoCreatePath(const char* pPath);
  virtual uint32_t GetFileSystemFlags() = 0;

  tFileSystem(const tFileSystem&) = delete;
  tFileSystem& operator=(const tFileSystem&) = delete;

  // Chain walks.  OpenRead and OpenWrite print the name on the debug channel;
  // the forms with a base file system start there instead of at the head and
  // print nothing.
  static tFileHandle* OpenRead(const char* pName, uint32_t Flags);
  static tFileHandle* OpenRead(const char* pName, uint32_t Flags, tFileSystem* pBaseFileSystem);
  static tFileHandle* OpenWrite(const char* pName, uint32_t Flags);
  static tFileHandle* OpenWrite(const char* pName, uint32_t Flags, tFileSystem* pBaseFileSystem);
  static bool GetSize(const char* pName, int64_t& Size);
  // Reads a whole file into a claim of Size + ExtraSpace bytes with the claim
  // flags MemType (or, with MemType 0, into the caller's buffer); the extra
  // bytes are zero.  Answers the count read.
  static int64_t ReadAll(const char* pName, int32_t MemType, void*& rpBuffer, int64_t ExtraSpace);

  // Name normalisation into a buffer of QFFILE_MAX_PATH characters; false
  // when the name does not fit.
  static bool ConvertFileName(const char* pIn, char* pOut);
  static bool ConvertForwardSlash(const char* pIn, char* pOut);

  static tFileSystem* GetRootFileSystem() { return s_pRootFileSystem.load(std::memory_order_acquire); }
  tFileSystem* GetNextFileSystem() { return m_pNext.load(std::memory_order_acquire); }
  tFileSystem* GetPrevFileSystem() { return m_pPrev.load(std::memory_order_acquire); }

  // Handle pools.
  tFileHandle* GetNextHandle();
  void ReleaseHandle(tFileHandle* pHandle);
  tFindHandle* GetNextFindHandle();
  void ReleaseFindHandle(tFindHandle* pFindHandle);
  static tFind* GetNextFind();
  static void ReleaseFind(tFind* pFind);
  int32_t GetNumHandles() const { return m_NumHandles; }
  int32_t GetNumFindHandles() const { return m_NumFindHandles; }
  // "tFileSystem Mutex", made on first use.
  static tQFMutex& ClaimMutex();

 protected:
  // Made by the derived constructors.
  void CreateFileHandles();
  void CreateFindHandles();

  static void LinkFileSystem(tFileSystem* pFileSystem);
  static void UnlinkFileSystem(tFileSystem* pFileSystem);

  int8_t m_NumHandles;
  tFileHandle* m_pFileHandles[NUM_FILE_HANDLES];
  int8_t m_NumFindHandles;
  tFindHandle* m_pFindHandles[NUM_FIND_HANDLES];
  std::atomic<tFileSystem*> m_pPrev;
  std::atomic<tFileSystem*> m_pNext;  // towards older file systems

  static std::atomic<tFileSystem*> s_pRootFileSystem;
  static tFind s_Find[NUM_FIND];
  static uint8_t s_NumFind;
};

// Counts nested opens that a redirecting file system (variants, remapping)
// makes on the calling thread: a name that keeps redirecting stops after
// QFFILE_MAX_REDIRECTS instead of recursing without end.
constexpr int32_t QFFILE_MAX_REDIRECTS = 8;
tFileSystem::tFileHandle* QFFile_OpenRedirected(const char* pName, uint32_t Flags);
