// The easy player over FFmpeg: Matroska demuxer named explicitly, its I/O
// through the user's file reader, FFV1 video into frame pools of ARGB words,
// FLAC or 16-bit PCM sound into a planar queue that the sound output pulls.
#include "Platform/MovieKit.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "MovieFFmpeg.h"

namespace {

// Limits of what the kit plays: anything else is refused with the error status.
constexpr uint32_t MAX_SIDE = 1024;
constexpr uint32_t MAX_FPS = 240;
constexpr uint32_t MIN_AUDIO_RATE = 8000, MAX_AUDIO_RATE = 96000;
constexpr uint32_t MAX_AUDIO_CHANNELS = 6;
constexpr uint64_t MAX_LENGTH_MS = 0x7FFFFFFF;
constexpr uint32_t MAX_POOLS = 8;
constexpr uint32_t AVIO_BUFFER = 32 * 1024;
// The sound queue holds one second; the demuxer reads on while less than a
// quarter second is queued, even when every frame pool is full, so a sound
// output that waits for a full ring before it starts always gets one.
constexpr uint32_t PCM_QUEUE_SECONDS_DIV = 1;
constexpr uint32_t PCM_LOW_WATER_DIV = 4;
constexpr uint32_t PCM_ALIGN = 32, POOL_ALIGN = 32;

std::atomic<bool> s_bHeld{false};
std::atomic<bool> s_bReadError{false};
std::atomic<bool> s_bErrorStatus{false};
std::atomic<uint64_t> s_FramesDecoded{0}, s_FramesTaken{0}, s_SamplesDelivered{0}, s_SamplesQueued{0};
std::atomic<int32_t> s_LivePlayers{0};

std::mutex s_ErrorLock;
CriMv::ErrorCallback s_pErrorCallback = nullptr;
void* s_pErrorObject = nullptr;

// Which streams the kit decodes.
struct tAllowedCodec {
  AVMediaType m_Type;
  AVCodecID m_Id;
};
constexpr tAllowedCodec ALLOWED_CODECS[] = {
    {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_FFV1},
    {AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_FLAC},
    {AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_PCM_S16LE},
    {AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_PCM_S16BE},
};
bool CodecAllowed(AVMediaType Type, AVCodecID Id) {
  for (const tAllowedCodec& Row : ALLOWED_CODECS)
    if (Row.m_Type == Type && Row.m_Id == Id) return true;
  return false;
}

typedef unsigned __int128 u128;

// Copies Count ARGB words with their alpha set to 0xFF (the decoder leaves
// it as the file's padding byte).  Eight words at a time, which the compiler
// turns into vector stores.  Either side may have any alignment, and the
// two may be the same words.
void CopyOpaque(uint8_t* pDst, const uint8_t* pSrc, uint32_t Count) {
  uint32_t i = 0;
  for (; i + 8 <= Count; i += 8) {
    uint32_t Words[8];
    std::memcpy(Words, pSrc + size_t(i) * 4, sizeof(Words));
    for (uint32_t& w : Words) w |= 0xFF000000u;
    std::memcpy(pDst + size_t(i) * 4, Words, sizeof(Words));
  }
  for (; i < Count; ++i) {
    uint32_t Word;
    std::memcpy(&Word, pSrc + size_t(i) * 4, 4);
    Word |= 0xFF000000u;
    std::memcpy(pDst + size_t(i) * 4, &Word, 4);
  }
}

// Copies a picture of native ARGB words (rows SrcPitch bytes apart) into a
// frame pool (rows W words apart, word-aligned) with its alpha set to 0xFF.
// The pool is read next by the owner's thread, not by the decoder's: with
// SSE2 the words go out by streaming stores, past this core's cache, which
// keeps the decoder's own data.
void FillPool(uint32_t* pPool, const uint8_t* pSrc, size_t SrcPitch, uint32_t W, uint32_t H) {
#if defined(__SSE2__)
  const __m128i Alpha = _mm_set1_epi32(int(0xFF000000u));
  for (uint32_t y = 0; y < H; ++y) {
    uint32_t* pRow = pPool + size_t(y) * W;
    const uint8_t* pIn = pSrc + size_t(y) * SrcPitch;
    // The words before the row's first 16-byte boundary, then 16 bytes at a
    // time, then the rest.
    uint32_t x = std::min<uint32_t>(W, uint32_t(-reinterpret_cast<uintptr_t>(pRow) & 15) / 4);
    CopyOpaque(reinterpret_cast<uint8_t*>(pRow), pIn, x);
    for (; x + 4 <= W; x += 4) {
      const __m128i Words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn + size_t(x) * 4));
      _mm_stream_si128(reinterpret_cast<__m128i*>(pRow + x), _mm_or_si128(Words, Alpha));
    }
    CopyOpaque(reinterpret_cast<uint8_t*>(pRow + x), pIn + size_t(x) * 4, W - x);
  }
  // The streamed words are in memory before the pool is marked full.
  _mm_sfence();
#else
  for (uint32_t y = 0; y < H; ++y) CopyOpaque(reinterpret_cast<uint8_t*>(pPool + size_t(y) * W), pSrc + size_t(y) * SrcPitch, W);
#endif
}

}  // namespace

