// The sound output: frames mixed by the voice layer go to an SDL2 audio device
// or to the null device (see HostAudio.h), and the null device's history and
// statistics.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "../AX/AXInternal.h"
#include "Platform/AI.h"
#include "Platform/HostAudio.h"
#include "Platform/HostReport.h"
#include "Platform/Settings.h"

namespace {

constexpr uint32_t kBuses = static_cast<uint32_t>(HostAudioBus::Count);
constexpr uint32_t kStereoFrame = 2 * AX_FRAME_SAMPLES;
// A clock that jumps by more than this (a test moving the time base to its
// wrap) is followed from where it lands, not caught up frame by frame.
constexpr uint64_t kMaxCatchUpFrames = 400;
// The frame thread's sleeps mix at most this far ahead of the clock (a
// second): a longer wait moves the clock itself (see OSSleepTicks).
constexpr OSTime kMaxAheadTicks = OS_TIMER_CLOCK;
constexpr auto kStepLimit = std::chrono::seconds(1);
// The null device's thread on the virtual clock has nothing to mix (the
// frames and the frame thread's sleeps, which alone move the clock it mixes
// up to, mix on that thread): it looks this often, so that a change of the
// clock's mode or offset is followed soon enough; on any other clock it looks
// every millisecond.
constexpr auto kNullIdleLimit = std::chrono::milliseconds(100);
constexpr auto kNullPoll = std::chrono::milliseconds(1);

enum StepState : uint32_t { STEP_IDLE = 0, STEP_WOKEN = 1, STEP_ABANDONED = 2 };

struct Output {
  std::mutex m_Lock;  // the choice and the open output
  HostAudioOutput m_Chosen = HostAudioOutput::Auto;
  HostAudioOutput m_Active = HostAudioOutput::Auto;
  bool m_bAIInit = false;
  bool m_bOpen = false;
  bool m_bExitHandler = false;
  std::thread m_Thread;
  std::atomic<bool> m_bStop{false};
  std::mutex m_NullLock;  // the null thread's sleep, which a close ends
  std::condition_variable m_NullWake;

  // One frame is mixed at a time, whoever mixes it.
  std::mutex m_MixLock;
  OSTime m_NextFrameTime = 0;  // time base of the next frame (Null)
  OSTime m_SleepTicks = 0;     // the frame thread's sleeps not yet mixed (Null)
  uint64_t m_Frames = 0;

  // History and statistics (m_MixLock).
  int16_t m_Tv[HOST_AUDIO_HISTORY_FRAMES][kStereoFrame];
  int16_t m_Out[HOST_AUDIO_HISTORY_FRAMES][kStereoFrame];
  int16_t m_Spk[4][HOST_AUDIO_HISTORY_FRAMES][AX_FRAME_SAMPLES];
  uint32_t m_Head = 0;  // where the next frame goes
  uint64_t m_Kept = 0;
  int32_t m_Peaks[kBuses] = {};
  uint64_t m_StatFrames = 0;
  std::atomic<uint64_t> m_Underruns{0};
  std::atomic<uint32_t> m_StepTimeouts{0};

  // Device steps.  The mixer (m_MixLock held: one at a time) waits once for
  // all of a frame's woken steps; only the step that ends last, and only when
  // the mixer waits, wakes it.
  std::atomic<uint32_t> m_Steps[HOST_AUDIO_MAX_STEPS] = {};
  std::atomic<bool> m_bStepWaiting{false};
  std::mutex m_StepLock;
  std::condition_variable m_StepDone;

