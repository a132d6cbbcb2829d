/*
 * Turns a calendar date into a tick offset for the host clock, which then stands still at that
 * date or, for 2000-01-01 00:00:00, runs in real time again.
 */
#include "Support/FakeEngineEntry.h"

#include <ctime>

#include "Platform/OS.h"

void FakeEntry_SetDate(const tQFRTC& Date) {
  struct tm Time = {};
  Time.tm_year = Date.m_Year - 1900;
  Time.tm_mon = Date.m_Month - 1;
  Time.tm_mday = Date.m_Day;
  Time.tm_hour = Date.m_Hour;
  Time.tm_min = Date.m_Minute;
  Time.tm_sec = Date.m_Second;
  // A stopped clock's calendar counts from 2000-01-01 00:00:00 UTC.
  const OSTime Seconds = static_cast<OSTime>(timegm(&Time)) - 946684800;
  // An offset left by an earlier call goes first, so that it does not enter the difference taken
  // from OSGetTime below.
  HostOSSetTimeOffset(0);
  if (Seconds == 0) {
    HostOSSetClockMode(HostOSClockMode::Real);
    return;
  }
  HostOSSetClockMode(HostOSClockMode::Manual);
  HostOSSetTimeOffset(OSSecondsToTicks(Seconds) - OSGetTime());
}
