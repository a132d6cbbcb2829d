// The ADPCM encoder: an exhaustive search over pairs and scales per frame, each
// trial given up once it errs as much as the best one so far.
#include "AdpcmEncoder.h"

#include <cmath>

#include "Platform/AXAdpcm.h"

namespace sndtool {

const int16_t kAdpcmCoefs[16] = {
    0,    0,      // silence or noise: no prediction
    2048, 0,      // hold the last sample
    3840, -1792,  // smooth second order
    3584, -1536,
    3072, -1024,
    4096, -2048,  // linear continuation
    1536, 0,
    2560, -512,
};

namespace {

// Encodes one frame with a pair and scale; answers the squared error, or
// Bound as soon as the error reaches Bound (such a frame can no longer be the
// best, which must err strictly less).
int64_t TryFrame(const int32_t* pIn, uint32_t Pair, uint32_t Scale, const int16_t* pCoefs, int32_t H1, int32_t H2,
                 int64_t Bound, uint8_t* pNibbles, int32_t& rH1, int32_t& rH2) {
  const uint32_t PredScale = (Pair << 4) | Scale;
  const double Step = std::ldexp(2048.0, static_cast<int>(Scale));
  int64_t Error = 0;
  for (uint32_t i = 0; i < AX_ADPCM_FRAME_SAMPLES; ++i) {
    const int64_t Predicted = int64_t(pCoefs[2 * Pair]) * H1 + int64_t(pCoefs[2 * Pair + 1]) * H2;
    const int32_t Guess = static_cast<int32_t>(std::floor((double(pIn[i]) * 2048.0 - double(Predicted)) / Step));
    int32_t Best = 0;
    int64_t BestError = INT64_MAX;
    int32_t BestSample = 0;
    for (int32_t n = Guess - 1; n <= Guess + 2; ++n) {
      const int32_t Nibble = n < -8 ? -8 : (n > 7 ? 7 : n);
      const int32_t Sample = AXAdpcm_Decode(Nibble, PredScale, pCoefs, H1, H2);
      const int64_t e = int64_t(Sample - pIn[i]) * (Sample - pIn[i]);
      if (e < BestError) {
        BestError = e;
        Best = Nibble;
        BestSample = Sample;
      }
    }
    pNibbles[i] = static_cast<uint8_t>(Best & 0xF);
    H2 = H1;
    H1 = BestSample;
    Error += BestError;
    if (Error >= Bound) return Bound;
  }
  rH1 = H1;
  rH2 = H2;
  return Error;
}

}  // namespace

void AdpcmEncode(const int16_t* pSamples, size_t Count, const int16_t* pCoefs, std::vector<uint8_t>& rOut,
                 AdpcmState& rState) {
  for (size_t Start = 0; Start < Count; Start += AX_ADPCM_FRAME_SAMPLES) {
    int32_t In[AX_ADPCM_FRAME_SAMPLES] = {};
    for (uint32_t i = 0; i < AX_ADPCM_FRAME_SAMPLES && Start + i < Count; ++i) In[i] = pSamples[Start + i];
    int64_t BestError = INT64_MAX;
    uint8_t BestNibbles[AX_ADPCM_FRAME_SAMPLES] = {};
    uint32_t BestHeader = 0;
    int32_t BestH1 = 0, BestH2 = 0;
    for (uint32_t Pair = 0; Pair < 8; ++Pair)
      for (uint32_t Scale = 0; Scale < 16; ++Scale) {
        uint8_t Nibbles[AX_ADPCM_FRAME_SAMPLES];
        int32_t H1, H2;
        const int64_t Error = TryFrame(In, Pair, Scale, pCoefs, rState.m_H1, rState.m_H2, BestError, Nibbles, H1, H2);
        if (Error < BestError) {
          BestError = Error;
          BestHeader = (Pair << 4) | Scale;
          for (uint32_t i = 0; i < AX_ADPCM_FRAME_SAMPLES; ++i) BestNibbles[i] = Nibbles[i];
          BestH1 = H1;
          BestH2 = H2;
        }
      }
    rOut.push_back(static_cast<uint8_t>(BestHeader));
    for (uint32_t i = 0; i < AX_ADPCM_FRAME_SAMPLES; i += 2)
      rOut.push_back(static_cast<uint8_t>((BestNibbles[i] << 4) | BestNibbles[i + 1]));
    rState.m_H1 = BestH1;
    rState.m_H2 = BestH2;
  }
}

void AdpcmDecodeFrames(const uint8_t* pFrames, size_t Frames, const int16_t* pCoefs, std::vector<int16_t>& rOut,
                       AdpcmState& rState) {
  for (size_t f = 0; f < Frames; ++f) {
    const uint8_t* pFrame = pFrames + f * AX_ADPCM_FRAME_BYTES;
    for (uint32_t i = 0; i < AX_ADPCM_FRAME_SAMPLES; ++i) {
      const uint8_t Byte = pFrame[1 + i / 2];
      const int32_t Nibble = AXAdpcm_NibbleValue((i & 1) ? Byte & 0xF : Byte >> 4);
      const int16_t Sample = AXAdpcm_Decode(Nibble, pFrame[0], pCoefs, rState.m_H1, rState.m_H2);
      rState.m_H2 = rState.m_H1;
      rState.m_H1 = Sample;
      rOut.push_back(Sample);
    }
  }
}

}  // namespace sndtool
