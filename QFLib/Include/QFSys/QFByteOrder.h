// Values of file data from the data's byte order to the host's.  Asset data
// is big-endian unless its reader is told it is little-endian; the readers of
// little-endian tables take their fields from the bytes with the loads below.
#pragma once

#include <bit>
#include <cstdint>

// Whether values of data in that order (little-endian or not) must be
// byte-reversed to be read on this host.
constexpr bool QFByteOrder_NeedsSwap(bool bDataLittleEndian) {
  return bDataLittleEndian != (std::endian::native == std::endian::little);
}

constexpr uint16_t QFByteOrder_Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
constexpr uint32_t QFByteOrder_Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// A value as it lay in memory, read in the data's order.
constexpr uint16_t QFByteOrder_From16(uint16_t v, bool bDataLittleEndian) {
  return QFByteOrder_NeedsSwap(bDataLittleEndian) ? QFByteOrder_Swap16(v) : v;
}
constexpr uint32_t QFByteOrder_From32(uint32_t v, bool bDataLittleEndian) {
  return QFByteOrder_NeedsSwap(bDataLittleEndian) ? QFByteOrder_Swap32(v) : v;
}

// Reverses Bytes bytes in place.
inline void QFByteOrder_Reverse(uint8_t* p, int32_t Bytes) {
  for (int32_t i = 0, j = Bytes - 1; i < j; ++i, --j) {
    const uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

// Little-endian fields read from their bytes, whatever the host's order.
inline uint32_t QFByteOrder_LoadLE16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t QFByteOrder_LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
