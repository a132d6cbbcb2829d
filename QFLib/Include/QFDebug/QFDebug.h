// Debug output and assertions.
//
// Usage
// -----
//   #include "QFDebug/QFDebug.h"
//
//   QFASSERT(pBlock != nullptr, "pBlock");                  // level from the text, default 4
//   QFASSERT(Count < 64, "7^;Budget stack overflow");       // "7" + owner prefix: level 7
//   QFASSERTL(pPrev->m_pNext == this, ASSERT_CONDITION, "pPrev->m_pNext == this");
//   QFASSERTF(Bytes >= 0, "Invalid size %d", Bytes);        // printf form (format checked)
//   QFFAIL("Stop on claim");                                // always fails
//   QFFAILF("1;Memory budget exceeded (%s by %dKB)", pName, KB);
//   QFDebug_Printf("Heap %d: %d bytes free\n", Heap, Free);
//   QFDebug_StartScope("Screens/options.xml", "menulib");   // what the program is doing, and whose it is
//   ...
//   QFDebug_EndScope();
//
// A failing site counts in g_TotalAssertFails and, unless that site has been
// silenced, is reported; the code after it always goes on (return 0, false or
// null after a failed check as a rule), except at ASSERT_LIFE and ASSERT_FATAL,
// where the program halts once the report is out.  A message may start with a
// level prefix: a digit, an optional '^' (the caller is at fault), an optional
// '@' (an asset is at fault) and owner tags up to ';'.  The digit sets the
// level when the site reports at ASSERT_DEFAULT (QFASSERT, QFASSERTF, QFFAIL);
// with an explicit other level the level stands and the message keeps its
// prefix.
//
// The message of QFASSERT/QFASSERTL/QFFAIL is never used as a format, so it may
// hold '%' and names read from data.  Pass outside text to the F forms only as
// an argument ("%s").
//
// The report
// ----------
// Until QFDebug_Initialise runs, reports are collected (the first 1,021
// characters of them) and reported as one when it runs.  Afterwards a report
// is filtered by the warning level (off: nothing at all) and by its owner: the
// registry key "User" holds the user's own owner tags, and an assertion below
// ASSERT_ERROR owned by somebody else is printed and logged once and its site
// silenced, without being shown.  Everything else is printed on the debug
// channel, written to the debug log and, at the warning levels normal and
// maximum, shown full screen until a player dismisses it (see
// "QFDebug/QFDebugScreen.h"; a player may silence the site from there).
//
// In the release build (ORBIAN_RELEASE_BUILD=1) every site compiles to nothing:
// the condition is not evaluated, so it must have no side effect.  Debug
// prints, scopes, the screen and the debug log do nothing there.
//
// When a report hook is installed (tests install a recording hook, see
// "Support/AssertRecorder.h" of the tests) it receives every report in place
// of all of the above; the print hook likewise receives what would go to the
// debug channel.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

#ifndef ORBIAN_RELEASE_BUILD
#define ORBIAN_RELEASE_BUILD 0
#endif

#if defined(__GNUC__) || defined(__clang__)
#define QFDEBUG_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define QFDEBUG_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

// Assertion levels: the digit of a message's prefix.
enum tAssertLevel : int32_t {
  ASSERT_REMINDER = 0,
  ASSERT_WARNING = 1,
  ASSERT_QUESTION = 2,
  ASSERT_CONDITION = 3,
  ASSERT_DEFAULT = 4,
  ASSERT_SAFE = 5,
  ASSERT_ERROR = 6,
  ASSERT_IMPORTANT = 7,
  ASSERT_LIFE = 8,
  ASSERT_FATAL = 9,
};
constexpr int32_t ASSERT_LEVEL_COUNT = 10;

