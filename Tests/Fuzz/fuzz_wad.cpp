// Arbitrary bytes as an archive on a small disc folder: mount it, list every
// entry with searches, open and read each whole, and open names taken from the
// input (the table's own names among them).  A damaged archive must fail with
// its own errors: the mount leaves the chain as it was, a failed entry falls
// through to the disc, and nothing reads outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/FileSystem.h"
#include "QFFile/QFFile.h"
#include "QFFile/WadFileSystem.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"
#include "XQMem/Shared/XQMemHeap.h"

namespace {

void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-wad"};

  tFixture() {
    QFDebug_SetReportHook(QuietReport);
    QFDebug_SetPrintHook(QuietPrint);
    // Filling every claimed and released block would cost most of the run
    // (the file systems claim their handle pools at every mount).
    for (int32_t Heap : {0x10, 0x20})
      tXQMem::SetDebugFeatures(0, tXQMem_Flags::CLEAR_CLAIM | tXQMem_Flags::CLEAR_RELEASE, Heap);
    m_Root.Write("disc/loose.txt", "loose");
    m_Root.MakeFolder("out");
    HostDVDSetFolders(m_Root / "disc", m_Root / "out");
    QFFile_Initialise();
  }

  void PutArchive(const uint8_t* pData, size_t Size) {
    m_Root.WriteBytes("disc/fuzz.wad", pData, Size);
    HostDVDSetFolders(m_Root / "disc", m_Root / "out");
  }
};

tFixture& Fixture() {
  static tFixture* s_pFixture = new tFixture;
  return *s_pFixture;
}

void ReadWhole(const std::string& Name) {
  if (Name.empty() || Name[0] == '*') return;  // memory paths are another target's
  const uint32_t File = QFFile_Open(Name.c_str());
  if (File) {
    const int32_t Length = QFFile_GetSize(File);
    char Chunk[4096];
    int32_t Total = 0;
    for (int32_t n; (n = QFFile_ReadBytes(File, Chunk, sizeof(Chunk))) > 0;) Total += n;
    if (Total > Length) std::abort();
    QFFile_Close(File);
  }
  void* pBuffer = nullptr;
  const int32_t Read = QFFile_ReadAll(Name.c_str(), XQMEM_NORMAL, &pBuffer, 0);
  if (pBuffer) {
    if (Read < 0) std::abort();
    tXQMem::Release(pBuffer);
  }
}

// Lists a folder through the archive's searches, reading every file and
// descending into every subfolder.
void ListFolder(tWadFileSystem* pWad, const std::string& Folder, int32_t Depth, int32_t& Budget) {
  if (Depth > tWadFileSystem::MAX_DEPTH + 1 || Folder.size() > 200) return;
  tFileSystem::tFindHandle* pFind = pWad->GetNextFindHandle();
  if (!pFind) return;
  std::vector<std::string> Folders;
  const std::string Pattern = Folder.empty() ? std::string("\\*.*") : Folder + "\\*.*";
  for (bool b = pFind->Find(Pattern.c_str(), tFileSystem::FIND_FILES | tFileSystem::FIND_FOLDERS); b && Budget > 0;
       b = pFind->Next(), --Budget) {
    const tFindResult& r = pFind->GetResult();
    const std::string Path = Folder.empty() ? std::string(r.m_Name) : Folder + "\\" + r.m_Name;
    if (r.m_bDirectory) {
      Folders.push_back(Path);
    } else {
      ReadWhole(Path);
    }
  }
  pFind->Close();
  for (const std::string& f : Folders) ListFolder(pWad, f, Depth + 1, Budget);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 20)) return 0;
  tFixture& Fx = Fixture();
  Fx.PutArchive(pData, Size);
  tFileSystem* pBefore = tFileSystem::GetRootFileSystem();
  tWadFileSystem* pWad = tWadFileSystem::Mount("fuzz.wad");
  if (!pWad) {
    if (tFileSystem::GetRootFileSystem() != pBefore) std::abort();
    return 0;
  }
  int32_t Budget = 2000;
  ListFolder(pWad, "", 0, Budget);
  // Names from the input: every zero-terminated piece that could be a name.
  const char* p = reinterpret_cast<const char*>(pData);
  const char* pEnd = p + Size;
  int32_t Names = 0;
  while (p < pEnd && Names < 64) {
    const char* pZero = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(pEnd - p)));
    if (!pZero) break;
    const size_t Length = static_cast<size_t>(pZero - p);
    if (Length > 0 && Length < QFFILE_MAX_PATH) {
      ReadWhole(std::string(p, Length));
      ++Names;
    }
    p = pZero + 1;
  }
  ReadWhole("loose.txt");
  if (pWad->IsGlobalWADHandleInUse() || pWad->GetNumHandles() != 0) std::abort();
  QFDelete(pWad);
  if (tFileSystem::GetRootFileSystem() != pBefore) std::abort();
  return 0;
}
