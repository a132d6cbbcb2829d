// Texts of the content database and their unit substitution blocks.
//
// A raw text may hold blocks "#o;metric;imperial#" (o: m distance, s speed,
// t temperature; "##" is one '#', and ";;" inside a block one ';').  The
// first UpdateStringFormatting rewrites each such text in place into
//   main text (the chosen alternatives) \0
//   for each block: 4-byte header, the other alternative \0
// which never needs more bytes than the raw text; later updates swap the
// alternatives in place, keeping the total size, so texts never move.
#include <cstring>

#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "SaveGame/OrbianSaveSystem.h"

namespace {

// The option's current choice.  The writing pass stores an unknown option
// as distance and reports it once, so during conversion an unknown option
// follows the distance option without a report; elsewhere it is reported and
// chooses metric.
bool MetricChoice(char Option, bool bUnknownIsDistance) {
  const tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile();
  if (!pProfile) return true;
  switch (Option) {
    case 'm': return pProfile->GetUseMetricDistance();
    case 's': return pProfile->GetUseMetricSpeed();
    case 't': return pProfile->GetUseMetricTemperature();
    default:
      if (bUnknownIsDistance) return pProfile->GetUseMetricDistance();
      QFFAILF("6;Unrecognised string substitution option '%c'", Option);
      return true;
  }
}
bool MetricChosen(char Option) { return MetricChoice(Option, true); }

// Option number stored in a header: 1 m, 2 s, 3 t; 0 for any other.
uint8_t OptionNumber(char Option) {
  switch (Option) {
    case 'm': return 1;
    case 's': return 2;
    case 't': return 3;
    default: return 0;
  }
}

char OptionLetter(uint8_t SubType) {
  switch (SubType & 3) {
    case 2: return 's';
    case 3: return 't';
    default: return 'm';
  }
}

// The longest text that a block's 16-bit offset can point into, with its
// terminator.
constexpr uint32_t MAX_CONVERTED_SOURCE = 65536;
constexpr uint32_t MAX_ALTERNATIVE = 255;

}  // namespace

bool UsingMetricOption(char Option) { return MetricChoice(Option, false); }

tDBPackage::tStringSubHeader tDBPackage::ReadSubHeader(const char* p) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
  tStringSubHeader Header;
  Header.uOffset = ByteOrder_LoadLE16(b);
  Header.uSize = b[2];
  Header.uSubType = b[3];
  return Header;
}

void tDBPackage::WriteSubHeader(char* p, const tStringSubHeader& Header) {
  uint8_t* b = reinterpret_cast<uint8_t*>(p);
  ByteOrder_StoreLE16(b, Header.uOffset);
  b[2] = Header.uSize;
  b[3] = Header.uSubType;
}

// --- The text table --------------------------------------------------------

const tDBPackage::tStringEntry* tDBPackage::BinaryFindStringEntry(int32_t StringID) const {
  if (m_StringCount <= 0 || !m_pStringTable) return nullptr;
  if (m_pStringTable[0].uStringID == StringID) return &m_pStringTable[0];
  if (m_pStringTable[m_StringCount - 1].uStringID == StringID) return &m_pStringTable[m_StringCount - 1];
  int32_t Lo = 0;
  int32_t Hi = m_StringCount - 1;
  while (Hi - Lo > 1) {
    const int32_t Mid = Lo + (Hi - Lo) / 2;
    const int32_t ID = m_pStringTable[Mid].uStringID;
    if (ID < StringID)
      Lo = Mid;
    else if (ID == StringID)
      return &m_pStringTable[Mid];
    else
      Hi = Mid;
  }
  return nullptr;
}

const char* tDBPackage::GetString(int32_t StringID) const {
  const tStringEntry* pEntry = BinaryFindStringEntry(StringID);
  if (!pEntry) return nullptr;
  char* pText = m_pStrings + pEntry->uOffset;
  // A text that begins with '{' shows that brace and its closing braces as
  // blanks; the text no longer begins with '{' afterwards, so this runs once.
  if (pText[0] == '{') {
    pText[0] = ' ';
    for (char* p = pText + 1; *p; ++p)
      if (*p == '}') *p = ' ';
  }
  return pText;
}

void tDBPackage::UpdateStringFormatting() {
  const char* pEnd = m_pStrings ? m_pStrings + m_StringsSize + 1 : nullptr;
  for (int32_t i = 0; i < m_StringCount; ++i) {
    tStringEntry& rEntry = m_pStringTable[i];
    char* pText = m_pStrings + rEntry.uOffset;
    if (rEntry.uSubCount == UNCONVERTED)
      rEntry.uSubCount = ConvertRawString(pText, rEntry.uStringID);
    else if (rEntry.uSubCount > 0)
      ConvertFormattedString(pText, rEntry.uSubCount, pEnd);
  }
}

