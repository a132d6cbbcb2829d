// The intro as the program plays it on the sample disc: on a copy whose list
// keeps the logo for 5,000 ms, the program's picture of frame 240 is the
// logo fully shown, and a run without a frame limit reaches its main loop
// once the intro has ended and ends on SIGTERM with status 0.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Support/StoredImage.h"
#include "Support/TempFolder.h"
#include "Support/WaitFor.h"
#include "TestPaths.h"

namespace {

class IntroPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(ORBIAN_TEST_BINARY_DIR "/disc", m_Disc, std::filesystem::copy_options::recursive);
    m_Folder.Write("disc/Startup/enGB.txt",
                   "2\nStartup/strap_reminder_enGB,1500,4259856,000000ff,000000ff,0\n"
                   "Startup/logo,5000,4259856,000000ff,000000ff,0\n");
    m_Folder.MakeFolder("save");
    m_Folder.MakeFolder("out");
  }
  std::string Command(const std::string& Options, const std::string& Log) const {
    return std::string("'") + ORBIAN_TEST_PROGRAM + "' --headless " + Options + " --disc '" + m_Disc + "' --save '" +
           (m_Folder / "save") + "' --out '" + (m_Folder / "out") + "' >'" + Log + "' 2>&1";
  }

  TempFolder m_Folder{"intro"};
  std::string m_Disc = m_Folder / "disc";
};

TEST_F(IntroPicture, FrameTwoHundredFortyShowsTheLogo) {
  const std::string Shot = m_Folder / "intro.png";
  const std::string Log = m_Folder / "log.txt";
  ASSERT_EQ(std::system(Command("--frames 240 --draw-from 230 --screenshot '" + Shot + "'", Log).c_str()), 0)
      << ReadHostFile(Log);
  EXPECT_EQ(ReadHostFile(Log).find("fired at line"), std::string::npos) << ReadHostFile(Log);
  std::vector<uint8_t> Rgba;
  uint32_t Width = 0, Height = 0;
  ASSERT_TRUE(StoredImage_ReadPNG(Shot, Rgba, Width, Height));
  // Both builds draw the same picture.
  const std::string Stored = ORBIAN_TEST_SOURCE_DIR "/Tests/Data/SampleDisc/intro_logo.png";
  EXPECT_EQ(StoredImage_Compare(Rgba, Width, Height, Stored, {}, m_Folder.Path()), "");
}

TEST_F(IntroPicture, TheMainLoopStartsOnceTheIntroHasEndedAndSigtermEndsIt) {
  const std::string Log = m_Folder / "log.txt";
  const pid_t Pid = fork();
  ASSERT_GE(Pid, 0);
  if (Pid == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + Command("", Log)).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const bool bStarted = WaitFor([&] { return ReadHostFile(Log).find("-- Start Main Loop --") != std::string::npos; },
                                std::chrono::seconds(100));
  kill(Pid, SIGTERM);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  ASSERT_TRUE(bStarted) << ReadHostFile(Log);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << ReadHostFile(Log);
  const std::string Text = ReadHostFile(Log);
#if !ORBIAN_RELEASE_BUILD
  // The logo's load is named before the main loop starts.
  EXPECT_LT(Text.find("Startup/logo"), Text.find("-- Start Main Loop --")) << Text;
#endif
  EXPECT_EQ(Text.find("fired at line"), std::string::npos) << Text;
}

}  // namespace
