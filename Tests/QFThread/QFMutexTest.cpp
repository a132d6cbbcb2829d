// Mutexes and events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "QFThread/QFMutex.h"
#include "Support/WaitFor.h"

namespace {

using Clock = std::chrono::steady_clock;

// The answer of a try-lock made on another thread.
bool TryOnOtherThread(tQFMutex& Mutex) {
  bool bTaken = false;
  std::thread Other([&] {
    bTaken = Mutex.Lock(tQFMutex::WAIT_NONE);
    if (bTaken) Mutex.Unlock();
  });
  Other.join();
  return bTaken;
}

}  // namespace

TEST(QFMutexTest, TryLockTakesAFreeMutexAndOwnerMayNest) {
  tQFMutex Mutex("TestMutex");
  ASSERT_TRUE(Mutex.Lock(tQFMutex::WAIT_NONE));
  EXPECT_TRUE(Mutex.Lock(tQFMutex::WAIT_NONE));
  EXPECT_TRUE(Mutex.Lock(tQFMutex::WAIT_INFINITE));
  EXPECT_FALSE(TryOnOtherThread(Mutex));
  Mutex.Unlock();
  Mutex.Unlock();
  EXPECT_FALSE(TryOnOtherThread(Mutex)) << "one nested lock is still held";
  Mutex.Unlock();
  EXPECT_TRUE(TryOnOtherThread(Mutex));
}

TEST(QFMutexTest, InfiniteWaitBlocksUntilReleased) {
  tQFMutex Mutex;
  Mutex.Lock(tQFMutex::WAIT_INFINITE);
  std::atomic<bool> bOwned{false};
  std::thread Other([&] {
    Mutex.Lock(tQFMutex::WAIT_INFINITE);
    bOwned = true;
    Mutex.Unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(bOwned.load());
  Mutex.Unlock();
  Other.join();
  EXPECT_TRUE(bOwned.load());
}

TEST(QFEventTest, SignalBeforeTheFirstWaitEndsItAtOnce) {
  tQFEvent Event("TestEvent");
  Event.Signal();
  std::atomic<bool> bReturned{false};
  std::thread Waiter([&] {
    Event.WaitOnSignal();
    bReturned = true;
    Event.GetMutex().Unlock();
  });
  Waiter.join();
  EXPECT_TRUE(bReturned.load());
}

TEST(QFEventTest, AfterResetTheNextWaitBlocksUntilTheNextSignal) {
  tQFEvent Event;
  std::atomic<int> Wakes{0};
  std::atomic<bool> bSecondWait{false};
  Event.Signal();
  std::thread Waiter([&] {
    Event.WaitOnSignal();
    Event.Reset();
    ++Wakes;
    bSecondWait = true;
    Event.WaitOnSignal();
    ++Wakes;
    Event.GetMutex().Unlock();
  });
  ASSERT_TRUE(WaitFor([&] { return bSecondWait.load(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(Wakes.load(), 1) << "the reset event must not end the second wait";
  Event.Signal();
  Waiter.join();
  EXPECT_EQ(Wakes.load(), 2);
}

TEST(QFEventTest, EventMutexIsFreeOnlyWhileTheWaiterWaits) {
  tQFEvent Event;
  std::atomic<int> Stage{0};
  std::atomic<bool> bHoldsAfterWake{false};
  Event.Signal();
  std::thread Waiter([&] {
    Event.WaitOnSignal();  // first wait: takes the mutex, returns at once
    Event.Reset();
    Stage = 1;             // working
    WaitFor([&] { return Stage.load() == 2; });
    Event.WaitOnSignal();  // waits, with the mutex released
    bHoldsAfterWake = !TryOnOtherThread(Event.GetMutex());
    Event.GetMutex().Unlock();
  });
  ASSERT_TRUE(WaitFor([&] { return Stage.load() == 1; }));
  EXPECT_FALSE(Event.GetMutex().Lock(tQFMutex::WAIT_NONE)) << "the working waiter holds the mutex";
  Stage = 2;
  // Once the waiter waits, the try succeeds; the waiter cannot return while
  // it is held, even when signalled.
  ASSERT_TRUE(WaitFor([&] { return Event.GetMutex().Lock(tQFMutex::WAIT_NONE); }));
  Event.Signal();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(bHoldsAfterWake.load());
  Event.GetMutex().Unlock();
  Waiter.join();
  EXPECT_TRUE(bHoldsAfterWake.load()) << "the woken waiter holds the mutex again";
}

TEST(QFEventTest, SignalNeverWaitsForTheEventMutex) {
  tQFEvent Event;
  Event.GetMutex().Lock(tQFMutex::WAIT_INFINITE);
  std::atomic<bool> bSignalled{false};
  std::thread Signaller([&] {
    Event.Signal();
    bSignalled = true;
  });
  EXPECT_TRUE(WaitFor([&] { return bSignalled.load(); }, std::chrono::milliseconds(5000)));
  Signaller.join();
  Event.GetMutex().Unlock();
}

// One thread signals, the other waits and resets, 100,000 times.  The
// signaller signals only once the waiter has reset, so each round's signal may
// fall between the waiter's test of the flag and its wait; a lost wake-up
// would stall the run.
TEST(QFEventTest, StressOfSignalWaitResetLosesNoWakeUp) {
  constexpr int kRounds = 100000;
  tQFEvent Event;
  std::atomic<int> Done{0};
  const auto Start = Clock::now();
  std::thread Waiter([&] {
    for (int i = 0; i < kRounds; ++i) {
      Event.WaitOnSignal();
      Event.Reset();
      Done.store(i + 1, std::memory_order_release);
    }
    Event.GetMutex().Unlock();
  });
  bool bStalled = false;
  for (int i = 0; i < kRounds && !bStalled; ++i) {
    Event.Signal();
    const auto RoundEnd = Clock::now() + std::chrono::seconds(10);
    while (Done.load(std::memory_order_acquire) <= i) {
      if (Clock::now() > RoundEnd) {
        bStalled = true;
        break;
      }
      std::this_thread::yield();
    }
  }
  if (bStalled) {
    // Free the waiter so that the test can end and report.
    while (Done.load() < kRounds) {
      Event.Signal();
      std::this_thread::yield();
    }
  }
  Waiter.join();
  EXPECT_FALSE(bStalled) << "a wake-up was lost after round " << Done.load();
  EXPECT_LT(Clock::now() - Start, std::chrono::seconds(30));
}
