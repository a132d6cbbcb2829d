// The reset check: the reset button, the fade, the shutdown callbacks that
// postpone the exit, and the one console call that ends the program.  The
// screen is not started here, so its fade is complete at its first step:
// each fade step shows as a pass of the shutdown callbacks with 0.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/DVD.h"
#include "Platform/OS.h"
#include "Platform/WPAD.h"
#include "QFCallBack/QFCallBack.h"
#include "QFInput/QFInput.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/MSSys.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Support/Fakes/FakeEntryNeighbours.h"
#include "Support/InputFixture.h"
#include "Support/WaitFor.h"
#include "XQMem/XQMem.h"

namespace {

// The console calls, recorded with what had been printed when each was made.
struct tCall {
  std::string m_Name;
  std::string m_PrintedBefore;
};
std::vector<tCall> s_Calls;
AssertRecorder* s_pRecorder = nullptr;

void Record(const char* pName) { s_Calls.push_back({pName, s_pRecorder ? s_pRecorder->Printed() : ""}); }
const tMSSysConsoleCalls s_Recorder = {
    [] { Record("Shutdown"); },
    [] { Record("ReturnToMenu"); },
    [] { Record("ReturnToDataManager"); },
    [](uint32_t) { Record("Restart"); },
};

std::vector<intptr_t> s_ShutdownData;
int32_t s_BusyAnswers = 0;
int32_t ShutdownCallback(void* pSystemData, void*) {
  s_ShutdownData.push_back(reinterpret_cast<intptr_t>(pSystemData));
  return s_BusyAnswers-- > 0 ? 1 : 0;
}

class ResetCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeNeighbours_Reset();
    QFScreen_ResetForTests();
    MSSys_ResetState();
    MSSys_EnableConsoleButtons();
    MSSys_SetConsoleCalls(&s_Recorder);
    g_QFCB_Shutdown.AddFn(ShutdownCallback, nullptr);
    s_Calls.clear();
    s_ShutdownData.clear();
    s_BusyAnswers = 0;
    s_pRecorder = &m_Asserts;
  }
  void TearDown() override {
    s_pRecorder = nullptr;
    g_QFCB_Shutdown.RemoveFn(ShutdownCallback, nullptr);
    MSSys_SetConsoleCalls(nullptr);
    MSSys_ResetState();
    HostOSSetResetButton(false);
    HostDVDClearInjectedStates();
    tXQMem::Lock(false, false);
    FakeNeighbours_Reset();
    QFScreen_ResetForTests();
  }

  // Presses the reset button and lets it go once the check, which waits for
  // the release on this (the main) thread, has read it held: whatever the
  // scheduling, the check sees the press.
  void PressAndReleaseReset() {
    HostOSSetResetButton(true);
    const uint32_t ReadsBefore = HostOSResetButtonReads();
    std::atomic<bool> bLatchedEarly{false};
    std::thread Releaser([&] {
      EXPECT_TRUE(WaitFor([&] { return HostOSResetButtonReads() != ReadsBefore; })) << "the check never read the button";
      bLatchedEarly = MSSys_GetState().m_bRequireReset;
      HostOSSetResetButton(false);
    });
    MSSys_DoResetCheck(false);
    Releaser.join();
    EXPECT_FALSE(bLatchedEarly) << "nothing happens while the button is held";
  }

  AssertRecorder m_Asserts;
};

}  // namespace

TEST_F(ResetCheck, ButtonLatchesOnReleaseOnly) {
  PressAndReleaseReset();
  EXPECT_TRUE(MSSys_GetState().m_bRequireReset);
  EXPECT_TRUE(s_ShutdownData.empty()) << "a disc wait only latches the button";
  EXPECT_TRUE(s_Calls.empty());

  MSSys_DoResetCheck(true);
  ASSERT_EQ(s_Calls.size(), 1u);
  EXPECT_EQ(s_Calls[0].m_Name, "Restart");
}

