// The movie kit's glue on the console: the heap record on the engine's heaps,
// a file reader that reads the disc on a thread of its own, the system timer
// on the console's time base and the sound output that streams the kit's PCM
// into hardware voices from a thread woken by every audio frame.
//
//   CriSmpMvSoundWii::Initialize();                       // once, at start-up
//   CriMvFileReaderInterface* r = CriSmpMvFileReaderWii::Create(heap);
//   CriMvSystemTimerInterface* t = CriSmpMvSystemTimerLoc::Create(heap);
//   CriMvSoundInterface* s = CriSmpMvSoundWii::Create(heap);
//   ... hand them to the kit's player ...
//   r->Destroy(); t->Destroy(); s->Destroy();
//
// In the release build the heap record claims from one block taken at start-up
// (CriHeap_Release*), in the development build from the engine heap.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Platform/AX.h"
#include "Platform/DVD.h"
#include "Platform/MovieKit.h"
#include "Platform/OS.h"

// Claim flag words of the kit's memory: heap 1, normal memory; temporary
// claims from the top of the heap.
constexpr int32_t CRIHEAP_FLAGS_FIXED = static_cast<int32_t>(0x80000020u);
constexpr int32_t CRIHEAP_FLAGS_TEMP = static_cast<int32_t>(0x80200020u);
// The alignment field of a claim flag word for the kit's alignment a: 0x200
// (4 bytes), plus 0x100 for each bit of a / 8.
int32_t CalcXQMemAlign(uint32_t Align);

void* CRIHeap_AllocFix(CriMv::CriHeap heap, uint32_t size, const char* name, uint32_t align);
void* CRIHeap_AllocTemp(CriMv::CriHeap heap, uint32_t size, const char* name, uint32_t align);
void* CRIHeap_AllocDynamic(CriMv::CriHeap heap, uint32_t size, const char* name, uint32_t align);
int32_t CRIHeap_Free(CriMv::CriHeap heap, void* mem);
extern CriMv::_criheap_struct s_CRICustomHeapObj;

// ---------------------------------------------------------------------------
// The release build's block (also built in the development build for tests).
// ---------------------------------------------------------------------------
namespace CriHeapBlock {
constexpr uint32_t BLOCK_SIZE = 0x47E000;
constexpr int32_t BLOCK_FLAGS = static_cast<int32_t>(0x80000720u);
constexpr uint32_t MAX_CLAIMS = 128;
struct tClaim {
  uintptr_t m_Address;
  uint32_t m_Size;
};
extern uint8_t* g_pCRIHeap;
extern uintptr_t g_pCRIHeapAddr;
extern tClaim s_Mem[MAX_CLAIMS];
extern uint32_t s_ClaimIndex;
extern uint32_t s_MaxMem;
extern CriMv::_criheap_struct* s_pCRIHeap;
// The mutex of the claim table and of the release build's play queue.
std::recursive_mutex& Lock();
// Claims the block (false when it cannot) and clears the table.
bool Start();
// Releases the block (tests).
void End();
// Claims from the block; null (with a report) when 128 claims are live or
// the block cannot hold it.
void* Claim(uint32_t Size, uint32_t Align);
void Free(void* pMem);
}  // namespace CriHeapBlock

// ---------------------------------------------------------------------------
class CriSmpMvFileReaderWii : public CriMvFileReaderInterface {
 public:
  enum SmpMvIoCommand { SMPMV_IO_OPEN = 0, SMPMV_IO_READ = 1, SMPMV_IO_CLOSE = 2, SMPMV_IO_FINISH = 3 };
  static constexpr int32_t IO_PRIORITY = 2;
  static constexpr uint32_t STACK_SIZE = 4096;

  // Null when the object or its thread cannot be made.
  static CriSmpMvFileReaderWii* Create(CriMv::CriHeap heap);

  void Open(char* fname) override;
  void Close() override;
  void Read(unsigned char* buffer, long long req_size) override;
  AsyncStatus GetOpenStatus() override { return open_status; }
  AsyncStatus GetCloseStatus() override { return close_status; }
  AsyncStatus GetReadStatus() override { return read_status; }
  long long GetReadSize() override { return last_read_size; }
  long long Seek(long long offset, SeekOrigin origin) override;
  long long GetFileSize() override { return fsize_byte; }
  ~CriSmpMvFileReaderWii() override;
  void Destroy() override;

  long long GetReadPosition() const { return read_position; }

  CriMv::CriHeap heap = nullptr;
  DVDFileInfo fileinfo = {};
  std::atomic<long long> fsize_byte{-1};
  long long read_position = 0;
  std::atomic<long long> last_read_size{0};
  long long next_seek_pos = 0;
  std::atomic<AsyncStatus> open_status{ASYNC_STATUS_STOP};
  std::atomic<AsyncStatus> close_status{ASYNC_STATUS_STOP};
  std::atomic<AsyncStatus> read_status{ASYNC_STATUS_STOP};
  OSThread thread_hn = {};
  bool thread_flag = false;
  uint8_t* stack_buffer = nullptr;
  uint32_t thread_cnt = 0;
  std::atomic<bool> thread_exec_flag{false};
  std::atomic<bool> thread_loop_flag{false};
  SmpMvIoCommand io_command = SMPMV_IO_FINISH;
  bool io_pending = false;  // a command waits for the thread
  char fname[256] = {0};
  unsigned char* readbuf = nullptr;
  long long req_size = 0;
  OSMutex io_mutex = {};
  OSCond io_cond = {};

