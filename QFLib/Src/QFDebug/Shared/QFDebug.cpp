// Debug output: formatted prints through the streams, the warning level and
// its scopes, markup stripping, the level prefixes shared by every report, and
// the module's start-up.
#include "QFDebug/QFDebug.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFDebug/QFDebugStream.h"
#include "QFDebug/Shared/QFDebugInternal.h"
#include "QFSys/QFSys.h"

namespace {

const char* const s_LevelNames[ASSERT_LEVEL_COUNT] = {
    "Reminder", "Warning", "Question", "Condition", "Default", "Safe", "Error", "Important", "Life", "Fatal",
};

// Scopes.  Entry 0 is the global scope; s_CurrentScope indexes the innermost.
// Scopes are opened and closed by one thread at a time, but every thread reads
// the level in force, so the index and the levels are read atomically.
tScope s_ScopeInfo[QFDEBUG_MAX_SCOPES] = {{"GLOBAL", QFWARNING_NORMAL, ""}};
std::atomic<int32_t> s_CurrentScope{0};
std::atomic<tWarningLevel> s_DefaultWarningLevel{QFWARNING_NORMAL};

std::atomic<bool> s_StripHTML{true};

tWarningLevel LevelOf(const tScope& Scope) { return __atomic_load_n(&Scope.m_WarningLevel, __ATOMIC_RELAXED); }

#if !ORBIAN_RELEASE_BUILD
// At the warning level maximum a debug print is shown as a warning, unless a
// report is on screen already.
void ShowWarning(const char* pText) {
  if (g_Asserting.load()) return;
  char Warning[1024];
  const int32_t Depth = QFDebug_GetScopeDepth();
  if (Depth == 0)
    QFDebug_Format(Warning, sizeof(Warning), "WARNING : %s", pText);
  else
    QFDebug_Format(Warning, sizeof(Warning), "WARNING : %s\n(%s Scope)", pText, QFDebug_CurrentScope().m_pName);
  MSDebug_ScreenAssert(Warning, ASSERT_WARNING, false);
}
#endif

}  // namespace

int32_t QFDebug_VFormat(char* pBuffer, int32_t Size, const char* pFormat, va_list Args) {
  if (Size <= 0) return 0;
  pBuffer[0] = 0;
  if (!pFormat) return 0;
  const int Written = std::vsnprintf(pBuffer, static_cast<size_t>(Size), pFormat, Args);
  if (Written < 0) {
    pBuffer[0] = 0;
    return 0;
  }
  return Written < Size ? Written : Size - 1;
}

int32_t QFDebug_Format(char* pBuffer, int32_t Size, const char* pFormat, ...) {
  va_list Args;
  va_start(Args, pFormat);
  const int32_t Length = QFDebug_VFormat(pBuffer, Size, pFormat, Args);
  va_end(Args);
  return Length;
}

std::recursive_mutex& QFDebug_OutputMutex() {
  static std::recursive_mutex s_Mutex;
  return s_Mutex;
}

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

// ---------------------------------------------------------------------------
// Warning levels and scopes
// ---------------------------------------------------------------------------
const tScope& QFDebug_CurrentScope() { return s_ScopeInfo[s_CurrentScope.load(std::memory_order_acquire)]; }

int32_t QFDebug_GetScopeDepth() { return s_CurrentScope.load(std::memory_order_acquire); }

tWarningLevel QFDebug_GetWarningLevel() { return LevelOf(QFDebug_CurrentScope()); }

void QFDebug_SetWarningLevel(tWarningLevel Level) {
  s_DefaultWarningLevel = Level;
  __atomic_store_n(&s_ScopeInfo[s_CurrentScope.load()].m_WarningLevel, Level, __ATOMIC_RELAXED);
}

tWarningLevel QFDebug_ParseWarningLevel(const char* pValue) {
  if (!pValue) return QFWARNING_NORMAL;
  if (strncasecmp(pValue, "off", 3) == 0) return QFWARNING_OFF;
  if (strncasecmp(pValue, "minimum", 7) == 0) return QFWARNING_MINIMUM;
  if (strncasecmp(pValue, "maximum", 7) == 0) return QFWARNING_MAXIMUM;
  return QFWARNING_NORMAL;
}

void QFDebug_StartScope(const char* pName, const char* pOwner) {
#if !ORBIAN_RELEASE_BUILD
  int32_t Scope = s_CurrentScope.load();
  if (Scope >= QFDEBUG_MAX_SCOPES - 1) {
    QFFAIL("Maximum debug scope level exceeded");
  } else {
    ++Scope;
  }
  tScope& Entry = s_ScopeInfo[Scope];
  Entry.m_pName = pName ? pName : "";
  __atomic_store_n(&Entry.m_WarningLevel, s_DefaultWarningLevel.load(), __ATOMIC_RELAXED);
  Entry.m_pOwner = pOwner;
  s_CurrentScope.store(Scope, std::memory_order_release);
#else
  (void)pName;
  (void)pOwner;
#endif
}

void QFDebug_EndScope() {
#if !ORBIAN_RELEASE_BUILD
  const int32_t Scope = s_CurrentScope.load();
  if (Scope == 0) {
    QFFAIL("Unbalanced debug scope closure");
    return;
  }
  s_CurrentScope.store(Scope - 1, std::memory_order_release);
#endif
}

