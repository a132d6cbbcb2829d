// Mutexes and events.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "QFThread/QFMutex.h"
#include "Support/WaitFor.h"
#include "Support/Watchdog.h"

namespace {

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
  ASSERT_TRUE(WaitFor([&] { return HostOSMutexWaiters(Mutex.GetID()) == 1; }));
  EXPECT_FALSE(bOwned.load()) << "the other thread is blocked in its lock";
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
  // From its first wait on, the waiter lets go of the event's mutex only
  // inside a wait; had the reset not cleared the event, the second wait would
  // return holding the mutex and count its wake first.
  ASSERT_TRUE(WaitFor([&] { return bSecondWait.load(); }));
  ASSERT_TRUE(WaitFor([&] { return Event.GetMutex().Lock(tQFMutex::WAIT_NONE); }));
  EXPECT_EQ(Wakes.load(), 1) << "the reset event must not end the second wait";
  Event.Signal();
  Event.GetMutex().Unlock();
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
  // Once the waiter waits, the try succeeds; signalled, the waiter wakes and
  // then blocks on the mutex, and cannot return while it is held.
  ASSERT_TRUE(WaitFor([&] { return Event.GetMutex().Lock(tQFMutex::WAIT_NONE); }));
  Event.Signal();
  ASSERT_TRUE(WaitFor([&] { return HostOSMutexWaiters(Event.GetMutex().GetID()) == 1; }));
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
  // A signal that waited for the mutex would wait for ever: the wait's limit
  // ends that hang, and the mutex is let go so that the test can end.
  EXPECT_TRUE(WaitFor([&] { return bSignalled.load(); })) << "the signal waits for the event's mutex";
  Event.GetMutex().Unlock();
  Signaller.join();
}

// One thread signals, the other waits and resets, 100,000 times.  The
// signaller signals only once the waiter has reset, so each round's signal may
// fall between the waiter's test of the flag and its wait.  Each wait must end
// by its own round's signal: the waiter reads the round that the signaller
// published before signalling, so a wait that returned on a stale signal reads
// the round before.  A lost wake-up stalls both sides; the watchdog then
// reports it and signals again until the waiter is through.
TEST(QFEventTest, StressOfSignalWaitResetLosesNoWakeUp) {
  constexpr int kRounds = 100000;
  tQFEvent Event;
  std::atomic<int> Sent{0};            // the round of the latest signal
  std::atomic<uint64_t> HandedOff{0};  // rounds the waiter has taken
  std::mutex HandOffMutex;             // for the signaller's wait on HandedOff
  std::condition_variable HandOff;
  std::atomic<int> OutOfOrder{0}, FirstOutOfOrder{-1};
  tWatchdog Watchdog("event hand-off", HandedOff, [&] { Event.Signal(); });
  std::thread Waiter([&] {
    for (int i = 1; i <= kRounds; ++i) {
      Event.WaitOnSignal();
      Event.Reset();
      if (Sent.load() != i && OutOfOrder.fetch_add(1) == 0) FirstOutOfOrder = i;
      {
        std::lock_guard<std::mutex> Lock(HandOffMutex);
        HandedOff.fetch_add(1);
      }
      HandOff.notify_one();
    }
    Event.GetMutex().Unlock();
  });
  for (int i = 1; i <= kRounds; ++i) {
    // Waits for the previous hand-off (after a stall, the watchdog's signals
    // bring the waiter on).
    {
      std::unique_lock<std::mutex> Lock(HandOffMutex);
      HandOff.wait(Lock, [&] { return HandedOff.load() >= static_cast<uint64_t>(i - 1); });
    }
    Sent = i;
    Event.Signal();
  }
  Waiter.join();
  EXPECT_FALSE(Watchdog.Fired()) << Watchdog.Message();
  EXPECT_EQ(HandedOff.load(), uint64_t{kRounds});
  EXPECT_EQ(OutOfOrder.load(), 0) << "first in round " << FirstOutOfOrder.load()
                                  << ": a wait ended on an earlier round's signal";
}
