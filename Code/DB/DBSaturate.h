// Counters of the saved progression stop at the 32-bit limits instead of
// overflowing: the record is outside input, and a counter read from it may
// already sit at a limit.
#pragma once

#include <algorithm>
#include <cstdint>

namespace DBSaturate {
inline int32_t Add(int32_t Value, int64_t Amount) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{Value} + Amount, INT32_MIN, INT32_MAX));
}
}  // namespace DBSaturate