  // SDL: a queue of mixed frames that the device's callback drains.
  SDL_AudioDeviceID m_Device = 0;
  std::mutex m_QueueLock;
  std::condition_variable m_QueueSpace;
  int16_t m_Queue[HOST_AUDIO_QUEUE_FRAMES][kStereoFrame];
  uint32_t m_QueueRead = 0, m_QueueCount = 0, m_QueueOffset = 0;  // offset in samples into the head frame
};

Output& AudioOut() {
  static Output* p = new Output();  // never destroyed: the device may call back during exit
  return *p;
}

int16_t Clamp16(float v) {
  const long r = std::lrintf(v);
  return static_cast<int16_t>(r < -32768 ? -32768 : (r > 32767 ? 32767 : r));
}

void Peak(int32_t& rPeak, int16_t v) {
  const int32_t a = v < 0 ? -int32_t(v) : v;
  if (a > rPeak) rPeak = a;
}

bool AnyStepWoken(const Output& o) {
  for (const auto& Step : o.m_Steps)
    if (Step.load() == STEP_WOKEN) return true;
  return false;
}

// Waits until every step woken for this frame is done, or a second has
// passed: the steps still running then are reported and not waited for until
// they end.  The waiting flag is set before the steps are tested and each
// step is marked done before it tests the flag (all in one total order), so
// either this test sees the last step done or that step sees the wait and
// wakes it.
void WaitSteps(Output& o) {
  if (!AnyStepWoken(o)) return;
  std::unique_lock<std::mutex> Lock(o.m_StepLock);
  o.m_bStepWaiting.store(true);
  const bool bDone = o.m_StepDone.wait_for(Lock, kStepLimit, [&] { return !AnyStepWoken(o); });
  o.m_bStepWaiting.store(false);
  if (bDone) return;
  for (uint32_t i = 0; i < HOST_AUDIO_MAX_STEPS; ++i) {
    uint32_t Woken = STEP_WOKEN;
    if (o.m_Steps[i].compare_exchange_strong(Woken, STEP_ABANDONED)) {
      ++o.m_StepTimeouts;
      HostReport("Audio: device step %u did not end within a second; not waited for until it ends", i);
    }
  }
}

// Whether this thread is mixing (a sleep within a mix's callbacks must not
// take the mix lock again).
thread_local bool tl_bMixing = false;

// Mixes one frame: the voices under the interrupt lock, then the frame
// callback under it; then the output's own work.  pFrame receives the stereo
// frame heard.  m_MixLock held.
void MixOne(Output& o, int16_t* pFrame, bool bWaitSteps) {
  struct tMixing {
    tMixing() { tl_bMixing = true; }
    ~tMixing() { tl_bMixing = false; }
  } Mixing;
  float Tv[kStereoFrame] = {};
  float Spk[4][AX_FRAME_SAMPLES] = {};
  hostax::State& s = hostax::VoiceTable();
  const BOOL Level = OSDisableInterrupts();
  AXUserCallback pCallback;
  {
    std::lock_guard<std::mutex> Lock(s.m_Lock);
    hostax::MixFrame(s, Tv, Spk);
    pCallback = s.m_pCallback;
  }
  if (pCallback) pCallback();
  OSRestoreInterrupts(Level);

  const bool bMono = SCGetSoundMode() == SC_SOUND_MODE_MONO;
  float CL, CR;
  hostax::PanGains(MIX_PAN_CENTRE, CL, CR);
  const uint32_t h = o.m_Head;
  for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i) {
    float L = Tv[2 * i], R = Tv[2 * i + 1];
    if (bMono) L = R = (L + R) * 0.5f;
    o.m_Tv[h][2 * i] = Clamp16(L);
    o.m_Tv[h][2 * i + 1] = Clamp16(R);
    float Bus = 0.0f;
    for (uint32_t n = 0; n < 4; ++n) {
      o.m_Spk[n][h][i] = Clamp16(Spk[n][i]);
      Bus += Spk[n][i];
    }
    float OL = L + Bus * CL, OR = R + Bus * CR;
    if (bMono) OL = OR = (OL + OR) * 0.5f;
    o.m_Out[h][2 * i] = Clamp16(OL);
    o.m_Out[h][2 * i + 1] = Clamp16(OR);
    Peak(o.m_Peaks[0], o.m_Tv[h][2 * i]);
    Peak(o.m_Peaks[0], o.m_Tv[h][2 * i + 1]);
    for (uint32_t n = 0; n < 4; ++n) Peak(o.m_Peaks[1 + n], o.m_Spk[n][h][i]);
    Peak(o.m_Peaks[5], o.m_Out[h][2 * i]);
    Peak(o.m_Peaks[5], o.m_Out[h][2 * i + 1]);
  }
  if (pFrame) std::memcpy(pFrame, o.m_Out[h], sizeof(o.m_Out[h]));
  o.m_Head = (h + 1) % HOST_AUDIO_HISTORY_FRAMES;
  ++o.m_Kept;
  ++o.m_Frames;
  ++o.m_StatFrames;
  if (bWaitSteps) WaitSteps(o);
}

