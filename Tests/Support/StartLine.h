// A start line for the threads of a test: each calls ArriveAndWait, and none
// goes on before all have arrived, so no side can finish before the others
// have begun, however the machine schedules them.
//
//   tStartLine Start(2);
//   std::thread Writer([&] { Start.ArriveAndWait(); ... });
//   Start.ArriveAndWait();
//
// Built on a mutex and a condition variable rather than std::latch: the
// library's atomic wait, which the latch uses, can stall for minutes on a
// busy two-core machine (a 64-bit atomic ping-pong that takes a second on idle
// cores did not finish in 200 s there).
#pragma once

#include <condition_variable>
#include <mutex>

class tStartLine {
 public:
  explicit tStartLine(int Threads) : m_Missing(Threads) {}
  tStartLine(const tStartLine&) = delete;
  tStartLine& operator=(const tStartLine&) = delete;

  void ArriveAndWait() {
    std::unique_lock<std::mutex> Lock(m_Mutex);
    if (--m_Missing == 0) {
      m_AllThere.notify_all();
      return;
    }
    m_AllThere.wait(Lock, [this] { return m_Missing <= 0; });
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_AllThere;
  int m_Missing;  // guarded by m_Mutex
};
