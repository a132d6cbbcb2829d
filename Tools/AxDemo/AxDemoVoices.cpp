/*
 * Builds looping sine tones and attaches them to AX voices. A tone is computed as 16-bit samples,
 * encoded if it is to be ADPCM, copied into memory that is handed out once and not taken back,
 * then described to its voice by addresses. The caller initialises AX beforehand, and afterwards
 * sets the mix and starts the voice.
 */
#include "AxDemoVoices.h"

#include <cmath>
#include <cstring>

#include "AdpcmEncoder.h"
#include "Platform/AXAdpcm.h"
#include "Platform/OS.h"

namespace axdemo {
namespace {

// The loop joins smoothly when Frequency times Seconds is whole, as with 440 Hz over 1 s.
// Amplitude must fit 16 bits.
std::vector<int16_t> Sine(float Frequency, float Amplitude, float Seconds) {
  const size_t Count = static_cast<size_t>(Seconds * AX_SAMPLE_RATE);
  std::vector<int16_t> Out(Count);
  for (size_t i = 0; i < Count; ++i)
    Out[i] = static_cast<int16_t>(Amplitude * std::sin(2.0 * M_PI * Frequency * double(i) / AX_SAMPLE_RATE));
  return Out;
}

// Addresses count in the format's own units, nibbles for ADPCM and samples for PCM16, and End is
// the last unit played, not one past it.
AXVoiceAddr Addr(uint16_t Format, uint32_t Loop, uint32_t End, uint32_t Current) {
  AXVoiceAddr a{};
  a.loopFlag = 1;
  a.format = Format;
  AXAddrSplit(Loop, a.loopAddressHi, a.loopAddressLo);
  AXAddrSplit(End, a.endAddressHi, a.endAddressLo);
  AXAddrSplit(Current, a.currentAddressHi, a.currentAddressLo);
  return a;
}

}  // namespace

void* VoiceMemory(uint32_t Bytes) {
  static uint8_t* s_pNext = nullptr;
  if (!s_pNext) s_pNext = static_cast<uint8_t*>(OSGetMEM2ArenaLo());
  uint8_t* p = s_pNext;
  // Sizes round up to 32 bytes, so 100 takes 128 and blocks keep the alignment of the arena's
  // start.
  s_pNext += (Bytes + 31) & ~31u;
  return p;
}

AXVPB* AdpcmTone(float Frequency, float Amplitude, float Seconds, uint32_t Priority) {
  const std::vector<int16_t> Samples = Sine(Frequency, Amplitude, Seconds);
  std::vector<uint8_t> Data;
  sndtool::AdpcmState State;
  sndtool::AdpcmEncode(Samples.data(), Samples.size(), sndtool::kAdpcmCoefs, Data, State);
  uint8_t* p = static_cast<uint8_t*>(VoiceMemory(static_cast<uint32_t>(Data.size())));
  std::memcpy(p, Data.data(), Data.size());
  AXVPB* pVoice = AXAcquireVoice(Priority, nullptr, nullptr);
  if (!pVoice) return nullptr;
  const uint32_t Start = OSCachedToPhysical(p) * 2;
  const uint32_t Frames = static_cast<uint32_t>(Data.size() / AX_ADPCM_FRAME_BYTES);
  AXVoiceAdpcm Adpcm{};
  for (int i = 0; i < 8; ++i) {
    // The flat table holds pairs: row 3 takes entries 6 and 7.
    Adpcm.a[i][0] = sndtool::kAdpcmCoefs[2 * i];
    Adpcm.a[i][1] = sndtool::kAdpcmCoefs[2 * i + 1];
  }
  Adpcm.pred_scale = p[0];
  AXSetVoiceAdpcm(pVoice, &Adpcm);
  // The loop starts over with silent history, near enough for a tone.
  AXVoiceAdpcmLoop Loop{p[0], 0, 0};
  AXSetVoiceAdpcmLoop(pVoice, &Loop);
  // A frame opens with a header byte, so the loop point lies two nibbles in, past the first one.
  AXVoiceAddr a = Addr(AX_PB_FORMAT_ADPCM, Start + 2, Start + Frames * AX_ADPCM_FRAME_NIBBLES - 1, Start);
  AXSetVoiceAddr(pVoice, &a);
  return pVoice;
}

AXVPB* PcmTone(float Frequency, float Amplitude, float Seconds) {
  const std::vector<int16_t> Samples = Sine(Frequency, Amplitude, Seconds);
  int16_t* p = static_cast<int16_t*>(VoiceMemory(static_cast<uint32_t>(Samples.size() * 2)));
  std::memcpy(p, Samples.data(), Samples.size() * 2);
  AXVPB* pVoice = AXAcquireVoice(15, nullptr, nullptr);
  if (!pVoice) return nullptr;
  const uint32_t Start = OSCachedToPhysical(p) / 2;
  AXVoiceAddr a = Addr(AX_PB_FORMAT_PCM16, Start, Start + static_cast<uint32_t>(Samples.size()) - 1, Start);
  AXSetVoiceAddr(pVoice, &a);
  return pVoice;
}

std::vector<int16_t> DecodedTone(float Frequency, float Amplitude, float Seconds) {
  const std::vector<int16_t> Samples = Sine(Frequency, Amplitude, Seconds);
  std::vector<uint8_t> Data;
  sndtool::AdpcmState State;
  sndtool::AdpcmEncode(Samples.data(), Samples.size(), sndtool::kAdpcmCoefs, Data, State);
  std::vector<int16_t> Out;
  int32_t h1 = 0, h2 = 0;
  for (size_t f = 0; f < Data.size() / 8; ++f)
    for (uint32_t i = 0; i < 14; ++i) {
      // The 14 samples follow the frame's header byte, high nibble first: sample 13 is the low
      // nibble of byte 7.
      const uint8_t Byte = Data[f * 8 + 1 + i / 2];
      const int32_t n = AXAdpcm_NibbleValue((i & 1) ? Byte & 0xF : Byte >> 4);
      const int16_t s = AXAdpcm_Decode(n, Data[f * 8], sndtool::kAdpcmCoefs, h1, h2);
      // The older sample must move before h1 is overwritten, or both would hold s.
      h2 = h1;
      h1 = s;
      Out.push_back(s);
    }
  return Out;
}

}  // namespace axdemo
