// Text tables: arbitrary bytes as a ".dat" file, then every string with
// phrases 0 to 3, every ID text, and each message formatted with mixed
// arguments.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Support/QuietAsserts.h"
#include "QFText/QFText.h"

namespace {
QFDEBUG_QUIET_ASSERTS();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 20)) return 0;
  tQFText Text(0, 0);
  tQFText_StringTable& Table = Text.GetStringTable();
  Table.LoadData(pData, static_cast<int32_t>(Size), "fuzz.dat");
  size_t Sum = 0;
  // Long tables: a sample of their strings keeps each run short.
  const int32_t Strings = Table.GetStringCount();
  const int32_t Step = Strings > 4096 ? Strings / 4096 : 1;
  for (int32_t s = 0; s < Strings; s += Step)
    for (int32_t k = 0; k < 4; ++k) Sum += std::strlen(Table.MessageLookup(s, k));
  const int32_t IDs = Table.GetIDCount();
  const int32_t IDStep = IDs > 1024 ? IDs / 1024 : 1;
  for (int32_t e = 0; e < IDs; e += IDStep) {
    int32_t String;
    const char* pID = Table.GetIDText(e, &String);
    if (pID == nullptr) __builtin_trap();
    Sum += std::strlen(pID) + String;
    Sum += std::strlen(Text.MessageLookUp(pID));
    Sum += std::strlen(Text.MessageToString(pID, -7, "text", 4000000000u, 0x123456789ll, nullptr));
  }
  Sum += std::strlen(Text.MessageToString("%0$1&2\\", 1, 2, 3));
  return Sum == 0xFFFFFFFF ? 1 : 0;
}
