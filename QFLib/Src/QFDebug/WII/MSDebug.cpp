// Assertion reports, the debug channel and the debugger break on this console.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>

#include "MenuLib/MLGlobals.h"
#include "Platform/DVD.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFDebug/QFDebugStream.h"
#include "QFDebug/Shared/QFDebugInternal.h"
#include "QFSys/QFSys.h"
#include "QFThread/QFThread.h"

// Turns a fired assertion into a report and delivers it. A site arrives at MSDebug_AssertFired
// directly, or through MSDebug_SetAssertInfo followed by MSDebug_AssertfFired on the same thread;
// an installed report hook then takes it over, otherwise MSDebug_AssertFired_Main settles level,
// owner and role. That method collects the report while no assertion stream is active, and
// otherwise prints, logs and possibly shows it. The output mutex guards writes to the collected
// reports, and g_Asserting lets one report through at a time. The channel, log file and debugger
// helpers used on the way are here too.
int32_t g_TotalAssertFails = 0;
std::atomic<bool> g_Asserting{false};

namespace {

// The pending site of the printf form.  Each thread keeps its own, so that two
// threads asserting at once never mix their sites.
thread_local const char* s_pCurrentFile = "QFDebug";
thread_local int32_t s_CurrentLine = 0;
thread_local const char* s_pCurrentFunction = "";
thread_local int32_t* s_pIgnoreAlways = nullptr;

std::atomic<tQFDebugReportHook> s_pReportHook{nullptr};
std::atomic<tQFDebugPrintHook> s_pPrintHook{nullptr};

// Reports raised before the assertion system is up (guarded by the output
// mutex): as many whole reports as fit, one per line.
char g_FirstAssertMessages[1024] = "";
// Counts each collected report, including those whose text no longer fitted the buffer.
int32_t g_PreInitAsserts = 0;
tAssertLevel g_PreInitMaxLevel = ASSERT_REMINDER;

// Colours of the assertion screen: box and text, RGBA.  Fatal has none of its
// own and takes Life's, which says "halted" just as well.
const uint32_t s_BGCol[ASSERT_LEVEL_COUNT] = {0xB0FFB0FF, 0xB0FFFFFF, 0xB000FFFF, 0xDD80FFFF, 0x602557FF,
                                              0xFFFF8FFF, 0xFFFF00FF, 0xFFB000FF, 0xD23232FF, 0xD23232FF};
// Indexed by level like s_BGCol. The entry at index 4 is white because its box, 0x602557FF, is
// dark.
const uint32_t s_FGCol[ASSERT_LEVEL_COUNT] = {0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0xFFFFFFFF,
                                              0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF};

// Owner tags are compared over at most this many characters.
constexpr int32_t MAX_OWNER = 127;

#if !ORBIAN_RELEASE_BUILD
// Copies at most MAX_OWNER characters of an owner list.
void CopyOwner(char (&Owner)[MAX_OWNER + 1], const char* pText) {
  // A null list gives an empty owner, and a longer one is cut at 127 characters, which leaves room
  // for the terminator.
  size_t Length = pText ? strnlen(pText, MAX_OWNER) : 0;
  if (Length) std::memcpy(Owner, pText, Length);
  Owner[Length] = 0;
}

// Collects a report raised before the assertion system is up, to be shown
// as one once it is.  It is printed at once too: a run held before that
// (on the disc-error screen of a damaged disc) still says what went wrong.
void Collect(const char* pReport, tAssertLevel Level) {
  // Held over both the print and the bookkeeping, so the text, count and highest level of reports
  // from several threads stay in step.
  std::lock_guard<std::recursive_mutex> Lock(QFDebug_OutputMutex());
  MSDebug_WriteChannel(pReport);
  const size_t Have = std::strlen(g_FirstAssertMessages);
  const size_t Adding = std::strlen(pReport);
  // Leaves room for the newline and the terminator. With 900 characters held, a report of 121
  // fits, its newline at index 1021 and the zero at 1022; one of 122 is left out whole. A shorter
  // report that comes later may still fit.
  if (Have + Adding < sizeof(g_FirstAssertMessages) - 2) {
    std::memcpy(g_FirstAssertMessages + Have, pReport, Adding);
    g_FirstAssertMessages[Have + Adding] = '\n';
    g_FirstAssertMessages[Have + Adding + 1] = 0;
  }
  // Level and count are updated even when the text was left out, so they cover more than the
  // buffer shows.
  if (Level > g_PreInitMaxLevel) g_PreInitMaxLevel = Level;
  ++g_PreInitAsserts;
}

// A report at ASSERT_LIFE or ASSERT_FATAL does not return.
[[noreturn]] void Halt(tAssertLevel Level) {
  // Under a debugger the break repeats, so continuing from it stops here again instead of running
  // on past a halted assertion.
  if (QFDebug_IsDebuggerAttached())
    for (;;) QFDebug_Break();
  MSDebug_Printf("Halted by a %s assertion\n", QFDebug_GetAssertLevelName(Level));
  std::abort();
}
#endif

}  // namespace

