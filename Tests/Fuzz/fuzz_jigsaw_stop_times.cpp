// The jigsaw movie's stop times: arbitrary bytes as the content's text, read
// by both builds' reader; every result is five times from 0 to 2^31 - 1, or
// the defaults.
#include <cstddef>
#include <cstdint>

#include "Jigsaw/JigsawStopTimes.h"
#include "Support/QuietAsserts.h"

namespace {
QFDEBUG_QUIET_ASSERTS();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > 4096) return 0;
  const char* pText = reinterpret_cast<const char*>(pData);
  for (bool bReport : {true, false}) {
    int32_t Times[JIGSAW_NUM_STOP_TIMES];
    const bool bRead = JigsawStopTimes_Read(pText, Size, Times, bReport);
    for (int32_t i = 0; i < JIGSAW_NUM_STOP_TIMES; ++i) {
      if (Times[i] < 0) __builtin_trap();
      if (!bRead && Times[i] != g_JigsawDefaultStopTimes[i]) __builtin_trap();
    }
  }
  return 0;
}
