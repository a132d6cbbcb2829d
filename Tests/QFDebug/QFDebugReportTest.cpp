// The assertion report: owners, levels, texts, the warning levels and the
// reports collected before start-up.
#include <gtest/gtest.h>

#include <string>

#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFDebug/QFDebugStream.h"
#include "Support/AssertRecorder.h"
#include "Support/DebugModule.h"
#include "Support/FakeDebugScreen.h"

namespace {

// One site, so that silencing it shows on the next failure.
void AudioSite() { QFASSERT(false, "3AUDIO;Mixer starved"); }

// Raises a report from a fixed place, so that its text can be compared exactly. The flag is the
// site's silence mark: 1 once the report has silenced its site, otherwise 0. It starts at 0 on
// each call, so unlike AudioSite these reports do not silence one another.
int32_t Report(const char* pMessage, tAssertLevel Level = ASSERT_DEFAULT) {
  int32_t Flag = 0;
  MSDebug_AssertFired("file.cpp", 10, "Fn", pMessage, &Flag, Level);
  return Flag;
}

}  // namespace

TEST(MSDebugOwner, OwnedByMeComparesEntriesWithoutCase) {
  struct Case {
    const char* m_pList;
    const char* m_pUser;
    bool m_bMine;
  };
  // The user's tag must be the beginning of an entry: cd fits CDE and menu fits menulib, but ABC
  // is longer than AB and fails. Empty entries, between commas or after the last one, match
  // nothing.
  const Case Cases[] = {
      {"AB,CDE", "cd", true},  {"AB", "ABC", false},   {"ui", "UI", true},     {"AUDIO", "ui", false},
      {"x,,ui", "ui", true},   {"", "ui", false},      {"menulib", "menu", true}, {"AB,", "c", false},
  };
  for (const Case& C : Cases) EXPECT_EQ(MSDebug_OwnedByMe(C.m_pList, C.m_pUser), C.m_bMine) << C.m_pList << " / " << C.m_pUser;
  // Comparisons stop at 127 characters, whatever the lengths.
  const std::string Long(300, 'a');
  EXPECT_TRUE(MSDebug_OwnedByMe(Long.c_str(), Long.c_str()));
  // The ui entry begins after 201 characters, past the point where comparing stops, so it is not
  // found.
  EXPECT_FALSE(MSDebug_OwnedByMe((std::string(200, 'b') + ",ui").c_str(), "ui"));
}

TEST(QFDebugReport, StripHTMLStaysInsideItsText) {
  // A doubled bracket stands for one literal bracket. A tag that is never closed removes the rest
  // of the text, and a single bracket at the end is dropped.
  const std::pair<const char*, const char*> Cases[] = {
      {"a<b>c", "ac"}, {"1 << 2", "1 < 2"}, {"x<", "x"}, {"<<", "<"}, {"<open", ""}, {"plain", "plain"}, {"", ""},
  };
  for (const auto& C : Cases) {
    // The text is shortened in place, so it needs a writable copy. The string's own size does not
    // change, which is why the result is compared as a C string.
    std::string Text = C.first;
    MSDebug_StripHTML(Text.data());
    EXPECT_STREQ(Text.c_str(), C.second) << C.first;
  }
}

TEST(QFDebugReport, WarningLevelFromTheKeysFirstLetters) {
  // Case does not matter and longer words are accepted, so offline counts as OFF. max is too short
  // for MAXIMUM and falls back to normal, as do unknown, empty and null values.
  const std::pair<const char*, tWarningLevel> Cases[] = {
      {"OFF", QFWARNING_OFF},         {"offline", QFWARNING_OFF}, {"Minimum", QFWARNING_MINIMUM},
      {"MAXIMUM", QFWARNING_MAXIMUM}, {"max", QFWARNING_NORMAL},  {"x", QFWARNING_NORMAL},
      {"", QFWARNING_NORMAL},         {nullptr, QFWARNING_NORMAL},
  };
  for (const auto& C : Cases) EXPECT_EQ(QFDebug_ParseWarningLevel(C.first), C.second) << (C.first ? C.first : "null");
}

