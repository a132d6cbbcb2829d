// Byte-order loads and stores: the fields of files, saved games, display
// lists and remote packets, read and written byte by byte in the order their
// format gives, whatever the host's order.  The console layer, the engine,
// the game and the tools all take them from here; the header needs nothing
// of any of them.
//
//   const uint32_t Size = ByteOrder_LoadBE32(pHeader + 4);   // big-endian field
//   ByteOrder_StoreLE16(pOut, Count);                         // little-endian field
//   const float Scale = ByteOrder_LoadBEFloat(pRecord + 8);
//   const uint32_t Word = ByteOrder_Load32(p, bLittle);       // order known at run time
//
// Loads and stores touch exactly their width at any alignment and check no
// bounds: the caller checks every field against the data that holds it.
#pragma once

#include <bit>
#include <cstdint>

// ---------------------------------------------------------------------------
// Swaps
// ---------------------------------------------------------------------------
constexpr uint16_t ByteOrder_Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
constexpr uint32_t ByteOrder_Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr uint64_t ByteOrder_Swap64(uint64_t v) {
  return (uint64_t(ByteOrder_Swap32(static_cast<uint32_t>(v))) << 32) |
         ByteOrder_Swap32(static_cast<uint32_t>(v >> 32));
}

// Whether values of data in that order (little-endian or not) must be
// byte-reversed to be used on this host.
constexpr bool ByteOrder_NeedsSwap(bool bDataLittleEndian) {
  return bDataLittleEndian != (std::endian::native == std::endian::little);
}

// A value as it lay in memory, taken in the data's order.
constexpr uint16_t ByteOrder_From16(uint16_t v, bool bDataLittleEndian) {
  return ByteOrder_NeedsSwap(bDataLittleEndian) ? ByteOrder_Swap16(v) : v;
}
constexpr uint32_t ByteOrder_From32(uint32_t v, bool bDataLittleEndian) {
  return ByteOrder_NeedsSwap(bDataLittleEndian) ? ByteOrder_Swap32(v) : v;
}

// Reverses Bytes bytes in place.
inline void ByteOrder_Reverse(void* pData, int32_t Bytes) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  for (int32_t i = 0, j = Bytes - 1; i < j; ++i, --j) {
    const uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

// ---------------------------------------------------------------------------
// Loads
// ---------------------------------------------------------------------------
inline uint16_t ByteOrder_LoadBE16(const void* pData) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t ByteOrder_LoadBE32(const void* pData) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint64_t ByteOrder_LoadBE64(const void* pData) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  return (uint64_t(ByteOrder_LoadBE32(p)) << 32) | ByteOrder_LoadBE32(p + 4);
}
inline float ByteOrder_LoadBEFloat(const void* p) { return std::bit_cast<float>(ByteOrder_LoadBE32(p)); }

inline uint16_t ByteOrder_LoadLE16(const void* pData) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ByteOrder_LoadLE32(const void* pData) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t ByteOrder_LoadLE64(const void* pData) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  return uint64_t(ByteOrder_LoadLE32(p)) | (uint64_t(ByteOrder_LoadLE32(p + 4)) << 32);
}
inline float ByteOrder_LoadLEFloat(const void* p) { return std::bit_cast<float>(ByteOrder_LoadLE32(p)); }

// In the order a flag gives (little-endian when bLittle).
inline uint16_t ByteOrder_Load16(const void* p, bool bLittle) {
  return bLittle ? ByteOrder_LoadLE16(p) : ByteOrder_LoadBE16(p);
}
inline uint32_t ByteOrder_Load32(const void* p, bool bLittle) {
  return bLittle ? ByteOrder_LoadLE32(p) : ByteOrder_LoadBE32(p);
}
inline uint64_t ByteOrder_Load64(const void* p, bool bLittle) {
  return bLittle ? ByteOrder_LoadLE64(p) : ByteOrder_LoadBE64(p);
}
inline float ByteOrder_LoadFloat(const void* p, bool bLittle) {
  return bLittle ? ByteOrder_LoadLEFloat(p) : ByteOrder_LoadBEFloat(p);
}

// ---------------------------------------------------------------------------
// Stores
// ---------------------------------------------------------------------------
inline void ByteOrder_StoreBE16(void* pData, uint16_t v) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void ByteOrder_StoreBE32(void* pData, uint32_t v) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline void ByteOrder_StoreBE64(void* pData, uint64_t v) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  ByteOrder_StoreBE32(p, static_cast<uint32_t>(v >> 32));
  ByteOrder_StoreBE32(p + 4, static_cast<uint32_t>(v));
}
inline void ByteOrder_StoreBEFloat(void* p, float v) { ByteOrder_StoreBE32(p, std::bit_cast<uint32_t>(v)); }

inline void ByteOrder_StoreLE16(void* pData, uint16_t v) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ByteOrder_StoreLE32(void* pData, uint32_t v) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void ByteOrder_StoreLE64(void* pData, uint64_t v) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  ByteOrder_StoreLE32(p, static_cast<uint32_t>(v));
  ByteOrder_StoreLE32(p + 4, static_cast<uint32_t>(v >> 32));
}
inline void ByteOrder_StoreLEFloat(void* p, float v) { ByteOrder_StoreLE32(p, std::bit_cast<uint32_t>(v)); }

// In the order a flag gives (little-endian when bLittle).
inline void ByteOrder_Store16(void* p, uint16_t v, bool bLittle) {
  bLittle ? ByteOrder_StoreLE16(p, v) : ByteOrder_StoreBE16(p, v);
}
inline void ByteOrder_Store32(void* p, uint32_t v, bool bLittle) {
  bLittle ? ByteOrder_StoreLE32(p, v) : ByteOrder_StoreBE32(p, v);
}
inline void ByteOrder_Store64(void* p, uint64_t v, bool bLittle) {
  bLittle ? ByteOrder_StoreLE64(p, v) : ByteOrder_StoreBE64(p, v);
}
inline void ByteOrder_StoreFloat(void* p, float v, bool bLittle) {
  bLittle ? ByteOrder_StoreLEFloat(p, v) : ByteOrder_StoreBEFloat(p, v);
}
