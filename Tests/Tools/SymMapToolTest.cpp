// The symbol map converter: nm's listing in, the map's columns out, read
// back by the engine's parser.
#include <gtest/gtest.h>

#include <string>

#include "QFDebug/QFDebugSymbols.h"
#include "SymMap.h"

namespace {

int32_t ParseMap(const std::string& Map) {
  if (!QFDebug_ParseSymbols(Map.data(), static_cast<int32_t>(Map.size()))) return -1;
  return QFDebug_GetNumSymbols();
}

}  // namespace

// Functions with a size become map lines in address order, relative
// addresses kept; data, symbols without a size and other kinds are passed
// over; the parser reads the names with their blanks back.
TEST(SymMapTool, FunctionsBecomeMapLinesTheParserReads) {
  const std::string Nm =
      "0000000000001000 0000000000000020 T main\n"
      "0000000000001020 000000000000001a t helper(int, char const*)\n"
      "0000000000001040 W weak_without_size\n"
      "0000000000001080 0000000000000010 W std::vector<int, std::allocator<int> >::size() const\r\n"
      "0000000000004000 0000000000000008 D some_data\n"
      "0000000000004010 0000000000000008 b a_bss_value\n";
  std::string Map, Error;
  int32_t LeftOut = -1;
  ASSERT_TRUE(SymMap_Convert(Nm, 20000, Map, LeftOut, Error)) << Error;
  EXPECT_EQ(LeftOut, 0);
  ASSERT_EQ(ParseMap(Map), 3) << Map;
#if !ORBIAN_RELEASE_BUILD
  EXPECT_STREQ(QFDebug_GetSymbol(0)->pName, "main");
  EXPECT_EQ(QFDebug_GetSymbol(0)->StartAddress, 0x1000u);
  EXPECT_EQ(QFDebug_GetSymbol(0)->EndAddress, 0x1020u);
  EXPECT_STREQ(QFDebug_GetSymbol(1)->pName, "helper(int, char const*)");
  EXPECT_STREQ(QFDebug_GetSymbol(2)->pName, "std::vector<int, std::allocator<int> >::size() const");
  EXPECT_EQ(QFDebug_FindSymbol(0x1025), 1);
#endif
  QFDebug_ReleaseSymbols();
}

// Past the limit, strong functions go before weak ones and larger before
// smaller; the kept ones stay in address order.
TEST(SymMapTool, PastTheLimitStrongAndLargeFunctionsAreKept) {
  const std::string Nm =
      "0000000000001000 0000000000000100 W weak_large\n"
      "0000000000002000 0000000000000010 T strong_small\n"
      "0000000000003000 0000000000000040 T strong_large\n"
      "0000000000004000 0000000000000020 t strong_middle\n";
  std::string Map, Error;
  int32_t LeftOut = 0;
  ASSERT_TRUE(SymMap_Convert(Nm, 2, Map, LeftOut, Error)) << Error;
  EXPECT_EQ(LeftOut, 2);
  EXPECT_EQ(Map.find("weak_large"), std::string::npos);
  EXPECT_EQ(Map.find("strong_small"), std::string::npos);
  EXPECT_LT(Map.find("strong_large"), Map.find("strong_middle"));
}

// A line that is not nm's, or a function beyond 32 bits of the base, fails
// with the line.
TEST(SymMapTool, AnUnreadableLineFailsWithTheLine) {
  for (const char* pLine : {"not a symbol line", "0000000000001000 0000000000000010", "00zz 0010 T bad",
                            "0000000100000000 0000000000000010 T too_far"}) {
    std::string Map, Error;
    int32_t LeftOut = 0;
    EXPECT_FALSE(SymMap_Convert(std::string("0000000000001000 0000000000000010 T fine\n") + pLine + "\n", 20000,
                                Map, LeftOut, Error))
        << pLine;
    EXPECT_NE(Error.find(pLine), std::string::npos) << Error;
  }
}
