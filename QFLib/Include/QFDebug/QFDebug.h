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
//
// A failing site counts in g_TotalAssertFails and, unless that site has been
// silenced, is reported; the code after it always goes on (return 0, false or
// null after a failed check as a rule).  A message may start with a level
// prefix: a digit, an optional '^' (the caller is at fault), an optional '@'
// (an asset is at fault) and owner tags up to ';'.  The digit sets the level
// when the site reports at ASSERT_DEFAULT (QFASSERT, QFASSERTF, QFFAIL); with
// an explicit other level the level stands and the message keeps its prefix.
//
// The message of QFASSERT/QFASSERTL/QFFAIL is never used as a format, so it may
// hold '%' and names read from data.  Pass outside text to the F forms only as
// an argument ("%s").
//
// In the release build (ORBIAN_RELEASE_BUILD=1) every site compiles to nothing:
// the condition is not evaluated, so it must have no side effect.
//
// Reports go to standard error, or to the report hook when one is installed
// (tests install a recording hook, see "Support/AssertRecorder.h" of the tests).  The
// full report (owner filter, warning levels, log, on-screen display, halting at
// ASSERT_LIFE and ASSERT_FATAL) comes behind these same entry points; the
// macros and the hook stay as they are.
#pragma once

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
// Debug output
// ---------------------------------------------------------------------------
// Formats (at most 1,023 characters, longer text is cut) and prints on the
// debug channel.  Output of different threads never interleaves.  The release
// build prints nothing.
void QFDebug_Printf(const char* pFormat, ...) QFDEBUG_PRINTF_FORMAT(1, 2);
void QFDebug_VPrintf(const char* pFormat, va_list Args) QFDEBUG_PRINTF_FORMAT(1, 0);
// Prints the text as it stands.
void QFDebug_Print(const char* pText);
// Text colour of the debug channel (RGBA); no effect on this console.
void QFDebug_SetTTYColour(uint32_t Colour);
void QFDebug_ResetTTYColour();
// Asks an attached debugger to halt; without one it does nothing.
void QFDebug_Break();
// The print hook: when set, it receives every printed text in place of the
// debug channel.  Returns the hook it replaces.
typedef void (*tQFDebugPrintHook)(const char* pText);
tQFDebugPrintHook QFDebug_SetPrintHook(tQFDebugPrintHook pHook);

// ---------------------------------------------------------------------------
// Assertions
// ---------------------------------------------------------------------------
// Failed conditions, silenced sites included.
extern int32_t g_TotalAssertFails;

// 1 when the value is true (nonzero), else 0.
int32_t MSDebug_ProcessValue(bool Value);
// Stores the site for the next MSDebug_AssertfFired.
void MSDebug_SetAssertInfo(const char* pFile, int32_t Line, const char* pFunction, int32_t* pIgnoreAlways);
// Formats the message (1,024 characters) and reports it at ASSERT_DEFAULT with
// the site stored by MSDebug_SetAssertInfo.
void MSDebug_AssertfFired(const char* pFormat, ...) QFDEBUG_PRINTF_FORMAT(1, 2);
// Reports one failed assertion.  Setting *pIgnoreAlways silences the site.
void MSDebug_AssertFired(const char* pFile, int32_t Line, const char* pFunction, const char* pMessage,
                         int32_t* pIgnoreAlways, tAssertLevel Level);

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
