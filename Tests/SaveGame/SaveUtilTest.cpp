// The saved-game driver against the save-data layer over a temporary save
// folder; platform results are injected where a path needs a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "QFCallBack/QFCallBack.h"
#include "SaveUtilFixture.h"

namespace {

using SaveUtil = SaveUtilFixture;

// TriggerAutoload only starts the operation; Run then polls it to its end, and the state just
// before STATE_GoIdle tells how it went. With no file found the driver goes on to check the space,
// but the load still ends as file not found.
TEST_F(SaveUtil, ALoadWithoutAFileFailsWithFileNotFound) {
  const std::vector<tState> Trace = Load();
  EXPECT_EQ(EndState(Trace), tSaveUtil::STATE_AutoloadFail);
  EXPECT_TRUE(Visited(Trace, tSaveUtil::STATE_CheckSpace));
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FileNotFound);
  // The one reset is Commit's from SetUp, so a failed load does not even reset the live data.
  EXPECT_EQ(m_Data.m_PerProfileResets, 1) << "nothing restored";
}

TEST_F(SaveUtil, SavesWithAndWithoutAFileAndLoadsThemBack) {
  // A save is held back until an earlier operation has made the device known, so a load that finds
  // nothing comes first.
  FirstLoad();
  SetLiveData(0x11);
  std::vector<tState> Trace = Save();
  EXPECT_EQ(EndState(Trace), tSaveUtil::STATE_AutosaveSuccess);
  EXPECT_TRUE(Visited(Trace, tSaveUtil::STATE_CheckSpace)) << "no file yet: the space is checked";
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_Success);
  const std::string File = HostRead("Orbian");
  // The file starts with a 64-byte description of two 32-byte lines, heading and description, and
  // the container follows at offset 64.
  ASSERT_EQ(File.size(), 64 + m_pSystem->GetBufferSize());
  EXPECT_EQ(File.substr(0, 7), std::string("Orbian\0", 7));
  EXPECT_EQ(File.substr(32, 21), "Progress and profiles");
  EXPECT_TRUE(HostExists("banner.bin"));

  SetLiveData(0x22);
  Trace = Save();
  EXPECT_EQ(EndState(Trace), tSaveUtil::STATE_AutosaveSuccess);
  EXPECT_FALSE(Visited(Trace, tSaveUtil::STATE_CheckSpace)) << "the file exists: written over at once";

  // Changes the live data once more, so that the 0x22 found after the load can only have come from
  // the file.
  SetLiveData(0x33);
  Trace = Load();
  EXPECT_EQ(EndState(Trace), tSaveUtil::STATE_AutoloadSuccess);
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_Success);
  EXPECT_EQ(m_Data.m_Shared[0], 0x22);
  // 0x22 is 34, so the stored brightness is 4; the live value before the load was 51 % 10 = 1.
  EXPECT_EQ(m_pSystem->GetProfile(0)->GetBrightness(), 0x22 % 10);
  EXPECT_EQ(m_Data.m_PerProfile[0], 0xA0) << "no active profile: the live slot is reset, none is loaded";
}

TEST_F(SaveUtil, AFileOfTheWrongLengthIsRefusedBeforeItIsRead) {
  FirstLoad();
  GoodSave(0x11);
  const std::string Good = HostRead("Orbian");
  // One file too long, one too short, and one of 40 bytes that ends inside the 64-byte
  // description.
  for (const std::string& Bad : {Good + std::string(32, '\0'), Good.substr(0, Good.size() - 32), Good.substr(0, 40)}) {
    HostWrite("Orbian", Bad);
    SetLiveData(0x44);
    const std::vector<tState> Trace = Load();
    EXPECT_EQ(EndState(Trace), tSaveUtil::STATE_AutoloadFail) << Bad.size();
    // The length is compared before the data is requested, so the read state is never entered.
    EXPECT_FALSE(Visited(Trace, tSaveUtil::STATE_Read)) << Bad.size();
    EXPECT_EQ(m_Data.m_Shared[0], 0x44);
  }
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FatalIOError) << "shorter than its description: an I/O error";
  HostWrite("Orbian", Good + std::string(32, '\0'));
  Load();
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FileInvalid);
}

TEST_F(SaveUtil, ADamagedFileIsRefusedAfterItIsRead) {
  FirstLoad();
  GoodSave(0x11);
  std::string File = HostRead("Orbian");
  // Skips the description and flips one bit at offset 100 of the container. The length stays
  // right, so the damage can only be found by the checksum after reading.
  File[64 + 100] ^= 1;
  HostWrite("Orbian", File);
  SetLiveData(0x55);
  const std::vector<tState> Trace = Load();
  EXPECT_EQ(EndState(Trace), tSaveUtil::STATE_AutoloadFail);
  EXPECT_TRUE(Visited(Trace, tSaveUtil::STATE_Read));
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FileInvalid);
  EXPECT_EQ(m_Data.m_Shared[0], 0x55);
}

