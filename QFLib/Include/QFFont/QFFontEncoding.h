// The engine's text encoding.
//
// Engine text is a zero-terminated byte string.  A character code below 128
// is one byte; codes 0x80-0x1FFF take two bytes and 0x2000-0xFFFF three.  The
// low seven bits of a code travel in the first byte, whose top bit is set for
// every multi-byte character; the top two bits of the second byte give the
// length (00 or 01: two bytes, 10: three, 11: four, which is accepted but
// never written):
//
//   one byte    c                 0x01-0x7F
//   two bytes   0x80 + (c & 0x7F), 0x40 + ((c >> 7) & 0x3F)
//   three bytes 0x80 + (c & 0x7F), 0x80 + ((c >> 7) & 0x3F), 0x80 + ((c >> 13) & 7)
//
// A Latin-1 code 0x80-0xFF keeps its byte and adds 0x41.  For one- and
// two-byte characters every byte but the last has its top bit set and the
// last has it clear; stepping and copying rely on that alone, so they do not
// see the boundary after a three-byte character.
//
// Every function is stateless and may be called from any thread.  No
// function writes beyond the output size it is given, and none reads beyond
// the terminating zero of its input.
#pragma once

#include <cstdint>

// The next character's code, advancing the pointer past it; 0 at the end,
// with the pointer left on the zero byte.  A character cut short by the
// terminator gives the value of the bytes present and stops on the zero.
int32_t QFFont_DecodeChar(const char** ppText);
inline int32_t QFFont_DecodeChar(char** ppText) {
  const char* p = *ppText;
  const int32_t c = QFFont_DecodeChar(&p);
  *ppText += p - *ppText;
  return c;
}

// Writes the 1, 2 or 3 bytes of a code (code 0: one zero byte) and returns
// their number; no terminator.
int32_t QFFont_EncodeChar(uint16_t Code, char* pOut);

// From the start of a character to the start of the next; stays on the
// terminator.
const char* QFFont_EncodeStringNextChar(const char* pText);
inline char* QFFont_EncodeStringNextChar(char* pText) {
  return pText + (QFFont_EncodeStringNextChar(static_cast<const char*>(pText)) - pText);
}
// From any byte of a character to its start, never before pStart.
const char* QFFont_EncodeStringPrevChar(const char* p, const char* pStart);
inline char* QFFont_EncodeStringPrevChar(char* p, const char* pStart) {
  return p ? p + (QFFont_EncodeStringPrevChar(static_cast<const char*>(p), pStart) - p) : p;
}

// UTF-16 (each unit on its own) / 8-bit Latin-1 text to engine text.  Stops
// before a character once the bytes written reach Size - 3, so a character
// is never cut; returns the bytes written including the terminator (0, and
// nothing written, for a Size of 0 or less).
int32_t QFFont_EncodeString(char* pOut, const uint16_t* pText, int32_t Size);
int32_t QFFont_EncodeStringHIGHASCII(char* pOut, const char* pText, int32_t Size);
// Engine text to UTF-16: at most Size - 1 units and a zero unit; returns the
// units before the zero.
int32_t QFFont_EncodeStringUTF16Sz(uint16_t* pOut, const char* pText, int32_t Size);
// Copies at most Size - 1 bytes and a terminator, never ending inside a one-
// or two-byte character; returns the length of the copy.
int32_t QFFont_EncodeStringNCopy(char* pTo, const char* pFrom, int32_t Size);
// Upper-cases Latin-1 and Latin Extended-A letters into pTo (as much as fits
// in Size with a terminator); returns the bytes the whole result needs,
// terminator included, so a result of Size or more means it was cut.
int32_t QFFont_ToUpper(char* pTo, const char* pFrom, int32_t Size);
// False for a null text or one holding a control character (code below 32).
bool QFFont_CheckPlotable(const char* pText);
