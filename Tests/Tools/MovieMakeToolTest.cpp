// moviemake: the sample disc's intro movie as the kit reads it, a frame
// written as PNG equal to the frame the movie holds, and the descriptions it
// refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MovieMake.h"
#include "Support/StoredImage.h"
#include "Support/TempFolder.h"
#include "ToolRun.h"
#include "TestPaths.h"

namespace {

// The tests run the moviemake program on descriptions and compare its output with what the
// MovieMake library gives in this process. The intro description is the common input: one test
// encodes it and reads the movie's properties back, another parses it here and checks exported
// frames pixel by pixel. The refusal test writes small broken descriptions and looks at the exit
// status and message.
const std::string INTRO = std::string(ORBIAN_TEST_SOURCE_DIR) + "/Data/Disc/Movies/intro.movie";

std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(MovieMake, TheIntroMovieReadsAsDescribed) {
  TempFolder Folder("orbian-moviemake");
  const std::string Movie = Folder / "intro.usm";
  const ToolRun Write = RunTool("moviemake", INTRO + " " + Movie);
  ASSERT_EQ(Write.m_Status, 0) << Write.m_Err;
  const ToolRun Info = RunTool("moviemake", "info " + Movie);
  ASSERT_EQ(Info.m_Status, 0) << Info.m_Err;
  // The whole output is compared, so a new or reworded line in "info" fails here. The length
  // follows from the rest: 90 frames at 30 a second are 3000 ms.
  EXPECT_EQ(Info.m_Out,
            "size 256 x 144\nframes 90\nrate 30/1\nlength 3000 ms\naudio 1 channels at 32000 Hz\n");
}

TEST(MovieMake, AFrameWrittenAsPngIsTheDescribedFrame) {
  TempFolder Folder("orbian-moviemake");
  MovieMake_Desc Desc;
  std::string Error;
  ASSERT_TRUE(MovieMake_Parse(ReadText(INTRO), Desc, Error)) << Error;
  // The first, a middle and the last of the 90 frames, which count from 0.
  for (uint32_t Frame : {0u, 45u, 89u}) {
    const std::string Png = Folder / ("f" + std::to_string(Frame) + ".png");
    const ToolRun Run = RunTool("moviemake", "frame " + INTRO + " " + std::to_string(Frame) + " " + Png);
    ASSERT_EQ(Run.m_Status, 0) << Run.m_Err;
    std::vector<uint8_t> Rgba;
    uint32_t W = 0, H = 0;
    ASSERT_TRUE(StoredImage_ReadPNG(Png, Rgba, W, H));
    ASSERT_EQ(W, 256u);
    ASSERT_EQ(H, 144u);
    const std::vector<uint32_t> Argb = MovieMake_DrawFrame(Desc, Frame);
    size_t Differing = 0;
    for (size_t i = 0; i < Argb.size(); ++i) {
      // The library packs a pixel as 0xAARRGGBB while the PNG gives bytes in the order R, G, B, A.
      // The PNG must be opaque whatever alpha the drawn pixel has.
      const uint32_t Want = Argb[i];
      const uint8_t* p = &Rgba[i * 4];
      if (p[0] != uint8_t(Want >> 16) || p[1] != uint8_t(Want >> 8) || p[2] != uint8_t(Want) || p[3] != 0xFF)
        ++Differing;
    }
    EXPECT_EQ(Differing, 0u) << "frame " << Frame;
  }
  // The bar along the bottom grows with the frame number.
  const std::vector<uint32_t> First = MovieMake_DrawFrame(Desc, 0), Last = MovieMake_DrawFrame(Desc, 89);
  // The index is row * 256 + column: row 140 of 144 lies in the bar, row 70 above it.
  EXPECT_NE(First[140 * 256 + 100], Last[140 * 256 + 100]);
  EXPECT_EQ(First[70 * 256 + 10], Last[70 * 256 + 10]) << "the picture above the bar stays";
}

TEST(MovieMake, RefusedDescriptionsAndArguments) {
  TempFolder Folder("orbian-moviemake");
  // Lines count from 1. What shows only once the whole text is read, such as a missing "frames",
  // is reported by its message and not by a line.
  const struct {
    const char* m_pDesc;
    const char* m_pMessage;
  } Cases[] = {
      {"frames 3\nsize 8 8\n", "line 1"},
      {"size 0 8\nframes 3\n", "line 1"},
      {"size 1025 16\nframes 3\n", "line 1"},
      {"size 8 8\nframes 0\n", "line 2"},
      {"size 8 8\nrate 30\n", "frames N is required"},
      {"size 8 8\nframes 3\ntone 1 0.5 440\n", "tones need a sound line"},
      {"size 8 8\nframes 3\nsound 7 32000\n", "line 3"},
      {"size 8 8\nframes 3\nsound 1 4000\n", "line 3"},
      {"size 8 8\nframes 3\nrate 241\n", "line 3"},
      {"size 8 8\nframes 3\nvideo packed\n", "line 3"},
  };
  for (const auto& c : Cases) {
    const std::string Desc = Folder / "bad.movie";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(Desc, std::ios::binary) << c.m_pDesc;
    const ToolRun Run = RunTool("moviemake", Desc + " " + (Folder / "bad.usm"));
    EXPECT_EQ(Run.m_Status, 1) << c.m_pDesc;
    EXPECT_NE(Run.m_Err.find(c.m_pMessage), std::string::npos) << c.m_pDesc << Run.m_Err;
  }
  EXPECT_EQ(RunTool("moviemake", "info " + (Folder / "missing.usm")).m_Status, 1);
  EXPECT_EQ(RunTool("moviemake", "frame " + INTRO + " 90 " + (Folder / "f.png")).m_Status, 1) << "past the last frame";
  // Status 2 is for wrong usage, here no arguments, and 1 for input that is refused.
  EXPECT_EQ(RunTool("moviemake", "").m_Status, 2);
}
