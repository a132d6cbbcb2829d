// The linker map's symbols and the stack traces named with them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "QFDebug/QFDebugSymbols.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"

namespace {

// A symbol line with its fields in the map's columns.
std::string SymbolLine(const char* pSize, const char* pAddress, const char* pName) {
  // The widths keep each field at a fixed offset: size at column 9, address at 16, name at 37. A
  // longer field is not cut and pushes the rest right, which the nine-digit address case relies
  // on.
  char Line[256];
  std::snprintf(Line, sizeof(Line), "00000000 %-6s %-8s 00000120  4 %s", pSize, pAddress, pName);
  return Line;
}

// The before_text line is well formed but stands ahead of the .text heading, so it must not be
// counted as a symbol.
const std::string MapStart =
    "Link map of __start\n"
    "00000001 000004 80000000 00000000  4 before_text\n"
    ".text section layout\n"
    "  Starting        Virtual  File\n"
    "  address  Size   address  offset\n"
    "  -----------------------------------\n";

// The symbol table is global, so each test releases it to keep its symbols out of the next one.
class QFDebugSymbols : public ::testing::Test {
 protected:
  void TearDown() override { QFDebug_ReleaseSymbols(); }
};

}  // namespace

#if !ORBIAN_RELEASE_BUILD

TEST_F(QFDebugSymbols, FixedColumnsGiveTheRanges) {
  // Only __start, main and last should survive. The map mixes "\r\n", "\r" and "\n" line ends, and
  // the .ctors heading closes the section, so the valid line after it is left out.
  const std::string Map = MapStart +
                          "  00000000 000120 80003100 00000100  1 .init \tinit.o\r\n"   // a section line
                          "  00000000 000000 ........ 00000100  1 *fill*\n"            // fill
                          "\t" + SymbolLine("000034", "80003100", "__start \tstart.o") + "\r\n" +
                          SymbolLine("000010", "80003134", "main") + "\r" +
                          "  0000 12\n"                                                // too short
                          + SymbolLine("00zz34", "80004000", "bad_size") + "\n" +
                          SymbolLine("000010", "8000G000", "bad_address") + "\n" +
                          SymbolLine("000010", "800040001", "nine_digits") + "\n" +
                          SymbolLine("000008", "80005000", "last") + "\n" +
                          ".ctors section layout\n" + SymbolLine("000008", "80006000", "after") + "\n";
  ASSERT_TRUE(QFDebug_ParseSymbols(Map.data(), static_cast<int32_t>(Map.size())));
  ASSERT_EQ(QFDebug_GetNumSymbols(), 3);
  const tSymbolInfo* pStart = QFDebug_GetSymbol(0);
  // The name runs to the end of the line, so the tab and object file stay in it while the line end
  // is dropped.
  EXPECT_STREQ(pStart->pName, "__start \tstart.o");
  EXPECT_EQ(pStart->StartAddress, 0x80003100u);
  // The end is start plus size, 0x80003100 + 0x34, and is exclusive: 0x80003133 is still __start,
  // and 0x80003134 is already main.
  EXPECT_EQ(pStart->EndAddress, 0x80003134u);
  EXPECT_STREQ(QFDebug_GetSymbol(1)->pName, "main");
  EXPECT_STREQ(QFDebug_GetSymbol(2)->pName, "last");
  EXPECT_EQ(QFDebug_GetSymbol(3), nullptr);
  EXPECT_EQ(QFDebug_FindSymbol(0x80003100u), 0);
  EXPECT_EQ(QFDebug_FindSymbol(0x80003133u), 0);
  EXPECT_EQ(QFDebug_FindSymbol(0x80003134u), 1);
  EXPECT_EQ(QFDebug_FindSymbol(0x80003000u), -1);

  // A trace of this host's stack finds none of these console addresses.
  QFDebug_TraceStack();
  ASSERT_GT(QFDebug_GetStackDepth(), 0);
  EXPECT_NE(QFDebug_GetStackAddress(0), 0u);
  // With a table loaded, an address outside its ranges gets this placeholder. An index outside the
  // trace gives an empty name or a zero address instead.
  EXPECT_STREQ(QFDebug_GetStackFunction(0), "(Unknown static function)");
  EXPECT_STREQ(QFDebug_GetStackFunction(QFDEBUG_MAX_STACK_DEPTH), "");
  EXPECT_EQ(QFDebug_GetStackAddress(-1), 0u);
}

