// Stack traces and the symbol look-up behind them.
#include <execinfo.h>

#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugSymbols.h"
#include "QFDebug/Shared/QFDebugInternal.h"

namespace {
// The loaded symbol table; none until a map is read.
tSymbolInfo* s_pSymbols = nullptr;
int32_t s_NumSymbols = 0;

// The last trace: addresses innermost first, with their symbols (-1 = none).
uintptr_t s_StackAddress[QFDEBUG_MAX_STACK_DEPTH];
int32_t s_StackSymbol[QFDEBUG_MAX_STACK_DEPTH];
int32_t s_StackDepth = 0;
}  // namespace

int32_t QFDebug_GetNumSymbols() { return s_NumSymbols; }

const tSymbolInfo* QFDebug_GetSymbol(int32_t Index) {
  return Index >= 0 && Index < s_NumSymbols ? &s_pSymbols[Index] : nullptr;
}

int32_t QFDebug_FindSymbol(uintptr_t Address) {
  for (int32_t i = s_NumSymbols - 1; i >= 0; --i)
    if (Address >= s_pSymbols[i].StartAddress && Address < s_pSymbols[i].EndAddress) return i;
  return -1;
}

void QFDebug_TraceStack() {
#if !ORBIAN_RELEASE_BUILD
  // The host's own walk stands for the console's back chain; the frame of
  // this function is left out.
  void* aFrames[QFDEBUG_MAX_STACK_DEPTH + 1];
  int Frames = backtrace(aFrames, QFDEBUG_MAX_STACK_DEPTH + 1);
  s_StackDepth = 0;
  for (int i = 1; i < Frames && s_StackDepth < QFDEBUG_MAX_STACK_DEPTH; ++i) {
    const uintptr_t Address = reinterpret_cast<uintptr_t>(aFrames[i]);
    if (Address == 0) break;
    s_StackAddress[s_StackDepth] = Address;
    s_StackSymbol[s_StackDepth] = QFDebug_FindSymbol(Address);
    ++s_StackDepth;
  }
#endif
}

int32_t QFDebug_GetStackDepth() { return s_StackDepth; }

uintptr_t QFDebug_GetStackAddress(int32_t Index) {
  return Index >= 0 && Index < s_StackDepth ? s_StackAddress[Index] : 0;
}

const char* QFDebug_GetStackFunction(int32_t Index) {
  if (Index < 0 || Index >= s_StackDepth || s_NumSymbols == 0) return "";
  const int32_t Symbol = s_StackSymbol[Index];
  if (Symbol < 0 || Symbol >= s_NumSymbols) return "(Unknown static function)";
  return s_pSymbols[Symbol].pName;
}
