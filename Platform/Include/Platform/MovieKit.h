// The movie kit: an easy player that decodes our movie files (Matroska with
// FFV1 video and FLAC or 16-bit PCM sound) over FFmpeg.
//
//   CriMv::SetErrorCallback(OnError, nullptr);
//   CriMv::Initialize();
//   MVEasyPlayer* p = MVEasyPlayer::Create(heap, reader, timer, sound);
//   p->SetAudioTrack(100); p->SetNumberOfFramePools(3); p->SetLoopFlag(false);
//   p->SetFile("Movies/intro.usm"); p->DecodeHeader();
//   // decode thread, every few ms:   p->ExecuteDecode(); p->Update();
//   //   info known -> SetSeekPosition, Prepare; READY -> Start
//   // owner, once a frame:           p->SyncMasterTimer();
//   //   if (p->IsNextFrameOnTime()) p->GetFrameOnTimeAs32bitARGB(buf, w * 4, w * h * 4, &info);
//   p->Stop(); ... until GetStatus() == MVEASY_STATUS_STOP ...; p->Destroy();
//
// The kit reads, keeps time and plays sound only through the three interfaces
// below, which its user implements, and claims its frame pools and its sound
// queue through the heap record.  FFmpeg's own buffers are the C runtime's.
// Frame n of a movie is due n x den / num seconds after the start (or the
// seek position) on the master timer: the sound output's played time while
// the movie plays sound through a running output, else the system timer.
//
// FFmpeg's libraries are opened on the first movie call, not at start-up;
// where they cannot be opened, the movie fails at its header with the
// loader's reason through the error callback, as a missing file does.
//
// Calls named "HostMV..." are ours alone: test hooks and the writer that the
// tools and the tests use (never the programs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace CriMv {

struct _criheap_struct;
typedef _criheap_struct* CriHeap;

// A heap record: three claim kinds (fixed for the whole movie, temporary,
// dynamic) and a release.  Size and alignment in bytes; null on failure.
struct _criheap_struct {
  void* (*allocfix)(CriHeap heap, uint32_t size, const char* name, uint32_t align);
  void* (*alloctemp)(CriHeap heap, uint32_t size, const char* name, uint32_t align);
  void* (*allocdynamic)(CriHeap heap, uint32_t size, const char* name, uint32_t align);
  int32_t (*free)(CriHeap heap, void* mem);
  void* object;  // the owner's data
};

// The heap layer: calls through a record (null-safe: a null record claims
// nothing).
void* HeapAllocFix(CriHeap heap, uint32_t size, const char* name, uint32_t align);
void* HeapAllocTemp(CriHeap heap, uint32_t size, const char* name, uint32_t align);
void* HeapAllocDynamic(CriHeap heap, uint32_t size, const char* name, uint32_t align);
void HeapFree(CriHeap heap, void* mem);

// The error callback: every error of every player, the message naming the
// file.
typedef void (*ErrorCallback)(const char* message, void* object);
void SetErrorCallback(ErrorCallback callback, void* object);
// Sets the kit up (idempotent).  True on success.
bool Initialize();
void Finalize();

}  // namespace CriMv

// Reads the movie file.  Every call returns at once; the kit polls the
// statuses.
class CriMvFileReaderInterface {
 public:
  enum AsyncStatus { ASYNC_STATUS_STOP = 0, ASYNC_STATUS_BUSY = 1, ASYNC_STATUS_COMPLETE = 2, ASYNC_STATUS_ERROR = 3 };
  enum SeekOrigin { SEEK_FROM_BEGIN = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };
  virtual void Open(char* fname) = 0;
  virtual void Close() = 0;
  virtual void Read(unsigned char* buffer, long long req_size) = 0;
  virtual AsyncStatus GetOpenStatus() = 0;
  virtual AsyncStatus GetCloseStatus() = 0;
  virtual AsyncStatus GetReadStatus() = 0;
  virtual long long GetReadSize() = 0;
  // The position the next read starts at.
  virtual long long Seek(long long offset, SeekOrigin origin) = 0;
  // -1 until the file is open.
  virtual long long GetFileSize() = 0;
  virtual ~CriMvFileReaderInterface() {}
  virtual void Destroy() = 0;
};

