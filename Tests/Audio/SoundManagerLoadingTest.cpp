// The sound manager's loads on the loading thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixture.h"
#include "Support/MainTestHook.h"
#include "Support/WaitFor.h"

namespace {

// Drives the sound manager's block loads through the loading manager and checks their order, their
// failures and the start that depends on them. The fixture writes small block files and a mix file
// before a manager exists. The order tests then run the loading tasks inside a custom load and
// read the finished blocks back from the printed log, while other tests request a block directly
// or hold loading back. The order of the two name tables is itself the expected load order, so
// changing a row changes what the tests demand.
const char* const kBlocks[] = {"UI_GENERIC", "UI_GAMES_QUIZ", "UI_GAMES_ZANTIC", "UI_GLOBE", "UI_REWARDS",
                               "UI_PUZZLE_JIGSAW", "UI_PUZZLE_SLIDER", "MASCOT", "AMBIENCE_MAIN_MENU"};
// These blocks come after the ones above and are read from a language folder, so each name is
// written twice, once under EN and once under GER.
const char* const kNarration[] = {"NARRATION_KX", "NARRATION_LU", "NARRATION_TJ", "NARRATION_WV",
                                  "NARRATION_QUIZ", "NARRATION_FRONTEND", "NARRATION_EPISODENAMES"};

class SoundManagerLoading : public AudioTest {
 protected:
  // The thread flag is set before the base SetUp so that it is already in place when the base
  // prepares the loading manager.
  void SetUp() override {
    m_bLoadingThread = true;
    AudioTest::SetUp();
    // The counter runs on through both loops, so no two blocks share an effect name: the common
    // blocks get E1 to E9, EN gets E10 to E16 and GER gets E17 to E23.
    int32_t n = 0;
    for (const char* pBlock : kBlocks) WriteBlock(std::string("Sound/") + pBlock, {"E" + std::to_string(++n)});
    for (const char* pFolder : {"EN", "GER"})
      for (const char* pBlock : kNarration)
        WriteBlock(std::string("Sound/") + pFolder + "/" + pBlock, {"E" + std::to_string(++n)});
    // E1 is the effect of UI_GENERIC. Its level of 25 is read back as 0.25 in CheckLoadOrder,
    // which shows that the loading tasks read the mix as well as the blocks.
    WriteMix(R"(<M><SoundBlock name="E"><L n="E1" v="25"/></SoundBlock></M>)");
  }
  // Runs the manager's loading tasks as the game does: inside a custom load,
  // on the loading thread.
  void RunLoadingTasks() {
    // A name of its own each time: a finished custom load stays cached.
    const std::string Name = "_sound_files" + std::to_string(++m_Runs);
    tLMFile* pFile = g_pLoadingManager->LoadFileCustom(
        Name.c_str(), nullptr, nullptr,
        [](tLMCustomLoadParams&) {
          tSoundManager::Get()->PerformLoadingTasks();
          return LM_RESULT_LOADED;
        },
        nullptr, nullptr, nullptr);
    // A fatal assertion in a helper leaves only the helper, so the calling test still carries on
    // with its own checks.
    ASSERT_NE(pFile, nullptr);
    // The loading manager has to be updated while waiting, or the custom load would not be seen to
    // become ready.
    ASSERT_TRUE(WaitFor([&] {
      g_pLoadingManager->Update();
      return pFile->IsReady();
    }));
    pFile->DecRef();
    Deliver();
  }
  int32_t m_Runs = 0;

