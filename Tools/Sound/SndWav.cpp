// WAV files through libsndfile.
#include "SndWav.h"

#include <sndfile.h>

namespace sndtool {

bool ReadWav(const std::string& Path, std::vector<int16_t>& rInterleaved, uint32_t& rChannels, uint32_t& rRate,
             std::string& rError) {
  SF_INFO Info = {};
  SNDFILE* pFile = sf_open(Path.c_str(), SFM_READ, &Info);
  if (!pFile) {
    rError = std::string("cannot read ") + Path + ": " + sf_strerror(nullptr);
    return false;
  }
  rChannels = static_cast<uint32_t>(Info.channels);
  rRate = static_cast<uint32_t>(Info.samplerate);
  rInterleaved.assign(static_cast<size_t>(Info.frames) * rChannels, 0);
  const sf_count_t Read = sf_readf_short(pFile, rInterleaved.data(), Info.frames);
  sf_close(pFile);
  rInterleaved.resize(static_cast<size_t>(Read) * rChannels);
  return true;
}

}  // namespace sndtool
