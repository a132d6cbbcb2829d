// wadtool: makes archives of a folder's tree, lists them and checks them
// against a folder, reading them through the engine's own archive reader.
//
//   wadtool pack [--order big|little] [--version 0x100|0x101] [--compress none|all|auto] <folder> <archive>
//   wadtool list <archive>
//   wadtool verify <archive> <folder>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/FileSystem.h"
#include "QFFile/QFFile.h"
#include "QFFile/WadFileSystem.h"
#include "ToolCommon.h"
#include "WadWriter.h"
#include "XQMem/XQMem.h"

namespace {

// Hands the first argument to one of three commands, each receiving only the arguments after its
// own name. Packing works on host files alone: it scans a folder into a tree and gives that tree
// to the writer. Listing and verifying instead start the engine's file layer over the archive's
// directory, mount the archive and walk its folders recursively. Messages reported by the engine
// collect in one shared list, which mounting prints on failure and verifying empties before each
// read. The exit status is 0 for success, 1 for a failure or a difference and 2 for wrong
// arguments.
const char kUsage[] =
    "usage:\n"
    "  wadtool pack [--order big|little] [--version 0x100|0x101] [--compress none|all|auto] <folder> <archive>\n"
    "      writes the folder's tree as an archive (default: big, 0x101, auto)\n"
    "  wadtool list <archive>\n"
    "      prints the byte order, the version and every entry: path, size, stored size, offset and\n"
    "      whether it is compressed\n"
    "  wadtool verify <archive> <folder>\n"
    "      reads every entry through the engine's file chain and compares it with the folder's file;\n"
    "      prints each difference and exits with 1 on any\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Options and the two paths may come in any order, and a repeated option overwrites its earlier
// value.
int Pack(int argc, char** argv) {
  wad::Options Options;
  std::string Positional[2];
  int NumPositional = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string Arg = argv[i];
    // An option given last has no value, so it falls through to the "--" branch below: with "a b
    // --order", i is 2 and argc is 3, so i + 1 < argc fails and the usage is printed.
    if ((Arg == "--order" || Arg == "--version" || Arg == "--compress") && i + 1 < argc) {
      // Advancing i here consumes the value, which would otherwise be taken as a path on the next
      // pass.
      const std::string Value = argv[++i];
      if (Arg == "--order" && Value == "big") {
        Options.m_Order = wad::ByteOrder::Big;
      } else if (Arg == "--order" && Value == "little") {
        Options.m_Order = wad::ByteOrder::Little;
      } else if (Arg == "--version" && (Value == "0x100" || Value == "256")) {
        Options.m_Version = WAD_VERSION_32BIT_OFFSETS;
      } else if (Arg == "--version" && (Value == "0x101" || Value == "257")) {
        Options.m_Version = WAD_VERSION_64BIT_OFFSETS;
      } else if (Arg == "--compress" && Value == "none") {
        Options.m_Compress = wad::Compression::None;
      } else if (Arg == "--compress" && Value == "all") {
        Options.m_Compress = wad::Compression::All;
      } else if (Arg == "--compress" && Value == "auto") {
        Options.m_Compress = wad::Compression::Auto;
      } else {
        std::fprintf(stderr, "wadtool: %s does not take '%s'\n", Arg.c_str(), Value.c_str());
        return 2;
      }
    } else if (Arg.rfind("--", 0) == 0 || NumPositional == 2) {
      // A third path is refused here, before it could be stored past the end of Positional.
      return Usage();
    } else {
      Positional[NumPositional++] = Arg;
    }
  }
  if (NumPositional != 2) return Usage();
  wad::Folder Root;
  std::string Error;
  // A failed scan stops the condition before anything is written, and Error holds the reason from
  // whichever step failed.
  if (!wad::ScanFolder(Positional[0], Root, Error) ||
      !wad::WriteArchive(Root, Options, Positional[1], nullptr, Error)) {
    std::fprintf(stderr, "wadtool: %s\n", Error.c_str());
    return 1;
  }
  return 0;
}

