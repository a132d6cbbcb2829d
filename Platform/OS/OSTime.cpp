// Time base, calendar and sleep.
//
// The time base counts OS_TIMER_CLOCK ticks per second from the moment the
// layer first reads it.  Three sources feed it (see HostOSClockMode): the
// host's monotonic clock, a virtual clock driven by presented frames, or a
// manual clock that tests move.  A test offset is added to every reading.
//
// The virtual clock has two readings.  The thread that runs the frames reads
// the frames' clock, which only its own frames and sleeps move, so what it
// sees never depends on how busy the machine is.  Every other thread reads the
// frames' clock too, but once no frame has come for the stall limit it follows
// real time (kept from running back), so that a thread waiting on the clock
// while the frames wait on it can never wait for ever.
#include "Platform/OS.h"

#include "OSInternal.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Converts nanoseconds to ticks without overflowing for any realistic span:
// ticks = ns * 243 / 4000 (OS_TIMER_CLOCK / 1e9 reduced).
OSTime NanosecondsToTicks(int64_t ns) {
  static_assert(OS_TIMER_CLOCK == 60750000u, "tick conversion assumes the console clock");
  return (ns / 4000) * 243 + ((ns % 4000) * 243) / 4000;
}

int64_t TicksToNanoseconds(OSTime ticks) {
  return (ticks / 243) * 4000 + ((ticks % 243) * 4000) / 243;
}

struct TimeState {
  Clock::time_point start = Clock::now();
  std::atomic<int> mode{static_cast<int>(HostOSClockMode::Real)};
  std::atomic<OSTime> offset{0};
  // Whether anything has read the time base yet (a headless run starts its
  // virtual clock at 0 when nothing has).
  std::atomic<bool> read{false};
  // The frames' clock: presented frames and the frame thread's long sleeps.
  std::atomic<OSTime> virtualTicks{0};
  // The latest reading another thread was given, so that its clock never
  // runs back when a frame ends a stall.
  std::atomic<OSTime> othersTicks{0};
  // The frame thread's sleeps since the last frame.
  std::atomic<OSTime> sleptTicks{0};
  std::atomic<int64_t> lastPresentNs{0};  // real time of the last presented frame
  std::atomic<OSTime> manualTicks{0};
  std::atomic<int32_t> frameLimit{0};  // power is pressed after this many frames; 0 = never
  std::atomic<int32_t> framesPresented{0};
  std::atomic<uint32_t> framesSinceStart{0};
  std::atomic<HostOSPresentHook> presentHook{nullptr};
  std::atomic<HostOSSleepHook> sleepHook{nullptr};
  std::atomic<HostOSFrameEndHook> frameEndHook{nullptr};
  // Set while the frame-end hook runs: the virtual clock does not stall.
  std::atomic<bool> holding{false};
  // The thread that runs the frames: the one that put the clock on virtual
  // time, then the one that last presented (or retraced without) a frame.
  std::atomic<std::thread::id> frameThread{};
};

TimeState& State() {
  static TimeState s;
  return s;
}

int64_t RealNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - State().start).count();
}

// A virtual clock that has not seen a frame for this long starts following
// real time, so that nothing waiting on the clock can wait for ever (the
// default; HostOSSetVirtualClockStall changes it).
constexpr int64_t kVirtualStallNs = 1000000000;
std::atomic<int64_t> s_VirtualStallNs{kVirtualStallNs};

// Real time past the stall limit since the last frame: what the other
// threads' clock has followed of real time since then.
int64_t StalledNanoseconds(const TimeState& s) {
  if (s.holding.load(std::memory_order_relaxed)) return 0;
  const int64_t stalled = RealNanoseconds() - s.lastPresentNs.load(std::memory_order_relaxed) -
                          s_VirtualStallNs.load(std::memory_order_relaxed);
  return stalled > 0 ? stalled : 0;
}