// ---------------------------------------------------------------------------
// The debug channel
// ---------------------------------------------------------------------------
void MSDebug_WriteChannel(const char* pText) {
  // A hook replaces stderr altogether. No lock is taken here: tDebugTTyStream::Output, Collect and
  // MSDebug_Printf hold the output mutex around this call.
  if (tQFDebugPrintHook pHook = s_pPrintHook.load(std::memory_order_acquire)) {
    pHook(pText);
    return;
  }
  std::fputs(pText, stderr);
  std::fflush(stderr);
}

void MSDebug_Printf(const char* pFormat, ...) {
  char Buffer[1024];
  va_list Args;
  va_start(Args, pFormat);
  // Formatting is done in a local buffer before the lock is taken, so other threads wait only for
  // the write itself.
  QFDebug_VFormat(Buffer, sizeof(Buffer), pFormat, Args);
  va_end(Args);
  std::lock_guard<std::recursive_mutex> Lock(QFDebug_OutputMutex());
  MSDebug_WriteChannel(Buffer);
}

// Returns the hook that was installed before, so a caller can put it back. Null brings stderr
// output back.
tQFDebugPrintHook QFDebug_SetPrintHook(tQFDebugPrintHook pHook) {
  return s_pPrintHook.exchange(pHook, std::memory_order_acq_rel);
}

void MSDebug_AppendStringToFile(const char* pFilename, const char* pText) {
  if (!pFilename || !pText) return;
  // Appends when the file can be opened that way and creates it otherwise. The file is opened and
  // closed for each text, so what was logged earlier is not lost in a stdio buffer when Halt
  // aborts. A failure is silent.
  std::FILE* pFile = HostDVDAppendFile(pFilename);
  if (!pFile) pFile = HostDVDCreateFile(pFilename);
  if (!pFile) return;
  std::fputs(pText, pFile);
  std::fclose(pFile);
}

void QFDebug_SetTTYColour(uint32_t Colour) { (void)Colour; }
void QFDebug_ResetTTYColour() { QFDebug_SetTTYColour(0xFFFFFFFFu); }

// Reads the Linux process status, where TracerPid holds the id of the tracing process and 0 means
// none. If the file cannot be opened, the answer is that no debugger is attached.
bool QFDebug_IsDebuggerAttached() {
  std::FILE* pFile = std::fopen("/proc/self/status", "r");
  if (!pFile) return false;
  char Line[256];
  bool bAttached = false;
  while (std::fgets(Line, sizeof(Line), pFile)) {
    if (std::strncmp(Line, "TracerPid:", 10) == 0) {
      int Pid = 0;
      // Skips the 10 characters of the "TracerPid:" label; sscanf passes over the blanks before
      // the number.
      bAttached = std::sscanf(Line + 10, "%d", &Pid) == 1 && Pid != 0;
      break;
    }
  }
  std::fclose(pFile);
  return bAttached;
}

void QFDebug_Break() {
  // Without a debugger SIGTRAP would by default end the program, so the signal is raised only when
  // one is attached.
  if (QFDebug_IsDebuggerAttached()) std::raise(SIGTRAP);
}

void MSDebug_Initialise() {}

// ---------------------------------------------------------------------------
// Assertions
// ---------------------------------------------------------------------------
int32_t MSDebug_ProcessValue(bool Value) { return Value ? 1 : 0; }

// Keeps the pointers, not copies: the strings and the flag must stay valid until
// MSDebug_AssertfFired on this thread has used them.
void MSDebug_SetAssertInfo(const char* pFile, int32_t Line, const char* pFunction, int32_t* pIgnoreAlways) {
  s_pCurrentFile = pFile;
  s_CurrentLine = Line;
  s_pCurrentFunction = pFunction;
  s_pIgnoreAlways = pIgnoreAlways;
}

