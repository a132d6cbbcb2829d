// The kit's sound output: a ring of 1440 samples per channel, played by
// looping hardware voices and refilled from the kit's PCM source by a thread
// that every audio frame wakes.
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <new>

#include "Platform/HostAudio.h"
#include "Platform/MIX.h"
#include "Platform/Processor.h"
#include "QFDebug/QFDebug.h"
#include "QFFMV/CriSmpMvWii.h"
#include "QFSnd/NTSndWii.h"
#include "QFThread/QFMutex.h"

CriSmpMvSoundWii* CriSmpMvSoundWii::g_cri_smpmv_sound_object_table[MAX_OUTPUTS] = {};

namespace {

constexpr int32_t MIX_SILENT = -960;
constexpr uint32_t THREAD_STACK = 8192;
constexpr int32_t THREAD_PRIORITY = 12;

OSThread g_cri_smpmv_sound_whole_thread;
uint8_t* s_pThreadStack = nullptr;
int32_t s_InitCount = 0;
std::atomic<bool> s_bRun{false};
std::atomic<bool> s_bEnded{true};
AXUserCallback s_pPreviousCallback = nullptr;
bool s_bJoined = false;
// The thread's wake-up: one pending flag, so frames that come while it works
// are merged into one pass.  Never destroyed: a program that ends without
// Finalize ends while the thread still waits on it, and destroying a
// condition with a waiter blocks the exit for ever.
struct tWake {
  std::mutex m_Lock;
  std::condition_variable m_Cond;
  bool m_bWoken = false;
};
tWake& Wake() {
  static tWake* s_pWake = new tWake;
  return *s_pWake;
}

// The device's mutex: the movie's sound never runs during voice processing.
class tDeviceHold {
 public:
  tDeviceHold() : m_pMutex(tNTSnd_Wii::GetMutex()) { m_pMutex->Lock(tQFMutex::WAIT_INFINITE); }
  ~tDeviceHold() { m_pMutex->Unlock(); }

 private:
  tQFMutex* m_pMutex;
};

uint32_t VoiceBase(const int16_t* pBuffer) { return OSCachedToPhysical(pBuffer) / 2; }

}  // namespace

// ---------------------------------------------------------------------------
bool CriSmpMvSoundWii::Initialize() {
  if (s_InitCount++ > 0) return true;
  for (auto& p : g_cri_smpmv_sound_object_table) p = nullptr;
  s_pThreadStack = static_cast<uint8_t*>(CriMv::HeapAllocFix(&s_CRICustomHeapObj, THREAD_STACK, "CriSmpMvSound: stack", 32));
  s_bRun = true;
  s_bEnded = false;
  if (!s_pThreadStack || !OSCreateThread(&g_cri_smpmv_sound_whole_thread, Process, nullptr, s_pThreadStack + THREAD_STACK,
                                         THREAD_STACK, THREAD_PRIORITY, 0)) {
    s_bRun = false;
    s_bEnded = true;
    --s_InitCount;
    return false;
  }
  OSResumeThread(&g_cri_smpmv_sound_whole_thread);
  return true;
}

// The audio-frame callback joins the chain when an output is made: the
// engine's sound device is made by the game after the engine's start-up and
// registers its own callback then, which would replace one registered
// earlier.  Registering again puts this one first, the device's after it.
static void JoinFrameCallback() {
  const AXUserCallback pPrevious = AXRegisterCallback(CriSmpMvSoundWii_FrameCallback);
  if (pPrevious != CriSmpMvSoundWii_FrameCallback) s_pPreviousCallback = pPrevious;
}

void CriSmpMvSoundWii::Finalize() {
  if (s_InitCount == 0 || --s_InitCount > 0) return;
  if (s_bJoined) AXRegisterCallback(s_pPreviousCallback);
  s_bJoined = false;
  s_pPreviousCallback = nullptr;
  s_bRun = false;
  {
    std::lock_guard<std::mutex> Lock(Wake().m_Lock);
    Wake().m_bWoken = true;
  }
  Wake().m_Cond.notify_one();
  OSJoinThread(&g_cri_smpmv_sound_whole_thread, nullptr);
  HostOSReleaseThread(&g_cri_smpmv_sound_whole_thread);
  CriMv::HeapFree(&s_CRICustomHeapObj, s_pThreadStack);
  s_pThreadStack = nullptr;
}