bool OnFrameThread(const TimeState& s) {
  return s.frameThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// Another thread's reading of the virtual clock: the frames' clock, or the
// real time it has followed through a stall, and never less than a reading
// given before.
OSTime OthersReading(TimeState& s) {
  const OSTime stalled = NanosecondsToTicks(StalledNanoseconds(s));
  const OSTime reading = s.virtualTicks.load(std::memory_order_relaxed) + stalled;
  OSTime given = s.othersTicks.load(std::memory_order_relaxed);
  while (given < reading && !s.othersTicks.compare_exchange_weak(given, reading, std::memory_order_relaxed)) {
  }
  return given > reading ? given : reading;
}

OSTime VirtualReading(TimeState& s) {
  return OnFrameThread(s) ? s.virtualTicks.load(std::memory_order_relaxed) : OthersReading(s);
}

// The frames' clock moves by the frame's period alone: the real time a frame
// took, however long, is never part of it.
void VirtualFrame(TimeState& s, OSTime period) {
  s.frameThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  s.virtualTicks.fetch_add(period);
  s.sleptTicks.store(0, std::memory_order_relaxed);
  s.lastPresentNs.store(RealNanoseconds());
}

// A sleep of the frame thread leaves the frames' clock standing for the
// stall limit's worth of sleeps since the last frame (a wait within a frame,
// which the sleep hook and the paced threads' passes end); the sleeps beyond
// move it by their length, so that a wait on the clock itself ends after the
// same sleeps every time.
void FrameThreadSleeps(TimeState& s, OSTime ticks) {
  const OSTime limit = NanosecondsToTicks(s_VirtualStallNs.load(std::memory_order_relaxed));
  const OSTime slept = s.sleptTicks.fetch_add(ticks, std::memory_order_relaxed) + ticks;
  const OSTime beyond = slept - limit;
  if (beyond > 0) s.virtualTicks.fetch_add(beyond < ticks ? beyond : ticks);
}

// The frame-end hook with the clock held: its own time is not a stall.
void RunFrameEndHook(TimeState& s) {
  const HostOSFrameEndHook hook = s.frameEndHook.load();
  if (!hook) return;
  VirtualFrame(s, 0);
  s.holding.store(true);
  hook();
  s.lastPresentNs.store(RealNanoseconds());
  s.holding.store(false);
}

}  // namespace

OSTime OSGetTime() {
  TimeState& s = State();
  if (!s.read.load(std::memory_order_relaxed)) s.read.store(true, std::memory_order_relaxed);
  OSTime t = 0;
  switch (static_cast<HostOSClockMode>(s.mode.load(std::memory_order_relaxed))) {
    case HostOSClockMode::Real:
      t = NanosecondsToTicks(RealNanoseconds());
      break;
    case HostOSClockMode::Virtual:
      t = VirtualReading(s);
      break;
    case HostOSClockMode::Manual:
      t = s.manualTicks.load(std::memory_order_relaxed);
      break;
  }
  return t + s.offset.load(std::memory_order_relaxed);
}

OSTick OSGetTick() { return static_cast<OSTick>(static_cast<uint64_t>(OSGetTime())); }

OSTime HostOSFrameTime() {
  TimeState& s = State();
  if (static_cast<HostOSClockMode>(s.mode.load(std::memory_order_relaxed)) != HostOSClockMode::Virtual)
    return OSGetTime();
  return s.virtualTicks.load(std::memory_order_relaxed) + s.offset.load(std::memory_order_relaxed);
}

void HostOSSetClockMode(HostOSClockMode mode) {
  TimeState& s = State();
  // Carry the current reading over so that the clock never jumps backwards.
  // A clock nothing has read yet starts at 0: the few microseconds the
  // program took to get here would otherwise differ from run to run.
  const bool bRead = s.read.load();
  OSTime now = OSGetTime() - s.offset.load();
  if (!bRead && mode == HostOSClockMode::Virtual) now = 0;
  s.virtualTicks.store(now);
  s.othersTicks.store(now);
  s.sleptTicks.store(0);
  s.manualTicks.store(now);
  s.lastPresentNs.store(RealNanoseconds());
  if (mode == HostOSClockMode::Virtual) s.frameThread.store(std::this_thread::get_id());
  s.mode.store(static_cast<int>(mode));
}

HostOSClockMode HostOSGetClockMode() { return static_cast<HostOSClockMode>(State().mode.load()); }

// The present hook (the null sound device's catching up with the clock)
// runs before the paced threads' pass: a movie's decoder then reads the
// sound's position with every frame up to the new time already mixed, not
// with whatever part of them the device's own thread has reached.
void HostOSFramePresented(OSTime period) {
  TimeState& s = State();
  if (HostOSGetClockMode() == HostOSClockMode::Virtual) RunFrameEndHook(s);
  VirtualFrame(s, period);
  if (HostOSPresentHook hook = s.presentHook.load()) hook();
  if (HostOSGetClockMode() == HostOSClockMode::Virtual) HostOSPaceFrame();
  s.framesSinceStart.fetch_add(1);
  const int32_t limit = s.frameLimit.load();
  if (limit > 0 && s.framesPresented.fetch_add(1) + 1 == limit) HostOSRequestPower();
}