void MSDebug_AssertfFired(const char* pFormat, ...) {
  char Message[1024];
  va_list Args;
  va_start(Args, pFormat);
  QFDebug_VFormat(Message, sizeof(Message), pFormat, Args);
  va_end(Args);
  // ASSERT_DEFAULT is only the starting level; a prefix in the message can still change it in
  // MSDebug_AssertFired_Main.
  MSDebug_AssertFired(s_pCurrentFile, s_CurrentLine, s_pCurrentFunction, Message, s_pIgnoreAlways, ASSERT_DEFAULT);
}

void MSDebug_AssertFired(const char* pFile, int32_t Line, const char* pFunction, const char* pMessage,
                         int32_t* pIgnoreAlways, tAssertLevel Level) {
  // The hook takes the place of all default handling, halting included, so with one installed even
  // a fatal report returns if the hook does.
  if (tQFDebugReportHook pHook = s_pReportHook.load(std::memory_order_acquire)) {
    pHook(pFile, Line, pFunction, pMessage, pIgnoreAlways, Level);
    return;
  }
  MSDebug_AssertFired_Main(pFile, Line, pFunction, pMessage, pIgnoreAlways, Level);
}

tQFDebugReportHook QFDebug_SetReportHook(tQFDebugReportHook pHook) {
  return s_pReportHook.exchange(pHook, std::memory_order_acq_rel);
}

// Looks for the user tag in a comma-separated owner list, ignoring case. An entry matches when it
// begins with the tag: for "al" and "bob,ALICE" the first entry fails at 'b', Start moves to 4,
// and "AL" matches. Blanks after a comma are not skipped. An empty tag would match at once, so
// callers test for it first.
bool MSDebug_OwnedByMe(const char* pOwnerList, const char* pUser) {
  if (!pOwnerList || !pUser) return false;
  int32_t Start = 0;
  for (;;) {
    // The entry at Start matches when the list's text there begins with the
    // user tag; a mismatch at the list's terminator ends the comparison.
    int32_t i = 0;
    while (pUser[i] && i < MAX_OWNER && Start + i < MAX_OWNER &&
           std::tolower(static_cast<unsigned char>(pUser[i])) ==
               std::tolower(static_cast<unsigned char>(pOwnerList[Start + i])))
      ++i;
    if (!pUser[i] || i == MAX_OWNER) return true;
    while (Start < MAX_OWNER && pOwnerList[Start] && pOwnerList[Start] != ',') ++Start;
    // Gives up at the end of the list, or when the next entry would begin at or beyond the
    // compared length.
    if (Start >= MAX_OWNER - 1 || pOwnerList[Start] != ',') return false;
    ++Start;
  }
}

uint32_t QFDebug_GetAssertBoxColour(int32_t Level) {
  // A level outside the table takes the colour of ASSERT_DEFAULT instead of reading past the
  // array.
  return s_BGCol[Level < 0 || Level >= ASSERT_LEVEL_COUNT ? ASSERT_DEFAULT : Level];
}
uint32_t QFDebug_GetAssertTextColour(int32_t Level) {
  return s_FGCol[Level < 0 || Level >= ASSERT_LEVEL_COUNT ? ASSERT_DEFAULT : Level];
}

int32_t QFDebug_GetPreInitAssertCount() {
  std::lock_guard<std::recursive_mutex> Lock(QFDebug_OutputMutex());
  return g_PreInitAsserts;
}
tAssertLevel QFDebug_GetPreInitMaxLevel() {
  std::lock_guard<std::recursive_mutex> Lock(QFDebug_OutputMutex());
  return g_PreInitMaxLevel;
}
// Hands out the live buffer, not a copy: Collect appends to it and MSDebug_ResetReportState
// empties it.
const char* QFDebug_GetPreInitMessages() { return g_FirstAssertMessages; }

// Forgets the collected reports and ends any report in progress. The report and print hooks stay
// installed.
void MSDebug_ResetReportState() {
  std::lock_guard<std::recursive_mutex> Lock(QFDebug_OutputMutex());
  g_FirstAssertMessages[0] = 0;
  g_PreInitAsserts = 0;
  g_PreInitMaxLevel = ASSERT_REMINDER;
  g_Asserting = false;
}

