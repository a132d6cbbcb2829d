// Symbols and stack traces (development build).
//
//   QFDebug_TraceStack();                // records the calling thread's return addresses
//   for (int32_t i = 0; i < QFDebug_GetStackDepth(); ++i)
//     QFDebug_Printf("0x%llx %s\n", (unsigned long long)QFDebug_GetStackAddress(i), QFDebug_GetStackFunction(i));
//
// A recorded address is named after the last symbol of the loaded table whose
// range holds it.  Stack addresses are the host's, as wide as its pointers.
// The release build loads nothing and records nothing.
#pragma once

#include <cstdint>

struct tSymbolInfo {
  const char* pModule;  // not filled
  const char* pName;
  uint32_t StartAddress;
  uint32_t EndAddress;  // exclusive
};
constexpr int32_t QFDEBUG_MAX_SYMBOLS = 20000;
constexpr int32_t QFDEBUG_MAX_STACK_DEPTH = 32;

int32_t QFDebug_GetNumSymbols();
// Symbol Index (0 to QFDebug_GetNumSymbols() - 1), null beyond.
const tSymbolInfo* QFDebug_GetSymbol(int32_t Index);
// The last symbol whose range holds the address, or -1.
int32_t QFDebug_FindSymbol(uintptr_t Address);

// Records up to 32 return addresses of the calling thread's stack, innermost
// first, each with the symbol that holds it.
void QFDebug_TraceStack();
int32_t QFDebug_GetStackDepth();
// The recorded address, 0 beyond the depth.
uintptr_t QFDebug_GetStackAddress(int32_t Index);
// The name of the recorded address's symbol; "(Unknown static function)" when
// symbols are loaded but none holds it; empty beyond the depth or without
// symbols.
const char* QFDebug_GetStackFunction(int32_t Index);
