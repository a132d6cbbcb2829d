// Reading a fuzz target's bytes as numbers; past the end every read is 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/ByteOrder.h"

struct FuzzInput {
  const uint8_t* p;
  size_t n;
  size_t pos = 0;

  bool More() const { return pos < n; }
  uint8_t U8() { return pos < n ? p[pos++] : 0; }
  // Big-endian.  A braced list reads its bytes in order, where the operands
  // of one expression would be read in an order the compiler chooses.
  uint16_t U16() {
    const uint8_t b[2] = {U8(), U8()};
    return ByteOrder_LoadBE16(b);
  }
  uint32_t U32() {
    const uint8_t b[4] = {U8(), U8(), U8(), U8()};
    return ByteOrder_LoadBE32(b);
  }
  float F() {
    const uint8_t b[4] = {U8(), U8(), U8(), U8()};
    return ByteOrder_LoadBEFloat(b);
  }
};
