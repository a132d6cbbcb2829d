// Reading content packages from the disc: "DB/package_%d_%s.dat" with the
// package number and the language prefix, read whole through the file layer
// and then parsed from memory (the package's numbers are little-endian; the
// loader reads each field in that order).
#include <cstdio>

#include "DB/DBMemory.h"
#include "DB/DBPackage.h"
#include "Main/Main.h"
#include "QFFile/QFFile.h"
#include "QFDebug/QFDebug.h"

namespace {

// The bytes of a package file in a claim of their own; false when there is no
// such file (not reported: a missing package is an empty one).  A file that
// exists but cannot be read whole is reported and read as empty bytes, which
// the loader refuses.
bool ReadPackageFile(int32_t Number, uint8_t** ppBytes, int32_t* pSize) {
  char Name[96];
  const char* pPrefix = tMain::GetLanguagePrefix();
  std::snprintf(Name, sizeof(Name), "DB/package_%d_%s.dat", Number, pPrefix ? pPrefix : "");
  const uint32_t File = QFFile_Open(Name);
  if (!File) return false;
  const int32_t Size = QFFile_GetSize(File);
  uint8_t* pBytes = DBMem::ClaimArray<uint8_t>(Size > 0 ? Size : 1);
  if (!pBytes || Size < 0 || QFFile_ReadBytes(File, pBytes, Size) != Size) {
    QFFAILF("Unable to read %s", Name);
    DBMem::Release(pBytes);
    pBytes = nullptr;
  }
  QFFile_Close(File);
  *ppBytes = pBytes;
  *pSize = pBytes ? Size : 0;
  return true;
}

}  // namespace

void tDBPackage::Load(int32_t Number) {
  if (!m_ModifiedByDLC) return;
  Clear();
  uint8_t* pBytes = nullptr;
  int32_t Size = 0;
  if (!ReadPackageFile(Number, &pBytes, &Size)) return;
  LoadFromBuffer(Number, pBytes, Size);
  DBMem::Release(pBytes);
}

void tDBPackage::Add(int32_t Number) {
  uint8_t* pBytes = nullptr;
  int32_t Size = 0;
  if (!ReadPackageFile(Number, &pBytes, &Size)) return;
  AddFromBuffer(Number, pBytes, Size);
  DBMem::Release(pBytes);
}