// ---------------------------------------------------------------------------
// Markup
// ---------------------------------------------------------------------------
void MSDebug_StripHTML(char* pText) {
  if (!pText) return;
  char* pOut = pText;
  const char* p = pText;
  bool bInTag = false;
  while (*p) {
    if (bInTag) {
      if (*p == '>') bInTag = false;
      ++p;
    } else if (*p == '<') {
      if (p[1] == '<') {
        *pOut++ = '<';  // "<<" writes one '<'
        p += 2;
      } else {
        bInTag = true;  // a '<' at the end opens a tag that holds nothing
        ++p;
      }
    } else {
      *pOut++ = *p++;
    }
  }
  *pOut = 0;
}

void QFDebug_SetStripHTML(bool bStrip) { s_StripHTML = bStrip; }
bool QFDebug_GetStripHTML() { return s_StripHTML; }

// ---------------------------------------------------------------------------
// Prints
// ---------------------------------------------------------------------------
void QFDebug_VPrintf(tQFDebugStream* pStream, const char* pFormat, va_list Args) {
#if !ORBIAN_RELEASE_BUILD
  if (!pStream || !pFormat || !pStream->Active() || QFDebug_GetWarningLevel() < QFWARNING_NORMAL) return;
  char Buffer[1024];
  QFDebug_VFormat(Buffer, sizeof(Buffer), pFormat, Args);
  if (s_StripHTML) MSDebug_StripHTML(Buffer);
  if (pStream != tQFDebug::GetTTyStream()) {
    pStream->Output(Buffer);
    return;
  }
  {
    // The channel and the log take each print in the same order.  The line
    // for the log is already stripped: stripping it again would eat text
    // after a '<' that stood for "<<".
    std::lock_guard<std::recursive_mutex> Lock(QFDebug_OutputMutex());
    pStream->Output(Buffer);
    tQFDebugStream* pFile = tQFDebug::GetFileStream();
    if (pFile && pFile->Active()) {
      char Line[1024];
      QFDebug_Format(Line, sizeof(Line), "PRINTF: %s", Buffer);
      pFile->Output(Line);
    }
  }
  // Shown outside the lock: the screen may wait for another thread, which
  // must still be able to print.
  if (QFDebug_GetWarningLevel() == QFWARNING_MAXIMUM) ShowWarning(Buffer);
#else
  (void)pStream;
  (void)pFormat;
  (void)Args;
#endif
}

void QFDebug_Printf(tQFDebugStream* pStream, const char* pFormat, ...) {
  va_list Args;
  va_start(Args, pFormat);
  QFDebug_VPrintf(pStream, pFormat, Args);
  va_end(Args);
}

void QFDebug_VPrintf(const char* pFormat, va_list Args) {
#if !ORBIAN_RELEASE_BUILD
  if (!pFormat) return;
  char Buffer[1024];
  QFDebug_VFormat(Buffer, sizeof(Buffer), pFormat, Args);
  QFDebug_Printf(tQFDebug::GetTTyStream(), "%s", Buffer);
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

void QFDebug_Print(const char* pText) { QFDebug_Printf(tQFDebug::GetTTyStream(), "%s", pText ? pText : ""); }

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void QFDebug_Initialise() {
  const char* pWarningLevel = QFSys_GetRegString("warninglevel", "normal");
  const char* pDebugLog = QFSys_GetRegString("debuglog", "none");
  if (!pWarningLevel) pWarningLevel = "normal";
  if (!pDebugLog) pDebugLog = "none";

  QFDebug_ResetStreams();
  static tDebugFileStream s_FileStream;
  static tDebugAssertStream s_AssertStream;
  s_FileStream = tDebugFileStream();
  s_AssertStream = tDebugAssertStream();
  tQFDebug::SetFileStream(&s_FileStream);
  tQFDebug::SetAssertStream(&s_AssertStream);

#if !ORBIAN_RELEASE_BUILD
  const int32_t Collected = QFDebug_GetPreInitAssertCount();
  if (Collected > 0) {
    char Messages[1024];
    std::snprintf(Messages, sizeof(Messages), "%s", QFDebug_GetPreInitMessages());
    const int32_t MaxLevel = QFDebug_GetPreInitMaxLevel();
    MSDebug_ResetReportState();
    QFFAILF("%d^;Asserts were triggered before the assert system had initialised, here are the first few:\n\n%s",
            static_cast<int>(MaxLevel), Messages);
  }

  QFDebug_SetWarningLevel(QFDebug_ParseWarningLevel(pWarningLevel));

  if (strncasecmp(pDebugLog, "none", 4) != 0) {
    if (QFDebug_IsValidLogName(pDebugLog))
      s_FileStream.Open(pDebugLog);
    else
      MSDebug_Printf("Debug log not opened: \"debuglog\" must be a bare file name, not \"%.127s\"\n", pDebugLog);
  }

  MSDebug_Initialise();
  // Reports raised off the graphics thread are shown from the frame swap (one
  // registration, however often the module starts).
  g_QFCB_FrameSwap.RemoveFn(MSDebug_MainThreadAssertionFn, nullptr);
  g_QFCB_FrameSwap.AddFn(MSDebug_MainThreadAssertionFn, nullptr);
  MSDebug_ResetScreenState();
#endif
}

void QFDebug_ResetState() {
#if !ORBIAN_RELEASE_BUILD
  g_QFCB_FrameSwap.RemoveFn(MSDebug_MainThreadAssertionFn, nullptr);
#endif
  MSDebug_ResetScreenState();
  MSDebug_ResetReportState();
  QFDebug_ResetStreams();
  s_CurrentScope = 0;
  s_DefaultWarningLevel = QFWARNING_NORMAL;
  __atomic_store_n(&s_ScopeInfo[0].m_WarningLevel, QFWARNING_NORMAL, __ATOMIC_RELAXED);
  s_StripHTML = true;
}
