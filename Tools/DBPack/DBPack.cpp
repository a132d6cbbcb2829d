// dbpack: writes a content package from its readable source, or prints a
// package as source.
//
//   dbpack SOURCE OUTDIR        writes OUTDIR/DB/package_<n>_<language>.dat
//   dbpack SOURCE -o FILE       writes FILE
//   dbpack --dump FILE [N L]    prints FILE as source (package N, language L;
//                               taken from the file's name when it has the usual one)
//   dbpack --check FILE [--disc DIR]
//                               checks that every question fits its type, and
//                               that the disc holds the pictures and clips named
//
// --dump and --check first load the package with the game's own reader (the
// development build's) and print what it reports.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DB/DBContentCheck.h"
#include "DB/DBPackage.h"
#include "DBPackFormat.h"
#include "ToolCommon.h"
#include "ToolEngine.h"

namespace {

const char kUsage[] =
    "usage: dbpack SOURCE OUTDIR                  write OUTDIR/DB/package_<n>_<language>.dat\n"
    "       dbpack SOURCE -o FILE                 write FILE\n"
    "       dbpack --dump FILE [PACKAGE LANGUAGE]  print a package as source\n"
    "       dbpack --check FILE [--disc DIR]       check every question of a package\n"
    "\n"
    "--dump first loads the package with the game's own reader, as the\n"
    "development build loads it: every assertion the reader raises is printed\n"
    "on standard error, and the status is 1 when the reader refuses the file,\n"
    "0 when it loads it (with warnings or not).  The source is printed when the\n"
    "bytes hold a whole package either way.\n"
    "\n"
    "--check loads the package the same way, then refuses every question whose\n"
    "answers, pictures, clues, places or compared quantities do not fit its type\n"
    "(one line each: \"question ID: what is wrong\"); with --disc it also refuses a\n"
    "picture or clip that the disc folder DIR does not hold.  The status is 1 when\n"
    "the reader refuses the file or any question is refused.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// True when the game's reader loads the bytes as package Number into rPackage.
bool GameLoads(const std::string& Bytes, const std::string& Name, int32_t Number, tDBPackage& rPackage) {
  ToolEngine_Start("dbpack");
  ToolEngine_StartFiles(Name);
  if (Bytes.size() > 0x7FFFFFFFu) {
    std::fprintf(stderr, "dbpack: %s is too large for the game's files\n", Name.c_str());
    return false;
  }
  return rPackage.LoadFromBuffer(Number, Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

// The package number of a file named "package_<n>_<language>.dat", else 1.
int32_t PackageNumberOf(const char* pPath) {
  int n = 0;
  char Lang[64];
  const std::string Name = std::filesystem::path(pPath).filename().string();
  return std::sscanf(Name.c_str(), "package_%d_%63[^.].dat", &n, Lang) == 2 ? n : 1;
}

// A fault of the package file named by pUser.
void PrintFault(int32_t QuestionID, const char* pWhat, void* pUser) {
  std::fprintf(stderr, "dbpack: %s: question %d: %s\n", static_cast<const char*>(pUser), static_cast<int>(QuestionID),
               pWhat);
}
bool DiscHasFile(const char* pPath, void* pUser) {
  return std::filesystem::is_regular_file(std::filesystem::path(*static_cast<const std::string*>(pUser)) / pPath);
}

int Check(int argc, char** argv) {
  const char* pFile = argv[2];
  std::string Disc;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--disc" && i + 1 < argc) {
      Disc = argv[++i];
    } else {
      return Usage();
    }
  }
  std::string Bytes;
  if (!ToolCommon_ReadFile(pFile, Bytes)) {
    std::fprintf(stderr, "dbpack: cannot read %s\n", pFile);
    return 1;
  }
  tDBPackage Package;
  if (!GameLoads(Bytes, pFile, PackageNumberOf(pFile), Package)) {
    std::fprintf(stderr, "dbpack: %s: the game's reader refuses the package\n", pFile);
    return 1;
  }
  tDBContentCheck Checker(Package);
  if (!Disc.empty()) Checker.SetFileExists(DiscHasFile, &Disc);
  const int32_t Faults = Checker.Run(PrintFault, const_cast<char*>(pFile));
  if (Faults > 0) std::fprintf(stderr, "dbpack: %s: %d faults in its questions\n", pFile, static_cast<int>(Faults));
  return Faults > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc < 3) return Usage();
  const std::string First = argv[1];
  if (First == "--check") return Check(argc, argv);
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
    tDBPackage Loaded;
    const bool bLoads = GameLoads(Bytes, argv[2], Package, Loaded);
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
