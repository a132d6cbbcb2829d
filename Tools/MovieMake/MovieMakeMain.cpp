// moviemake DESC OUT.usm              writes the movie a description gives
// moviemake frame DESC N OUT.png      writes its frame N as a picture
// moviemake info FILE                 prints what the movie kit reads of a movie
//                                     (status 1 when the file is cut short)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MovieMake.h"
#include "ToolCommon.h"

namespace {

const char* const kUsage =
    "usage: moviemake DESC OUT.usm\n"
    "       moviemake frame DESC N OUT.png\n"
    "       moviemake info FILE         (status 1 when FILE holds fewer frames than its header states)\n";

// Reads and parses a description, printing the reason itself on failure, so callers need only
// return 1.
bool Load(const char* pPath, MovieMake_Desc& rDesc) {
  std::string Text, Error;
  if (!ToolCommon_ReadFile(pPath, Text)) {
    std::fprintf(stderr, "moviemake: cannot read %s\n", pPath);
    return false;
  }
  if (!MovieMake_Parse(Text, rDesc, Error)) {
    std::fprintf(stderr, "moviemake: %s: %s\n", pPath, Error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  std::string Error;
  // Tested before the plain writing form, which also has three arguments. A description file named
  // just "info" is therefore taken as this command; "./info" gets round that.
  if (argc == 3 && std::string(argv[1]) == "info") {
    MovieMake_Info Info;
    if (!MovieMake_ReadInfo(argv[2], Info, Error)) {
      std::fprintf(stderr, "moviemake: %s: %s\n", argv[2], Error.c_str());
      return 1;
    }
    std::fputs(MovieMake_FormatInfo(Info).c_str(), stdout);
    // The info has already gone to stdout by now, so a cut-short file still shows its numbers,
    // with the reason on stderr.
    if (MovieMake_CutShort(Info, Error)) {
      std::fprintf(stderr, "moviemake: %s: %s\n", argv[2], Error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc == 5 && std::string(argv[1]) == "frame") {
    MovieMake_Desc Desc;
    if (!Load(argv[2], Desc)) return 1;
    char* pEnd = nullptr;
    const unsigned long Frame = std::strtoul(argv[3], &pEnd, 10);
    // Refuses an empty word, trailing characters such as "12x", and numbers past the end: a movie
    // of 90 frames takes 0 to 89. Comparing before the cast to uint32_t keeps a huge number from
    // wrapping into range.
    if (!*argv[3] || *pEnd || Frame >= Desc.m_Frames) {
      std::fprintf(stderr, "moviemake: frame %s is not in the movie\n", argv[3]);
      return 1;
    }
    if (!MovieMake_WriteFramePng(Desc, uint32_t(Frame), argv[4], Error)) {
      std::fprintf(stderr, "moviemake: %s\n", Error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    // Status 2 marks wrong usage; failures while working return 1.
    return 2;
  }
  MovieMake_Desc Desc;
  if (!Load(argv[1], Desc)) return 1;
  if (!MovieMake_Write(Desc, argv[2], Error)) {
    std::fprintf(stderr, "moviemake: %s: %s\n", argv[2], Error.c_str());
    return 1;
  }
  return 0;
}