 private:
  CriSmpMvFileReaderWii() = default;
  static void* FileIoThreadFunction(void* arg);
  void ExecuteOpen();
  void ExecuteRead();
  void ExecuteClose();
  bool m_bOpen = false;
};

// ---------------------------------------------------------------------------
class CriSmpTimer {
 public:
  virtual void Destroy() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual double GetElapseMsTime() = 0;
  virtual void PrintElapseMsTime() = 0;
  virtual void GetTime(uint64_t& count, uint64_t& unit) = 0;
  virtual ~CriSmpTimer() {}
  static CriSmpTimer* Create(CriMv::CriHeap heap);
};

class CriSmpTimerLoc : public CriSmpTimer {
 public:
  void Destroy() override;
  void Start() override;
  void Stop() override;
  double GetElapseMsTime() override;
  void PrintElapseMsTime() override;
  void GetTime(uint64_t& count, uint64_t& unit) override;
  // Microseconds on the console's time base.
  static uint64_t NowMicroseconds();

  CriMv::CriHeap heap = nullptr;
  uint64_t start_cnt = 0;
  uint64_t stop_cnt = 0;
  int32_t cnt_flag = 0;
};

class CriSmpMvSystemTimer : public CriMvSystemTimerInterface {};

class CriSmpMvSystemTimerLoc : public CriSmpMvSystemTimer {
 public:
  static CriSmpMvSystemTimerLoc* Create(CriMv::CriHeap heap);
  void Start() override;
  void Stop() override;
  void Pause(int32_t sw) override;
  void GetTime(uint64_t& count, uint64_t& unit) override;
  ~CriSmpMvSystemTimerLoc() override;
  void Destroy() override;
  void Update() override {}

  CriMv::CriHeap heap = nullptr;
  CriSmpTimer* smptim = nullptr;
  int32_t pause_flag = 0;
  uint64_t total_msec = 0;
  uint64_t time_count = 0;
  uint64_t time_unit = 0;
  uint64_t total_count = 0;
};

// ---------------------------------------------------------------------------
void CriSmpMvSoundWii_FrameCallback();

class CriSmpMvSoundWii : public CriMvSoundInterface {
 public:
  static constexpr uint32_t MAX_CHANNELS = 6;
  static constexpr uint32_t RING_SAMPLES = 1440;
  static constexpr uint32_t OUTPUT_BUFFER_BYTES = 2943;
  static constexpr uint32_t MAX_OUTPUTS = 4;
  static constexpr uint32_t VOICE_PRIORITY = 31;
  // The layer's step number of the movie's sound thread (the device's own
  // threads are 0 and 1).
  static constexpr uint32_t HOST_STEP = 2;

  // Once per process (later calls only count).  False when the thread
  // cannot be made.
  static bool Initialize();
  // Tests: stops the thread and restores the previous audio-frame callback.
  static void Finalize();
  static CriSmpMvSoundWii* Create(CriMv::CriHeap heap);

  bool CreateOutput(CriMv::CriHeap heap, uint32_t channel, uint32_t samplerate) override;
  void DestroyOutput() override;
  int32_t GetPcmFormat() override { return MVEASY_PCM_SINT16; }
  void SetCallbackGetFloat32PcmData(CriMvGetFloat32PcmFn, void*) override {}
  void SetCallbackGetSint16PcmData(CriMvGetSint16PcmFn func, void* obj) override;
  void Start() override;
  void Stop() override;
  Status GetStatus() override;
  void Pause(int32_t sw) override;
  void GetTime(uint64_t& count, uint64_t& unit) override;
  ~CriSmpMvSoundWii() override;
  void Destroy() override;
  void SetVolume(float vol) override;
  float GetVolume() override { return vol; }

  // One audio frame's work (the sound thread; tests call it directly).
  void ExecuteAudioFrame();
  static void VoiceDropCallback(void* pVoice);

  CriMv::CriHeap heap = nullptr;
  AXVPB* axvoice[MAX_CHANNELS] = {};
  uint32_t buf_nsmpl = RING_SAMPLES;
  uint32_t rp = 0, wp = 0;
  uint32_t ndata = 0;
  uint32_t nch = 0;
  uint32_t size_output_buffer = OUTPUT_BUFFER_BYTES;
  int16_t* output_buffer[MAX_CHANNELS] = {};
  int32_t idx_handle_table = -1;
  bool is_available_ax_voice = false;
  std::recursive_mutex mutex_sound_hn;
  Status stat = MVEASY_SOUND_STATUS_STOP;
  uint32_t out_channels = 0;
  uint32_t samplerate = 0;
  CriMvGetSint16PcmFn usrfunc = nullptr;
  void* usrobj = nullptr;
  int32_t pause_flag = 0;
  int32_t command_pause = 0;
  int32_t command_resume = 0;
  uint64_t total_play_nsmpls = 0;
  uint64_t total_got_nsmpls = 0;
  bool exec_flag = false;
  bool voice_drop_flag = false;
  float vol = 1.0f;

  static CriSmpMvSoundWii* g_cri_smpmv_sound_object_table[MAX_OUTPUTS];

 private:
  CriSmpMvSoundWii() = default;
  void ReleaseVoices();
  void StopVoices();
  void StartVoices();
  static void SoundAxCallback();
  static void* Process(void* arg);

 public:
  static void SoundAxCallbackForChain();
};