TEST_F(SaveUtil, TooLittleSpaceEndsTheSave) {
  FirstLoad();
  // Set after the first load, so that the device is already known and only the save meets the
  // shortage.
  HostNANDSetQuota(1);
  EXPECT_EQ(EndState(Save()), tSaveUtil::STATE_AutosaveFail);
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_InsufficientSpace);
  EXPECT_FALSE(HostExists("Orbian"));
}

TEST_F(SaveUtil, DeleteRemovesTheSaveThenTheBannerAndStopsAtAFailure) {
  FirstLoad();
  GoodSave(0x11);
  m_pSystem->TriggerDelete();
  std::vector<tState> Trace = Run();
  EXPECT_EQ(EndState(Trace), tSaveUtil::STATE_DeleteSuccess);
  // One request for the save file and one for the banner, each passing through the same state.
  EXPECT_EQ(Count(Trace, tSaveUtil::STATE_DeleteIssue), 2);
  EXPECT_FALSE(HostExists("Orbian"));
  EXPECT_FALSE(HostExists("banner.bin"));

  // Only the banner exists now. The delete of the save file fails first, so the second request is
  // never made and the banner stays.
  HostWrite("banner.bin", "banner");
  m_pSystem->TriggerDelete();
  Trace = Run();
  EXPECT_EQ(EndState(Trace), tSaveUtil::STATE_DeleteFail);
  EXPECT_EQ(Count(Trace, tSaveUtil::STATE_DeleteIssue), 1);
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FileNotFound);
  EXPECT_TRUE(HostExists("banner.bin"));
}

TEST_F(SaveUtil, FreeSpaceNeedsTheSaveFile) {
  m_pSystem->TriggerFreespace();
  EXPECT_EQ(EndState(Run()), tSaveUtil::STATE_CheckFreespaceFail);
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FileNotFound);
  // A missing file still counts as an answer: the existing size is known, and it is 0.
  EXPECT_TRUE(m_pSystem->GetExistingFileSet());
  EXPECT_EQ(m_pSystem->GetExistingFileSize(), 0u);

  // No FirstLoad is needed here, because the failed query has already made the device known.
  GoodSave(0x11);
  m_pSystem->TriggerFreespace();
  EXPECT_EQ(EndState(Run()), tSaveUtil::STATE_CheckFreespaceSuccess);
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_Success);
  EXPECT_EQ(m_pSystem->GetExistingFileSize(), m_pSystem->GetSaveFileSize());
  EXPECT_GT(m_pSystem->GetFreeDeviceSpace(), 0);
}

TEST_F(SaveUtil, AFatalResultIsFrozenUntilCleared) {
  FirstLoad();
  GoodSave(0x11);
  HostNANDInjectResult(HostNANDRequest::Read, NAND_RESULT_IO_ERROR);  // the description read at open
  EXPECT_EQ(EndState(Load()), tSaveUtil::STATE_AutoloadFail);
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FatalIOError);
  EXPECT_TRUE(m_pSystem->IsResultFatal());
  m_pSystem->ClearResult();
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_NoResult);
  EXPECT_FALSE(m_pSystem->IsResultFatal());
  // The injected error was used up by a single read, so the same file loads normally now.
  EXPECT_EQ(EndState(Load()), tSaveUtil::STATE_AutoloadSuccess);
}

// A damaged file system ends the operation with a fatal result, not with
// none.
TEST_F(SaveUtil, ADamagedFileSystemIsFatal) {
  FirstLoad();
  GoodSave(0x11);
  // Reported when the file is opened, and kept apart from a failed read: the result is
  // RES_FatalBroken, not RES_FatalIOError.
  HostNANDInjectResult(HostNANDRequest::Open, NAND_RESULT_BROKEN);
  EXPECT_EQ(EndState(Load()), tSaveUtil::STATE_AutoloadFail);
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FatalBroken);
  ExpectAssert("Shouldnt be getting QFSavedG_CardNotFormatted");
}

