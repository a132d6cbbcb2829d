// The tutorials: reading the sequences, preparing and playing segments, the
// progress bytes and their save chunk.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "NarrationFixture.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "TestPaths.h"

namespace {

// Three segments of "MAIN_MENU" in file order SEG_1, SEG_2, SEG_3; attribute
// names differ on purpose, and a comment and a text child sit among them.
const char* const kSequences = R"(<?xml version="1.0"?>
<sequences>
  <!-- the main menu -->
  <TUTORIAL name="MAIN_MENU">
    <segment id="one" sample="SEG_1"/>
    <seg a="two" b="SEG_2"/>
    text between segments
    <x n="three" fx="SEG_3"/>
    <short only="one attribute"/>
  </TUTORIAL>
  <Tutorial name="GALLERY"><s n="g" e="SEG_MISSING"/></Tutorial>
  <tutorial name="QUEST_SERIES"></tutorial>
  <tutorial name="QUEST_GLOBE"><s n="first" e="SEG_1"/></tutorial>
  <tutorial name="QUEST_GLOBE"><s n="second" e="SEG_4"/></tutorial>
  <other name="QUEST_EPISODE"><s n="x" e="SEG_1"/></other>
</sequences>
)";

// Each test starts with the sequences above already loaded, and then drives one manager by hand.
// PrepareTutorial claims a sound entity for the segment at the current progress and holds it in
// m_pNarrationEntity; Next moves that entity into the narration queue, raises the progress and
// claims the following segment. Frame lets the queue start or drop sounds, and Finish ends a sound
// so that the queue can let it go. Progress lives in the static s_Progress, one signed byte per
// tutorial, while FreeEntities is compared before and after to show that no entity stays claimed.
class TutorialManager : public NarrationTest {
 protected:
  void SetUp() override {
    NarrationTest::SetUp();
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests may rely on
    // the sequences being there.
    ASSERT_TRUE(LoadSequences(kSequences));
  }
};

TEST_F(TutorialManager, ReadsSequencesInReverseFileOrder) {
  // The seven are the comment, MAIN_MENU, GALLERY, QUEST_SERIES, the two QUEST_GLOBE and the
  // "other" element; the count is therefore not the number of usable sequences.
  EXPECT_EQ(TM()->GetNumTutorialAudioSequences(), 7) << "every child of the root counts, a comment too";
  const tTutorialManager::tTutorialAudioSequence* pMain = TM()->FindAudioSequence("MAIN_MENU");
  ASSERT_NE(pMain, nullptr);
  EXPECT_EQ(pMain->m_nLinksInSequence, 3) << "a segment of one attribute and the text are skipped";
  ASSERT_NE(pMain->m_pElements, nullptr);
  // The list head is the last segment of the file. The first attribute of a segment gives m_Name
  // and the second m_AudioLink, whatever the attributes are called.
  EXPECT_STREQ(pMain->m_pElements->m_Name, "three");
  EXPECT_STREQ(pMain->m_pElements->m_AudioLink, "SEG_3");
  EXPECT_EQ(TM()->FindAudioSequence("QUEST_EPISODE"), nullptr) << "only tutorial tags are sequences";
  EXPECT_NE(TM()->FindAudioSequence("GALLERY"), nullptr) << "the tag is matched without regard to case";
  EXPECT_EQ(TM()->FindAudioSequence("main_menu"), nullptr) << "names match exactly";
  const tTutorialManager::tTutorialAudioSequence* pGlobe = TM()->FindAudioSequence("QUEST_GLOBE");
  ASSERT_NE(pGlobe, nullptr);
  // The reverse order decides this case too: the later QUEST_GLOBE stands nearer the head, so the
  // search meets SEG_4 before SEG_1.
  EXPECT_STREQ(pGlobe->m_pElements->m_AudioLink, "SEG_4") << "of two sequences of one name, the later in the file";
}

