// Disc errors: the drive-status loop with its message frames, sounds, movie
// and disc-error callback, and the wait for a disc read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/DVD.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"
#include "Platform/WPAD.h"
#include "QFCallBack/QFCallBack.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"
#include "QFSys/MSSys.h"
#include "QFFMV/QFFMV.h"
#include "Support/AssertRecorder.h"
#include "QFSnd/QFSnd.h"
#include "Support/Fakes/FakeEntryNeighbours.h"
#include "Support/InputFixture.h"
#include "Support/SoundFixture.h"
#include "Support/TempFolder.h"

// The movie module's reset is deprecated and reports each call, in the
// development build; the release build's has nothing to count.
#if !ORBIAN_RELEASE_BUILD
#define EXPECT_MOVIE_RESETS(n) EXPECT_EQ(m_Asserts.CountContaining("tQFFMV::Reset is deprecated"), n)
#else
// Passes whatever n is, yet still evaluates n and leaves an assertion that a message can be
// streamed into, so the same test lines compile in both builds.
#define EXPECT_MOVIE_RESETS(n) EXPECT_EQ(0 * (n), 0)
#endif

namespace {

std::vector<bool> s_CallbackCalls;
void DiskErrorCallback(bool bError) { s_CallbackCalls.push_back(bError); }

// The screen is not started here: each disc-error message frame
// (MSScreen_Ready) waits one retrace, and the message itself is the drive
// state on the debug channel when it changes.
uint32_t s_Retraces = 0;
// Moves the baseline that MessageFrames subtracts. It must run after any preparation that may wait
// a retrace, or those retraces would count as message frames. The subtraction is unsigned, so a
// counter that wraps between the two readings still gives the right difference.
void CountFramesFromNow() { s_Retraces = VIGetRetraceCount(); }
int32_t MessageFrames() { return static_cast<int32_t>(VIGetRetraceCount() - s_Retraces); }

// Tests inject a list of drive states, run the check and read three traces: the callback's calls,
// the retraces passed and the recorded debug output. TearDown runs even after a fatal assertion,
// so the movie state and any injected states left over are taken back there.
class DriveStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeNeighbours_Reset();
    QFScreen_ResetForTests();
    CountFramesFromNow();
    MSSys_ResetState();
    MSSys_EnableConsoleButtons();
    s_CallbackCalls.clear();
    MSSys_SetDiskErrorCallback(DiskErrorCallback);
  }
  void TearDown() override {
    tQFFMV::SetStateForTest(0);
    HostDVDClearInjectedStates();
    MSSys_ResetState();
    FakeNeighbours_Reset();
    QFScreen_ResetForTests();
  }
  AssertRecorder m_Asserts;
};

// The sound interface itself, over a fake module on the manual null device.
class DriveStatusSound : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    FakeNeighbours_Reset();
    QFScreen_ResetForTests();
    MSSys_ResetState();
    MSSys_EnableConsoleButtons();
  }
  void TearDown() override {
    tQFFMV::SetStateForTest(0);
    HostDVDClearInjectedStates();
    MSSys_ResetState();
    FakeNeighbours_Reset();
    SoundTest::TearDown();
  }
};

}  // namespace

// HUM is started and TICK only claimed, so both kinds of handle are covered: each must get one
// pause and one resume.
TEST_F(DriveStatusSound, DiscErrorPausesEverySoundAndResumesIt) {
  WriteQff(StandardQff({FAKE_SOUND_ID}));
  WriteEid("Sound/Disc", SimpleEid({"HUM", "TICK"}));
  ASSERT_NE(MakeManager(), nullptr);
  ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/Disc"), nullptr);
  ASSERT_NE(m_pSnd->Claim("HUM", 1.0f, tQFSnd::CLAIM_START), nullptr);
  FakeModHandle* pHum = m_Module.LastHandle();
  ASSERT_NE(m_pSnd->Claim("TICK", 1.0f, 0), nullptr);
  FakeModHandle* pTick = m_Module.LastHandle();

  // The engine reaches the sound interface through its singleton.
  tQFSnd* pSaved = tQFSnd::m_pQFSnd;
  // No fatal assertion stands between this line and the restore, so the test cannot return early
  // with the singleton still pointing at the fixture's object.
  tQFSnd::m_pQFSnd = m_pSnd;
  // Three error polls in a row show that the pause belongs to the start of the error and not to
  // each poll.
  std::vector<int32_t> States(3, DVD_STATE_NO_DISK);
  States.push_back(DVD_STATE_END);
  HostDVDInjectDriveStates(States);
  MSSys_CheckDriveStatus();
  tQFSnd::m_pQFSnd = pSaved;

  EXPECT_EQ(pHum->m_Pauses, (std::vector<bool>{true, false})) << "paused once, resumed once";
  EXPECT_EQ(pTick->m_Pauses, (std::vector<bool>{true, false}));
}