// --- Reading through the engine ---------------------------------------------

std::vector<std::string> s_Reports;

// A null message is still recorded, as an empty string, because Verify judges an entry by whether
// the list is empty.
void RecordReport(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  s_Reports.push_back(pMessage ? pMessage : "");
}
void QuietPrint(const char*) {}

// Starts the file layer over the archive's folder (as the disc) and mounts
// the archive; null, with the reason printed, when it is not one.
tWadFileSystem* MountOnDisc(const std::string& Archive) {
  // The hooks are set before the file layer starts, so reports raised while mounting are at hand
  // for the failure message below.
  QFDebug_SetReportHook(RecordReport);
  QFDebug_SetPrintHook(QuietPrint);
  // "out/a.wad" gives the folder "out" and the name "a.wad", and plain "a.wad" gives ".". For
  // "/a.wad" the slash is at 0 and the substring would be empty, hence the separate "/" case.
  const size_t Slash = Archive.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : (Slash == 0 ? "/" : Archive.substr(0, Slash));
  const std::string Name = Slash == std::string::npos ? Archive : Archive.substr(Slash + 1);
  HostDVDSetFolders(Folder, "");
  QFFile_Initialise();
  tWadFileSystem* pWad = tWadFileSystem::Mount(Name.c_str());
  if (!pWad) {
    std::fprintf(stderr, "wadtool: %s is not a readable archive\n", Archive.c_str());
    for (const std::string& r : s_Reports) std::fprintf(stderr, "  %s\n", r.c_str());
  }
  return pWad;
}

// Every entry in table order, with its path ('/' between components).
void ForEachEntry(tWadFileSystem::tWadFolder* pFolder, const std::string& Path,
                  const std::function<void(const std::string&, tWadFileSystem::tWadFile*)>& Fn) {
  // Files come before subfolders, the order in which the writer lays out its table and data.
  for (tWadFileSystem::tWadFile* pFile = pFolder->GetFile(); pFile; pFile = pFile->GetNext())
    Fn(Path + pFile->GetName(), pFile);
  // Path is either empty or ends in '/', so names can be appended directly: "" becomes "Text/",
  // then "Text/a.dat".
  for (tWadFileSystem::tWadFolder* pSub = pFolder->GetChild(); pSub; pSub = pSub->GetNext())
    ForEachEntry(pSub, Path + pSub->GetName() + "/", Fn);
}

int List(int argc, char** argv) {
  if (argc != 1) return Usage();
  tWadFileSystem* pWad = MountOnDisc(argv[0]);
  if (!pWad) return 1;
  std::printf("%s: %s-endian, version 0x%x\n", argv[0], pWad->IsLittleEndian() ? "little" : "big",
              static_cast<unsigned>(pWad->GetVersion()));
  std::printf("%12s %12s %12s  %-10s %s\n", "size", "stored", "offset", "stored as", "path");
  int64_t Count = 0;
  ForEachEntry(pWad->GetRoot(), "", [&](const std::string& Path, tWadFileSystem::tWadFile* pFile) {
    std::printf("%12" PRId64 " %12" PRId64 " %12" PRId64 "  %-10s %s\n", pFile->GetUncompressedSize(),
                pFile->GetCompressedSize(), pFile->GetOffset(), pFile->IsCompressed() ? "GT" : "plain",
                Path.c_str());
    ++Count;
  });
  std::printf("%" PRId64 " entries\n", Count);
  // The mounted file system belongs to the caller of MountOnDisc, so List and Verify each delete
  // it when done.
  QFDelete(pWad);
  return 0;
}

// An empty file succeeds with Out empty. After a read error Out may hold the part that was read.
bool ReadHostFile(const std::string& Path, std::string& Out) {
  FILE* f = std::fopen(Path.c_str(), "rb");
  if (!f) return false;
  Out.clear();
  char Buffer[1 << 16];
  size_t n;
  while ((n = std::fread(Buffer, 1, sizeof(Buffer), f)) > 0) Out.append(Buffer, n);
  // fread returns 0 both at the end of the file and on an error, so ferror must tell them apart
  // while the stream is still open.
  const bool bOk = !std::ferror(f);
  std::fclose(f);
  return bOk;
}

