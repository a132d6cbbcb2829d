#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <thread>

#include "Platform/OS.h"
#include "Support/WaitFor.h"
#include "Support/Watchdog.h"

namespace {

struct ThreadBox {
  OSThread thread{};
  alignas(32) unsigned char stack[4096];
  void* StackTop() { return stack + sizeof(stack); }
};

void* ReturnArgPlusOne(void* arg) { return static_cast<char*>(arg) + 1; }

TEST(PlatformOSThread, CreatedSuspendedThenRunsAndJoins) {
  static std::atomic<int> ran{0};
  ran = 0;
  ThreadBox box;
  auto fn = [](void* arg) -> void* {
    ran.fetch_add(1);
    return ReturnArgPlusOne(arg);
  };
  char marker[2];
  ASSERT_TRUE(OSCreateThread(&box.thread, fn, marker, box.StackTop(), sizeof(box.stack), 15, 0));
  // The check holds at any moment before the resume; the pause only gives a
  // thread that wrongly ran at once the time to show it.
  OSSleepMilliseconds(20);
  EXPECT_EQ(ran.load(), 0) << "a new thread must wait for its first resume";
  EXPECT_TRUE(OSIsThreadSuspended(&box.thread));
  EXPECT_EQ(OSResumeThread(&box.thread), 1);
  void* result = nullptr;
  ASSERT_TRUE(OSJoinThread(&box.thread, &result));
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(result, marker + 1);
  EXPECT_TRUE(OSIsThreadTerminated(&box.thread));
  EXPECT_FALSE(OSJoinThread(&box.thread, nullptr)) << "a thread is joined once";
  HostOSReleaseThread(&box.thread);
}

TEST(PlatformOSThread, SuspendStopsARunningThreadAndResumeRestartsIt) {
  static std::atomic<uint64_t> counter{0};
  static std::atomic<bool> stop{false};
  counter = 0;
  stop = false;
  ThreadBox box;
  auto fn = [](void*) -> void* {
    while (!stop.load()) counter.fetch_add(1);
    return nullptr;
  };
  ASSERT_TRUE(OSCreateThread(&box.thread, fn, nullptr, box.StackTop(), sizeof(box.stack), 15, 0));
  OSResumeThread(&box.thread);
  while (counter.load() < 1000) OSYieldThread();

  EXPECT_EQ(OSSuspendThread(&box.thread), 0);
  EXPECT_EQ(OSSuspendThread(&box.thread), 1) << "suspensions nest";
  // A suspension returns once the thread has stopped, so the count is frozen
  // from here on; the pauses only give a thread that still ran the time to
  // show it.
  uint64_t frozen = counter.load();
  OSSleepMilliseconds(30);
  EXPECT_EQ(counter.load(), frozen) << "a suspended thread does not run";
  EXPECT_EQ(OSResumeThread(&box.thread), 2);
  OSSleepMilliseconds(10);
  EXPECT_EQ(counter.load(), frozen) << "still suspended once";
  EXPECT_EQ(OSResumeThread(&box.thread), 1);
  while (counter.load() == frozen) OSYieldThread();

  stop = true;
  ASSERT_TRUE(OSJoinThread(&box.thread, nullptr));
  HostOSReleaseThread(&box.thread);
}

TEST(PlatformOSThread, SlotsPrioritiesAndCurrentThread) {
  static std::atomic<void*> seenSlot0{nullptr};
  static std::atomic<OSThread*> seenSelf{nullptr};
  ThreadBox box;
  auto fn = [](void*) -> void* {
    OSSetThreadSpecific(1, reinterpret_cast<void*>(0x1234));
    seenSlot0 = OSGetThreadSpecific(0);
    seenSelf = OSGetCurrentThread();
    return OSGetThreadSpecific(1);
  };
  ASSERT_TRUE(OSCreateThread(&box.thread, fn, nullptr, box.StackTop(), sizeof(box.stack), 15, 0));
  box.thread.m_apSpecific[0] = const_cast<char*>("Worker");
  EXPECT_TRUE(OSSetThreadPriority(&box.thread, 0));
  EXPECT_EQ(OSGetThreadPriority(&box.thread), 0);
  EXPECT_FALSE(OSSetThreadPriority(&box.thread, 32));
  OSResumeThread(&box.thread);
  void* result = nullptr;
  ASSERT_TRUE(OSJoinThread(&box.thread, &result));
  EXPECT_EQ(result, reinterpret_cast<void*>(0x1234));
  EXPECT_STREQ(static_cast<const char*>(seenSlot0.load()), "Worker");
  EXPECT_EQ(seenSelf.load(), &box.thread);
  HostOSReleaseThread(&box.thread);

  // The initial thread has a control block of its own with empty slots, and
  // so does a thread that the layer did not create.
  OSThread* main = OSGetCurrentThread();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(OSGetCurrentThread(), main);
  OSThread* mine = nullptr;
  std::thread other([&] {
    mine = OSGetCurrentThread();
    EXPECT_NE(mine, main);
    EXPECT_EQ(OSGetThreadSpecific(1), nullptr);
    EXPECT_FALSE(OSIsThreadTerminated(mine));
  });
  other.join();
  // Its record outlives it, marked as ended (and is not lost memory).
  EXPECT_TRUE(OSIsThreadTerminated(mine));
  EXPECT_FALSE(OSIsThreadTerminated(main));
}

TEST(PlatformOSThread, ExitThreadEndsWithItsValue) {
  ThreadBox box;
  auto fn = [](void*) -> void* { OSExitThread(reinterpret_cast<void*>(77)); };
  ASSERT_TRUE(OSCreateThread(&box.thread, fn, nullptr, box.StackTop(), sizeof(box.stack), 15, 0));
  OSResumeThread(&box.thread);
  void* result = nullptr;
  ASSERT_TRUE(OSJoinThread(&box.thread, &result));
  EXPECT_EQ(result, reinterpret_cast<void*>(77));
  HostOSReleaseThread(&box.thread);
}

// The processor a thread may run on: its one processor, or -1 for a set of
// several.
int OnlyProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0 || CPU_COUNT(&set) != 1) return -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) return cpu;
  return -1;
}

