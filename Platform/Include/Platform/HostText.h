// Small character readers shared by the console layer's and the engine's
// text-file readers. They read plain ASCII whatever the process locale.
#pragma once

#include <cstdint>

// The value of one hexadecimal digit, either case; -1 for any other character.
inline int32_t HostHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A colour written as exactly eight hexadecimal digits (0xRRGGBBAA without the
// "0x"), from p's Length characters; false, with rValue untouched, otherwise.
inline bool HostReadHexColour(const char* p, int32_t Length, uint32_t& rValue) {
  if (Length != 8) return false;
  uint32_t Value = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t Digit = HostHexDigit(p[i]);
    if (Digit < 0) return false;
    Value = (Value << 4) | static_cast<uint32_t>(Digit);
  }
  rValue = Value;
  return true;
}