// ---------------------------------------------------------------------------
// Heap layer and error callback
// ---------------------------------------------------------------------------
namespace CriMv {

void* HeapAllocFix(CriHeap heap, uint32_t size, const char* name, uint32_t align) {
  return heap && heap->allocfix ? heap->allocfix(heap, size, name, align) : nullptr;
}
void* HeapAllocTemp(CriHeap heap, uint32_t size, const char* name, uint32_t align) {
  return heap && heap->alloctemp ? heap->alloctemp(heap, size, name, align) : nullptr;
}
void* HeapAllocDynamic(CriHeap heap, uint32_t size, const char* name, uint32_t align) {
  return heap && heap->allocdynamic ? heap->allocdynamic(heap, size, name, align) : nullptr;
}
void HeapFree(CriHeap heap, void* mem) {
  if (heap && heap->free && mem) heap->free(heap, mem);
}

void SetErrorCallback(ErrorCallback callback, void* object) {
  std::lock_guard<std::mutex> Lock(s_ErrorLock);
  s_pErrorCallback = callback;
  s_pErrorObject = object;
}

// FFmpeg is opened by the first movie's header, not here: the programs set
// the kit up at start-up whether or not they play a movie.
bool Initialize() { return true; }
void Finalize() {}

}  // namespace CriMv

