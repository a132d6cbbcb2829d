// Text tables: the writer and the engine's reader, look-ups, formatting,
// language abbreviations and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ByteOrder.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"
#include "Support/SampleTextTable.h"
#include "TextTableWriter.h"

namespace {

std::vector<uint8_t> Build(const std::string& Source) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
  // After a failed build the caller still gets whatever bytes were written.
  EXPECT_TRUE(TextTable_Build(Source, Bytes, Error)) << Error;
  return Bytes;
}

// A table loaded from source text.
class TextTable : public ::testing::Test {
 protected:
  // The name given here appears in the reader's reports, and the tests of damaged and older files
  // look for it there.
  bool Load(const std::vector<uint8_t>& Bytes) {
    return m_Text.GetStringTable().LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), "test.dat");
  }
  // The built bytes are a temporary that is gone when this statement ends, so the later look-ups
  // depend on the table having its own copy. A failed ASSERT leaves only this helper, and the
  // calling test goes on.
  void LoadSource(const std::string& Source) { ASSERT_TRUE(Load(Build(Source))); }
  tQFText m_Text{0, 0};
};

}  // namespace

TEST_F(TextTable, LookupsByIDAndNumber) {
  AssertRecorder Asserts;
  LoadSource(kSampleTextTableSource);
  EXPECT_EQ(m_Text.GetStringTable().m_Version, 7u);
  EXPECT_STREQ(m_Text.MessageLookUp("title"), "Quiz Time");
  EXPECT_STREQ(m_Text.MessageLookUp(1), "first");
  EXPECT_STREQ(m_Text.MessageLookUp("answers"), "first");
  const char* pEngineID = "caf\xE9\x41";
  // On two char pointers EXPECT_EQ compares addresses, so the very pointer passed in must come
  // back. The ID is stored in UTF-8, as the next look-up shows, and its engine encoding therefore
  // does not match.
  EXPECT_EQ(m_Text.MessageLookUp(pEngineID), pEngineID) << "IDs are compared as the bytes written";
  EXPECT_STREQ(m_Text.MessageLookUp("caf\xC3\xA9"), "caf\xE9\x41 \xAC\x81\x81") << "phrases in the engine encoding";
  const char* pUnknown = "no_such_id";
  EXPECT_EQ(m_Text.MessageLookUp(pUnknown), pUnknown) << "an unknown ID is shown as itself";
  EXPECT_EQ(m_Text.GetStringID("score"), 3);
  EXPECT_EQ(m_Text.GetStringID("zzz"), -1);
  // Unknown IDs are a normal case and make no report. The calls from here on are misuse, and the
  // development build reports them.
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();

  EXPECT_STREQ(m_Text.MessageLookUp(nullptr), "NULL POINTER in tQFText::MessageLookUp");
  EXPECT_STREQ(m_Text.MessageLookUp(99), "");
  // String 1 has three phrases, numbered 0 to 2, so 3 is the first index out of range.
  EXPECT_STREQ(m_Text.GetStringTable().MessageLookup(1, 3), "");
  EXPECT_STREQ(m_Text.GetStringTable().MessageLookup(-1, 0), "");
  EXPECT_STREQ(m_Text.GetStringTable().MessageLookup(1, -1), "");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains(
      "tQFText::MessageLookUp Called with NULL MessageID\nDont just ignore this message either !"));
  EXPECT_TRUE(Asserts.Contains("Invalid string ID: 99"));
  EXPECT_TRUE(Asserts.Contains("Invalid phrase index: 3 (string 1 has only 3 phrases)"));
  EXPECT_TRUE(Asserts.Contains("Negative string index"));
  EXPECT_TRUE(Asserts.Contains("Negative phrase index"));
#endif
}

