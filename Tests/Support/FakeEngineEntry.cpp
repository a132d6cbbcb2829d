#include "Support/FakeEngineEntry.h"

#include <mutex>

#include "Platform/OS.h"

namespace {
std::mutex s_Lock;
tQFRTC s_Date = {2000, 1, 1, 0, 0, 0, 6};
tQFRTC s_Answer;
}  // namespace

void FakeEntry_SetDate(const tQFRTC& Date) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  s_Date = Date;
}

tQFRTC* QFSys_GetDate() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  s_Answer = s_Date;
  return &s_Answer;
}

const char* QFSys_GetProgramVersionName() { return "Debug Wii version"; }

uint32_t QFSys_GetTime() { return static_cast<uint32_t>(OSTicksToMilliseconds(OSGetTime())); }
