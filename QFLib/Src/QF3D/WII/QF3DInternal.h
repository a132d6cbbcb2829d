// Helpers shared by the pixel-pipeline set-up and the hardware lights.
#pragma once

#include <cstdint>

// A colour product as a byte: truncated towards zero and kept within 0..255,
// in floating point first (NaN gives 0), so no out-of-range float ever
// reaches an integer conversion.
inline uint8_t QF3D_ClampToByte(float Value) {
  if (!(Value > 0.0f)) return 0;
  if (Value >= 255.0f) return 255;
  return static_cast<uint8_t>(Value);
}
