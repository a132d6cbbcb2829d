// sndtool: writes the sound definition file and sound blocks from readable
// descriptions (see SndWriter.h) and lists them through the engine's reader;
// writes sample files and Ogg Vorbis files from WAV files.
//
//   sndtool qff <description> <out.QFF> [--order big|little]
//   sndtool eid <description> <out.EID> [--order big|little]
//   sndtool mcs <in.wav> <out.mcs> [--streamed] [--order 1,0,...] [--version 1|2]
//   sndtool ogg <in.wav> <out.ogg> [--quality Q]
//   sndtool list <file>          a definition file, a sound block or a sample file
//
// WAV files for "mcs" hold 1 to 6 channels, for "ogg" 1 or 2, at 32,000 Hz.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "McsWriter.h"
#include "OggWriter.h"
#include "QFDebug/QFDebug.h"
#include "SndList.h"
#include "SndWav.h"
#include "SndWriter.h"
#include "ToolCommon.h"

namespace {

// Runs one command per call: it reads the input file, converts it in memory and writes the result
// in one go, or prints a listing. Write handles the two description formats and WriteSamples the
// two audio formats, each checking its options before it opens the input. The output path is
// touched only after the conversion has succeeded. The exit code is 0 for success, 1 for a file
// that cannot be read, converted or written, and 2 for a wrong command line.
const char kUsage[] =
    "usage: sndtool qff <description> <out> [--order big|little]\n"
    "       sndtool eid <description> <out> [--order big|little]\n"
    "       sndtool mcs <in.wav> <out.mcs> [--streamed] [--order 1,0,...] [--version 1|2]\n"
    "       sndtool ogg <in.wav> <out.ogg> [--quality Q]\n"
    "       sndtool list <file>\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool WriteOut(const char* pPath, const std::vector<uint8_t>& Bytes) {
  if (ToolCommon_WriteFile(pPath, Bytes)) return true;
  std::fprintf(stderr, "sndtool: cannot write %s\n", pPath);
  return false;
}

// The engine's reports: the last one says why a file was refused.
std::string s_LastReport;
// Each report replaces the one before; only the list command prints the text, in brackets after
// its own error.
void Report(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel) { s_LastReport = pMessage; }