// --- Parsing ---------------------------------------------------------------

bool tDBPackage::ProcessRawString(tStringProcessInfo& rInfo, tStringHandler pHandler) {
  if (!rInfo.pSource) {
    QFFAIL("pSource cannot be NULL");
    return false;
  }
  const char* pSource = rInfo.pSource;
  tStringProcessType State = NORMAL_TEXT;
  const char* p = pSource;
  enum { NONE, END, NESTED } Error = NONE;
  while (Error == NONE) {
    rInfo.pRead = p;
    const char c = *p;
    if (c == 0) {
      if (State != NORMAL_TEXT) {
        Error = END;
        break;
      }
      pHandler(rInfo, NORMAL_TEXT, 0);
      return true;
    }
    if (c == '#') {
      if (p[1] == '#') {
        pHandler(rInfo, State, '#');
        p += 2;
      } else if (State == IMPERIAL_TEXT) {
        pHandler(rInfo, IMPERIAL_END, 0);
        rInfo.uOptionChar = 0;
        State = NORMAL_TEXT;
        ++p;
      } else if (State == METRIC_TEXT) {
        Error = NESTED;
      } else if (p[1] == 0) {
        // A '#' (or "#o") at the very end: the block has no room to begin.
        Error = END;
      } else {
        rInfo.uOptionChar = p[1];
        pHandler(rInfo, OPTION_CHAR, p[1]);
        if (p[2] == 0) {
          Error = END;
        } else if (p[2] != ';') {
          QFFAILF("6;Syntax error in string: expected '%c'\n\"%s\"", ';', pSource);
          rInfo.uSubCount = 0;
          return false;
        } else {
          pHandler(rInfo, METRIC_BEGIN, 0);
          State = METRIC_TEXT;
          p += 3;
        }
      }
      continue;
    }
    if (c == ';' && State != NORMAL_TEXT) {
      if (p[1] == ';') {
        pHandler(rInfo, State, ';');
        p += 2;
      } else if (State == METRIC_TEXT) {
        pHandler(rInfo, METRIC_END, 0);
        pHandler(rInfo, IMPERIAL_BEGIN, 0);
        State = IMPERIAL_TEXT;
        ++p;
      } else {
        QFFAILF("6;Syntax error in string; unexpected '%c'\n\"%s\"", ';', pSource);
        rInfo.uSubCount = 0;
        return false;
      }
      continue;
    }
    pHandler(rInfo, State, c);
    ++p;
  }
  if (Error == NESTED)
    QFFAILF("6;Syntax error in string; unexpected nested substitution block\n\"%s\"", pSource);
  else
    QFFAILF("6;Syntax error in string; unexpected end of string\n\"%s\"", pSource);
  rInfo.uSubCount = 0;
  return false;
}

void tDBPackage::CountRawStringLengths(tStringProcessInfo& r, tStringProcessType Type, char c) {
  switch (Type) {
    case OPTION_CHAR:
      ++r.uSubCount;
      r.bMetricShown = MetricChosen(c);
      r.uMetricLength = r.uImperialLength = 0;
      break;
    case NORMAL_TEXT: ++r.uMainLength; break;
    case METRIC_TEXT:
      ++(r.bMetricShown ? r.uMainLength : r.uAltLength);
      ++r.uMetricLength;
      break;
    case IMPERIAL_TEXT:
      ++(r.bMetricShown ? r.uAltLength : r.uMainLength);
      ++r.uImperialLength;
      break;
    case METRIC_END:
    case IMPERIAL_END: {
      const uint32_t Length = Type == METRIC_END ? r.uMetricLength : r.uImperialLength;
      if (Length > r.uLongestAlternative) r.uLongestAlternative = Length;
      if (Length == 0) r.bEmptyAlternative = true;
      break;
    }
    default: break;
  }
}

namespace {

// Writes one byte at rp, unless that passes the work buffer.
void WriteByte(tDBPackage::tStringProcessInfo& r, char*& rp, char c) {
  if (rp >= r.pDest + r.uSourceLength) {
    QFFAILF("BUFFER OVERFLOW IMMINENT\n%s", r.pSource);
    return;
  }
  *rp++ = c;
}

// The block that pHeader starts must have a shown and a stored alternative.
void CheckBlockNotEmpty(const tDBPackage::tStringProcessInfo& r) {
  if (!r.pHeader) return;
  const bool bEmpty = r.pHeader[2] == 0 || r.pHeader[tDBPackage::SUBHEADER_BYTES] == 0;
  QFASSERTF(!bEmpty, "1;Zero length substitution string; Possible syntax error?\n\"%s\"", r.pSource);
}

}  // namespace