TEST_F(TutorialManager, PlaysThreeSegmentsInFileOrder) {
  ASSERT_TRUE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, false));
  EXPECT_EQ(TM()->GetCurrentTutorial(), tTutorialManager::MAINMENU);
  EXPECT_EQ(Effect(TM()->m_pNarrationEntity), "SEG_1");
  // Remaining is the number of links less the progress less one: 3 - 0 - 1 = 2, as the held
  // segment no longer counts.
  EXPECT_EQ(TM()->GetSegmentsRemaining(), 2);
  EXPECT_TRUE(TM()->GetNextSegmentReady());
  Next();
  // Next only queues SEG_1. It is the following Frame that starts it, so Queued and Playing differ
  // until then.
  EXPECT_EQ(Queued(), (std::vector<std::string>{"SEG_1"}));
  EXPECT_TRUE(TM()->IsNarrationFinished()) << "segments are skippable";
  Frame();
  EXPECT_EQ(Playing(), (std::vector<std::string>{"SEG_1"}));
  tSoundEntity* pFirst = TM()->m_pNarrationQueue[0];
  Next();
  // The segment still playing is faded out by the next call.
  EXPECT_EQ(Describe(pFirst->GetHandle()), (std::vector<std::string>{"VOL 0 1000 EXP", "STOP 0 1000 LIN"}));
  // The fading SEG_1 keeps its place in the queue, and SEG_2 waits behind it until SEG_1 has
  // finished.
  EXPECT_EQ(Queued(), (std::vector<std::string>{"SEG_1", "SEG_2"}));
  Finish(pFirst);
  Frame();
  Frame();
  EXPECT_EQ(Playing(), (std::vector<std::string>{"SEG_2"}));
  Next();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"SEG_2", "SEG_3"}));
  // By the same sum as above, 3 - 3 - 1 = -1: the last segment has been queued and none is held.
  EXPECT_EQ(TM()->GetSegmentsRemaining(), -1);
  EXPECT_EQ(TM()->GetProgress(), 3);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // Nothing is held for this fourth call, so it reports and leaves the queue at two entries.
  Next();
  EXPECT_TRUE(AUDIO_REPORTED("NARRATION ERROR: No Next Segment!"));
  EXPECT_EQ(TM()->GetProgress(), 4) << "a call past the end still counts";
  EXPECT_EQ(Queued().size(), 2u);
}

TEST_F(TutorialManager, HeardTutorialIsNotPreparedUntilReset) {
  // Progress equal to the number of segments, here 3, marks a tutorial as heard.
  tTutorialManager::s_Progress[tTutorialManager::MAINMENU] = 3;
  EXPECT_FALSE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, false));
  EXPECT_EQ(TM()->GetCurrentTutorial(), tTutorialManager::INVALID);
  EXPECT_EQ(m_Asserts.Count(), 0) << "a heard tutorial is no fault";
  // The second argument puts the progress back to 0 before the heard check, so preparation starts
  // again at SEG_1.
  ASSERT_TRUE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, true));
  EXPECT_EQ(TM()->GetProgress(), 0);
  EXPECT_EQ(Effect(TM()->m_pNarrationEntity), "SEG_1");
}

TEST_F(TutorialManager, ProgressBytesFromTheSavedGame) {
  struct tRow {
    int8_t m_Progress;
    bool m_bPrepared;
    const char* m_pFirst;
  };
  // A loaded byte can hold any value. Negative ones start at the first segment, 0 to 2 are segment
  // indices, and anything from 3 up counts as heard.
  const tRow Rows[] = {{-5, true, "SEG_1"}, {0, true, "SEG_1"}, {2, true, "SEG_3"}, {3, false, ""}, {127, false, ""}};
  const int32_t Free = FreeEntities();
  for (const tRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Progress);
    tTutorialManager::s_Progress[tTutorialManager::MAINMENU] = rRow.m_Progress;
    EXPECT_EQ(TM()->PrepareTutorial(tTutorialManager::MAINMENU, false), rRow.m_bPrepared);
    EXPECT_EQ(Effect(TM()->m_pNarrationEntity), rRow.m_pFirst);
    // The segment claimed for this row has to go back before the next row claims another, or the
    // count after the loop would fall short.
    TM()->KillTutorial();
  }
  EXPECT_EQ(FreeEntities(), Free) << "killed segments go back";
}

