// The release build's saved-game changes: forced autosaves, the change of
// save device, a shutdown that waits for a pending save (within its bound,
// in both builds) and the placeholder chunk "Dummy".
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFlowFixture.h"
#include "Platform/OS.h"
#include "QFThread/QFThread.h"
#include "SaveGame/SaveUtilFixture.h"
#include "Support/ChildProcess.h"
#include "Support/FileLayerFixture.h"
#include "Support/WaitFor.h"

namespace {

using V = std::vector<std::string>;

// ---------------------------------------------------------------------------
// The shutdown, in a child process: this test program again, started with
// the save folder and the case in its environment.
// ---------------------------------------------------------------------------
constexpr const char* CHILD_VARIABLE = "ORBIAN_SAVE_SHUTDOWN_CHILD";

// Writes straight to the descriptor, without a buffer, so the bytes reach the parent in order and
// none is lost when the process ends. A failed write ends the child with a status of its own, 6.
void ChildWrite(char Byte) {
  if (write(STDOUT_FILENO, &Byte, 1) != 1) _exit(6);
}

// Registered after the save system, so called before it in each pass: 'B'
// for every pass that finds the driver busy.
int32_t ChildObserver(void*, void* pUser) {
  if (static_cast<tSaveUtil*>(pUser)->Busy()) ChildWrite('B');
  return 0;
}

// Value "<root>|<case>": case 'p' leaves a save pending, case 'h' starts a
// second save whose completions are held for ever.
[[noreturn]] void RunShutdownChild(const std::string& Value) {
  // Splits from the end: the last character is the case and the one before it the separator, so
  // "/tmp/x|p" gives the root "/tmp/x" and the case 'p'. A separator inside the path does no harm.
  const std::string Root = Value.substr(0, Value.size() - 2);
  const char Case = Value.back();
  // No fixture is set up in the child, so the thread, the folders, the file layer and the save
  // system are prepared here by hand, with a first load run to its end before a save is asked for.
  tQFThread::SetGraphicsThread(OSGetCurrentThread());
  HostNANDSetFolder(Root + "/save");
  HostDVDSetFolders(Root + "/disc", Root + "/out");
  EnsureFileLayer();
  QFSavedG_Initialise("Orbian");
  auto* pSystem = new tOrbianSaveSystem(1, 0, "Orbian", "Orbian");
  pSystem->Commit();
  pSystem->SetSavingEnabled(true, 0);
  pSystem->TriggerAutoload();
  while (pSystem->Busy()) {
    pSystem->Poll();
    HostNANDWaitIdle();
  }
  if (Case == 'h') {
    // A good save first, then one that never completes.
    pSystem->SaveProgress();
    pSystem->CheckForPendingSave(true);
    while (pSystem->Busy()) {
      pSystem->Poll();
      HostNANDWaitIdle();
    }
    // Without this good save the parent could not tell an old file kept intact from one that was
    // never there; status 4 makes the parent's check for 0 fail.
    if (pSystem->GetResult() != tSaveUtil::RES_Success) _exit(4);
    // The change gives the second save other contents than the first. Completions are held before
    // it starts, so it cannot finish by chance.
    pSystem->GetProfile(0)->SetPlayerName("changed");
    HostNANDHoldCompletions(true);
    pSystem->SaveProgress();
    pSystem->CheckForPendingSave(true);
  } else {
    pSystem->SaveProgress();  // waits for the spacing between saves
  }
  g_QFCB_Shutdown.AddFn(ChildObserver, pSystem);
  MSSys_EnableConsoleButtons();
  OSSetPowerCallback(MSSys_PowerCallBack);
  // Sent last, because the parent sends its signal as soon as it reads this byte: the observer and
  // the power callback must be in place by then.
  ChildWrite('R');
  // The loop has no exit of its own; the process ends from inside the calls it makes. Polling the
  // driver in each round is what lets a pending save finish during the shutdown.
  for (;;) {
    pSystem->Poll();
    MSSys_DoResetCheck(true);
    OSSleepMilliseconds(1);
  }
}

// The initialiser runs before main, so in a child the test framework never starts:
// RunShutdownChild does not return. Without the variable it does nothing, and the value itself is
// not needed.
[[maybe_unused]] const bool s_bChild = [] {
  if (const char* pValue = std::getenv(CHILD_VARIABLE)) RunShutdownChild(pValue);
  return false;
}();

class SaveReleaseShutdown : public SavedGFixture {
 protected:
  // Runs the child to its ready byte, sends SIGTERM and waits for its end;
  // everything it wrote, and its exit status.
  std::pair<std::string, int> RunChild(char Case) {
    int ReadFd = -1;
    const pid_t Child = ChildProcess_Start(std::string(CHILD_VARIABLE) + "=" + m_Root.Path() + "|" + Case,
                                           "save-shutdown-child", &ReadFd);
    if (Child < 0) return {"", -1};
    std::string Output;
    const int LimitMs = static_cast<int>(std::chrono::milliseconds(kWaitForLimit).count());
    char Byte = 0;
    pollfd Ready = {ReadFd, POLLIN, 0};
    // Waits for the ready byte, but no longer than the limit; the signal is sent in either case,
    // so a child that never got ready is ended too.
    if (poll(&Ready, 1, LimitMs) == 1 && read(ReadFd, &Byte, 1) == 1) Output += Byte;
    kill(Child, SIGTERM);
    // The limit only ends a hang of the child.
    while (poll(&Ready, 1, LimitMs) == 1 && read(ReadFd, &Byte, 1) == 1) Output += Byte;
    int Status = 0;
    // With WNOHANG a result of 0 means that the child is still running; it is then killed, so that
    // the wait below cannot block for ever. If the child was collected here already, the second
    // wait fails and leaves Status as it is.
    if (waitpid(Child, &Status, WNOHANG) == 0) kill(Child, SIGKILL);
    waitpid(Child, &Status, 0);
    close(ReadFd);
    // A child ended by a signal gives -1, so a status of 0 in the tests means that it left by
    // itself.
    return {Output, WIFEXITED(Status) ? WEXITSTATUS(Status) : -1};
  }
};

#if ORBIAN_RELEASE_BUILD
TEST_F(SaveReleaseShutdown, APowerOffWritesThePendingSaveFirst) {
  auto [Output, Status] = RunChild('p');
  ASSERT_FALSE(Output.empty());
  EXPECT_EQ(Output[0], 'R');
  // The observer writes 'B' when a shutdown pass finds the driver busy, so one such byte proves
  // that the exit was put off at least once.
  EXPECT_NE(Output.find('B'), std::string::npos) << "the shutdown waited while the save was written";
  EXPECT_EQ(Status, 0);
  auto [Dump, DumpStatus] = SaveDump_Run(m_Root.Path() + "/save");
  EXPECT_EQ(DumpStatus, 0) << Dump;
}
#endif

TEST_F(SaveReleaseShutdown, ASaveThatNeverCompletesHoldsTheExitBackOnlyForAWhile) {
  auto [Output, Status] = RunChild('h');
  ASSERT_FALSE(Output.empty());
  EXPECT_EQ(Output[0], 'R');
  // The second save cannot complete, so status 0 means that the shutdown gave up waiting and left
  // by itself before the parent's limit had it killed.
  EXPECT_EQ(Status, 0) << Output;
  auto [Dump, DumpStatus] = SaveDump_Run(m_Root.Path() + "/save");
  EXPECT_EQ(DumpStatus, 0) << "the save before it stays readable\n" << Dump;
  // The next start leaves no temporary file behind.
  Initialise();
  for (const auto& Entry : std::filesystem::directory_iterator(m_Root.Path() + "/save")) {
    const std::string Name = Entry.path().filename().string();
    EXPECT_TRUE(Name == "Orbian" || Name == "banner.bin") << Name;
  }
}

// ---------------------------------------------------------------------------
// The placeholder chunk
// ---------------------------------------------------------------------------
using SaveReleaseDummy = GameFlowFixture;

TEST_F(SaveReleaseDummy, OnlyTheReleaseBuildsSavesHoldTheDummyChunk) {
  SaveFixtureFile(false);
  const std::string File = HostRead("Orbian");
  // The save's header begins 64 bytes into the file; the offsets used below count from there, and
  // so does the bound on the payload.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(File.data()) + 64;
  const uint32_t Payload = ByteOrder_LoadBE32(p + SAVEFILE_OFFSET_PAYLOAD_SIZE);
  ASSERT_LE(SAVEFILE_HEADER_SIZE + Payload, File.size() - 64);
  bool bFound = false;
  // Each chunk has its number at offset 0, its size at 4 and its version at 8, big-endian,
  // followed by its data. The step is header plus size, and the loop stops when no whole header
  // fits in what is left.
  for (uint32_t Offset = 0; Offset + SAVEFILE_CHUNK_HEADER_SIZE <= Payload;) {
    const uint8_t* pChunk = p + SAVEFILE_HEADER_SIZE + Offset;
    const uint32_t Size = ByteOrder_LoadBE32(pChunk + 4);
    if (ByteOrder_LoadBE32(pChunk) == 120) {
      bFound = true;
      EXPECT_EQ(Size, 30720u);
      EXPECT_EQ(ByteOrder_LoadBE32(pChunk + 8), 1u);
      const std::string Bytes(reinterpret_cast<const char*>(pChunk) + SAVEFILE_CHUNK_HEADER_SIZE, Size);
      EXPECT_EQ(Bytes, std::string(Size, '\0'));
    }
    Offset += SAVEFILE_CHUNK_HEADER_SIZE + Size;
  }
  // Works both ways: a development build that wrote the chunk would fail here as well.
  EXPECT_EQ(bFound, ORBIAN_RELEASE_BUILD != 0);
  auto [Dump, Status] = SaveDump_Run(m_Root.Path() + "/save");
  EXPECT_EQ(Status, 0) << Dump;
  EXPECT_EQ(Dump.find("chunk 120 \"Dummy\": 30720 bytes, version 1") != std::string::npos, ORBIAN_RELEASE_BUILD != 0)
      << Dump;
  // Loading it back changes nothing live.
  GetSaveData()->GetProfile(1)->SetPlayerName("Kim");
  GetSaveData()->SaveProfile(-1);
  // Copies the bytes instead of keeping the pointer, so that the image from before the save and
  // load can be compared with the one after them.
  const std::vector<uint8_t> Image(GetSaveData()->GetSaveImage(),
                                   GetSaveData()->GetSaveImage() + GetSaveData()->GetSaveImageSize());
  // SaveFixtureFile leaves saving disabled, and a request made in that state would be ignored.
  GetSaveData()->SetSavingEnabled(true, 0);
  SaveNow();
  RunDriver();
  GetSaveData()->TriggerAutoload();
  RunDriver();
  EXPECT_EQ(GetSaveData()->GetResult(), tSaveUtil::RES_Success);
  EXPECT_STREQ(GetSaveData()->GetProfile(1)->GetDisplayName(), "Kim");
  EXPECT_EQ(std::vector<uint8_t>(GetSaveData()->GetSaveImage(),
                                 GetSaveData()->GetSaveImage() + GetSaveData()->GetSaveImageSize()),
            Image);
  // The name set above lives in the save data, which outlasts this test.
  GetSaveData()->ResetAllChunks();
}

#if ORBIAN_RELEASE_BUILD
// ---------------------------------------------------------------------------
// Forced autosaves and the driver's change of device
// ---------------------------------------------------------------------------
class SaveRelease : public SaveUtilFixture, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(SaveRelease, AForcedAutosaveSkipsTheSpacingAndStaysForced) {
  FakeClock Clock(OSMillisecondsToTicks(GetParam()));
  FirstLoad();
  GoodSave(0x11);  // the last operation ends now
  m_pSystem->TriggerAutosave(false);
  m_pSystem->TriggerAutosave(false);
  // The spacing has to be exceeded, not just reached: at exactly 90000 ms after the last operation
  // nothing is written, and one millisecond later the write comes.
  Clock.AdvanceMilliseconds(90000);
  EXPECT_EQ(Count(Run(), tSaveUtil::STATE_Autosave), 0);
  Clock.AdvanceMilliseconds(1);
  EXPECT_EQ(Count(Run(), tSaveUtil::STATE_Autosave), 1) << "one write for both requests";
  EXPECT_EQ(Count(Run(), tSaveUtil::STATE_Autosave), 0);