// The shown name of a level ("Reminder" ... "Fatal"); "Default" out of range.
const char* QFDebug_GetAssertLevelName(int32_t level);

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
// Reads the registry keys "warninglevel" and "debuglog", creates the file and
// assertion streams, reports the assertions collected so far, sets the
// warning level, opens the debug log and joins the assertion display to
// g_QFCB_FrameSwap.  Called once, after the registry has been read.  The
// release build only reads the keys and creates the streams.
void QFDebug_Initialise();
// The console half's start-up; nothing to do on this console.
void MSDebug_Initialise();
// Returns the module to its state before QFDebug_Initialise: no streams, no
// scopes, nothing collected, warning level normal, no display joined, no
// report showing.  For tests.
void QFDebug_ResetState();

// ---------------------------------------------------------------------------
// Warning levels and scopes
// ---------------------------------------------------------------------------
enum tWarningLevel : int32_t {
  QFWARNING_OFF = 0,      // nothing is printed or shown
  QFWARNING_MINIMUM = 1,  // assertions printed, not shown; debug prints suppressed
  QFWARNING_NORMAL = 2,
  QFWARNING_MAXIMUM = 3,  // debug prints are shown full screen as warnings too
};
// The level in force: that of the innermost scope.
tWarningLevel QFDebug_GetWarningLevel();
// Sets the default level (that of scopes opened from now on) and the
// innermost scope's.
void QFDebug_SetWarningLevel(tWarningLevel Level);
// The level that a "warninglevel" value selects by its first letters, in any
// case: "off", "minimum", "maximum", anything else normal.
tWarningLevel QFDebug_ParseWarningLevel(const char* pValue);

// Scopes name what the program is doing and whose code it is (owner tags as
// in a level prefix).  Reports inside a scope name it, and a report without
// an owner takes the scope's.  Names and owners are kept by pointer: they must
// outlive the scope.  Up to 63 scopes nest (entry 0 is "GLOBAL"); opening
// more reports "Maximum debug scope level exceeded" and replaces the
// innermost.  Meant for one thread at a time.
constexpr int32_t QFDEBUG_MAX_SCOPES = 64;
void QFDebug_StartScope(const char* pName, const char* pOwner);
void QFDebug_EndScope();
// Open scopes (0 = none).
int32_t QFDebug_GetScopeDepth();

// ---------------------------------------------------------------------------
// Debug output
// ---------------------------------------------------------------------------
class tQFDebugStream;

// Formats (at most 1,023 characters, longer text is cut) and prints on the
// debug channel (the TTY stream), with markup stripped; the same line goes to
// the debug log as "PRINTF: ...", and at the warning level maximum it is shown
// full screen as "WARNING : ...".  Nothing happens below the warning level
// normal.  Output of different threads never interleaves.  The release build
// prints nothing.
void QFDebug_Printf(const char* pFormat, ...) QFDEBUG_PRINTF_FORMAT(1, 2);
void QFDebug_VPrintf(const char* pFormat, va_list Args) QFDEBUG_PRINTF_FORMAT(1, 0);
// Prints the text as it stands (as an argument of "%s").
void QFDebug_Print(const char* pText);
// The core output: formats for one stream.  Nothing happens when the stream is
// null or not active or the warning level is below normal.
void QFDebug_Printf(tQFDebugStream* pStream, const char* pFormat, ...) QFDEBUG_PRINTF_FORMAT(2, 3);
void QFDebug_VPrintf(tQFDebugStream* pStream, const char* pFormat, va_list Args) QFDEBUG_PRINTF_FORMAT(2, 0);
// Text colour of the debug channel (RGBA); no effect on this console.
void QFDebug_SetTTYColour(uint32_t Colour);
void QFDebug_ResetTTYColour();
// Asks an attached debugger to halt; without one it does nothing, so the
// program goes on.
void QFDebug_Break();
// True when a debugger traces this process.
bool QFDebug_IsDebuggerAttached();

// Removes markup in place: "<...>" goes, "<<" leaves one '<', a '<' at the end
// goes.  Debug output strips unless told otherwise (QFDebug_SetStripHTML).
void MSDebug_StripHTML(char* pText);
void QFDebug_SetStripHTML(bool bStrip);
bool QFDebug_GetStripHTML();