// The system timer: count / unit seconds since Start, held while paused.
class CriMvSystemTimerInterface {
 public:
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Pause(int32_t sw) = 0;
  virtual void GetTime(uint64_t& count, uint64_t& unit) = 0;
  virtual ~CriMvSystemTimerInterface() {}
  virtual void Destroy() = 0;
  virtual void Update() = 0;
};

// 16-bit PCM source: fills up to nsmpl samples of each of nch channel
// buffers; answers the samples written.
typedef uint32_t (*CriMvGetSint16PcmFn)(void* obj, uint32_t nch, int16_t* pcmbuf[], uint32_t nsmpl);
typedef uint32_t (*CriMvGetFloat32PcmFn)(void* obj, uint32_t nch, float* pcmbuf[], uint32_t nsmpl);

constexpr int32_t MVEASY_PCM_FLOAT32 = 0;
constexpr int32_t MVEASY_PCM_SINT16 = 1;

// The sound output: pulls PCM from the kit and plays it.
class CriMvSoundInterface {
 public:
  enum Status { MVEASY_SOUND_STATUS_STOP = 0, MVEASY_SOUND_STATUS_EXEC = 1, MVEASY_SOUND_STATUS_ERROR = 2 };
  virtual bool CreateOutput(CriMv::CriHeap heap, uint32_t channel, uint32_t samplerate) = 0;
  virtual void DestroyOutput() = 0;
  virtual int32_t GetPcmFormat() = 0;
  virtual void SetCallbackGetFloat32PcmData(CriMvGetFloat32PcmFn func, void* obj) = 0;
  virtual void SetCallbackGetSint16PcmData(CriMvGetSint16PcmFn func, void* obj) = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual Status GetStatus() = 0;
  virtual void Pause(int32_t sw) = 0;
  // The time of the sound actually played: count / unit seconds.
  virtual void GetTime(uint64_t& count, uint64_t& unit) = 0;
  virtual ~CriMvSoundInterface() {}
  virtual void Destroy() = 0;
  virtual void SetVolume(float vol) = 0;
  virtual float GetVolume() = 0;
};

// What the header holds.
struct MvMovieInfo {
  uint32_t width, height;        // pixels, 1-1024
  uint32_t total_frames;         // at least 1
  uint32_t framerate_num;        // frames per second = num / den
  uint32_t framerate_den;
  uint32_t num_audio_channels;   // 0 without sound (or with the sound track off)
  uint32_t audio_sampling_rate;  // Hz
};

// One picture handed out.
struct MvFrameInfo {
  uint32_t frame_id;  // counts on across loops
  uint64_t time;      // time / tunit seconds
  uint64_t tunit;
  uint32_t width, height;
};

class MVEasyPlayer {
 public:
  enum Status {
    MVEASY_STATUS_STOP = 0,
    MVEASY_STATUS_DECHDR = 1,  // reading the header
    MVEASY_STATUS_PREP = 2,    // filling the frame pools
    MVEASY_STATUS_READY = 3,
    MVEASY_STATUS_PLAYING = 4,
    MVEASY_STATUS_PLAYEND = 5,
    MVEASY_STATUS_ERROR = 6,
  };
  static constexpr int32_t AUDIO_TRACK_FIRST = 100;
  static constexpr int32_t AUDIO_TRACK_OFF = -1;

  // The objects stay the caller's; null when the player cannot be claimed.
  static MVEasyPlayer* Create(CriMv::CriHeap heap, CriMvFileReaderInterface* reader,
                              CriMvSystemTimerInterface* timer, CriMvSoundInterface* sound);
  // Requires the stop status (or a status before the header): Stop, then
  // Update until it is reached.
  void Destroy();

