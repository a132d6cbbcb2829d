// dbpack: a package written from its source, dumped as source and written
// again gives the same bytes; the content check refuses a bad question and
// passes the sample disc.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DBPackFormat.h"
#include "Support/TempFolder.h"
#include "ToolRun.h"
#include "TestPaths.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(DBPackTool, WritesDumpsAndWritesTheSameBytes) {
  const std::string Dir = ORBIAN_TEST_BINARY_DIR "/dbpack-test";
  const std::string Tool = ORBIAN_TEST_TOOLS_DIR "/dbpack";
  ASSERT_EQ(std::system(("mkdir -p " + Dir).c_str()), 0);
  const std::string Source = ORBIAN_TEST_SOURCE_DIR "/Data/DB/package_1_enGB.txt";
  ASSERT_EQ(std::system((Tool + " " + Source + " " + Dir).c_str()), 0);
  const std::vector<uint8_t> First = ReadFile(Dir + "/DB/package_1_enGB.dat");
  ASSERT_GT(First.size(), 100u);
  ASSERT_EQ(std::system((Tool + " --dump " + Dir + "/DB/package_1_enGB.dat > " + Dir + "/dump.txt").c_str()), 0);
  ASSERT_EQ(std::system((Tool + " " + Dir + "/dump.txt -o " + Dir + "/again.dat").c_str()), 0);
  EXPECT_EQ(ReadFile(Dir + "/again.dat"), First);
  // A source with mistakes is refused.
  std::ofstream(Dir + "/bad.txt") << "series { series_id \"unterminated }\n";
  EXPECT_NE(std::system((Tool + " " + Dir + "/bad.txt -o " + Dir + "/bad.dat 2>/dev/null").c_str()), 0);
}

TEST(DBPackTool, TheCheckRefusesABadQuestionAndPassesTheSampleDisc) {
  const std::string Dir = ORBIAN_TEST_BINARY_DIR "/dbpack-check-test";
  const std::string Tool = ORBIAN_TEST_TOOLS_DIR "/dbpack";
  const std::string Disc = ORBIAN_TEST_BINARY_DIR "/disc";
  ASSERT_EQ(std::system(("mkdir -p " + Dir).c_str()), 0);
  EXPECT_EQ(std::system((Tool + " --check " + Disc + "/DB/package_1_enGB.dat --disc " + Disc).c_str()), 0);
  std::ofstream(Dir + "/bad.txt")
      << "package 1\nlanguage enGB\nseries { series_id 1 question_ids [7] }\nepisode { episode_id 100 series_id 1 }\n"
         "question { question_id 7 question_string_id \"Which animal is this clue about: Sloth?\" question_type 0 "
         "episode_id 100\n  answer { string_id \"Sloth\" correct 1 } answer { string_id \"Lion\" order 1 }\n"
         "  answer { string_id \"Zebra\" order 2 } answer { string_id \"Toucan\" order 3 } }\n";
  ASSERT_EQ(std::system((Tool + " " + Dir + "/bad.txt -o " + Dir + "/package_1_enGB.dat").c_str()), 0);
  EXPECT_NE(std::system((Tool + " --check " + Dir + "/package_1_enGB.dat 2> " + Dir + "/check.txt").c_str()), 0);
  std::ifstream In(Dir + "/check.txt");
  const std::string Report((std::istreambuf_iterator<char>(In)), {});
  EXPECT_NE(Report.find("question 7: the question names its answer 0 \"Sloth\""), std::string::npos) << Report;
}

