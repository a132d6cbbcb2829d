// Assertion reports and the debugger break on this console.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFDebug/Shared/QFDebugInternal.h"

int32_t g_TotalAssertFails = 0;

namespace {

// The pending site of the printf form.  Each thread keeps its own, so that two
// threads asserting at once never mix their sites.
thread_local const char* s_pCurrentFile = "QFDebug";
thread_local int32_t s_CurrentLine = 0;
thread_local const char* s_pCurrentFunction = "";
thread_local int32_t* s_pIgnoreAlways = nullptr;

std::atomic<tQFDebugReportHook> s_pReportHook{nullptr};

// True when a debugger traces this process.
bool DebuggerAttached() {
  std::FILE* pFile = std::fopen("/proc/self/status", "r");
  if (!pFile) return false;
  char Line[256];
  bool bAttached = false;
  while (std::fgets(Line, sizeof(Line), pFile)) {
    if (std::strncmp(Line, "TracerPid:", 10) == 0) {
      int Pid = 0;
      bAttached = std::sscanf(Line + 10, "%d", &Pid) == 1 && Pid != 0;
      break;
    }
  }
  std::fclose(pFile);
  return bAttached;
}

}  // namespace

int32_t MSDebug_ProcessValue(bool Value) { return Value ? 1 : 0; }

void MSDebug_SetAssertInfo(const char* pFile, int32_t Line, const char* pFunction, int32_t* pIgnoreAlways) {
  s_pCurrentFile = pFile;
  s_CurrentLine = Line;
  s_pCurrentFunction = pFunction;
  s_pIgnoreAlways = pIgnoreAlways;
}

void MSDebug_AssertfFired(const char* pFormat, ...) {
  char Message[1024] = "";
  if (pFormat) {
    va_list Args;
    va_start(Args, pFormat);
    std::vsnprintf(Message, sizeof(Message), pFormat, Args);
    va_end(Args);
  }
  MSDebug_AssertFired(s_pCurrentFile, s_CurrentLine, s_pCurrentFunction, Message, s_pIgnoreAlways, ASSERT_DEFAULT);
}

void MSDebug_AssertFired(const char* pFile, int32_t Line, const char* pFunction, const char* pMessage,
                         int32_t* pIgnoreAlways, tAssertLevel Level) {
  if (tQFDebugReportHook pHook = s_pReportHook.load(std::memory_order_acquire)) {
    pHook(pFile, Line, pFunction, pMessage, pIgnoreAlways, Level);
    return;
  }
  tQFAssertPrefix Prefix;
  QFDebug_SplitAssertPrefix(pMessage, Level, &Prefix);
  char OwnerLine[160];
  if (Prefix.m_Owner[0])
    std::snprintf(OwnerLine, sizeof(OwnerLine), "Owner %s", Prefix.m_Owner);
  else
    std::snprintf(OwnerLine, sizeof(OwnerLine), "Owner");
  char Report[1024];
  std::snprintf(Report, sizeof(Report), "[%s] %s assertion fired at line %i in function %s in file\n%s(%i) :\n\"%s\"\n",
                OwnerLine, QFDebug_GetAssertLevelName(Prefix.m_Level),
                static_cast<int>(Line), pFunction ? pFunction : "", pFile ? pFile : "", static_cast<int>(Line),
                Prefix.m_pText);
  QFDebug_ReportToChannel(Report);
  if (Prefix.m_Level > ASSERT_ERROR) QFDebug_Break();
}

tQFDebugReportHook QFDebug_SetReportHook(tQFDebugReportHook pHook) {
  return s_pReportHook.exchange(pHook, std::memory_order_acq_rel);
}

void QFDebug_SetTTYColour(uint32_t Colour) { (void)Colour; }
void QFDebug_ResetTTYColour() { QFDebug_SetTTYColour(0xFFFFFFFFu); }

void QFDebug_Break() {
  if (DebuggerAttached()) std::raise(SIGTRAP);
}