  void CheckLoadOrder(tQFSysLanguage Language) {
    tMainTestHook::SetLanguage(Language, QFSYS_GB);
    Create();
    RunLoadingTasks();
    // Only German has its own folder here. Japanese is expected to fall back to the EN files and,
    // in addition, to give the report checked at the end.
    const char* pFolder = Language == QFSYS_GERMAN ? "SOUND/GER/" : "SOUND/EN/";
    std::vector<std::string> Expected = {"SOUND/UI_MUSIC", "SOUND/AMBIENCE_BASES"};
    for (const char* pBlock : kBlocks) Expected.push_back(std::string("SOUND/") + pBlock);
    for (const char* pBlock : kNarration) Expected.push_back(pFolder + std::string(pBlock));
    EXPECT_FLOAT_EQ(tSoundManager::LookUpMixLevel("E1"), 0.25f) << "the mix levels were read";
    // The remaining checks need printed lines and reports, so a release build stops after the mix
    // level.
    if (ORBIAN_RELEASE_BUILD) return;
    EXPECT_EQ(Completed(), Expected) << Language;
    // Comparing two truth values checks both directions: Japanese must give the report, and
    // English and German must not.
    EXPECT_EQ(m_Asserts.Contains("SOUND LOADING: Error! Language Not Supported!"), Language == QFSYS_JAPANESE);
  }
  // The blocks whose load completed, in order.
  std::vector<std::string> Completed() const {
    std::vector<std::string> Out;
    const std::string All = m_Asserts.Printed();
    const std::string Key = "Audio: Completed load of block ";
    // Searching on from At + 1 finds the next completion line, so the result keeps the order of
    // the log and any repeats.
    for (size_t At = All.find(Key); At != std::string::npos; At = All.find(Key, At + 1)) {
      // If the last line has no line end, End is npos and substr cuts the oversized length down to
      // the rest of the text.
      const size_t End = All.find('\n', At);
      Out.push_back(All.substr(At + Key.size(), End - At - Key.size()));
    }
    return Out;
  }
};

// Each language in a loading manager of its own: the sound manager keeps the
// records of the blocks that share one slot for the run.
TEST_F(SoundManagerLoading, BlocksLoadInOrderOnTheLoadingThreadEnglish) { CheckLoadOrder(QFSYS_ENGLISH); }
TEST_F(SoundManagerLoading, BlocksLoadInOrderOnTheLoadingThreadGerman) { CheckLoadOrder(QFSYS_GERMAN); }
TEST_F(SoundManagerLoading, BlocksLoadInOrderOnTheLoadingThreadJapanese) { CheckLoadOrder(QFSYS_JAPANESE); }

TEST_F(SoundManagerLoading, AMissingBlockEndsInAnErrorAndItsSoundsNeverClaim) {
  StartRunning();
  tLMFile* pFile = m_pSM->PerformLoadBlock("SOUND/NOSUCH");
  ASSERT_NE(pFile, nullptr);
  // The wait is for any load result, not for readiness, because this load is expected to end in an
  // error.
  ASSERT_TRUE(WaitFor([&] { return pFile->GetLoadResult() != LM_RESULT_NONE; }));
  EXPECT_EQ(pFile->GetLoadResult(), LM_RESULT_ERROR);
  pFile->DecRef();
  Deliver();
  tSoundEntity* pEntity = m_pSM->PlaySound("NOSUCH_EFFECT#", false, false);
  ASSERT_NE(pEntity, nullptr);
  EXPECT_FALSE(pEntity->GetIsValid());
}

TEST_F(SoundManagerLoading, BlockRecordsAreNotCached) {
  StartRunning();
  for (int32_t Round = 0; Round < 2; ++Round) {
    tLMFile* pFile = m_pSM->PerformLoadBlock("SOUND/UI_GENERIC");
    ASSERT_NE(pFile, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pFile->GetLoadResult() != LM_RESULT_NONE; }));
    EXPECT_EQ(pFile->GetLoadResult(), LM_RESULT_LOADED);
    // The completion is delivered while the test still holds its reference. Dropping it afterwards
    // lets the record go, so round two has to load again.
    Deliver();
    pFile->DecRef();
  }
  if (ORBIAN_RELEASE_BUILD) return;
  std::vector<std::string> Loads;
  for (const std::string& Block : Completed())
    if (Block == "SOUND/UI_GENERIC") Loads.push_back(Block);
  EXPECT_EQ(Loads.size(), 2u) << "a dropped record is gone: the next request loads again";
}

TEST_F(SoundManagerLoading, NothingRunsBeforeBothMusicBlocksAreReady) {
  // Loading is suspended before Create, so neither music block can become ready during the first
  // three polls.
  g_pLoadingManager->SuspendLoading(true);
  tSoundManager* pSM = tSoundManager::Create();
  ASSERT_NE(pSM, nullptr);
  m_pSM = pSM;
  const int32_t Polls = m_Module.m_Polls;
  // The listeners are static and may still be marked active from earlier, so they are cleared to
  // make a poll's effect visible.
  for (tQFSnd_Listener& rListener : tQFSndI::m_Listeners) rListener.m_Active = 0;
  for (int32_t i = 0; i < 3; ++i) pSM->Poll();
  EXPECT_EQ(m_Module.m_Polls, Polls) << "not even the sound interface's poll";
  EXPECT_EQ(tQFSndI::m_Listeners[0].m_Active, 0);
  EXPECT_FALSE(pSM->GetIsInitialised());
  g_pLoadingManager->SuspendLoading(false);
  Deliver();
  // Only the loading manager is updated here, not the sound manager, so the Poll that follows is
  // the first to find both files ready.
  ASSERT_TRUE(WaitFor([&] {
    g_pLoadingManager->Update();
    return pSM->GetMusicFile()->IsReady() && pSM->GetAmbienceBasesFile()->IsReady();
  }));
  pSM->Poll();
  EXPECT_TRUE(pSM->GetIsInitialised());
  EXPECT_EQ(m_Module.m_Polls, Polls) << "the poll that starts the director ends there";
  EXPECT_EQ(tSoundManager::GetMusicManager()->GetNumStreams(), 8u);
  pSM->Poll();
  EXPECT_GT(m_Module.m_Polls, Polls);
  EXPECT_EQ(tQFSndI::m_Listeners[3].m_Active, 1);
  EXPECT_EQ(tSoundManager::GetMusicManager()->GetNumStreams(), 8u) << "the director starts once";
}

}  // namespace
