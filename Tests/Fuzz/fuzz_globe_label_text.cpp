// A globe label's text: arbitrary bytes (terminated, in a buffer of their
// own size) through the label text rule with metric and imperial
// temperatures and with null arguments.  The result must fit its 256-byte
// buffer and end on a whole character.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QFFont/QFFontEncoding.h"
#include "Screen/ScreenEpisodeLocator.h"

namespace {

typedef tScreenEpisodeLocator tEL;

void Check(const char* pText, bool bMetric) {
  // A guard after the buffer shows any write past it.
  char Buffer[tEL::GLOBE_STRING_SIZE + 1];
  std::memset(Buffer, 0x5A, sizeof(Buffer));
  tEL::GetGlobeString(pText, Buffer, bMetric);
  if (Buffer[tEL::GLOBE_STRING_SIZE] != 0x5A) __builtin_trap();
  const size_t Length = strnlen(Buffer, tEL::GLOBE_STRING_SIZE);
  if (Length >= static_cast<size_t>(tEL::GLOBE_STRING_SIZE)) __builtin_trap();
  // Walking the result by characters lands on its terminator.
  const char* p = Buffer;
  while (*p) p = QFFont_EncodeStringNextChar(p);
  if (p != Buffer + Length) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 16)) return 0;
  std::vector<char> Text(pData, pData + Size);
  Text.push_back('\0');
  Check(Text.data(), true);
  Check(Text.data(), false);
  char Buffer[tEL::GLOBE_STRING_SIZE] = "kept";
  tEL::GetGlobeString(nullptr, Buffer, true);
  tEL::GetGlobeString(Text.data(), nullptr, false);
  if (std::strcmp(Buffer, "kept") != 0) __builtin_trap();
  return 0;
}
