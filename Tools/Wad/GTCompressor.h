// The GT compressor of the archive tools (the program itself only decodes).
//
//   std::vector<uint8_t> Packed = GTCompress(Data.data(), Data.size());
//
// The output follows the decoder's exact timing of flag words: a new flag word
// sits in the data at the point where the 32nd bit of the previous one is
// used up, which may be in the middle of a token.  It emits literals, short
// matches (2-5 bytes, up to 256 back), long matches (3-9 bytes up to 8,192
// back in the 16-bit word; 4-129 bytes, or a 16-bit length, up to 16,384 back
// with the extension byte) and the end token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/ByteOrder.h"

namespace wad {

std::vector<uint8_t> GTCompress(const uint8_t* pData, size_t Size);

// The pieces the compressor is made of, for tests that need a stream of
// chosen tokens.
class GTTokenWriter {
 public:
  GTTokenWriter();
  void Literal(uint8_t Byte);
  // Distance 1-256, length 2-5.
  void ShortMatch(uint32_t Distance, uint32_t Length);
  // Distance 1-16384, length 3-65535; the form is chosen from the values
  // (the 16-bit word alone, the extension byte, or a 16-bit length).
  void LongMatch(uint32_t Distance, uint32_t Length);
  // A long match written with the 16-bit length form, whatever its length.
  void LongMatchWide(uint32_t Distance, uint32_t Length);
  void End();
  const std::vector<uint8_t>& Data() const { return m_Out; }
  std::vector<uint8_t> Take() { return std::move(m_Out); }

 private:
  void SetBit(bool bOne);
  void UseBit();
  void Byte(uint8_t Value) { m_Out.push_back(Value); }
  void Word(uint32_t Value) {
    uint8_t Bytes[2];
    ByteOrder_StoreLE16(Bytes, static_cast<uint16_t>(Value));
    m_Out.insert(m_Out.end(), Bytes, Bytes + 2);
  }
  void LongForm(uint32_t Distance, uint32_t Length, bool bWide);

  std::vector<uint8_t> m_Out;
  size_t m_FlagPos;  // the current flag word
  uint32_t m_Bit;    // next bit of it to set
};

}  // namespace wad
