// Reading the registry file: value kinds, continuation lines, line ends,
// limits and broken lines.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QFFile/QFFile.h"
#include "QFSys/QFSys.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"
#include "Support/SampleRegistry.h"
#include "XQMem/XQMem.h"
#include "TestPaths.h"

namespace {
// Parses text as "QF.reg" and installs the table in the system record.
class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override { m_Saved = g_MSSystem; }
  // The table is released before the saved record overwrites the pointer to it.
  void TearDown() override {
    tXQMem::Release(g_MSSystem.pRegistry);
    g_MSSystem = m_Saved;
  }
  // Hands the parser a writable copy with QFSYS_CONFIG_SPARE bytes of room behind the text, while
  // the size passed covers the text alone. The table of an earlier call is released first, so a
  // test may parse several texts, but references from Entry end with the next Parse.
  int32_t Parse(const std::string& Text) {
    std::vector<char> buffer(Text.begin(), Text.end());
    buffer.resize(Text.size() + QFSYS_CONFIG_SPARE);
    tXQMem::Release(g_MSSystem.pRegistry);
    g_MSSystem.pRegistry = QFSys_ParseConfig(g_MSSystem.NumRegs, buffer.data(), static_cast<int32_t>(Text.size()));
    return g_MSSystem.NumRegs;
  }
  const tQFSys_Registry& Entry(int32_t i) const { return g_MSSystem.pRegistry[i]; }
  tMSSystem m_Saved;
};

// Five entries come out of this: User, ambient, Blob, USER and big. NoClose lacks its closing
// quote, NoValue has a value of no known kind, and after stands behind endoffile, so none of these
// three gets an entry.
const char kFixture[] =
    "Orbian registry 1\n"
    "\n"
    "[Orbian\\Settings]\n"
    "\"User\"=\"ui\"\n"
    "\"ambient\"=dword:80808000\n"
    "\"Blob\"=hex:01,02,0a,\\\n"
    "  \tff,10\n"
    "\"USER\"=\"later\"\n"
    "\"big\"=dword:123456789\n"
    "\"NoClose=1\n"
    "\"NoValue\"=42\n"
    "endoffile\n"
    "\"after\"=\"x\"\n";
}  // namespace

TEST_F(RegistryFile, ValueKindsAsTheFileGivesThem) {
  AssertRecorder Asserts;
  ASSERT_EQ(Parse(kFixture), 5);
  EXPECT_STREQ(Entry(0).pID, "User");
  EXPECT_STREQ(Entry(0).pData, "ui");
  EXPECT_EQ(Entry(0).Int, 0u);
  EXPECT_EQ(Entry(1).pData, nullptr);
  EXPECT_EQ(Entry(1).Int, 0x80808000u);
  EXPECT_STREQ(Entry(2).pID, "Blob");
  EXPECT_EQ(std::string(Entry(2).pData, 5), std::string("\x01\x02\x0a\xff\x10", 5)) << "one value over two lines";
  // Nine digits were given: 0x123456789 loses its leading 1.
  EXPECT_EQ(Entry(4).Int, 0x23456789u) << "a value keeps its low 32 bits";

  EXPECT_STREQ(QFSys_GetRegString("USER", nullptr), "ui") << "the first of two names in other case wins";
  EXPECT_EQ(QFSys_GetRegInt("user", 9), 0) << "a string key read as an integer";
  EXPECT_EQ(QFSys_GetRegString("Ambient", "dflt"), nullptr) << "an integer key read as a string";
  EXPECT_STREQ(QFSys_GetRegString("after", "none"), "none") << "endoffile ends the file";
  EXPECT_STREQ(QFSys_GetRegString("NoValue", "none"), "none");
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

TEST_F(RegistryFile, LineEndsAndNulsInsideLines) {
  // The count of 2 for each variant shows that a CR LF pair makes no extra entry, and that the
  // last line counts even without a break.
  const std::string crlf = "\"a\"=\"1\"\r\n\"b\"=dword:2\r\n";
  const std::string cr = "\"a\"=\"1\"\r\"b\"=dword:2\r";
  const std::string lf = "\"a\"=\"1\"\n\"b\"=dword:2";  // no final line break
  for (const std::string& text : {crlf, cr, lf}) {
    ASSERT_EQ(Parse(text), 2);
    EXPECT_STREQ(Entry(0).pData, "1");
    EXPECT_EQ(Entry(1).Int, 2u);
  }
  // A file saved as UTF-16: every other byte is a NUL, dropped on reading.
  std::string wide;
  // The 9 characters become 18 bytes, low byte first, and Parse passes all 18 as the size, so the
  // parser must not take a NUL for the end of the text.
  for (char c : std::string("\"k\"=\"v\"\r\n")) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  ASSERT_EQ(Parse(wide), 1);
  EXPECT_STREQ(Entry(0).pID, "k");
  EXPECT_STREQ(Entry(0).pData, "v");
}

TEST_F(RegistryFile, ByteValuesStayInsideTheirText) {
  // Odd digits, a lone digit, a value ending the file mid-continuation.
  ASSERT_EQ(Parse("\"h\"=hex:1,abc,\\\n"), 1);
  // The group 1 gives 0x01; abc gives 0xab and its odd third digit is dropped. The trailing
  // backslash then finds no line to continue with.
  EXPECT_EQ(std::string(Entry(0).pData, 2), std::string("\x01\xab", 2));
  ASSERT_EQ(Parse("\"e\"=hex:\n\"s\"=\"t\""), 2);
  EXPECT_STREQ(Entry(0).pData, "") << "no pairs: an empty value";
  EXPECT_STREQ(Entry(1).pData, "t");
  // The continuation runs into endoffile, which still ends the file: x gets no entry. Only the
  // first byte of the value is checked.
  ASSERT_EQ(Parse("\"h\"=hex:01,\\\nendoffile\n\"x\"=\"y\"\n"), 1);
  EXPECT_EQ(Entry(0).pData[0], 1);
}

TEST_F(RegistryFile, AtMost256Entries) {
  AssertRecorder Asserts;
  std::string text;
  // Names run from k0 to k256; the table keeps k0 to k255 and the 257th line is refused.
  for (int i = 0; i < 257; ++i) text += "\"k" + std::to_string(i) + "\"=dword:" + std::to_string(i) + "\n";
  EXPECT_EQ(Parse(text), 256);
  EXPECT_STREQ(Entry(255).pID, "k255");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("8;Too many registry entries")) << Asserts.Describe();
#endif
}