// Null: every frame the time base has reached, as the thread that runs the
// frames reads it: on the virtual clock the sound never runs ahead of the
// game's frames when a slow frame lets the other threads' clock stall.
void CatchUp(Output& o) {
  std::lock_guard<std::mutex> Lock(o.m_MixLock);
  const OSTime Now = HostOSFrameTime();
  if (Now - o.m_NextFrameTime > OSTime(kMaxCatchUpFrames) * HOST_AUDIO_FRAME_TICKS ||
      Now < o.m_NextFrameTime - OSTime(kMaxCatchUpFrames) * HOST_AUDIO_FRAME_TICKS)
    o.m_NextFrameTime = Now;  // the clock jumped: go on from here
  while (Now - o.m_NextFrameTime >= HOST_AUDIO_FRAME_TICKS) {
    MixOne(o, nullptr, true);
    o.m_NextFrameTime += HOST_AUDIO_FRAME_TICKS;
  }
}

void PresentHook() { CatchUp(AudioOut()); }

// Null, on the virtual clock: the thread that runs the frames sleeps (a wait
// within one frame, such as the game's for a stream's pre-cache, which only
// the sound's frames end).  The clock stands still meanwhile, so the device
// mixes the sleep's length of frames ahead of it, which the clock's next
// frames then catch up with: such a wait ends after the same frames every
// time instead of once real time has passed.  A mix takes
// the interrupt lock under the mix lock: a sleep with interrupts disabled, or
// within a mix on this thread, mixes nothing.  Otherwise the sleep waits for
// the lock while the device's thread catches up (which it also takes, every
// millisecond, with nothing to mix): giving up then would mix nothing in
// some runs and the sleep's frames in others.
void SleepHook(OSTime Ticks) {
  if (HostOSInterruptsDisabled() || tl_bMixing) return;
  Output& o = AudioOut();
  std::lock_guard<std::mutex> Lock(o.m_MixLock);
  o.m_SleepTicks += Ticks;
  const OSTime Now = HostOSFrameTime();
  while (o.m_SleepTicks >= HOST_AUDIO_FRAME_TICKS && o.m_NextFrameTime - Now < kMaxAheadTicks) {
    MixOne(o, nullptr, true);
    o.m_NextFrameTime += HOST_AUDIO_FRAME_TICKS;
    o.m_SleepTicks -= HOST_AUDIO_FRAME_TICKS;
  }
  if (o.m_NextFrameTime - Now >= kMaxAheadTicks) o.m_SleepTicks = 0;
}

void NullThread() {
  Output& o = AudioOut();
  while (!o.m_bStop.load()) {
    CatchUp(o);
    const auto Sleep = HostOSGetClockMode() == HostOSClockMode::Virtual ? kNullIdleLimit : kNullPoll;
    std::unique_lock<std::mutex> Lock(o.m_NullLock);
    o.m_NullWake.wait_for(Lock, Sleep, [&] { return o.m_bStop.load(); });
  }
}

// SDL: the device's thread drains the queue; an empty queue plays silence.
void SDLCALL DeviceCallback(void*, Uint8* pStream, int Bytes) {
  Output& o = AudioOut();
  int16_t* pOut = reinterpret_cast<int16_t*>(pStream);
  uint32_t Want = static_cast<uint32_t>(Bytes) / sizeof(int16_t);
  bool bUnderrun = false;
  {
    std::lock_guard<std::mutex> Lock(o.m_QueueLock);
    while (Want > 0) {
      if (o.m_QueueCount == 0) {
        std::memset(pOut, 0, Want * sizeof(int16_t));
        bUnderrun = true;
        break;
      }
      const uint32_t Left = kStereoFrame - o.m_QueueOffset;
      const uint32_t Take = Want < Left ? Want : Left;
      std::memcpy(pOut, &o.m_Queue[o.m_QueueRead][o.m_QueueOffset], Take * sizeof(int16_t));
      pOut += Take;
      Want -= Take;
      o.m_QueueOffset += Take;
      if (o.m_QueueOffset == kStereoFrame) {
        o.m_QueueOffset = 0;
        o.m_QueueRead = (o.m_QueueRead + 1) % HOST_AUDIO_QUEUE_FRAMES;
        --o.m_QueueCount;
      }
    }
  }
  if (bUnderrun) ++o.m_Underruns;
  o.m_QueueSpace.notify_one();
}

