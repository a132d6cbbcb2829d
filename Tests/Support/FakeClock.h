// A clock that moves only when a test says so.
//
// While a FakeClock exists the console layer's time base is manual: it starts
// at `startTicks` (plus any offset the test sets) and moves by Advance calls.
// The previous clock mode and offset come back when it is destroyed.
#pragma once

#include "Platform/OS.h"

class FakeClock {
 public:
  explicit FakeClock(OSTime startTicks = 0);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void AdvanceTicks(OSTime ticks);
  void AdvanceMilliseconds(int64_t ms);
  // Sets the offset added to every reading (for example to place a wrap of
  // the 32-bit millisecond count a few milliseconds ahead).
  void SetOffset(OSTime offset);
  OSTime Now() const;

 private:
  HostOSClockMode m_SavedMode;
  OSTime m_SavedOffset;
};
