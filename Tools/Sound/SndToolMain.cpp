// sndtool: writes the sound definition file and sound blocks from readable
// descriptions (see SndWriter.h) and lists them through the engine's reader.
//
//   sndtool qff <description> <out.QFF> [--order big|little]
//   sndtool eid <description> <out.EID> [--order big|little]
//   sndtool list <file>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QFDebug/QFDebug.h"
#include "SndList.h"
#include "SndWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sndtool qff <description> <out> [--order big|little]\n"
               "       sndtool eid <description> <out> [--order big|little]\n"
               "       sndtool list <file>\n");
  return 2;
}

bool ReadFile(const char* pPath, std::string& rOut) {
  std::ifstream In(pPath, std::ios::binary);
  if (!In) return false;
  rOut.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  return !In.bad();
}

// The engine's reports: the last one says why a file was refused.
std::string s_LastReport;
void Report(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel) { s_LastReport = pMessage; }

int Write(bool bQff, int argc, char** argv) {
  if (argc < 4) return Usage();
  bool bLittle = false;
  for (int i = 4; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--order") && i + 1 < argc) {
      const std::string Order = argv[++i];
      if (Order != "big" && Order != "little") return Usage();
      bLittle = Order == "little";
    } else {
      return Usage();
    }
  }
  std::string Text, Error;
  if (!ReadFile(argv[2], Text)) {
    std::fprintf(stderr, "sndtool: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<uint8_t> Bytes;
  if (bQff) {
    sndtool::Qff Qff;
    if (!sndtool::ParseQff(Text, Qff, Error)) {
      std::fprintf(stderr, "sndtool: %s: %s\n", argv[2], Error.c_str());
      return 1;
    }
    Bytes = sndtool::WriteQff(Qff, bLittle);
  } else {
    sndtool::Eid Eid;
    if (!sndtool::ParseEid(Text, Eid, Error)) {
      std::fprintf(stderr, "sndtool: %s: %s\n", argv[2], Error.c_str());
      return 1;
    }
    Bytes = sndtool::WriteEid(Eid, bLittle);
  }
  std::ofstream Out(argv[3], std::ios::binary);
  Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  if (!Out) {
    std::fprintf(stderr, "sndtool: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  QFDebug_SetReportHook(Report);
  if (!std::strcmp(argv[1], "qff")) return Write(true, argc, argv);
  if (!std::strcmp(argv[1], "eid")) return Write(false, argc, argv);
  if (!std::strcmp(argv[1], "list") && argc == 3) {
    std::string Data, Text, Error;
    if (!ReadFile(argv[2], Data)) {
      std::fprintf(stderr, "sndtool: cannot read %s\n", argv[2]);
      return 1;
    }
    if (!sndtool::ListFile(std::vector<uint8_t>(Data.begin(), Data.end()), Text, Error)) {
      std::fprintf(stderr, "sndtool: %s: %s (%s)\n", argv[2], Error.c_str(), s_LastReport.c_str());
      return 1;
    }
    std::fputs(Text.c_str(), stdout);
    return 0;
  }
  return Usage();
}
