#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/OS.h"
#include "Support/FakeClock.h"
#include "Support/WaitFor.h"

namespace {

uint32_t Milliseconds32() { return static_cast<uint32_t>(OSTicksToMilliseconds(OSGetTime())); }

TEST(PlatformOSTime, TickRateIsAQuarterOfTheBusClock) {
  EXPECT_EQ(OS_TIMER_CLOCK, 60750000u);
  EXPECT_EQ(OSMillisecondsToTicks(1), 60750);
  EXPECT_EQ(OSTicksToMilliseconds(OSSecondsToTicks(3)), 3000);
}

TEST(PlatformOSTime, RealClockNeverGoesBackwards) {
  OSTime a = OSGetTime();
  OSSleepMilliseconds(2);
  OSTime b = OSGetTime();
  EXPECT_GT(b, a);
  EXPECT_GE(OSTicksToMilliseconds(b - a), 2);
}

TEST(PlatformOSTime, MillisecondCountWrapsAcross32Bits) {
  FakeClock clock(0);
  // Place the clock 5 ms before the 32-bit millisecond count wraps.
  const OSTime wrapTicks = OSMillisecondsToTicks(int64_t(1) << 32);
  clock.SetOffset(wrapTicks - OSMillisecondsToTicks(5));
  uint32_t before = Milliseconds32();
  EXPECT_EQ(before, 0xFFFFFFFBu);
  clock.AdvanceMilliseconds(10);
  uint32_t after = Milliseconds32();
  EXPECT_EQ(after, 5u);
  // The wrapping difference of the two readings is the time that passed.
  EXPECT_EQ(static_cast<uint32_t>(after - before), 10u);
}

TEST(PlatformOSTime, ManualClockMovesOnlyWhenTold) {
  FakeClock clock(1000);
  EXPECT_EQ(OSGetTime(), 1000);
  OSSleepMilliseconds(3);
  EXPECT_EQ(OSGetTime(), 1000);
  clock.AdvanceTicks(250);
  EXPECT_EQ(OSGetTime(), 1250);
  EXPECT_EQ(OSGetTick(), 1250u);
}

TEST(PlatformOSTime, VirtualClockAdvancesOneFramePerPresent) {
  HostOSClockMode saved = HostOSGetClockMode();
  HostOSSetClockMode(HostOSClockMode::Virtual);
  OSTime start = OSGetTime();
  const OSTime period = OS_TIMER_CLOCK / 60;
  for (int i = 0; i < 3; ++i) HostOSFramePresented(period);
  EXPECT_EQ(OSGetTime() - start, 3 * period);
  HostOSSetClockMode(saved);
}

// The virtual clock with a stall limit of its own for one test; the clock
// and the limit as they were afterwards.
class VirtualClockWithStall {
 public:
  explicit VirtualClockWithStall(int64_t StallMs) : m_Saved(HostOSGetClockMode()) {
    HostOSSetVirtualClockStall(StallMs);
    HostOSSetClockMode(HostOSClockMode::Virtual);
  }
  ~VirtualClockWithStall() {
    HostOSSetVirtualClockStall(0);
    HostOSSetClockMode(m_Saved);
  }