void tDBPackage::ReformatRawString(tStringProcessInfo& r, tStringProcessType Type, char c) {
  switch (Type) {
    case NORMAL_TEXT:
      WriteByte(r, r.pMainWrite, c);
      if (c == 0) CheckBlockNotEmpty(r);
      break;
    case OPTION_CHAR: {
      CheckBlockNotEmpty(r);
      ++r.uSubCount;
      r.bMetricShown = MetricChosen(c);
      uint8_t Option = OptionNumber(c);
      if (Option == 0) {
        QFFAILF("Unrecognised string substitution option '%c'", c);
        Option = 1;
      }
      if (r.pAltWrite + SUBHEADER_BYTES > r.pDest + r.uSourceLength) {
        QFFAILF("BUFFER OVERFLOW IMMINENT\n%s", r.pSource);
        r.pHeader = nullptr;
        break;
      }
      tStringSubHeader Header;
      Header.uOffset = static_cast<uint16_t>(r.pMainWrite - r.pDest);
      Header.uSize = 0;
      Header.uSubType = static_cast<uint8_t>(Option | (r.bMetricShown ? SHOWN_METRIC : SHOWN_IMPERIAL));
      WriteSubHeader(r.pAltWrite, Header);
      r.pHeader = r.pAltWrite;
      r.pAltWrite += SUBHEADER_BYTES;
      break;
    }
    case METRIC_TEXT:
    case IMPERIAL_TEXT:
      if ((Type == METRIC_TEXT) == r.bMetricShown) {
        WriteByte(r, r.pMainWrite, c);
        if (r.pHeader) {
          uint8_t& rSize = reinterpret_cast<uint8_t&>(r.pHeader[2]);
          if (rSize == MAX_ALTERNATIVE)
            QFFAILF("Overflow: substitute text must be under 256 characters long!\n%s", r.pSource);
          else
            ++rSize;
        }
      } else {
        WriteByte(r, r.pAltWrite, c);
      }
      break;
    case METRIC_END:
      if (!r.bMetricShown) WriteByte(r, r.pAltWrite, 0);
      break;
    case IMPERIAL_END:
      if (r.bMetricShown) WriteByte(r, r.pAltWrite, 0);
      break;
    default: break;
  }
}

uint32_t tDBPackage::ConvertRawString(char* pText, int32_t StringID) {
  (void)StringID;
  if (!pText) return 0;
  tStringProcessInfo Info;
  Info.pSource = pText;
  Info.uSourceLength = static_cast<uint32_t>(std::strlen(pText)) + 1;
  if (!ProcessRawString(Info, CountRawStringLengths)) return 0;
  if (Info.uMainLength == Info.uSourceLength) return 0;
  // Headers hold 16-bit offsets and 8-bit sizes: a text they cannot describe
  // stays raw.
  if (Info.uSubCount > 0 && Info.uSourceLength > MAX_CONVERTED_SOURCE) {
    QFFAILF("Overflow: text with substitutions must be under 65536 characters long!\n%.64s", pText);
    return 0;
  }
  if (Info.uLongestAlternative > MAX_ALTERNATIVE) {
    QFFAILF("Overflow: substitute text must be under 256 characters long!\n%s", pText);
    return 0;
  }

  char* pDest = DBMem::ClaimArray<char>(static_cast<int32_t>(Info.uSourceLength), true);
  if (!pDest) {
    QFFAIL("Unable to allocate pDest!");
    return 0;
  }
  Info.pDest = pDest;
  Info.pMainWrite = pDest;
  Info.pAltWrite = pDest + Info.uMainLength;
  Info.pHeader = nullptr;
  Info.uSubCount = 0;
  const bool bOk = ProcessRawString(Info, ReformatRawString);
  uint32_t Blocks = 0;
  if (bOk) {
    std::memcpy(pText, pDest, Info.uSourceLength);
    Blocks = Info.uSubCount;
  }
  DBMem::Release(pDest);
  return Blocks;
}