// Runs on a thread of its own, so that the test program's threads keep
// their processors: the caller and a console thread it starts afterwards
// stay on the one processor the caller ran on.
TEST(PlatformOSThread, KeepToOneProcessorHoldsTheCallerAndTheThreadsItStarts) {
  int after = -2, started = -2;
  BOOL kept = FALSE;
  std::thread([&] {
    kept = HostOSKeepToOneProcessor();
    after = OnlyProcessor();
    ThreadBox box;
    static std::atomic<int> s_Started;
    s_Started = -2;  // a repeated run must not read the last one's answer
    auto fn = [](void*) -> void* {
      s_Started = OnlyProcessor();
      return nullptr;
    };
    if (OSCreateThread(&box.thread, fn, nullptr, box.StackTop(), sizeof(box.stack), 15, 0)) {
      OSResumeThread(&box.thread);
      OSJoinThread(&box.thread, nullptr);
      HostOSReleaseThread(&box.thread);
    }
    started = s_Started;
  }).join();
  ASSERT_TRUE(kept);
  ASSERT_GE(after, 0);
  EXPECT_EQ(started, after);
}

TEST(PlatformOSMutex, RecursiveLockAndTryLock) {
  OSMutex mutex;
  OSInitMutex(&mutex);
  EXPECT_TRUE(OSTryLockMutex(&mutex));
  OSLockMutex(&mutex);  // the owner may lock again
  EXPECT_TRUE(OSTryLockMutex(&mutex));

  std::atomic<int> otherGot{-1};
  std::thread other([&] { otherGot = OSTryLockMutex(&mutex); });
  other.join();
  EXPECT_EQ(otherGot.load(), FALSE) << "another thread cannot take an owned mutex";

  OSUnlockMutex(&mutex);
  OSUnlockMutex(&mutex);
  std::thread stillOwned([&] { otherGot = OSTryLockMutex(&mutex); });
  stillOwned.join();
  EXPECT_EQ(otherGot.load(), FALSE) << "one nesting level is still held";

  OSUnlockMutex(&mutex);
  std::thread freeNow([&] {
    otherGot = OSTryLockMutex(&mutex);
    if (otherGot) OSUnlockMutex(&mutex);
  });
  freeNow.join();
  EXPECT_EQ(otherGot.load(), TRUE);
}

TEST(PlatformOSMutex, LockExcludesOtherThreads) {
  OSMutex mutex;
  OSInitMutex(&mutex);
  int64_t shared = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      OSLockMutex(&mutex);
      OSLockMutex(&mutex);
      ++shared;
      OSUnlockMutex(&mutex);
      OSUnlockMutex(&mutex);
    }
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(shared, 60000);
}