// Raw values, odd floats, texts that share bytes and words after the end
// come back as they were written.
TEST(DBPackTool, RawValuesRoundTrip) {
  const char* const Sources[] = {
      "",
      "series { reserved [1 2 3] series_id -5 puzzle.count -7 question_ids.count -4 marker 0x12345678 }\n"
      "picture.reserved [4 5 6]\npicture.marker 0\nstat.count -1\n",
      "picture { picture_id 1 asset_file_name.length -3 aspect { x bits:0x7FC00001 y -0.0 width 1e-40 height 3.5 } }\n"
      "video { video_id 2 name \"a\\x01\\\"b\\\\\" }\nappend [1 2 0xE0FE0FE0]\n",
      "strings.raw \"ab\\x00cd\\x00\"\nstring { id 3 offset 0 }\nstring { id 1 offset 1 }\nstring { id 9 offset 99 }\n",
      "string 4 \"x\"\nquestion { question_string_id \"inline\" answer { string_id \"also inline\" } }\n",
  };
  for (const char* pSource : Sources) {
    std::vector<uint8_t> Bytes, Again;
    std::string Error, Dump;
    ASSERT_TRUE(DBPack_WriteText(pSource, Bytes, Error)) << Error << "\n" << pSource;
    ASSERT_TRUE(DBPack_Dump(Bytes.data(), Bytes.size(), 3, "fr", Dump, Error)) << Error << "\n" << pSource;
    ASSERT_TRUE(DBPack_WriteText(Dump, Again, Error)) << Error << "\n" << Dump;
    EXPECT_EQ(Again, Bytes) << Dump;
    DBPackSource Parsed;
    ASSERT_TRUE(DBPack_Parse(Dump, Parsed, Error));
    EXPECT_EQ(Parsed.m_Package, 3);
    EXPECT_EQ(Parsed.m_Language, "fr");
  }
  // Inline texts are numbered after the highest explicit id, in order.
  std::vector<uint8_t> Bytes;
  std::string Error, Dump;
  ASSERT_TRUE(DBPack_WriteText("string 4 \"x\"\nstat { name_string_id \"b\" }\nstat { name_string_id \"c\" }\n",
                               Bytes, Error));
  ASSERT_TRUE(DBPack_Dump(Bytes.data(), Bytes.size(), 1, "en", Dump, Error));
  EXPECT_NE(Dump.find("string 5 \"b\"\nstring 6 \"c\""), std::string::npos) << Dump;
  // A package cut short cannot be dumped.
  Bytes.pop_back();
  EXPECT_FALSE(DBPack_Dump(Bytes.data(), Bytes.size(), 1, "en", Dump, Error));
}

// --dump loads the package with the game's own reader first and prints its
// reports; the status says whether the reader refused the package.
TEST(DBPackTool, TheDumpReportsWhatTheGamesReaderReports) {
  TempFolder Folder("orbian-dbpack");
  auto Write = [&](const std::string& Name, const std::string& Source, size_t Cut) {
    std::vector<uint8_t> Bytes;
    std::string Error;
    EXPECT_TRUE(DBPack_WriteText(Source, Bytes, Error)) << Error;
    Bytes.resize(Bytes.size() - Cut);
    Folder.WriteBytes(Name, Bytes.data(), Bytes.size());
    return Folder / Name;
  };
  // Ids out of order and a text past the end: reported, and the package loads.
  const std::string Unsorted =
      Write("unsorted.dat",
            "strings.raw \"ab\\x00cd\\x00\"\nstring { id 3 offset 0 }\nstring { id 1 offset 1 }\n"
            "string { id 9 offset 99 }\n",
            0);
  ToolRun Run = RunTool("dbpack", "--dump " + Unsorted);
  EXPECT_EQ(Run.m_Status, 0) << Run.m_Err;
  EXPECT_NE(Run.m_Err.find("dbpack: Error: String IDs are not sorted!\n"), std::string::npos) << Run.m_Err;
  EXPECT_NE(Run.m_Err.find("dbpack: Default: Text 9 lies outside the text table\n"), std::string::npos) << Run.m_Err;
  EXPECT_NE(Run.m_Out.find("  id 9\n  offset 99\n"), std::string::npos) << Run.m_Out;

  // A section closed by another word than the marker: reported, and the
  // reader goes on.
  Run = RunTool("dbpack", "--dump " + Write("marker.dat", "picture.marker 0\n", 0));
  EXPECT_EQ(Run.m_Status, 0);
  EXPECT_NE(Run.m_Err.find("dbpack: Default: Data misaligned.\n"), std::string::npos) << Run.m_Err;

  // Cut short: refused, and not a package that can be printed.
  Run = RunTool("dbpack", "--dump " + Write("cut.dat", "string 4 \"x\"\n", 3));
  EXPECT_EQ(Run.m_Status, 1);
  EXPECT_NE(Run.m_Err.find("dbpack: Default: Data misaligned.\n"), std::string::npos) << Run.m_Err;

  const ToolRun Help = RunTool("dbpack", "--help");
  EXPECT_EQ(Help.m_Status, 0);
  EXPECT_NE(Help.m_Out.find("status is 1 when the reader refuses the file"), std::string::npos) << Help.m_Out;
}

}  // namespace
