// The string-table file: loading, layout checks and look-ups.
//
// Layout (all fields little-endian):
//   header, 20 bytes: file version (0 or 1), 0 (any other byte is only
//     reported), 16-bit ID entry count, 32-bit table version, string count,
//     ID table offset (from the end of the header; 0: none), a word the
//     reader does not use;
//   then "the data": one 32-bit word per string (phrase count n in bits
//     24-31, the string block's offset from the end of these words in bits
//     0-23); a block holds n - 1 16-bit phrase offsets (from the block's
//     start) and then phrase 0's text; every text ends with a zero;
//   the ID table: entries sorted by ID text (16-bit text offset in version 0,
//     32-bit offset as two 16-bit halves, low half first, in version 1, then
//     a 16-bit string index), followed by the ID texts, whose offsets count
//     from the end of the entries.
// The whole layout is checked once at load, so look-ups need no checks.
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFText/QFText.h"
#include "XQMem/XQMem.h"

namespace {
constexpr uint32_t kHeaderSize = 20;
const char kEmptyText[] = "";

inline uint32_t EntrySize(uint32_t FileVersion) { return FileVersion == 0 ? 4 : 6; }
// An ID entry's text offset: 16 bits in version 0 tables, 32 bits after.
inline uint32_t EntryTextOffset(const uint8_t* pEntry, uint32_t FileVersion) {
  return FileVersion == 0 ? ByteOrder_LoadLE16(pEntry) : ByteOrder_LoadLE32(pEntry);
}
}  // namespace

tQFText_StringTable::tQFText_StringTable()
    : m_Version(0),
      m_StringCount(0),
      m_pData(nullptr),
      m_DataSize(0),
      m_FETablesOffset(0),
      m_FETableStringCount(0),
      m_FileVersion(0),
      m_pDevStrings(nullptr),
      m_pBlock(nullptr),
      m_Size(0) {}

tQFText_StringTable::~tQFText_StringTable() { Release(); }

void tQFText_StringTable::Release() {
  tXQMem::Release(m_pBlock);
  m_pBlock = nullptr;
  m_pData = nullptr;
  m_Size = 0;
  m_Version = 0;
  m_StringCount = 0;
  m_DataSize = 0;
  m_FETablesOffset = 0;
  m_FETableStringCount = 0;
  m_FileVersion = 0;
  m_pDevStrings = nullptr;
}

bool tQFText_StringTable::ClaimMessages(int32_t Count) {
  Release();
  return true;
}

bool tQFText_StringTable::Load(const char* pFileName) {
  Release();
  void* pBlock = nullptr;
  const int32_t Size = QFFile_ReadAll(pFileName, XQMEM_NORMAL | XQMem_Align(4), &pBlock, 0);
  if (Size <= 0 || pBlock == nullptr) {
    tXQMem::Release(pBlock);
    QFFAILF("Couldn't open file '%s' (or failed to allocate memory)", pFileName ? pFileName : "");
    return false;
  }
  return Adopt(static_cast<uint8_t*>(pBlock), Size, pFileName);
}

bool tQFText_StringTable::LoadData(const void* pData, int32_t Size, const char* pName) {
  Release();
  if (pData == nullptr || Size <= 0) {
    QFFAILF("Couldn't open file '%s' (or failed to allocate memory)", pName ? pName : "");
    return false;
  }
  uint8_t* pBlock = static_cast<uint8_t*>(tXQMem::Claim(Size, XQMEM_NORMAL | XQMem_Align(4), __LINE__, "QFText"));
  if (pBlock == nullptr) {
    QFFAILF("Couldn't open file '%s' (or failed to allocate memory)", pName ? pName : "");
    return false;
  }
  std::memcpy(pBlock, pData, Size);
  return Adopt(pBlock, Size, pName);
}