// A write cut short is no save, and the save before it stays.
TEST_F(SaveUtil, AShortWriteFailsAndKeepsTheOldSave) {
  FirstLoad();
  GoodSave(0x11);
  const std::string Old = HostRead("Orbian");
  // Injected results are used in the order given. The first write reports its full 64 bytes and
  // succeeds, so the cut falls on the second one, the container.
  HostNANDInjectResult(HostNANDRequest::Write, 64);   // the description at open
  HostNANDInjectResult(HostNANDRequest::Write, 100);  // the file: cut short
  SetLiveData(0x66);
  EXPECT_EQ(EndState(Save()), tSaveUtil::STATE_AutosaveFail);
  // The exact code is left open; it must only be a failure, and one that was really set.
  EXPECT_NE(m_pSystem->GetResult(), tSaveUtil::RES_Success);
  EXPECT_NE(m_pSystem->GetResult(), tSaveUtil::RES_NoResult);
  EXPECT_EQ(HostRead("Orbian"), Old);
  // A third value in memory, so that the 0x11 after the load proves that the old file is still
  // readable as well as unchanged.
  SetLiveData(0x77);
  EXPECT_EQ(EndState(Load()), tSaveUtil::STATE_AutoloadSuccess);
  EXPECT_EQ(m_Data.m_Shared[0], 0x11);
}

// A file found by an earlier operation must not stand for a later check: a
// load with the file gone and too little space ends.
TEST_F(SaveUtil, AnEarlierFoundFileDoesNotLeaveTheSpaceCheckWithoutAWayOut) {
  FirstLoad();
  GoodSave(0x11);
  // Makes the driver find the file once, so that a leftover found flag would be in place for the
  // load below.
  EXPECT_EQ(EndState(Load()), tSaveUtil::STATE_AutoloadSuccess);
  ASSERT_EQ(std::remove((m_Root.Path() + "/save/Orbian").c_str()), 0);
  HostNANDSetQuota(1);
  // A driver stuck in the space check would use up Run's 400 polls and be reported there, so the
  // test cannot hang.
  EXPECT_EQ(EndState(Load()), tSaveUtil::STATE_AutoloadFail);
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_InsufficientSpace);
}

TEST_F(SaveUtil, RequestsWhileBusyOrDisabledAnswerSuccess) {
  m_pSystem->TriggerFreespace();
  m_pSystem->TriggerAutoload();
  m_pSystem->TriggerDelete();
  // The trigger sets the state at once, before any poll, and the two later requests do not replace
  // it.
  EXPECT_EQ(m_pSystem->GetProcessState(), tSaveUtil::STATE_CheckFreespace);
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_Success);
  ExpectAssert("Save util is still processing, autoload request will be ignored");
  ExpectAssert("Save util is still processing, delete request will be ignored");
  Run();
  m_pSystem->TriggerFreespace();
  m_pSystem->TriggerFreespace();
  ExpectAssert("Save util is still processing, free space query will be ignored");
  Run();

  m_pSystem->SetSavingEnabled(false, 0);
  // With saving disabled the request is answered with success although no operation starts, so
  // callers need no special case.
  m_pSystem->TriggerAutoload();
  EXPECT_FALSE(m_pSystem->Busy());
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_Success);
  m_pSystem->SaveProgress();
  EXPECT_FALSE(m_pSystem->IsSavePending()) << "dropped while saving is disabled";
}

TEST_F(SaveUtil, ASaveWaitsForADevice) {
  m_pSystem->SaveProgress();
  // Even a forced check does not start the save without a known device. The request is kept, and
  // the load that follows neither drops nor performs it.
  m_pSystem->CheckForPendingSave(true);
  EXPECT_FALSE(m_pSystem->Busy());
  EXPECT_TRUE(m_pSystem->IsSavePending());
  FirstLoad();
  EXPECT_TRUE(m_pSystem->IsSavePending());
}

// Two requests within 90 s of the last operation make one write once the
// 90 s have passed, also where the millisecond count wraps.
class SaveUtilSpacing : public SaveUtil, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(SaveUtilSpacing, RequestsWaitNinetySecondsUnlessForced) {
  // Takes over from the fixture's clock, so that the whole test runs from the parameter's start
  // time in milliseconds.
  FakeClock Clock(OSMillisecondsToTicks(GetParam()));
  FirstLoad();  // the last operation ends now
  Clock.AdvanceMilliseconds(1000);
  m_pSystem->SaveProgress();
  m_pSystem->SaveProgress();
  std::vector<tState> Trace;
  // With the second already passed before the requests, 89 steps bring the clock to exactly 90,000
  // ms after the load.
  for (int i = 0; i < 89; ++i) {
    m_pSystem->Poll();
    Trace.push_back(m_pSystem->GetProcessState());
    Clock.AdvanceMilliseconds(1000);
  }
  // 90,000 ms after the load: not yet.
  m_pSystem->Poll();
  EXPECT_EQ(Count(Trace, tSaveUtil::STATE_Autosave), 0);
  EXPECT_FALSE(m_pSystem->Busy());
  // The wait must be exceeded and not just reached: at 90,000 ms nothing starts, at 90,001 the
  // save does.
  Clock.AdvanceMilliseconds(1);
  EXPECT_EQ(Count(Run(), tSaveUtil::STATE_Autosave), 1);
  EXPECT_EQ(Count(Run(), tSaveUtil::STATE_Autosave), 0);
  EXPECT_TRUE(HostExists("Orbian"));
  EXPECT_FALSE(m_pSystem->IsSavePending());

