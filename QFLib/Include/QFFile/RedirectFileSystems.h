// The two file systems that serve nothing themselves: resolution variants
// ('!' names open the variant that best suits the display) and name remapping
// (whole names replaced from a table).  Their handles wrap a handle opened for
// the new name from the head of the chain.
#pragma once

#include "QFFile/FileSystem.h"

// A handle that passes everything to the handle it opened for another name.
class tRedirectFileHandle : public tFileSystem::tFileHandle {
 public:
  explicit tRedirectFileHandle(tFileSystem* pFileSystem);

  bool CloseFile() override;
  int64_t Length() override;
  int64_t Position() override;
  bool SeekForward(int64_t Distance) override;
  bool IsOpen() override;
  int64_t Read(void* pDest, int64_t Count) override;

 protected:
  tFileSystem::tFileHandle* m_pParent;
};

class tMultiresSystem : public tFileSystem {
 public:
  class tMultiresSystemFileHandle : public tRedirectFileHandle {
   public:
    explicit tMultiresSystemFileHandle(tFileSystem* pFileSystem) : tRedirectFileHandle(pFileSystem) {}
    bool OpenRead(const char* pName, uint32_t Flags) override;
  };

  static constexpr uint32_t GetTypeID() { return 0x784D756C; }  // "xMul"

  tMultiresSystem();
  ~tMultiresSystem() override;
  uint32_t GetType() override { return GetTypeID(); }
  tFileHandle* CreateFileHandle() override;
  uint32_t GetFileSystemFlags() override { return FSFLAG_READ; }
};

// One resolution variant.
struct tResolution {
  int32_t m_X;  // display size the variant was made for
  int32_t m_Y;
  int32_t m_ID;  // tie-break number; -1 when not given
  bool m_Widescreen;
  bool m_Postfix;      // a name suffix rather than a folder
  const char* m_pPath;  // folder name or suffix
};

class tNameReplaceSystem : public tFileSystem {
 public:
  class tNameReplaceFileHandle : public tRedirectFileHandle {
   public:
    explicit tNameReplaceFileHandle(tFileSystem* pFileSystem) : tRedirectFileHandle(pFileSystem) {}
    bool OpenRead(const char* pName, uint32_t Flags) override;
  };

  static constexpr uint32_t GetTypeID() { return 0x784E616D; }  // "xNam"

  tNameReplaceSystem();
  ~tNameReplaceSystem() override;
  uint32_t GetType() override { return GetTypeID(); }
  tFileHandle* CreateFileHandle() override;
  uint32_t GetFileSystemFlags() override { return FSFLAG_READ; }
};
