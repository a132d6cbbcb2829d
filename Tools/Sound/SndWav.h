// WAV files read through libsndfile (the tool only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sndtool {
// Interleaved 16-bit samples, their channel count and rate; false with the reason.
bool ReadWav(const std::string& Path, std::vector<int16_t>& rInterleaved, uint32_t& rChannels, uint32_t& rRate,
             std::string& rError);
}  // namespace sndtool
