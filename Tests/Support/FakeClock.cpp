/*
 * Switches the console layer's clock to manual for the life of the object, keeping the earlier
 * mode and offset to put back.
 */
#include "Support/FakeClock.h"

FakeClock::FakeClock(OSTime startTicks)
    : m_SavedMode(HostOSGetClockMode()), m_SavedOffset(HostOSGetTimeOffset()) {
  HostOSSetClockMode(HostOSClockMode::Manual);
  HostOSSetTimeOffset(0);
  // Advances by the difference, with the offset already zero: from a reading of 300, a start of
  // 1000 moves the clock by 700.
  HostOSAdvanceClock(startTicks - OSGetTime());
}

FakeClock::~FakeClock() {
  HostOSSetTimeOffset(m_SavedOffset);
  HostOSSetClockMode(m_SavedMode);
}

void FakeClock::AdvanceTicks(OSTime ticks) { HostOSAdvanceClock(ticks); }
void FakeClock::AdvanceMilliseconds(int64_t ms) { HostOSAdvanceClock(OSMillisecondsToTicks(ms)); }
void FakeClock::SetOffset(OSTime offset) { HostOSSetTimeOffset(offset); }
OSTime FakeClock::Now() const { return OSGetTime(); }
