// What the description reader's source files share.
#pragma once

#include <cstdint>

#include "MenuLib/MLXML.h"

// White space: a byte whose value read as a signed 8-bit number is at most
// 32 (control characters, space and every byte from 0x80), whatever the
// signedness of plain char.
bool MLXML_IsWhite(char c);
// Length bytes and a terminator in the text buffer (not filled); null when
// no room can be claimed.
char* MLXML_ClaimText(int32_t Length);
// The reader's own blocks (null for no bytes or no room); Release takes null.
void* MLXML_Claim(int32_t Bytes);
void MLXML_Release(void* p);
// The source is in the chain of sources of one of the running loads.
bool MLXML_IsInAnyChain(const tMLXML::tTextFile* pSource);
// Forgets the template body being recorded.
void MLXML_ResetRecord();

#include <strings.h>

#include <cstddef>

// Keyword values compare without letter case; a boolean is true exactly
// for "true".
inline bool MLXML_Is(const char* pValue, const char* pWord) { return strcasecmp(pValue, pWord) == 0; }
inline bool MLXML_IsTrue(const char* pValue) { return MLXML_Is(pValue, "true"); }

// A keyword of a value table and what it stands for.
struct tMLXMLWord {
  const char* m_pWord;
  int32_t m_Value;
};
// The value of the word pValue names, or -1 when it is not in the table.
template <size_t N>
int32_t MLXML_Lookup(const char* pValue, const tMLXMLWord (&Words)[N]) {
  for (const tMLXMLWord& rWord : Words)
    if (MLXML_Is(pValue, rWord.m_pWord)) return rWord.m_Value;
  return -1;
}

inline int16_t MLXML_Saturate16(int32_t Value) {
  if (Value > INT16_MAX) return INT16_MAX;
  if (Value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(Value);
}

// Up to Max numbers "%d,%d,..." as the standard scanning reads them (white
// space before each number, a comma right after each but the last): the
// numbers read are stored in order, the others left as they were.  Answers
// how many were read.
int32_t MLXML_ScanList(const char* pText, int32_t* pValues, int32_t Max);
