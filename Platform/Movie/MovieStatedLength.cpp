// The length a movie file's header states, beside the frames the kit counts:
// a file cut short keeps the header that states its whole length.
#include <cstdint>
#include <string>

#include "Platform/MovieKit.h"

#include "MovieFFmpeg.h"

int64_t HostMVStatedLengthMs(const std::string& path) {
  if (!MovieFFmpeg_Open(nullptr)) return -1;
  const AVInputFormat* pInput = FF().av_find_input_format("matroska");
  AVFormatContext* pFormat = nullptr;
  // Only the header is read: the demuxer takes the segment's duration from
  // it without reading a packet.
  if (!pInput || FF().avformat_open_input(&pFormat, path.c_str(), pInput, nullptr) < 0) return -1;
  const int64_t Duration = pFormat->duration;
  FF().avformat_close_input(&pFormat);
  if (Duration == AV_NOPTS_VALUE || Duration < 0) return -1;
  return (Duration + 500) / 1000;  // AV_TIME_BASE is microseconds
}