TEST_F(ResetCheck, ButtonIgnoredWhileDisabledOrAlreadyRequested) {
  MSSys_ResetState();
  HostOSSetResetButton(true);
  MSSys_DoResetCheck(false);  // returns at once: the buttons are not enabled
  EXPECT_FALSE(MSSys_GetState().m_bRequireReset);

  MSSys_EnableConsoleButtons();
  MSSys_PowerCallBack();
  MSSys_DoResetCheck(false);  // a request is pending: the button is not polled
  EXPECT_FALSE(MSSys_GetState().m_bRequireReset);
}

TEST_F(ResetCheck, ShutdownCallbacksPostponeTheExit) {
  QFScreen_SetGamma(2.0f, false);
  s_BusyAnswers = 3;
  MSSys_PowerCallBack();
  for (int32_t Frame = 0; Frame < 6; ++Frame) MSSys_DoResetCheck(true);
  EXPECT_EQ(s_ShutdownData, (std::vector<intptr_t>{0, 0, 0, 0, 1})) << "4 passes with 0, then one with 1";
  ASSERT_EQ(s_Calls.size(), 1u);
  EXPECT_EQ(s_Calls[0].m_Name, "Shutdown");
  EXPECT_FLOAT_EQ(QFScreen_GetGamma(), 1.0f) << "the gamma goes back to 1 before the console call";
#if !ORBIAN_RELEASE_BUILD
  void* pClaim = tXQMem::Claim(16, XQMEM_NORMAL, __LINE__, __FILE__);
  EXPECT_TRUE(m_Asserts.Contains("The heap is locked and you have tried to claim memory from it."));
  tXQMem::Lock(false, false);
  tXQMem::Release(pClaim);
#endif
}

// A callback that never stops postponing (a save request that never
// completes) holds the exit back for 5,000 ms at most, counted from the first
// pass it postponed; the exit then runs as usual, final pass included.
TEST_F(ResetCheck, PostponingEndsAfterFiveSeconds) {
  for (uint64_t Start : {uint64_t{1000000}, uint64_t{0x100000000} - 2000}) {
    SCOPED_TRACE(Start);
    TearDown();
    SetUp();
    FakeClock Clock(OSMillisecondsToTicks(Start));
    s_BusyAnswers = 1 << 30;
    MSSys_PowerCallBack();
    Clock.AdvanceMilliseconds(700);  // the request waits for the next frame end
    int32_t Frames = 0;
    for (; Frames < 100 && s_Calls.empty(); ++Frames) {
      MSSys_DoResetCheck(true);
      Clock.AdvanceMilliseconds(100);
    }
    EXPECT_EQ(Frames, 51) << "frames at 0, 100, ... 5,000 ms after the first postponed pass";
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].m_Name, "Shutdown");
    EXPECT_EQ(s_ShutdownData.back(), 1) << "the final pass runs";
#if !ORBIAN_RELEASE_BUILD
    EXPECT_TRUE(m_Asserts.Printed().find("Shutdown postponed by its callbacks for 5000 ms") != std::string::npos)
        << m_Asserts.Printed();
#endif
    tXQMem::Lock(false, false);
  }
}

// A rumble started on every remote before each fade frame is stopped by that
// frame: the motors are off at the next poll.
TEST_F(ResetCheck, EveryFadeFrameStopsTheVibration) {
  InputFixture Input;
  Input.ConnectAll();
  s_BusyAnswers = 2;  // the exit comes with the third frame
  MSSys_PowerCallBack();
  for (int32_t Frame = 0; Frame < 3; ++Frame) {
    Input.RumbleAll(1.0f, 60000);
    for (int32_t Channel = 0; Channel < 4; ++Channel) ASSERT_TRUE(HostWPADGetMotor(Channel)) << Channel;
    if (Frame == 2) {
      EXPECT_TRUE(s_Calls.empty()) << "the fade is not complete yet";
    }
    MSSys_DoResetCheck(true);
    QFInputI_Poll(nullptr, nullptr);
    for (int32_t Channel = 0; Channel < 4; ++Channel) {
      EXPECT_FALSE(HostWPADGetMotor(Channel)) << "frame " << Frame << ", channel " << Channel;
      EXPECT_EQ(HostWPADGetMotorCalls(Channel), 2u * (Frame + 1)) << "one on and one off a frame";
    }
  }
  ASSERT_EQ(s_Calls.size(), 1u);
}

