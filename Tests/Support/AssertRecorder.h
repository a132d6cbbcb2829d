// Records assertion reports and debug prints while it exists.
//
//   #include "Support/AssertRecorder.h"
//   AssertRecorder Asserts;
//   Heap.Release(p);
//   EXPECT_TRUE(Asserts.Contains("Stop on claim"));
//   EXPECT_EQ(Asserts.Count(), 1);
//
// Reports are recorded instead of being printed, and the recorder always
// returns, even where the full report would halt (levels 8 and 9), so a test
// can check what the failing operation did afterwards.  Prints are recorded
// too (and not shown).  The previous hooks come back when it is destroyed.
// Recording is thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "QFDebug/QFDebug.h"

// Assertion reports exist only in the development flavour: a test that
// expects one expects it there, and none in the release flavour.
constexpr bool kAssertsOn = !ORBIAN_RELEASE_BUILD;

struct RecordedAssert {
  std::string m_File;
  int32_t m_Line;
  std::string m_Function;
  std::string m_Message;  // as the site passed it, level prefix included
  tAssertLevel m_Level;   // as the site passed it
  tAssertLevel m_EffectiveLevel;  // after the prefix's digit
  std::string m_Text;     // the message without a valid prefix
};

class AssertRecorder {
 public:
  AssertRecorder();
  ~AssertRecorder();
  AssertRecorder(const AssertRecorder&) = delete;
  AssertRecorder& operator=(const AssertRecorder&) = delete;

  // Number of reports recorded so far.
  int32_t Count() const;
  std::vector<RecordedAssert> Asserts() const;
  // The last report (an empty record when there is none).
  RecordedAssert Last() const;
  // True when some report's message (with or without its prefix) equals the
  // text, or, with bSubString, contains it.
  bool Contains(const std::string& Text, bool bSubString = false) const;
  // Number of reports whose message contains the text.
  int32_t CountContaining(const std::string& Text) const;
  // Every message, one per line (for failure output).
  std::string Describe() const;

  // Everything printed through QFDebug_Printf, concatenated.
  std::string Printed() const;

  // Whether recorded sites are silenced after their first report.
  void SetIgnoreSites(bool bIgnore);

  void Clear();

 private:
  static void Hook(const char* pFile, int32_t Line, const char* pFunction, const char* pMessage,
                   int32_t* pIgnoreAlways, tAssertLevel Level);
  static void PrintHook(const char* pText);

  mutable std::mutex m_Mutex;
  std::vector<RecordedAssert> m_Asserts;
  std::string m_Printed;
  bool m_bIgnoreSites = false;
  AssertRecorder* m_pPrevious;
  tQFDebugReportHook m_pPreviousHook;
  tQFDebugPrintHook m_pPreviousPrintHook;
};
