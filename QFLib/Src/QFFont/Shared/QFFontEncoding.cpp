// The engine's text encoding: conversion, stepping, copying, upper case.
#include "QFFont/QFFontEncoding.h"

#include "QFFont/QFFontCodec.h"

#include "QFDebug/QFDebug.h"

namespace {
inline uint8_t Byte(const char* p) { return static_cast<uint8_t>(*p); }
inline bool TopBit(const char* p) { return (Byte(p) & 0x80) != 0; }

// Upper case of one code (see QFFont_ToUpper).
int32_t UpperCode(int32_t c) {
  if ((c >= 0x61 && c <= 0x7A) || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE)) return c - 0x20;
  if (c <= 0xFF) return c;  // ß, ÷ and ÿ among them
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~1;
  // Ź ź, Ż ż, Ž ž: the lower-case letter is the even code.  ĸ, Ÿ and ſ have
  // no upper case of their own here and stay.
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  return c;
}

// The shared loop of the two encoders: each code, encoded, while the bytes
// written stay below Size - 3; then the terminator.  Returns the bytes written
// including it; bStopped tells whether the limit ended the loop early.
template <typename tNext>
int32_t EncodeLoop(char* pOut, int32_t Size, tNext Next, bool& bStopped) {
  bStopped = false;
  if (Size <= 0) return 0;
  int32_t n = 0;
  int32_t c;
  while ((c = Next()) != 0) {
    if (n >= Size - 3) {
      bStopped = true;
      break;
    }
    n += QFFont_EncodeChar(static_cast<uint16_t>(c), pOut + n);
  }
  pOut[n++] = 0;
  return n;
}
}  // namespace

int32_t QFFont_DecodeChar(const char** ppText) { return QFFontCodec_Decode(ppText); }

int32_t QFFont_EncodeChar(uint16_t Code, char* pOut) { return QFFontCodec_Encode(Code, pOut); }

const char* QFFont_EncodeStringNextChar(const char* pText) {
  while (TopBit(pText)) ++pText;
  if (*pText != 0) ++pText;
  return pText;
}

const char* QFFont_EncodeStringPrevChar(const char* p, const char* pStart) {
  if (p == nullptr || p <= pStart) return p;
  while (p > pStart && TopBit(p - 1)) --p;
  return p;
}

int32_t QFFont_EncodeString(char* pOut, const uint16_t* pText, int32_t Size) {
  bool bStopped;
  const int32_t n = EncodeLoop(pOut, Size, [&pText]() -> int32_t { return *pText ? *pText++ : 0; }, bStopped);
  QFASSERTL(!bStopped, ASSERT_ERROR, "QFFont_EncodeString Warning, Result string may be too large for target buffer.");
  return n;
}

int32_t QFFont_EncodeStringHIGHASCII(char* pOut, const char* pText, int32_t Size) {
  bool bStopped;
  const int32_t n = EncodeLoop(pOut, Size, [&pText]() -> int32_t { return *pText ? Byte(pText++) : 0; }, bStopped);
  // The loop's count before the terminator is n - 1.
  QFASSERT(Size <= 0 || n - 1 < Size - 3, "Buffer is too small for conversion");
  return n;
}

int32_t QFFont_EncodeStringUTF16Sz(uint16_t* pOut, const char* pText, int32_t Size) {
  if (Size <= 0) return 0;
  int32_t n = 0;
  while (*pText != 0 && n < Size - 1) pOut[n++] = static_cast<uint16_t>(QFFont_DecodeChar(&pText));
  pOut[n] = 0;
  return n;
}

int32_t QFFont_EncodeStringNCopy(char* pTo, const char* pFrom, int32_t Size) {
  if (Size <= 0) return 0;
  int32_t n = 0;
  while (n < Size && pFrom[n] != 0) {
    pTo[n] = pFrom[n];
    ++n;
  }
  if (n < Size) {
    pTo[n] = 0;
    return n;
  }
  // The copy filled the buffer: make room for the terminator without leaving
  // the lead bytes of a cut character behind.
  n = Size - 1;
  pTo[n] = 0;
  while (n > 0 && TopBit(pTo + n - 1)) pTo[--n] = 0;
  return n;
}

int32_t QFFont_ToUpper(char* pTo, const char* pFrom, int32_t Size) {
  QFASSERT(pTo != pFrom, "QFFont_ToUpper - Source and dest buffers are the same");
  int32_t count = 0;
  int32_t written = 0;
  bool bFull = Size <= 0;
  const char* p = pFrom;
  for (;;) {
    const int32_t c = QFFont_DecodeChar(&p);
    char bytes[3];
    const int32_t n = QFFont_EncodeChar(static_cast<uint16_t>(UpperCode(c)), bytes);
    if (!bFull && written + n < Size) {
      for (int32_t i = 0; i < n; ++i) pTo[written + i] = bytes[i];
      written += n;
    } else {
      bFull = true;
    }
    count += n;
    if (c == 0) break;
  }
  // The terminator ends what was appended, also when the text was cut.
  if (Size > 0) pTo[written < Size ? written : Size - 1] = 0;
  return count;
}

bool QFFont_CheckPlotable(const char* pText) {
  if (pText == nullptr) return false;
  int32_t c;
  while ((c = QFFont_DecodeChar(&pText)) != 0)
    if (c < 32) return false;
  return true;
}
