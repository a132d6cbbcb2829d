// samplegen: writes the sample disc's generated pictures (PNG) and tones
// (WAV) from their descriptions, and checks the disc's paths; see SampleGen.h.
//
//   samplegen picture <description> <out.png>
//   samplegen tone <description> <out.wav>
//   samplegen check <list>
//   samplegen embed <name> <file> <out.cpp>
//   samplegen utf16 <in.utf8> <out>
#include <cstdio>
#include <string>
#include <vector>

#include "SampleGen.h"
#include "ToolCommon.h"

namespace {

const char kUsage[] =
    "usage: samplegen picture <description> <out.png>\n"
    "       samplegen tone <description> <out.wav>\n"
    "       samplegen check <list>\n"
    "       samplegen embed <name> <file> <out.cpp>\n"
    "       samplegen utf16 <in.utf8> <out>\n";

// Status 2 stands for a malformed command line and 1 for a job that failed, so a caller can tell
// the two apart.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

// Each command reads its whole input and converts it in memory before it writes, so a description
// or UTF-8 text that is refused leaves the output path untouched.
int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  // Every command takes at least one argument after its name, so argv[1] and argv[2] exist from
  // here on; the commands that read argv[3] or argv[4] check argc for themselves first.
  if (argc < 3) return Usage();
  const std::string Command = argv[1];
  if (Command == "embed") {
    std::string Bytes;
    if (argc != 5) return Usage();
    if (!ToolCommon_ReadFile(argv[3], Bytes)) {
      std::fprintf(stderr, "samplegen: cannot read %s\n", argv[3]);
      return 1;
    }
    const std::string Source = SampleGen_EmbedSource(argv[2], std::vector<uint8_t>(Bytes.begin(), Bytes.end()), argv[3]);
    if (!ToolCommon_WriteFile(argv[4], Source)) {
      std::fprintf(stderr, "samplegen: cannot write %s\n", argv[4]);
      return 1;
    }
    return 0;
  }
  if (Command == "utf16") {
    std::string Text, Error;
    std::vector<uint8_t> Out;
    if (argc != 4) return Usage();
    if (!ToolCommon_ReadFile(argv[2], Text)) {
      std::fprintf(stderr, "samplegen: cannot read %s\n", argv[2]);
      return 1;
    }
    if (!SampleGen_Utf16File(Text, Out, Error)) {
      std::fprintf(stderr, "samplegen: %s: %s\n", argv[2], Error.c_str());
      return 1;
    }
    if (!ToolCommon_WriteFile(argv[3], Out)) {
      std::fprintf(stderr, "samplegen: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  // picture and tone need an output path (argc 4), check takes only its list (argc 3), and an
  // unknown word falls into the second arm and is refused: "check list out" has argc 4 and gets
  // the usage text.
  if ((Command == "picture" || Command == "tone") ? argc != 4 : (Command != "check" || argc != 3)) return Usage();
  std::string Text, Error;
  if (!ToolCommon_ReadFile(argv[2], Text)) {
    std::fprintf(stderr, "samplegen: cannot read %s\n", argv[2]);
    return 1;
  }
  if (Command == "check") {
    const std::string Faults = SampleGen_CheckPaths(Text);
    if (Faults.empty()) return 0;
    std::fprintf(stderr, "samplegen: the sample disc's paths:\n%s", Faults.c_str());
    return 1;
  }
  if (Command == "picture") {
    SampleGen_Picture Picture;
    if (!SampleGen_ParsePicture(Text, Picture, Error)) {
      std::fprintf(stderr, "samplegen: %s: %s\n", argv[2], Error.c_str());
      return 1;
    }
    // The writer's errors already name the output path, so no file name is put before them, while
    // a parse error carries only its line number.
    if (!SampleGen_WritePng(argv[3], Picture.m_Width, Picture.m_Height, SampleGen_DrawPicture(Picture), Error)) {
      std::fprintf(stderr, "samplegen: %s\n", Error.c_str());
      return 1;
    }
    return 0;
  }
  // Only tone gets here: the argument test above let three commands through, and the other two
  // have returned.
  SampleGen_Tone Tone;
  if (!SampleGen_ParseTone(Text, Tone, Error)) {
    std::fprintf(stderr, "samplegen: %s: %s\n", argv[2], Error.c_str());
    return 1;
  }
  const std::vector<uint8_t> Wav = SampleGen_WavFile(SampleGen_RenderTone(Tone), Tone.m_Channels);
  if (!ToolCommon_WriteFile(argv[3], Wav)) {
    std::fprintf(stderr, "samplegen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
