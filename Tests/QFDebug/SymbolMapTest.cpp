// The program's own symbol map: the development program's "Orbian.map" on
// the disc, and this suite's map, written after linking, naming a trace's
// functions.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugSymbols.h"
#include "Support/DebugModule.h"
#include "Support/FakeDebugScreen.h"
#include "TestPaths.h"

#if !ORBIAN_RELEASE_BUILD && defined(ORBIAN_SUITE_SYMBOL_MAP)

// Three calls deep to the trace, none of them inlined or a tail call.
__attribute__((noinline)) void SymbolMapTraceInner() {
  QFDebug_TraceStack();
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void SymbolMapTraceMiddle() {
  SymbolMapTraceInner();
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void SymbolMapTraceOuter() {
  SymbolMapTraceMiddle();
  asm volatile("" ::: "memory");
}

// An assertion three calls deep.
__attribute__((noinline)) void SymbolMapAssertInner() {
  int32_t Flag = 0;
  MSDebug_AssertFired("file.cpp", 1, "Fn", "x", &Flag, ASSERT_ERROR);
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void SymbolMapAssertMiddle() {
  SymbolMapAssertInner();
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void SymbolMapAssertOuter() {
  SymbolMapAssertMiddle();
  asm volatile("" ::: "memory");
}

namespace {

bool LoadMap(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  return QFDebug_ParseSymbols(Text.data(), static_cast<int32_t>(Text.size()));
}

class SymbolMap : public ::testing::Test {
 protected:
  void TearDown() override { QFDebug_ReleaseSymbols(); }
};

}  // namespace

// The development program's map is on the disc and fits the engine's table
// (a start-up that loads it reports no "Not enough symbols").
TEST_F(SymbolMap, TheProgramsMapIsOnTheDiscAndFitsTheTable) {
  ASSERT_TRUE(LoadMap(ORBIAN_TEST_BINARY_DIR "/disc/Orbian.map"));
  EXPECT_GT(QFDebug_GetNumSymbols(), 1000);
  EXPECT_LT(QFDebug_GetNumSymbols(), QFDEBUG_MAX_SYMBOLS);
}

// A trace three calls deep names those functions, innermost first, at
// offsets from the program's load base that lie in their map ranges (the
// map's numbers, so the same in every run whatever the load address).
TEST_F(SymbolMap, ATraceNamesItsFunctionsInOrder) {
  ASSERT_TRUE(LoadMap(ORBIAN_SUITE_SYMBOL_MAP));
  SymbolMapTraceOuter();
  ASSERT_GE(QFDebug_GetStackDepth(), 3);
  EXPECT_STREQ(QFDebug_GetStackFunction(0), "SymbolMapTraceInner()");
  EXPECT_STREQ(QFDebug_GetStackFunction(1), "SymbolMapTraceMiddle()");
  EXPECT_STREQ(QFDebug_GetStackFunction(2), "SymbolMapTraceOuter()");
  for (int32_t i = 0; i < 3; ++i) {
    const uintptr_t Offset = QFDebug_GetStackAddress(i);
    EXPECT_LT(Offset, uintptr_t(0xFFFFFFFF)) << i;
    const int32_t Symbol = QFDebug_FindSymbol(Offset);
    ASSERT_GE(Symbol, 0) << i;
    EXPECT_GE(Offset, QFDebug_GetSymbol(Symbol)->StartAddress);
    EXPECT_LT(Offset, QFDebug_GetSymbol(Symbol)->EndAddress);
  }
  const uintptr_t First = QFDebug_GetStackAddress(0);
  SymbolMapTraceOuter();
  EXPECT_EQ(QFDebug_GetStackAddress(0), First);
}

// The assertion screen's trace page says the symbols are loaded and names
// the functions that led to the assertion, innermost first.
TEST_F(SymbolMap, TheAssertionScreensTraceNamesTheFunctions) {
  ASSERT_TRUE(LoadMap(ORBIAN_SUITE_SYMBOL_MAP));
  DebugModule Debug;
  FakeDebugScreen Screen;
  Screen.Script({{0}, {0x40}, {0}, {0x10}});
  QFDebug_Initialise();
  SymbolMapAssertOuter();
  const std::vector<RecordedPage> Pages = Screen.Pages();
  ASSERT_GE(Pages.size(), 3u);
  EXPECT_EQ(Pages[2].m_TraceTitle, "Callstack (symbol data loaded)");
  const std::vector<std::string>& Names = Pages[2].m_TraceFunctions;
  const auto At = [&](const char* pName) {
    for (size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == pName) return static_cast<int>(i);
    return -1;
  };
  const int Inner = At("SymbolMapAssertInner()");
  ASSERT_GE(Inner, 0);
  EXPECT_EQ(At("SymbolMapAssertMiddle()"), Inner + 1);
  EXPECT_EQ(At("SymbolMapAssertOuter()"), Inner + 2);
}

#endif
