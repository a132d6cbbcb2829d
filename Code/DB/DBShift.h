// The content database's string-id shifts of package n: the stored id plus
// (n - 1) * shift.
#pragma once

#include <cstdint>

namespace DBShift {
constexpr int32_t TEXT = 2000000;
#if ORBIAN_RELEASE_BUILD
constexpr int32_t STAT_NAME = 500000;
constexpr int32_t CLUE = 125000;
#else
constexpr int32_t STAT_NAME = 2000000;
constexpr int32_t CLUE = 500000;
#endif
// Wraps like the console's 32-bit arithmetic instead of overflowing.
inline int32_t Apply(int32_t StoredID, int32_t Package, int32_t Shift) {
  return static_cast<int32_t>(static_cast<uint32_t>(StoredID) +
                              static_cast<uint32_t>(Package - 1) * static_cast<uint32_t>(Shift));
}
}  // namespace DBShift
