// Reading content packages: "DB/package_%d_%s.dat" with the package number
// and the language prefix, read through the asset file reader (the package's
// numbers are little-endian).  Bytes already in memory are read the same way,
// through a memory path.
#include <cstdio>
#include <cstring>

#include "DB/DBMemory.h"
#include "DB/DBPackage.h"
#include "Main/Main.h"
#include "QFAsset/QFAssetFile.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"

namespace {

// Opens package Number of the current language; false when there is no such
// file (not reported: a missing package is an empty one).  The name must
// live while the file is open.
bool OpenPackage(int32_t Number, tQFAssetFile& rFile, char (&rName)[96]) {
  const char* pPrefix = tMain::GetLanguagePrefix();
  std::snprintf(rName, sizeof(rName), "DB/package_%d_%s.dat", Number, pPrefix ? pPrefix : "");
  return rFile.Open(rName);
}

// A copy of a package's bytes in the engine's heap, opened through a memory
// path.  The heap lies in the arenas, which the file layer serves without
// registering the range, so no registration outlives the caller's buffer.
class tPackageBytes {
 public:
  tPackageBytes(const void* pData, int32_t Size) : m_Size(Size > 0 ? Size : 0), m_Name() {
    m_pCopy = DBMem::ClaimArray<uint8_t>(m_Size > 0 ? m_Size : 1);
    if (m_pCopy && m_Size > 0) std::memcpy(m_pCopy, pData, static_cast<size_t>(m_Size));
  }
  ~tPackageBytes() { DBMem::Release(m_pCopy); }
  tPackageBytes(const tPackageBytes&) = delete;
  tPackageBytes& operator=(const tPackageBytes&) = delete;

  bool Open(tQFAssetFile& rFile) {
    if (!m_pCopy) {
      QFFAILF("Unable to claim %d bytes for a content package", m_Size);
      return false;
    }
    QFFile_CreateMemPath(m_pCopy, m_Size, m_Name);
    if (!rFile.Open(m_Name)) {
      QFFAILF("Unable to open the content package at %s", m_Name);
      return false;
    }
    return true;
  }

 private:
  int32_t m_Size;
  uint8_t* m_pCopy;
  char m_Name[QFFILE_MEMPATH_LENGTH];
};

}  // namespace

void tDBPackage::Load(int32_t Number) {
  if (!m_ModifiedByDLC) return;
  Clear();
  tQFAssetFile File;
  char Name[96];
  if (OpenPackage(Number, File, Name)) LoadFromFile(Number, File);
}

void tDBPackage::Add(int32_t Number) {
  tQFAssetFile File;
  char Name[96];
  if (OpenPackage(Number, File, Name)) AddFromFile(Number, File);
}

bool tDBPackage::LoadFromBuffer(int32_t Number, const void* pData, int32_t Size) {
  if (!m_ModifiedByDLC) return true;
  Clear();
  tPackageBytes Bytes(pData, Size);
  tQFAssetFile File;
  return Bytes.Open(File) && LoadFromFile(Number, File);
}

bool tDBPackage::AddFromBuffer(int32_t Number, const void* pData, int32_t Size) {
  tPackageBytes Bytes(pData, Size);
  tQFAssetFile File;
  return Bytes.Open(File) && AddFromFile(Number, File);
}
