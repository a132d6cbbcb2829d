// The texttable tool and its writer: round trip through the engine's reader
// and the sources and layouts the writer refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Support/SampleTextTable.h"
#include "Support/RunTool.h"
#include "Support/TempFolder.h"
#include "TextTableWriter.h"

namespace {
std::string RunTool(const std::string& Arguments) { return ::RunTool("texttable", Arguments); }

}  // namespace

TEST(TextTableTool, BuildThenListPrintsTheStringsBack) {
  TempFolder Folder;
  Folder.Write("en.tsv", kSampleTextTableSource);
  ASSERT_EQ(RunTool("build " + (Folder / "en.tsv") + " " + (Folder / "en.dat")), "");
  EXPECT_EQ(RunTool("list " + (Folder / "en.dat")),
            "0\ttitle\tQuiz Time\n"
            "1\tanswers\tfirst\tsecond\tthird\n"
            "2\t-\tno id here\n"
            "3\tscore\tTeam %1 scored %0!\n"
            "4\tcaf\xC3\xA9\tcaf\xC3\xA9 \xE2\x82\xAC\n");
  Folder.Write("bad.tsv", "a\tx\nb\ty\na\tz\n");
  EXPECT_NE(RunTool("build " + (Folder / "bad.tsv") + " " + (Folder / "bad.dat")).find("line 3: duplicate ID"),
            std::string::npos);
}

TEST(TextTableWriter, RefusesWhatTheLayoutCannotHold) {
  struct {
    std::string source;
    const char* error;
  } const cases[] = {
      {"a\tx\nb\ty\na\tz\n", "line 3: duplicate ID 'a' (first on line 1)"},
      {"a\tx\nlonely\n", "line 2: a string without a phrase"},
      {"a\t" + std::string(255, '\t') + "\n", "line 1: more than 255 phrases"},
      {"a\t" + std::string(70000, 'x') + "\ty\n", "line 1: a phrase lies beyond the 16-bit phrase offsets"},
      {"@fileversion 0\n" + std::string(70000, 'a') + "\tx\nb\ty\n",
       "line 3: the ID text lies beyond the 16-bit ID text offsets of file version 0"},
      {"a\t\xF0\x9F\x98\x80\n", "line 1: a character above U+FFFF, which the engine's text cannot hold"},
      {"a\t\xC3\n", "line 1: malformed UTF-8"},
      {"@version x\n", "line 1: unknown setting '@version x'"},
      {"\tx\n", "line 1: an empty ID (write - for none)"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> Bytes;
    std::string Error;
    EXPECT_FALSE(TextTable_Build(c.source, Bytes, Error));
    EXPECT_EQ(Error, c.error);
  }
  // 24-bit string offsets: strings of 64 KiB each reach them after 256.
  std::string Big;
  for (int i = 0; i < 260; ++i) Big += "-\t" + std::string(65535, 'a' + i % 26) + "\n";
  std::vector<uint8_t> Bytes;
  std::string Error;
  EXPECT_FALSE(TextTable_Build(Big, Bytes, Error));
  EXPECT_EQ(Error, "line 257: the string lies beyond the 24-bit string offsets");
}

