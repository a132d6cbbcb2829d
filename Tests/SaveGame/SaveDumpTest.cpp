// The savedump tool on a save written through the driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Quiz/QuestionsAsked.h"
#include "SaveUtilFixture.h"
#include "Support/DBQuestionTestAccess.h"

namespace {

using SaveDump = SaveUtilFixture;

// An intact save is dumped first, then the same file is damaged step by step. The tool exits with
// 0 for a valid save and 1 for a failing one, and names the check that failed.
TEST_F(SaveDump, ShowsTheSaveAndNamesTheFirstFailingCheck) {
  // The program's chunk set: the system's own chunks and a module's chunk of
  // one slot a profile, at the chunk table's size.
  static uint8_t s_Tutorial[15];
  m_pSystem = std::make_unique<tTestSaveSystem>();
  // The chunk works on the array itself, which is static because the fixture's save system
  // outlives this test's body. Three slots of 15 bytes give the 45 bytes in the dump.
  m_pSystem->RegisterSaveData(tOrbianSaveSystem::SID_Tutorial, sizeof(s_Tutorial), 1, s_Tutorial, nullptr, nullptr,
                              nullptr, "TutorialProgress", true, nullptr);
  // Chunks are registered before the commit, and the first load comes before the first save.
  m_pSystem->Commit();
  m_pSystem->SetSavingEnabled(true, 0);
  FirstLoad();
  GoodSave(0x11);
  const std::string Folder = m_Root.Path() + "/save";

  auto [Output, Status] = SaveDump_Run(Folder);
  EXPECT_EQ(Status, 0) << Output;
  // The sizes follow from the tables: 3 profiles of 1084 bytes are 3252, 5 series of 7 levels of
  // 56 bytes are 1960, and the slider's 6 levels make 1680.
  for (const char* pLine : {"description: \"Orbian\"", "\"Progress and profiles\"", "payload size: ", "version: 1.0",
                            "magic: 0x1ABE11ED", "chunk 20 \"Profiles\": 3252 bytes, version 1",
                            "chunk 40 \"JigsawHighScore\": 1960 bytes, version 1",
                            "chunk 50 \"SliderHighScore\": 1680 bytes, version 1",
                            "chunk 100 \"TutorialProgress\": 45 bytes (3 slots of 15), version 1",
                            "chunk 110 \"SquareHighScore\": 1960 bytes, version 1", "end marker: 0x707A11ED",
                            "bytes, all zero", "\nvalid\n"})
    EXPECT_NE(Output.find(pLine), std::string::npos) << pLine << "\n" << Output;
  // The container starts at byte 64 of the host file, and its first four bytes are the checksum,
  // stored big-endian.
  const uint32_t Stored = ByteOrder_LoadBE32(reinterpret_cast<const uint8_t*>(HostRead("Orbian").data()) + 64);
  char Checksum[64];
  // The stored value is printed in both places because an intact save must compute to the same
  // checksum.
  std::snprintf(Checksum, sizeof(Checksum), "checksum: stored 0x%08X, computed 0x%08X", Stored, Stored);
  EXPECT_NE(Output.find(Checksum), std::string::npos) << Output;

  // The bare container, as the driver built it.
  const std::string Container = HostRead("Orbian").substr(64);
  m_Root.Write("container.bin", Container);
  EXPECT_EQ(SaveDump_Run("--container " + m_Root.Path() + "/container.bin").second, 0);

  std::string Damaged = HostRead("Orbian");
  // Flipping one bit inside the container keeps the length right, so the checksum is the check
  // that fails.
  Damaged[64 + 300] ^= 0x10;
  HostWrite("Orbian", Damaged);
  std::tie(Output, Status) = SaveDump_Run(Folder);
  EXPECT_EQ(Status, 1);
  EXPECT_NE(Output.find("invalid: checksum"), std::string::npos) << Output;

  // The file still carries the flipped bit and is now cut to 100 bytes, 36 of them container.
  // Reporting the length shows that this check runs before the checksum.
  HostWrite("Orbian", HostRead("Orbian").substr(0, 100));
  std::tie(Output, Status) = SaveDump_Run(Folder);
  EXPECT_EQ(Status, 1);
  EXPECT_NE(Output.find("invalid: length"), std::string::npos) << Output;
  EXPECT_EQ(SaveDump_Run(m_Root.Path() + "/nowhere").second, 1);
}

// The progression's chunk, registered as the program registers it, saved,
// dumped and restored through the save system.
TEST_F(SaveDump, TheProgressionsChunk) {
  m_pSystem = std::make_unique<tTestSaveSystem>();
  tDBPackage DB;
  DB.RegisterSaveChunks(*m_pSystem);
  m_pSystem->Commit();
  m_pSystem->SetSavingEnabled(true, 0);
  FirstLoad();
  // This refers to the live record, so the same reference shows the effect of each reset and load
  // below.
  tProfileProgression& rRecord = DB.GetProgression().GetProfileProgression();
  EXPECT_EQ(rRecord.m_FirstSeriesUnlocked, -1) << "the commit resets the chunk";
  rRecord.m_DecryptedCount = 0x01020304;
  rRecord.m_AchievementsCompleted[46] = true;
  // SaveProfile copies the live record into slot 1. It has to run before the save, which writes
  // the slots to the file.
  m_pSystem->SaveProfile(1);
  GoodSave(0x22);

  // The release build's record carries each series' attempted set: 128
  // bytes more, before the statistics.
  constexpr uint32_t Slot = ORBIAN_RELEASE_BUILD ? 14820 : 14692;
  // The offset of the count within a slot. Both numbers grow by 128 in a release build, so the
  // count lies 80 bytes before the slot's end either way.
  constexpr uint32_t Decrypted = ORBIAN_RELEASE_BUILD ? 14740 : 14612;
  auto [Output, Status] = SaveDump_Run(m_Root.Path() + "/save");
  EXPECT_EQ(Status, 0) << Output;
  const std::string Chunk = "chunk 30 \"QuestProgress\": " + std::to_string(3 * Slot) + " bytes (3 slots of " +
                            std::to_string(Slot) + "), version 1";
  EXPECT_NE(Output.find(Chunk), std::string::npos) << Output;
  EXPECT_NE(Output.find("\nvalid\n"), std::string::npos) << Output;

  // Slot 1 holds the record, big-endian.
  const tOrbianSaveSystem::tSaveChunk* pChunk = m_pSystem->FindChunk(tOrbianSaveSystem::SID_QuestProgress);
  ASSERT_NE(pChunk, nullptr);
  // Slot 1 starts one slot size into the chunk, so the count is at 14692 + 14612 = 29304 in a
  // build that is not a release.
  EXPECT_EQ(ByteOrder_LoadBE32(pChunk->m_pData + Slot + Decrypted), 0x01020304u);
  // The achievements follow the four-byte count with one byte each, which puts number 46 at 4 +
  // 46.
  EXPECT_EQ(pChunk->m_pData[Slot + Decrypted + 4 + 46], 1);
  // Clearing the live record first means that the values checked next can only have come from slot
  // 1.
  DB.GetProgression().NewGame();
  m_pSystem->LoadProfile(1);
  EXPECT_EQ(rRecord.m_DecryptedCount, 0x01020304);
  EXPECT_TRUE(rRecord.m_AchievementsCompleted[46]);
  // Slot 2 was never saved to, so loading it must replace the live count with the default 0.
  m_pSystem->LoadProfile(2);
  EXPECT_EQ(rRecord.m_DecryptedCount, 0);
  m_pSystem.reset();  // before the database its chunk names
}

// The asked-questions record, registered as the program registers it:
// shared, in its place among the chunks, and back after a reload.
// savedump --progression: each profile's series with progress, the attempted
// set only in a release save.
using SaveDumpProgression = SaveUtilFixture;
TEST_F(SaveDumpProgression, PrintsEachProfilesSeriesBitSetsAndScores) {
  m_pSystem = std::make_unique<tTestSaveSystem>();
  tDBPackage DB;
  DB.RegisterSaveChunks(*m_pSystem);
  m_pSystem->Commit();
  m_pSystem->SetSavingEnabled(true, 0);
  FirstLoad();
  tSeriesProgression& rSeries = DB.GetProgression().GetProfileProgression().m_Series[3];
  // One bit stands for one episode: 0x7 is episodes 0 to 2, and 0x1 is episode 0 alone, whose
  // score of 8 prints as "0:8".
  rSeries.m_EpisodeUnlocked = 0x7;
  rSeries.m_EpisodePlayed = 0x1;
  rSeries.m_EpisodeCompleted = 0x1;
  rSeries.m_EpisodeAttempted = 0x1;
  rSeries.m_Episode[0].m_QuizScore = 8;
  m_pSystem->SaveProfile(0);
  GoodSave(0x22);

  auto [Output, Status] = SaveDump_Run("--progression " + m_Root.Path() + "/save");
  EXPECT_EQ(Status, 0) << Output;
  const std::string Expected =
      ORBIAN_RELEASE_BUILD
          ? "profile 0 series 3: unlocked 0x00000007 played 0x00000001 completed 0x00000001 attempted 0x00000001 "
            "scores 0:8\n"
          : "profile 0 series 3: unlocked 0x00000007 played 0x00000001 completed 0x00000001 scores 0:8\n";
  EXPECT_NE(Output.find(Expected), std::string::npos) << Output;
  // Only profile 0 was saved with progress, so a line for profile 1 would mean that the tool
  // prints empty series or reads the wrong slot.
  EXPECT_EQ(Output.find("profile 1 series"), std::string::npos) << "profiles without progress print no series";
}

using QuestionsAskedSave = SaveUtilFixture;
TEST_F(QuestionsAskedSave, TheChunkIsSavedDumpedAndLoaded) {
  m_pSystem = std::make_unique<tTestSaveSystem>();
  // The record is a single shared instance that outlives the test, which is why it is emptied
  // again at the end.
  tQuestionsAsked* pAsked = tQuestionsAsked::Instance();
  pAsked->RegisterSaveData(*m_pSystem);
  m_pSystem->Commit();
  m_pSystem->SetSavingEnabled(true, 0);
  FirstLoad();
  tDBQuestion Questions[3];
  const int32_t IDs[3] = {1234, 1501, 2600};
  for (int32_t i = 0; i < 3; ++i) {
    tDBQuestionTestAccess::Set(Questions[i], tDBQuestion::QUESTIONTYPE_STANDARD, IDs[i]);
    pAsked->AddQuestionAsked(&Questions[i]);
  }
  GoodSave(0x33);

  auto [Output, Status] = SaveDump_Run(m_Root.Path() + "/save");
  EXPECT_EQ(Status, 0) << Output;
  const size_t At50 = Output.find("chunk 50 ");
  const size_t At90 = Output.find("chunk 90 \"QuizQuestionsAsked\": 30004 bytes, version 1\n");
  const size_t At110 = Output.find("chunk 110 ");
  EXPECT_NE(At90, std::string::npos) << Output;
  EXPECT_LT(At50, At90);
  EXPECT_LT(At90, At110) << "chunks lie in ascending id order";
  EXPECT_NE(Output.find("\nvalid\n"), std::string::npos) << Output;

  // The live record is emptied and checked, so the three questions found after the load must come
  // from the file.
  tQuestionsAsked::ResetData(nullptr);
  EXPECT_FALSE(pAsked->HasQuestionBeenAsked(&Questions[0]));
  Load();
  EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_Success);
  EXPECT_EQ(pAsked->GetCount(), 3);
  for (const tDBQuestion& rQuestion : Questions) EXPECT_TRUE(pAsked->HasQuestionBeenAsked(&rQuestion));
  // The save system goes first, while the record that its chunk names still holds its data.
  m_pSystem.reset();
  pAsked->ClearQuestionsAsked();
}

}  // namespace