TEST_F(TextTable, PhrasesSitWhereTheirOffsetsSay) {
  LoadSource(kSampleTextTableSource);
  const tQFText_StringTable& Table = m_Text.GetStringTable();
  const uint8_t* d = Table.m_pData;
  // Each string has one 32-bit word: the top byte is its number of phrases and the low 24 bits are
  // the offset of its block, counted from the end of these words.
  const uint32_t Word = ByteOrder_LoadLE32(d + 4);  // string 1
  ASSERT_EQ(Word >> 24, 3u);
  const uint8_t* pBlock = d + 4 * Table.m_StringCount + (Word & 0xFFFFFF);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pBlock) & 1, 0u);
  // The block begins with a 16-bit offset for each phrase after the first, counted from the
  // block's start. With three phrases there are two offsets, at 0 and 2, so phrase 2 is found
  // through the one at 2 and phrase 0 begins at 4.
  const uint32_t Second = ByteOrder_LoadLE16(pBlock + 2);
  EXPECT_EQ(Table.MessageLookup(1, 2), reinterpret_cast<const char*>(pBlock + Second));
  EXPECT_EQ(Table.MessageLookup(1, 0), reinterpret_cast<const char*>(pBlock + 4)) << "right after the offsets";
  EXPECT_STREQ(Table.MessageLookup(1, 2), "third");
}

TEST_F(TextTable, Formatting) {
  LoadSource(
      "score\tTeam %1 scored %0!\n"
      "pct\t100%% sure\n"
      "all\t%0 $1 &2 $$ && \\\\ \\n\\t\\q end\n"
      "misfit\t$0 %1 &1 %7 %x 5%\n"
      "tail\tends with \\\n"
      "hex\t&0 &1\n");
  // The digit selects the argument by position, so %1 takes the second one although it comes first
  // in the text.
  EXPECT_STREQ(m_Text.MessageToString("score", 3, 10), "Team 10 scored 3!");
  EXPECT_STREQ(m_Text.MessageToString("pct"), "100% sure");
  // The & form prints a number in hexadecimal, 255 as ff. Doubled signs give one sign, \n and \t
  // become control characters, and the unknown \q leaves nothing behind.
  EXPECT_STREQ(m_Text.MessageToString("all", -4, "txt", 255u), "-4 txt ff $ & \\ \n\t end");
  EXPECT_STREQ(m_Text.MessageToString("misfit", 12, "word"), "12 word word %7 %x 5%")
      << "each argument prints in its own kind; a missing one stays as written";
  EXPECT_STREQ(m_Text.MessageToString("tail"), "ends with \\");
  // The width follows the argument's type: the int -1 gives eight digits, and the 64-bit value
  // keeps its digits above the low 32 bits.
  EXPECT_STREQ(m_Text.MessageToString("hex", -1, 0x123456789ull), "ffffffff 123456789");
  EXPECT_STREQ(m_Text.MessageToString("unknown %0 id", 5), "unknown 5 id") << "an unknown ID formats itself";
  // 4000000000 does not fit a signed 32-bit integer, so this fails if unsigned arguments are
  // printed as signed. A null argument prints as (null).
  EXPECT_STREQ(m_Text.MessageToString("score", 4000000000u, nullptr), "Team (null) scored 4000000000!");
}

TEST_F(TextTable, LongResultsAreCutBetweenCharacters) {
  // 1,000 two-byte characters in the text, repeated three times: the cut at
  // 2,047 bytes falls inside a character, which is dropped whole.
  std::string e1000;
  for (int i = 0; i < 1000; ++i) e1000 += "\xC3\xA9";
  LoadSource("long\t$0$0$0\n");
  std::string Engine;
  for (int i = 0; i < 1000; ++i) Engine += "\xE9\x41";
  // Three times 2000 bytes are asked for. 2047 is odd and each character takes two bytes, so 1023
  // whole characters, 2046 bytes, remain.
  const char* pResult = m_Text.MessageToString("long", Engine.c_str());
  EXPECT_EQ(std::strlen(pResult), 2046u);
  EXPECT_EQ(std::string(pResult), (Engine + Engine).substr(0, 2046));

  LoadSource("ascii\t$0$0$0\n");
  const std::string Thousand(1000, 'x');
  // With one-byte characters no character is split, and all 2047 bytes are used.
  EXPECT_EQ(std::strlen(m_Text.MessageToString("ascii", Thousand.c_str())), 2047u);
}

