/*
 * Checks the byte-order helpers for 16, 32 and 64-bit integers and for floats against byte
 * patterns written out by hand. A table of widths and orders drives one loop, which loads from one
 * guarded buffer, stores into another and then holds the forms taking a flag against the fixed
 * ones. Floats are compared through their bits where ordinary equality would not do, and the last
 * test ties the swaps to the way the host itself lays out integers.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/ByteOrder.h"

namespace {

// The bytes 01 02 .. 08 at an odd address, between guard bytes that no load
// or store may touch.
struct GuardedField {
  uint8_t m_Bytes[12] = {0xEE, 0xEE, 0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 0xEE};
  uint8_t* Field() { return m_Bytes + 3; }
  // Bytes 0 to 2 and byte 11 must still hold 0xEE, and the part of the field past Width must be
  // zero, so the caller has to clear all eight field bytes before storing. With Width 2 the store
  // owns bytes 3 and 4, and bytes 5 to 10 are checked for zero.
  bool GuardsIntact(int Width) const {
    for (int i = 0; i < 3; ++i)
      if (m_Bytes[i] != 0xEE) return false;
    for (int i = 3 + Width; i < 12; ++i)
      if (m_Bytes[i] != (i < 11 ? 0 : 0xEE)) return false;
    return true;
  }
};

struct tWidthCase {
  const char* m_pName;
  int m_Width;
  bool m_bLittle;
  uint64_t m_Value;  // of the bytes 01 02 .. in that order
  // Values are widened to 64 bits so that one table can hold all three widths. The lambdas below
  // capture nothing, which is what lets them convert to plain function pointers.
  uint64_t (*m_pLoad)(const void*);
  void (*m_pStore)(void*, uint64_t);
};

const tWidthCase kWidthCases[] = {
    {"BE16", 2, false, 0x0102u, [](const void* p) -> uint64_t { return ByteOrder_LoadBE16(p); },
     [](void* p, uint64_t v) { ByteOrder_StoreBE16(p, static_cast<uint16_t>(v)); }},
    {"LE16", 2, true, 0x0201u, [](const void* p) -> uint64_t { return ByteOrder_LoadLE16(p); },
     [](void* p, uint64_t v) { ByteOrder_StoreLE16(p, static_cast<uint16_t>(v)); }},
    {"BE32", 4, false, 0x01020304u, [](const void* p) -> uint64_t { return ByteOrder_LoadBE32(p); },
     [](void* p, uint64_t v) { ByteOrder_StoreBE32(p, static_cast<uint32_t>(v)); }},
    {"LE32", 4, true, 0x04030201u, [](const void* p) -> uint64_t { return ByteOrder_LoadLE32(p); },
     [](void* p, uint64_t v) { ByteOrder_StoreLE32(p, static_cast<uint32_t>(v)); }},
    {"BE64", 8, false, 0x0102030405060708ull, [](const void* p) -> uint64_t { return ByteOrder_LoadBE64(p); },
     [](void* p, uint64_t v) { ByteOrder_StoreBE64(p, v); }},
    {"LE64", 8, true, 0x0807060504030201ull, [](const void* p) -> uint64_t { return ByteOrder_LoadLE64(p); },
     [](void* p, uint64_t v) { ByteOrder_StoreLE64(p, v); }},
};

}  // namespace

TEST(PlatformByteOrder, LoadsAndStoresEveryWidthInBothOrdersAtAnOddAddress) {
  for (const tWidthCase& C : kWidthCases) {
    SCOPED_TRACE(C.m_pName);
    GuardedField Source;
    EXPECT_EQ(C.m_pLoad(Source.Field()), C.m_Value);

    GuardedField Target;
    // Left at 1 to 8, the field would pass the byte check even if the store did nothing.
    std::memset(Target.Field(), 0, 8);
    C.m_pStore(Target.Field(), C.m_Value);
    // The bytes count upwards in both orders because m_Value already differs: LE32 stores
    // 0x04030201 and BE32 stores 0x01020304, and both give 01 02 03 04.
    for (int i = 0; i < C.m_Width; ++i) EXPECT_EQ(Target.Field()[i], i + 1) << "byte " << i;
    EXPECT_TRUE(Target.GuardsIntact(C.m_Width)) << "a store wrote outside its field";

    // The forms that take the order as a flag agree with the fixed ones.
    uint8_t Flagged[8] = {};
    switch (C.m_Width) {
      case 2:
        EXPECT_EQ(ByteOrder_Load16(Source.Field(), C.m_bLittle), C.m_Value);
        ByteOrder_Store16(Flagged, static_cast<uint16_t>(C.m_Value), C.m_bLittle);
        break;
      case 4:
        EXPECT_EQ(ByteOrder_Load32(Source.Field(), C.m_bLittle), C.m_Value);
        ByteOrder_Store32(Flagged, static_cast<uint32_t>(C.m_Value), C.m_bLittle);
        break;
      default:
        EXPECT_EQ(ByteOrder_Load64(Source.Field(), C.m_bLittle), C.m_Value);
        ByteOrder_Store64(Flagged, C.m_Value, C.m_bLittle);
        break;
    }
    EXPECT_EQ(std::memcmp(Flagged, Source.Field(), static_cast<size_t>(C.m_Width)), 0);
  }
}

TEST(PlatformByteOrder, FloatsTravelAsTheirBits) {
  const uint8_t One[4] = {0x3F, 0x80, 0x00, 0x00};
  EXPECT_EQ(ByteOrder_LoadBEFloat(One), 1.0f);
  EXPECT_EQ(ByteOrder_LoadFloat(One, false), 1.0f);
  const uint8_t OneLittle[4] = {0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(ByteOrder_LoadLEFloat(OneLittle), 1.0f);

  // A signalling NaN's payload survives the trip, which an arithmetic
  // conversion would quieten.
  const float Nan = std::bit_cast<float>(0x7F800001u);
  for (bool bLittle : {false, true}) {
    uint8_t Bytes[4];
    ByteOrder_StoreFloat(Bytes, Nan, bLittle);
    EXPECT_EQ(ByteOrder_Load32(Bytes, bLittle), 0x7F800001u);
    // Compared as integers because a NaN is unequal even to itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(ByteOrder_LoadFloat(Bytes, bLittle)), 0x7F800001u);
  }
  uint8_t Bytes[4];
  ByteOrder_StoreBEFloat(Bytes, -2.5f);
  // -2.5 is -1.25 times 2: sign 1, exponent 127 + 1 = 128 and fraction 0.25 pack to 0xC0200000.
  EXPECT_EQ(ByteOrder_LoadBE32(Bytes), 0xC0200000u);
  ByteOrder_StoreLEFloat(Bytes, -2.5f);
  EXPECT_EQ(ByteOrder_LoadLE32(Bytes), 0xC0200000u);
}

TEST(PlatformByteOrder, SwapsAndTheHostsOrder) {
  // Evaluated while compiling, so the swaps must stay usable in constant expressions.
  static_assert(ByteOrder_Swap16(0x1234) == 0x3412);
  static_assert(ByteOrder_Swap32(0x12345678u) == 0x78563412u);
  static_assert(ByteOrder_Swap64(0x0102030405060708ull) == 0x0807060504030201ull);

  // A value as it lies in memory, taken in either order, is what the load of
  // that order reads from the same bytes.
  const uint8_t Bytes[4] = {0x12, 0x34, 0x56, 0x78};
  uint32_t InMemory;
  std::memcpy(&InMemory, Bytes, 4);
  uint16_t Half;
  std::memcpy(&Half, Bytes, 2);
  for (bool bLittle : {false, true}) {
    // On a little-endian host InMemory is 0x78563412: the little order returns it as it is, the
    // big order swaps it to 0x12345678.
    EXPECT_EQ(ByteOrder_From32(InMemory, bLittle), ByteOrder_Load32(Bytes, bLittle));
    EXPECT_EQ(ByteOrder_From16(Half, bLittle), ByteOrder_Load16(Bytes, bLittle));
  }
  // Exactly one of the two orders differs from the host's, whichever host runs this.
  EXPECT_NE(ByteOrder_NeedsSwap(true), ByteOrder_NeedsSwap(false));

  std::vector<uint8_t> Reversed = {1, 2, 3, 4, 5};
  ByteOrder_Reverse(Reversed.data(), 5);
  EXPECT_EQ(Reversed, (std::vector<uint8_t>{5, 4, 3, 2, 1}));
  // A length of zero must leave the buffer alone.
  ByteOrder_Reverse(Reversed.data(), 0);
  EXPECT_EQ(Reversed.front(), 5);
}
