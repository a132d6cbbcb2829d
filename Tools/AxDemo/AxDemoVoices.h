// Voice set-ups shared by axdemo and snd_bench: tones in voice memory (the
// second arena, which nothing else of these programs uses).
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/AX.h"

namespace axdemo {

// Voice memory: a bump allocator over the second arena.
void* VoiceMemory(uint32_t Bytes);

// A looping ADPCM tone of Frequency Hz and Amplitude, Seconds long, encoded
// with the tools' encoder; the voice is set up but not running.
AXVPB* AdpcmTone(float Frequency, float Amplitude, float Seconds, uint32_t Priority = 15);
// A looping PCM16 tone.
AXVPB* PcmTone(float Frequency, float Amplitude, float Seconds);
// The decoded samples of one second of the same ADPCM tone (the benchmark's reference).
std::vector<int16_t> DecodedTone(float Frequency, float Amplitude, float Seconds);

}  // namespace axdemo