// Builds paths relative to the scanned folder, in the form ForEachEntry uses, so they can be
// looked up in the archive as they are.
void CollectHostFiles(const wad::Folder& Folder, const std::string& Path, std::vector<std::string>& Out) {
  for (const wad::File& f : Folder.m_Files) Out.push_back(Path + f.m_Name);
  for (const wad::Folder& Sub : Folder.m_Folders) CollectHostFiles(Sub, Path + Sub.m_Name + "/", Out);
}

// Compares in both directions: first each archive entry with its host file, then each host file's
// path with the archive. A difference doesn't stop the run.
int Verify(int argc, char** argv) {
  if (argc != 2) return Usage();
  const std::string Folder = argv[1];
  wad::Folder Tree;
  std::string Error;
  if (!wad::ScanFolder(Folder, Tree, Error)) {
    std::fprintf(stderr, "wadtool: %s\n", Error.c_str());
    return 1;
  }
  tWadFileSystem* pWad = MountOnDisc(argv[0]);
  if (!pWad) return 1;
  int64_t Differences = 0, Entries = 0;
  // Returns nothing, so the callback below can write "return Differ(...)" to report one difference
  // and go on to the next entry.
  auto Differ = [&](const std::string& Path, const char* pWhat) {
    std::printf("%s: %s\n", Path.c_str(), pWhat);
    ++Differences;
  };
  ForEachEntry(pWad->GetRoot(), "", [&](const std::string& Path, tWadFileSystem::tWadFile*) {
    ++Entries;
    std::string Expected;
    if (!ReadHostFile(Folder + "/" + Path, Expected)) return Differ(Path, "not in the folder");
    // Drops reports left from mounting or from earlier entries, so whatever is in the list after
    // the read belongs to this entry.
    s_Reports.clear();
    void* pData = nullptr;
    const int32_t Size = QFFile_ReadAll(Path.c_str(), XQMEM_NORMAL, &pData, 0);
    // Every way an entry can fail to open from the archive is reported; the
    // chain would then serve a loose file of the same name instead.
    if (!s_Reports.empty()) {
      // The chain may have supplied data despite the report, and that buffer still has to be
      // released.
      if (pData) tXQMem::Release(pData);
      return Differ(Path, ("does not open from the archive: " + s_Reports.front()).c_str());
    }
    if (!pData) return Differ(Path, Expected.empty() ? "cannot be read" : "cannot be read whole");
    // The sizes are compared first, so memcmp runs only when both buffers hold Expected.size()
    // bytes.
    const bool bSame = static_cast<size_t>(Size) == Expected.size() &&
                       std::memcmp(pData, Expected.data(), Expected.size()) == 0;
    tXQMem::Release(pData);
    if (!bSame) return Differ(Path, static_cast<size_t>(Size) == Expected.size() ? "contents differ" : "size differs");
  });
  std::vector<std::string> HostFiles;
  CollectHostFiles(Tree, "", HostFiles);
  // Only presence is tested here, since the contents of matching entries were compared in the
  // first pass.
  for (const std::string& Path : HostFiles)
    if (!pWad->GetFile(Path.c_str())) Differ(Path, "not in the archive");
  std::printf("%" PRId64 " entries, %" PRId64 " differences\n", Entries, Differences);
  QFDelete(pWad);
  // The count is reduced to 0 or 1 because an exit status commonly keeps only 8 bits, where 256
  // differences would read as 0.
  return Differences ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc < 2) return Usage();
  // The program name and the command word are skipped, so "wadtool pack a b" reaches Pack with
  // argc 2.
  if (std::strcmp(argv[1], "pack") == 0) return Pack(argc - 2, argv + 2);
  if (std::strcmp(argv[1], "list") == 0) return List(argc - 2, argv + 2);
  if (std::strcmp(argv[1], "verify") == 0) return Verify(argc - 2, argv + 2);
  return Usage();
}