void HostOSRetraceWithoutPicture(OSTime period) {
  TimeState& s = State();
  if (HostOSGetClockMode() == HostOSClockMode::Virtual) RunFrameEndHook(s);
  VirtualFrame(s, period);
  if (HostOSPresentHook hook = s.presentHook.load()) hook();
  if (HostOSGetClockMode() == HostOSClockMode::Virtual) HostOSPaceFrame();
}

uint32_t HostOSFramesPresented() { return State().framesSinceStart.load(); }
HostOSPresentHook HostOSSetPresentHook(HostOSPresentHook hook) { return State().presentHook.exchange(hook); }
HostOSSleepHook HostOSSetSleepHook(HostOSSleepHook hook) { return State().sleepHook.exchange(hook); }
HostOSFrameEndHook HostOSSetFrameEndHook(HostOSFrameEndHook hook) { return State().frameEndHook.exchange(hook); }

void HostOSSetFrameLimit(int32_t frames) {
  TimeState& s = State();
  s.framesPresented.store(0);
  s.frameLimit.store(frames > 0 ? frames : 0);
}

void HostOSSetVirtualClockStall(int64_t milliseconds) {
  s_VirtualStallNs.store(milliseconds > 0 ? milliseconds * 1000000 : kVirtualStallNs);
}

int64_t HostOSVirtualClockStallsIn() {
  TimeState& s = State();
  if (static_cast<HostOSClockMode>(s.mode.load(std::memory_order_relaxed)) != HostOSClockMode::Virtual) return -1;
  if (s.holding.load(std::memory_order_relaxed)) return s_VirtualStallNs.load(std::memory_order_relaxed);
  const int64_t left = s.lastPresentNs.load(std::memory_order_relaxed) +
                       s_VirtualStallNs.load(std::memory_order_relaxed) - RealNanoseconds();
  return left > 0 ? left : 0;
}

void HostOSAdvanceClock(OSTime ticks) { State().manualTicks.fetch_add(ticks); }

void HostOSSetTimeOffset(OSTime offset) { State().offset.store(offset); }
OSTime HostOSGetTimeOffset() { return State().offset.load(); }

void OSGetCalendarTime(OSCalendarTime* td) {
  if (!td) return;
  int64_t secs = 0;
  int64_t nsInSecond = 0;
  if (HostOSGetClockMode() == HostOSClockMode::Real) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    secs = ns / 1000000000;
    nsInSecond = ns % 1000000000;
  } else {
    // Deterministic runs see a fixed calendar (2000-01-01 00:00:00 UTC plus
    // the time base), so their output is the same every time.
    int64_t ns = TicksToNanoseconds(OSGetTime());
    secs = 946684800 + ns / 1000000000;
    nsInSecond = ns % 1000000000;
  }
  time_t tt = static_cast<time_t>(secs);
  struct tm tmv {};
  if (HostOSGetClockMode() == HostOSClockMode::Real) {
    localtime_r(&tt, &tmv);
  } else {
    gmtime_r(&tt, &tmv);
  }
  td->sec = tmv.tm_sec > 59 ? 59 : tmv.tm_sec;
  td->min = tmv.tm_min;
  td->hour = tmv.tm_hour;
  td->mday = tmv.tm_mday;
  td->mon = tmv.tm_mon;
  td->year = tmv.tm_year + 1900;
  td->wday = tmv.tm_wday;
  td->yday = tmv.tm_yday;
  td->msec = static_cast<int32_t>(nsInSecond / 1000000);
  td->usec = static_cast<int32_t>((nsInSecond / 1000) % 1000);
}

void OSSleepTicks(OSTime ticks) {
  if (ticks <= 0) {
    std::this_thread::yield();
    return;
  }
  // The frame thread sleeping on the virtual clock waits for the other
  // threads, and paced ones run only as frames let them: each sleep lets
  // them run one pass, or a wait for a paced thread's work (the start-up
  // waiting for a movie to open) would never end.  The sleep hook then lets
  // the sound run for the sleep's length, for the same reason.
  TimeState& s = State();
  if (static_cast<HostOSClockMode>(s.mode.load(std::memory_order_relaxed)) == HostOSClockMode::Virtual &&
      OnFrameThread(s)) {
    HostOSPaceFrame();
    FrameThreadSleeps(s, ticks);
    if (HostOSSleepHook hook = s.sleepHook.load()) hook(ticks);
  }
  std::this_thread::sleep_for(std::chrono::nanoseconds(TicksToNanoseconds(ticks)));
}

void OSSleepMilliseconds(uint32_t ms) { OSSleepTicks(OSMillisecondsToTicks(ms)); }