void SdlThread() {
  Output& o = AudioOut();
  int16_t Frame[kStereoFrame];
  while (!o.m_bStop.load()) {
    {
      std::unique_lock<std::mutex> Lock(o.m_QueueLock);
      o.m_QueueSpace.wait_for(Lock, std::chrono::milliseconds(5),
                              [&] { return o.m_bStop.load() || o.m_QueueCount < HOST_AUDIO_QUEUE_TARGET; });
      if (o.m_bStop.load()) break;
      if (o.m_QueueCount >= HOST_AUDIO_QUEUE_TARGET) continue;
    }
    {
      std::lock_guard<std::mutex> Lock(o.m_MixLock);
      MixOne(o, Frame, false);
    }
    std::lock_guard<std::mutex> Lock(o.m_QueueLock);
    if (o.m_QueueCount < HOST_AUDIO_QUEUE_FRAMES) {
      std::memcpy(o.m_Queue[(o.m_QueueRead + o.m_QueueCount) % HOST_AUDIO_QUEUE_FRAMES], Frame, sizeof(Frame));
      ++o.m_QueueCount;
    }
  }
}

bool OpenSdl(Output& o, std::string& rWhy) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    rWhy = SDL_GetError();
    return false;
  }
  SDL_AudioSpec Want{};
  Want.freq = static_cast<int>(AX_SAMPLE_RATE);
  Want.format = AUDIO_S16SYS;
  Want.channels = 2;
  Want.samples = static_cast<Uint16>(AX_FRAME_SAMPLES * 2);
  Want.callback = DeviceCallback;
  SDL_AudioSpec Have{};
  // No allowed changes: SDL converts our format to the device's.
  o.m_Device = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0);
  if (o.m_Device == 0) {
    rWhy = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  o.m_QueueRead = o.m_QueueCount = o.m_QueueOffset = 0;
  SDL_PauseAudioDevice(o.m_Device, 0);
  return true;
}

void ResetHistory(Output& o) {
  std::lock_guard<std::mutex> Lock(o.m_MixLock);
  std::memset(o.m_Tv, 0, sizeof(o.m_Tv));
  std::memset(o.m_Out, 0, sizeof(o.m_Out));
  std::memset(o.m_Spk, 0, sizeof(o.m_Spk));
  o.m_Head = 0;
  o.m_Kept = 0;
  o.m_Frames = 0;
  o.m_StatFrames = 0;
  for (int32_t& p : o.m_Peaks) p = 0;
  o.m_Underruns = 0;
  o.m_NextFrameTime = HostOSFrameTime();
  o.m_SleepTicks = 0;
  for (auto& Step : o.m_Steps) Step = STEP_IDLE;
}

// Opens the chosen output.  m_Lock held.
void Open(Output& o) {
  ResetHistory(o);
  HostAudioOutput Want = o.m_Chosen;
  if (Want == HostAudioOutput::Auto) Want = HostGetConfig().headless ? HostAudioOutput::Null : HostAudioOutput::Sdl;
  if (Want == HostAudioOutput::Sdl) {
    std::string Why;
    if (!OpenSdl(o, Why)) {
      std::fprintf(stderr, "Audio: no audio device (%s); the sound plays into the null device\n", Why.c_str());
      Want = HostAudioOutput::Null;
    }
  }
  o.m_Active = Want;
  o.m_bStop = false;
  if (Want == HostAudioOutput::Sdl) {
    o.m_Thread = std::thread(SdlThread);
  } else if (Want == HostAudioOutput::Null) {
    HostOSSetPresentHook(PresentHook);
    HostOSSetSleepHook(SleepHook);
    o.m_Thread = std::thread(NullThread);
  }
  o.m_bOpen = true;
}

// m_Lock held.
void Close(Output& o) {
  if (!o.m_bOpen) return;
  {
    std::lock_guard<std::mutex> Lock(o.m_NullLock);
    o.m_bStop = true;
  }
  o.m_NullWake.notify_all();
  o.m_QueueSpace.notify_all();
  if (o.m_Active == HostAudioOutput::Null) {
    HostOSSetPresentHook(nullptr);
    HostOSSetSleepHook(nullptr);
  }
  if (o.m_Thread.joinable()) o.m_Thread.join();
  if (o.m_Device) {
    SDL_CloseAudioDevice(o.m_Device);
    o.m_Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  o.m_bOpen = false;
}

void ExitHandler() { HostAudioClose(); }

}  // namespace

void AIInit(void*) {
  Output& o = AudioOut();
  std::lock_guard<std::mutex> Lock(o.m_Lock);
  if (o.m_bAIInit) return;
  o.m_bAIInit = true;
  if (!o.m_bExitHandler) {
    o.m_bExitHandler = true;
    std::atexit(ExitHandler);
  }
  if (!o.m_bOpen) Open(o);
}