 private:
  HostOSClockMode m_Saved;
};

// A frame that takes longer than the stall limit (a busy machine) changes
// nothing the thread that runs the frames reads: its clock moves by frames
// alone.  Another thread's clock follows real time through the stall, and
// does not run back when the frame comes.
TEST(PlatformOSTime, AStallShowsOnlyToTheOtherThreads) {
  VirtualClockWithStall Clock(1);
  const OSTime period = OS_TIMER_CLOCK / 60;
  const OSTime start = OSGetTime();
  auto OtherThreadReads = [] {
    OSTime t = 0;
    std::thread([&t] { t = OSGetTime(); }).join();
    return t;
  };
  // Real time passes on this thread without the layer's sleep: a long frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(OSGetTime(), start) << "the frames' clock does not follow real time";
  const OSTime stalled = OtherThreadReads();
  EXPECT_GE(stalled - start, OSMillisecondsToTicks(40)) << "another thread's clock follows real time";
  HostOSFramePresented(period);
  EXPECT_EQ(OSGetTime(), start + period);
  EXPECT_EQ(HostOSFrameTime(), start + period);
  EXPECT_GE(OtherThreadReads(), stalled) << "another thread's clock never runs back";
}

// The frame thread's sleeps leave its clock standing up to the stall limit's
// worth since the last frame, and move it by the sleeps beyond, so that a
// wait on the clock ends after the same sleeps every time; a frame starts
// the count again.
TEST(PlatformOSTime, TheFrameThreadsSleepsPastTheStallLimitMoveItsClock) {
  VirtualClockWithStall Clock(10);
  const OSTime period = OS_TIMER_CLOCK / 60;
  const OSTime start = OSGetTime();
  const struct {
    uint32_t m_SleepMs;
    int64_t m_MovedMs;  // since start, after the sleep
  } kSleeps[] = {{4, 0}, {4, 0}, {4, 2}, {4, 6}};
  for (const auto& Sleep : kSleeps) {
    OSSleepMilliseconds(Sleep.m_SleepMs);
    EXPECT_EQ(OSGetTime() - start, OSMillisecondsToTicks(Sleep.m_MovedMs)) << "after a sleep of " << Sleep.m_SleepMs;
  }
  HostOSFramePresented(period);
  const OSTime framed = OSGetTime();
  EXPECT_EQ(framed - start, OSMillisecondsToTicks(6) + period);
  OSSleepMilliseconds(8);
  EXPECT_EQ(OSGetTime(), framed) << "a frame starts the count of sleeps again";
  // Another thread's sleeps do not move the frames' clock.
  std::thread([] { OSSleepMilliseconds(20); }).join();
  EXPECT_EQ(OSGetTime(), framed);
}

// The frame-end hook (where a headless game waits for its loads) runs once
// at the end of each frame of the virtual clock, before the clock moves, and
// holds the clock: however long it takes, the clock neither moves nor stalls
// meanwhile, and the frame then moves it on from where it stood.  The other
// clocks never run it.
struct FrameEndRecord {
  int32_t m_Calls = 0;
  OSTime m_First = 0;
  OSTime m_Last = 0;
  int64_t m_StallsIn = 0;
};
FrameEndRecord s_FrameEnd;

void SlowFrameEnd() {
  ++s_FrameEnd.m_Calls;
  s_FrameEnd.m_First = OSGetTime();
  // Far longer than the stall limit below.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  s_FrameEnd.m_StallsIn = HostOSVirtualClockStallsIn();
  s_FrameEnd.m_Last = OSGetTime();
}

TEST(PlatformOSTime, TheFrameEndHookRunsOnceAFrameWithTheVirtualClockHeld) {
  const HostOSClockMode saved = HostOSGetClockMode();
  const HostOSFrameEndHook previous = HostOSSetFrameEndHook(SlowFrameEnd);
  const OSTime period = OS_TIMER_CLOCK / 60;
  s_FrameEnd = FrameEndRecord();
  {
    FakeClock clock(5000);
    HostOSFramePresented(period);
    EXPECT_EQ(s_FrameEnd.m_Calls, 0) << "the manual clock runs no frame-end hook";
  }
  HostOSSetVirtualClockStall(1);
  HostOSSetClockMode(HostOSClockMode::Virtual);
  const OSTime before = OSGetTime();
  HostOSFramePresented(period);
  EXPECT_EQ(s_FrameEnd.m_Calls, 1);
  EXPECT_GE(s_FrameEnd.m_First, before);
  EXPECT_EQ(s_FrameEnd.m_Last, s_FrameEnd.m_First) << "the clock stood still while the hook ran";
  EXPECT_GT(s_FrameEnd.m_StallsIn, 0) << "a held clock is not about to stall";
  EXPECT_GE(OSGetTime() - s_FrameEnd.m_Last, period) << "the frame moves the clock on from the held time";
  HostOSFramePresented(period);
  EXPECT_EQ(s_FrameEnd.m_Calls, 2);
  HostOSSetFrameEndHook(previous);
  HostOSSetVirtualClockStall(0);
  HostOSSetClockMode(saved);
}

// How long the virtual clock has left before it stalls (what a thread that
// waits for the clock sleeps instead of polling it): nothing on the other
// clocks, the stall's length from the last frame, none once it stalls.
TEST(PlatformOSTime, VirtualClockTellsWhenItWillStall) {
  const HostOSClockMode saved = HostOSGetClockMode();
  for (HostOSClockMode Mode : {HostOSClockMode::Real, HostOSClockMode::Manual}) {
    HostOSSetClockMode(Mode);
    EXPECT_EQ(HostOSVirtualClockStallsIn(), -1) << static_cast<int>(Mode);
  }
  constexpr int64_t kHourMs = 3600 * 1000;
  HostOSSetVirtualClockStall(kHourMs);
  HostOSSetClockMode(HostOSClockMode::Virtual);
  const OSTime period = OS_TIMER_CLOCK / 60;
  HostOSFramePresented(period);
  const int64_t left = HostOSVirtualClockStallsIn();
  EXPECT_GT(left, 0);
  EXPECT_LE(left, kHourMs * 1000000);
  HostOSSetVirtualClockStall(1);
  EXPECT_TRUE(WaitFor([] { return HostOSVirtualClockStallsIn() == 0; }));
  HostOSSetVirtualClockStall(kHourMs);
  HostOSFramePresented(period);
  EXPECT_GT(HostOSVirtualClockStallsIn(), 0) << "a frame puts the stall off again";
  HostOSSetVirtualClockStall(0);
  HostOSSetClockMode(saved);
}

// A paced thread (a movie's decoder) runs exactly one pass in each frame of
// the virtual clock, and each frame returns only once that pass is done, so
// the frame in which its work lands never depends on the machine's load.
TEST(PlatformOSTime, APacedThreadRunsOnePassInEachVirtualFrameAndEachSleepOfTheFrameThread) {
  const HostOSClockMode saved = HostOSGetClockMode();
  HostOSSetClockMode(HostOSClockMode::Virtual);
  const int32_t slot = HostOSPaceAcquire();
  ASSERT_GE(slot, 0);
  std::atomic<int> passes{0};
  std::atomic<bool> stop{false};
  std::thread paced([&] {
    for (;;) {
      HostOSPaceWait(slot, 1);
      if (stop.load()) break;
      passes.fetch_add(1);
    }
    HostOSPaceFree(slot);
  });
  const OSTime period = OS_TIMER_CLOCK / 60;
  for (int frame = 1; frame <= 200; ++frame) {
    HostOSFramePresented(period);
    ASSERT_EQ(passes.load(), frame);
  }
  // A sleep of the thread that runs the frames lets it run a pass too (the
  // start-up sleeps while it waits for a movie to open); another thread's
  // sleep does not.
  for (int sleep = 1; sleep <= 3; ++sleep) {
    OSSleepMilliseconds(1);
    ASSERT_EQ(passes.load(), 200 + sleep);
  }
  std::thread([] { OSSleepMilliseconds(1); }).join();
  EXPECT_EQ(passes.load(), 203);
  // Released, it waits for no frame and ends without one.
  stop = true;
  HostOSPaceRelease(slot);
  paced.join();
  EXPECT_EQ(passes.load(), 203);
  // Off the virtual clock a wait is a sleep: no frame is needed.
  HostOSSetClockMode(HostOSClockMode::Manual);
  const int32_t unpaced = HostOSPaceAcquire();
  HostOSPaceWait(unpaced, 0);
  HostOSPaceFree(unpaced);
  HostOSSetClockMode(saved);
}

TEST(PlatformOSTime, SleepWaitsAtLeastTheTime) {
  auto t0 = std::chrono::steady_clock::now();
  OSSleepMilliseconds(20);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(ms, 20);
  OSSleepTicks(0);  // a sleep of zero ticks returns
}

TEST(PlatformOSTime, CalendarIsPlausibleAndDeterministicWhenManual) {
  OSCalendarTime real{};
  OSGetCalendarTime(&real);
  EXPECT_GE(real.year, 2024);
  EXPECT_GE(real.mon, 0);
  EXPECT_LE(real.mon, 11);
  EXPECT_GE(real.mday, 1);
  EXPECT_LE(real.mday, 31);
  EXPECT_LE(real.wday, 6);

  FakeClock clock(0);
  clock.AdvanceMilliseconds((24 * 3600 + 3661) * int64_t(1000) + 250);
  OSCalendarTime t{};
  OSGetCalendarTime(&t);
  // Deterministic runs count from 2000-01-01 00:00:00, a Saturday.
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.mon, 0);
  EXPECT_EQ(t.mday, 2);
  EXPECT_EQ(t.wday, 0);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.min, 1);
  EXPECT_EQ(t.sec, 1);
  EXPECT_EQ(t.msec, 250);
}

}  // namespace
