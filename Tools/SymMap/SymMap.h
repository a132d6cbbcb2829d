// The development build's symbol map from the program's symbol list: the
// output of "nm --defined-only --print-size --numeric-sort --demangle" turned
// into the ".text section layout" lines that QFDebug_ParseSymbols reads (the
// console's map columns), one line per function with its address relative to
// the program's load base.
//
//   std::string Map, Error;
//   int32_t LeftOut = 0;
//   if (!SymMap_Convert(NmText, 20000, Map, LeftOut, Error)) ...   // Error names the line
//
// Functions are the text symbols (nm types T, t, W, w) with a size; other
// symbols are passed over.  When there are more than MaxSymbols functions,
// strong ones go before weak ones (template and inline copies) and larger
// before smaller; LeftOut counts the ones left out.  The map lists the kept
// ones by address.
#pragma once

#include <cstdint>
#include <string>

bool SymMap_Convert(const std::string& NmText, int32_t MaxSymbols, std::string& Map, int32_t& LeftOut,
                    std::string& Error);