// An event as the engine builds one: the waiter holds the mutex whenever it is
// not waiting and tests a flag before it waits; the signaller sets the flag and
// signals without taking the mutex.  Two such events play ping-pong, so each
// round's signal can fall anywhere in the other side's test-and-wait.  However
// the two interleave, every signal must end exactly one wait, in order; a lost
// wake-up leaves both sides waiting, which the watchdog turns into a failure.
TEST(PlatformOSCond, EventStressLosesNoWakeUp) {
  // Under ThreadSanitizer a round costs about ten times as much, and the race
  // detector meets every way the two sides interleave within far fewer.
#if defined(ORBIAN_TSAN)
  constexpr int kRounds = 100000;
#else
  constexpr int kRounds = 1000000;
#endif
  struct Event {
    OSMutex mutex;
    OSCond cond;
    std::atomic<bool> signal{false};
    std::atomic<uint64_t> signals{0};
    std::atomic<uint64_t> wakes{0};
    std::atomic<int> round{-1};  // the round the last signal belongs to
  } ping, pong;
  for (Event* e : {&ping, &pong}) {
    OSInitMutex(&e->mutex);
    OSInitCond(&e->cond);
  }
  // Answers the round of the signal that ended the wait.
  auto wait = [](Event& e) {
    while (!e.signal.load(std::memory_order_acquire)) OSWaitCond(&e.cond, &e.mutex);
    e.signal.store(false, std::memory_order_relaxed);
    e.wakes.fetch_add(1, std::memory_order_relaxed);
    return e.round.load(std::memory_order_relaxed);
  };
  auto signal = [](Event& e, int round) {
    e.round.store(round, std::memory_order_relaxed);
    e.signals.fetch_add(1, std::memory_order_relaxed);
    e.signal.store(true, std::memory_order_release);
    OSSignalCond(&e.cond);
  };

  std::atomic<uint64_t> rounds{0};
  // A stalled round is re-signalled (the flags stay set until consumed), so
  // that both sides can finish and the counts below are reported.
  tWatchdog watchdog("event ping-pong", rounds, [&] {
    OSSignalCond(&ping.cond);
    OSSignalCond(&pong.cond);
  });
  std::atomic<int> pingOutOfOrder{0};
  std::thread responder([&] {
    OSLockMutex(&ping.mutex);
    for (int i = 0; i < kRounds; ++i) {
      if (wait(ping) != i) pingOutOfOrder.fetch_add(1);
      signal(pong, i);
    }
    OSUnlockMutex(&ping.mutex);
  });
  int pongOutOfOrder = 0;
  OSLockMutex(&pong.mutex);
  for (int i = 0; i < kRounds; ++i) {
    signal(ping, i);
    if (wait(pong) != i) ++pongOutOfOrder;
    rounds.fetch_add(1, std::memory_order_relaxed);
  }
  OSUnlockMutex(&pong.mutex);
  responder.join();
  EXPECT_FALSE(watchdog.Fired()) << watchdog.Message();
  for (Event* e : {&ping, &pong}) {
    EXPECT_EQ(e->signals.load(), uint64_t{kRounds}) << (e == &ping ? "ping" : "pong");
    EXPECT_EQ(e->wakes.load(), uint64_t{kRounds}) << (e == &ping ? "ping" : "pong") << ": one wake per signal";
  }
  EXPECT_EQ(pingOutOfOrder.load(), 0) << "a wait ended by a signal of another round";
  EXPECT_EQ(pongOutOfOrder, 0) << "a wait ended by a signal of another round";
}

TEST(PlatformOSCond, WaitReleasesNestedMutexAndRestoresIt) {
  OSMutex mutex;
  OSCond cond;
  OSInitMutex(&mutex);
  OSInitCond(&cond);
  std::atomic<bool> ready{false};
  OSLockMutex(&mutex);
  OSLockMutex(&mutex);
  std::thread other([&] {
    OSLockMutex(&mutex);  // possible only while the main thread waits
    ready = true;
    OSSignalCond(&cond);
    OSUnlockMutex(&mutex);
  });
  while (!ready.load()) OSWaitCond(&cond, &mutex);
  other.join();
  // Both nesting levels came back with the mutex.
  std::atomic<int> got{-1};
  OSUnlockMutex(&mutex);
  std::thread probe([&] { got = OSTryLockMutex(&mutex); });
  probe.join();
  EXPECT_EQ(got.load(), FALSE);
  OSUnlockMutex(&mutex);
}

TEST(PlatformOSThreadQueue, WakeupBeforeSleepIsRemembered) {
  OSThreadQueue queue;
  OSInitThreadQueue(&queue);
  OSWakeupThread(&queue);
  OSSleepThread(&queue);  // returns at once

  std::atomic<int> woken{0};
  std::thread a([&] { OSSleepThread(&queue); woken++; });
  std::thread b([&] { OSSleepThread(&queue); woken++; });
  // Once both sleep, one wake-up wakes them both.
  EXPECT_TRUE(WaitFor([&] { return HostOSThreadQueueSleepers(&queue) == 2; }));
  OSWakeupThread(&queue);
  EXPECT_TRUE(WaitFor([&] { return woken.load() == 2; })) << "a wake-up left a sleeper asleep";
  // After a failure, wakes the one left so that the test can end.
  while (woken.load() < 2) {
    OSWakeupThread(&queue);
    OSYieldThread();
  }
  a.join();
  b.join();
  EXPECT_EQ(HostOSThreadQueueSleepers(&queue), 0);
}

TEST(PlatformOSScheduler, DisableSchedulerNests) {
  EXPECT_EQ(OSDisableScheduler(), 0);
  EXPECT_EQ(OSDisableScheduler(), 1);
  EXPECT_EQ(OSEnableScheduler(), 2);
  EXPECT_EQ(OSEnableScheduler(), 1);
  BOOL level = OSDisableInterrupts();
  EXPECT_TRUE(level);
  BOOL inner = OSDisableInterrupts();
  EXPECT_FALSE(inner);
  OSRestoreInterrupts(inner);
  OSRestoreInterrupts(level);
}

}  // namespace
