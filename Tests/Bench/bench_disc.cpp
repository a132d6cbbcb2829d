// Disc layer against the host's own calls, measured in the same run:
//   1. opening and closing 2,000 files of one folder through QFFile_Open, by
//      names in other letter case, against open/close of the exact host paths
//      (target: at least a third of the reference's rate);
//   2. reading a 64 MiB file in 4 KiB QFFile_ReadBytes calls against read()
//      of 4 KiB (target: at least the reference's rate).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "Support/TempFolder.h"

namespace {

void QuietPrint(const char*) {}

double Seconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void Report(const char* pWhat, double Rate, double Reference, const char* pUnit, double Target) {
  const double Ratio = Rate / Reference;
  std::printf("%-44s %12.0f %s/s   reference %12.0f %s/s   ratio %.2f (target %.2f) %s\n", pWhat, Rate, pUnit,
              Reference, pUnit, Ratio, Target, Ratio >= Target ? "met" : "NOT MET");
}

}  // namespace

int main() {
  QFDebug_SetPrintHook(QuietPrint);  // the development build prints every open
  TempFolder Disc("orbian-bench-disc");
  constexpr int kFiles = 2000;
  constexpr int kRounds = 5;
  char Name[64];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(Name, sizeof(Name), "Folder/File_%04d.bin", i);
    Disc.Write(Name, "sixteen bytes...");
  }
  constexpr size_t kBig = 64u << 20;
  {
    std::string Big(kBig, '\0');
    for (size_t i = 0; i < kBig; i += 4096) Big[i] = static_cast<char>(i >> 12);
    Disc.Write("big.bin", Big);
  }
  HostDVDSetFolders(Disc.Path(), "");
  QFFile_Initialise();

  // Opening and closing.
  std::vector<std::string> HostPaths, DiscNames;
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(Name, sizeof(Name), "/Folder/File_%04d.bin", i);
    HostPaths.push_back(Disc.Path() + Name);
    std::snprintf(Name, sizeof(Name), "fOLDER\\fILE_%04d.BIN", i);
    DiscNames.push_back(Name);
  }
  for (const std::string& n : DiscNames) QFFile_Close(QFFile_Open(n.c_str()));  // warm the folder index
  auto Start = std::chrono::steady_clock::now();
  for (int r = 0; r < kRounds; ++r)
    for (const std::string& n : DiscNames) {
      const uint32_t File = QFFile_Open(n.c_str());
      if (!File) {
        std::fprintf(stderr, "cannot open %s\n", n.c_str());
        return 1;
      }
      QFFile_Close(File);
    }
  const double OpenRate = kRounds * kFiles / Seconds(Start);
  Start = std::chrono::steady_clock::now();
  for (int r = 0; r < kRounds; ++r)
    for (const std::string& p : HostPaths) {
      const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return 1;
      close(fd);
    }
  const double OpenReference = kRounds * kFiles / Seconds(Start);
  Report("open+close, 2,000 files (names in other case)", OpenRate, OpenReference, "files", 1.0 / 3.0);

  // Reading 64 MiB in 4 KiB pieces; each side reads the file once first.
  static char Chunk[4096];
  auto ReadEngine = [&] {
    const uint32_t File = QFFile_Open("BIG.BIN");
    size_t Total = 0;
    for (int32_t n; (n = QFFile_ReadBytes(File, Chunk, sizeof(Chunk))) > 0;) Total += size_t(n);
    QFFile_Close(File);
    return Total;
  };
  auto ReadHost = [&] {
    const int fd = open((Disc.Path() + "/big.bin").c_str(), O_RDONLY | O_CLOEXEC);
    size_t Total = 0;
    for (ssize_t n; (n = read(fd, Chunk, sizeof(Chunk))) > 0;) Total += size_t(n);
    close(fd);
    return Total;
  };
  ReadEngine();
  ReadHost();
  Start = std::chrono::steady_clock::now();
  const size_t EngineBytes = ReadEngine() + ReadEngine() + ReadEngine();
  const double ReadRate = EngineBytes / Seconds(Start) / (1 << 20);
  Start = std::chrono::steady_clock::now();
  const size_t HostBytes = ReadHost() + ReadHost() + ReadHost();
  const double ReadReference = HostBytes / Seconds(Start) / (1 << 20);
  if (EngineBytes != 3 * kBig || HostBytes != 3 * kBig) {
    std::fprintf(stderr, "short read: %zu and %zu bytes\n", EngineBytes, HostBytes);
    return 1;
  }
  Report("read 64 MiB in 4 KiB pieces", ReadRate, ReadReference, "MiB", 1.0);
  return 0;
}
