// One character of the engine's text encoding, encoded and decoded (see
// QFFontEncoding.h).  Header-only, so that host tools writing engine text
// share the engine's own code without linking the engine.
#pragma once

#include <cstdint>

inline int32_t QFFontCodec_Encode(uint16_t Code, char* pOut) {
  uint8_t* p = reinterpret_cast<uint8_t*>(pOut);
  if (Code < 0x80) {
    p[0] = static_cast<uint8_t>(Code);
    return 1;
  }
  p[0] = static_cast<uint8_t>(0x80 + (Code & 0x7F));
  if (Code < 0x2000) {
    p[1] = static_cast<uint8_t>(0x40 + ((Code >> 7) & 0x3F));
    return 2;
  }
  p[1] = static_cast<uint8_t>(0x80 + ((Code >> 7) & 0x3F));
  p[2] = static_cast<uint8_t>(0x80 + ((Code >> 13) & 0x07));
  return 3;
}

inline int32_t QFFontCodec_Decode(const char** ppText) {
  const char* p = *ppText;
  const uint8_t b1 = static_cast<uint8_t>(*p);
  if (!(b1 & 0x80)) {
    if (b1 != 0) *ppText = p + 1;
    return b1;
  }
  int32_t value = b1 & 0x7F;
  ++p;
  // Each further byte is read only while the text has not ended, so a
  // character cut short by the terminator stops on it.
  const uint8_t b2 = static_cast<uint8_t>(*p);
  if (b2 == 0) {
    *ppText = p;
    return value;
  }
  value += (b2 & 0x3F) << 7;
  ++p;
  const uint32_t length = (b2 >> 6) < 2 ? 2 : (b2 >> 6) == 2 ? 3 : 4;
  for (uint32_t i = 3; i <= length; ++i) {
    const uint8_t b = static_cast<uint8_t>(*p);
    if (b == 0) break;
    value += (b & 0x7F) << (i == 3 ? 13 : 20);
    ++p;
  }
  *ppText = p;
  return value;
}

// One character of UTF-8 text (host files the tools read): its code point,
// advancing past it; 0 at the end, with the pointer left on the zero byte.  A
// malformed or cut sequence gives 0xFFFD and moves on by one byte; nothing is
// read past the terminator.
inline int32_t QFFontCodec_DecodeUTF8(const char** ppText) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*ppText);
  const uint8_t b0 = p[0];
  if (b0 < 0x80) {
    if (b0 != 0) ++*ppText;
    return b0;
  }
  const int32_t Length = b0 >= 0xF0 && b0 < 0xF8 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  int32_t Code = Length == 4 ? (b0 & 0x07) : Length == 3 ? (b0 & 0x0F) : (b0 & 0x1F);
  for (int32_t i = 1; i < Length; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      ++*ppText;
      return 0xFFFD;
    }
    Code = (Code << 6) | (p[i] & 0x3F);
  }
  if (Length == 0) {
    ++*ppText;
    return 0xFFFD;
  }
  *ppText += Length;
  return Code;
}
