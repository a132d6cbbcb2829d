// What every program of the tools folder shares on its command line: "--help"
// prints the usage on standard output and succeeds; a damaged input is said
// once on standard error and fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "McsWriter.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"
#include "ToolRun.h"

namespace {

// Occurrences of Text in Where.
size_t Count(const std::string& Where, const std::string& Text) {
  size_t n = 0;
  for (size_t At = Where.find(Text); At != std::string::npos; At = Where.find(Text, At + Text.size())) ++n;
  return n;
}

// The file's first half, beside it under another name.
std::string FirstHalf(TempFolder& rFolder, const std::string& From, const std::string& Name) {
  const std::string Bytes = rFolder.Read(From);
  rFolder.WriteBytes(Name, Bytes.data(), Bytes.size() / 2);
  return rFolder / Name;
}

}  // namespace

// Every program built into the tools folder, the benchmarks and demos among
// them: none may take "--help" for a run (a benchmark would start measuring).
TEST(ToolCommandLine, HelpPrintsTheUsageAndSucceedsInEveryProgram) {
  std::vector<std::string> Programs;
  for (const auto& Entry : std::filesystem::directory_iterator(ORBIAN_TEST_TOOLS_DIR))
    if (Entry.is_regular_file() && access(Entry.path().c_str(), X_OK) == 0)
      Programs.push_back(Entry.path().filename().string());
  ASSERT_GE(Programs.size(), 19u) << "the tools folder lost programs";
  for (const std::string& Program : Programs) {
    SCOPED_TRACE(Program);
    const ToolRun Run = RunTool(Program, "--help");
    EXPECT_EQ(Run.m_Status, 0);
    EXPECT_EQ(Run.m_Out.rfind("usage:", 0), 0u) << Run.m_Out;
    EXPECT_EQ(Run.m_Err, "");
  }
}

TEST(ToolCommandLine, ADamagedInputIsSaidOnceAndFails) {
  TempFolder Folder("orbian-damaged");
  // A whole movie, WAV file and content package, each then cut in half.
  ASSERT_EQ(RunTool("moviemake", ORBIAN_TEST_SOURCE_DIR "/Data/Disc/Movies/intro.movie " + (Folder / "whole.usm"))
                .m_Status,
            0);
  const std::vector<uint8_t> Wav = sndtool::WriteWav(std::vector<int16_t>(2 * 32000, 1000), 2, 32000);
  Folder.WriteBytes("whole.wav", Wav.data(), Wav.size());
  ASSERT_EQ(RunTool("dbpack", ORBIAN_TEST_SOURCE_DIR "/Data/DB/package_1_enGB.txt -o " + (Folder / "whole.dat"))
                .m_Status,
            0);
  Folder.Write("empty.dat", "");
  const std::string Movie = FirstHalf(Folder, "whole.usm", "half.usm");
  const std::string Sound = FirstHalf(Folder, "whole.wav", "half.wav");
  const std::string Package = FirstHalf(Folder, "whole.dat", "package_1_enGB.dat");
  const struct {
    std::string m_Program, m_Arguments;
    std::string m_Said;  // on standard error, once
  } Cases[] = {
      {"moviemake", "info " + Movie, "cut short: it holds 45 frames (1500 ms) of the 3000 ms its header states"},
      {"sndtool", "mcs " + Sound + " " + (Folder / "out.mcs"), "half.wav is cut short"},
      {"sndtool", "ogg " + Sound + " " + (Folder / "out.ogg"), "half.wav is cut short"},
      {"dbpack", "--dump " + Package, "Data misaligned."},
      {"texttable", "list " + (Folder / "empty.dat"), "empty.dat is empty"},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_Program + " " + c.m_Arguments);
    const ToolRun Run = RunTool(c.m_Program, c.m_Arguments);
    EXPECT_EQ(Run.m_Status, 1);
    EXPECT_EQ(Count(Run.m_Err, c.m_Said), 1u) << Run.m_Err;
  }
  // Nothing is written from a damaged input.
  struct stat Info;
  EXPECT_NE(stat((Folder / "out.mcs").c_str(), &Info), 0);
  EXPECT_NE(stat((Folder / "out.ogg").c_str(), &Info), 0);
  // The whole files pass.
  EXPECT_EQ(RunTool("moviemake", "info " + (Folder / "whole.usm")).m_Status, 0);
  EXPECT_EQ(RunTool("sndtool", "mcs " + (Folder / "whole.wav") + " " + (Folder / "out.mcs")).m_Status, 0);
}
