// The sound output's mixer: frames mixed by the voice layer go into the
// history and statistics, and to the chosen back end (AIOutput.h): an SDL2
// audio device or the null device (see HostAudio.h).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AIOutput.h"
#include "Platform/HostReport.h"
#include "Platform/Settings.h"

namespace hostai {
namespace {

constexpr auto kStepLimit = std::chrono::seconds(1);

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

thread_local bool tl_bMixing = false;

}  // namespace

Output& AudioOut() {
  static Output* p = new Output();  // never destroyed: a device may call back during exit
  return *p;
}

bool MixingOnThisThread() { return tl_bMixing; }

// The voices under the interrupt lock, then the frame callback under it;
// then the output's own work.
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

namespace {

// The back ends by the output each gives.
const BackEnd* const kBackEnds[] = {&kSdlBackEnd, &kNullBackEnd, &kNullManualBackEnd};

const BackEnd* FindBackEnd(HostAudioOutput Kind) {
  for (const BackEnd* p : kBackEnds)
    if (p->m_Kind == Kind) return p;
  return nullptr;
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

// Opens the chosen output (headless runs choose the null device); a device
// that cannot be opened leaves the sound to the null device.  m_Lock held.
void Open(Output& o) {
  ResetHistory(o);
  HostAudioOutput Want = o.m_Chosen;
  if (Want == HostAudioOutput::Auto) Want = HostGetConfig().headless ? HostAudioOutput::Null : HostAudioOutput::Sdl;
  o.m_bStop = false;
  const BackEnd* pBackEnd = FindBackEnd(Want);
  std::string Why;
  if (pBackEnd && !pBackEnd->m_pOpen(o, Why)) {
    std::fprintf(stderr, "Audio: no audio device (%s); the sound plays into the null device\n", Why.c_str());
    Want = HostAudioOutput::Null;
    pBackEnd = &kNullBackEnd;
    pBackEnd->m_pOpen(o, Why);
  }
  o.m_Active = Want;
  o.m_bOpen = true;
}

// m_Lock held.
void Close(Output& o) {
  if (!o.m_bOpen) return;
  if (const BackEnd* pBackEnd = FindBackEnd(o.m_Active)) pBackEnd->m_pClose(o);
  o.m_bOpen = false;
}

void ExitHandler() { HostAudioClose(); }

}  // namespace
}  // namespace hostai

using namespace hostai;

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
