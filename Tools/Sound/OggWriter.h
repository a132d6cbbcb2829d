// Ogg Vorbis files from 16-bit samples with the library's own encoder, and
// the library's own float decode of a file (its file reader), for the tools,
// the tests and the benchmark (the engine decodes through "QFSnd/QFVorbis.h").
//
//   std::vector<uint8_t> File;
//   std::string Error;
//   sndtool::WriteOgg(Interleaved, 2, 32000, 0.4f, File, Error);
//   std::vector<float> Pcm;
//   uint32_t Channels, Rate;
//   sndtool::DecodeOggFloat(File, Pcm, Channels, Rate);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sndtool {

// Encodes interleaved samples (VBR, Quality −0.1 … 1.0) into one logical
// stream of a fixed serial number, so the same input gives the same file.
bool WriteOgg(const std::vector<int16_t>& Interleaved, uint32_t Channels, uint32_t Rate, float Quality,
              std::vector<uint8_t>& rOut, std::string& rError);

// The whole file decoded by the library's file reader: interleaved floats,
// or (DecodeOggShort) the reader's own 16-bit samples.
bool DecodeOggShort(const std::vector<uint8_t>& Bytes, std::vector<int16_t>& rInterleaved, uint32_t& rChannels,
                    uint32_t& rRate);
bool DecodeOggFloat(const std::vector<uint8_t>& Bytes, std::vector<float>& rInterleaved, uint32_t& rChannels,
                    uint32_t& rRate);

}  // namespace sndtool