void CriSmpMvSoundWii_FrameCallback() { CriSmpMvSoundWii::SoundAxCallbackForChain(); }

void CriSmpMvSoundWii::SoundAxCallbackForChain() { SoundAxCallback(); }

void CriSmpMvSoundWii::SoundAxCallback() {
  if (!s_bEnded.load() && s_bRun.load()) {
    // Headless, the next audio frame waits until this step is done, so the
    // ring is refilled before it mixes.
    HostAudioStepWoken(HOST_STEP);
    {
      std::lock_guard<std::mutex> Lock(Wake().m_Lock);
      Wake().m_bWoken = true;
    }
    Wake().m_Cond.notify_one();
  }
  if (s_pPreviousCallback) s_pPreviousCallback();
}

void* CriSmpMvSoundWii::Process(void*) {
  while (s_bRun.load()) {
    {
      tWake& r = Wake();
      std::unique_lock<std::mutex> Lock(r.m_Lock);
      r.m_Cond.wait(Lock, [&r] { return r.m_bWoken; });
      r.m_bWoken = false;
    }
    if (!s_bRun.load()) break;
    {
      tDeviceHold Hold;
      for (CriSmpMvSoundWii* p : g_cri_smpmv_sound_object_table)
        if (p) p->ExecuteAudioFrame();
    }
    HostAudioStepDone(HOST_STEP);
  }
  HostAudioStepDone(HOST_STEP);
  s_bEnded = true;
  return nullptr;
}

// ---------------------------------------------------------------------------
CriSmpMvSoundWii* CriSmpMvSoundWii::Create(CriMv::CriHeap heap) {
  if (s_InitCount == 0) {
    QFDebug_Printf("Error: CriSmpMvSoundWii: Create function was called before Initialize().\n");
    return nullptr;
  }
  void* pMem = CriMv::HeapAllocFix(heap, sizeof(CriSmpMvSoundWii), "CriSmpMvSoundWii", 32);
  if (!pMem) return nullptr;
  CriSmpMvSoundWii* p = new (pMem) CriSmpMvSoundWii;
  p->heap = heap;
  return p;
}

bool CriSmpMvSoundWii::CreateOutput(CriMv::CriHeap h, uint32_t channel, uint32_t rate) {
  if (channel < 1 || channel > MAX_CHANNELS || rate == 0) return false;
  // Without the sound device's voices the movie plays silent, on the system
  // timer.
  if (!AXIsInit()) return false;
  tDeviceHold Hold;
  JoinFrameCallback();
  s_bJoined = true;
  int32_t Slot = -1;
  for (uint32_t i = 0; i < MAX_OUTPUTS; ++i)
    if (!g_cri_smpmv_sound_object_table[i]) {
      Slot = int32_t(i);
      break;
    }
  if (Slot < 0) {
    QFDebug_Printf("Error: No available CriSmpMvSound handle.\n");
    return false;
  }
  std::lock_guard<std::recursive_mutex> Lock(mutex_sound_hn);
  heap = h;
  buf_nsmpl = RING_SAMPLES;
  rp = wp = ndata = 0;
  total_play_nsmpls = total_got_nsmpls = 0;
  exec_flag = false;
  voice_drop_flag = false;
  nch = out_channels = channel;
  samplerate = rate;
  bool bOk = true;
  for (uint32_t c = 0; c < channel && bOk; ++c) {
    output_buffer[c] = static_cast<int16_t*>(CriMv::HeapAllocFix(heap, size_output_buffer, "CriSmpMvSound: OutputBuffer", 64));
    if (!output_buffer[c]) {
      bOk = false;
      break;
    }
    std::memset(output_buffer[c], 0, size_output_buffer);
    DCFlushRange(output_buffer[c], size_output_buffer);
    axvoice[c] = AXAcquireVoice(VOICE_PRIORITY, VoiceDropCallback, this);
    if (!axvoice[c]) {
      bOk = false;
      break;
    }
    int32_t Pan = 64;
    if (channel == 2) Pan = c == 0 ? 0 : 127;
    MIXInitChannel(axvoice[c], 7, 0, MIX_SILENT, MIX_SILENT, MIX_SILENT, Pan, 127, 0);
    AXSetVoiceSrcType(axvoice[c], AX_SRC_TYPE_LINEAR);
    AXSetVoiceSrcRatio(axvoice[c], uint32_t(uint64_t(AX_SRC_RATIO_ONE) * rate / AX_SAMPLE_RATE));
    AXVoiceAddr Addr = {};
    Addr.loopFlag = 1;
    Addr.format = AX_PB_FORMAT_PCM16;
    const uint32_t Base = VoiceBase(output_buffer[c]);
    AXAddrSplit(Base, Addr.loopAddressHi, Addr.loopAddressLo);
    AXAddrSplit(Base + RING_SAMPLES - 1, Addr.endAddressHi, Addr.endAddressLo);
    AXAddrSplit(Base, Addr.currentAddressHi, Addr.currentAddressLo);
    AXSetVoiceAddr(axvoice[c], &Addr);
    AXSetVoiceState(axvoice[c], AX_PB_STATE_STOP);
  }
  if (!bOk) {
    ReleaseVoices();
    return false;
  }
  if (vol != 1.0f) SetVolume(vol);
  is_available_ax_voice = true;
  idx_handle_table = Slot;
  g_cri_smpmv_sound_object_table[Slot] = this;
  return true;
}