TEST_F(DriveStatus, WithoutSoundNothingIsPaused) {
  ASSERT_FALSE(tQFSnd::Created());
  HostDVDInjectDriveStates({DVD_STATE_NO_DISK, DVD_STATE_END});
  MSSys_CheckDriveStatus();
  EXPECT_FALSE(tQFSnd::Created()) << "the disc-error handling never creates the sound interface";
}

TEST_F(DriveStatus, ErrorHoldsTheMainThreadUntilTheDriveRecovers) {
  InputFixture Input;
  Input.ConnectAll();
  Input.RumbleAll(1.0f, 60000);
  std::vector<int32_t> States(10, DVD_STATE_NO_DISK);
  States.push_back(DVD_STATE_END);
  HostDVDInjectDriveStates(States);
  MSSys_CheckDriveStatus();

  EXPECT_EQ(s_CallbackCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(MessageFrames(), 10) << "a message frame per poll";
#if !ORBIAN_RELEASE_BUILD
  const std::string Printed = m_Asserts.Printed();
  // The printed text uses the state's number, 4 for DVD_STATE_NO_DISK. The second search starts
  // one character past the first hit; were there no hit, npos + 1 wraps to 0 and the whole text is
  // searched.
  const size_t First = Printed.find("Drive status 4\n");
  EXPECT_NE(First, std::string::npos) << Printed;
  EXPECT_EQ(Printed.find("Drive status", First + 1), std::string::npos) << "the state once, as it changed";
#endif
  for (int32_t Channel = 0; Channel < 4; ++Channel) {
    EXPECT_FALSE(HostWPADGetMotor(Channel)) << "the message frames stop the rumble, channel " << Channel;
    // Ten message frames ran, yet each motor has just two calls: the start from RumbleAll and a
    // single stop.
    EXPECT_EQ(HostWPADGetMotorCalls(Channel), 2u) << "on, then off once";
  }
  EXPECT_FALSE(MSSys_GetState().m_bDiskErrorDetected);
}

// Damaged data that a reader found makes the drive report the disc
// unreadable: the main thread's check shows "the disc cannot be read" frame
// after frame (here until the test's frame callback lets the drive recover;
// a damaged disc never does, and only power or reset ends the run).
TEST_F(DriveStatus, AReportedDamagedDiscIsShownAsUnreadable) {
  ::testing::internal::CaptureStderr();
  MSSys_ReportUnreadableDisc("the archive %s is corrupt", "orbian.wad");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Disc error: the disc cannot be read: the archive orbian.wad is corrupt\n");
  // Static, so that the lambda needs no capture and can convert to a plain function pointer;
  // zeroed by hand because a static keeps its value when the test is repeated in one process.
  static int32_t s_Frames = 0;
  s_Frames = 0;
  auto Recover = [](void*, void*) -> int32_t {
    // The report is undone in the fifth frame, so the next poll finds the drive recovered and the
    // count stops at 5.
    if (++s_Frames == 5) HostDVDClearInjectedStates();
    return 0;
  };
  g_QFCB_FrameSwap.AddFn(Recover, nullptr);
  MSSys_CheckDriveStatus();
  g_QFCB_FrameSwap.RemoveFn(Recover, nullptr);
  EXPECT_EQ(MessageFrames(), 5);
  EXPECT_EQ(s_CallbackCalls, (std::vector<bool>{true, false}));
#if !ORBIAN_RELEASE_BUILD
  EXPECT_NE(m_Asserts.Printed().find("Drive status 11\n"), std::string::npos) << m_Asserts.Printed();
#endif
}

TEST_F(DriveStatus, StatesThatEndOrRepeatThePoll) {
  const struct {
    // The states the check is fed, in order. In the fourth row it takes six: BUSY in the middle of
    // an error keeps polling instead of returning, MOTOR_STOPPED ends the poll, and 4 message
    // frames are counted, with NO_DISK left for m_Next. Where the list is used up, as in the fifth
    // row, the drive reports END.
    std::vector<int32_t> m_States;
    int32_t m_Messages;
    int32_t m_Next;  // the drive state the next poll sees
  } Cases[] = {
      {{DVD_STATE_END, DVD_STATE_NO_DISK}, 0, DVD_STATE_NO_DISK},
      {{DVD_STATE_BUSY, DVD_STATE_NO_DISK}, 0, DVD_STATE_NO_DISK},  // busy without an error returns
      {{DVD_STATE_WAITING, DVD_STATE_COVER_CLOSED, DVD_STATE_IGNORED, DVD_STATE_CANCELED, 12, DVD_STATE_END}, 0,
       DVD_STATE_END},
      {{DVD_STATE_WRONG_DISK, DVD_STATE_BUSY, DVD_STATE_COVER_OPEN, DVD_STATE_RETRY, DVD_STATE_FATAL_ERROR,
        DVD_STATE_MOTOR_STOPPED, DVD_STATE_NO_DISK},
       4, DVD_STATE_NO_DISK},
      {{DVD_STATE_RETRY, DVD_STATE_PAUSING}, 1, DVD_STATE_END},
  };
  for (const auto& Case : Cases) {
    FakeNeighbours_Reset();
    CountFramesFromNow();
    HostDVDClearInjectedStates();
    HostDVDInjectDriveStates(Case.m_States);
    MSSys_CheckDriveStatus();
    EXPECT_EQ(MessageFrames(), Case.m_Messages)
        << "first state " << Case.m_States[0];
    // Reading the status takes the next injected state, so it shows exactly where the check
    // stopped.
    EXPECT_EQ(DVDGetDriveStatus(), Case.m_Next) << "first state " << Case.m_States[0];
    EXPECT_FALSE(MSSys_GetState().m_bDiskErrorDetected);
  }
}

TEST_F(DriveStatus, OffTheMainThreadTheStateIsOnlyPrinted) {
  HostDVDInjectDriveStates({DVD_STATE_WRONG_DISK});
  std::thread Loader([] { MSSys_CheckDriveStatus(); });
  Loader.join();
  EXPECT_EQ(MessageFrames(), 0);
  EXPECT_FALSE(MSSys_GetState().m_bDiskErrorDetected);
  EXPECT_TRUE(s_CallbackCalls.empty());
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.Printed(), "Disk error on thread detected: 6\n");
#endif
}

