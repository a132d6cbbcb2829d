// The sound output's shared state and the table of its back ends: the mixer
// (AIHost.cpp) mixes frames into the history; a back end takes them to a
// device, or runs them on the game's clock with no device (see HostAudio.h).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "../AX/AXInternal.h"
#include "Platform/AI.h"
#include "Platform/HostAudio.h"

namespace hostai {

constexpr uint32_t kBuses = static_cast<uint32_t>(HostAudioBus::Count);
constexpr uint32_t kStereoFrame = 2 * AX_FRAME_SAMPLES;

enum StepState : uint32_t { STEP_IDLE = 0, STEP_WOKEN = 1, STEP_ABANDONED = 2 };

struct Output {
  std::mutex m_Lock;  // the choice and the open output
  HostAudioOutput m_Chosen = HostAudioOutput::Auto;
  HostAudioOutput m_Active = HostAudioOutput::Auto;
  bool m_bAIInit = false;
  bool m_bOpen = false;
  bool m_bExitHandler = false;
  // The back end's thread, and the flag that ends it.
  std::thread m_Thread;
  std::atomic<bool> m_bStop{false};

  // One frame is mixed at a time, whoever mixes it.
  std::mutex m_MixLock;
  OSTime m_NextFrameTime = 0;  // time base of the next frame (null device)
  OSTime m_SleepTicks = 0;     // the frame thread's sleeps not yet mixed (null device)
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
};

// The one output, never destroyed: a device may call back during exit.
Output& AudioOut();

// Mixes one frame into the history (m_MixLock held); pFrame, when given,
// receives the stereo frame heard.  bWaitSteps waits for the device steps the
// frame woke.
void MixOne(Output& o, int16_t* pFrame, bool bWaitSteps);

// Whether this thread is mixing a frame now (a sleep within a mix's
// callbacks must not take the mix lock again).
bool MixingOnThisThread();

// Mixes every frame the time base has reached (the null device's catch-up).
void CatchUp(Output& o);

// A back end of the output.  Open makes the device and starts what feeds it
// (the stop flag is clear); false, with why, when there is no such device.
// Close ends it: it sets the stop flag under its own wait's lock, wakes its
// waits, joins its thread and lets the device go.  Both run with m_Lock held.
struct BackEnd {
  HostAudioOutput m_Kind;
  bool (*m_pOpen)(Output& o, std::string& rWhy);
  void (*m_pClose)(Output& o);
};

// The null device on the game's clock, the null device that mixes only when
// asked, and the SDL2 audio device.
extern const BackEnd kNullBackEnd;
extern const BackEnd kNullManualBackEnd;
extern const BackEnd kSdlBackEnd;

}  // namespace hostai
