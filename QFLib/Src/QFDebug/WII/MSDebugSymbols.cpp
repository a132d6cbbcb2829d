// The symbol table read from the linker map, and stack traces named with it.
#include <execinfo.h>
#include <link.h>

#include <cstring>

#include "Platform/HostText.h"

#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugSymbols.h"
#include "QFDebug/Shared/QFDebugInternal.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

namespace {
// The loaded symbol table; none until a map is read.  The names live in one
// buffer, zero-separated.
tSymbolInfo* s_pSymbols = nullptr;
int32_t s_NumSymbols = 0;
char* s_pSymbolNames = nullptr;

// The last trace: addresses innermost first, with their symbols (-1 = none).
uintptr_t s_StackAddress[QFDEBUG_MAX_STACK_DEPTH];
int32_t s_StackSymbol[QFDEBUG_MAX_STACK_DEPTH];
int32_t s_StackDepth = 0;

#if !ORBIAN_RELEASE_BUILD
// Columns of a symbol line of the map.
constexpr int32_t SIZE_COLUMN = 9;
constexpr int32_t ADDRESS_COLUMN = 16;
constexpr int32_t NAME_COLUMN = 37;

bool StartsWith(const char* pLine, int32_t Length, const char* pText) {
  const int32_t TextLength = static_cast<int32_t>(std::strlen(pText));
  return Length >= TextLength && std::memcmp(pLine, pText, static_cast<size_t>(TextLength)) == 0;
}

// A hexadecimal field: the characters from pField to the next blank, tab or
// the end of the line (Length characters), 1 to 8 hexadecimal digits.
bool ReadHex(const char* pField, int32_t Length, uint32_t& rValue) {
  uint32_t Value = 0;
  int32_t Digits = 0;
  for (; Digits < Length && pField[Digits] != ' ' && pField[Digits] != '\t'; ++Digits) {
    const int32_t Digit = HostHexDigit(pField[Digits]);
    if (Digit < 0 || Digits == 8) return false;
    Value = (Value << 4) | static_cast<uint32_t>(Digit);
  }
  rValue = Value;
  return Digits > 0;
}
#endif
}  // namespace

// ---------------------------------------------------------------------------
// The symbol table
// ---------------------------------------------------------------------------
void QFDebug_ReleaseSymbols() {
  if (s_pSymbols) tXQMem::Release(s_pSymbols);
  if (s_pSymbolNames) tXQMem::Release(s_pSymbolNames);
  s_pSymbols = nullptr;
  s_pSymbolNames = nullptr;
  s_NumSymbols = 0;
}

bool QFDebug_ParseSymbols(const char* pText, int32_t Size) {
#if !ORBIAN_RELEASE_BUILD
  QFDebug_ReleaseSymbols();
  if (!pText || Size <= 0) return false;
  tSymbolInfo* pSymbols =
      static_cast<tSymbolInfo*>(tXQMem::Claim(static_cast<int32_t>(sizeof(tSymbolInfo)) * QFDEBUG_MAX_SYMBOLS,
                                              XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "MSDebug"));
  char* pNames = static_cast<char*>(tXQMem::Claim(Size, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "MSDebug"));
  if (!pSymbols || !pNames) {
    if (pSymbols) tXQMem::Release(pSymbols);
    if (pNames) tXQMem::Release(pNames);
    return false;
  }

  // Names are stored as offsets while the buffer may still move.
  int32_t NumSymbols = 0;
  int32_t NamesUsed = 0;
  bool bInText = false;
  const char* const pEnd = pText + Size;
  for (const char* p = pText; p < pEnd;) {
    while (p < pEnd && (*p == ' ' || *p == '\t')) ++p;
    const char* pLine = p;
    while (p < pEnd && *p != '\r' && *p != '\n' && *p != 0) ++p;
    const int32_t Length = static_cast<int32_t>(p - pLine);
    if (p < pEnd) ++p;  // the character that ended the line

    if (!bInText) {
      bInText = StartsWith(pLine, Length, ".text section layout");
      continue;
    }
    if (StartsWith(pLine, Length, ".ctors section layout")) break;
    if (Length == 0 || pLine[0] < '0' || pLine[0] > '9') continue;
    // Section and fill lines, and lines too short for the name column.
    if (Length <= NAME_COLUMN || pLine[NAME_COLUMN] == '.' || pLine[NAME_COLUMN] == '*' ||
        pLine[SIZE_COLUMN] == '.')
      continue;
    uint32_t SymbolSize, Address;
    if (!ReadHex(pLine + SIZE_COLUMN, Length - SIZE_COLUMN, SymbolSize) ||
        !ReadHex(pLine + ADDRESS_COLUMN, Length - ADDRESS_COLUMN, Address))
      continue;
    if (NumSymbols == QFDEBUG_MAX_SYMBOLS) {
      QFFAIL("Not enough symbols");
      break;
    }
    const int32_t NameLength = Length - NAME_COLUMN;
    // A name and its terminator never take more room than the line they came
    // from, so the names fit a buffer the size of the file; checked anyway.
    if (NamesUsed + NameLength + 1 > Size) break;
    std::memcpy(pNames + NamesUsed, pLine + NAME_COLUMN, static_cast<size_t>(NameLength));
    pNames[NamesUsed + NameLength] = 0;
    tSymbolInfo& Symbol = pSymbols[NumSymbols++];
    Symbol.pModule = nullptr;
    Symbol.pName = reinterpret_cast<const char*>(static_cast<uintptr_t>(NamesUsed));
    Symbol.StartAddress = Address;
    Symbol.EndAddress = Address + SymbolSize;
    NamesUsed += NameLength + 1;
  }

  if (NumSymbols == 0) {
    tXQMem::Release(pSymbols);
    tXQMem::Release(pNames);
    return true;
  }
  // Keep only the names buffer's used part.
  // (When it cannot be shrunk, the whole buffer is kept.)
  if (char* pKept =
          static_cast<char*>(tXQMem::Realloc(pNames, NamesUsed, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "MSDebug")))
    pNames = pKept;
  for (int32_t i = 0; i < NumSymbols; ++i)
    pSymbols[i].pName = pNames + reinterpret_cast<uintptr_t>(pSymbols[i].pName);
  s_pSymbols = pSymbols;
  s_pSymbolNames = pNames;
  s_NumSymbols = NumSymbols;
  return true;
#else
  (void)pText;
  (void)Size;
  return false;
#endif
}