TEST_F(DriveStatus, HomeMenuAndMoviesTakePrecedence) {
  MSHomeMenu::s_bHomeMenuActive = true;  // the driver's flag, through its test access
  HostDVDInjectDriveStates({DVD_STATE_NO_DISK});
  MSSys_CheckDriveStatus();
  EXPECT_EQ(MessageFrames(), 0) << "no disc with the Home menu open returns";

  // The frame count still runs from SetUp, so the 1 expected below is the total of both checks.
  HostDVDInjectDriveStates({DVD_STATE_FATAL_ERROR, DVD_STATE_END});
  MSSys_CheckDriveStatus();
  EXPECT_EQ(MessageFrames(), 1) << "a fatal error is shown over the Home menu";
#if !ORBIAN_RELEASE_BUILD
  EXPECT_NE(m_Asserts.Printed().find("Drive status -1\n"), std::string::npos) << m_Asserts.Printed();
#endif
  MSHomeMenu::s_bHomeMenuActive = false;  // the driver's flag, through its test access

  // With movie states 3 and 4 the missing disc resets the movie once and shows no message; state
  // 2, further down, gets the ordinary message and no reset.
  for (int32_t Movie : {3, 4}) {
    FakeNeighbours_Reset();
    m_Asserts.Clear();
    CountFramesFromNow();
    tQFFMV::SetStateForTest(Movie);
    HostDVDInjectDriveStates({DVD_STATE_NO_DISK});
    MSSys_CheckDriveStatus();
    EXPECT_MOVIE_RESETS(1) << Movie;
    EXPECT_EQ(MessageFrames(), 0) << Movie;
  }
  FakeNeighbours_Reset();
  m_Asserts.Clear();
  CountFramesFromNow();
  tQFFMV::SetStateForTest(2);
  HostDVDInjectDriveStates({DVD_STATE_NO_DISK, DVD_STATE_END});
  MSSys_CheckDriveStatus();
  EXPECT_MOVIE_RESETS(0);
  EXPECT_EQ(MessageFrames(), 1);
}

TEST_F(DriveStatus, ReadWaitOnTheLoadingThreadDeliversItsBytes) {
  TempFolder Disc("orbian-drivestatus");
  Disc.Write("data.bin", "disc bytes here");
  // Kept so that the last line can give the host its folders back, since the temporary folder
  // serves this test alone.
  const HostConfig Saved = HostGetConfig();
  HostDVDSetFolders(Disc.Path(), "");
  DVDFileInfo File;
  ASSERT_TRUE(DVDOpen("data.bin", &File));
  // Zeroed and longer than the 15 bytes read, so the text compared below is terminated.
  char Buffer[32] = {};
  ASSERT_TRUE(DVDReadAsyncPrio(&File, Buffer, 15, 0, nullptr, DVD_PRIO_MEDIUM));
  HostDVDInjectRequestStates({DVD_STATE_RETRY, DVD_STATE_RETRY, DVD_STATE_RETRY});

  std::thread Loader([&] { MSSys_DVDReadAsyncWait(&File.cb); });
  Loader.join();
  EXPECT_EQ(DVDGetCommandBlockStatus(&File.cb), DVD_STATE_END) << "the wait used up the three retries";
  EXPECT_EQ(std::string(Buffer), "disc bytes here");
  EXPECT_EQ(MessageFrames(), 0);

  m_Asserts.Clear();
  tQFFMV::SetStateForTest(4);
  // The wait takes the first state and returns; the second is still queued and is what the status
  // call below reads.
  HostDVDInjectRequestStates({DVD_STATE_NO_DISK, DVD_STATE_NO_DISK});
  MSSys_DVDReadAsyncWait(&File.cb);
  EXPECT_MOVIE_RESETS(1) << "a playing movie ends the wait";
  EXPECT_EQ(DVDGetCommandBlockStatus(&File.cb), DVD_STATE_NO_DISK);
  DVDClose(&File);
  HostDVDSetFolders(Saved.disc, Saved.out);
}