bool tQFText_StringTable::Adopt(uint8_t* pBlock, int32_t Size, const char* pName) {
  m_pBlock = pBlock;
  m_pData = pBlock + kHeaderSize;
  m_Size = static_cast<uint32_t>(Size) >= kHeaderSize ? static_cast<uint32_t>(Size) - kHeaderSize : 0;
  // The file version alone decides the ID table's layout, so only a version
  // other than 0 or 1 (or no whole header) stops the load; a byte 1 other
  // than 0 is reported and the table is read as its version says.
  if (static_cast<uint32_t>(Size) < kHeaderSize || pBlock[0] > 1) {
    QFFAIL("Invalid string table header");
    Release();
    return false;
  }
  QFASSERT(pBlock[1] == 0, "Invalid string table header");
  m_FileVersion = pBlock[0];
  m_FETableStringCount = ByteOrder_LoadLE16(pBlock + 2);
  m_Version = ByteOrder_LoadLE32(pBlock + 4);
  const uint32_t StringCount = ByteOrder_LoadLE32(pBlock + 8);
  m_FETablesOffset = ByteOrder_LoadLE32(pBlock + 12);
  m_DataSize = 0;
  m_pDevStrings = nullptr;
  QFASSERT(m_FETablesOffset == 0 || m_FETableStringCount != 0,
           "FE textual-lookup table present but contains no strings");
  QFASSERTF(m_FileVersion != 0,
            "0;Warning - String file contains older 16bit offsets for textual string ID table - support for this "
            "will be removed soon (file: %s)",
            pName ? pName : "");
  // The string offset table must fit before anything reads it.
  if (StringCount > m_Size / 4) {
    QFFAILF("6;String table '%s' is damaged: %s", pName ? pName : "", "the string offsets run past the file");
    Release();
    return false;
  }
  m_StringCount = static_cast<int32_t>(StringCount);
  if (const char* pProblem = CheckLayout(pName)) {
    QFFAILF("6;String table '%s' is damaged: %s", pName ? pName : "", pProblem);
    Release();
    return false;
  }
  ReverseBytes();
  return true;
}

const char* tQFText_StringTable::CheckLayout(const char* pName) {
  const uint8_t* d = m_pData;
  const uint32_t Size = m_Size;
  // A text starting at t ends inside the file exactly when a zero byte lies
  // at t or after it, that is when t is not past the last zero.
  int64_t LastZero = -1;
  for (uint32_t i = Size; i > 0; --i)
    if (d[i - 1] == 0) {
      LastZero = i - 1;
      break;
    }
  auto TextFits = [&](uint64_t t) { return static_cast<int64_t>(t) <= LastZero; };

  const uint64_t StringBase = 4ull * static_cast<uint32_t>(m_StringCount);
  for (int32_t s = 0; s < m_StringCount; ++s) {
    const uint32_t Word = ByteOrder_LoadLE32(d + 4 * s);
    const uint32_t Phrases = Word >> 24;
    const uint64_t Start = StringBase + (Word & 0xFFFFFF);
    if (Phrases == 0) continue;  // reported by ReverseBytes; looks up as the empty text
    const uint64_t OffsetsEnd = Start + 2ull * (Phrases - 1);
    if (OffsetsEnd > Size) return "a string's phrase offsets run past the file";
    if (!TextFits(OffsetsEnd)) return "a string's text runs past the file";
    for (uint32_t k = 1; k < Phrases; ++k)
      if (!TextFits(Start + ByteOrder_LoadLE16(d + Start + 2 * (k - 1)))) return "a phrase runs past the file";
  }

  if (m_FETablesOffset != 0) {
    const uint64_t Entries = static_cast<uint64_t>(m_FETablesOffset);
    const uint64_t TextBase = Entries + static_cast<uint64_t>(EntrySize(m_FileVersion)) * m_FETableStringCount;
    if (TextBase > Size) return "the ID table runs past the file";
    for (int32_t e = 0; e < m_FETableStringCount; ++e) {
      int32_t String;
      const uint8_t* pEntry = d + Entries + static_cast<uint64_t>(EntrySize(m_FileVersion)) * e;
      const uint32_t TextOffset = EntryTextOffset(pEntry, m_FileVersion);
      String = static_cast<int32_t>(ByteOrder_LoadLE16(pEntry + (m_FileVersion == 0 ? 2 : 4)));
      if (String >= m_StringCount) return "an ID names a string that does not exist";
      if (!TextFits(TextBase + TextOffset)) return "an ID text runs past the file";
    }
  }
  return nullptr;
}

