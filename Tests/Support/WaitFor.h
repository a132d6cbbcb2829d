// Waits, yielding, until a condition holds or a time limit passes; answers
// whether it held.  For tests that watch another thread get somewhere.
//
//   ASSERT_TRUE(WaitFor([&] { return bStarted.load(); }));
#pragma once

#include <chrono>
#include <thread>

template <class Fn>
bool WaitFor(Fn Condition, std::chrono::milliseconds Limit = std::chrono::milliseconds(10000)) {
  const auto End = std::chrono::steady_clock::now() + Limit;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > End) return false;
    std::this_thread::yield();
  }
  return true;
}