#if !ORBIAN_RELEASE_BUILD

TEST(QFDebugReport, ExactTextOutsideAndInsideAScope) {
  DebugModule Debug;
  QFDebug_Initialise();
  Report("boom", ASSERT_DEFAULT);
  EXPECT_EQ(Debug.Channel(),
            "Thread: Main\n[Owner] Default assertion fired at line 10 in function Fn in file\nfile.cpp(10) :\n\"boom\"\n");

  Debug.ClearChannel();
  // The message names no owner, so the scope's is used and marked as such, and the scope is added
  // as a last line. The 2; sets the level to Question and is taken off the text.
  QFDebug_StartScope("Screens/options.xml", "menulib");
  Report("2;boom");
  QFDebug_EndScope();
  EXPECT_EQ(Debug.Channel(),
            "Thread: Main\n[Owner menulib (scope)] Question fired at line 10 in function Fn in file\nfile.cpp(10) :\n"
            "\"boom\"\n(Screens/options.xml (menulib) Scope)\n");
}

TEST(QFDebugReport, PrefixDecidesTheLevelOnlyAtTheDefaultLevel) {
  DebugModule Debug;
  FakeDebugScreen Screen;
  QFDebug_Initialise();
  Report("7;x");
  EXPECT_NE(Debug.Channel().find("] Important assertion fired"), std::string::npos) << Debug.Channel();
  EXPECT_NE(Debug.Channel().find("\"x\"\n"), std::string::npos);
  Debug.ClearChannel();
  // A level given by the caller wins. The prefix is then not read at all and stays in the text as
  // 7;x.
  Report("7;x", ASSERT_ERROR);
  EXPECT_NE(Debug.Channel().find("] Error assertion fired"), std::string::npos) << Debug.Channel();
  EXPECT_NE(Debug.Channel().find("\"7;x\"\n"), std::string::npos);
  Debug.ClearChannel();
  Report("5abc", ASSERT_CONDITION);
  EXPECT_NE(Debug.Channel().find("[Owner] Condition assertion fired"), std::string::npos) << Debug.Channel();
  EXPECT_NE(Debug.Channel().find("\"5abc\"\n"), std::string::npos);
  Debug.ClearChannel();
  // An owner of 200 letters is cut to 127, and the text after the semicolon is still found.
  const std::string Long = "3" + std::string(200, 'q') + ";t";
  Report(Long.c_str());
  EXPECT_NE(Debug.Channel().find("[Owner " + std::string(127, 'q') + "] Condition"), std::string::npos);
}

