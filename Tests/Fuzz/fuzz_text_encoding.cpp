// Engine text encoding: arbitrary code points round-trip, and arbitrary bytes
// are decoded, stepped, copied and upper-cased without reading past the
// terminator or writing past the sizes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/ByteOrder.h"
#include "QFFont/QFFontEncoding.h"
#include "Support/QuietAsserts.h"

namespace {
QFDEBUG_QUIET_ASSERTS();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  // Round trip: the input as 16-bit codes.
  std::vector<uint16_t> codes;
  for (size_t i = 0; i + 1 < Size; i += 2) {
    const uint16_t c = ByteOrder_LoadLE16(pData + i);
    if (c != 0) codes.push_back(c);
  }
  for (uint16_t c : codes) {
    char bytes[4] = {};
    QFFont_EncodeChar(c, bytes);
    const char* p = bytes;
    if (QFFont_DecodeChar(&p) != c || *p != 0) std::abort();
  }
  std::vector<uint16_t> utf16 = codes;
  utf16.push_back(0);
  const int32_t room = static_cast<int32_t>(codes.size() * 3 + 4);
  std::vector<char> encoded(room);
  const int32_t n = QFFont_EncodeString(encoded.data(), utf16.data(), room);
  if (n < 1 || n > room || encoded[n - 1] != 0) std::abort();
  std::vector<uint16_t> back(codes.size() + 1);
  const int32_t units = QFFont_EncodeStringUTF16Sz(back.data(), encoded.data(), static_cast<int32_t>(back.size()));
  if (units != static_cast<int32_t>(codes.size()) ||
      (units > 0 && std::memcmp(back.data(), codes.data(), units * 2) != 0))
    std::abort();

  // Arbitrary bytes, terminated exactly at the end of their own block so that
  // a read past the terminator is seen.
  char* pText = static_cast<char*>(std::malloc(Size + 1));
  if (Size > 0) std::memcpy(pText, pData, Size);
  pText[Size] = 0;
  const char* p = pText;
  while (*p) {
    const char* before = p;
    QFFont_DecodeChar(&p);
    if (p <= before) std::abort();
  }
  for (const char* q = pText; *q; q = QFFont_EncodeStringNextChar(q)) {
    QFFont_EncodeStringPrevChar(q, pText);
  }
  QFFont_CheckPlotable(pText);
  const int32_t sizes[] = {0, 1, 2, 3, 7, static_cast<int32_t>(Size) + 1};
  for (int32_t s : sizes) {
    std::vector<char> out(s > 0 ? s : 1);
    QFFont_EncodeStringNCopy(out.data(), pText, s);
    QFFont_ToUpper(out.data(), pText, s);
    QFFont_EncodeStringHIGHASCII(out.data(), pText, s);
    std::vector<uint16_t> wide(s > 0 ? s : 1);
    QFFont_EncodeStringUTF16Sz(wide.data(), pText, s);
  }
  std::free(pText);
  return 0;
}