void tQFText_StringTable::ReverseBytes() {
  for (int32_t s = 0; s < m_StringCount; ++s) {
    const uint32_t Word = StringWord(s);
    const uint32_t Phrases = Word >> 24;
    QFASSERT(Phrases != 0, "Every string should have at least one phrase - Data broken");
    // The block's address is m_pData (an even address) plus the offsets.
    QFASSERT(Phrases <= 1 || ((4u * m_StringCount + (Word & 0xFFFFFF)) & 1) == 0,
             "Pointer to phrase mini-offset table is not 16-bit aligned");
  }
  QFASSERT((m_FETablesOffset & 1) == 0, "FE table pointer not 16-bit aligned");
}

uint32_t tQFText_StringTable::StringWord(int32_t String) const { return ByteOrder_LoadLE32(m_pData + 4 * String); }

int32_t tQFText_StringTable::GetPhraseCount(int32_t String) const {
  if (String < 0 || String >= m_StringCount) return 0;
  return static_cast<int32_t>(StringWord(String) >> 24);
}

const char* tQFText_StringTable::MessageLookup(int32_t String, int32_t Phrase) const {
  QFASSERT(String >= 0, "Negative string index");
  QFASSERT(Phrase >= 0, "Negative phrase index");
  if (String < 0) return kEmptyText;
  if (String >= m_StringCount) {
    QFFAILF("Invalid string ID: %d", String);
    return kEmptyText;
  }
  const uint32_t Word = StringWord(String);
  const int32_t Phrases = static_cast<int32_t>(Word >> 24);
  if (Phrase >= Phrases) {
    QFFAILF("Invalid phrase index: %d (string %d has only %d phrases)", Phrase, String, Phrases);
    return kEmptyText;
  }
  if (Phrase < 0) return kEmptyText;
  const uint8_t* pBlock = m_pData + 4u * m_StringCount + (Word & 0xFFFFFF);
  if (Phrase == 0) return reinterpret_cast<const char*>(pBlock + 2 * (Phrases - 1));
  return reinterpret_cast<const char*>(pBlock + ByteOrder_LoadLE16(pBlock + 2 * (Phrase - 1)));
}

const char* tQFText_StringTable::IDText(int32_t Index, int32_t* pStringIndex) const {
  const uint32_t Size = EntrySize(m_FileVersion);
  const uint8_t* pEntry = m_pData + m_FETablesOffset + Size * static_cast<uint32_t>(Index);
  const uint32_t TextOffset = EntryTextOffset(pEntry, m_FileVersion);
  if (pStringIndex) *pStringIndex = static_cast<int32_t>(ByteOrder_LoadLE16(pEntry + Size - 2));
  return reinterpret_cast<const char*>(m_pData + m_FETablesOffset + Size * m_FETableStringCount + TextOffset);
}

const char* tQFText_StringTable::GetIDText(int32_t Index, int32_t* pStringIndex) const {
  if (m_FETablesOffset == 0 || Index < 0 || Index >= m_FETableStringCount) {
    if (pStringIndex) *pStringIndex = -1;
    return nullptr;
  }
  return IDText(Index, pStringIndex);
}

int32_t tQFText_StringTable::GetStringID(const char* pText) const {
  if (m_FETablesOffset == 0) {
    QFFAIL("No ID text available in the loaded string table");
    return -1;
  }
  // An empty ID table finds nothing (the search would start at entry -1).
  if (m_FETableStringCount == 0 || pText == nullptr) return -1;
  int32_t Low = 0, High = m_FETableStringCount - 1;
  int32_t String;
  while (High - Low > 1) {
    const int32_t Middle = (Low + High) / 2;
    const int32_t Cmp = std::strcmp(pText, IDText(Middle, &String));
    if (Cmp == 0) return String;
    if (Cmp < 0)
      High = Middle - 1;
    else
      Low = Middle + 1;
  }
  if (std::strcmp(pText, IDText(Low, &String)) == 0) return String;
  if (std::strcmp(pText, IDText(High, &String)) == 0) return String;
  return -1;
}
