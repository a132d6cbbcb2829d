// Sample files ("MCS0", see "QFSnd/NTSndMCSFormat.h") from 16-bit samples,
// and their channels decoded as the sound layer's voices play them.
//
//   std::vector<std::vector<int16_t>> Channels = {Left, Right};
//   sndtool::McsOptions Options;
//   Options.m_bStreamed = true;                       // interleaved in 16,384-byte steps
//   std::vector<uint8_t> File;
//   std::string Error;
//   if (!sndtool::WriteMcs(Channels, 32000, Options, File, Error)) ...
//
// Each channel is a 96-byte DSP header (sample count, nibble count and rate
// at 0, 4 and 8, initial nibble offset 2 at 24, the coefficients at 28, the
// first frame's predictor/scale at 62, zero history; big-endian, zeros
// elsewhere) and the ADPCM frames of "AdpcmEncoder.h".  A streamed channel
// plays through a ring of 32,768 bytes whose wrap restarts the decoder's
// history at zero, so the frames that start a ring are encoded from zero
// history too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sndtool {

struct McsOptions {
  bool m_bStreamed = false;
  // The output slot of each file channel (empty: 0, 1, 2, ...).
  std::vector<int32_t> m_Order;
  // 2, or 1 for the older layout (memory layout only).
  uint32_t m_Version = 2;
};

constexpr uint32_t MCS_RATE = 32000;

// False, with the reason, for a rate other than 32,000 Hz, 0 or more than 6
// channels, channels of different lengths, an order that does not map them
// onto distinct slots 0 to 5, or a streamed file shorter than two steps
// (32,768 bytes) per channel.
bool WriteMcs(const std::vector<std::vector<int16_t>>& Channels, uint32_t Rate, const McsOptions& Options,
              std::vector<uint8_t>& rOut, std::string& rError);

// One channel's data: DSP header and frames.
std::vector<uint8_t> McsChannelData(const std::vector<int16_t>& Samples, uint32_t Rate, bool bStreamed);

// The samples a voice plays from a channel's data (DSP header and frames):
// every frame, the last one's padding included; with bStreamed the history
// starts again at zero at each 32,768-byte ring boundary.
std::vector<int16_t> McsDecodeChannel(const uint8_t* pChannel, size_t Bytes, bool bStreamed);

// The file's header and each channel's DSP fields, one line each; false
// with the reason when it is not a sample file that can be described.
bool DescribeMcs(const std::vector<uint8_t>& Bytes, std::string& rText, std::string& rError);

// A sine of the given frequency and peak amplitude, Count samples at Rate.
std::vector<int16_t> SineTone(double Frequency, double Amplitude, size_t Count, uint32_t Rate);

// A WAV file (RIFF, 16-bit PCM) of interleaved samples.
std::vector<uint8_t> WriteWav(const std::vector<int16_t>& Interleaved, uint32_t Channels, uint32_t Rate);

}  // namespace sndtool
