// wadtool: makes archives of a folder's tree.
//
//   wadtool pack [--order big|little] [--version 0x100|0x101] [--compress none|all|auto] <folder> <archive>
#include <cstdio>
#include <cstring>
#include <string>

#include "WadWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  wadtool pack [--order big|little] [--version 0x100|0x101] [--compress none|all|auto] <folder> "
               "<archive>\n"
               "      writes the folder's tree as an archive (default: big, 0x101, auto)\n");
  return 2;
}

int Pack(int argc, char** argv) {
  wad::Options Options;
  std::string Positional[2];
  int NumPositional = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string Arg = argv[i];
    if ((Arg == "--order" || Arg == "--version" || Arg == "--compress") && i + 1 < argc) {
      const std::string Value = argv[++i];
      if (Arg == "--order" && Value == "big") {
        Options.m_Order = wad::ByteOrder::Big;
      } else if (Arg == "--order" && Value == "little") {
        Options.m_Order = wad::ByteOrder::Little;
      } else if (Arg == "--version" && (Value == "0x100" || Value == "256")) {
        Options.m_Version = wad::VERSION_32BIT_OFFSETS;
      } else if (Arg == "--version" && (Value == "0x101" || Value == "257")) {
        Options.m_Version = wad::VERSION_64BIT_OFFSETS;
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
      return Usage();
    } else {
      Positional[NumPositional++] = Arg;
    }
  }
  if (NumPositional != 2) return Usage();
  wad::Folder Root;
  std::string Error;
  if (!wad::ScanFolder(Positional[0], Root, Error) ||
      !wad::WriteArchive(Root, Options, Positional[1], nullptr, Error)) {
    std::fprintf(stderr, "wadtool: %s\n", Error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "pack") == 0) return Pack(argc - 2, argv + 2);
  return Usage();
}
