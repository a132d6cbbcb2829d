// The archive file system: the files of one archive ("orbian.wad") served at
// the head of the chain.
//
//   tWadFileSystem* pWad = tWadFileSystem::Mount("orbian.wad");   // null: not an archive
//   uint32_t File = QFFile_Open("text\\frontend\\EnGB.dat");        // served from the archive
//
// Mounting reads the archive's table of contents into memory.  An entry's
// handle reads a window of the archive file through a handle on the archive
// file itself; one such handle per archive is kept open and lent to one entry
// at a time, moving forward between entries, so that entries read in archive
// order cost no further opens.  Entries packed with GT are unpacked into a
// buffer when they are opened and served as a memory file.
//
// Archive layout: eight bytes that give the byte order of every later number
// ("ZWAD" 00 1A EA 61: little-endian; each word reversed: big-endian; the
// words are WAD_MAGIC of QFFile/WadFormat.h), a signed 32-bit version, then
// the root folder record:
//
//   folder count F, file count N     signed 32-bit each
//   F folder names                   zero-terminated, at most 1,023 characters
//   N file entries                   size, stored size (signed 32-bit each),
//                                    data offset (signed 32-bit below version
//                                    0x101, signed 64-bit from it), a 32-bit
//                                    compression word (0: stored), the name
//   F folder records                 the same layout, depth first
//
// The table is outside input: it is accepted only when every count fits the
// bytes left, folders nest at most MAX_DEPTH deep, every read stays inside the
// file and every entry's data lies inside it; anything else is reported as a
// corrupt table and the archive is not mounted.
//
// Threads: entries may be opened from several threads at once.  The table is
// complete before Mounted() turns true and is read-only afterwards.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/ByteOrder.h"
#include "QFFile/FileSystem.h"
#include "QFFile/WadFormat.h"
#include "QFThread/QFMutex.h"

class tZNStream;

class tWadFileSystem : public tFileSystem {
 public:
  enum : int32_t {
    MAX_DEPTH = 64,  // deepest folder nesting accepted
    MAX_SPEC = 31,   // characters of a search's name pattern
  };

  class tWadFile;

  class tWadFolder {
   public:
    const char* GetName() const { return m_pName; }
    tWadFolder* GetParent() const { return m_pParent; }
    tWadFolder* GetChild() const { return m_pChild; }
    tWadFolder* GetNext() const { return m_pNext; }
    tWadFile* GetFile() const { return m_pFile; }

    char* m_pName;  // null for the root
    tWadFolder* m_pParent;
    tWadFolder* m_pChild;  // first subfolder
    tWadFolder* m_pNext;   // next sibling
    tWadFile* m_pFile;     // first file
  };

  class tWadFile {
   public:
    const char* GetName() const { return m_pName; }
    tWadFile* GetNext() const { return m_pNext; }
    tWadFolder* GetParent() const { return m_pParent; }
    int64_t GetOffset() const { return m_Offset; }
    int64_t GetUncompressedSize() const { return m_UncompressedSize; }
    int64_t GetCompressedSize() const { return m_CompressedSize; }
    bool IsCompressed() const { return m_Compression; }

    char* m_pName;
    int64_t m_UncompressedSize;
    int64_t m_CompressedSize;  // as stored
    int64_t m_Offset;          // of its data, from the start of the archive
    bool m_Compression;
    tWadFile* m_pNext;
    tWadFolder* m_pParent;
  };

  class tWadFileHandle : public tFileHandle {
   public:
    explicit tWadFileHandle(tFileSystem* pFileSystem);
    ~tWadFileHandle() override;

    bool CloseFile() override;
    bool OpenRead(const char* pName, uint32_t Flags) override;
    int64_t Length() override { return m_Length; }
    int64_t Position() override { return m_Position; }
    // Reads and moves stop at the end of the entry.
    bool SeekForward(int64_t Distance) override;
    bool IsOpen() override;
    int64_t Read(void* pDest, int64_t Count) override;

    // The handle it reads through (on the archive file, or on the unpacked
    // copy); null when closed.
    tFileHandle* GetParentHandle() const { return m_pParent; }

   private:
    bool Fail();

    tWadFileSystem* m_pWad;
    tFileHandle* m_pParent;
    tWadFile* m_pWadFile;
    int64_t m_Length;    // unpacked size
    int64_t m_Position;  // from the start of the entry
    int64_t m_Offset;    // of the entry's data in the archive
    void* m_pDecompressionBuffer;
  };