void tDBPackage::ConvertFormattedString(char* pText, uint32_t SubCount, const char* pEnd) {
  if (!pText || SubCount == 0) return;
  // Without a bound the text is trusted to be one this code converted.
  const char* pLimit = pEnd ? pEnd : pText + 0x7FFFFFFF;
  auto Length = [pLimit](const char* p) -> int64_t {
    const void* pZero = std::memchr(p, 0, static_cast<size_t>(pLimit - p));
    return pZero ? static_cast<const char*>(pZero) - p : -1;
  };
  if (pText >= pLimit) return;
  const int64_t MainLength = Length(pText);
  if (MainLength < 0) return;

  struct tBlock {
    tStringSubHeader m_Header;
    const char* m_pAlt;
    int32_t m_AltLength;
    bool m_bSwap;
  };
  // A block takes 5 bytes at least, so a text the offsets can describe has
  // far fewer than this.
  if (SubCount > MAX_CONVERTED_SOURCE) {
    QFFAIL("Converted text is damaged; its units are left as they are");
    return;
  }
  tBlock* pBlocks = DBMem::ClaimArray<tBlock>(static_cast<int32_t>(SubCount));
  if (!pBlocks) {
    QFFAIL("Unable to allocate the text's blocks");
    return;
  }
  // Read and check every block first: texts that share bytes with another
  // one can be overwritten by its conversion, and such a text is left alone
  // rather than read or written outside its bytes.
  const char* p = pText + MainLength + 1;
  int64_t PrevEnd = 0;
  bool bAnySwap = false;
  bool bValid = true;
  for (uint32_t i = 0; i < SubCount && bValid; ++i) {
    if (pLimit - p < SUBHEADER_BYTES + 1) {
      bValid = false;
      break;
    }
    tBlock& b = pBlocks[i];
    b.m_Header = ReadSubHeader(p);
    b.m_pAlt = p + SUBHEADER_BYTES;
    const int64_t AltLength = Length(b.m_pAlt);
    bValid = AltLength >= 0 && AltLength <= static_cast<int64_t>(MAX_ALTERNATIVE) && b.m_Header.uOffset >= PrevEnd &&
             b.m_Header.uOffset + b.m_Header.uSize <= MainLength;
    b.m_AltLength = static_cast<int32_t>(AltLength);
    PrevEnd = b.m_Header.uOffset + b.m_Header.uSize;
    const bool bMetricShown = (b.m_Header.uSubType & SHOWN_METRIC) != 0;
    b.m_bSwap = UsingMetricOption(OptionLetter(b.m_Header.uSubType)) != bMetricShown;
    bAnySwap |= b.m_bSwap;
    p = b.m_pAlt + AltLength + 1;
  }
  if (!bValid) {
    QFFAIL("Converted text is damaged; its units are left as they are");
    DBMem::Release(pBlocks);
    return;
  }
  if (!bAnySwap) {
    DBMem::Release(pBlocks);
    return;
  }

  // Rebuild in a work buffer of the same size: the main text with swapped
  // alternatives, then each header with the alternative not shown.
  const int64_t Total = p - pText;
  char* pWork = DBMem::ClaimArray<char>(static_cast<int32_t>(Total));
  if (!pWork) {
    QFFAIL("Unable to allocate the text's work buffer");
    DBMem::Release(pBlocks);
    return;
  }
  char* pMain = pWork;
  int64_t NewMainLength = MainLength;
  for (uint32_t i = 0; i < SubCount; ++i)
    if (pBlocks[i].m_bSwap) NewMainLength += pBlocks[i].m_AltLength - pBlocks[i].m_Header.uSize;
  char* pAlt = pWork + NewMainLength + 1;
  int64_t Read = 0;
  for (uint32_t i = 0; i < SubCount; ++i) {
    const tBlock& b = pBlocks[i];
    const int64_t Before = b.m_Header.uOffset - Read;
    std::memcpy(pMain, pText + Read, static_cast<size_t>(Before));
    pMain += Before;
    tStringSubHeader Header = b.m_Header;
    Header.uOffset = static_cast<uint16_t>(pMain - pWork);
    const char* pShown = pText + b.m_Header.uOffset;
    if (b.m_bSwap) {
      std::memcpy(pMain, b.m_pAlt, static_cast<size_t>(b.m_AltLength));
      pMain += b.m_AltLength;
      Header.uSize = static_cast<uint8_t>(b.m_AltLength);
      Header.uSubType = static_cast<uint8_t>((b.m_Header.uSubType & ~(SHOWN_METRIC | SHOWN_IMPERIAL)) |
                                             ((b.m_Header.uSubType & SHOWN_METRIC) ? SHOWN_IMPERIAL : SHOWN_METRIC));
      WriteSubHeader(pAlt, Header);
      std::memcpy(pAlt + SUBHEADER_BYTES, pShown, b.m_Header.uSize);
      pAlt += SUBHEADER_BYTES + b.m_Header.uSize;
    } else {
      std::memcpy(pMain, pShown, b.m_Header.uSize);
      pMain += b.m_Header.uSize;
      WriteSubHeader(pAlt, Header);
      std::memcpy(pAlt + SUBHEADER_BYTES, b.m_pAlt, static_cast<size_t>(b.m_AltLength));
      pAlt += SUBHEADER_BYTES + b.m_AltLength;
    }
    *pAlt++ = 0;
    Read = b.m_Header.uOffset + b.m_Header.uSize;
  }
  std::memcpy(pMain, pText + Read, static_cast<size_t>(MainLength - Read));
  pMain += MainLength - Read;
  *pMain = 0;
  std::memcpy(pText, pWork, static_cast<size_t>(Total));
  DBMem::Release(pWork);
  DBMem::Release(pBlocks);
}
