// The registry file "QF.reg": quoted names with string, dword: and hex:
// values in the layout of an exported text registry file.
//
// The text is read whole and cut up in place; every scan stops at the end of
// the text, byte values are written only over their own text, and the table
// holds at most 256 entries.
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {
constexpr int32_t kMaxEntries = 256;
constexpr char kEndOfFile[] = "endoffile";
constexpr int32_t kEndOfFileLength = sizeof(kEndOfFile) - 1;
// Appended to the text so that a file without its own end line ends there.
constexpr char kAppendedEnd[] = "\r\nendoffile\r\n";
constexpr int32_t kAppendedLength = sizeof(kAppendedEnd) - 1;
static_assert(kAppendedLength + 1 <= QFSYS_CONFIG_SPARE, "room for the appended end line and a zero");

enum tValueKind { VALUE_STRING, VALUE_INTEGER, VALUE_BYTES };

// One entry while the file is read: its texts still lie in the file buffer.
struct tScratchEntry {
  const char* pID;
  int32_t IDLength;
  const char* pData;
  int32_t DataLength;
  uint32_t Int;
  tValueKind Kind;
};

int32_t HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool StartsWithEndOfFile(const char* pLine) { return std::strncmp(pLine, kEndOfFile, kEndOfFileLength) == 0; }

// 1 to MaxDigits hexadecimal digits, as the memory-path form writes them.
bool ReadHexDigits(const char*& p, int32_t MaxDigits) {
  int32_t Digits = 0;
  for (; HexValue(*p) >= 0; ++p)
    if (++Digits > MaxDigits) return false;
  return Digits > 0;
}

// The integer of a dword: value; digits beyond 32 bits push the high ones
// out, so the value keeps its low 32 bits.  No digit: 0.
uint32_t ReadDword(const char* p) {
  while (IsSpace(*p)) ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexValue(p[2]) >= 0) p += 2;
  uint32_t Value = 0;
  for (; HexValue(*p) >= 0; ++p) Value = (Value << 4) | static_cast<uint32_t>(HexValue(*p));
  return Value;
}

// The bytes of a hex: value, written in place from pOut: pairs of digits,
// each followed by one separator, while pairs can be read; a backslash where
// reading stops continues the value on the next line.  Every byte is written
// behind the text it was read from, so nothing but the value's own text is
// overwritten.  A continuation line beginning "endoffile" ends the file.
int32_t ReadBytes(char* pOut, char** ppCursor, char* pEnd, bool& bEndOfFile) {
  char* w = pOut;
  const char* r = pOut;
  for (;;) {
    while (IsSpace(*r)) ++r;
    const int32_t hi = HexValue(r[0]);
    if (hi < 0) {
      if (*r != '\\') break;
      char* pNext = MSSys_ReadLine(ppCursor, pEnd);
      if (pNext == nullptr) break;
      if (StartsWithEndOfFile(pNext)) {
        bEndOfFile = true;
        break;
      }
      r = pNext;
      continue;
    }
    const int32_t lo = HexValue(r[1]);
    uint8_t Byte = static_cast<uint8_t>(hi);
    r += 1;
    if (lo >= 0) {
      Byte = static_cast<uint8_t>((hi << 4) | lo);
      r += 1;
    }
    *w++ = static_cast<char>(Byte);
    if (*r != 0) ++r;  // the separator
  }
  return static_cast<int32_t>(w - pOut);
}

// Reads one line's entry into e; false when the line makes none.
bool ReadEntry(char* pLine, tScratchEntry& e, char** ppCursor, char* pEnd, bool& bEndOfFile) {
  char* pOpen = std::strchr(pLine, '"');
  if (pOpen == nullptr) return false;  // headers, comments, blank lines
  char* pName = pOpen + 1;
  char* pClose = std::strchr(pName, '"');
  if (pClose == nullptr) return false;  // a name without its closing quote
  e.pID = pName;
  e.IDLength = static_cast<int32_t>(pClose - pName);
  e.Int = 0;
  char* pRest = pClose + 1;
  if (char* pQuote = std::strchr(pRest, '"')) {
    e.Kind = VALUE_STRING;
    e.pData = pQuote + 1;
    const char* pStop = std::strchr(e.pData, '"');
    e.DataLength = static_cast<int32_t>(pStop ? pStop - e.pData : std::strlen(e.pData));
    return true;
  }
  if (const char* pDword = std::strstr(pRest, "dword:")) {
    e.Kind = VALUE_INTEGER;
    e.pData = nullptr;
    e.DataLength = 0;
    e.Int = ReadDword(pDword + 6);
    return true;
  }
  if (char* pHex = std::strstr(pRest, "hex:")) {
    e.Kind = VALUE_BYTES;
    e.pData = pHex + 4;
    e.DataLength = ReadBytes(pHex + 4, ppCursor, pEnd, bEndOfFile);
    return true;
  }
  return false;  // a quoted name with none of the three value forms
}

// The memory-path form after its star: a 64-bit address and a 32-bit size in
// hexadecimal, separated by a comma, and nothing after them.
bool IsMemoryName(const char* p) {
  if (!ReadHexDigits(p, 16) || *p++ != ',') return false;
  return ReadHexDigits(p, 8) && *p == 0;
}
}  // namespace