  // Just one second has passed since the last write, far below the 90 seconds, so the write that
  // follows can only come from the force.
  Clock.AdvanceMilliseconds(1000);
  m_pSystem->TriggerAutosave(true);
  m_pSystem->TriggerAutosave(false);
  EXPECT_TRUE(m_pSystem->IsSaveForced()) << "a later unforced request keeps it forced";
  m_pSystem->Poll();
  EXPECT_TRUE(m_pSystem->Busy()) << "written at the next idle poll";
  // The force is used up when the write starts; the next unforced request is subject to the
  // spacing again.
  EXPECT_FALSE(m_pSystem->IsSaveForced());
  EXPECT_EQ(EndState(Run()), tSaveUtil::STATE_AutosaveSuccess);
  EXPECT_FALSE(m_pSystem->IsSavePending());
}

// The second start lies 30000 ms before 2^32, so a 32-bit count of milliseconds wraps during the
// 90-second wait. The time passed must come out right across that wrap.
INSTANTIATE_TEST_SUITE_P(Clock, SaveRelease, ::testing::Values(uint64_t{5000000}, uint64_t{0x100000000} - 30000));

using SaveReleaseDriver = SaveUtilFixture;

TEST_F(SaveReleaseDriver, RequestsWithSavingDisabledChangeNothing) {
  FirstLoad();
  m_pSystem->SetSavingEnabled(false, -1);
  m_pSystem->TriggerAutosave(true);
  m_pSystem->TriggerAutosave(false);
  EXPECT_FALSE(m_pSystem->IsSavePending());
  EXPECT_FALSE(m_pSystem->IsSaveForced());
  // Gives the result a known value first. A change of device that really starts shows
  // RES_NoResult, so RES_Success below means that the request was ignored.
  m_pSystem->ClearResult();
  m_pSystem->TriggerChangeDevice();
  EXPECT_FALSE(m_pSystem->Busy());
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_Success);
}

