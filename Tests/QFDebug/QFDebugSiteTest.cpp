// Assertion sites and debug prints through the recording hooks.
#include <gtest/gtest.h>

#include <string>

#include "Support/AssertRecorder.h"
#include "QFDebug/QFDebug.h"

namespace {

// Assertion sites, the message prefix parser and the debug prints run here with an AssertRecorder
// in place, which captures their output for the checks. Reports and g_TotalAssertFails are
// separate measures: a silenced site stops reporting but still adds to the total. The total
// carries over between tests, so it is compared with a value taken at the start. In release builds
// the sites and prints are expected to leave no trace.
int s_Evaluations = 0;
bool CountedFalse() {
  ++s_Evaluations;
  return false;
}

// Calls share this one assertion site, so silencing it after one call also silences the next.
void FailingSite(int32_t Value) { QFASSERTF(Value == 0, "7^;Value %d is not zero", Value); }

}  // namespace

TEST(QFDebugSite, FailingSiteReportsItsPlaceAndMessage) {
  AssertRecorder Asserts;
  const int32_t FailsBefore = g_TotalAssertFails;
  s_Evaluations = 0;
  // The assertion must stay on the line directly below this one, or the recorded line number will
  // not match.
  [[maybe_unused]] const int32_t Line = __LINE__ + 1;
  QFASSERT(CountedFalse(), "boom");
  QFASSERT(true, "never");
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Count(), 0);
  EXPECT_EQ(s_Evaluations, 0) << "release sites must not evaluate their condition";
  EXPECT_EQ(g_TotalAssertFails, FailsBefore);
#else
  ASSERT_EQ(Asserts.Count(), 1) << Asserts.Describe();
  RecordedAssert A = Asserts.Last();
  EXPECT_EQ(A.m_File, "QFDebugSiteTest.cpp");
  EXPECT_EQ(A.m_Line, Line);
  EXPECT_EQ(A.m_Function, "TestBody");
  EXPECT_EQ(A.m_Message, "boom");
  EXPECT_EQ(A.m_Level, ASSERT_DEFAULT);
  EXPECT_EQ(s_Evaluations, 1);
  EXPECT_EQ(g_TotalAssertFails, FailsBefore + 1);
#endif
}

TEST(QFDebugSite, PrintfFormAndSilencedSite) {
  AssertRecorder Asserts;
  Asserts.SetIgnoreSites(true);
  [[maybe_unused]] const int32_t FailsBefore = g_TotalAssertFails;
  FailingSite(3);
  // Values 3 and 4 both fail but only 3 is reported, while 0 passes, hence one report and a total
  // raised by 2.
  FailingSite(4);  // silenced by the recorder after the first report, still counted
  FailingSite(0);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Count(), 0);
#else
  ASSERT_EQ(Asserts.Count(), 1) << Asserts.Describe();
  RecordedAssert A = Asserts.Last();
  EXPECT_EQ(A.m_Message, "7^;Value 3 is not zero");
  EXPECT_EQ(A.m_EffectiveLevel, ASSERT_IMPORTANT);
  EXPECT_EQ(A.m_Text, "Value 3 is not zero");
  EXPECT_EQ(A.m_Function, "FailingSite");
  EXPECT_EQ(g_TotalAssertFails, FailsBefore + 2);
#endif
}

TEST(QFDebugSite, LevelPrefixTable) {
  struct Case {
    const char* m_pMessage;
    tAssertLevel m_Level;
    tAssertLevel m_Expected;
    const char* m_pText;
    const char* m_pOwner;
    bool m_bCaller, m_bAsset;
  };
  // A prefix counts only when the level is ASSERT_DEFAULT and a semicolon ends it: "7;x" passed
  // with ASSERT_ERROR keeps its whole text, and so does "5abc".
  const Case Cases[] = {
      {"7;x", ASSERT_DEFAULT, ASSERT_IMPORTANT, "x", "", false, false},
      {"7;x", ASSERT_ERROR, ASSERT_ERROR, "7;x", "", false, false},
      {"5abc", ASSERT_DEFAULT, ASSERT_DEFAULT, "5abc", "", false, false},
      {"8^@UI,AUDIO;go", ASSERT_DEFAULT, ASSERT_LIFE, "go", "UI,AUDIO", true, true},
      {"plain", ASSERT_CONDITION, ASSERT_CONDITION, "plain", "", false, false},
  };
  for (const Case& C : Cases) {
    tQFAssertPrefix P;
    QFDebug_SplitAssertPrefix(C.m_pMessage, C.m_Level, &P);
    EXPECT_EQ(P.m_Level, C.m_Expected) << C.m_pMessage;
    EXPECT_STREQ(P.m_pText, C.m_pText) << C.m_pMessage;
    EXPECT_STREQ(P.m_Owner, C.m_pOwner) << C.m_pMessage;
    EXPECT_EQ(P.m_bCaller, C.m_bCaller) << C.m_pMessage;
    EXPECT_EQ(P.m_bAsset, C.m_bAsset) << C.m_pMessage;
  }
  // Owner tags longer than 127 characters are cut, never overrun.
  std::string Long = "3" + std::string(200, 'a') + ";t";
  // The cut shortens only the stored owner: parsing still runs past all 200 letters to the
  // semicolon, so the text is "t".
  tQFAssertPrefix P;
  QFDebug_SplitAssertPrefix(Long.c_str(), ASSERT_DEFAULT, &P);
  EXPECT_EQ(std::string(P.m_Owner), std::string(127, 'a'));
  EXPECT_STREQ(P.m_pText, "t");
  EXPECT_STREQ(QFDebug_GetAssertLevelName(ASSERT_FATAL), "Fatal");
}

TEST(QFDebugSite, PrintsAreFormattedAndBounded) {
  AssertRecorder Asserts;
  QFDebug_Printf("Heap %d: %s\n", 1, "ok");
  std::string Long(3000, 'x');
  QFDebug_Print(Long.c_str());
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Printed(), "");
#else
  // The 3000 characters come out as 1023, and the shorter print before them is whole.
  EXPECT_EQ(Asserts.Printed(), "Heap 1: ok\n" + std::string(1023, 'x'));
#endif
}
