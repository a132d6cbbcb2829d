// The system clock: milliseconds since start-up, the tick counter, the video
// line, the calendar and sleeping.
#include <atomic>

#include "Platform/OS.h"
#include "Platform/VI.h"
#include "QFDebug/QFDebugRemote.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSys.h"

namespace {
// Written once by MSSys_InitialiseTimers, before other threads exist; read by
// every thread.
std::atomic<OSTime> s_StartTime{0};
constexpr OSTime TICKS_PER_MS = OS_BUS_CLOCK / 4 / 1000;
tQFRTC s_Date;
}  // namespace

void MSSys_InitialiseTimers() { s_StartTime.store(OSGetTime(), std::memory_order_relaxed); }

uint32_t QFSys_GetTime() {
  const OSTime Elapsed = OSGetTime() - s_StartTime.load(std::memory_order_relaxed);
  uint32_t Time = static_cast<uint32_t>(static_cast<uint64_t>(Elapsed / TICKS_PER_MS));
  // A recorded run is played back with the times it saw.
  tQFDebugRemote& Remote = tQFDebugRemote::Get();
  if (Remote.m_Playback.IsActive()) {
    tRemoteType Type = RT_SYSTIME;
    tRemoteValue Value;
    if (Remote.m_Playback.Get(Type, Value)) Time = Value.m_UInt;
  } else if (Remote.m_Record.IsActive()) {
    Remote.m_Record.Send(RT_SYSTIME, tRemoteValue(Time));
  }
  return Time;
}

uint32_t QFSys_TimeDiff(uint32_t First, uint32_t Second) { return Second - First; }

uint32_t QFSys_GetFastTime() { return OSGetTick(); }

uint32_t QFSys_GetFastTimeFrequency() { return OS_BUS_CLOCK / 4; }

uint32_t QFSys_GetFramePosition(uint32_t Scale) {
  return static_cast<uint32_t>(static_cast<uint64_t>(Scale) * VIGetCurrentLine() / 320);
}

tQFRTC* QFSys_GetDate() {
  OSCalendarTime Time;
  OSGetCalendarTime(&Time);
  s_Date.m_Year = static_cast<int16_t>(Time.year);
  s_Date.m_Month = static_cast<int8_t>(Time.mon + 1);
  s_Date.m_Day = static_cast<int8_t>(Time.mday);
  s_Date.m_Hour = static_cast<int8_t>(Time.hour);
  s_Date.m_Minute = static_cast<int8_t>(Time.min);
  s_Date.m_Second = static_cast<int8_t>(Time.sec);
  s_Date.m_DayOfWeek = static_cast<int8_t>(Time.wday);
  return &s_Date;
}

void QFSys_Sleep(uint32_t Milliseconds) { OSSleepTicks(static_cast<OSTime>(Milliseconds) * (OS_BUS_CLOCK / 4000)); }