int Write(bool bQff, int argc, char** argv) {
  if (argc < 4) return Usage();
  bool bLittle = false;
  for (int i = 4; i < argc; ++i) {
    // An --order without a value fails the second test and ends in Usage; the same pattern guards
    // the options in WriteSamples.
    if (!std::strcmp(argv[i], "--order") && i + 1 < argc) {
      const std::string Order = argv[++i];
      if (Order != "big" && Order != "little") return Usage();
      bLittle = Order == "little";
    } else {
      return Usage();
    }
  }
  std::string Text, Error;
  if (!ToolCommon_ReadFile(argv[2], Text)) {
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
  return WriteOut(argv[3], Bytes) ? 0 : 1;
}

// "1,0,2" -> {1, 0, 2}; false for anything else.
bool ParseOrder(const std::string& Text, std::vector<int32_t>& rOrder) {
  rOrder.clear();
  size_t At = 0;
  // The bound includes the end of the text so that a trailing comma is caught: after "1," At is 2,
  // the item is empty and the text is refused. An empty text fails the same way.
  while (At <= Text.size()) {
    const size_t Comma = Text.find(',', At);
    const std::string Item = Text.substr(At, Comma == std::string::npos ? std::string::npos : Comma - At);
    // Two digits at most keep std::stoi within range. Slots such as 99 still pass here; WriteMcs
    // refuses those above 5.
    if (Item.empty() || Item.find_first_not_of("0123456789") != std::string::npos || Item.size() > 2) return false;
    rOrder.push_back(std::stoi(Item));
    if (Comma == std::string::npos) break;
    At = Comma + 1;
  }
  return !rOrder.empty();
}

// bMcs also decides which options exist, so --streamed with ogg or --quality with mcs ends in
// Usage.
int WriteSamples(bool bMcs, int argc, char** argv) {
  if (argc < 4) return Usage();
  sndtool::McsOptions Options;
  float Quality = 0.4f;
  for (int i = 4; i < argc; ++i) {
    const std::string Arg = argv[i];
    if (bMcs && Arg == "--streamed") {
      Options.m_bStreamed = true;
    } else if (bMcs && Arg == "--order" && i + 1 < argc) {
      if (!ParseOrder(argv[++i], Options.m_Order)) return Usage();
    } else if (bMcs && Arg == "--version" && i + 1 < argc) {
      // Text that is not a number becomes 0, which WriteMcs refuses along with everything but 1
      // and 2.
      Options.m_Version = static_cast<uint32_t>(std::atoi(argv[++i]));
    } else if (!bMcs && Arg == "--quality" && i + 1 < argc) {
      Quality = static_cast<float>(std::atof(argv[++i]));
    } else {
      return Usage();
    }
  }
  std::vector<int16_t> Samples;
  uint32_t Channels = 0, Rate = 0;
  std::string Error;
  if (!sndtool::ReadWav(argv[2], Samples, Channels, Rate, Error)) {
    std::fprintf(stderr, "sndtool: %s\n", Error.c_str());
    return 1;
  }
  // Checked ahead of the branch, so it holds for Ogg files too, although WriteOgg itself takes
  // other rates.
  if (Rate != sndtool::MCS_RATE) {
    std::fprintf(stderr, "sndtool: %s: the sample rate is %u Hz; the console plays 32,000 Hz (resample it first)\n",
                 argv[2], Rate);
    return 1;
  }
  std::vector<uint8_t> Bytes;
  if (bMcs) {
    std::vector<std::vector<int16_t>> PerChannel(Channels);
    // Deals the interleaved samples out in turn: stereo samples 0, 1, 2, 3 become {0, 2} and {1,
    // 3}. ReadWav delivers whole frames, so the channels come out equally long, as WriteMcs
    // demands. A file without samples leaves them empty and is refused there.
    for (size_t i = 0; i < Samples.size(); ++i) PerChannel[i % Channels].push_back(Samples[i]);
    if (!sndtool::WriteMcs(PerChannel, Rate, Options, Bytes, Error)) {
      std::fprintf(stderr, "sndtool: %s: %s\n", argv[2], Error.c_str());
      return 1;
    }
  } else {
    // Narrower than WriteOgg, which accepts up to 255 channels.
    if (Channels < 1 || Channels > 2) {
      std::fprintf(stderr, "sndtool: %s: an Ogg Vorbis stream holds 1 or 2 channels, not %u\n", argv[2], Channels);
      return 1;
    }
    if (!sndtool::WriteOgg(Samples, Channels, Rate, Quality, Bytes, Error)) {
      std::fprintf(stderr, "sndtool: %s: %s\n", argv[2], Error.c_str());
      return 1;
    }
  }
  return WriteOut(argv[3], Bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc < 2) return Usage();
  // Installed before any command runs, so that a report made while a file is parsed is already
  // caught.
  QFDebug_SetReportHook(Report);
  if (!std::strcmp(argv[1], "qff")) return Write(true, argc, argv);
  if (!std::strcmp(argv[1], "eid")) return Write(false, argc, argv);
  if (!std::strcmp(argv[1], "mcs")) return WriteSamples(true, argc, argv);
  if (!std::strcmp(argv[1], "ogg")) return WriteSamples(false, argc, argv);
  // Takes exactly one file; further arguments fall through to Usage.
  if (!std::strcmp(argv[1], "list") && argc == 3) {
    std::string Data, Text, Error;
    if (!ToolCommon_ReadFile(argv[2], Data)) {
      std::fprintf(stderr, "sndtool: cannot read %s\n", argv[2]);
      return 1;
    }
    const std::vector<uint8_t> Bytes(Data.begin(), Data.end());
    // The size test keeps the comparison inside a file shorter than the magic. Anything without
    // this magic goes to ListFile, which tells the other two formats apart.
    const bool bMcs = Bytes.size() >= 4 && std::equal(Bytes.begin(), Bytes.begin() + 4, "MCS0");
    // Just one of the two readers runs, and it leaves either Text or Error filled for the lines
    // below.
    if (bMcs ? !sndtool::DescribeMcs(Bytes, Text, Error) : !sndtool::ListFile(Bytes, Text, Error)) {
      std::fprintf(stderr, "sndtool: %s: %s (%s)\n", argv[2], Error.c_str(), s_LastReport.c_str());
      return 1;
    }
    std::fputs(Text.c_str(), stdout);
    return 0;
  }
  return Usage();
}