TEST(QFDebugReport, OwnerFilterWithTheUsersTags) {
  DebugModule Debug;
  // The tags must be in the registry before QFDebug_Initialise, so that the filter applies to the
  // reports below.
  Debug.SetReg("User", "ui");
  FakeDebugScreen Screen;
  QFDebug_Initialise();

  // Somebody else's level 3: printed once, not shown, the site silenced.
  const int32_t FailsBefore = g_TotalAssertFails;
  AudioSite();
  EXPECT_EQ(Debug.CountInChannel("Mixer starved"), 1);
  EXPECT_NE(Debug.Channel().find("[Owner AUDIO] Condition"), std::string::npos);
  EXPECT_TRUE(Screen.Pages().empty());
  // The same site again: the failure is still counted, but nothing more is printed. This needs one
  // shared site, which is why AudioSite is a function.
  AudioSite();
  EXPECT_EQ(g_TotalAssertFails, FailsBefore + 2);
  EXPECT_EQ(Debug.CountInChannel("Mixer starved"), 1);

  struct Case {
    const char* m_pMessage;
    const char* m_pScopeOwner;  // null: no scope open
    bool m_bShown;
    const char* m_pOwnerLine;
    const char* m_pRole;
  };
  // The user is ui. Level 3 is shown for that user's tag or for no owner, and hidden for AUDIO;
  // level 6 is shown whoever owns it. With ^ the scope's owner is the caller, and the caller
  // decides: 3^UI is hidden under menulib but shown under ui,menulib. Without a name after ^ or @
  // the scope's owner is filled in. Asset reports, marked with @, are shown even for somebody
  // else's tag.
  const Case Cases[] = {
      {"3UI;x", nullptr, true, "Owner UI", "You"},
      {"6AUDIO;x", nullptr, true, "Owner AUDIO", "Owner"},
      {"3AUDIO;x", nullptr, false, "Owner AUDIO", nullptr},
      {"3;x", nullptr, true, "Owner", "Owner"},
      {"3^;x", "menulib", false, "Caller menulib (Owner menulib)", nullptr},
      {"3^UI;x", "menulib", false, "Caller menulib (Owner UI)", nullptr},
      {"3^UI;x", "ui,menulib", true, "Caller ui,menulib (Owner UI)", "You"},
      {"3@AUDIO;x", nullptr, true, "Asset AUDIO", "Asset"},
      {"3@;x", "menulib", true, "Asset menulib", "Asset"},
  };
  for (const Case& C : Cases) {
    Debug.ClearChannel();
    // Pages of earlier cases stay in the fake screen, so a case counts as shown only if the number
    // grows.
    const size_t PagesBefore = Screen.Pages().size();
    if (C.m_pScopeOwner) QFDebug_StartScope("Screens/a.xml", C.m_pScopeOwner);
    const int32_t Flag = Report(C.m_pMessage);
    // Must match the start above, or the scope would supply an owner to the cases that follow.
    if (C.m_pScopeOwner) QFDebug_EndScope();
    EXPECT_NE(Debug.Channel().find(std::string("[") + C.m_pOwnerLine + "]"), std::string::npos)
        << C.m_pMessage << "\n" << Debug.Channel();
    const std::vector<RecordedPage> Pages = Screen.Pages();
    EXPECT_EQ(Pages.size() > PagesBefore, C.m_bShown) << C.m_pMessage;
    // A shown report leaves the site alone; a filtered one silences it.
    EXPECT_EQ(Flag, C.m_bShown ? 0 : 1) << C.m_pMessage;
    if (C.m_bShown && Pages.size() > PagesBefore) {
      EXPECT_NE(Pages.back().m_Text.find(std::string("{//Vantrel/DebugAsset/") + C.m_pRole + "}\n" + C.m_pOwnerLine + "\n"),
                std::string::npos)
          << Pages.back().m_Text;
    }
  }
}

TEST(QFDebugReport, ScreenTextColoursAndHelpLine) {
  DebugModule Debug;
  FakeDebugScreen Screen;
  QFDebug_Initialise();
  Report("6;Broken");
  const std::vector<RecordedPage> Pages = Screen.Pages();
  // Stops the test here when nothing was shown, because the lines below read the first page.
  ASSERT_FALSE(Pages.empty());
  EXPECT_EQ(Pages[0].m_Text,
            "{//Vantrel/DebugAsset/6}{//Vantrel/DebugAsset/Owner}\nOwner\nThread: Main\nError assertion fired at line 10 "
            "in function Fn in file\nfile.cpp(10) :\n\"Broken\"\n");
  EXPECT_EQ(Pages[0].m_BoxColour, 0xFFFF00FFu);
  EXPECT_EQ(Pages[0].m_TextColour, 0x000000FFu);
  EXPECT_EQ(Pages[0].m_VersionName, "Debug Wii version");
  EXPECT_EQ(Pages[0].m_HelpLine,
            "Press any button to continue. Press {B2} to skip this assertion for the remainder of the program. Press "
            "{B3} to toggle a stack trace. ");
  // One report opens and closes the screen once, however many pages are drawn in between.
  EXPECT_EQ(Screen.Begins(), 1);
  EXPECT_EQ(Screen.Ends(), 1);
  EXPECT_EQ(QFDebug_GetAssertBoxColour(ASSERT_FATAL), QFDebug_GetAssertBoxColour(ASSERT_LIFE));
  EXPECT_EQ(QFDebug_GetAssertTextColour(ASSERT_DEFAULT), 0xFFFFFFFFu);
}

