// symmap: the development build's symbol map, from the program's symbol
// list on standard input:
//
//   nm --defined-only --print-size --numeric-sort --demangle orbian_debug | symmap Orbian.map
//
// Writes the map (at most 20,000 functions, the most the engine's table
// holds; how many were left out is printed); a line it cannot read fails
// with the line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "QFDebug/QFDebugSymbols.h"
#include "SymMap.h"
#include "ToolCommon.h"

namespace {
const char kUsage[] = "usage: nm --defined-only --print-size --numeric-sort --demangle PROGRAM | symmap OUT.map\n";
}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string Text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::string Map, Error;
  int32_t LeftOut = 0;
  if (!SymMap_Convert(Text, QFDEBUG_MAX_SYMBOLS, Map, LeftOut, Error)) {
    std::fprintf(stderr, "symmap: %s\n", Error.c_str());
    return 1;
  }
  if (LeftOut > 0) std::printf("symmap: %d functions left out (weak and small ones first)\n", static_cast<int>(LeftOut));
  std::ofstream Out(argv[1], std::ios::binary);
  Out << Map;
  if (!Out.good()) {
    std::fprintf(stderr, "symmap: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
