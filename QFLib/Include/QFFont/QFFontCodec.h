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
