// Reading a fuzz target's bytes as numbers; past the end every read is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzInput {
  const uint8_t* p;
  size_t n;
  size_t pos = 0;

  bool More() const { return pos < n; }
  uint8_t U8() { return pos < n ? p[pos++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>((U8() << 8) | U8()); }
  uint32_t U32() { return (uint32_t(U8()) << 24) | (uint32_t(U8()) << 16) | (uint32_t(U8()) << 8) | U8(); }
  float F() {
    uint32_t b = U32();
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }
};