// The console's report function: writes the text (at most 1,023 characters)
// on the debug channel, which is standard error here, or hands it to the
// print hook.  No filter applies.
void MSDebug_Printf(const char* pFormat, ...) QFDEBUG_PRINTF_FORMAT(1, 2);
// The print hook: when set, it receives every text written on the debug
// channel in place of the channel.  Returns the hook it replaces.
typedef void (*tQFDebugPrintHook)(const char* pText);
tQFDebugPrintHook QFDebug_SetPrintHook(tQFDebugPrintHook pHook);

// Appends the text to a file of the write folder (a bare name or a path below
// it), creating the file when needed; nothing happens when it cannot be
// opened.  The file is opened and closed for each call.
void MSDebug_AppendStringToFile(const char* pFilename, const char* pText);

// ---------------------------------------------------------------------------
// Assertions
// ---------------------------------------------------------------------------
// Failed conditions, silenced sites included.
extern int32_t g_TotalAssertFails;
// Set while a report is being printed and shown; a report raised meanwhile
// (on any thread) is dropped.
extern std::atomic<bool> g_Asserting;

// 1 when the value is true (nonzero), else 0.
int32_t MSDebug_ProcessValue(bool Value);
// Stores the site for the next MSDebug_AssertfFired of the calling thread.
void MSDebug_SetAssertInfo(const char* pFile, int32_t Line, const char* pFunction, int32_t* pIgnoreAlways);
// Formats the message (1,024 characters) and reports it at ASSERT_DEFAULT with
// the site stored by MSDebug_SetAssertInfo.
void MSDebug_AssertfFired(const char* pFormat, ...) QFDEBUG_PRINTF_FORMAT(1, 2);
// Reports one failed assertion: to the report hook when one is set, else
// through MSDebug_AssertFired_Main.  Setting *pIgnoreAlways silences the site.
void MSDebug_AssertFired(const char* pFile, int32_t Line, const char* pFunction, const char* pMessage,
                         int32_t* pIgnoreAlways, tAssertLevel Level);
// The report itself (see the top of this file).  pIgnoreAlways may be null.
// Does not return at ASSERT_LIFE and ASSERT_FATAL once the assertion system
// is up: with a debugger attached it breaks again each time it is resumed,
// without one the process ends abnormally.
void MSDebug_AssertFired_Main(const char* pFile, int32_t Line, const char* pFunction, const char* pMessage,
                              int32_t* pIgnoreAlways, tAssertLevel Level);
// True when, starting at some entry of the comma-separated owner list, the
// list's text begins with the user tag (letters without regard to case).
// Each text is read up to its terminator and at most 127 characters.
bool MSDebug_OwnedByMe(const char* pOwnerList, const char* pUser);

// Colours (RGBA) of the assertion screen for a level: the box and its text.
// ASSERT_FATAL takes the colours of ASSERT_LIFE; out of range, ASSERT_DEFAULT.
uint32_t QFDebug_GetAssertBoxColour(int32_t Level);
uint32_t QFDebug_GetAssertTextColour(int32_t Level);

// Assertions raised before QFDebug_Initialise and not yet reported: their
// number, the highest level among them and their reports (one per line, as
// many whole reports as fit in 1,021 characters).
int32_t QFDebug_GetPreInitAssertCount();
tAssertLevel QFDebug_GetPreInitMaxLevel();
const char* QFDebug_GetPreInitMessages();

// The report hook: when set, it receives every report in place of the
// built-in one, with the site's own arguments (message with its prefix, level
// as passed).  Returns the hook it replaces.
typedef void (*tQFDebugReportHook)(const char* pFile, int32_t Line, const char* pFunction, const char* pMessage,
                                   int32_t* pIgnoreAlways, tAssertLevel Level);
tQFDebugReportHook QFDebug_SetReportHook(tQFDebugReportHook pHook);

