// The option curves: arbitrary bytes as "Options.ini", then the five curves
// the game reads, an unknown section and an unknown variable, each at the
// steps -1 to 10.  Every answer must be a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Screen/ScreenGameOptions.h"
#include "Support/QuietAsserts.h"

namespace {
QFDEBUG_QUIET_ASSERTS();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 20)) return 0;
  tScreenGameOptions::LoadOptionIni(reinterpret_cast<const char*>(pData), static_cast<int32_t>(Size));
  static const char* const s_Curves[][2] = {{"Audio", "SoundFX Range"},  {"Audio", "Ambience Range"},
                                            {"Audio", "Music Range"},    {"Audio", "Narration Range"},
                                            {"Video", "Gamma Range"},    {"Nowhere", "Music Range"},
                                            {"Audio", "Tempo Range"}};
  for (const auto& rCurve : s_Curves) {
    for (int32_t Step = -1; Step <= 10; ++Step) {
      const float Value = tScreenGameOptions::RemapOptionValue(rCurve[0], rCurve[1], Step);
      if (!std::isfinite(Value)) __builtin_trap();
    }
  }
  return 0;
}