static void KitError(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
static void KitError(const char* pFormat, ...) {
  char Message[512];
  va_list Args;
  va_start(Args, pFormat);
  std::vsnprintf(Message, sizeof(Message), pFormat, Args);
  va_end(Args);
  std::lock_guard<std::mutex> Lock(s_ErrorLock);
  if (s_pErrorCallback) s_pErrorCallback(Message, s_pErrorObject);
}

// ---------------------------------------------------------------------------
// The player
// ---------------------------------------------------------------------------
struct MVEasyPlayer::tImpl {
  CriMv::CriHeap m_Heap = nullptr;
  CriMvFileReaderInterface* m_pReader = nullptr;
  CriMvSystemTimerInterface* m_pTimer = nullptr;
  CriMvSoundInterface* m_pSound = nullptr;
  // Guards the timer: the decode thread starts, pauses and stops it while the
  // owner reads it for the master clock, and the timers hold no lock of
  // their own. Never held with m_Lock.
  mutable std::mutex m_TimerLock;

  int32_t m_AudioTrack = MVEasyPlayer::AUDIO_TRACK_FIRST;
  uint32_t m_Pools = 3;
  bool m_bLoop = false;
  char m_File[256] = {0};

  // Guards the status, the frame pools and the sound queue: the decode
  // thread fills them, the owner takes frames, the sound output takes PCM.
  mutable std::mutex m_Lock;
  std::atomic<int32_t> m_Status{MVEasyPlayer::MVEASY_STATUS_STOP};
  bool m_bStopRequested = false;
  bool m_bPaused = false;

  // Header.
  bool m_bOpenIssued = false;
  bool m_bInfo = false;
  MvMovieInfo m_Info = {};
  int64_t m_FileSize = 0;

  // FFmpeg (its libraries opened by the header step).
  bool m_bLibraries = false;
  AVFormatContext* m_pFormat = nullptr;
  AVIOContext* m_pIO = nullptr;
  AVCodecContext* m_pVideoDec = nullptr;
  AVCodecContext* m_pAudioDec = nullptr;
  SwsContext* m_pSws = nullptr;
  SwrContext* m_pSwr = nullptr;
  AVFrame* m_pFrame = nullptr;
  AVPacket* m_pPacket = nullptr;
  AVPacket* m_pPendingVideo = nullptr;  // a video packet waiting for a free pool
  bool m_bPendingVideo = false;
  int32_t m_VideoIndex = -1, m_AudioIndex = -1;
  // Every packet of the last pass read: set by the decode thread, read by the
  // sound output and the owner.
  std::atomic<bool> m_bEof{false};
  bool m_bIoError = false;

  // Frame pools.
  struct tPool {
    uint32_t* m_pPixels = nullptr;
    bool m_bFull = false;
    uint32_t m_Id = 0;
  };
  tPool m_Pool[MAX_POOLS];
  uint32_t m_DecodedInPass = 0;  // frames of the current pass
  uint32_t m_LoopCount = 0;
  uint32_t m_SeekFrame = 0;

  // Sound queue (planar, m_PcmCapacity samples per channel).
  int16_t* m_pPcm = nullptr;
  uint32_t m_PcmCapacity = 0;
  uint32_t m_PcmRead = 0, m_PcmCount = 0;
  uint64_t m_AudioPos = 0;          // timeline samples produced, skipped ones included
  bool m_bOutput = false;           // the sound output was made
  uint32_t m_Channels = 0;          // of the queue
  int m_SoundFormat = -1;           // the decoder's sample format, which the converter takes
  int16_t* m_pResampled[MAX_AUDIO_CHANNELS] = {};
  int32_t m_ResampledCapacity = 0;

  // Time.
  uint64_t m_MasterUs = 0;

  // -------------------------------------------------------------------------
  uint64_t FrameTimeUs(uint64_t Id) const {
    return uint64_t(u128(Id) * m_Info.framerate_den * 1000000u / m_Info.framerate_num);
  }
  uint64_t SamplesPerPass() const {
    return uint64_t(u128(m_Info.total_frames) * m_Info.framerate_den * m_Info.audio_sampling_rate /
                    m_Info.framerate_num);
  }
  uint64_t SeekSample() const {
    return uint64_t(u128(m_SeekFrame) * m_Info.framerate_den * m_Info.audio_sampling_rate / m_Info.framerate_num);
  }

  void SetError(const char* pWhy) {
    if (m_Status.load() != MVEasyPlayer::MVEASY_STATUS_ERROR) KitError("movie '%s': %s", m_File, pWhy);
    std::lock_guard<std::mutex> Lock(m_Lock);
    m_Status = MVEasyPlayer::MVEASY_STATUS_ERROR;
  }

  // --- I/O through the reader ------------------------------------------------
  // Every reader call completes asynchronously: issue, then poll.
  template <typename tFn>
  CriMvFileReaderInterface::AsyncStatus Poll(tFn GetStatus) {
    for (;;) {
      CriMvFileReaderInterface::AsyncStatus Status = GetStatus();
      if (Status != CriMvFileReaderInterface::ASYNC_STATUS_BUSY) return Status;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  static int ReadPacket(void* pOpaque, uint8_t* pBuf, int Size) {
    tImpl* p = static_cast<tImpl*>(pOpaque);
    if (s_bReadError.load() || p->m_bIoError) {
      p->m_bIoError = true;
      return AVERROR(EIO);
    }
    if (Size <= 0) return AVERROR(EINVAL);
    p->m_pReader->Read(pBuf, Size);
    CriMvFileReaderInterface::AsyncStatus Status = p->Poll([p] { return p->m_pReader->GetReadStatus(); });
    if (Status != CriMvFileReaderInterface::ASYNC_STATUS_COMPLETE) {
      p->m_bIoError = true;
      return AVERROR(EIO);
    }
    long long Got = p->m_pReader->GetReadSize();
    // Never more than asked for, whatever the reader says.
    if (Got <= 0) return AVERROR_EOF;
    if (Got > Size) Got = Size;
    return static_cast<int>(Got);
  }
  static int64_t SeekPacket(void* pOpaque, int64_t Offset, int Whence) {
    tImpl* p = static_cast<tImpl*>(pOpaque);
    Whence &= ~AVSEEK_FORCE;
    if (Whence == AVSEEK_SIZE) return p->m_FileSize;
    CriMvFileReaderInterface::SeekOrigin Origin;
    switch (Whence) {
      case SEEK_SET: Origin = CriMvFileReaderInterface::SEEK_FROM_BEGIN; break;
      case SEEK_CUR: Origin = CriMvFileReaderInterface::SEEK_FROM_CURRENT; break;
      case SEEK_END: Origin = CriMvFileReaderInterface::SEEK_FROM_END; break;
      default: return -1;
    }
    long long Pos = p->m_pReader->Seek(Offset, Origin);
    if (Pos < 0 || Pos > p->m_FileSize) return -1;
    return Pos;
  }

  void CloseDemuxer() {
    if (m_pFormat) FF().avformat_close_input(&m_pFormat);
    if (m_pIO) {
      FF().av_freep(&m_pIO->buffer);
      FF().avio_context_free(&m_pIO);
    }
  }
  // Opens the demuxer at the start of the file.
  bool OpenDemuxer() {
    CloseDemuxer();
    m_pReader->Seek(0, CriMvFileReaderInterface::SEEK_FROM_BEGIN);
    uint8_t* pBuffer = static_cast<uint8_t*>(FF().av_malloc(AVIO_BUFFER));
    if (!pBuffer) return false;
    m_pIO = FF().avio_alloc_context(pBuffer, AVIO_BUFFER, 0, this, ReadPacket, nullptr, SeekPacket);
    if (!m_pIO) {
      FF().av_free(pBuffer);
      return false;
    }
    m_pFormat = FF().avformat_alloc_context();
    if (!m_pFormat) return false;
    m_pFormat->pb = m_pIO;
    m_pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The demuxer is named: no probing of other formats.
    const AVInputFormat* pInput = FF().av_find_input_format("matroska");
    if (!pInput || FF().avformat_open_input(&m_pFormat, nullptr, pInput, nullptr) < 0) {
      m_pFormat = nullptr;  // freed by the failed open
      return false;
    }
    return true;
  }

  // --- Header ----------------------------------------------------------------
  bool ReadHeader() {
    if (!OpenDemuxer()) return Fail("not a movie file");
    if (FF().avformat_find_stream_info(m_pFormat, nullptr) < 0) return Fail("cannot read the stream information");
    int32_t AudioSeen = 0;
    for (uint32_t i = 0; i < m_pFormat->nb_streams; ++i) {
      AVStream* pStream = m_pFormat->streams[i];
      AVCodecParameters* pPar = pStream->codecpar;
      if (pPar->codec_type == AVMEDIA_TYPE_VIDEO && m_VideoIndex < 0) {
        m_VideoIndex = int32_t(i);
      } else if (pPar->codec_type == AVMEDIA_TYPE_AUDIO) {
        if ((m_AudioTrack == MVEasyPlayer::AUDIO_TRACK_FIRST && m_AudioIndex < 0) ||
            (m_AudioTrack >= 0 && m_AudioTrack != MVEasyPlayer::AUDIO_TRACK_FIRST && AudioSeen == m_AudioTrack))
          m_AudioIndex = int32_t(i);
        ++AudioSeen;
      }
    }
    if (m_VideoIndex < 0) return Fail("no video track");
    AVStream* pVideo = m_pFormat->streams[m_VideoIndex];
    if (!CodecAllowed(AVMEDIA_TYPE_VIDEO, pVideo->codecpar->codec_id)) return Fail("video codec refused");
    const uint32_t W = uint32_t(pVideo->codecpar->width), H = uint32_t(pVideo->codecpar->height);
    if (W < 1 || H < 1 || W > MAX_SIDE || H > MAX_SIDE) return Fail("picture size out of range");
    AVRational Rate = pVideo->avg_frame_rate;
    if (Rate.num <= 0 || Rate.den <= 0) Rate = pVideo->r_frame_rate;
    if (Rate.num <= 0 || Rate.den <= 0 || uint64_t(Rate.num) > uint64_t(Rate.den) * MAX_FPS)
      return Fail("frame rate out of range");
    m_Info.width = W;
    m_Info.height = H;
    m_Info.framerate_num = uint32_t(Rate.num);
    m_Info.framerate_den = uint32_t(Rate.den);

    if (m_AudioIndex >= 0) {
      AVCodecParameters* pPar = m_pFormat->streams[m_AudioIndex]->codecpar;
      if (!CodecAllowed(AVMEDIA_TYPE_AUDIO, pPar->codec_id)) return Fail("sound codec refused");
      const int Channels = pPar->ch_layout.nb_channels;
      if (Channels < 1 || Channels > int(MAX_AUDIO_CHANNELS)) return Fail("sound channels out of range");
      if (pPar->sample_rate < int(MIN_AUDIO_RATE) || pPar->sample_rate > int(MAX_AUDIO_RATE))
        return Fail("sound rate out of range");
      m_Info.num_audio_channels = uint32_t(Channels);
      m_Info.audio_sampling_rate = uint32_t(pPar->sample_rate);
    }

    // The frame count: the video packets of one pass (the file's own stamps
    // and durations are not trusted).
    uint64_t Frames = 0;
    while (FF().av_read_frame(m_pFormat, m_pPacket) >= 0) {
      if (m_pPacket->stream_index == m_VideoIndex) ++Frames;
      FF().av_packet_unref(m_pPacket);
    }
    if (m_bIoError) return Fail("read error");
    if (Frames == 0) return Fail("no frames");
    if (uint64_t(u128(Frames) * m_Info.framerate_den * 1000 / m_Info.framerate_num) > MAX_LENGTH_MS)
      return Fail("movie too long");
    m_Info.total_frames = uint32_t(Frames);

    if (!OpenDecoders()) return false;
    if (!OpenDemuxer()) return Fail("cannot reopen the movie");
    return true;
  }
  bool Fail(const char* pWhy) {
    SetError(pWhy);
    return false;
  }
  bool OpenDecoder(int32_t Index, AVCodecContext** ppDec) {
    AVCodecParameters* pPar = m_pFormat->streams[Index]->codecpar;
    const AVCodec* pCodec = FF().avcodec_find_decoder(pPar->codec_id);
    if (!pCodec) return false;
    AVCodecContext* pDec = FF().avcodec_alloc_context3(pCodec);
    if (!pDec) return false;
    *ppDec = pDec;
    if (FF().avcodec_parameters_to_context(pDec, pPar) < 0) return false;
    pDec->thread_count = 1;
    pDec->flags |= AV_CODEC_FLAG_BITEXACT;
    return FF().avcodec_open2(pDec, pCodec, nullptr) >= 0;
  }
  bool OpenDecoders() {
    if (!OpenDecoder(m_VideoIndex, &m_pVideoDec)) return Fail("cannot open the video decoder");
    if (m_AudioIndex >= 0 && !OpenDecoder(m_AudioIndex, &m_pAudioDec)) return Fail("cannot open the sound decoder");
    return true;
  }

  // FFmpeg's libraries and the decoder's frame and packets; false (the
  // error status given) where the libraries cannot be opened.
  bool OpenLibraries() {
    std::string Why;
    if (!MovieFFmpeg_Open(&Why)) return Fail(Why.c_str());
    m_bLibraries = true;
    m_pFrame = FF().av_frame_alloc();
    m_pPacket = FF().av_packet_alloc();
    m_pPendingVideo = FF().av_packet_alloc();
    if (!m_pFrame || !m_pPacket || !m_pPendingVideo) return Fail("out of memory");
    return true;
  }

  void StepHeader() {
    if (!m_bOpenIssued) {
      if (!OpenLibraries()) return;
      m_bOpenIssued = true;
      m_pReader->Open(m_File);
      return;
    }
    // The open is waited for like every read, so the header is decoded in
    // the pass after the one that asked for the file, however long the
    // reader takes (a headless run's passes keep pace with its frames).
    CriMvFileReaderInterface::AsyncStatus Status = Poll([this] { return m_pReader->GetOpenStatus(); });
    if (Status != CriMvFileReaderInterface::ASYNC_STATUS_COMPLETE) {
      SetError("cannot open the file");
      return;
    }
    m_FileSize = m_pReader->GetFileSize();
    if (m_FileSize <= 0) {
      SetError("empty file");
      return;
    }
    if (!ReadHeader()) return;
    std::lock_guard<std::mutex> Lock(m_Lock);
    m_bInfo = true;
  }

  // --- Preparing ---------------------------------------------------------------
  bool Claim() {
    const uint32_t Bytes = m_Info.width * m_Info.height * 4;
    for (uint32_t i = 0; i < m_Pools; ++i) {
      m_Pool[i].m_pPixels = static_cast<uint32_t*>(CriMv::HeapAllocFix(m_Heap, Bytes, "MVEasy: frame pool", POOL_ALIGN));
      if (!m_Pool[i].m_pPixels) return Fail("cannot claim a frame pool");
    }
    if (m_AudioIndex >= 0) {
      m_Channels = m_Info.num_audio_channels;
      m_PcmCapacity = m_Info.audio_sampling_rate / PCM_QUEUE_SECONDS_DIV;
      m_pPcm = static_cast<int16_t*>(
          CriMv::HeapAllocFix(m_Heap, m_PcmCapacity * m_Channels * 2, "MVEasy: sound queue", PCM_ALIGN));
      if (!m_pPcm) return Fail("cannot claim the sound queue");
      // The converter takes the channel count and rate that were checked
      // and that every decoded frame must have: the decoder's own idea of
      // them (a FLAC stream's header may disagree with the track's) would
      // have it write planes the queue does not have.
      AVChannelLayout Layout;
      FF().av_channel_layout_default(&Layout, int(m_Channels));
      m_SoundFormat = m_pAudioDec->sample_fmt;
      const int Rate = int(m_Info.audio_sampling_rate);
      if (FF().swr_alloc_set_opts2(&m_pSwr, &Layout, AV_SAMPLE_FMT_S16P, Rate, &Layout, AVSampleFormat(m_SoundFormat),
                                   Rate, 0, nullptr) < 0 ||
          FF().swr_init(m_pSwr) < 0)
        return Fail("cannot convert the sound");
      if (m_pSound && m_pSound->CreateOutput(m_Heap, m_Channels, m_Info.audio_sampling_rate)) {
        m_bOutput = true;
        m_pSound->SetCallbackGetSint16PcmData(PcmSource, this);
      }
    }
    return true;
  }

  // --- Decoding ----------------------------------------------------------------
  int32_t FreePool() const {
    for (uint32_t i = 0; i < m_Pools; ++i)
      if (!m_Pool[i].m_bFull) return int32_t(i);
    return -1;
  }
  int32_t FullPools() const {
    int32_t n = 0;
    for (uint32_t i = 0; i < m_Pools; ++i) n += m_Pool[i].m_bFull;
    return n;
  }

  void ReceiveVideo() {
    while (FF().avcodec_receive_frame(m_pVideoDec, m_pFrame) >= 0) {
      if (uint32_t(m_pFrame->width) != m_Info.width || uint32_t(m_pFrame->height) != m_Info.height) {
        FF().av_frame_unref(m_pFrame);
        SetError("the picture size changes");
        return;
      }
      const uint32_t InPass = m_DecodedInPass++;
      const uint64_t Id = uint64_t(m_LoopCount) * m_Info.total_frames + InPass;
      if (InPass >= m_Info.total_frames || Id < m_SeekFrame || Id > 0xFFFFFFFFull) {
        FF().av_frame_unref(m_pFrame);
        continue;
      }
      int32_t Slot;
      {
        std::lock_guard<std::mutex> Lock(m_Lock);
        Slot = FreePool();
      }
      if (Slot < 0) {  // cannot happen: a packet is decoded only with a pool free
        FF().av_frame_unref(m_pFrame);
        continue;
      }
      uint32_t* pDst = m_Pool[Slot].m_pPixels;
      const uint32_t W = m_Info.width, H = m_Info.height;
      // Native words go into the pool by one copy that sets the alpha.
      if (MovieFFmpeg_NativeArgb(m_pFrame->format) && m_pFrame->linesize[0] >= int(W * 4)) {
        FillPool(pDst, m_pFrame->data[0], size_t(m_pFrame->linesize[0]), W, H);
      } else {
        m_pSws = FF().sws_getCachedContext(m_pSws, m_pFrame->width, m_pFrame->height,
                                           AVPixelFormat(m_pFrame->format), int(W), int(H), AV_PIX_FMT_RGB32,
                                           SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!m_pSws) {
          FF().av_frame_unref(m_pFrame);
          SetError("cannot convert the picture");
          return;
        }
        uint8_t* Planes[4] = {reinterpret_cast<uint8_t*>(pDst), nullptr, nullptr, nullptr};
        int Pitches[4] = {int(W * 4), 0, 0, 0};
        FF().sws_scale(m_pSws, m_pFrame->data, m_pFrame->linesize, 0, m_pFrame->height, Planes, Pitches);
        // The converter's alpha is the source's padding: set while the
        // picture is still in this core's cache.
        CopyOpaque(reinterpret_cast<uint8_t*>(pDst), reinterpret_cast<const uint8_t*>(pDst), W * H);
      }
      FF().av_frame_unref(m_pFrame);
      std::lock_guard<std::mutex> Lock(m_Lock);
      m_Pool[Slot].m_Id = uint32_t(Id);
      m_Pool[Slot].m_bFull = true;
      ++s_FramesDecoded;
    }
  }

  // Appends timeline samples; those before the seek position and those past
  // the end of the pass's video are dropped; a full queue drops the rest.
  void PushSamples(int16_t* const* ppPlanes, uint32_t Count, bool bSilence) {
    const uint64_t PassEnd = uint64_t(m_LoopCount + 1) * SamplesPerPass();
    const uint64_t Seek = SeekSample();
    uint32_t First = 0;
    if (m_AudioPos < Seek) First = uint32_t(std::min<uint64_t>(Count, Seek - m_AudioPos));
    if (m_AudioPos + Count > PassEnd) Count = m_AudioPos >= PassEnd ? 0 : uint32_t(PassEnd - m_AudioPos);
    if (First > Count) First = Count;
    std::lock_guard<std::mutex> Lock(m_Lock);
    const uint32_t Before = m_PcmCount;
    for (uint32_t s = First; s < Count; ++s) {
      if (m_PcmCount >= m_PcmCapacity) break;
      const uint32_t At = (m_PcmRead + m_PcmCount) % m_PcmCapacity;
      for (uint32_t c = 0; c < m_Channels; ++c) m_pPcm[c * m_PcmCapacity + At] = bSilence ? 0 : ppPlanes[c][s];
      ++m_PcmCount;
    }
    s_SamplesQueued += m_PcmCount - Before;
    m_AudioPos += Count;
  }

  void ReceiveAudio() {
    while (FF().avcodec_receive_frame(m_pAudioDec, m_pFrame) >= 0) {
      if (m_pFrame->ch_layout.nb_channels != int(m_Channels) || m_pFrame->sample_rate != int(m_Info.audio_sampling_rate) ||
          m_pFrame->format != m_SoundFormat) {
        FF().av_frame_unref(m_pFrame);
        SetError("the sound format changes");
        return;
      }
      const int Out = FF().swr_get_out_samples(m_pSwr, m_pFrame->nb_samples);
      if (Out > m_ResampledCapacity) {
        for (uint32_t c = 0; c < m_Channels; ++c) FF().av_freep(&m_pResampled[c]);
        for (uint32_t c = 0; c < m_Channels; ++c)
          m_pResampled[c] = static_cast<int16_t*>(FF().av_malloc(size_t(Out) * sizeof(int16_t)));
        m_ResampledCapacity = Out;
        for (uint32_t c = 0; c < m_Channels; ++c)
          if (!m_pResampled[c]) m_ResampledCapacity = 0;
        if (!m_ResampledCapacity) {
          FF().av_frame_unref(m_pFrame);
          SetError("out of memory");
          return;
        }
      }
      const int Got = FF().swr_convert(m_pSwr, reinterpret_cast<uint8_t**>(m_pResampled), m_ResampledCapacity,
                                  const_cast<const uint8_t**>(m_pFrame->extended_data), m_pFrame->nb_samples);
      FF().av_frame_unref(m_pFrame);
      if (Got > 0) PushSamples(m_pResampled, uint32_t(Got), false);
    }
  }

  void DecodePacket(AVPacket* pPacket) {
    if (pPacket->stream_index == m_VideoIndex) {
      if (FF().avcodec_send_packet(m_pVideoDec, pPacket) >= 0) ReceiveVideo();
    } else if (pPacket->stream_index == m_AudioIndex && m_pAudioDec) {
      if (FF().avcodec_send_packet(m_pAudioDec, pPacket) >= 0) ReceiveAudio();
    }
  }

  void EndOfPass() {
    // Drain the decoders.
    FF().avcodec_send_packet(m_pVideoDec, nullptr);
    ReceiveVideo();
    if (m_pAudioDec) {
      FF().avcodec_send_packet(m_pAudioDec, nullptr);
      ReceiveAudio();
    }
    if (!m_bLoop) {
      m_bEof = true;
      return;
    }
    // Sound that ended early is padded with silence to the pass's end, so the
    // next pass starts with its picture.
    if (m_pAudioDec) {
      const uint64_t PassEnd = uint64_t(m_LoopCount + 1) * SamplesPerPass();
      int16_t* Planes[MAX_AUDIO_CHANNELS] = {};
      while (m_AudioPos < PassEnd) {
        const uint32_t n = uint32_t(std::min<uint64_t>(PassEnd - m_AudioPos, 4096));
        const uint32_t Before = m_PcmCount;
        PushSamples(Planes, n, true);
        if (m_PcmCount == Before && m_PcmCount >= m_PcmCapacity) break;  // full: drop the rest of the padding
      }
      m_AudioPos = PassEnd;
    }
    ++m_LoopCount;
    m_DecodedInPass = 0;
    FF().avcodec_flush_buffers(m_pVideoDec);
    if (m_pAudioDec) FF().avcodec_flush_buffers(m_pAudioDec);
    if (!OpenDemuxer()) SetError("cannot restart the movie");
  }

  uint32_t PcmQueued() {
    std::lock_guard<std::mutex> Lock(m_Lock);
    return m_PcmCount;
  }

  void StepDecode() {
    if (m_bEof) return;
    for (int Guard = 0; Guard < 256; ++Guard) {
      if (m_Status.load() == MVEasyPlayer::MVEASY_STATUS_ERROR) return;
      bool bFree;
      {
        std::lock_guard<std::mutex> Lock(m_Lock);
        bFree = FreePool() >= 0;
      }
      if (m_bPendingVideo) {
        if (!bFree) return;
        m_bPendingVideo = false;
        DecodePacket(m_pPendingVideo);
        FF().av_packet_unref(m_pPendingVideo);
        continue;
      }
      const bool bSoundWanted =
          m_pAudioDec && PcmQueued() < m_Info.audio_sampling_rate / PCM_LOW_WATER_DIV;
      if (!bFree && !bSoundWanted) return;
      const int Read = FF().av_read_frame(m_pFormat, m_pPacket);
      if (Read < 0) {
        if (m_bIoError) {
          SetError("read error");
          return;
        }
        EndOfPass();
        return;
      }
      if (m_pPacket->stream_index == m_VideoIndex && !bFree) {
        FF().av_packet_move_ref(m_pPendingVideo, m_pPacket);
        m_bPendingVideo = true;
        continue;
      }
      DecodePacket(m_pPacket);
      FF().av_packet_unref(m_pPacket);
    }
  }

  // --- Sound -------------------------------------------------------------------
  static uint32_t PcmSource(void* pObj, uint32_t Channels, int16_t* Buffers[], uint32_t Samples) {
    tImpl* p = static_cast<tImpl*>(pObj);
    std::lock_guard<std::mutex> Lock(p->m_Lock);
    if (!p->m_pPcm || Channels != p->m_Channels) return 0;
    uint32_t Take = std::min(Samples, p->m_PcmCount);
    for (uint32_t s = 0; s < Take; ++s) {
      const uint32_t At = (p->m_PcmRead + s) % p->m_PcmCapacity;
      for (uint32_t c = 0; c < Channels; ++c) Buffers[c][s] = p->m_pPcm[c * p->m_PcmCapacity + At];
    }
    p->m_PcmRead = (p->m_PcmRead + Take) % p->m_PcmCapacity;
    p->m_PcmCount -= Take;
    // Past the movie's sound the output plays silence, so its clock runs on
    // to the last picture.
    if (Take < Samples && p->m_bEof) {
      for (uint32_t s = Take; s < Samples; ++s)
        for (uint32_t c = 0; c < Channels; ++c) Buffers[c][s] = 0;
      Take = Samples;
    }
    s_SamplesDelivered += Take;
    return Take;
  }

  bool SoundClock() {
    return m_bOutput && m_pSound->GetStatus() == CriMvSoundInterface::MVEASY_SOUND_STATUS_EXEC;
  }

  void Release() {
    if (m_bOutput) {
      m_pSound->Stop();
      m_pSound->DestroyOutput();
      m_bOutput = false;
    }
    for (tPool& Pool : m_Pool) {
      CriMv::HeapFree(m_Heap, Pool.m_pPixels);
      Pool = tPool();
    }
    CriMv::HeapFree(m_Heap, m_pPcm);
    m_pPcm = nullptr;
    if (!m_bLibraries) return;  // nothing of FFmpeg's was made
    CloseDemuxer();
    FF().avcodec_free_context(&m_pVideoDec);
    FF().avcodec_free_context(&m_pAudioDec);
    FF().sws_freeContext(m_pSws);
    m_pSws = nullptr;
    FF().swr_free(&m_pSwr);
    for (uint32_t c = 0; c < MAX_AUDIO_CHANNELS; ++c) FF().av_freep(&m_pResampled[c]);
    FF().av_frame_free(&m_pFrame);
    FF().av_packet_free(&m_pPacket);
    FF().av_packet_free(&m_pPendingVideo);
  }
};

// ---------------------------------------------------------------------------
MVEasyPlayer* MVEasyPlayer::Create(CriMv::CriHeap heap, CriMvFileReaderInterface* reader,
                                   CriMvSystemTimerInterface* timer, CriMvSoundInterface* sound) {
  if (!reader || !timer) return nullptr;
  MVEasyPlayer* p = new (std::nothrow) MVEasyPlayer;
  if (!p) return nullptr;
  p->m_pImpl = new (std::nothrow) tImpl;
  if (!p->m_pImpl) {
    delete p;
    return nullptr;
  }
  tImpl* q = p->m_pImpl;
  q->m_Heap = heap;
  q->m_pReader = reader;
  q->m_pTimer = timer;
  q->m_pSound = sound;
  ++s_LivePlayers;
  return p;
}

void MVEasyPlayer::Destroy() {
  tImpl* q = m_pImpl;
  if (q) {
    --s_LivePlayers;
    q->Release();
    delete q;
  }
  delete this;
}

void MVEasyPlayer::SetAudioTrack(int32_t track) { m_pImpl->m_AudioTrack = track; }
void MVEasyPlayer::SetNumberOfFramePools(uint32_t pools) {
  m_pImpl->m_Pools = pools < 1 ? 1 : pools > MAX_POOLS ? MAX_POOLS : pools;
}
void MVEasyPlayer::SetLoopFlag(bool loop) { m_pImpl->m_bLoop = loop; }
void MVEasyPlayer::SetFile(const char* fname) {
  std::snprintf(m_pImpl->m_File, sizeof(m_pImpl->m_File), "%s", fname ? fname : "");
}
void MVEasyPlayer::DecodeHeader() {
  if (m_pImpl->m_Status.load() == MVEASY_STATUS_STOP) m_pImpl->m_Status = MVEASY_STATUS_DECHDR;
}
bool MVEasyPlayer::GetMovieInfo(MvMovieInfo& info) {
  std::lock_guard<std::mutex> Lock(m_pImpl->m_Lock);
  if (!m_pImpl->m_bInfo) return false;
  info = m_pImpl->m_Info;
  if (m_pImpl->m_AudioIndex < 0) info.num_audio_channels = info.audio_sampling_rate = 0;
  return true;
}
uint64_t MVEasyPlayer::CalcTimeFromFrameId(uint32_t frame_id, uint64_t unit) const {
  const MvMovieInfo& I = m_pImpl->m_Info;
  if (!I.framerate_num) return 0;
  return uint64_t(u128(frame_id) * I.framerate_den * unit / I.framerate_num);
}
uint32_t MVEasyPlayer::CalcFrameIdFromTime(uint64_t time, uint64_t unit) const {
  const MvMovieInfo& I = m_pImpl->m_Info;
  if (!I.framerate_den || !unit) return 0;
  const u128 Id = u128(time) * I.framerate_num / (u128(unit) * I.framerate_den);
  return Id > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(Id);
}
void MVEasyPlayer::SetSeekPosition(uint32_t frame_id) {
  tImpl* q = m_pImpl;
  // A seek past the end of a movie that does not loop shows its last frame.
  if (q->m_bInfo && !q->m_bLoop && frame_id >= q->m_Info.total_frames) frame_id = q->m_Info.total_frames - 1;
  if (q->m_bInfo && q->m_bLoop) {
    q->m_LoopCount = frame_id / q->m_Info.total_frames;
    q->m_AudioPos = uint64_t(q->m_LoopCount) * q->SamplesPerPass();
  }
  q->m_SeekFrame = frame_id;
}
void MVEasyPlayer::Prepare() {
  tImpl* q = m_pImpl;
  if (!q->m_bInfo || q->m_Status.load() != MVEASY_STATUS_DECHDR) return;
  if (!q->Claim()) return;
  q->m_Status = MVEASY_STATUS_PREP;
}
void MVEasyPlayer::Start() {
  tImpl* q = m_pImpl;
  if (q->m_Status.load() != MVEASY_STATUS_READY) return;
  {
    std::lock_guard<std::mutex> Lock(q->m_TimerLock);
    q->m_pTimer->Start();
  }
  if (q->m_bOutput) q->m_pSound->Start();
  q->m_Status = MVEASY_STATUS_PLAYING;
}
void MVEasyPlayer::Stop() {
  std::lock_guard<std::mutex> Lock(m_pImpl->m_Lock);
  m_pImpl->m_bStopRequested = true;
}
void MVEasyPlayer::Pause(bool sw) {
  tImpl* q = m_pImpl;
  if (q->m_bPaused == sw) return;
  q->m_bPaused = sw;
  {
    std::lock_guard<std::mutex> Lock(q->m_TimerLock);
    q->m_pTimer->Pause(sw ? 1 : 0);
  }
  if (q->m_bOutput) q->m_pSound->Pause(sw ? 1 : 0);
}
MVEasyPlayer::Status MVEasyPlayer::GetStatus() const { return Status(m_pImpl->m_Status.load()); }

bool MVEasyPlayer::ExecuteDecode() {
  tImpl* q = m_pImpl;
  if (s_bHeld.load()) return true;
  if (s_bErrorStatus.load() && q->m_Status.load() != MVEASY_STATUS_STOP) q->SetError("error injected");
  switch (q->m_Status.load()) {
    case MVEASY_STATUS_DECHDR:
      if (!q->m_bInfo) q->StepHeader();
      return true;
    case MVEASY_STATUS_PREP:
    case MVEASY_STATUS_READY:
    case MVEASY_STATUS_PLAYING:
      q->StepDecode();
      return true;
    case MVEASY_STATUS_PLAYEND:
      return false;
    default:
      return true;
  }
}

void MVEasyPlayer::Update() {
  tImpl* q = m_pImpl;
  {
    std::lock_guard<std::mutex> Lock(q->m_TimerLock);
    q->m_pTimer->Update();
  }
  bool bStop;
  {
    std::lock_guard<std::mutex> Lock(q->m_Lock);
    bStop = q->m_bStopRequested;
    q->m_bStopRequested = false;
  }
  if (bStop) {
    {
      std::lock_guard<std::mutex> Lock(q->m_TimerLock);
      q->m_pTimer->Stop();
    }
    if (q->m_bOutput) q->m_pSound->Stop();
    q->m_Status = MVEASY_STATUS_STOP;
    return;
  }
  std::lock_guard<std::mutex> Lock(q->m_Lock);
  const int32_t Status = q->m_Status.load();
  if (Status == MVEASY_STATUS_PREP && (q->FreePool() < 0 || q->m_bEof)) q->m_Status = MVEASY_STATUS_READY;
  if (Status == MVEASY_STATUS_PLAYING && q->m_bEof && q->FullPools() == 0 && !q->m_bPendingVideo)
    q->m_Status = MVEASY_STATUS_PLAYEND;
}

void MVEasyPlayer::SyncMasterTimer() {
  tImpl* q = m_pImpl;
  uint64_t Count = 0, Unit = 0;
  if (q->SoundClock()) {
    q->m_pSound->GetTime(Count, Unit);
  } else {
    std::lock_guard<std::mutex> Lock(q->m_TimerLock);
    q->m_pTimer->GetTime(Count, Unit);
  }
  q->m_MasterUs = Unit ? uint64_t(u128(Count) * 1000000u / Unit) : 0;
}

bool MVEasyPlayer::IsNextFrameOnTime() {
  tImpl* q = m_pImpl;
  const int32_t Status = q->m_Status.load();
  if (Status != MVEASY_STATUS_PLAYING && Status != MVEASY_STATUS_READY) return false;
  std::lock_guard<std::mutex> Lock(q->m_Lock);
  const uint64_t Base = q->FrameTimeUs(q->m_SeekFrame);
  for (uint32_t i = 0; i < q->m_Pools; ++i)
    if (q->m_Pool[i].m_bFull && q->FrameTimeUs(q->m_Pool[i].m_Id) - Base <= q->m_MasterUs) return true;
  return false;
}

bool MVEasyPlayer::GetFrameOnTimeAs32bitARGB(uint8_t* buffer, uint32_t pitch, uint32_t bufsize, MvFrameInfo* info) {
  tImpl* q = m_pImpl;
  if (!buffer) return false;
  const int32_t Status = q->m_Status.load();
  if (Status != MVEASY_STATUS_PLAYING && Status != MVEASY_STATUS_READY) return false;
  const uint32_t W = q->m_Info.width, H = q->m_Info.height;
  if (pitch < W * 4 || uint64_t(pitch) * (H - 1) + W * 4 > bufsize) return false;
  std::lock_guard<std::mutex> Lock(q->m_Lock);
  // The newest due frame; older due ones are dropped (the owner fell behind).
  const uint64_t Base = q->FrameTimeUs(q->m_SeekFrame);
  int32_t Best = -1;
  for (uint32_t i = 0; i < q->m_Pools; ++i) {
    const auto& Pool = q->m_Pool[i];
    if (Pool.m_bFull && q->FrameTimeUs(Pool.m_Id) - Base <= q->m_MasterUs &&
        (Best < 0 || Pool.m_Id > q->m_Pool[Best].m_Id))
      Best = int32_t(i);
  }
  if (Best < 0) return false;
  const uint32_t Id = q->m_Pool[Best].m_Id;
  // The pools hold opaque pictures: a plain copy.
  const uint32_t* pPixels = q->m_Pool[Best].m_pPixels;
  if (pitch == W * 4)
    std::memcpy(buffer, pPixels, size_t(W) * H * 4);
  else
    for (uint32_t y = 0; y < H; ++y) std::memcpy(buffer + size_t(y) * pitch, pPixels + size_t(y) * W, size_t(W) * 4);
  for (uint32_t i = 0; i < q->m_Pools; ++i)
    if (q->m_Pool[i].m_bFull && q->m_Pool[i].m_Id <= Id) q->m_Pool[i].m_bFull = false;
  if (info) {
    info->frame_id = Id;
    info->time = uint64_t(Id) * q->m_Info.framerate_den;
    info->tunit = q->m_Info.framerate_num;
    info->width = W;
    info->height = H;
  }
  ++s_FramesTaken;
  return true;
}

// ---------------------------------------------------------------------------
void HostMVSetDecodingHeld(bool held) { s_bHeld = held; }
void HostMVSetReadError(bool error) { s_bReadError = error; }
void HostMVSetErrorStatus(bool error) { s_bErrorStatus = error; }
HostMVCounters HostMVGetCounters() {
  return {s_FramesDecoded.load(), s_FramesTaken.load(), s_SamplesDelivered.load(), s_SamplesQueued.load(),
          s_LivePlayers.load()};
}