TEST_F(SaveReleaseDriver, AChangeOfDeviceRunsOnlyFromIdle) {
  FirstLoad();
  m_pSystem->TriggerChangeDevice();
  // The trigger changes the state itself, before the first poll.
  EXPECT_EQ(m_pSystem->GetProcessState(), tSaveUtil::STATE_ChangeDevice);
  const std::vector<tState> Trace = Run();
  EXPECT_TRUE(Visited(Trace, tSaveUtil::STATE_ChangeDeviceResult));
  EXPECT_FALSE(m_pSystem->Busy());

  m_pSystem->TriggerFreespace();
  m_pSystem->TriggerChangeDevice();
  EXPECT_EQ(m_pSystem->GetProcessState(), tSaveUtil::STATE_CheckFreespace) << "busy: nothing";
  // The request made while busy is dropped and not queued: the change does not follow once the
  // free-space check ends.
  EXPECT_FALSE(Visited(Run(), tSaveUtil::STATE_ChangeDevice));
}

// ---------------------------------------------------------------------------
// The flow's change of device
// ---------------------------------------------------------------------------
using SaveReleaseFlow = GameFlowFixture;

TEST_F(SaveReleaseFlow, AChangeOfDeviceAsksBeforeWritingOverASave) {
  for (int32_t Choice : {2, 1}) {
    SCOPED_TRACE(Choice);
    ToMainScreens();
    // The question is asked because a save is on the device; the test below without one sees no
    // dialog.
    SaveNow();
    RunDriver();
    ASSERT_TRUE(HostExists("Orbian"));
    FakeGameFlowScreens_Reset();
    // Set to an error on purpose, to show that beginning the change clears what was left from
    // before.
    tGame::m_Error = tGame::Error;
    Game().BeginChangeDevice();
    EXPECT_TRUE(Game().IsChangingStorageDevice());
    EXPECT_EQ(GetSaveData()->GetResult(), tSaveUtil::RES_NoResult);
    EXPECT_EQ(tGame::m_Error, tGame::NoError);
    EXPECT_EQ(Game().GetChangingDeviceState(), tGame::WaitingForFreeSpace);
    // The change of device and the free-space check come first; the flow reaches the question
    // after them, with its device state already back at idle.
    ASSERT_TRUE(RunTo(tGame::ConfirmOverwrite));
    EXPECT_EQ(Game().GetChangingDeviceState(), tGame::ChangingDeviceStateIdle);
    EXPECT_EQ(Dialogs(), (V{"Reset null confirm_delete", "SetButtonOneText question_yes", "SetButtonTwoText question_no"}));
    FakeGameFlowScreens_Reset();
    Press(Choice);
    // Refusing to overwrite leads straight to a second dialog, without a frame in between, and
    // switches the prompt off. Agreeing shows nothing more and goes on to the autosave notice.
    // Both count the question as completed.
    if (Choice == 2) {
      EXPECT_EQ(Dialogs(), (V{"Reset null corrupted_save ", "SetButtonOneText overwrite_save",
                              "SetButtonTwoText continue_without_saving"}));
      EXPECT_EQ(State(), tGame::LoadGameCompleted);
      EXPECT_FALSE(tOrbianGame::m_OverwritePrompt);
    } else {
      EXPECT_TRUE(Dialogs().empty());
      EXPECT_EQ(State(), tGame::AutoSaveDialogShow);
    }
    EXPECT_TRUE(Game().IsConfirmOverwriteMessageCompleted());
    // The prompt flag is static and choice 2 leaves it false; SetUp sets it to true again for the
    // second round.
    TearDown();
    SetUp();
  }
}

