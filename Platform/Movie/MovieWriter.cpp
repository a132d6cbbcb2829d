// The writer of our movie files (tools and tests only): Matroska with FFV1
// video and FLAC or 16-bit PCM sound, every bit-exact flag set so that equal
// inputs give equal bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/MovieKit.h"

#include "MovieFFmpeg.h"

namespace {

// Encodes pictures and sound pulled from the caller's callbacks and muxes them into one Matroska
// file. HostMVWriteMovie opens the encoders, then the output, writes the header, and feeds frames
// through tWriter, whose Send hands each one to an encoder and whose Drain moves the finished
// packets into the file. Pictures lead, with sound following up to the end of each picture. One
// frame and one packet are reused by both streams, and tWriter's destructor releases everything on
// each return path.
constexpr uint32_t PCM_PACKET_SAMPLES = 1024;

struct tWriter {
  AVFormatContext* m_pOut = nullptr;
  AVCodecContext* m_pVideo = nullptr;
  AVCodecContext* m_pAudio = nullptr;
  AVStream* m_pVideoStream = nullptr;
  AVStream* m_pAudioStream = nullptr;
  AVFrame* m_pFrame = nullptr;
  AVPacket* m_pPacket = nullptr;
  std::string* m_pError = nullptr;

  // Runs on success and on every early return, so members may still be null. The output must be
  // closed here because avformat_free_context does not close pb. m_pError belongs to the caller.
  ~tWriter() {
    FF().avcodec_free_context(&m_pVideo);
    FF().avcodec_free_context(&m_pAudio);
    FF().av_frame_free(&m_pFrame);
    FF().av_packet_free(&m_pPacket);
    if (m_pOut) {
      if (m_pOut->pb) FF().avio_closep(&m_pOut->pb);
      FF().avformat_free_context(m_pOut);
    }
  }
  // Returns false so that callers can report and leave in one statement.
  bool Fail(const std::string& Why) {
    if (m_pError) *m_pError = Why;
    return false;
  }
  // Empties the encoder after each Send, so the next avcodec_send_frame finds room. EAGAIN means
  // it wants more input, AVERROR_EOF that a flush is complete; both are normal ends.
  bool Drain(AVCodecContext* pEnc, AVStream* pStream) {
    for (;;) {
      int r = FF().avcodec_receive_packet(pEnc, m_pPacket);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return Fail("encoding failed");
      // avformat_write_header may replace the stream's time base, and Matroska counts
      // milliseconds: at 30 pictures a second, pts 1 becomes 33.
      FF().av_packet_rescale_ts(m_pPacket, pEnc->time_base, pStream->time_base);
      m_pPacket->stream_index = pStream->index;
      // Takes over the packet's reference and leaves it blank, ready for the next receive.
      if (FF().av_interleaved_write_frame(m_pOut, m_pPacket) < 0) return Fail("writing failed");
    }
  }
  bool Send(AVCodecContext* pEnc, AVStream* pStream, AVFrame* pFrame) {
    if (FF().avcodec_send_frame(pEnc, pFrame) < 0) return Fail("encoding failed");
    return Drain(pEnc, pStream);
  }
};

}  // namespace