TEST_F(ResetCheck, NothingHappensWithoutARequest) {
  InputFixture Input;
  Input.ConnectAll();
  Input.RumbleAll(1.0f, 60000);
  for (int32_t Frame = 0; Frame < 3; ++Frame) {
    MSSys_DoResetCheck(true);
    QFInputI_Poll(nullptr, nullptr);
  }
  EXPECT_TRUE(s_Calls.empty());
  EXPECT_TRUE(s_ShutdownData.empty()) << "no fade step";
  EXPECT_TRUE(HostWPADGetMotor(0)) << "the rumble runs on";
  EXPECT_EQ(HostWPADGetMotorCalls(0), 1u);
}

TEST_F(ResetCheck, ConsoleCallFollowsTheOrderOfChoice) {
  const struct {
    bool m_bShutdown, m_bDiskError, m_bDataManager, m_bReturnToMenu, m_bReset;
    const char* m_pCall;
    const char* m_pLine;
  } Cases[] = {
      {false, false, false, false, true, "Restart", "OSRestart()\n"},
      {false, true, false, false, true, "ReturnToMenu", "OSReturnToMenu()\n"},
      {true, true, true, true, true, "Shutdown", "OSShutdownSystem()\n"},
      {true, false, false, false, false, "Shutdown", "OSShutdownSystem()\n"},
      {false, true, true, true, false, "ReturnToMenu", "OSReturnToMenu()\n"},
      {false, false, true, true, true, "ReturnToDataManager", "OSReturnToDataManager()\n"},
      {false, false, true, false, false, "ReturnToDataManager", "OSReturnToDataManager()\n"},
      {false, false, false, true, true, "ReturnToMenu", "OSReturnToMenu()\n"},
      {false, false, false, true, false, "ReturnToMenu", "OSReturnToMenu()\n"},
  };
  for (const auto& Case : Cases) {
#if !ORBIAN_RELEASE_BUILD
    if (Case.m_bReturnToMenu) continue;  // the request exists in the release build only
#endif
    SCOPED_TRACE(Case.m_pCall + std::string(Case.m_bDiskError ? " after a disc error" : ""));
    TearDown();
    SetUp();
    if (Case.m_bReset) PressAndReleaseReset();
    if (Case.m_bShutdown) MSSys_PowerCallBack();
    if (Case.m_bDataManager) MSSys_ReturnToDataManager();
#if ORBIAN_RELEASE_BUILD
    if (Case.m_bReturnToMenu) MSSys_ForceReturnToMenu();
#endif
    if (Case.m_bDiskError) {
      // The message loop presents frames, each with the reset check, while
      // the drive reports no disc; the exit happens there.
      HostDVDInjectDriveStates({DVD_STATE_NO_DISK, DVD_STATE_END});
      MSSys_CheckDriveStatus();
    } else {
      MSSys_DoResetCheck(true);
    }
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].m_Name, Case.m_pCall);
#if !ORBIAN_RELEASE_BUILD
    EXPECT_NE(s_Calls[0].m_PrintedBefore.find(Case.m_pLine), std::string::npos) << "the line comes first";
#else
    EXPECT_EQ(m_Asserts.Printed(), "");
#endif
  }
}

TEST_F(ResetCheck, OffTheMainThreadItAssertsAndDrawsNothing) {
  MSSys_PowerCallBack();
  std::thread Other([] { MSSys_DoResetCheck(true); });
  Other.join();
  EXPECT_TRUE(s_Calls.empty());
  EXPECT_TRUE(s_ShutdownData.empty()) << "no fade step";
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Don't render the reset fade from a thread tht does not own the graphics!"));
#endif
  MSSys_DoResetCheck(true);
  EXPECT_EQ(s_Calls.size(), 1u) << "the main thread's next check leaves";
}
