// Four-character ids: asset types, chunk types and the words of file formats.
//
//   constexpr uint32_t kMaterial = QFAsset_FourCC("MTRL");   // 0x4D54524C
//   static_assert(QFAsset_FourCC("MTRL") == 0x4D54524Cu);
//
// The first character is the most significant byte, so an id compares and
// prints the same on every host, and the bytes of a big-endian file word read
// as the id.  Multi-character literals ('MTRL') are not used: their value is
// the compiler's choice.
#pragma once

#include <cstdint>

constexpr uint32_t QFAsset_FourCC(const char (&Id)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(Id[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(Id[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(Id[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(Id[3]));
}