bool AICheckInit() {
  Output& o = AudioOut();
  std::lock_guard<std::mutex> Lock(o.m_Lock);
  return o.m_bAIInit;
}

void HostAudioSetOutput(HostAudioOutput Choice) {
  Output& o = AudioOut();
  std::lock_guard<std::mutex> Lock(o.m_Lock);
  o.m_Chosen = Choice;
  if (o.m_bOpen) {
    Close(o);
    Open(o);
  } else if (!o.m_bAIInit) {
    o.m_Active = Choice;
  }
}

HostAudioOutput HostAudioGetOutput() {
  Output& o = AudioOut();
  std::lock_guard<std::mutex> Lock(o.m_Lock);
  return o.m_Active;
}

void HostAudioClose() {
  Output& o = AudioOut();
  std::lock_guard<std::mutex> Lock(o.m_Lock);
  Close(o);
}

void HostAudioRunFrames(uint32_t Frames) {
  Output& o = AudioOut();
  std::lock_guard<std::mutex> Lock(o.m_MixLock);
  for (uint32_t i = 0; i < Frames; ++i) MixOne(o, nullptr, true);
}

void HostAudioCatchUp() { CatchUp(AudioOut()); }

void HostAudioStepWoken(uint32_t Step) {
  if (Step >= HOST_AUDIO_MAX_STEPS) return;
  uint32_t Idle = STEP_IDLE;
  AudioOut().m_Steps[Step].compare_exchange_strong(Idle, STEP_WOKEN);
}

void HostAudioStepDone(uint32_t Step) {
  if (Step >= HOST_AUDIO_MAX_STEPS) return;
  Output& o = AudioOut();
  o.m_Steps[Step].store(STEP_IDLE);
  if (!o.m_bStepWaiting.load() || AnyStepWoken(o)) return;
  // Taking the lock orders this wake-up after the mixer's test of the steps,
  // or before it (the test then sees them done).
  { std::lock_guard<std::mutex> Lock(o.m_StepLock); }
  o.m_StepDone.notify_one();
}

uint32_t HostAudioRead(HostAudioBus Bus, int16_t* pOut, uint32_t Frames) {
  Output& o = AudioOut();
  if (!pOut || static_cast<uint32_t>(Bus) >= kBuses) return 0;
  std::lock_guard<std::mutex> Lock(o.m_MixLock);
  uint64_t Have = o.m_Kept < HOST_AUDIO_HISTORY_FRAMES ? o.m_Kept : HOST_AUDIO_HISTORY_FRAMES;
  if (Frames > Have) Frames = static_cast<uint32_t>(Have);
  for (uint32_t f = 0; f < Frames; ++f) {
    const uint32_t h = (o.m_Head + HOST_AUDIO_HISTORY_FRAMES - Frames + f) % HOST_AUDIO_HISTORY_FRAMES;
    switch (Bus) {
      case HostAudioBus::Television:
        std::memcpy(pOut + f * kStereoFrame, o.m_Tv[h], sizeof(o.m_Tv[h]));
        break;
      case HostAudioBus::Output:
        std::memcpy(pOut + f * kStereoFrame, o.m_Out[h], sizeof(o.m_Out[h]));
        break;
      default: {
        const uint32_t n = static_cast<uint32_t>(Bus) - 1;
        std::memcpy(pOut + f * AX_FRAME_SAMPLES, o.m_Spk[n][h], sizeof(o.m_Spk[n][h]));
      }
    }
  }
  return Frames;
}

HostAudioStats HostAudioGetStats() {
  Output& o = AudioOut();
  std::lock_guard<std::mutex> Lock(o.m_MixLock);
  HostAudioStats Stats{};
  Stats.m_Frames = o.m_StatFrames;
  Stats.m_Underruns = o.m_Underruns.load();
  for (uint32_t i = 0; i < kBuses; ++i) Stats.m_Peaks[i] = o.m_Peaks[i];
  Stats.m_StepTimeouts = o.m_StepTimeouts.load();
  return Stats;
}

void HostAudioResetStats() {
  Output& o = AudioOut();
  std::lock_guard<std::mutex> Lock(o.m_MixLock);
  o.m_StatFrames = 0;
  for (int32_t& p : o.m_Peaks) p = 0;
  o.m_Underruns = 0;
  o.m_StepTimeouts = 0;
}
