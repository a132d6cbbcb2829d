/*
 * Turns a symbol list into map text by collecting the functions in one vector, thinning it out and
 * printing it by address. Each line is split by ReadLine, and the first that does not fit ends the
 * conversion. The vector is sorted twice: by importance, only when it must be cut to the limit,
 * and then by address for the output.
 */
#include "SymMap.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

struct tFunction {
  uint64_t m_Address = 0;
  uint64_t m_Size = 0;
  bool m_bWeak = false;
  std::string m_Name;
};

// Takes 1 to 16 digits without a 0x prefix, so the shifts cannot lose a digit.
bool ReadHex(const std::string& Text, uint64_t& rValue) {
  if (Text.empty() || Text.size() > 16) return false;
  uint64_t Value = 0;
  for (char c : Text) {
    int Digit = -1;
    if (c >= '0' && c <= '9') Digit = c - '0';
    if (c >= 'a' && c <= 'f') Digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') Digit = c - 'A' + 10;
    if (Digit < 0) return false;
    Value = (Value << 4) | static_cast<uint64_t>(Digit);
  }
  rValue = Value;
  return true;
}

// One line of nm: "ADDRESS [SIZE] TYPE NAME"; false when it is not that.
bool ReadLine(const std::string& Line, uint64_t& rAddress, uint64_t& rSize, char& rType, std::string& rName) {
  const size_t First = Line.find(' ');
  if (First == std::string::npos || !ReadHex(Line.substr(0, First), rAddress)) return false;
  size_t At = First + 1;
  rSize = 0;
  const size_t Second = Line.find(' ', At);
  if (Second == std::string::npos) return false;
  // A field longer than one character is the size, a single one the type. In "00001000 00000020 T
  // main" the size is 0x20; in "00001000 T main" it stays 0.
  if (Second - At > 1) {
    if (!ReadHex(Line.substr(At, Second - At), rSize)) return false;
    At = Second + 1;
  }
  if (At + 2 >= Line.size() + 1 || Line[At + 1] != ' ') return false;
  rType = Line[At];
  // The name is the rest of the line, since demangled names hold blanks.
  rName = Line.substr(At + 2);
  return !rName.empty();
}

}  // namespace

bool SymMap_Convert(const std::string& NmText, int32_t MaxSymbols, std::string& Map, int32_t& LeftOut,
                    std::string& Error) {
  std::vector<tFunction> Functions;
  std::istringstream In(NmText);
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.empty()) continue;
    uint64_t Address = 0, Size = 0;
    char Type = 0;
    std::string Name;
    if (!ReadLine(Line, Address, Size, Type, Name)) {
      Error = "cannot read the line: " + Line;
      return false;
    }
    // Comes before the range test, so passed-over symbols may lie at any address.
    if ((Type != 'T' && Type != 't' && Type != 'W' && Type != 'w') || Size == 0) continue;
    if (Address + Size > 0xFFFFFFFFull) {
      Error = "the function lies beyond 4 GiB of the program's base: " + Line;
      return false;
    }
    Functions.push_back({Address, Size, Type == 'W' || Type == 'w', Name});
  }
  LeftOut = 0;
  // A negative limit keeps all functions.
  if (MaxSymbols >= 0 && Functions.size() > static_cast<size_t>(MaxSymbols)) {
    std::stable_sort(Functions.begin(), Functions.end(), [](const tFunction& a, const tFunction& b) {
      if (a.m_bWeak != b.m_bWeak) return !a.m_bWeak;
      return a.m_Size > b.m_Size;
    });
    LeftOut = static_cast<int32_t>(Functions.size()) - MaxSymbols;
    Functions.resize(static_cast<size_t>(MaxSymbols));
  }
  // The cut above may have left the functions in order of size.
  std::stable_sort(Functions.begin(), Functions.end(),
                   [](const tFunction& a, const tFunction& b) { return a.m_Address < b.m_Address; });
  // The map's columns: the line starts with the address, the size (six
  // digits, held to the largest they show) stands at character 9, the address
  // at 16 and the name at 37.
  Map = ".text section layout\n";
  char Text[64];
  for (const tFunction& r : Functions) {
    const unsigned Address = static_cast<unsigned>(r.m_Address);
    const unsigned Size = static_cast<unsigned>(std::min<uint64_t>(r.m_Size, 0xFFFFFF));
    // The fixed columns take 37 characters; the name is added separately, so its length has no
    // limit.
    std::snprintf(Text, sizeof Text, "%08x %06x %08x %08x  4 ", Address, Size, Address, Address);
    Map += Text;
    Map += r.m_Name;
    Map += '\n';
  }
  Map += ".ctors section layout\n";
  return true;
}
