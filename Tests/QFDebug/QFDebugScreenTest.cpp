// The assertion display: its input loop and the hand-over of reports raised
// off the graphics thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFDebug/QFDebugSymbols.h"
#include "Support/DebugModule.h"
#include "Support/FakeDebugScreen.h"
#include "Support/WaitFor.h"

namespace {

struct LoopResult {
  int32_t m_ClosedAt;  // frame that closed the loop, -1 when it stayed open
  tQFAssertInputState m_State;
};

// Runs the input loop over scripted frames (user 0 unless given otherwise)
// until it closes or the script ends.
LoopResult RunLoop(FakeDebugScreen& Screen, const std::vector<std::vector<uint32_t>>& Frames) {
  Screen.Script(Frames);
  LoopResult Result{-1, {}};
  for (int32_t Frame = 0; Screen.ScriptLeft() > 0; ++Frame) {
    if (QFDebug_ProcessAssertInput(Result.m_State)) {
      Result.m_ClosedAt = Frame;
      break;
    }
  }
  return Result;
}

#if !ORBIAN_RELEASE_BUILD
void WorkerSite(std::atomic<int32_t>& Passes) {
  QFASSERT(false, "6;Worker failed");
  ++Passes;
}
#endif

}  // namespace

TEST(QFDebugScreen, InputLoopTable) {
  struct Case {
    const char* m_pName;
    std::vector<std::vector<uint32_t>> m_Frames;
    int32_t m_ClosedAt;
    bool m_bIgnore;
    bool m_bTraceShown;
  };
  const Case Cases[] = {
      {"held at the start does nothing", {{0x10}, {0x10}, {0x10}}, -1, false, false},
      {"held, released, pressed", {{0x10}, {0}, {0x10}, {0}}, 3, false, false},
      {"skip button", {{0}, {0x20}, {0}}, 2, true, false},
      {"back", {{0}, {0x800000}, {0}}, 2, true, false},
      {"continue", {{0}, {0x10}, {0}}, 2, false, false},
      {"start", {{0}, {0x10000}, {0}}, 2, false, false},
      {"a closing press held keeps the report up", {{0}, {0x10}, {0x10}, {0x10}}, -1, false, false},
      {"direction never closes", {{0}, {0x4}, {0}, {0x8}, {0}}, -1, false, false},
      {"bit outside the mask never closes", {{0}, {0x1000000}, {0}, {0x2}, {0}}, -1, false, false},
      {"trace toggles once per press", {{0}, {0x40}, {0x40}, {0}, {0x40}, {0}, {0x40}, {0}}, -1, false, true},
      {"first user pressing counts", {{0}, {0, 0, 0, 0x20, 0x10}, {0}}, 2, true, false},
  };
  for (const Case& C : Cases) {
    FakeDebugScreen Screen;
    const LoopResult R = RunLoop(Screen, C.m_Frames);
    EXPECT_EQ(R.m_ClosedAt, C.m_ClosedAt) << C.m_pName;
    EXPECT_EQ(R.m_State.m_bIgnore, C.m_bIgnore) << C.m_pName;
    EXPECT_EQ(R.m_State.m_bTraceShown, C.m_bTraceShown) << C.m_pName;
  }
  // A skip waits, one step at a time, for that user to let go before it
  // closes; the other users' buttons do not count meanwhile.
  FakeDebugScreen Screen;
  const LoopResult R = RunLoop(Screen, {{0}, {0, 0x20}, {0x10, 0x20}, {0x10, 0}, {0x10}});
  EXPECT_EQ(R.m_ClosedAt, 3);
  EXPECT_TRUE(R.m_State.m_bIgnore);
  EXPECT_EQ(Screen.ScriptLeft(), 1u);  // the frames up to the release were taken
}

TEST(QFDebugScreen, TraceIsRecordedTheFirstTimeOnly) {
  FakeDebugScreen Screen;
  const LoopResult R = RunLoop(Screen, {{0}, {0x40}, {0}, {0x40}, {0}, {0x40}});
  EXPECT_TRUE(R.m_State.m_bTraced);
  EXPECT_TRUE(R.m_State.m_bTraceShown);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_GT(QFDebug_GetStackDepth(), 0);
#endif
}

TEST(QFDebugScreen, WithoutAScreenEveryThreadAnswersAtOnce) {
  FakeDebugScreen Screen(false);
  EXPECT_FALSE(MSDebug_ScreenAssert("text", ASSERT_ERROR, false));
  bool bAnswer = true;
  std::thread Worker([&] { bAnswer = MSDebug_ScreenAssert("text", ASSERT_ERROR, false); });
  Worker.join();
  EXPECT_FALSE(bAnswer);
  EXPECT_TRUE(Screen.Pages().empty());
  EXPECT_EQ(Screen.Polls(), 0);
}

