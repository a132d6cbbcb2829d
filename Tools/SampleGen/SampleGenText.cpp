// UTF-8 text to the UTF-16 little-endian form with a byte-order mark that the
// disc's credits list is read in.
#include <cstdint>
#include <string>
#include <vector>

#include "SampleGen.h"

// Converts UTF-8 to UTF-16 one sequence at a time: the lead byte gives the length and the top
// bits, and each continuation byte adds six more. Empty text gives just the two-byte mark. On
// false, rError gives the offset of the sequence's lead byte and rOut keeps what was written
// before it.
bool SampleGen_Utf16File(const std::string& Utf8, std::vector<uint8_t>& rOut, std::string& rError) {
  rOut = {0xFF, 0xFE};
  auto Put = [&rOut](uint32_t Unit) {
    rOut.push_back(static_cast<uint8_t>(Unit & 0xFF));
    rOut.push_back(static_cast<uint8_t>(Unit >> 8));
  };
  for (size_t i = 0; i < Utf8.size();) {
    const uint8_t Lead = static_cast<uint8_t>(Utf8[i]);
    int32_t Extra = Lead < 0x80 ? 0 : (Lead & 0xE0) == 0xC0 ? 1 : (Lead & 0xF0) == 0xE0 ? 2 : (Lead & 0xF8) == 0xF0 ? 3 : -1;
    if (Extra < 0 || i + static_cast<size_t>(Extra) >= Utf8.size()) {
      rError = "bad UTF-8 at byte " + std::to_string(i);
      return false;
    }
    uint32_t Code = Extra == 0 ? Lead : Extra == 1 ? (Lead & 0x1F) : Extra == 2 ? (Lead & 0x0F) : (Lead & 0x07);
    for (int32_t k = 1; k <= Extra; ++k) {
      const uint8_t Next = static_cast<uint8_t>(Utf8[i + static_cast<size_t>(k)]);
      if ((Next & 0xC0) != 0x80) {
        rError = "bad UTF-8 at byte " + std::to_string(i);
        return false;
      }
      Code = (Code << 6) | (Next & 0x3F);
    }
    i += static_cast<size_t>(Extra) + 1;
    // Code points past 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
    // 0xD83D and 0xDE00.
    if (Code >= 0x10000) {
      Code -= 0x10000;
      Put(0xD800 | (Code >> 10));
      Put(0xDC00 | (Code & 0x3FF));
    } else {
      Put(Code);
    }
  }
  return true;
}