TEST(QFDebugReport, WarningLevels) {
  {
    DebugModule Debug;
    // At off nothing is printed or shown. Even somebody else's level 3, which would normally
    // silence its site, leaves the flag at 0.
    Debug.SetReg("warninglevel", "off");
    FakeDebugScreen Screen;
    QFDebug_Initialise();
    EXPECT_EQ(Report("6AUDIO;x"), 0);
    EXPECT_EQ(Report("3AUDIO;x"), 0);  // no site flag changes at off
    QFDebug_Printf("hello\n");
    EXPECT_EQ(Debug.Channel(), "");
    EXPECT_TRUE(Screen.Pages().empty());
  }
  {
    DebugModule Debug;
    // The key is found in spite of its different case. At minimum, reports are still printed but
    // not shown, and plain prints are dropped altogether.
    Debug.SetReg("WarningLevel", "Minimum");
    FakeDebugScreen Screen;
    QFDebug_Initialise();
    Report("6;shown nowhere");
    QFDebug_Printf("hello\n");
    EXPECT_NE(Debug.Channel().find("shown nowhere"), std::string::npos);
    EXPECT_EQ(Debug.Channel().find("hello"), std::string::npos);
    EXPECT_TRUE(Screen.Pages().empty());
  }
  {
    DebugModule Debug;
    // At maximum a plain print is shown on the screen as a warning too. Its tags are stripped, so
    // <b>1</b> reads 1.
    Debug.SetReg("warninglevel", "MAXIMUM");
    FakeDebugScreen Screen;
    QFDebug_Initialise();
    QFDebug_Printf("hello <b>%d</b>\n", 1);
    EXPECT_EQ(Debug.Channel(), "hello 1\n");
    // A scope without an owner is named alone, as (Loading Scope), with no empty brackets.
    QFDebug_StartScope("Loading", "");
    QFDebug_Print("inside");
    QFDebug_EndScope();
    const std::vector<RecordedPage> Pages = Screen.Pages();
    // Two prints of three frames each, so page 0 belongs to the first and page 3 is where the
    // second begins.
    ASSERT_EQ(Pages.size(), 6u);  // three frames each: the fake's continue, pressed and let go
    EXPECT_EQ(Pages[0].m_Text, "WARNING : hello 1\n");
    EXPECT_EQ(Pages[0].m_BoxColour, QFDebug_GetAssertBoxColour(ASSERT_WARNING));
    EXPECT_EQ(Pages[3].m_Text, "WARNING : inside\n(Loading Scope)");
  }
}

TEST(QFDebugReport, ReportsBeforeStartUpAreCollectedThenReportedAsOne) {
  DebugModule Debug;
  FakeDebugScreen Screen;
  Report("3;first early");
  Report("5;second early");
  // Each is printed as it is raised, and again in the one report.
  EXPECT_EQ(Debug.CountInChannel("\"first early\"\n"), 1);
  EXPECT_EQ(Debug.CountInChannel("\"second early\"\n"), 1);
  EXPECT_EQ(Debug.CountInChannel("Asserts were triggered"), 0);
  EXPECT_EQ(QFDebug_GetPreInitAssertCount(), 2);
  // Of levels 3 and 5 the higher is kept, and the combined report is raised at that level.
  EXPECT_EQ(QFDebug_GetPreInitMaxLevel(), ASSERT_SAFE);
  // Start-up raises one report that contains all the collected texts, so each now appears twice in
  // the channel: once from when it was raised and once from here.
  QFDebug_Initialise();
  const std::string Channel = Debug.Channel();
  EXPECT_EQ(Debug.CountInChannel(
                "Asserts were triggered before the assert system had initialised, here are the first few:\n\n"),
            1)
      << Channel;
  // The combined report has neither a caller nor an owner, which leaves both names blank in its
  // first line.
  EXPECT_EQ(Debug.CountInChannel("[Caller  (Owner )] Safe assertion fired at line"), 1);
  EXPECT_EQ(Debug.CountInChannel("in function QFDebug_Initialise"), 1);
  EXPECT_EQ(Debug.CountInChannel("\"first early\"\n"), 2);
  EXPECT_EQ(Debug.CountInChannel("\"second early\"\n"), 2);
  // Collecting ends with the start-up, so the same reports cannot be raised again.
  EXPECT_EQ(QFDebug_GetPreInitAssertCount(), 0);
}