  class tWadFindHandle : public tFindHandle {
   public:
    explicit tWadFindHandle(tFileSystem* pFileSystem);

    void CloseFind() override;
    bool Next() override;
    // "folder\\*.*": the folder's subfolders (FIND_FOLDERS) and files
    // (FIND_FILES), subfolders first.
    bool Find(const char* pSearchSpec, uint32_t Flags) override;

   private:
    tWadFolder* m_pSearchFolder;
    tWadFolder* m_pFolder;  // next subfolder to report
    tWadFile* m_pFile;      // next file to report
    uint32_t m_Flags;
    char m_Spec[MAX_SPEC + 1];
  };

  static constexpr uint32_t GetTypeID() { return 0x78576164; }  // "xWad"

  // Mounts an archive (found through the chain) at the head of the chain;
  // null, with the chain as it was, when it cannot be read.
  static tWadFileSystem* Mount(const char* pWadFilename);

  // Unmounting is destroying (QFDelete): the archive leaves the chain.  No
  // entry may be open.
  ~tWadFileSystem() override;

  uint32_t GetType() override { return GetTypeID(); }
  tFileHandle* CreateFileHandle() override;
  tFindHandle* CreateFindHandle() override;
  uint32_t GetFileSystemFlags() override { return FSFLAG_READ | FSFLAG_FIND; }
  void SetRetryPolicy(bool bAllowRetry, bool bAllowRestart, const char* pTitleMessage, const char* pReinsertMessage,
                      const char* pRetryButton, const char* pRestartButton) override;
  void GetRetryPolicy(bool& bAllowRetry, bool& bAllowRestart, const char*& pTitleMessage,
                      const char*& pReinsertMessage, const char*& pRetryButton,
                      const char*& pRestartButton) override;

  bool Mounted() const { return m_bMounted.load(std::memory_order_acquire); }
  int32_t GetVersion() const { return m_Version; }
  // Whether the archive's numbers are little-endian (its first bytes "ZWAD");
  // m_Header holds the first two words read big-endian.
  bool IsLittleEndian() const { return m_Header[0] == ByteOrder_Swap32(WAD_MAGIC[0]); }
  const char* GetWadFilename() const { return m_pWadFilename; }
  // Entries and folders by path ('\\' or '/' between components; only A-Z
  // are folded); null unless mounted.  An empty path names the root folder.
  tWadFile* GetFile(const char* pPath);
  tWadFolder* GetFolder(const char* pPath);
  tWadFolder* GetRoot() const { return Mounted() ? m_pRoot : nullptr; }

  // Borrowing the shared handle on the archive file.  Claimed tells whether
  // the caller now holds the loan (it was free); the result is the shared
  // handle moved to Offset, or null when there is none to lend (another entry
  // holds it, none is open yet, or the move failed and it was closed).
#if !ORBIAN_RELEASE_BUILD
  tFileHandle* UseGlobalWADHandle(const char* pName, int64_t Offset, bool& Claimed);
#else
  tFileHandle* UseGlobalWADHandle(int64_t Offset, bool& Claimed);
#endif
  // Offers a freshly opened handle as the shared one (taken when there is none).
  void EnsureGlobalWADHandleSet(tFileHandle* pHandle);
  // Gives a handle back: the shared one is only marked free, any other closed.
  void CloseWAD(tFileHandle* pHandle);
  // The shared handle (null until the first entry is opened), and whether it
  // is lent; for tests and tools.
  tFileHandle* GetGlobalWADHandle();
  bool IsGlobalWADHandleInUse();

 private:
  explicit tWadFileSystem(const char* pWadFilename);

  void ReadTable(const char* pWadFilename);
  bool ReadFolder(tZNStream& Stream, tWadFolder* pFolder, int32_t Depth);
  void FreeFolder(tWadFolder* pFolder);
  // Frees a loan the caller holds without a handle.
  void ReleaseClaim();

  tFileHandle* m_pGlobalWADHandle;
  bool m_GlobalWADHandleInUse;
  tQFMutex m_GlobalWADHandleMutex;
  char* m_pWadFilename;
  std::atomic<bool> m_bMounted;
  uint32_t m_Header[2];
  tWadFolder* m_pRoot;
  int32_t m_Version;
  bool m_bAllowRetry;
  bool m_bAllowRestart;
  const char* m_pTitleMessage;
  const char* m_pReinsertMessage;
  const char* m_pRetryButton;
  const char* m_pRestartButton;
};