char* MSSys_ReadLine(char** ppCursor, char* pEnd) {
  char* pDest = *ppCursor;
  char* pSrc = pDest;
  while (pSrc < pEnd && (*pSrc == '\r' || *pSrc == '\n' || *pSrc == 0)) ++pSrc;
  if (pSrc >= pEnd) {
    *ppCursor = pEnd;
    return nullptr;
  }
  char* pLine = pDest;
  for (; pSrc < pEnd && *pSrc != '\r' && *pSrc != '\n'; ++pSrc)
    if (*pSrc != 0) *pDest++ = *pSrc;
  // The line's own break (CR LF, LF or CR) belongs to it.
  if (pSrc < pEnd) {
    if (*pSrc++ == '\r' && pSrc < pEnd && *pSrc == '\n') ++pSrc;
  }
  *pDest = 0;  // at most at the line's break, or at pEnd
  *ppCursor = pSrc;
  return pLine;
}

tQFSys_Registry* QFSys_ParseConfig(int32_t& NumRegs, char* pText, int32_t Size) {
  NumRegs = 0;
  if (pText == nullptr || Size < 0) return nullptr;
  std::memcpy(pText + Size, kAppendedEnd, kAppendedLength);
  pText[Size + kAppendedLength] = 0;
  char* pEnd = pText + Size + kAppendedLength;

  tScratchEntry* pScratch =
      static_cast<tScratchEntry*>(tXQMem::Claim(kMaxEntries * static_cast<int32_t>(sizeof(tScratchEntry)),
                                                XQMEM_NORMAL | XQMEM_TOP_DOWN, __LINE__, "QFSysRegistry"));
  if (pScratch == nullptr) {
    QFFAIL("7;Failed to claim memory");
    return nullptr;
  }

  int32_t Count = 0;
  bool bEndOfFile = false;
  char* pCursor = pText;
  while (!bEndOfFile) {
    char* pLine = MSSys_ReadLine(&pCursor, pEnd);
    if (pLine == nullptr || StartsWithEndOfFile(pLine)) break;
    tScratchEntry e;
    if (!ReadEntry(pLine, e, &pCursor, pEnd, bEndOfFile)) continue;
    if (Count == kMaxEntries) {
      // The table is full: the rest of the file is not read.
      QFFAIL("8;Too many registry entries");
      break;
    }
    pScratch[Count++] = e;
  }

  // One block: the entries, then their names and values packed in order.  A
  // byte value gets a zero after its bytes too, so that reading it as a
  // string stops inside the block.
  size_t Bytes = static_cast<size_t>(Count) * sizeof(tQFSys_Registry);
  for (int32_t i = 0; i < Count; ++i) {
    Bytes += static_cast<size_t>(pScratch[i].IDLength) + 1;
    if (pScratch[i].Kind != VALUE_INTEGER) Bytes += static_cast<size_t>(pScratch[i].DataLength) + 1;
  }
  tQFSys_Registry* pTable = nullptr;
  if (Count > 0) {
    pTable = static_cast<tQFSys_Registry*>(
        tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL, __LINE__, "QFSysRegistry"));
    if (pTable == nullptr) {
      QFFAIL("7;Failed to claim memory");
      Count = 0;
    }
  }
  char* pOut = reinterpret_cast<char*>(pTable + Count);
  for (int32_t i = 0; i < Count; ++i) {
    const tScratchEntry& e = pScratch[i];
    pTable[i].pID = pOut;
    std::memcpy(pOut, e.pID, e.IDLength);
    pOut[e.IDLength] = 0;
    pOut += e.IDLength + 1;
    pTable[i].Int = e.Int;
    pTable[i].pData = nullptr;
    if (e.Kind != VALUE_INTEGER) {
      pTable[i].pData = pOut;
      std::memcpy(pOut, e.pData, e.DataLength);
      pOut[e.DataLength] = 0;
      pOut += e.DataLength + 1;
    }
  }
  tXQMem::Release(pScratch);
  NumRegs = Count;
  return pTable;
}

tQFSys_Registry* QFSys_ReadConfig(int32_t& NumRegs, const char* pFileName) {
  NumRegs = 0;
  const char* pName = pFileName ? pFileName : "QF.reg";
  void* pBuffer = nullptr;
  int32_t Size = 0;
  if (pName[0] == '*') {
    // A block of memory, copied into a buffer with room for the end line.
    // Only ranges the memory paths serve are read (the check reports others).
    void* pAddress = nullptr;
    uint32_t Length = 0;
    if (!IsMemoryName(pName + 1)) {
      QFFAIL("7;Memory file not formatted correctly");
      return nullptr;
    }
    if (!QFFile_ParseMemPath(pName, pAddress, Length) || Length > 0x7FFFFFFFu - QFSYS_CONFIG_SPARE) return nullptr;
    Size = static_cast<int32_t>(Length);
    pBuffer = tXQMem::Claim(Size + QFSYS_CONFIG_SPARE, XQMEM_NORMAL | XQMEM_TOP_DOWN, __LINE__, "QFSysRegistry");
    if (pBuffer == nullptr) {
      QFFAIL("7;Failed to claim memory");
      return nullptr;
    }
    std::memcpy(pBuffer, pAddress, Length);
  } else {
    Size = QFFile_ReadAll(pName, XQMEM_NORMAL | XQMEM_TOP_DOWN, &pBuffer, QFSYS_CONFIG_SPARE);
  }
  if (Size <= 0 || pBuffer == nullptr) {
    if (pBuffer) tXQMem::Release(pBuffer);
    if (pFileName == nullptr) QFFAILF("Couldn't read %s", pName);
    return nullptr;
  }
  tQFSys_Registry* pTable = QFSys_ParseConfig(NumRegs, static_cast<char*>(pBuffer), Size);
  tXQMem::Release(pBuffer);
  return pTable;
}