  // Forced: at once.
  HostNANDReset();
  m_pSystem->SaveProgress();
  // The save above has just ended and the clock has not moved, so an unforced check still falls
  // within the 90 seconds.
  m_pSystem->CheckForPendingSave(false);
  EXPECT_FALSE(m_pSystem->Busy());
  m_pSystem->CheckForPendingSave(true);
  EXPECT_TRUE(m_pSystem->Busy());
  EXPECT_EQ(EndState(Run()), tSaveUtil::STATE_AutosaveSuccess);
}

// The second start lies 30,000 ms before the 32-bit millisecond count wraps, so the wait ends
// 60,000 ms after the wrap. Comparing time stamps instead of their difference would give a wrong
// answer there.
INSTANTIATE_TEST_SUITE_P(Clock, SaveUtilSpacing, ::testing::Values(uint64_t{5000000}, uint64_t{0x100000000} - 30000));

TEST_F(SaveUtil, TheFrameSwapListPollsOnceAFrame) {
  m_pSystem->PollViaFrameSwapCallback(true);
  m_pSystem->PollViaFrameSwapCallback(true);  // already so: nothing
  m_pSystem->TriggerFreespace();
  // One call of the list moves the driver by a single state. Had the second registration added
  // another entry, this frame would have polled twice and gone past STATE_Sync.
  g_QFCB_FrameSwap.CallFns(nullptr);
  EXPECT_EQ(m_pSystem->GetProcessState(), tSaveUtil::STATE_Sync);
  m_pSystem->PollViaFrameSwapCallback(false);
  g_QFCB_FrameSwap.CallFns(nullptr);
  EXPECT_EQ(m_pSystem->GetProcessState(), tSaveUtil::STATE_Sync);
  // Finishes the query by direct polling, so that the system is not destroyed in the middle of an
  // operation.
  Run();
}

TEST_F(SaveUtil, TheLayersCodesBecomeResults) {
  struct Case {
    uint32_t m_Code;
    tSaveUtil::tResult m_Result;
  } Cases[] = {
      {0, tSaveUtil::RES_NoResult},          {1, tSaveUtil::RES_MissingCard},
      {2, tSaveUtil::RES_FatalBroken},       {3, tSaveUtil::RES_FileNotFound},
      {4, tSaveUtil::RES_FatalIOError},      {5, tSaveUtil::RES_InsufficientSpace},
      {7, tSaveUtil::RES_Failure},           {8, tSaveUtil::RES_Failure},
      {10, tSaveUtil::RES_InsufficientNodes},
  };
  for (const Case& c : Cases) {
    QFSavedG_SetLastError(c.m_Code);
    // Each case needs an empty result, because one that is already set is not replaced by a later
    // code.
    m_pSystem->ClearResult();
    m_pSystem->SetSavedGResult();
    EXPECT_EQ(m_pSystem->GetResult(), c.m_Result) << c.m_Code;
  }
  // The first result of an operation wins.
  m_pSystem->ClearResult();
  QFSavedG_SetLastError(3);
  m_pSystem->SetSavedGResult();
  QFSavedG_SetLastError(5);
  m_pSystem->SetSavedGResult();
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FileNotFound);
  // The last error belongs to the layer and not to this system, so it is put back for the tests
  // that follow.
  QFSavedG_SetLastError(0);
  EXPECT_STREQ(tSaveUtil::GetResultName(tSaveUtil::RES_NotOwner), "unknown");
  EXPECT_STREQ(tSaveUtil::GetResultName(tSaveUtil::RES_InsufficientNodes), "RES_InsufficientNodes");
  EXPECT_STREQ(tSaveUtil::GetStateName(tSaveUtil::STATE_CloseComplete), "STATE_CloseComplete");
  EXPECT_STREQ(tSaveUtil::GetStateName(tSaveUtil::STATE_SetDecription), "STATE_SetDecription");
}

}  // namespace
