// Arbitrary names, memory paths ('*') and variant names ('!') included, through
// the base chain of file systems over a small disc folder: open, read whole,
// close, size and existence.  Every host file the disc service opened must
// lie inside the disc folder or the write folder, whatever the name.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/DVD.h"
#include "Platform/OS.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}

char s_Buffer[256];  // a range the engine describes itself

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-names"};
  std::string m_DiscReal, m_OutReal;

  tFixture() {
    QFDebug_SetReportHook(QuietReport);
    QFDebug_SetPrintHook(QuietPrint);
    m_Root.Write("outside/secret.txt", "secret");
    m_Root.Write("disc/Text/FrontEnd/EnGB.dat", "table");
    m_Root.Write("disc/fonts/title.fnt", "font");
    m_Root.Write("disc/fonts/title_480.fnt", "font 480");
    m_Root.Write("disc/MultiRes/640_480/logo.tex", "logo");
    m_Root.Write("disc/empty.bin", "");
    m_Root.Write("disc/a.b.c", std::string(70000, 'z'));
    m_Root.MakeFolder("out");
    if (symlink("../outside/secret.txt", (m_Root / "disc/link.txt").c_str()) != 0) std::abort();
    if (symlink("../outside", (m_Root / "disc/linkdir").c_str()) != 0) std::abort();
    m_DiscReal = Real(m_Root / "disc");
    m_OutReal = Real(m_Root / "out");
    HostDVDSetFolders(m_Root / "disc", m_Root / "out");
    HostDVDSetLogging(true);
    QFFile_Initialise();
    static const char* s_Pairs[] = {"remap.txt", "fonts\\title.fnt", "self", "SELF", "x", "y", "y", "x", nullptr};
    QFFile_SetupNameRemapping(s_Pairs, false);
    QFFile_MultiResAddPath("_480", 640, 480, 0, false, true);
    char Path[QFFILE_MEMPATH_LENGTH];
    QFFile_CreateMemPath(s_Buffer, sizeof(s_Buffer), Path);
  }

  static std::string Real(const std::string& Path) {
    char Buf[PATH_MAX];
    return realpath(Path.c_str(), Buf) ? std::string(Buf) : std::string();
  }

  static bool Under(const std::string& Path, const std::string& Root) {
    return Path.size() > Root.size() && Path.compare(0, Root.size(), Root) == 0 && Path[Root.size()] == '/';
  }

  void CheckOpens() {
    for (const HostDVDLogEntry& e : HostDVDGetLog()) {
      if (e.op != HostDVDOp::Open) continue;
      const std::string Path = Real(e.hostPath);
      if (!Under(Path, m_DiscReal) && !Under(Path, m_OutReal)) std::abort();
    }
    HostDVDClearLog();
  }
};

tFixture& Fixture() {
  static tFixture* s_pFixture = new tFixture;
  return *s_pFixture;
}

// Memory paths inside the arenas are served by design and would read heap
// memory that the sanitizer guards (free blocks): such inputs are skipped.
bool NamesArenaMemory(const char* pName) {
  void* pAddress = nullptr;
  uint32_t Size = 0;
  for (const char* p = pName; *p; ++p) {
    if (*p != '*') continue;
    if (QFFile_ParseMemPath(p, pAddress, Size) && HostOSInArenas(pAddress, Size)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  tFixture& Fx = Fixture();
  std::string Name(reinterpret_cast<const char*>(pData), Size < 600 ? Size : 600);
  Name = Name.c_str();  // up to the first NUL
  if (NamesArenaMemory(Name.c_str())) return 0;

  const uint32_t File = QFFile_Open(Name.c_str());
  if (File) {
    const int32_t Length = QFFile_GetSize(File);
    char Chunk[4096];
    int32_t Total = 0;
    for (int32_t n; (n = QFFile_ReadBytes(File, Chunk, sizeof(Chunk))) > 0;) Total += n;
    if (Total != Length || !QFFile_EOF(File)) std::abort();
    QFFile_Close(File);
  }
  const int32_t Length = QFFile_GetSize(Name.c_str());
  if ((Length >= 0) != QFFile_Exists(Name.c_str())) std::abort();
  void* pBuffer = nullptr;
  const int32_t Read = QFFile_ReadAll(Name.c_str(), XQMEM_NORMAL, &pBuffer, 1);
  if (pBuffer) {
    if (static_cast<char*>(pBuffer)[Read] != 0) std::abort();
    tXQMem::Release(pBuffer);
  }
  Fx.CheckOpens();
  return 0;
}