void MSDebug_AssertFired_Main(const char* pFile, int32_t Line, const char* pFunction, const char* pMessage,
                              int32_t* pIgnoreAlways, tAssertLevel Level) {
#if !ORBIAN_RELEASE_BUILD
  // Done ahead of the early returns, so a report that is dropped clears it as well.
  __atomic_store_n(&g_BreakOnReady, 0, __ATOMIC_RELAXED);
  const tWarningLevel WarningLevel = QFDebug_GetWarningLevel();
  const char* pUser = QFSys_GetRegString("User", "");
  if (!pUser) pUser = "";
  // Only an early way out: several threads can pass this load together, and the exchange further
  // down picks the one that goes on.
  if (g_Asserting.load() || WarningLevel == QFWARNING_OFF) return;
  if (!pFile) pFile = "";
  if (!pFunction) pFunction = "";

  tQFAssertPrefix Prefix;
  QFDebug_SplitAssertPrefix(pMessage, Level, &Prefix);
  Level = Prefix.m_Level;
  // The level read from the prefix is checked again because it later becomes a single character of
  // the screen text.
  if (Level < ASSERT_REMINDER || Level > ASSERT_FATAL) Level = ASSERT_DEFAULT;

  // Owner line, role and visibility.
  const tScope& Scope = QFDebug_CurrentScope();
  const int32_t ScopeDepth = QFDebug_GetScopeDepth();
  char Owner[MAX_OWNER + 1];
  CopyOwner(Owner, Prefix.m_Owner);
  char OwnerLine[512];
  const char* pRole = "Owner";
  // Governs the screen only; the channel and the log receive the report either way.
  bool bShow = true;
  bool bMine = false;
  if (Owner[0]) {
    QFDebug_Format(OwnerLine, sizeof(OwnerLine), "Owner %s", Owner);
  } else if (Scope.m_pOwner && Scope.m_pOwner[0]) {
    // The owner comes from the scope; the parentheses say so.
    QFDebug_Format(OwnerLine, sizeof(OwnerLine), "Owner %s (%s)", Scope.m_pOwner, "scope");
    // From here Owner also stands for the scope's owner, so the comparison with the user below
    // covers both sources.
    CopyOwner(Owner, Scope.m_pOwner);
  } else {
    QFDebug_Format(OwnerLine, sizeof(OwnerLine), "Owner");
  }
  // An asset report is not compared with the user: it is not hidden from anybody, and it breaks
  // only above ASSERT_ERROR.
  if (Prefix.m_bAsset) {
    if (Owner[0])
      QFDebug_Format(OwnerLine, sizeof(OwnerLine), "Asset %s", Owner);
    else
      QFDebug_Format(OwnerLine, sizeof(OwnerLine), "Asset");
    pRole = "Asset";
  } else if (Prefix.m_bCaller) {
    if (Scope.m_pOwner) {
      // Must be formatted before the next line overwrites Owner, since the text names both the
      // caller and the original owner.
      QFDebug_Format(OwnerLine, sizeof(OwnerLine), "Caller %s (Owner %s)", Scope.m_pOwner, Owner);
      CopyOwner(Owner, Scope.m_pOwner);
    } else {
      QFDebug_Format(OwnerLine, sizeof(OwnerLine), "Caller unknown (Owner %s)", Owner);
    }
    pRole = "Caller";
    if (pUser[0] && Scope.m_pOwner && Scope.m_pOwner[0]) {
      if (MSDebug_OwnedByMe(Scope.m_pOwner, pUser)) {
        pRole = "You";
        bMine = true;
      } else if (Level < ASSERT_ERROR) {
        // The caller is somebody else, so a report below ASSERT_ERROR stays off this user's
        // screen. From ASSERT_ERROR upwards it is shown to everyone.
        bShow = false;
      }
    }
  } else if (pUser[0]) {
    // Reached only with a user tag set; without one nothing is filtered. For user "ann" and owner
    // "bob", a report below ASSERT_ERROR is hidden and a higher one is shown with the role
    // "Owner". A report without an owner is not hidden.
    if (MSDebug_OwnedByMe(Owner, pUser)) {
      pRole = "You";
      bMine = true;
    } else if (Owner[0] && Level < ASSERT_ERROR) {
      bShow = false;
    }
  }

  char ThreadLine[160];
  QFDebug_Format(ThreadLine, sizeof(ThreadLine), "Thread: %s\n", tQFThread::GetThreadName());
  const char* pLevelName = QFDebug_GetAssertLevelName(Level);
  const char* pText = Prefix.m_pText;
  char Report[1024];
  if (ScopeDepth == 0)
    QFDebug_Format(Report, sizeof(Report), "%s[%s] %s assertion fired at line %i in function %s in file\n%s(%i) :\n\"%s\"\n",
                   ThreadLine, OwnerLine, pLevelName, static_cast<int>(Line), pFunction, pFile,
                   static_cast<int>(Line), pText);
  else
    QFDebug_Format(Report, sizeof(Report),
                   "%s[%s] %s fired at line %i in function %s in file\n%s(%i) :\n\"%s\"\n(%s (%s) Scope)\n", ThreadLine,
                   OwnerLine, pLevelName, static_cast<int>(Line), pFunction, pFile, static_cast<int>(Line), pText,
                   Scope.m_pName, Scope.m_pOwner ? Scope.m_pOwner : "");

  tQFDebugStream* pAssertStream = tQFDebug::GetAssertStream();
  // This return comes before g_Asserting is taken, so there is nothing to release. It also comes
  // before the halt, so an early fatal report is only collected.
  if (!pAssertStream || !pAssertStream->Active()) {
    Collect(Report, Level);
    return;
  }

  // Several threads may report at once: the first one shows its report and
  // the others are dropped, as is a report raised while one is shown.
  if (g_Asserting.exchange(true)) return;
  QFDebug_SetTTYColour(0xFF0000FF);
  tQFDebug::GetTTyStream()->Output(Report);
  QFDebug_SetTTYColour(0xFFFFFFFF);
  // Passed as an argument, not as the format, because the message may itself contain '%'
  // characters.
  QFDebug_Printf(tQFDebug::GetFileStream(), "%s", Report);

  char ScreenText[1024];
  const char LevelDigit = static_cast<char>('0' + Level);
  if (ScopeDepth == 0)
    QFDebug_Format(ScreenText, sizeof(ScreenText),
                   "{//Vantrel/DebugAsset/%c}{//Vantrel/DebugAsset/%s}\n%s\n%s%s assertion fired at line %i in function "
                   "%s in file\n%s(%i) :\n\"%s\"\n",
                   LevelDigit, pRole, OwnerLine, ThreadLine, pLevelName, static_cast<int>(Line), pFunction, pFile,
                   static_cast<int>(Line), pText);
  else
    QFDebug_Format(ScreenText, sizeof(ScreenText),
                   "{//Vantrel/DebugAsset/%c}{//Vantrel/DebugAsset/%s}\n%s\n%s%s fired at line %i in function %s in "
                   "file\n%s(%i) :\n\"%s\"\n(%s (%s) Scope)\n",
                   LevelDigit, pRole, OwnerLine, ThreadLine, pLevelName, static_cast<int>(Line), pFunction, pFile,
                   static_cast<int>(Line), pText, Scope.m_pName, Scope.m_pOwner ? Scope.m_pOwner : "");

  // Your own assertions break from a lower level than those of others. The flag is used only by
  // the screen call, so a report that is not sent there does not break.
  const bool bBreak = (bMine && Level > ASSERT_WARNING) || Level > ASSERT_ERROR;
  if ((WarningLevel == QFWARNING_NORMAL || WarningLevel == QFWARNING_MAXIMUM) && bShow) {
    // The screen is called first, so a site without a flag is still shown but cannot be silenced.
    // The store is atomic because other threads may be passing the same site.
    if (MSDebug_ScreenAssert(ScreenText, Level, bBreak) && pIgnoreAlways)
      __atomic_store_n(pIgnoreAlways, 1, __ATOMIC_RELAXED);
  }
  // Somebody else's assertion below ASSERT_ERROR is printed and logged once,
  // and never again from that site.
  if (!bShow && pIgnoreAlways) __atomic_store_n(pIgnoreAlways, 1, __ATOMIC_RELAXED);

  // Runs while g_Asserting is still set, so an assertion raised by a callback is dropped at the
  // top of this method. It also precedes the halt, so the callbacks run for fatal reports too.
  g_QFCB_AssertClose.CallFns(nullptr);
  if (Level >= ASSERT_LIFE) Halt(Level);
  // Only the thread that won the exchange gets here, and no return lies between the two, so the
  // next report can pass unless this one halted.
  g_Asserting = false;
#else
  (void)pFile;
  (void)Line;
  (void)pFunction;
  (void)pMessage;
  (void)pIgnoreAlways;
  (void)Level;
#endif
}
