// Mutexes and events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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
// signaller signals only once the waiter has reset (it sleeps until told), so
// each round's signal may fall between the waiter's test of the flag and its
// wait; a lost wake-up stalls the run, which a round that takes more than ten
// seconds reveals (the event is then signalled until the waiter is through).
TEST(QFEventTest, StressOfSignalWaitResetLosesNoWakeUp) {
  constexpr int kRounds = 100000;
  tQFEvent Event;
  std::mutex RoundMutex;
  std::condition_variable RoundDone;
  int Rounds = 0;  // guarded by RoundMutex
  const auto Start = Clock::now();
  std::thread Waiter([&] {
    for (int i = 0; i < kRounds; ++i) {
      Event.WaitOnSignal();
      Event.Reset();
      {
        std::lock_guard<std::mutex> Lock(RoundMutex);
        Rounds = i + 1;
      }
      RoundDone.notify_one();
    }
    Event.GetMutex().Unlock();
  });
  int Stalled = -1;
  for (int i = 0; i < kRounds && Stalled < 0; ++i) {
    Event.Signal();
    std::unique_lock<std::mutex> Lock(RoundMutex);
    if (!RoundDone.wait_for(Lock, std::chrono::seconds(10), [&] { return Rounds > i; })) Stalled = i;
  }
  if (Stalled >= 0) {
    for (;;) {
      {
        std::lock_guard<std::mutex> Lock(RoundMutex);
        if (Rounds == kRounds) break;
      }
      Event.Signal();
      std::this_thread::yield();
    }
  }
  Waiter.join();
  EXPECT_EQ(Stalled, -1) << "a wake-up was lost in round " << Stalled;
  EXPECT_LT(Clock::now() - Start, std::chrono::seconds(30));
}