void CriSmpMvSoundWii::ReleaseVoices() {
  for (uint32_t c = 0; c < MAX_CHANNELS; ++c) {
    if (axvoice[c]) {
      AXSetVoiceState(axvoice[c], AX_PB_STATE_STOP);
      MIXReleaseChannel(axvoice[c]);
      AXFreeVoice(axvoice[c]);
      axvoice[c] = nullptr;
    }
    if (output_buffer[c]) {
      CriMv::HeapFree(heap, output_buffer[c]);
      output_buffer[c] = nullptr;
    }
  }
}

void CriSmpMvSoundWii::DestroyOutput() {
  Stop();
  tDeviceHold Hold;
  std::lock_guard<std::recursive_mutex> Lock(mutex_sound_hn);
  if (idx_handle_table >= 0 && g_cri_smpmv_sound_object_table[idx_handle_table] == this)
    g_cri_smpmv_sound_object_table[idx_handle_table] = nullptr;
  idx_handle_table = -1;
  is_available_ax_voice = false;
  // Only the voices still held: a dropped voice was freed by its callback.
  ReleaseVoices();
}

void CriSmpMvSoundWii::SetCallbackGetSint16PcmData(CriMvGetSint16PcmFn func, void* obj) {
  std::lock_guard<std::recursive_mutex> Lock(mutex_sound_hn);
  usrfunc = func;
  usrobj = obj;
}

void CriSmpMvSoundWii::Start() {
  std::lock_guard<std::recursive_mutex> Lock(mutex_sound_hn);
  stat = MVEASY_SOUND_STATUS_EXEC;
  pause_flag = 0;
  total_play_nsmpls = total_got_nsmpls = 0;
}

void CriSmpMvSoundWii::StopVoices() {
  for (uint32_t c = 0; c < nch; ++c)
    if (axvoice[c]) AXSetVoiceState(axvoice[c], AX_PB_STATE_STOP);
}
void CriSmpMvSoundWii::StartVoices() {
  for (uint32_t c = 0; c < nch; ++c)
    if (axvoice[c]) AXSetVoiceState(axvoice[c], AX_PB_STATE_RUN);
}

void CriSmpMvSoundWii::Stop() {
  {
    std::lock_guard<std::recursive_mutex> Lock(mutex_sound_hn);
    usrfunc = nullptr;
    usrobj = nullptr;
    stat = MVEASY_SOUND_STATUS_STOP;
    exec_flag = false;
    StopVoices();
  }
  total_got_nsmpls = 0;
}

CriMvSoundInterface::Status CriSmpMvSoundWii::GetStatus() {
  return voice_drop_flag ? MVEASY_SOUND_STATUS_ERROR : stat;
}

void CriSmpMvSoundWii::Pause(int32_t sw) {
  std::lock_guard<std::recursive_mutex> Lock(mutex_sound_hn);
  if (!is_available_ax_voice || sw == pause_flag) return;
  pause_flag = sw;
  if (sw == 1)
    StopVoices();
  else if (exec_flag)
    StartVoices();
}

void CriSmpMvSoundWii::GetTime(uint64_t& count, uint64_t& unit) {
  std::lock_guard<std::recursive_mutex> Lock(mutex_sound_hn);
  count = total_play_nsmpls;
  unit = samplerate ? samplerate : 1;
}