TEST_F(TutorialManager, ProgressStopsAt127) {
  ASSERT_TRUE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, false));
  // 133 calls go well past the top of a signed byte. Without the stop the count would wrap to
  // -123, and a negative byte starts the tutorial from the beginning again.
  for (int32_t i = 0; i < 133; ++i) Next();
  EXPECT_EQ(TM()->GetProgress(), 127);
}

TEST_F(TutorialManager, SkipToSegment) {
  ASSERT_TRUE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, false));
  TM()->SkipToSegment(1);
  EXPECT_EQ(TM()->GetCurrentTutorial(), tTutorialManager::MAINMENU);
  EXPECT_EQ(Effect(TM()->m_pNarrationEntity), "SEG_2");
  // With three segments, 3 is the highest index accepted and 4 the first one refused here.
  TM()->SkipToSegment(4);
  EXPECT_TRUE(AUDIO_REPORTED("TUTORIAL NARRATION ERROR: This segment index is non-existant for the current tutorial!"));
  EXPECT_EQ(TM()->GetProgress(), 1) << "a refused skip changes nothing";
  TM()->SkipToSegment(3);
  EXPECT_EQ(TM()->GetCurrentTutorial(), tTutorialManager::INVALID) << "the step count itself: heard";
  // The byte is read straight from the array, since no tutorial is current any more.
  EXPECT_EQ(tTutorialManager::s_Progress[tTutorialManager::MAINMENU], 3);
  EXPECT_EQ(TM()->m_pNarrationEntity, nullptr);
}

TEST_F(TutorialManager, PreparationFaults) {
  const int32_t Free = FreeEntities();
  struct tRow {
    const char* m_pName;
    int32_t m_Start;
    const char* m_pReport;
  };
  // Each row fails at a different point: no such name, an index one past the last segment, a
  // sequence in which even 0 is out of range, and a valid index whose sample does not exist.
  const tRow Rows[] = {
      {"NOT_THERE", 0, "TUTORIAL NARRATION ERROR: Failed to locate tutorial named NOT_THERE"},
      {"MAIN_MENU", 3, "NARRATION ERROR: 3 is an invalid index for this sequence!"},
      {"QUEST_SERIES", 0, "NARRATION ERROR: 0 is an invalid index for this sequence!"},
      {"GALLERY", 0, "TUTORIAL NARRATION ERROR: Sequence GALLERY failed to locate sample SEG_MISSING!"},
  };
  for (const tRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_pName);
    // Cleared for each row, so that a report left by an earlier row cannot satisfy the check.
    m_Asserts.Clear();
    EXPECT_FALSE(TM()->PrepareTutorial(rRow.m_pName, rRow.m_Start));
    EXPECT_TRUE(AUDIO_REPORTED(rRow.m_pReport)) << m_Asserts.Describe();
    EXPECT_EQ(TM()->GetCurrentSequence(), nullptr);
    EXPECT_EQ(FreeEntities(), Free) << "nothing is left claimed";
  }
  m_Asserts.Clear();
  EXPECT_FALSE(TM()->PrepareTutorial(tTutorialManager::QUEST_SERIES, false)) << "a sequence without segments";
  EXPECT_EQ(TM()->GetCurrentTutorial(), tTutorialManager::INVALID);
  m_Asserts.Clear();
  // The enumerator is valid, but the file has this name only under an "other" tag, so no sequence
  // was made for it.
  EXPECT_FALSE(TM()->PrepareTutorial(tTutorialManager::QUEST_EPISODE, false));
  EXPECT_TRUE(AUDIO_REPORTED("TUTORIAL ERROR: Failed to find tutorial sequence!"));
  EXPECT_EQ(TM()->GetCurrentTutorial(), tTutorialManager::INVALID);
}