TEST_F(TextTable, EachThreadFormatsIntoItsOwnBuffer) {
  LoadSource("n\tvalue %0\n");
  const char* pMain = m_Text.MessageToString("n", 1);
  std::string Other;
  // The result is copied into a string while the thread still runs, because its buffer belongs to
  // that thread. The main thread's pointer is read only after the join, and would show "value 2"
  // if the buffer were shared.
  std::thread t([&] { Other = m_Text.MessageToString("n", 2); });
  t.join();
  EXPECT_STREQ(pMain, "value 1");
  EXPECT_EQ(Other, "value 2");
}

TEST_F(TextTable, OlderFileVersionLoadsWithItsWarning) {
  AssertRecorder Asserts;
  // The directive in front of the source makes the writer produce the older layout, whose ID table
  // has 16-bit offsets. The same look-ups must then work as with the newer one.
  std::vector<uint8_t> Bytes = Build(std::string("@fileversion 0\n") + kSampleTextTableSource);
  ASSERT_TRUE(Load(Bytes));
  EXPECT_EQ(m_Text.GetStringTable().m_FileVersion, 0);
  EXPECT_STREQ(m_Text.MessageLookUp("score"), "Team %1 scored %0!");
  EXPECT_STREQ(m_Text.MessageLookUp("answers"), "first");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains(
      "0;Warning - String file contains older 16bit offsets for textual string ID table - support for this will "
      "be removed soon (file: test.dat)"))
      << Asserts.Describe();
#endif
}

TEST_F(TextTable, DamagedFilesFailTheLoad) {
  const std::vector<uint8_t> Good = Build(kSampleTextTableSource);
  // Each case overwrites one little-endian 32-bit word, at byte "at", of a good file. The header
  // takes 20 bytes and the string words follow it, so 20 + 4 is the word of string 1, here sent to
  // offset 0xFFFFFF.
  struct {
    const char* what;
    size_t at;
    uint32_t value;
    const char* report;
  } const cases[] = {
      {"string offset past the file", 20 + 4, (1u << 24) | 0xFFFFFF, "String table 'test.dat' is damaged"},
      {"too many strings", 8, 0x10000000, "the string offsets run past the file"},
      {"ID table past the file", 12, 0x00FFFFF0, "the ID table runs past the file"},
      {"file version 2", 0, 2, "Invalid string table header"},
      {"file version 2, byte 1 not zero", 0, 0x0102, "Invalid string table header"},
  };
  for (const auto& c : cases) {
    AssertRecorder Asserts;
    std::vector<uint8_t> Bytes = Good;
    ByteOrder_StoreLE32(Bytes.data() + c.at, c.value);
    // The word at 0 holds the file version in byte 0 and the number of IDs in bytes 2 and 3. With
    // the count put back, only the version and byte 1 differ from the good file.
    if (c.at == 0) Bytes[2] = Good[2], Bytes[3] = Good[3];  // keep the ID count
    EXPECT_FALSE(Load(Bytes)) << c.what;
    EXPECT_FALSE(m_Text.GetStringTable().IsLoaded()) << c.what;
    // After a failed load the table is empty, so an ID comes back as itself. The std::string makes
    // this a comparison of text and not of addresses.
    EXPECT_EQ(m_Text.MessageLookUp("title"), std::string("title"));
#if !ORBIAN_RELEASE_BUILD
    EXPECT_EQ(Asserts.CountContaining(c.report), 1) << c.what << "\n" << Asserts.Describe();
#endif
  }
  // Cut anywhere, the file never loads half-read.
  for (size_t n = 0; n < Good.size(); ++n) {
    AssertRecorder Asserts;
    std::vector<uint8_t> Cut(Good.begin(), Good.begin() + n);
    if (n > 0) {
      EXPECT_FALSE(Load(Cut)) << n;
    }
  }
}