TEST_F(SaveReleaseFlow, WithoutASaveOnTheDeviceTheChangeEndsQuietly) {
  ToMainScreens();
  ASSERT_FALSE(HostExists("Orbian"));
  Game().BeginChangeDevice();
  // Enough frames for the driver to run through the change and the check, since each frame polls
  // it once; the flow must not leave the main screens meanwhile.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(State(), tGame::MainGameScreens);
  EXPECT_EQ(Game().GetChangingDeviceState(), tGame::ChangingDeviceStateIdle);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_FALSE(GetSaveData()->Busy());
}

TEST_F(SaveReleaseFlow, AFailedChangeOfDeviceEndsAtOnce) {
  ToMainScreens();
  Game().BeginChangeDevice();
  // Drives the save system alone, so that the flow does not step until the failure is complete and
  // then meets it in a single frame.
  for (int32_t i = 0; i < 400 && GetSaveData()->GetProcessState() != tSaveUtil::STATE_ChangeDeviceResult; ++i) {
    GetSaveData()->Poll();
    HostNANDWaitIdle();
  }
  QFSavedG_SetLastError(QFSavedG_NoCard);
  RunDriver();
  EXPECT_EQ(GetSaveData()->GetResult(), tSaveUtil::RES_MissingCard) << "the device went";
  Frame();
  EXPECT_EQ(Game().GetChangingDeviceState(), tGame::ChangingDeviceStateIdle) << "no free-space check";
  // After a change that worked the flow would have had the driver check the free space; an idle
  // driver shows that it was not asked.
  EXPECT_FALSE(GetSaveData()->Busy());
}
#endif

}  // namespace