TEST_F(TutorialManager, KillTutorialGivesBackWhatTheQueueDoesNotHold) {
  const int32_t Free = FreeEntities();
  ASSERT_TRUE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, false));
  Next();
  Frame();
  tSoundEntity* pPlaying = TM()->m_pNarrationQueue[0];
  ASSERT_TRUE(pPlaying->GetIsPlaying());
  // After one Next, SEG_1 belongs to the queue and SEG_2 is the entity held here. KillTutorial
  // frees the held one at once but may only fade the queued one.
  tSoundEntity* pClaimed = TM()->m_pNarrationEntity;
  TM()->KillTutorial();
  EXPECT_TRUE(pClaimed->IsFree()) << "the claimed segment was not queued";
  EXPECT_EQ(Describe(pPlaying->GetHandle()), (std::vector<std::string>{"VOL 0 1000 LIN", "STOP 0 1000 LIN"}));
  EXPECT_TRUE(TM()->EntityIsInQueue(pPlaying)) << "the queue keeps it until it has finished";
  // The queue gives its entity back only when the sound has ended and a frame has run, so both
  // steps come before the count.
  Finish(pPlaying);
  Frame();
  EXPECT_EQ(FreeEntities(), Free);
}

TEST_F(TutorialManager, SegmentsAFullQueueRefusedGoBackToThePool) {
  const int32_t Free = FreeEntities();
  // Fills every slot, so that the segments passed on by Next below find no room.
  for (int32_t i = 0; i < tTutorialManager::NARRATION_QUEUE_SIZE; ++i) Say("NARRATION_A#");
  ASSERT_TRUE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, false));
  for (int32_t i = 0; i < 4; ++i) Next();
  TM()->KillTutorial();
  // Only the narrations that fill the queue are still claimed; the refused segments and the held
  // one are back in the pool.
  EXPECT_EQ(FreeEntities(), Free - tTutorialManager::NARRATION_QUEUE_SIZE);
  TerminateAll(true);
  for (tSoundEntity* pEntity : TM()->m_pNarrationQueue) Finish(pEntity);
  Frame();
  EXPECT_EQ(FreeEntities(), Free);
}

TEST_F(TutorialManager, MissingFileLeavesTheQueueWorking) {
  std::remove((m_Disc / tTutorialManager::SEQUENCES_FILE).c_str());
  RefreshDisc();
  // SetUp had loaded a good file, so this also shows that a failed load takes the initialised
  // state away again.
  EXPECT_FALSE(TM()->LoadXML());
  EXPECT_FALSE(TM()->GetIsInitialised());
  EXPECT_FALSE(TM()->PrepareTutorial("MAIN_MENU", 0));
  EXPECT_TRUE(AUDIO_REPORTED("TUTORIAL NARRATION ERROR: Tutorial Manager not intialised yet!"));
  // The overload by enumerator looks for the sequence first, so it reports a missing sequence
  // where the overload by name reports a manager that is not initialised.
  EXPECT_FALSE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, false));
  EXPECT_TRUE(AUDIO_REPORTED("TUTORIAL ERROR: Failed to find tutorial sequence!"));
  Say("NARRATION_A#");
  Frame();
  EXPECT_EQ(Playing(), (std::vector<std::string>{"NARRATION_A"}));
}

