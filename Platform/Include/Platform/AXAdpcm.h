// The voices' 4-bit ADPCM format, shared by the mixer's decoder and the
// tools' encoder.
//
// Data are 8-byte frames aligned to 8 bytes.  Byte 0 of a frame is the
// predictor/scale: bits 4-6 the coefficient pair p, bits 0-3 the scale s (bit 7
// ignored).  Then 14 four-bit two's-complement samples follow, high nibble
// first.  Addresses count nibbles, so a frame's header byte sits at nibble
// addresses 16k and 16k + 1, which the decoder reads and skips.  A sample is
//
//   clamp16((n · 2^s · 2048 + c[2p] · h1 + c[2p + 1] · h2 + 1024) >> 11)
//
// in 64-bit integers, with h1 and h2 the two previous samples (then h2 = h1,
// h1 = sample) and c the voice's 16 coefficients (4.11 fixed point).
#pragma once

#include <cstdint>

constexpr uint32_t AX_ADPCM_FRAME_BYTES = 8;
constexpr uint32_t AX_ADPCM_FRAME_NIBBLES = 16;
constexpr uint32_t AX_ADPCM_FRAME_SAMPLES = 14;

inline int16_t AXAdpcm_Clamp16(int64_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// The nibble's 4-bit two's-complement value.
inline int32_t AXAdpcm_NibbleValue(uint32_t Nibble) {
  Nibble &= 0xF;
  return Nibble >= 8 ? static_cast<int32_t>(Nibble) - 16 : static_cast<int32_t>(Nibble);
}

// One decoded sample.  pCoefs holds 16 coefficients; PredScale's pair index
// never exceeds 7.
inline int16_t AXAdpcm_Decode(int32_t Nibble, uint32_t PredScale, const int16_t* pCoefs, int32_t H1, int32_t H2) {
  const uint32_t Pair = (PredScale >> 4) & 7;
  const uint32_t Scale = PredScale & 0xF;
  const int64_t v = int64_t(Nibble) * (int64_t(1) << Scale) * 2048 + int64_t(pCoefs[2 * Pair]) * H1 +
                    int64_t(pCoefs[2 * Pair + 1]) * H2 + 1024;
  return AXAdpcm_Clamp16(v >> 11);
}
