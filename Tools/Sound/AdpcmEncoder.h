// The voices' 4-bit ADPCM encoder (tools and tests only): for each frame of 14
// samples it picks the coefficient pair and scale whose reconstruction through
// the decoder ("Platform/AXAdpcm.h") errs least.
//
//   std::vector<uint8_t> Data;
//   sndtool::AdpcmState State;
//   sndtool::AdpcmEncode(pSamples, Count, sndtool::kAdpcmCoefs, Data, State);
//   // Data: 8-byte frames; nibble addresses 2 .. 2 + (Count / 14) * 16 ... play them
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sndtool {

// Our eight coefficient pairs (4.11 fixed point): silence-to-steep predictors
// that suit tones and speech alike.
extern const int16_t kAdpcmCoefs[16];

struct AdpcmState {
  int32_t m_H1 = 0, m_H2 = 0;  // the decoder's history after the last frame
};

// Appends ceil(Count / 14) frames to rOut (a short last frame is padded with
// silence) and moves the state on.
void AdpcmEncode(const int16_t* pSamples, size_t Count, const int16_t* pCoefs, std::vector<uint8_t>& rOut,
                 AdpcmState& rState);

// The nibble address of sample Index of data that starts at nibble address
// Start (frame-aligned): header nibbles skipped.
inline uint32_t AdpcmSampleAddress(uint32_t Start, uint32_t Index) {
  return Start + (Index / 14) * 16 + 2 + Index % 14;
}

}  // namespace sndtool