// Splits a message's level prefix: the level the report takes (the digit when
// Level is ASSERT_DEFAULT and the prefix ends with ';', else Level) and where
// the message text starts after the prefix (the whole text otherwise).
struct tQFAssertPrefix {
  tAssertLevel m_Level;
  const char* m_pText;  // the message without a valid prefix
  bool m_bCaller;       // '^'
  bool m_bAsset;        // '@'
  char m_Owner[128];    // owner tags (at most 127 characters)
};
void QFDebug_SplitAssertPrefix(const char* pMessage, tAssertLevel Level, tQFAssertPrefix* pResult);

// ---------------------------------------------------------------------------
// Site helpers used by the macros
// ---------------------------------------------------------------------------
// The bare file name of a path, at compile time.
constexpr const char* QFDebug_BaseName(const char* pPath) {
  const char* pName = pPath;
  for (const char* p = pPath; *p; ++p)
    if (*p == '/' || *p == '\\') pName = p + 1;
  return pName;
}
// Counts one failure and answers whether the site is silenced.  Sites may fail
// on several threads at once, so the count and the flag are atomic.
inline bool MSDebug_SiteFailed(const int32_t* pIgnoreAlways) {
  __atomic_fetch_add(&g_TotalAssertFails, 1, __ATOMIC_RELAXED);
  return __atomic_load_n(pIgnoreAlways, __ATOMIC_RELAXED) != 0;
}

#define QFDEBUG_SITE_FILE_ QFDebug_BaseName(__FILE__)

#if !ORBIAN_RELEASE_BUILD

#define QFASSERTL(Cond, Level, Message)                                                                 \
  do {                                                                                                  \
    static int32_t s_QFIgnoreAlways = 0;                                                                \
    if (!MSDebug_ProcessValue(static_cast<bool>(Cond)) && !MSDebug_SiteFailed(&s_QFIgnoreAlways)) {     \
      static constexpr const char* s_pQFFile = QFDEBUG_SITE_FILE_;                                      \
      MSDebug_AssertFired(s_pQFFile, __LINE__, __func__, (Message), &s_QFIgnoreAlways, (Level));        \
    }                                                                                                   \
  } while (0)

#define QFASSERTF(Cond, Format, ...)                                                                    \
  do {                                                                                                  \
    static int32_t s_QFIgnoreAlways = 0;                                                                \
    if (!MSDebug_ProcessValue(static_cast<bool>(Cond)) && !MSDebug_SiteFailed(&s_QFIgnoreAlways)) {     \
      static constexpr const char* s_pQFFile = QFDEBUG_SITE_FILE_;                                      \
      MSDebug_SetAssertInfo(s_pQFFile, __LINE__, __func__, &s_QFIgnoreAlways);                          \
      MSDebug_AssertfFired(Format __VA_OPT__(, ) __VA_ARGS__);                                          \
    }                                                                                                   \
  } while (0)

#else  // release: sites are compiled out; the operands stay type-checked but unevaluated.

#define QFASSERTL(Cond, Level, Message) \
  do {                                  \
    if (false) {                        \
      (void)(Cond);                     \
      (void)(Level);                    \
      (void)(Message);                  \
    }                                   \
  } while (0)

#define QFASSERTF(Cond, Format, ...)                                  \
  do {                                                                \
    if (false) {                                                      \
      (void)(Cond);                                                   \
      QFDebug_FormatCheck_(Format __VA_OPT__(, ) __VA_ARGS__);        \
    }                                                                 \
  } while (0)

#endif

// Never called: lets the release form of QFASSERTF keep its arguments used and
// format-checked.
inline void QFDebug_FormatCheck_(const char*, ...) QFDEBUG_PRINTF_FORMAT(1, 2);
inline void QFDebug_FormatCheck_(const char*, ...) {}

#define QFASSERT(Cond, Message) QFASSERTL(Cond, ASSERT_DEFAULT, Message)
#define QFFAIL(Message) QFASSERTL(false, ASSERT_DEFAULT, Message)
#define QFFAILL(Level, Message) QFASSERTL(false, Level, Message)
#define QFFAILF(Format, ...) QFASSERTF(false, Format __VA_OPT__(, ) __VA_ARGS__)