void CriSmpMvSoundWii::SetVolume(float v) {
  if (!(v >= 0.0f)) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  std::lock_guard<std::recursive_mutex> Lock(mutex_sound_hn);
  vol = v;
  const int32_t Input = v == 0.0f ? MIX_SILENT : int32_t(200.0f * std::log10(v));
  for (uint32_t c = 0; c < nch; ++c)
    if (axvoice[c]) MIXSetInput(axvoice[c], Input);
}

void CriSmpMvSoundWii::ExecuteAudioFrame() {
  if (!is_available_ax_voice) return;
  std::lock_guard<std::recursive_mutex> Lock(mutex_sound_hn);
  if (stat != MVEASY_SOUND_STATUS_EXEC || !axvoice[0]) return;
  if (exec_flag) {
    const uint32_t Current = AXGetVoiceCurrentAddr(axvoice[0]) - VoiceBase(output_buffer[0]);
    const uint32_t Pos = Current % buf_nsmpl;
    uint32_t Played = (Pos + buf_nsmpl - rp) % buf_nsmpl;
    if (Played > ndata) Played = ndata;  // a voice that ran dry plays old samples, not new time
    rp = (rp + Played) % buf_nsmpl;
    ndata -= Played;
    total_play_nsmpls += Played;
  }
  // Free space: what is not buffered, split at the ring's end.  (A full ring
  // has wp == rp too: counting that as empty would overwrite every sample
  // not yet played.)
  const uint32_t Free = buf_nsmpl - ndata;
  const uint32_t First = std::min(Free, buf_nsmpl - wp);
  const uint32_t Second = Free - First;
  uint32_t Got = 0;
  if (usrfunc) {
    int16_t* Bufs[MAX_CHANNELS] = {};
    if (First > 0) {
      for (uint32_t c = 0; c < nch; ++c) Bufs[c] = output_buffer[c] + wp;
      Got = usrfunc(usrobj, nch, Bufs, First);
      if (Got > First) Got = First;
    }
    if (Got == First && Second > 0) {
      for (uint32_t c = 0; c < nch; ++c) Bufs[c] = output_buffer[c];
      uint32_t More = usrfunc(usrobj, nch, Bufs, Second);
      Got += std::min(More, Second);
    }
    total_got_nsmpls += Got;
  } else {
    for (uint32_t c = 0; c < nch; ++c) {
      std::memset(output_buffer[c] + wp, 0, First * 2);
      std::memset(output_buffer[c], 0, Second * 2);
    }
    Got = Free;
  }
  for (uint32_t c = 0; c < nch; ++c) DCFlushRange(output_buffer[c], buf_nsmpl * 2);
  ndata += Got;
  wp = (wp + Got) % buf_nsmpl;
  if (!exec_flag && ndata > buf_nsmpl - 1) {
    exec_flag = true;
    if (!pause_flag) StartVoices();
  }
}

void CriSmpMvSoundWii::VoiceDropCallback(void* pVoice) {
  CriSmpMvSoundWii* p = static_cast<CriSmpMvSoundWii*>(AXGetVoiceContext(static_cast<AXVPB*>(pVoice)));
  if (!p) return;
  tDeviceHold Hold;
  std::lock_guard<std::recursive_mutex> Lock(p->mutex_sound_hn);
  if (p->idx_handle_table >= 0 && g_cri_smpmv_sound_object_table[p->idx_handle_table] == p)
    g_cri_smpmv_sound_object_table[p->idx_handle_table] = nullptr;
  p->idx_handle_table = -1;
  p->is_available_ax_voice = false;
  // Every voice goes (the dropped one is stale already); each is forgotten
  // so that DestroyOutput frees none of them again.
  for (uint32_t c = 0; c < MAX_CHANNELS; ++c) {
    AXVPB* v = p->axvoice[c];
    if (!v) continue;
    if (v != pVoice && AXIsVoiceValid(v)) {
      AXSetVoiceState(v, AX_PB_STATE_STOP);
      MIXReleaseChannel(v);
      AXFreeVoice(v);
    }
    p->axvoice[c] = nullptr;
  }
  p->voice_drop_flag = true;
}

CriSmpMvSoundWii::~CriSmpMvSoundWii() {}

void CriSmpMvSoundWii::Destroy() {
  CriMv::CriHeap Heap = heap;
  this->~CriSmpMvSoundWii();
  CriMv::HeapFree(Heap, this);
}
