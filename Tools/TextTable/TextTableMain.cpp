// texttable: writes the engine's string-table files and lists them.
//
//   texttable build <source.tsv> <out.dat>
//   texttable list <file.dat>
//
// "list" reads the file with the engine's own reader (the development
// build's) and prints one line per string: its number, its ID (or "-") and
// its phrases, separated by tabs.  Every assertion the reader raises is
// printed on standard error; the status is 1 when the reader refuses the
// file, 0 otherwise (a warning included).
#include <cstdio>
#include <string>
#include <vector>

#include "QFText/QFText.h"
#include "TextTableWriter.h"
#include "ToolCommon.h"
#include "ToolEngine.h"

namespace {
const char kUsage[] =
    "usage: texttable build <source> <out.dat>   write a string table from a UTF-8 source\n"
    "       texttable list <file.dat>            print a table's strings\n"
    "\n"
    "list reads the file with the engine's own reader, as the development build\n"
    "loads it: every assertion the reader raises is printed on standard error,\n"
    "and the status is 1 when the reader refuses the file, 0 when it loads it\n"
    "(with warnings or not).\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Build(const char* pSource, const char* pOut) {
  std::string Text;
  if (!ToolCommon_ReadFile(pSource, Text)) {
    std::fprintf(stderr, "texttable: cannot read %s\n", pSource);
    return 1;
  }
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!TextTable_Build(Text, Bytes, Error)) {
    std::fprintf(stderr, "%s: %s\n", pSource, Error.c_str());
    return 1;
  }
  if (!ToolCommon_WriteFile(pOut, Bytes)) {
    std::fprintf(stderr, "texttable: cannot write %s\n", pOut);
    return 1;
  }
  return 0;
}

int List(const char* pFile) {
  std::string Bytes;
  if (!ToolCommon_ReadFile(pFile, Bytes)) {
    std::fprintf(stderr, "texttable: cannot read %s\n", pFile);
    return 1;
  }
  // The engine's reader takes "nothing read" for a file it could not open.
  if (Bytes.empty()) {
    std::fprintf(stderr, "texttable: %s is empty\n", pFile);
    return 1;
  }
  ToolEngine_Start("texttable");
  tQFText_StringTable Table;
  if (!Table.LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), pFile)) {
    std::fprintf(stderr, "texttable: %s is not a string table\n", pFile);
    return 1;
  }
  std::vector<std::string> IDs(Table.GetStringCount(), "-");
  for (int32_t e = 0; e < Table.GetIDCount(); ++e) {
    int32_t String;
    const char* pID = Table.GetIDText(e, &String);
    if (pID && String >= 0 && String < Table.GetStringCount()) IDs[String] = pID;
  }
  for (int32_t s = 0; s < Table.GetStringCount(); ++s) {
    std::string Line = std::to_string(s) + "\t" + IDs[s];
    for (int32_t k = 0; k < Table.GetPhraseCount(s); ++k) Line += "\t" + TextTable_ToUTF8(Table.MessageLookup(s, k));
    std::printf("%s\n", Line.c_str());
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc == 4 && std::string(argv[1]) == "build") return Build(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "list") return List(argv[2]);
  return Usage();
}
