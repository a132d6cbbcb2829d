// Waits until a condition holds and answers whether it did.  For a test that
// watches another thread get somewhere:
//
//   ASSERT_TRUE(WaitFor([&] { return bStarted.load(); }));
//
// The limit only ends a hang.  It lies far beyond any delay of a busy
// two-core machine or of a ThreadSanitizer run, and when it runs out the wait
// says so on standard error, so the failing check after it reads as the hang
// it is.  No test may need the limit to run out: to show that something does
// not happen, a test waits for a state in which it cannot happen (a handshake),
// never for time to pass.
#pragma once

#include <chrono>
#include <cstdio>
#include <thread>

inline constexpr std::chrono::seconds kWaitForLimit{120};

template <class Fn>
bool WaitFor(Fn Condition, std::chrono::milliseconds Limit = kWaitForLimit) {
  const auto End = std::chrono::steady_clock::now() + Limit;
  for (int Polls = 0; !Condition(); ++Polls) {
    if (std::chrono::steady_clock::now() > End) {
      std::fprintf(stderr, "WaitFor: the condition still fails after %lld ms: the awaited thread is taken to hang\n",
                   static_cast<long long>(Limit.count()));
      return false;
    }
    // Yields at first; a longer wait rests between polls, so that on a busy
    // machine it does not keep the core the awaited thread needs.
    if (Polls < 1000) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  return true;
}
