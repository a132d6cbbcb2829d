// The program's own symbol map: the development program's "Orbian.map" on
// the disc, and this suite's map, written after linking, naming a trace's
// functions.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "QFDebug/QFDebugSymbols.h"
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

#endif
