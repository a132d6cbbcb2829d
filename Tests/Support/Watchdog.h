// A watchdog for a stress test whose fault shows only as a hang (a lost
// wake-up leaves both threads waiting for ever).  The test counts its rounds
// in an atomic; when the count stands still for the limit, the watchdog
// records a failure with its message and calls the test's rescue over and
// over (for example: signal the stuck waiter again), so that the test can run
// to its end and report.  When even the rescue brings no progress within the
// limit, it prints the message and ends the process: a ThreadSanitizer run
// has no ctest time-out to do so.
//
//   std::atomic<uint64_t> Rounds{0};
//   tWatchdog Watchdog("ping-pong", Rounds, [&] { Event.Signal(); });
//   ... ++Rounds after each round ...
//   EXPECT_FALSE(Watchdog.Fired()) << Watchdog.Message();
//
// The limit is progress, not the test's total time: a slow machine only makes
// each round slower, and one round takes microseconds, far below the limit.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "Support/WaitFor.h"

class tWatchdog {
 public:
  tWatchdog(const char* pWhat, const std::atomic<uint64_t>& rProgress, std::function<void()> Rescue,
            std::chrono::milliseconds Limit = kWaitForLimit)
      : m_pWhat(pWhat), m_rProgress(rProgress), m_Rescue(std::move(Rescue)), m_Limit(Limit) {
    m_Thread = std::thread([this] { Watch(); });
  }
  ~tWatchdog() {
    {
      std::lock_guard<std::mutex> Lock(m_Mutex);
      m_bStop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
  }
  tWatchdog(const tWatchdog&) = delete;
  tWatchdog& operator=(const tWatchdog&) = delete;

  bool Fired() const { return m_bFired.load(); }
  // What the watchdog saw when it fired ("" before).
  std::string Message() const {
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Message;
  }

 private:
  void Watch() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> Lock(m_Mutex);
    uint64_t Seen = m_rProgress.load();
    Clock::time_point LastProgress = Clock::now();
    while (!m_bStop) {
      // Polls ten times a second while healthy; a hundred times while
      // rescuing, each poll one more rescue.
      m_Wake.wait_for(Lock, std::chrono::milliseconds(m_bFired ? 10 : 100));
      if (m_bStop) break;
      const uint64_t Now = m_rProgress.load();
      if (Now != Seen) {
        Seen = Now;
        LastProgress = Clock::now();
        continue;
      }
      const bool bOverdue = Clock::now() - LastProgress > m_Limit;
      if (!m_bFired && bOverdue) {
        m_Message = std::string(m_pWhat) + ": no progress for " + std::to_string(m_Limit.count()) +
                    " ms after " + std::to_string(Now) + " rounds: a wake-up was lost";
        std::fprintf(stderr, "tWatchdog: %s\n", m_Message.c_str());
        m_bFired = true;
        LastProgress = Clock::now();
      } else if (m_bFired && bOverdue) {
        std::fprintf(stderr, "tWatchdog: %s, and signalling again does not end the hang: stopping the test\n",
                     m_Message.c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
      }
      if (m_bFired) {
        Lock.unlock();
        m_Rescue();
        Lock.lock();
      }
    }
  }

  const char* m_pWhat;
  const std::atomic<uint64_t>& m_rProgress;
  std::function<void()> m_Rescue;
  std::chrono::milliseconds m_Limit;
  mutable std::mutex m_Mutex;
  std::condition_variable m_Wake;
  bool m_bStop = false;  // guarded by m_Mutex
  std::atomic<bool> m_bFired{false};
  std::string m_Message;  // guarded by m_Mutex
  std::thread m_Thread;
};
