// The null device: no sound is heard, and the frames are mixed on the game's
// clock, either by a thread of their own and the frame thread's present and
// sleep hooks, or only when a test asks (HostAudioRunFrames).
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "AIOutput.h"
#include "Platform/OS.h"

namespace hostai {
namespace {

// A clock that jumps by more than this (a test moving the time base to its
// wrap) is followed from where it lands, not caught up frame by frame.
constexpr uint64_t kMaxCatchUpFrames = 400;
// The frame thread's sleeps mix at most this far ahead of the clock (a
// second): a longer wait moves the clock itself (see OSSleepTicks).
constexpr OSTime kMaxAheadTicks = OS_TIMER_CLOCK;
// The null device's thread on the virtual clock has nothing to mix (the
// frames and the frame thread's sleeps, which alone move the clock it mixes
// up to, mix on that thread): it looks this often, so that a change of the
// clock's mode or offset is followed soon enough; on any other clock it looks
// every millisecond.
constexpr auto kNullIdleLimit = std::chrono::milliseconds(100);
constexpr auto kNullPoll = std::chrono::milliseconds(1);

// The null thread's sleep, which a close ends.
struct NullWait {
  std::mutex m_Lock;
  std::condition_variable m_Wake;
};
NullWait& Wait() {
  static NullWait* p = new NullWait();  // never destroyed, as the output
  return *p;
}

void PresentHook() { CatchUp(AudioOut()); }

// On the virtual clock, the thread that runs the frames sleeps (a wait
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
  if (HostOSInterruptsDisabled() || MixingOnThisThread()) return;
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
    std::unique_lock<std::mutex> Lock(Wait().m_Lock);
    Wait().m_Wake.wait_for(Lock, Sleep, [&] { return o.m_bStop.load(); });
  }
}

bool OpenNull(Output& o, std::string&) {
  HostOSSetPresentHook(PresentHook);
  HostOSSetSleepHook(SleepHook);
  o.m_Thread = std::thread(NullThread);
  return true;
}

void CloseNull(Output& o) {
  {
    std::lock_guard<std::mutex> Lock(Wait().m_Lock);
    o.m_bStop = true;
  }
  Wait().m_Wake.notify_all();
  HostOSSetPresentHook(nullptr);
  HostOSSetSleepHook(nullptr);
  if (o.m_Thread.joinable()) o.m_Thread.join();
}

bool OpenManual(Output&, std::string&) { return true; }
void CloseManual(Output& o) { o.m_bStop = true; }

}  // namespace

// Every frame the time base has reached, as the thread that runs the frames
// reads it: on the virtual clock the sound never runs ahead of the game's
// frames when a slow frame lets the other threads' clock stall.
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

const BackEnd kNullBackEnd{HostAudioOutput::Null, OpenNull, CloseNull};
const BackEnd kNullManualBackEnd{HostAudioOutput::NullManual, OpenManual, CloseManual};

}  // namespace hostai
