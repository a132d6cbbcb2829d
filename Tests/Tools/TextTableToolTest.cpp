// The texttable tool and its writer: round trip through the engine's reader
// and the sources and layouts the writer refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Support/SampleTextTable.h"
#include "Support/TempFolder.h"
#include "TextTableWriter.h"
#include "ToolRun.h"

namespace {

// Each line holds the string's index, its ID or "-" for none, then its phrases, separated by tabs.
// The accented letters and the euro sign are spelled as UTF-8 bytes.
const char kSampleListing[] =
    "0\ttitle\tQuiz Time\n"
    "1\tanswers\tfirst\tsecond\tthird\n"
    "2\t-\tno id here\n"
    "3\tscore\tTeam %1 scored %0!\n"
    "4\tcaf\xC3\xA9\tcaf\xC3\xA9 \xE2\x82\xAC\n";

// A failed build is recorded as a test failure but does not stop the caller, which still receives
// whatever bytes were written.
std::vector<uint8_t> Build(const std::string& Source) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  EXPECT_TRUE(TextTable_Build(Source, Bytes, Error)) << Error;
  return Bytes;
}

}  // namespace

TEST(TextTableTool, BuildThenListPrintsTheStringsBack) {
  TempFolder Folder;
  Folder.Write("en.tsv", kSampleTextTableSource);
  const ToolRun Built = RunTool("texttable", "build " + (Folder / "en.tsv") + " " + (Folder / "en.dat"));
  EXPECT_EQ(Built.m_Status, 0);
  // A successful build is silent on both streams.
  EXPECT_EQ(Built.m_Out + Built.m_Err, "");
  const ToolRun Listed = RunTool("texttable", "list " + (Folder / "en.dat"));
  EXPECT_EQ(Listed.m_Status, 0);
  EXPECT_EQ(Listed.m_Out, kSampleListing);
  EXPECT_EQ(Listed.m_Err, "") << "a sound table raises nothing";
  // The ID a on the third line repeats the one on the first; the line number in the message is
  // that of the repeat.
  Folder.Write("bad.tsv", "a\tx\nb\ty\na\tz\n");
  const ToolRun Bad = RunTool("texttable", "build " + (Folder / "bad.tsv") + " " + (Folder / "bad.dat"));
  EXPECT_NE(Bad.m_Status, 0);
  EXPECT_NE(Bad.m_Err.find("line 3: duplicate ID"), std::string::npos) << Bad.m_Err;
}

// list reports what the engine's reader reports, and fails only where the
// reader refuses the table.
TEST(TextTableTool, ListPrintsTheReadersAssertions) {
  TempFolder Folder;
  const std::vector<uint8_t> Good = Build(kSampleTextTableSource);
  std::vector<uint8_t> Version0 = Build(std::string("@fileversion 0\n") + kSampleTextTableSource);
  std::vector<uint8_t> NoPhrase = Good;
  // The string table starts at byte 20 with one 32-bit word per string: the phrase count in the
  // top byte, the string's offset in the lower 24 bits. The mask sets the count of string 2 to
  // zero and leaves its offset alone.
  ByteOrder_StoreLE32(NoPhrase.data() + 20 + 4 * 2, ByteOrder_LoadLE32(NoPhrase.data() + 20 + 4 * 2) & 0xFFFFFF);
  std::vector<uint8_t> ByteOne = Good;
  // Byte 1 and byte 0 bring the same header message, but a changed byte 1 still lets the table be
  // listed with status 0, while version 2 in byte 0 makes the reader refuse it.
  ByteOne[1] = 0x01;
  std::vector<uint8_t> Version2 = Good;
  Version2[0] = 2;
  // Thirty bytes end inside the word of string 2, which takes bytes 28 to 31.
  const std::vector<uint8_t> Cut(Good.begin(), Good.begin() + 30);
  struct {
    const char* m_pName;
    // The cases refer to the vectors above without copying them, so those must outlive the table.
    const std::vector<uint8_t>& m_Bytes;
    int m_Status;
    std::string m_Report;  // a line of standard error
  } const Cases[] = {
      {"v0.dat", Version0, 0,
       "texttable: Reminder: Warning - String file contains older 16bit offsets for textual string ID table - "
       "support for this will be removed soon (file: " + (Folder / "v0.dat") + ")\n"},
      {"nophrase.dat", NoPhrase, 0, "texttable: Default: Every string should have at least one phrase - Data broken\n"},
      {"byteone.dat", ByteOne, 0, "texttable: Default: Invalid string table header\n"},
      {"v2.dat", Version2, 1, "texttable: Default: Invalid string table header\n"},
      {"cut.dat", Cut, 1, "is damaged"},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    Folder.WriteBytes(c.m_pName, c.m_Bytes.data(), c.m_Bytes.size());
    const ToolRun Run = RunTool("texttable", "list " + (Folder / c.m_pName));
    EXPECT_EQ(Run.m_Status, c.m_Status) << Run.m_Err;
    // The report is searched for, not compared whole, so further lines on standard error are
    // allowed.
    EXPECT_NE(Run.m_Err.find(c.m_Report), std::string::npos) << Run.m_Err;
    // A table that is reported but accepted must still print its strings; for a refused one the
    // output is not examined.
    if (c.m_Status == 0) {
      EXPECT_NE(Run.m_Out.find("0\ttitle\tQuiz Time\n"), std::string::npos) << Run.m_Out;
    }
  }
  const ToolRun Help = RunTool("texttable", "--help");
  EXPECT_EQ(Help.m_Status, 0);
  EXPECT_NE(Help.m_Out.find("status is 1 when the reader refuses the file"), std::string::npos) << Help.m_Out;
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

