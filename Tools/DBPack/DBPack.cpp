// dbpack: writes a content package from its readable source, or prints a
// package as source.
//
//   dbpack SOURCE OUTDIR        writes OUTDIR/DB/package_<n>_<language>.dat
//   dbpack SOURCE -o FILE       writes FILE
//   dbpack --dump FILE [N L]    prints FILE as source (package N, language L;
//                               taken from the file's name when it has the usual one)
//
// --dump first loads the package with the game's own reader (the development
// build's) and prints what it reports.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "DBPackFormat.h"
#include "ToolCommon.h"
#include "ToolEngine.h"

namespace {

const char kUsage[] =
    "usage: dbpack SOURCE OUTDIR                  write OUTDIR/DB/package_<n>_<language>.dat\n"
    "       dbpack SOURCE -o FILE                 write FILE\n"
    "       dbpack --dump FILE [PACKAGE LANGUAGE]  print a package as source\n"
    "\n"
    "--dump first loads the package with the game's own reader, as the\n"
    "development build loads it: every assertion the reader raises is printed\n"
    "on standard error, and the status is 1 when the reader refuses the file,\n"
    "0 when it loads it (with warnings or not).  The source is printed when the\n"
    "bytes hold a whole package either way.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// True when the game's reader loads the bytes as package Number.
bool GameLoads(const std::string& Bytes, const std::string& Name, int32_t Number) {
  ToolEngine_Start("dbpack");
  ToolEngine_StartFiles(Name);
  if (Bytes.size() > 0x7FFFFFFFu) {
    std::fprintf(stderr, "dbpack: %s is too large for the game's files\n", Name.c_str());
    return false;
  }
  tDBPackage Package;
  return Package.LoadFromBuffer(Number, Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc < 3) return Usage();
  const std::string First = argv[1];
  if (First == "--dump") {
    std::string Bytes;
    if (!ToolCommon_ReadFile(argv[2], Bytes)) {
      std::fprintf(stderr, "dbpack: cannot read %s\n", argv[2]);
      return 1;
    }
    int32_t Package = 1;
    std::string Language = "en";
    int n = 0;
    char Lang[64];
    const std::string Name = std::filesystem::path(argv[2]).filename().string();
    if (std::sscanf(Name.c_str(), "package_%d_%63[^.].dat", &n, Lang) == 2) {
      Package = n;
      Language = Lang;
    }
    if (argc >= 5) {
      Package = std::atoi(argv[3]);
      Language = argv[4];
    }
    const bool bLoads = GameLoads(Bytes, argv[2], Package);
    std::string Source, Error;
    if (!DBPack_Dump(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), Package, Language, Source, Error)) {
      std::fprintf(stderr, "dbpack: %s: %s\n", argv[2], Error.c_str());
      return 1;
    }
    std::fwrite(Source.data(), 1, Source.size(), stdout);
    return bLoads ? 0 : 1;
  }

  std::string Text, Error;
  if (!ToolCommon_ReadFile(First, Text)) {
    std::fprintf(stderr, "dbpack: cannot read %s\n", First.c_str());
    return 1;
  }
  DBPackSource Source;
  std::vector<uint8_t> Bytes;
  if (!DBPack_Parse(Text, Source, Error) || !DBPack_Write(Source, Bytes, Error)) {
    std::fprintf(stderr, "dbpack: %s: %s\n", First.c_str(), Error.c_str());
    return 1;
  }
  std::filesystem::path Out;
  if (std::string(argv[2]) == "-o") {
    if (argc < 4) return Usage();
    Out = argv[3];
  } else {
    Out = std::filesystem::path(argv[2]) / DBPack_FileName(Source.m_Package, Source.m_Language);
  }
  if (Out.has_parent_path()) std::filesystem::create_directories(Out.parent_path());
  if (!ToolCommon_WriteFile(Out.string(), Bytes)) {
    std::fprintf(stderr, "dbpack: cannot write %s\n", Out.string().c_str());
    return 1;
  }
  return 0;
}
