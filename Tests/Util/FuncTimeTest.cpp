// tFuncTime, the scoped timer, and the frame-rate globals.
#include <gtest/gtest.h>

#include <string>

#include "Platform/OS.h"
#include "QFAnim/QFAnim.h"
#include "QFSys/MSSys.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Util/FuncTime.h"
#include "Util/Units.h"

namespace {

// What a timer prints when Elapsed milliseconds pass inside it; the clock
// starts StartMS milliseconds after the engine's timers.
std::string Report(const char* pName, uint32_t BudgetMS, int64_t ElapsedMS, int64_t StartMS = 0) {
  FakeClock Clock(OSSecondsToTicks(3));
  MSSys_InitialiseTimers();
  Clock.AdvanceMilliseconds(StartMS);
  AssertRecorder Recorder;
  {
    tFuncTime Timer(pName, BudgetMS);
    Clock.AdvanceMilliseconds(ElapsedMS);
  }
  return Recorder.Printed();
}

TEST(FuncTime, ReportsAgainstItsBudget) {
  struct tCase {
    uint32_t m_Budget;
    int64_t m_Elapsed;
    int64_t m_Start;
    const char* m_pExpected;
  };
  // The last two start 20 ms before the 32-bit millisecond clock wraps.
  const tCase Cases[] = {
      {0, 7, 0, "Test took 7ms to execute.\n"},
      {0, 0, 0, "Test took 0ms to execute.\n"},
      {50, 50, 0, ""},
      {50, 51, 0, "Warning: Test took 51ms to execute.\n"},
      {50, 50, 0xFFFFFFFFll - 19, ""},
      {50, 51, 0xFFFFFFFFll - 19, "Warning: Test took 51ms to execute.\n"},
  };
  for (const tCase& c : Cases) {
    const std::string Expected = ORBIAN_RELEASE_BUILD ? "" : c.m_pExpected;
    EXPECT_EQ(Report("Test", c.m_Budget, c.m_Elapsed, c.m_Start), Expected)
        << "budget " << c.m_Budget << ", " << c.m_Elapsed << " ms from " << c.m_Start;
  }
}

TEST(GameUtilFrameRate, UnitsSetFPSRefreshesTheGlobals) {
  // Before the first call: 60 frames a second, with the rate itself at 1.
  EXPECT_EQ(g_FramesPerSecond, 1.0f);
  EXPECT_EQ(g_fFrameTime, 16.666666f);
  EXPECT_EQ(g_fInvFrameTime, 0.016666668f);
  EXPECT_EQ(g_QFAnimFPS, 60.0f);

  Units_SetFPS(50.0f);
  EXPECT_EQ(g_FramesPerSecond, 50.0f);
  EXPECT_EQ(g_fFrameTime, 20.0f);
  EXPECT_EQ(g_fInvFrameTime, 0.02f);
  EXPECT_EQ(g_QFAnimFPS, 30.0f);

  g_QFAnimFPS = 60.0f;
  Units_SetFPS(60.0f);
  EXPECT_EQ(g_QFAnimFPS, 30.0f) << "set on every call";
  EXPECT_EQ(g_fInvFrameTime, 1.0f / 60.0f);
}

}  // namespace