TEST(QFDebugReport, AssertCloseFiresAfterEveryReportOnceUp) {
  static int32_t s_Closes = 0;
  // Captures nothing, because the callback list takes a plain function pointer. That is why the
  // counter is static.
  auto Count = [](void*, void*) -> int32_t {
    ++s_Closes;
    return 0;
  };
  g_QFCB_AssertClose.AddFn(Count, nullptr);
  {
    DebugModule Debug;
    Debug.SetReg("User", "ui");
    Report("3;early");  // collected: no close
    EXPECT_EQ(s_Closes, 0);
    QFDebug_Initialise();
    EXPECT_EQ(s_Closes, 1);  // the collected reports' one report
    // Filtered out for the user ui, yet the callback fires. With the shown report after it the
    // count goes from 1 to 3.
    Report("3AUDIO;not shown");
    Report("6;shown");
    EXPECT_EQ(s_Closes, 3);
    QFDebug_SetWarningLevel(QFWARNING_OFF);
    // At off the report is dropped before it gets as far as the callback.
    Report("6;switched off");
    EXPECT_EQ(s_Closes, 3);
  }
  // The list is global, so the function is taken out with the same pair of values it was added
  // with; otherwise later tests would still call it.
  g_QFCB_AssertClose.RemoveFn(Count, nullptr);
}

TEST(QFDebugReport, CollectionKeepsWholeReportsWithinItsBuffer) {
  DebugModule Debug;
  const std::string Long(400, 'z');
  // Five texts of 400 characters come to 2000, more than the buffer holds. All five are counted,
  // but only those that fit are kept.
  for (int i = 0; i < 5; ++i) Report(Long.c_str());
  EXPECT_EQ(QFDebug_GetPreInitAssertCount(), 5);
  const std::string Collected = QFDebug_GetPreInitMessages();
  EXPECT_LT(Collected.size(), 1022u);
  // Ending with a line end means that the last report kept is whole, not cut off in the middle.
  EXPECT_EQ(Collected.back(), '\n');
}

TEST(QFDebugReportDeathTest, CollectedFatalLetsTheCallerGoOnThenHaltsAtStartUp) {
  // The threadsafe style runs the test again from its start in a new process, so the child does
  // not inherit the state of this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Before start-up a fatal report is only collected, so the body carries on to
  // QFDebug_Initialise, which raises it again and halts. The pattern is matched against the
  // child's stderr, so the captured channel is written there by hand and the print hook is removed
  // before the last report.
  EXPECT_DEATH(
      {
        DebugModule Debug;
        Report("9;Out of everything");
        QFDebug_Print("still going\n");
        std::fputs(Debug.Channel().c_str(), stderr);
        QFDebug_SetPrintHook(nullptr);
        QFDebug_Initialise();
      },
      "Asserts were triggered before the assert system had initialised(.|\n)*Out of everything(.|\n)*Halted by a "
      "Fatal assertion");
}

TEST(QFDebugReportDeathTest, LifeHaltsOnceReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // After start-up nothing is collected: level 8 prints its report and then halts at once. The
  // hook is removed first, so that the text goes to stderr, where the pattern is looked for.
  EXPECT_DEATH(
      {
        DebugModule Debug;
        QFDebug_SetPrintHook(nullptr);
        QFDebug_Initialise();
        Report("8;No way on");
      },
      "Life assertion fired(.|\n)*No way on(.|\n)*Halted by a Life assertion");
}