TEST_F(QFDebugSymbols, LastLineWithoutAnEndAndEmptyText) {
  // The text stops right after the name, so the parser has to accept the end of the buffer as the
  // end of a line.
  const std::string Map = ".text section layout\n" + SymbolLine("000002", "00000010", "x");
  ASSERT_TRUE(QFDebug_ParseSymbols(Map.data(), static_cast<int32_t>(Map.size())));
  ASSERT_EQ(QFDebug_GetNumSymbols(), 1);
  EXPECT_STREQ(QFDebug_GetSymbol(0)->pName, "x");
  // The length decides, not the buffer: with 0 the same text counts as empty, the parse fails and
  // the symbol loaded above is gone.
  EXPECT_FALSE(QFDebug_ParseSymbols(Map.data(), 0));
  EXPECT_EQ(QFDebug_GetNumSymbols(), 0);
  // Without symbols a trace names nothing.
  QFDebug_TraceStack();
  EXPECT_STREQ(QFDebug_GetStackFunction(0), "");
}

TEST_F(QFDebugSymbols, MoreThanTheTableHolds) {
  AssertRecorder Asserts;
  std::string Map = ".text section layout\n";
  // The inclusive bound writes one symbol more than the table holds. Each is 4 bytes long and
  // starts where the previous one ends, so symbol i covers 0x80000000 + i * 4 onwards.
  for (int32_t i = 0; i <= QFDEBUG_MAX_SYMBOLS; ++i) {
    char Address[16];
    std::snprintf(Address, sizeof(Address), "%08X", 0x80000000u + uint32_t(i) * 4);
    Map += SymbolLine("000004", Address, "f") + "\n";
  }
  // Overflow is reported but is not a failure: the parse still returns true and keeps the symbols
  // that fitted, in order, so the last slot can be found by its address.
  ASSERT_TRUE(QFDebug_ParseSymbols(Map.data(), static_cast<int32_t>(Map.size())));
  EXPECT_EQ(QFDebug_GetNumSymbols(), QFDEBUG_MAX_SYMBOLS);
  EXPECT_TRUE(Asserts.Contains("Not enough symbols")) << Asserts.Describe();
  EXPECT_EQ(QFDebug_FindSymbol(0x80000000u + (QFDEBUG_MAX_SYMBOLS - 1) * 4), QFDEBUG_MAX_SYMBOLS - 1);
}

class QFDebugSymbolsFromDisc : public FileLayerTest {
 protected:
  // This override replaces the base TearDown, so it must call it itself, after the symbols are
  // released.
  void TearDown() override {
    QFDebug_ReleaseSymbols();
    FileLayerTest::TearDown();
  }
};

TEST_F(QFDebugSymbolsFromDisc, LoadsTheMapThroughTheFileSystems) {
  // The file carries the .map extension, while QFDebug_LoadSymbols is given the name without it.
  m_Disc.Write("orbian.map", ".text section layout\n" + SymbolLine("000010", "80001000", "entry") + "\n");
  m_Disc.Write("empty.map", "");
  RefreshDisc();
  EXPECT_TRUE(QFDebug_LoadSymbols("orbian"));
  ASSERT_EQ(QFDebug_GetNumSymbols(), 1);
  EXPECT_STREQ(QFDebug_GetSymbol(0)->pName, "entry");
  // A missing or empty map loads nothing and drops the table loaded before.
  EXPECT_FALSE(QFDebug_LoadSymbols("empty"));
  EXPECT_EQ(QFDebug_GetNumSymbols(), 0);
  // Loaded again so that the missing map has a table to drop; otherwise the zero count would prove
  // nothing.
  EXPECT_TRUE(QFDebug_LoadSymbols("orbian"));
  EXPECT_FALSE(QFDebug_LoadSymbols("missing"));
  EXPECT_EQ(QFDebug_GetNumSymbols(), 0);
}

#else

TEST_F(QFDebugSymbols, ReleaseLoadsAndTracesNothing) {
  // Development builds take this same text as one valid symbol, so the refusal comes from the
  // build and not from the map.
  const std::string Map = ".text section layout\n" + SymbolLine("000002", "00000010", "x");
  EXPECT_FALSE(QFDebug_ParseSymbols(Map.data(), static_cast<int32_t>(Map.size())));
  EXPECT_EQ(QFDebug_GetNumSymbols(), 0);
  QFDebug_TraceStack();
  EXPECT_EQ(QFDebug_GetStackDepth(), 0);
}

#endif