bool QFDebug_LoadSymbols(const char* pName) {
#if !ORBIAN_RELEASE_BUILD
  if (!pName) return false;
  char Filename[256];
  if (std::strlen(pName) > sizeof(Filename) - 5) return false;
  QFFile_AddExtension(pName, "map", Filename);
  void* pText = nullptr;
  const int32_t Size = QFFile_ReadAll(Filename, XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMEM_TOP_DOWN, &pText, 0);
  if (Size <= 0 || !pText) {
    if (pText) tXQMem::Release(pText);
    QFDebug_ReleaseSymbols();
    return false;
  }
  const bool bLoaded = QFDebug_ParseSymbols(static_cast<const char*>(pText), Size);
  tXQMem::Release(pText);
  return bLoaded;
#else
  (void)pName;
  return false;
#endif
}

int32_t QFDebug_GetNumSymbols() { return s_NumSymbols; }

const tSymbolInfo* QFDebug_GetSymbol(int32_t Index) {
  return Index >= 0 && Index < s_NumSymbols ? &s_pSymbols[Index] : nullptr;
}

int32_t QFDebug_FindSymbol(uintptr_t Address) {
  for (int32_t i = s_NumSymbols - 1; i >= 0; --i)
    if (Address >= s_pSymbols[i].StartAddress && Address < s_pSymbols[i].EndAddress) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Stack traces
// ---------------------------------------------------------------------------
#if !ORBIAN_RELEASE_BUILD
namespace {
// The program's own image: where it was loaded (its load bias, 0 for a
// program that is not position-independent) and the range its segments
// cover.  The symbol map holds addresses relative to that base.
struct tProgramImage {
  uintptr_t m_Base = 0;
  uintptr_t m_Start = 0;
  uintptr_t m_End = 0;
};

int FindProgramImage(struct dl_phdr_info* pInfo, size_t, void* pData) {
  // The first object listed is the program itself.
  tProgramImage& rImage = *static_cast<tProgramImage*>(pData);
  uintptr_t Low = UINTPTR_MAX, High = 0;
  for (int i = 0; i < pInfo->dlpi_phnum; ++i) {
    const ElfW(Phdr)& rSegment = pInfo->dlpi_phdr[i];
    if (rSegment.p_type != PT_LOAD) continue;
    if (rSegment.p_vaddr < Low) Low = rSegment.p_vaddr;
    if (rSegment.p_vaddr + rSegment.p_memsz > High) High = rSegment.p_vaddr + rSegment.p_memsz;
  }
  rImage.m_Base = pInfo->dlpi_addr;
  if (Low < High) {
    rImage.m_Start = pInfo->dlpi_addr + Low;
    rImage.m_End = pInfo->dlpi_addr + High;
  }
  return 1;
}

const tProgramImage& ProgramImage() {
  static const tProgramImage s_Image = [] {
    tProgramImage Image;
    dl_iterate_phdr(FindProgramImage, &Image);
    return Image;
  }();
  return s_Image;
}
}  // namespace
#endif

void QFDebug_TraceStack() {
#if !ORBIAN_RELEASE_BUILD
  // The host's own walk stands for the console's back chain; the frame of
  // this function is left out.  An address inside the program's image is
  // recorded relative to its load base (the map's numbers, the same every
  // run); one in a shared library stays as it is and names nothing.
  void* aFrames[QFDEBUG_MAX_STACK_DEPTH + 1];
  int Frames = backtrace(aFrames, QFDEBUG_MAX_STACK_DEPTH + 1);
  const tProgramImage& rImage = ProgramImage();
  s_StackDepth = 0;
  // The walk starts at this function's return address into its caller:
  // an instrumented build's interception of backtrace() adds frames of its
  // own in front of this function's.
  int First = 1;
  for (int i = 0; i < Frames; ++i)
    if (aFrames[i] == __builtin_return_address(0)) {
      First = i;
      break;
    }
  for (int i = First; i < Frames && s_StackDepth < QFDEBUG_MAX_STACK_DEPTH; ++i) {
    uintptr_t Address = reinterpret_cast<uintptr_t>(aFrames[i]);
    if (Address == 0) break;
    if (Address >= rImage.m_Start && Address < rImage.m_End) Address -= rImage.m_Base;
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