// The registry read through the file layer, from a disc folder or a block of
// memory.
class RegistryDisc : public FileLayerTest {};

TEST_F(RegistryDisc, ReadThroughTheFileChain) {
  // Starts at -1 so that the 0 expected after a failed read must have been written by the call.
  int32_t Count = -1;
  EXPECT_EQ(QFSys_ReadConfig(Count, nullptr), nullptr);
  EXPECT_EQ(Count, 0);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Couldn't read QF.reg")) << m_Asserts.Describe();
#endif
  m_Asserts.Clear();
  EXPECT_EQ(QFSys_ReadConfig(Count, "other.reg"), nullptr) << "a missing file given by name";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  m_Disc.Write("QF.reg", "\"warninglevel\"=\"maximum\"\r\n\"mcardiconspeed\"=dword:00000003\r\n");
  RefreshDisc();
  tQFSys_Registry* pTable = QFSys_ReadConfig(Count, nullptr);
  ASSERT_NE(pTable, nullptr);
  EXPECT_EQ(Count, 2);
  EXPECT_STREQ(pTable[0].pData, "maximum");
  EXPECT_EQ(pTable[1].Int, 3u);
  // The table belongs to the caller once QFSys_ReadConfig has returned it.
  tXQMem::Release(pTable);
}

TEST_F(RegistryDisc, MemoryBlocks) {
  const std::string Text = "\"User\"=\"mem\"\r\n\"GPI\"=dword:4";
  // The claim is exactly as long as the text, with no terminator or spare room behind it, and the
  // comparison further down requires that reading leaves these bytes unchanged.
  char* pBlock = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Text.size()), XQMEM_NORMAL, __LINE__, "test"));
  ASSERT_NE(pBlock, nullptr);
  std::memcpy(pBlock, Text.data(), Text.size());
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(pBlock, static_cast<int32_t>(Text.size()), Path);
  int32_t Count = -1;
  tQFSys_Registry* pTable = QFSys_ReadConfig(Count, Path);
  ASSERT_NE(pTable, nullptr) << m_Asserts.Describe();
  ASSERT_EQ(Count, 2);
  EXPECT_STREQ(pTable[0].pData, "mem");
  EXPECT_EQ(pTable[1].Int, 4u);
  EXPECT_EQ(std::string(pBlock, Text.size()), Text) << "the block itself is left as it was";
  tXQMem::Release(pTable);
  tXQMem::Release(pBlock);

  // Not the memory-path form: a stray character, a missing size, text after it.
  for (const char* pName : {"*12z,4", "*1000", "*1000,4 ", "*,4", "*11112222333344445,4"}) {
    m_Asserts.Clear();
    // Of the last two names, one has no digits before the comma and the other has 17.
    EXPECT_EQ(QFSys_ReadConfig(Count, pName), nullptr) << pName;
    EXPECT_EQ(Count, 0);
#if !ORBIAN_RELEASE_BUILD
    EXPECT_TRUE(m_Asserts.Contains("7;Memory file not formatted correctly")) << pName << m_Asserts.Describe();
#endif
  }
  // Well formed, but not a range the memory paths serve.
  m_Asserts.Clear();
  EXPECT_EQ(QFSys_ReadConfig(Count, "*10,4"), nullptr);
  EXPECT_EQ(Count, 0);
  EXPECT_FALSE(m_Asserts.Contains("7;Memory file not formatted correctly"));
}

TEST_F(RegistryFile, SampleDiscHoldsEveryKeyAtItsDefault) {
  std::ifstream In(std::string(ORBIAN_TEST_SOURCE_DIR) + "/Data/Disc/QF.reg", std::ios::binary);
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // A file that did not open gives an empty text and stops the test here, before any value is
  // compared.
  ASSERT_EQ(Parse(Text), 10);
  ExpectSampleRegistryDefaults();
}

TEST(RegistryReadLine, LineFeedsDoNotTouchTheNextLine) {
  char text[] = "ab\ncd\n\n\nef";
  char* pCursor = text;
  // Ten characters precede the terminating NUL, so pEnd is text + 10; the cursor must come to rest
  // there and not beyond.
  char* pEnd = text + sizeof(text) - 1;
  EXPECT_STREQ(MSSys_ReadLine(&pCursor, pEnd), "ab");
  EXPECT_STREQ(MSSys_ReadLine(&pCursor, pEnd), "cd");
  EXPECT_STREQ(MSSys_ReadLine(&pCursor, pEnd), "ef") << "empty lines are skipped";
  EXPECT_EQ(MSSys_ReadLine(&pCursor, pEnd), nullptr);
  EXPECT_EQ(pCursor, pEnd);
}