TEST_F(TutorialManager, LongNamesAreSkippedWhole) {
  // 31 and 63 characters are the longest name and link kept; one more of either and the entry is
  // dropped, not cut short.
  const std::string Name31(31, 'N'), Name32(32, 'N'), Link63(63, 'L'), Link64(64, 'L');
  const std::string Xml = "<r><tutorial n=\"" + Name31 + "\"><s a=\"" + Name31 + "\" b=\"" + Link63 + "\"/><s a=\"" +
                          Name32 + "\" b=\"SEG_1\"/><s a=\"x\" b=\"" + Link64 + "\"/></tutorial><tutorial n=\"" +
                          Name32 + "\"><s a=\"x\" b=\"SEG_1\"/></tutorial></r>";
  ASSERT_TRUE(LoadSequences(Xml));
  const tTutorialManager::tTutorialAudioSequence* pSequence = TM()->FindAudioSequence(Name31.c_str());
  ASSERT_NE(pSequence, nullptr);
  EXPECT_EQ(pSequence->m_nLinksInSequence, 1);
  EXPECT_EQ(pSequence->m_pElements->m_AudioLink, Link63);
  // The later sequence of the file would stand at the head, so finding this one there, with
  // nothing after it, shows that the other was left out.
  EXPECT_EQ(TM()->GetFirstSequence(), pSequence) << "the sequence of a long name is not kept";
  EXPECT_EQ(pSequence->m_pNext, nullptr);
  EXPECT_TRUE(AUDIO_REPORTED("TUTORIAL NARRATION ERROR: Sequence name " + Name32 + " is too long!"));
}

TEST_F(TutorialManager, TheSampleDiscHasTheMainMenuTutorial) {
  std::ifstream File(std::string(ORBIAN_TEST_SOURCE_DIR) + "/Data/orbian/" + tTutorialManager::SEQUENCES_FILE);
  std::stringstream Text;
  Text << File.rdbuf();
  ASSERT_TRUE(LoadSequences(Text.str()));
  const tTutorialManager::tTutorialAudioSequence* pMain = TM()->FindAudioSequence("MAIN_MENU");
  ASSERT_NE(pMain, nullptr);
  ASSERT_EQ(pMain->m_nLinksInSequence, 2);
  // Reverse file order again: the head is the second narration and its successor the first.
  EXPECT_STREQ(pMain->m_pElements->m_AudioLink, "NARRATION_MAINMENU_02");
  EXPECT_STREQ(pMain->m_pElements->m_pNext->m_AudioLink, "NARRATION_MAINMENU_01");
}

TEST_F(TutorialManager, DeepOrBrokenFilesAreRefused) {
  // The tags are balanced, so the nesting depth alone can be the reason for the refusal.
  std::string Deep;
  for (int32_t i = 0; i < 70; ++i) Deep += "<a>";
  for (int32_t i = 0; i < 70; ++i) Deep += "</a>";
  for (const std::string& Xml : {Deep, std::string("<r><tutorial n=\"A\">"), std::string("no root")}) {
    EXPECT_FALSE(LoadSequences(Xml));
    EXPECT_FALSE(TM()->GetIsInitialised());
  }
}

TEST_F(TutorialManager, SaveChunk) {
  auto pSaves = std::make_unique<tOrbianSaveSystem>(1, 0, "Tutorial", "Tutorial");
  tOrbianSaveSystem& Saves = *pSaves;
  tTutorialManager::RegisterSaveChunk(Saves);
  tOrbianSaveSystem::tSaveChunk* pChunk = Saves.FindChunk(tOrbianSaveSystem::SID_Tutorial);
  ASSERT_NE(pChunk, nullptr);
  EXPECT_EQ(pChunk->GetSlotSize(), 15);
  EXPECT_EQ(pChunk->m_Header.m_Version, 1);
  EXPECT_STREQ(pChunk->m_pName, "TutorialProgress");
  EXPECT_TRUE(pChunk->m_bSavePerProfile);
  // The chunk is registered before Commit, and Commit comes before the first save.
  Saves.Commit();
  // Each profile keeps its own bytes.
  for (int32_t Profile = 0; Profile < 3; ++Profile) {
    // The profiles get -10 to 4, 10 to 24 and 30 to 44. The ranges do not overlap, so bytes from
    // the wrong profile would show, and the negative values check that the sign survives.
    for (int32_t t = 0; t < tTutorialManager::NUMTUTORIALS; ++t)
      tTutorialManager::s_Progress[t] = static_cast<int8_t>(Profile * 20 + t - 10);
    Saves.SaveProfile(Profile);
  }
  // Wiped so that the values compared below can only come from LoadProfile.
  std::memset(tTutorialManager::s_Progress, 0, sizeof(tTutorialManager::s_Progress));
  for (int32_t Profile = 0; Profile < 3; ++Profile) {
    Saves.LoadProfile(Profile);
    for (int32_t t = 0; t < tTutorialManager::NUMTUTORIALS; ++t)
      EXPECT_EQ(tTutorialManager::s_Progress[t], static_cast<int8_t>(Profile * 20 + t - 10)) << Profile << " " << t;
  }
}