// Byte 1 of the header carries nothing the reader needs: the file version
// alone gives the ID table's layout.
TEST_F(TextTable, AHeaderByteOneOtherThanZeroIsReportedAndTheTableLoads) {
  for (const uint8_t FileVersion : {0, 1}) {
    SCOPED_TRACE(FileVersion);
    AssertRecorder Asserts;
    std::vector<uint8_t> Bytes = Build("@fileversion " + std::to_string(FileVersion) + "\n" + kSampleTextTableSource);
    // Only byte 1 changes, and the version in byte 0 stays valid. That is why this loads, while
    // 0x0102 in the test of damaged files, with version 2 in byte 0, does not.
    Bytes[1] = 0x01;
    ASSERT_TRUE(Load(Bytes)) << Asserts.Describe();
    EXPECT_EQ(m_Text.GetStringTable().m_FileVersion, FileVersion);
    EXPECT_STREQ(m_Text.MessageLookUp("score"), "Team %1 scored %0!");
    EXPECT_STREQ(m_Text.GetStringTable().MessageLookup(1, 2), "third");
    EXPECT_EQ(m_Text.GetStringID("title"), 0);
#if !ORBIAN_RELEASE_BUILD
    EXPECT_EQ(Asserts.CountContaining("Invalid string table header"), 1) << Asserts.Describe();
    // Version 0 adds its own warning; nothing else is reported.
    EXPECT_EQ(Asserts.Count(), FileVersion == 0 ? 2 : 1) << Asserts.Describe();
#endif
  }
}

TEST_F(TextTable, BrokenDataKeepsLoading) {
  AssertRecorder Asserts;
  std::vector<uint8_t> Bytes = Build("a\tx\nb\ty\n");
  // Byte 20 is the first word after the header. Zero there means no phrases, so "a" is still found
  // by its ID but gives an empty text, and "b" is not affected.
  ByteOrder_StoreLE32(Bytes.data() + 20, 0);  // string 0 without a phrase
  ASSERT_TRUE(Load(Bytes)) << Asserts.Describe();
  EXPECT_STREQ(m_Text.MessageLookUp("a"), "");
  EXPECT_STREQ(m_Text.MessageLookUp("b"), "y");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("Every string should have at least one phrase - Data broken")) << Asserts.Describe();
#endif

  // One string of two phrases whose block starts at an odd offset.
  const uint8_t Odd[] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
                         1, 0, 0, 2,                                                // 2 phrases at +1
                         0, 4, 0, 'p', 0, 'q', 0};
  Asserts.Clear();
  ASSERT_TRUE(Load(std::vector<uint8_t>(Odd, Odd + sizeof(Odd))));
  // The word gives two phrases at offset 1, so the block starts at byte 25 of the file. Its first
  // two bytes hold 4, the offset of "q" from the block's start, and "p" follows them at 2. The odd
  // address is reported, yet both phrases must be read correctly.
  EXPECT_STREQ(m_Text.MessageLookUp(0), "p");
  EXPECT_STREQ(m_Text.GetStringTable().MessageLookup(0, 1), "q");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("Pointer to phrase mini-offset table is not 16-bit aligned")) << Asserts.Describe();
#endif
}

TEST_F(TextTable, EmptyIDTableFindsNothing) {
  AssertRecorder Asserts;
  std::vector<uint8_t> Bytes = Build("a\tx\n");
  // Bytes 2 and 3 are the number of IDs. The table's offset stays in the header, which makes this
  // a table that is present but empty, unlike the file without one further down.
  Bytes[2] = Bytes[3] = 0;  // no entries, but an ID table offset
  ASSERT_TRUE(Load(Bytes));
  EXPECT_EQ(m_Text.GetStringID("a"), -1);
  EXPECT_STREQ(m_Text.MessageLookUp("a"), "a");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("FE textual-lookup table present but contains no strings"));
