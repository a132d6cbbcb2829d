/*
 * Checks how the platform layer ends or resets the program: power requests, the reset button, and
 * the calls that leave the game. Power requests, whether made directly or raised as signals, are
 * counted by a callback on another thread, so the tests wait for the count before they compare it.
 * The leaving calls are caught by an exit hook that throws, which lets one process try them in
 * turn. Hooks and callbacks are process-wide, so each test that sets one puts the previous one
 * back.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <utility>

#include "Platform/OS.h"
#include "Support/WaitFor.h"

namespace {

std::atomic<int> g_PowerCalls{0};
void CountPower() { g_PowerCalls++; }

// Waits until the callback thread has made at least that many calls.
void WaitForCalls(int want) {
  // Waits for "at least", so a surplus call ends the wait too and is left for the caller's exact
  // comparison to catch.
  EXPECT_TRUE(WaitFor([want] { return g_PowerCalls.load() >= want; })) << "the power callback was never called";
}

TEST(PlatformOSReset, PowerRequestsReachTheCallbackOffTheSignalHandler) {
  // Must come before the raises below: the default action of SIGTERM and SIGINT ends the process.
  HostOSInstallSignalHandlers();
  OSPowerCallback previous = OSSetPowerCallback(CountPower);
  g_PowerCalls = 0;
  HostOSRequestPower();  // the window closing
  WaitForCalls(1);
  EXPECT_EQ(g_PowerCalls.load(), 1);
  raise(SIGTERM);
  WaitForCalls(2);
  EXPECT_EQ(g_PowerCalls.load(), 2);
  raise(SIGINT);
  WaitForCalls(3);
  EXPECT_EQ(g_PowerCalls.load(), 3);
  EXPECT_TRUE(HostOSPowerRequested());
  OSSetPowerCallback(previous);
  // The request stays on record after the callback has run, so it is cleared here for the tests
  // that follow.
  HostOSForgetPowerRequest();
  EXPECT_FALSE(HostOSPowerRequested());
}

TEST(PlatformOSReset, ResetButtonFollowsTheKey) {
  EXPECT_FALSE(OSGetResetButtonState());
  HostOSSetResetButton(true);
  EXPECT_TRUE(OSGetResetButtonState());
  HostOSSetResetButton(false);
  EXPECT_FALSE(OSGetResetButtonState());
}

// Thrown by the exit hooks below to carry their arguments out to the catch blocks.
struct Left {
  HostOSExitKind kind;
  int status;
};

TEST(PlatformOSReset, LeavingCallsReachTheExitHookWithTheirStatus) {
  // Throwing unwinds out of the leaving call before the process can end, so the loop goes on to
  // the next row.
  HostOSExitHook previous = HostOSSetExitHook([](HostOSExitKind kind, int status) { throw Left{kind, status}; });
  struct Row {
    void (*leave)();
    HostOSExitKind kind;
    int status;
  };
  const Row rows[] = {
      {[] { OSShutdownSystem(); }, HostOSExitKind::Shutdown, 0},
      {[] { OSReturnToMenu(); }, HostOSExitKind::ReturnToMenu, 0},
      {[] { OSReturnToDataManager(); }, HostOSExitKind::ReturnToDataManager, 0},
      {[] { OSRestart(0); }, HostOSExitKind::Restart, 0},
      {[] { OSFatal(0xFFFFFFFF, 0, "disc unreadable"); }, HostOSExitKind::Fatal, HOST_OS_FATAL_STATUS},
  };
  for (const Row& row : rows) {
    try {
      row.leave();
      ADD_FAILURE() << "returned";
    } catch (const Left& left) {
      EXPECT_EQ(left.kind, row.kind);
      EXPECT_EQ(left.status, row.status);
    }
  }
  HostOSSetExitHook(previous);
}

// A failure recorded on the way (a screenshot that could not be written) is
// the status of the program's end; the first one recorded wins, and a
// restart runs the program again whatever it was.
TEST(PlatformOSReset, ARecordedFailureIsTheStatusOfTheEnd) {
  HostOSExitHook previous = HostOSSetExitHook([](HostOSExitKind kind, int status) { throw Left{kind, status}; });
  HostOSSetFailureStatus(0);
  EXPECT_EQ(HostOSGetFailureStatus(), 0);
  HostOSSetFailureStatus(1);
  // Comes second, so it must not replace the 1.
  HostOSSetFailureStatus(4);
  EXPECT_EQ(HostOSGetFailureStatus(), 1);
  const std::pair<void (*)(), int> rows[] = {
      {[] { OSShutdownSystem(); }, 1},
      {[] { OSReturnToMenu(); }, 1},
      {[] { OSReturnToDataManager(); }, 1},
      {[] { OSRestart(0); }, 0},
  };
  for (const auto& [leave, status] : rows) {
    try {
      leave();
      ADD_FAILURE() << "returned";
    } catch (const Left& left) {
      EXPECT_EQ(left.status, status);
    }
  }
  HostOSSetExitHook(previous);
}

TEST(PlatformOSReset, FatalErrorEndsTheProcessWithItsText) {
  // The statement runs in a child process, so the real exit is tested without ending the test
  // program. The text is matched as a pattern against the child's standard error.
  EXPECT_EXIT(OSFatal(0xFFFFFFFF, 0, "The disc could not be read."),
              ::testing::ExitedWithCode(HOST_OS_FATAL_STATUS), "The disc could not be read.");
}

}  // namespace
