// The benchmark's yardstick: a movie file decoded by FFmpeg alone, the way the
// easy player decodes it (the named Matroska demuxer, one decoding thread,
// bit-exact flags, a picture of another layout converted to ARGB words; one
// the decoder gives as native ARGB words is taken as it is), without the
// kit's reader, pools, copies, clocks or sound.
#include <cstdint>
#include <vector>

#include "Platform/MovieKit.h"

#include "MovieFFmpeg.h"

namespace {

// What one decode holds; freed whatever way the decode ends.
struct tBare {
  AVFormatContext* m_pFormat = nullptr;
  AVCodecContext* m_pDec = nullptr;
  AVPacket* m_pPacket = nullptr;
  AVFrame* m_pFrame = nullptr;
  SwsContext* m_pSws = nullptr;
  std::vector<uint32_t> m_Pixels;
  uint32_t m_Frames = 0;
  ~tBare() {
    FF().sws_freeContext(m_pSws);
    FF().av_frame_free(&m_pFrame);
    FF().av_packet_free(&m_pPacket);
    FF().avcodec_free_context(&m_pDec);
    if (m_pFormat) FF().avformat_close_input(&m_pFormat);
  }
  void Receive() {
    while (FF().avcodec_receive_frame(m_pDec, m_pFrame) >= 0) {
      const int W = m_pFrame->width, H = m_pFrame->height;
      if (MovieFFmpeg_NativeArgb(m_pFrame->format)) {
        ++m_Frames;
        FF().av_frame_unref(m_pFrame);
        continue;
      }
      m_pSws = FF().sws_getCachedContext(m_pSws, W, H, AVPixelFormat(m_pFrame->format), W, H, AV_PIX_FMT_RGB32,
                                    SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
      if (m_pSws) {
        m_Pixels.resize(size_t(W) * size_t(H));
        uint8_t* Planes[4] = {reinterpret_cast<uint8_t*>(m_Pixels.data()), nullptr, nullptr, nullptr};
        int Pitches[4] = {W * 4, 0, 0, 0};
        FF().sws_scale(m_pSws, m_pFrame->data, m_pFrame->linesize, 0, H, Planes, Pitches);
        ++m_Frames;
      }
      FF().av_frame_unref(m_pFrame);
    }
  }
};

}  // namespace

int32_t HostMVBareDecode(const std::string& path) {
  if (!MovieFFmpeg_Open(nullptr)) return -1;
  tBare b;
  const AVInputFormat* pInput = FF().av_find_input_format("matroska");
  if (!pInput || FF().avformat_open_input(&b.m_pFormat, path.c_str(), pInput, nullptr) < 0) return -1;
  if (FF().avformat_find_stream_info(b.m_pFormat, nullptr) < 0) return -1;
  const int Video = FF().av_find_best_stream(b.m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (Video < 0) return -1;
  const AVCodec* pCodec = FF().avcodec_find_decoder(b.m_pFormat->streams[Video]->codecpar->codec_id);
  if (!pCodec || !(b.m_pDec = FF().avcodec_alloc_context3(pCodec))) return -1;
  if (FF().avcodec_parameters_to_context(b.m_pDec, b.m_pFormat->streams[Video]->codecpar) < 0) return -1;
  b.m_pDec->thread_count = 1;
  b.m_pDec->flags |= AV_CODEC_FLAG_BITEXACT;
  if (FF().avcodec_open2(b.m_pDec, pCodec, nullptr) < 0) return -1;
  b.m_pPacket = FF().av_packet_alloc();
  b.m_pFrame = FF().av_frame_alloc();
  if (!b.m_pPacket || !b.m_pFrame) return -1;
  while (FF().av_read_frame(b.m_pFormat, b.m_pPacket) >= 0) {
    if (b.m_pPacket->stream_index == Video && FF().avcodec_send_packet(b.m_pDec, b.m_pPacket) >= 0) b.Receive();
    FF().av_packet_unref(b.m_pPacket);
  }
  FF().avcodec_send_packet(b.m_pDec, nullptr);
  b.Receive();
  return int32_t(b.m_Frames);
}
