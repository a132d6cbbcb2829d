/*
 * Starts the file layer over a disc folder and an output folder, and hands it input bytes as files
 * in memory. A package load copies the bytes into a claim, names that claim by a path and gives
 * the path to the asset pool, so the claim is returned to the caller and must be kept while the
 * assets are in use.
 */
#include "Support/FuzzFileLayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/DVD.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

namespace {
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}
}  // namespace

void FuzzFileLayer_Start(const TempFolder& Root) {
  QFDebug_SetReportHook(QuietReport);
  QFDebug_SetPrintHook(QuietPrint);
  Root.MakeFolder("disc");
  Root.MakeFolder("out");
  HostDVDSetFolders(Root / "disc", Root / "out");
  QFFile_Initialise();
}

void* FuzzFileLayer_Copy(const uint8_t* pData, size_t Size, char (&Path)[QFFILE_MEMPATH_LENGTH]) {
  // An empty input claims 1 byte, yet the path made below still carries the true size of 0.
  void* pCopy = tXQMem::Claim(Size ? static_cast<int32_t>(Size) : 1, XQMEM_NORMAL, __LINE__, "fuzz");
  if (!pCopy) {
    std::fprintf(stderr, "fuzz: no memory for an input of %zu bytes\n", Size);
    std::abort();
  }
  if (Size) std::memcpy(pCopy, pData, Size);
  QFFile_CreateMemPath(pCopy, static_cast<int32_t>(Size), Path);
  return pCopy;
}

void* FuzzFileLayer_LoadPackage(const uint8_t* pData, size_t Size, tQFAssetBlock* pBlock) {
  char Path[QFFILE_MEMPATH_LENGTH];
  void* pCopy = FuzzFileLayer_Copy(pData, Size, Path);
  tQFAssetPool::Load(Path, pBlock, true);
  tQFAsset::FlushFinaliseList();
  return pCopy;
}
