// The disc file system, at the bottom of the chain: reads disc files through
// the legacy handle layer, creates files in the output folder and searches
// disc folders.
#pragma once

#include <cstdio>

#include "Platform/DVD.h"
#include "QFFile/FileSystem.h"
#include "QFFile/MSFile.h"

class tLegacyFileSystem : public tFileSystem {
 public:
  class tLegacyFileHandle : public tFileHandle {
   public:
    explicit tLegacyFileHandle(tFileSystem* pFileSystem);
    ~tLegacyFileHandle() override;

    bool CloseFile() override;
    bool OpenRead(const char* pName, uint32_t Flags) override;
    bool OpenWrite(const char* pName, uint32_t Flags) override;
    int64_t Length() override;
    int64_t Position() override;
    bool SeekForward(int64_t Distance) override;
    bool SeekEnd() override;
    bool IsOpen() override;
    int64_t Read(void* pDest, int64_t Count) override;
    int64_t Write(const void* pSrc, int64_t Count) override;
    void SetPriority(tFSPriority Priority) override;

   private:
    tQFFileHandle* m_pReadHandle;  // open for reading
    FILE* m_pWriteStream;          // open for writing
    bool m_bCreate;
    tFSPriority m_Priority;
  };

  class tWIINativeFindHandle : public tFindHandle {
   public:
    explicit tWIINativeFindHandle(tFileSystem* pFileSystem);
    ~tWIINativeFindHandle() override;

    void CloseFind() override;
    bool Next() override;
    bool Find(const char* pSearchSpec, uint32_t Flags) override;

   private:
    char m_SearchFormat[QFFILE_MAX_PATH];
    bool m_bValid;
    DVDDir m_DVDDir;
    uint32_t m_Flags;
  };

  static constexpr uint32_t GetTypeID() { return 0x57694C65; }  // "WiLe"

  tLegacyFileSystem();
  ~tLegacyFileSystem() override;
  uint32_t GetType() override { return GetTypeID(); }
  tFileHandle* CreateFileHandle() override;
  tFindHandle* CreateFindHandle() override;
  uint32_t GetFileSystemFlags() override { return FSFLAG_READ | FSFLAG_WRITE | FSFLAG_FIND; }
};
