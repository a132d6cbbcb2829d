// Memory paths as files: "*" + address + "," + size names a range already in
// memory, so code written for files can read a buffer through a file handle.
#pragma once

#include "QFFile/FileSystem.h"

class tMemoryFileSystem : public tFileSystem {
 public:
  class tMemoryFileHandle : public tFileHandle {
   public:
    explicit tMemoryFileHandle(tFileSystem* pFileSystem);

    bool CloseFile() override;
    bool OpenRead(const char* pName, uint32_t Flags) override;
    int64_t Length() override { return m_Length; }
    int64_t Position() override { return m_Position; }
    bool SeekForward(int64_t Distance) override;
    bool IsOpen() override { return m_pBase != nullptr; }
    int64_t Read(void* pDest, int64_t Count) override;
    bool IsInMemory() override { return true; }

   private:
    const unsigned char* m_pBase;
    uint32_t m_Length;
    uint32_t m_Position;
  };

  static constexpr uint32_t GetTypeID() { return 0x784D656D; }  // "xMem"

  tMemoryFileSystem();
  ~tMemoryFileSystem() override;
  uint32_t GetType() override { return GetTypeID(); }
  tFileHandle* CreateFileHandle() override;
  uint32_t GetFileSystemFlags() override { return FSFLAG_READ; }

  // Writes the memory path of a range (QFFILE_MEMPATH_LENGTH characters).
  static void MakeMemoryFilePath(char* pOutput, const void* pAddress, uint32_t Size);
};