#if !ORBIAN_RELEASE_BUILD

TEST(QFDebugScreen, TraceShownOnThePage) {
  DebugModule Debug;
  FakeDebugScreen Screen;
  Screen.Script({{0}, {0x40}, {0}, {0x10}});
  QFDebug_Initialise();
  int32_t Flag = 0;
  MSDebug_AssertFired("file.cpp", 1, "Fn", "x", &Flag, ASSERT_ERROR);
  const std::vector<RecordedPage> Pages = Screen.Pages();
  ASSERT_EQ(Pages.size(), 5u) << "the last page waits for the continue button's release";
  EXPECT_FALSE(Pages[1].m_bShowTrace);
  EXPECT_TRUE(Pages[2].m_bShowTrace);
  EXPECT_EQ(Pages[2].m_TraceTitle, "Callstack (no symbol data loaded)");
  EXPECT_GT(Pages[2].m_NumTraceLines, 0);
}

TEST(QFDebugScreen, WorkerWaitsForTheMainThreadToShowItsReport) {
  DebugModule Debug;
  FakeDebugScreen Screen;
  QFDebug_Initialise();
  Screen.Script({{0}, {0x20}, {0}});  // the main thread's player skips
  std::atomic<int32_t> Passes{0};
  std::thread Worker([&] { WorkerSite(Passes); });
  ASSERT_TRUE(WaitFor([] { return MSDebug_IsThreadAssertPending(); }));
  EXPECT_EQ(Passes.load(), 0);

  // A report raised on the main thread while the worker's is up is dropped.
  int32_t Flag = 0;
  MSDebug_AssertFired("main.cpp", 5, "Main", "6;Dropped", &Flag, ASSERT_DEFAULT);
  EXPECT_EQ(Debug.Channel().find("Dropped"), std::string::npos);

  g_QFCB_FrameSwap.CallFns(nullptr);  // the main thread's next frame shows it
  Worker.join();
  EXPECT_EQ(Passes.load(), 1);
  const std::vector<RecordedPage> Pages = Screen.Pages();
  ASSERT_EQ(Pages.size(), 3u);
  EXPECT_NE(Pages[0].m_Text.find("\"Worker failed\""), std::string::npos);
  EXPECT_EQ(Debug.CountInChannel("Worker failed"), 1);

  // The player chose to skip: the worker's site is silent from now on.
  std::thread Again([&] { WorkerSite(Passes); });
  Again.join();
  EXPECT_EQ(Passes.load(), 2);
  EXPECT_EQ(Debug.CountInChannel("Worker failed"), 1);
  EXPECT_FALSE(MSDebug_IsThreadAssertPending());
}

TEST(QFDebugScreen, WorkersOwnInputClosesItsReport) {
  DebugModule Debug;
  FakeDebugScreen Screen;
  Screen.SetScriptForAnyThread(true);
  QFDebug_Initialise();
  Screen.Script({{0}, {0x10}});
  bool bIgnore = true;
  std::thread Worker([&] { bIgnore = MSDebug_ScreenAssert("from the worker", ASSERT_ERROR, false); });
  Worker.join();
  EXPECT_FALSE(bIgnore);
  EXPECT_TRUE(Screen.Pages().empty());
  EXPECT_FALSE(MSDebug_IsThreadAssertPending());
  // Nothing is left for the main thread to show.
  MSDebug_MainThreadAssertionFn(nullptr, nullptr);
  EXPECT_TRUE(Screen.Pages().empty());
}

TEST(QFDebugScreen, MainThreadDisplayStopsWhenTheWorkerClosesFirst) {
  DebugModule Debug;
  FakeDebugScreen Screen;
  QFDebug_Initialise();
  // Once the main thread shows the first page, the worker's player closes the
  // report, and the page waits until it has.
  Screen.SetOnPage([&Screen] {
    Screen.ScriptOtherThreads({{0}, {0x10}});
    WaitFor([] { return !MSDebug_IsThreadAssertPending(); });
  });
  bool bIgnore = true;
  std::thread Worker([&] { bIgnore = MSDebug_ScreenAssert("from the worker", ASSERT_ERROR, false); });
  ASSERT_TRUE(WaitFor([] { return MSDebug_IsThreadAssertPending(); }));
  MSDebug_MainThreadAssertionFn(nullptr, nullptr);
  Worker.join();
  EXPECT_FALSE(bIgnore);
  EXPECT_EQ(Screen.Pages().size(), 1u);  // closed at once on the main thread too
  EXPECT_EQ(Screen.Ends(), 1);
}

#endif
