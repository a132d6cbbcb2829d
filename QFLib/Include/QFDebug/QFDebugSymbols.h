// Symbols and stack traces (development build).
//
//   QFDebug_LoadSymbols("orbian");       // reads "orbian.map", the linker map
//   QFDebug_TraceStack();                // records the calling thread's return addresses
//   for (int32_t i = 0; i < QFDebug_GetStackDepth(); ++i)
//     QFDebug_Printf("0x%llx %s\n", (unsigned long long)QFDebug_GetStackAddress(i), QFDebug_GetStackFunction(i));
//
// The map's ".text section layout" gives each function's address range; a
// recorded address is named after the last symbol whose range holds it.  The
// build writes the development program's map ("Orbian.map") with addresses
// relative to the program's load base, so a trace records an address inside
// the program as its offset from that base (the same in every run); an
// address in a shared library stays as it is and names nothing.  The release
// build loads nothing and records nothing.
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

// Loads the linker map whose name is pName with the extension "map" added
// (when it has none).  False when the file is missing or empty.  Symbols
// loaded before are released first.
bool QFDebug_LoadSymbols(const char* pName);
// Reads map text already in memory (Size bytes, no terminator needed) into the
// symbol table, replacing the one loaded before; false for empty text.  Lines
// run to CR, LF or the end; blanks and tabs before a line are skipped.  Between
// the lines ".text section layout" and ".ctors section layout", a line that
// starts with a digit holds a symbol in fixed columns: its size in hexadecimal
// at character 9, its address at character 16 and its name from character 37
// to the end of the line.  Lines too short for the three fields, with a field
// that is not hexadecimal, or with '.' at character 9 or '.' or '*' at
// character 37, are skipped.  Past QFDEBUG_MAX_SYMBOLS symbols "Not enough
// symbols" is reported and the rest are left out.
bool QFDebug_ParseSymbols(const char* pText, int32_t Size);
// Forgets the symbol table and releases its memory.
void QFDebug_ReleaseSymbols();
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
