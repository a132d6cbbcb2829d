// Debug output: formatted prints on the debug channel and the assertion
// level names and prefixes shared by every report.
#include "QFDebug/QFDebug.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "QFDebug/Shared/QFDebugInternal.h"

namespace {

const char* const s_LevelNames[ASSERT_LEVEL_COUNT] = {
    "Reminder", "Warning", "Question", "Condition", "Default", "Safe", "Error", "Important", "Life", "Fatal",
};

// Serialises every formatted print so that lines of different threads never
// interleave.
std::mutex& PrintMutex() {
  static std::mutex s_Mutex;
  return s_Mutex;
}

std::atomic<tQFDebugPrintHook> s_pPrintHook{nullptr};

void Output(const char* pText) {
  if (tQFDebugPrintHook pHook = s_pPrintHook.load(std::memory_order_acquire)) {
    pHook(pText);
    return;
  }
  std::fputs(pText, stderr);
  std::fflush(stderr);
}

}  // namespace

const char* QFDebug_GetAssertLevelName(int32_t level) {
  if (level < 0 || level >= ASSERT_LEVEL_COUNT) return s_LevelNames[ASSERT_DEFAULT];
  return s_LevelNames[level];
}

void QFDebug_SplitAssertPrefix(const char* pMessage, tAssertLevel Level, tQFAssertPrefix* pResult) {
  pResult->m_Level = Level;
  pResult->m_pText = pMessage ? pMessage : "";
  pResult->m_bCaller = false;
  pResult->m_bAsset = false;
  pResult->m_Owner[0] = 0;
  if (!pMessage || pMessage[0] < '0' || pMessage[0] > '9') return;

  const char* p = pMessage + 1;
  bool bCaller = false, bAsset = false;
  if (*p == '^') bCaller = true, ++p;
  if (*p == '@') bAsset = true, ++p;
  // Owner tags run to ';'; longer tags are cut at 127 characters, and without
  // a ';' the whole prefix is void.
  const char* pOwner = p;
  while (*p && *p != ';') ++p;
  if (*p != ';') return;
  size_t OwnerLen = static_cast<size_t>(p - pOwner);
  if (OwnerLen > sizeof(pResult->m_Owner) - 1) OwnerLen = sizeof(pResult->m_Owner) - 1;
  std::memcpy(pResult->m_Owner, pOwner, OwnerLen);
  pResult->m_Owner[OwnerLen] = 0;
  pResult->m_bCaller = bCaller;
  pResult->m_bAsset = bAsset;
  if (Level == ASSERT_DEFAULT) {
    pResult->m_Level = static_cast<tAssertLevel>(pMessage[0] - '0');
    pResult->m_pText = p + 1;
  }
}

void QFDebug_VPrintf(const char* pFormat, va_list Args) {
#if !ORBIAN_RELEASE_BUILD
  if (!pFormat) return;
  char Buffer[1024];
  std::vsnprintf(Buffer, sizeof(Buffer), pFormat, Args);
  std::lock_guard<std::mutex> Lock(PrintMutex());
  Output(Buffer);
#else
  (void)pFormat;
  (void)Args;
#endif
}

void QFDebug_Printf(const char* pFormat, ...) {
  va_list Args;
  va_start(Args, pFormat);
  QFDebug_VPrintf(pFormat, Args);
  va_end(Args);
}

void QFDebug_Print(const char* pText) { QFDebug_Printf("%s", pText ? pText : ""); }

tQFDebugPrintHook QFDebug_SetPrintHook(tQFDebugPrintHook pHook) {
  return s_pPrintHook.exchange(pHook, std::memory_order_acq_rel);
}

void QFDebug_ReportToChannel(const char* pText) {
  std::lock_guard<std::mutex> Lock(PrintMutex());
  std::fputs(pText, stderr);
  std::fflush(stderr);
}
