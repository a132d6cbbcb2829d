// WAV files through libsndfile.
#include "SndWav.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>

#include "Platform/ByteOrder.h"

namespace sndtool {

namespace {

// A RIFF file whose header states more bytes than the file holds was cut
// short.  libsndfile reads such a file as far as it goes without a word, so
// the tool looks at the one size field itself.  A stated size of all ones is
// a writer's "unknown" (a stream), and one byte over is a missing pad byte.
bool CutShort(const std::string& Path, std::string& rError) {
  std::FILE* pFile = std::fopen(Path.c_str(), "rb");
  if (!pFile) return false;
  uint8_t Head[12] = {};
  const size_t Got = std::fread(Head, 1, sizeof(Head), pFile);
  const bool bEnd = std::fseek(pFile, 0, SEEK_END) == 0;
  const long Size = bEnd ? std::ftell(pFile) : -1;
  std::fclose(pFile);
  if (Got < sizeof(Head) || Size < 8 || std::memcmp(Head + 8, "WAVE", 4) != 0) return false;
  uint32_t Stated = 0;
  if (!std::memcmp(Head, "RIFF", 4))
    Stated = ByteOrder_LoadLE32(Head + 4);
  else if (!std::memcmp(Head, "RIFX", 4))
    Stated = ByteOrder_LoadBE32(Head + 4);
  else
    return false;
  const uint64_t Holds = uint64_t(Size) - 8;
  if (Stated == 0xFFFFFFFFu || Stated <= Holds + 1) return false;
  rError = Path + " is cut short: its header states " + std::to_string(uint64_t(Stated) + 8) + " bytes, the file holds " +
           std::to_string(Size);
  return true;
}

}  // namespace

bool ReadWav(const std::string& Path, std::vector<int16_t>& rInterleaved, uint32_t& rChannels, uint32_t& rRate,
             std::string& rError) {
  SF_INFO Info = {};
  SNDFILE* pFile = sf_open(Path.c_str(), SFM_READ, &Info);
  if (!pFile) {
    rError = std::string("cannot read ") + Path + ": " + sf_strerror(nullptr);
    return false;
  }
  if (CutShort(Path, rError)) {
    sf_close(pFile);
    return false;
  }
  rChannels = static_cast<uint32_t>(Info.channels);
  rRate = static_cast<uint32_t>(Info.samplerate);
  rInterleaved.assign(static_cast<size_t>(Info.frames) * rChannels, 0);
  const sf_count_t Read = sf_readf_short(pFile, rInterleaved.data(), Info.frames);
  sf_close(pFile);
  if (Read != Info.frames) {
    rError = Path + ": " + std::to_string(Read) + " of its " + std::to_string(Info.frames) + " frames could be read";
    return false;
  }
  return true;
}

}  // namespace sndtool