bool HostMVWriteMovie(const std::string& path, const HostMVWriteDesc& desc, std::string* error) {
  std::string Why;
  if (!MovieFFmpeg_Open(&Why)) {
    if (error) *error = Why;
    return false;
  }
  // Declared only after MovieFFmpeg_Open succeeds, since the destructor calls through FF().
  tWriter W;
  W.m_pError = error;
  const bool bVideo = !desc.m_bNoVideo;
  const bool bAudio = desc.m_AudioChannels > 0;
  if (bVideo && (desc.m_Width == 0 || desc.m_Height == 0 || desc.m_RateNum == 0 || desc.m_RateDen == 0))
    return W.Fail("bad picture size or rate");
  if (FF().avformat_alloc_output_context2(&W.m_pOut, nullptr, "matroska", path.c_str()) < 0 || !W.m_pOut)
    return W.Fail("no Matroska muxer");
  W.m_pOut->flags |= AVFMT_FLAG_BITEXACT;
  W.m_pFrame = FF().av_frame_alloc();
  W.m_pPacket = FF().av_packet_alloc();
  if (!W.m_pFrame || !W.m_pPacket) return W.Fail("out of memory");

  if (bVideo) {
    const AVCodecID Id = desc.m_bRefusedVideoCodec ? AV_CODEC_ID_HUFFYUV : AV_CODEC_ID_FFV1;
    const AVCodec* pCodec = FF().avcodec_find_encoder(Id);
    if (!pCodec) return W.Fail("no video encoder");
    W.m_pVideo = FF().avcodec_alloc_context3(pCodec);
    W.m_pVideo->width = int(desc.m_Width);
    W.m_pVideo->height = int(desc.m_Height);
    W.m_pVideo->pix_fmt = desc.m_bRefusedVideoCodec ? AV_PIX_FMT_RGB32
                          : desc.m_bPlanarVideo      ? AV_PIX_FMT_GBRP16
                                                     : AV_PIX_FMT_0RGB32;
    // The inverse of the rate, so a pts is simply the picture's number: 30000/1001 pictures a
    // second gives ticks of 1001/30000 s.
    W.m_pVideo->time_base = AVRational{int(desc.m_RateDen), int(desc.m_RateNum)};
    W.m_pVideo->framerate = AVRational{int(desc.m_RateNum), int(desc.m_RateDen)};
    W.m_pVideo->thread_count = 1;
    // The global header flag puts the codec's setup data in extradata, which Matroska keeps in the
    // track header. Opening the encoder fills it, so the parameters are copied to the stream only
    // afterwards.
    W.m_pVideo->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
    if (FF().avcodec_open2(W.m_pVideo, pCodec, nullptr) < 0) return W.Fail("cannot open the video encoder");
    W.m_pVideoStream = FF().avformat_new_stream(W.m_pOut, nullptr);
    if (!W.m_pVideoStream) return W.Fail("out of memory");
    FF().avcodec_parameters_from_context(W.m_pVideoStream->codecpar, W.m_pVideo);
    W.m_pVideoStream->time_base = W.m_pVideo->time_base;
    W.m_pVideoStream->avg_frame_rate = W.m_pVideo->framerate;
  }
  if (bAudio) {
    const AVCodecID Id = desc.m_bPcm ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_FLAC;
    const AVCodec* pCodec = FF().avcodec_find_encoder(Id);
    if (!pCodec) return W.Fail("no sound encoder");
    W.m_pAudio = FF().avcodec_alloc_context3(pCodec);
    W.m_pAudio->sample_fmt = AV_SAMPLE_FMT_S16;
    W.m_pAudio->sample_rate = int(desc.m_AudioRate);
    FF().av_channel_layout_default(&W.m_pAudio->ch_layout, int(desc.m_AudioChannels));
    W.m_pAudio->time_base = AVRational{1, int(desc.m_AudioRate)};
    W.m_pAudio->thread_count = 1;
    W.m_pAudio->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
    if (FF().avcodec_open2(W.m_pAudio, pCodec, nullptr) < 0) return W.Fail("cannot open the sound encoder");
    W.m_pAudioStream = FF().avformat_new_stream(W.m_pOut, nullptr);
    if (!W.m_pAudioStream) return W.Fail("out of memory");
    FF().avcodec_parameters_from_context(W.m_pAudioStream->codecpar, W.m_pAudio);
    W.m_pAudioStream->time_base = W.m_pAudio->time_base;
  }
  if (FF().avio_open(&W.m_pOut->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return W.Fail("cannot create " + path);
  AVDictionary* pOpts = nullptr;
  FF().av_dict_set(&pOpts, "fflags", "+bitexact", 0);
  const int Header = FF().avformat_write_header(W.m_pOut, &pOpts);
  // avformat_write_header leaves unused options in the dictionary, so it is freed before the
  // result is tested.
  FF().av_dict_free(&pOpts);
  if (Header < 0) return W.Fail("cannot write the header");

  std::vector<uint32_t> Pixels(size_t(desc.m_Width) * desc.m_Height);
  // Known only once the encoder is open. PCM reports a frame_size of 0 and takes any length, hence
  // the fallback.
  const uint32_t AudioChunk =
      bAudio ? (W.m_pAudio->frame_size > 0 ? uint32_t(W.m_pAudio->frame_size) : PCM_PACKET_SAMPLES) : 0;
  std::vector<int16_t> Samples(size_t(AudioChunk) * desc.m_AudioChannels);
  uint64_t AudioDone = 0;
  // Continues from AudioDone in whole chunks, so it may pass Until by less than one chunk; only
  // the last chunk of the sound may be short, as FLAC requires. With chunks of 1024 and Until at
  // 1600, it stops at 2048.
  auto WriteAudioUpTo = [&](uint64_t Until) -> bool {
    Until = std::min(Until, desc.m_AudioSamples);
    while (AudioDone < Until) {
      const uint32_t n = uint32_t(std::min<uint64_t>(AudioChunk, desc.m_AudioSamples - AudioDone));
      // Gives silence when there is no callback, and keeps the previous chunk out of samples a
      // callback leaves unset.
      std::fill(Samples.begin(), Samples.end(), 0);
      if (desc.m_Audio) desc.m_Audio(AudioDone, n, Samples.data());
      // Drops the last picture's width and height too; left set, they would make
      // av_frame_get_buffer allocate a picture instead of sound.
      FF().av_frame_unref(W.m_pFrame);
      W.m_pFrame->format = AV_SAMPLE_FMT_S16;
      W.m_pFrame->sample_rate = int(desc.m_AudioRate);
      FF().av_channel_layout_copy(&W.m_pFrame->ch_layout, &W.m_pAudio->ch_layout);
      W.m_pFrame->nb_samples = int(n);
      if (FF().av_frame_get_buffer(W.m_pFrame, 0) < 0) return W.Fail("out of memory");
      std::memcpy(W.m_pFrame->data[0], Samples.data(), size_t(n) * desc.m_AudioChannels * 2);
      W.m_pFrame->pts = int64_t(AudioDone);
      if (!W.Send(W.m_pAudio, W.m_pAudioStream, W.m_pFrame)) return false;
      AudioDone += n;
    }
    return true;
  };

  const uint32_t Frames = bVideo ? desc.m_Frames : 0;
  for (uint32_t n = 0; n < Frames; ++n) {
    std::fill(Pixels.begin(), Pixels.end(), 0);
    if (desc.m_Video) desc.m_Video(n, Pixels.data());
    FF().av_frame_unref(W.m_pFrame);
    W.m_pFrame->format = W.m_pVideo->pix_fmt;
    W.m_pFrame->width = int(desc.m_Width);
    W.m_pFrame->height = int(desc.m_Height);
    if (FF().av_frame_get_buffer(W.m_pFrame, 0) < 0) return W.Fail("out of memory");
    for (uint32_t y = 0; y < desc.m_Height; ++y) {
      const uint32_t* pPixels = &Pixels[size_t(y) * desc.m_Width];
      if (W.m_pVideo->pix_fmt == AV_PIX_FMT_GBRP16) {
        // Planes 0, 1 and 2 hold green, blue and red, each 8-bit value v
        // as the 16-bit v * 256, which a converter to 8 bits gives back
        // whether it rounds or truncates.
        for (int32_t Plane = 0; Plane < 3; ++Plane) {
          uint8_t* pRow = W.m_pFrame->data[Plane] + size_t(y) * size_t(W.m_pFrame->linesize[Plane]);
          // Bit position of the plane's colour in the pixel word: 0x112233 puts 0x2200 in plane 0,
          // 0x3300 in plane 1 and 0x1100 in plane 2.
          const int32_t Shift = Plane == 0 ? 8 : Plane == 1 ? 0 : 16;
          for (uint32_t x = 0; x < desc.m_Width; ++x) {
            const uint16_t Value = uint16_t((pPixels[x] >> Shift & 0xFF) << 8);
            std::memcpy(pRow + size_t(x) * 2, &Value, 2);
          }
        }
        continue;
      }
      // Rows are found through linesize, which may exceed the width in bytes because of alignment
      // padding.
      uint32_t* pRow = reinterpret_cast<uint32_t*>(W.m_pFrame->data[0] + size_t(y) * W.m_pFrame->linesize[0]);
      // The top byte is alpha in RGB32 and unused in 0RGB32; forcing it to 0xFF makes the picture
      // opaque whatever the callback put there.
      for (uint32_t x = 0; x < desc.m_Width; ++x) pRow[x] = pPixels[x] | 0xFF000000u;
    }
    W.m_pFrame->pts = n;
    if (!W.Send(W.m_pVideo, W.m_pVideoStream, W.m_pFrame)) return false;
    // Sound due by the end of picture n, computed afresh from n so rounding never builds up. At
    // 48000 Hz and 30000/1001, picture 0 gives 1601. The 64-bit cast comes first to widen the
    // products.
    if (bAudio &&
        !WriteAudioUpTo((uint64_t(n) + 1) * desc.m_RateDen * desc.m_AudioRate / desc.m_RateNum))
      return false;
  }
  // Writes the sound that outlasts the pictures, or all of it when there is no video.
  if (bAudio && !WriteAudioUpTo(desc.m_AudioSamples)) return false;
  // A null frame starts the flush, letting Drain collect packets the encoder still holds. Both
  // encoders must be flushed before the trailer ends the file.
  if (bVideo && !W.Send(W.m_pVideo, W.m_pVideoStream, nullptr)) return false;
  if (bAudio && !W.Send(W.m_pAudio, W.m_pAudioStream, nullptr)) return false;
  if (FF().av_write_trailer(W.m_pOut) < 0) return W.Fail("cannot finish the file");
  return true;
}