  void SetAudioTrack(int32_t track);
  void SetNumberOfFramePools(uint32_t pools);
  void SetLoopFlag(bool loop);
  void SetFile(const char* fname);
  void DecodeHeader();
  // False until the header has been read.
  bool GetMovieInfo(MvMovieInfo& info);
  uint64_t CalcTimeFromFrameId(uint32_t frame_id, uint64_t unit) const;
  uint32_t CalcFrameIdFromTime(uint64_t time, uint64_t unit) const;
  void SetSeekPosition(uint32_t frame_id);
  void Prepare();
  void Start();
  void Stop();
  void Pause(bool sw);
  Status GetStatus() const;
  // Decodes what the pools and the sound queue can take.  False once every
  // frame of a movie that does not loop has been handed out.
  bool ExecuteDecode();
  void Update();
  void SyncMasterTimer();
  bool IsNextFrameOnTime();
  // Copies the due picture (native-order ARGB words, alpha 0xFF) into the
  // buffer; false when none is due or it does not fit.
  bool GetFrameOnTimeAs32bitARGB(uint8_t* buffer, uint32_t pitch, uint32_t bufsize, MvFrameInfo* info);

  struct tImpl;

 private:
  MVEasyPlayer() = default;
  ~MVEasyPlayer() = default;
  tImpl* m_pImpl = nullptr;
};

// ---------------------------------------------------------------------------
// Host calls
// ---------------------------------------------------------------------------
// While held, no player decodes (a new movie stays before its header).
void HostMVSetDecodingHeld(bool held);
// While set, every read of every player fails.
void HostMVSetReadError(bool error);
// While set, every player that decodes reports its error status.
void HostMVSetErrorStatus(bool error);
struct HostMVCounters {
  uint64_t m_FramesDecoded;
  uint64_t m_FramesTaken;
  uint64_t m_SamplesDelivered;
  uint64_t m_SamplesQueued;  // put into the players' sound queues (per channel)
  int32_t m_LivePlayers;
};
HostMVCounters HostMVGetCounters();
// The run-time names FFmpeg's libraries are opened by, in load order.
std::vector<std::string> HostMVLibraryNames();
// Tests: forgets the opened libraries (no player may be live) and opens these
// names on the next movie call; names missing from the list are the defaults.
void HostMVUseLibraryNames(const std::vector<std::string>& names);
// Benchmarks: decodes every picture of a host file with FFmpeg alone, as the
// player's decoder and conversion do, without the kit; the pictures decoded,
// or -1 when the file cannot be decoded.
int32_t HostMVBareDecode(const std::string& path);
// Tools: the length in milliseconds that a host movie file's header states,
// or -1 when it states none or is not one of our movie files.  A file cut
// short still states its whole length, while the kit plays (and counts) only
// the frames it holds.
int64_t HostMVStatedLengthMs(const std::string& path);

// The writer.  Frames are native-order ARGB words (alpha ignored); sound is
// interleaved 16-bit samples.  Equal inputs give equal bytes.
struct HostMVWriteDesc {
  uint32_t m_Width = 0, m_Height = 0;
  uint32_t m_RateNum = 30, m_RateDen = 1;
  uint32_t m_Frames = 0;
  uint32_t m_AudioChannels = 0;  // 0: no sound
  uint32_t m_AudioRate = 32000;
  uint64_t m_AudioSamples = 0;   // per channel
  bool m_bPcm = false;           // 16-bit PCM instead of FLAC
  // FFV1 with planar 16-bit green, blue and red instead of packed words: a
  // layout the kit's converter turns into ARGB words.
  bool m_bPlanarVideo = false;
  // Bad files for tests: a video codec the kit refuses; no video track.
  bool m_bRefusedVideoCodec = false;
  bool m_bNoVideo = false;
  std::function<void(uint32_t frame, uint32_t* argb)> m_Video;
  std::function<void(uint64_t first, uint32_t count, int16_t* interleaved)> m_Audio;
};
// Writes the host file; false with a message on failure.
bool HostMVWriteMovie(const std::string& path, const HostMVWriteDesc& desc, std::string* error);