TEST(QFDebugReport, AssertionStreamReportsWhatItIsGiven) {
  AssertRecorder Asserts;
  DebugModule Debug;
  QFDebug_Initialise();
  tQFDebugStream* pStream = tQFDebug::GetAssertStream();
  ASSERT_NE(pStream, nullptr);
  EXPECT_TRUE(pStream->Active());
  // The formatted text, 7;from the stream, is treated like any assertion message: the prefix sets
  // the level to Important and is taken off.
  QFDebug_Printf(pStream, "%d;from the stream", 7);
  ASSERT_EQ(Asserts.Count(), 1);
  // The report is raised inside the stream, so it names the stream's function and not the
  // caller's.
  EXPECT_EQ(Asserts.Last().m_Function, "Output");
  EXPECT_EQ(Asserts.Last().m_EffectiveLevel, ASSERT_IMPORTANT);
  EXPECT_EQ(Asserts.Last().m_Text, "from the stream");
}

TEST(QFDebugReport, ScopesNestUpTo63AndComplainBeyond) {
  AssertRecorder Asserts;
  // Scopes are shared state. Without this reset the depth could start above zero and the limit
  // would come too early.
  QFDebug_ResetState();
  // One less than QFDEBUG_MAX_SCOPES, since 63 is the deepest nesting allowed.
  for (int i = 0; i < QFDEBUG_MAX_SCOPES - 1; ++i) QFDebug_StartScope("s", "o");
  EXPECT_EQ(Asserts.Count(), 0);
  EXPECT_EQ(QFDebug_GetScopeDepth(), 63);
  // The 64th scope is reported and not opened, so the depth stays at 63.
  QFDebug_StartScope("innermost", "x");
  EXPECT_TRUE(Asserts.Contains("Maximum debug scope level exceeded")) << Asserts.Describe();
  EXPECT_EQ(QFDebug_GetScopeDepth(), 63);
  // 63 closures are enough to get back to zero without a new report: the refused scope must not be
  // closed as well.
  for (int i = 0; i < QFDEBUG_MAX_SCOPES - 1; ++i) QFDebug_EndScope();
  EXPECT_EQ(Asserts.Count(), 1);
  // One closure too many is reported, and the depth stays at zero instead of going negative.
  QFDebug_EndScope();
  EXPECT_TRUE(Asserts.Contains("Unbalanced debug scope closure"));
  EXPECT_EQ(QFDebug_GetScopeDepth(), 0);
  // A scope takes the default level; setting the level changes the innermost.
  QFDebug_SetWarningLevel(QFWARNING_MINIMUM);
  QFDebug_StartScope("a", "");
  EXPECT_EQ(QFDebug_GetWarningLevel(), QFWARNING_MINIMUM);
  // This changes only the open scope's level. Closing the scope brings back the outer level, still
  // at minimum.
  QFDebug_SetWarningLevel(QFWARNING_MAXIMUM);
  QFDebug_EndScope();
  EXPECT_EQ(QFDebug_GetWarningLevel(), QFWARNING_MINIMUM);
  // Puts the shared level and depth back, so that the minimum set here does not silence later
  // tests.
  QFDebug_ResetState();
}

#else  // release

TEST(QFDebugReport, ReleaseKeepsOnlyTheStartUp) {
  DebugModule Debug;
  Debug.SetReg("warninglevel", "maximum");
  FakeDebugScreen Screen;
  QFDebug_Initialise();
  // Both streams exist in a release build too, so callers can use them without a check for null.
  EXPECT_NE(tQFDebug::GetFileStream(), nullptr);
  EXPECT_NE(tQFDebug::GetAssertStream(), nullptr);
  EXPECT_EQ(QFDebug_GetWarningLevel(), QFWARNING_NORMAL);  // the level is not applied
  const int32_t FailsBefore = g_TotalAssertFails;
  // The assertion macro does nothing here, so not even the failure count changes.
  AudioSite();
  EXPECT_EQ(g_TotalAssertFails, FailsBefore);
  // Calling the report function directly, past the macro, is just as silent, and opening a scope
  // leaves the depth at 0.
  Report("6;x");
  QFDebug_Printf("hello\n");
  QFDebug_StartScope("a", "b");
  EXPECT_EQ(QFDebug_GetScopeDepth(), 0);
  EXPECT_EQ(Debug.Channel(), "");
  EXPECT_TRUE(Screen.Pages().empty());
}

#endif