#endif
  Asserts.Clear();
  ASSERT_TRUE(Load(Build("-\tx\n")));  // no ID table at all
  EXPECT_STREQ(m_Text.MessageLookUp("a"), "a");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("No ID text available in the loaded string table"));
#endif
}

TEST(TextTableLanguage, Abbreviations) {
  AssertRecorder Asserts;
  // This test has no fixture to restore the system record, so it keeps a copy and puts it back at
  // the end. The checks between are EXPECTs, which do not leave the test early.
  const tMSSystem Saved = g_MSSystem;
  // A locality is added only for pairs that are known: French with Canada gives frCA, but German
  // with Canada just de. A language out of range gives en, and an unknown locality such as 7 is
  // dropped.
  struct {
    int32_t language;
    int32_t locality;
    const char* abbreviation;
  } const cases[] = {
      {QFSYS_FRENCH, QFSYS_CA, "frCA"},   {QFSYS_GERMAN, QFSYS_CA, "de"},   {QFSYS_ENGLISH, QFSYS_DEFAULTLOCALITY, "en"},
      {QFSYS_ENGLISH, QFSYS_GB, "enGB"},  {QFSYS_SPANISH, QFSYS_US, "esUS"}, {QFSYS_SPANISH, QFSYS_GB, "es"},
      {QFSYS_PORTUGUESE, QFSYS_DEFAULTLOCALITY, "pt"}, {11, QFSYS_GB, "en"}, {-2, QFSYS_DEFAULTLOCALITY, "en"},
      {QFSYS_DUTCH, 7, "nl"},
  };
  for (const auto& c : cases) {
    QFSys_SetLocality(static_cast<tQFSysLocality>(c.locality));
    EXPECT_STREQ(tQFText::GetLanguageAbbreviation(c.language), c.abbreviation) << c.language << "/" << c.locality;
  }
  QFSys_SetLanguage(QFSYS_ITALIAN);
  QFSys_SetLocality(QFSYS_DEFAULTLOCALITY);
  EXPECT_STREQ(tQFText::GetLanguageAbbreviation(), "it") << "-1 is the current language";
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("9^;Language out of range (11)"));
  EXPECT_TRUE(Asserts.Contains("9^;Locality out of range (7)"));
#endif
  g_MSSystem = Saved;
}

class TextTableDisc : public FileLayerTest {};

TEST_F(TextTableDisc, ReadThroughTheFileChain) {
  const std::vector<uint8_t> Bytes = Build(kSampleTextTableSource);
  m_Disc.WriteBytes("text/frontend/en.dat", Bytes.data(), Bytes.size());
  // The same good bytes under another extension, so only the name can be the reason why this file
  // is not read.
  m_Disc.WriteBytes("text/frontend/en.txt", Bytes.data(), Bytes.size());
  RefreshDisc();
  tQFText Front("text/frontend/en.dat");
  EXPECT_STREQ(Front.MessageLookUp("title"), "Quiz Time");
  Front.ReleaseMessages();
  EXPECT_FALSE(Front.GetStringTable().IsLoaded());

  tQFText Plain("text/frontend/en.txt");
  EXPECT_FALSE(Plain.GetStringTable().IsLoaded()) << "only .dat names are read";
  // A missing file leaves a usable object with no table loaded, and the development build reports
  // the name it could not open.
  tQFText Missing("text/frontend/xx.dat");
  EXPECT_FALSE(Missing.GetStringTable().IsLoaded());
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Couldn't open file 'text/frontend/xx.dat' (or failed to allocate memory)"))
      << m_Asserts.Describe();
#endif
}