TEST_F(TutorialManager, SaveCallbacksCheckTheSize) {
  for (int32_t t = 0; t < tTutorialManager::NUMTUTORIALS; ++t) tTutorialManager::s_Progress[t] = static_cast<int8_t>(t);
  uint8_t Bytes[16] = {};
  tTutorialManager::SaveData(Bytes, 15, nullptr);
  EXPECT_EQ(Bytes[14], 14);
  EXPECT_EQ(m_Asserts.Count(), 0);
  uint8_t Short[14];
  std::memset(Short, 0xEE, sizeof(Short));
  // A save with the wrong size reports but still copies; the 0xEE fill shows which bytes were
  // written.
  tTutorialManager::SaveData(Short, 14, nullptr);
  EXPECT_TRUE(AUDIO_REPORTED("Size mismatch"));
  EXPECT_EQ(Short[13], 13) << "it copies at most the size it is given";
  m_Asserts.Clear();
  const uint8_t Loaded[15] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  // Loading is stricter than saving: a wrong size is refused outright and none of the bytes are
  // taken.
  EXPECT_FALSE(tTutorialManager::LoadData(Loaded, 14, nullptr));
  EXPECT_TRUE(AUDIO_REPORTED("Incorrect data size in tTutorialManager::LoadData()"));
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_DEFAULT);
#endif
  EXPECT_EQ(tTutorialManager::s_Progress[3], 3) << "a refused load keeps the progress";
  EXPECT_TRUE(tTutorialManager::LoadData(Loaded, 15, nullptr));
  EXPECT_EQ(tTutorialManager::s_Progress[3], 9);
  tTutorialManager::ResetData(nullptr);
  EXPECT_EQ(tTutorialManager::s_Progress[3], 0);
}

TEST_F(TutorialManager, LoadsOnTheLoadingThreadWhileTheQueueRuns) {
  // The loading thread reads the file once, into a manager that has none.
  TM()->Initialise();
  Say("NARRATION_A#");
  std::atomic<bool> bLoaded{false};
  std::thread Loader([&] {
    TM()->LoadXML();
    // Set only after LoadXML has returned, so the polling below spans the whole load.
    bLoaded = true;
  });
  // The main thread polls the queue and looks for a sequence meanwhile (how
  // many polls overlap the load depends on the machine): a sequence it sees
  // is whole.
  do {
    // The loop tests its condition last, so the queue is polled at least once even if the load is
    // already over.
    TM()->UpdateNarrationQueue();
    if (const tTutorialManager::tTutorialAudioSequence* pMain = TM()->FindAudioSequence("MAIN_MENU")) {
      EXPECT_EQ(pMain->m_nLinksInSequence, 3);
    }
  } while (!bLoaded.load());
  // The thread uses locals of this test by reference, so it has to end before they go out of
  // scope.
  Loader.join();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"NARRATION_A"}));
  // The reset makes SEG_1 the expected segment whatever progress the static array holds.
  ASSERT_TRUE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, true));
  EXPECT_EQ(Effect(TM()->m_pNarrationEntity), "SEG_1");
}

}  // namespace
