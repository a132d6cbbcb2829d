// The narration queue: lines play one after another, the queue's limits,
// termination, pausing, and the release build's delays and pause menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NarrationFixture.h"
#include "QFSnd/QFSndHandle.h"
#include "Screen/ScreenGameOptions.h"

namespace {

// The size depends on the build, so the shared tests count with this constant; a release build
// holds five.
constexpr int32_t kQueueSize = tTutorialManager::NARRATION_QUEUE_SIZE;

class NarrationQueue : public NarrationTest {
 protected:
  // Fills the queue with lines of the cues A to E in turn.
  void FillQueue() {
    // The cues repeat after five entries. NARRATION_F is left out on purpose, so a test can
    // recognise it as the line that was refused.
    static const char* const Cues[] = {"NARRATION_A#", "NARRATION_B#", "NARRATION_C#", "NARRATION_D#",
                                       "NARRATION_E#"};
    for (int32_t i = 0; i < kQueueSize; ++i) Say(Cues[i % 5]);
  }
};

TEST_F(NarrationQueue, AFullQueueRefusesAndGivesTheEntityBack) {
  // Counting the free entities first shows leaks: once the queue is full, exactly kQueueSize of
  // them may be missing, even though one more line was asked for.
  const int32_t Free = FreeEntities();
  FillQueue();
  EXPECT_EQ(static_cast<int32_t>(Queued().size()), kQueueSize);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  Say("NARRATION_F#");
  EXPECT_TRUE(AUDIO_REPORTED("NARRATION ERROR: Failed to queue narration samples!"));
  EXPECT_EQ(FreeEntities(), Free - kQueueSize) << "the refused line's entity is back in the pool";
  // Several frames pass so that the refused line would have had a chance to be heard.
  for (int32_t i = 0; i < 5; ++i) Frame();
  for (const std::string& rName : Playing()) EXPECT_NE(rName, "NARRATION_F");
}

// The entity taken for the line has to return to the pool when its cue does not exist, so the free
// count ends where it began.
TEST_F(NarrationQueue, AMissingCueIsReportedAndGivenBack) {
  const int32_t Free = FreeEntities();
  Say("NARRATION_NOT_THERE#");
  EXPECT_TRUE(AUDIO_REPORTED("NARRATION ERROR: Failed to find Cue NARRATION_NOT_THERE#"));
  EXPECT_EQ(FreeEntities(), Free);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(NarrationQueue, LinesNeverOverlap) {
  Say("NARRATION_A#");
  Say("NARRATION_B#");
  Say("NARRATION_C#");
  Say("NARRATION_D#");
  Say("NARRATION_E#");
  // Each line lasts a scripted number of frames once it plays.
  const int32_t Lengths[] = {3, 1, 4, 2, 5};
  std::vector<std::string> Heard;
  int32_t PlayedFrames = 0;
  // The 60 steps only keep a stuck queue from looping for ever. The loop ends as soon as the fifth
  // line is heard, so that line's length is not played out.
  for (int32_t Step = 0; Step < 60 && Heard.size() < 5; ++Step) {
    Frame();
    const std::vector<std::string> Now = Playing();
    ASSERT_LE(Now.size(), 1u) << "two lines in one frame at step " << Step;
    if (Now.empty()) continue;
    // A name other than the last one heard means that a new line has begun, and its frames are
    // counted from zero.
    if (Heard.empty() || Heard.back() != Now[0]) {
      Heard.push_back(Now[0]);
      PlayedFrames = 0;
    }
    // The line that plays is the head of the queue, so ending the head's voice ends that line. The
    // first one, for example, ends in its third frame.
    if (++PlayedFrames >= Lengths[Heard.size() - 1]) Finish(TM()->m_pNarrationQueue[0]);
  }
  EXPECT_EQ(Heard, (std::vector<std::string>{"NARRATION_A", "NARRATION_B", "NARRATION_C", "NARRATION_D",
                                             "NARRATION_E"}));
}

TEST_F(NarrationQueue, TheNextLineStartsInThePollAfterTheHeadEnds) {
  Say("NARRATION_A#");
  Say("NARRATION_B#");
  Frame();
  EXPECT_EQ(Playing(), (std::vector<std::string>{"NARRATION_A"}));
  Finish(TM()->m_pNarrationQueue[0]);
  Frame();  // drops the head and marks the next
  EXPECT_EQ(Queued(), (std::vector<std::string>{"NARRATION_B"}));
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Playing(), (std::vector<std::string>{"NARRATION_B"})) << "a ready head starts at once";
#else
  EXPECT_TRUE(Playing().empty());
  Frame();
  EXPECT_EQ(Playing(), (std::vector<std::string>{"NARRATION_B"}));
#endif
}

// Two skippable lines are waiting and the answer is still true; a single line that may not be
// skipped turns it to false.
TEST_F(NarrationQueue, IsNarrationFinishedLooksOnlyAtUnskippableLines) {
  EXPECT_TRUE(TM()->IsNarrationFinished());
  Say("NARRATION_A#", true);
  Say("NARRATION_B#", true);
  EXPECT_TRUE(TM()->IsNarrationFinished());
  Say("NARRATION_C#", false);
  EXPECT_FALSE(TM()->IsNarrationFinished());
}

// The three lines cover each case: a skippable one that plays, one that must stay, and a skippable
// one that has not begun.
TEST_F(NarrationQueue, TerminateAnySkipableNarration) {
  Say("NARRATION_A#", true);
  Say("NARRATION_B#", false);
  Say("NARRATION_C#", true);
  Frame();
  tSoundEntity* pHead = TM()->m_pNarrationQueue[0];
  tSoundEntity* pWaiting = TM()->m_pNarrationQueue[2];
  ASSERT_TRUE(pHead->GetIsPlaying());
  TM()->TerminateAnySkipableNarration();
  // The playing line is faded out rather than cut, so it keeps its place in the queue until its
  // voice has ended.
  EXPECT_EQ(Describe(pHead->GetHandle()), (std::vector<std::string>{"VOL 0 1000 EXP", "STOP 0 1000 LIN"}));
  EXPECT_TRUE(pWaiting->IsFree()) << "a waiting skippable line is given back";
  EXPECT_EQ(Queued(), (std::vector<std::string>{"NARRATION_A", "NARRATION_B"}));
  EXPECT_FALSE(TM()->IsNarrationFinished());
  // The flag of the fading head is cleared as well, although it is still queued.
  for (bool bSkipable : TM()->m_bNarrationInQueueSkipable) EXPECT_FALSE(bSkipable);
}

TEST_F(NarrationQueue, TerminateAllNarration) {
  const int32_t Free = FreeEntities();
  Say("NARRATION_A#");
  Say("NARRATION_B#");
  Say("NARRATION_C#", true);
  Frame();
  tSoundEntity* pHead = TM()->m_pNarrationQueue[0];
  // Both waiting lines go, whether skippable or not. Only the head, which can be heard, gets a
  // fade.
  TerminateAll();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"NARRATION_A"})) << "silent lines go at once";
  EXPECT_EQ(Describe(pHead->GetHandle()), (std::vector<std::string>{"VOL 0 1000 EXP", "STOP 0 1000 LIN"}));
  Frame();
  EXPECT_TRUE(TM()->EntityIsInQueue(pHead)) << "the playing one stays until it has finished";
  // The fake voice does not end by itself, so the test finishes it; the next frame then drops the
  // entry and every entity is back.
  Finish(pHead);
  Frame();
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(FreeEntities(), Free);
}

TEST_F(NarrationQueue, PauseHoldsTheHead) {
  Say("NARRATION_A#");
  Frame();
  tSoundEntity* pHead = TM()->m_pNarrationQueue[0];
  TM()->PauseAllNarration(true);
  EXPECT_EQ(Voice(pHead)->m_Pauses, (std::vector<bool>{true}));
  // The head ends and another line arrives while the queue is paused. The ended line is still
  // dropped, but its successor has to wait.
  Finish(pHead);
  Say("NARRATION_B#");
  Frame();
  Frame();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"NARRATION_B"}));
  EXPECT_TRUE(Playing().empty()) << "a paused queue starts nothing";
  TM()->PauseAllNarration(false);
  // Two frames are given because a development build marks the new head in one poll and starts it
  // in the next.
  Frame();
  Frame();
  EXPECT_EQ(Playing(), (std::vector<std::string>{"NARRATION_B"}));
  TM()->PauseAllNarration(true);
  TM()->PauseAllNarration(false);
  EXPECT_EQ(Voice(TM()->m_pNarrationQueue[0])->m_Pauses, (std::vector<bool>{true, false}));
}

// The entity is made by the caller and then handed over. From then on the queue keeps it out of
// the automatic reset and gives it back itself once it has ended.
TEST_F(NarrationQueue, EntityIsInQueueFollowsAnEntity) {
  tSoundEntity* pEntity = m_pSM->PreCacheSound("NARRATION_A#", false, false);
  EXPECT_FALSE(TM()->EntityIsInQueue(pEntity));
  TM()->InsertEntityIntoQueue(pEntity, false);
  EXPECT_TRUE(TM()->EntityIsInQueue(pEntity));
  EXPECT_TRUE(pEntity->GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET));
  Frame();
  Finish(pEntity);
  Frame();
  EXPECT_FALSE(TM()->EntityIsInQueue(pEntity));
  EXPECT_TRUE(pEntity->IsFree());
  // Null is not found, although unused places of the queue hold null.
  EXPECT_FALSE(TM()->EntityIsInQueue(nullptr));
}

// Here the queue must not free what it refuses, unlike a line it created itself in
// PlayNarration(). The caller still owns the entity and resets it.
TEST_F(NarrationQueue, AnInsertedEntityStaysItsCallersWhenRefused) {
  FillQueue();
  tSoundEntity* pEntity = m_pSM->PreCacheSound("NARRATION_F#", false, false);
  TM()->InsertEntityIntoQueue(pEntity, false);
  EXPECT_TRUE(AUDIO_REPORTED("NARRATION ERROR: Failed to queue narration samples!"));
  EXPECT_FALSE(pEntity->IsFree());
  EXPECT_FALSE(TM()->EntityIsInQueue(pEntity));
  pEntity->Reset();
}

#if ORBIAN_RELEASE_BUILD
TEST_F(NarrationQueue, ReleaseQueueHoldsFiveAndStopsTheSixth) {
  EXPECT_EQ(kQueueSize, 5);
  const int32_t Free = FreeEntities();
  FillQueue();
  Say("NARRATION_F#");
  EXPECT_EQ(FreeEntities(), Free - 5);
  EXPECT_EQ(Queued().size(), 5u);
  // Minus one stands for no delay, which is what Say() passes by default.
  EXPECT_EQ(TM()->m_sDelays[4], -1);
}

TEST_F(NarrationQueue, ReleaseDelayedHeadStartsThroughItsAutomation) {
  // The delay becomes a START automation on the handle. The entity already counts as started,
  // while the voice itself has not been started once.
  Say("NARRATION_A#", false, 800);
  tSoundEntity* pHead = TM()->m_pNarrationQueue[0];
  EXPECT_TRUE(pHead->Started()) << "it counts as started";
  EXPECT_EQ(Describe(pHead->GetHandle()), (std::vector<std::string>{"START 0 800 LIN"}));
  EXPECT_EQ(Voice(pHead)->m_Starts, 0);
  Say("NARRATION_B#");
  Finish(pHead);
  Frame();
  EXPECT_EQ(Playing(), (std::vector<std::string>{"NARRATION_B"})) << "without a delay it starts at once";
  // When the head is dropped the second line moves to entry 0, and the entry it leaves must not
  // hold a delay from before.
  EXPECT_EQ(TM()->m_sDelays[1], -1) << "the freed entry gets no delay";
}

TEST_F(NarrationQueue, ReleaseFollowsThePauseMenu) {
  Say("NARRATION_A#");
  Say("NARRATION_B#");
  tSoundEntity* pHead = TM()->m_pNarrationQueue[0];
  tSoundEntity* pSecond = TM()->m_pNarrationQueue[1];
  // The queue reads the menu state in its poll, so pausing takes effect in the next frame and
  // reaches the waiting line as well as the head.
  tScreenGameOptions::m_PauseMenuState = 1;
  Frame();
  EXPECT_TRUE(TM()->GetPaused());
  EXPECT_EQ(Voice(pHead)->m_Pauses, (std::vector<bool>{true}));
  EXPECT_EQ(Voice(pSecond)->m_Pauses, (std::vector<bool>{true}));
  Finish(pHead);
  Frame();
  EXPECT_FALSE(pSecond->Started()) << "the head is held while the menu is open";
  tScreenGameOptions::m_PauseMenuState = 0;
  // One frame is enough both to lift the pause and to start the line that became head while the
  // menu was open.
  Frame();
  EXPECT_FALSE(TM()->GetPaused());
  EXPECT_EQ(Voice(pSecond)->m_Pauses, (std::vector<bool>{true, false}));
  EXPECT_TRUE(pSecond->Started());
}

// An immediate end stops the voice directly, once, and leaves no automation behind.
TEST_F(NarrationQueue, ReleaseImmediateTerminationHasNoFade) {
  Say("NARRATION_A#");
  tSoundEntity* pHead = TM()->m_pNarrationQueue[0];
  ASSERT_TRUE(pHead->GetIsPlaying());
  TM()->TerminateAllNarration(true);
  EXPECT_TRUE(Describe(pHead->GetHandle()).empty());
  EXPECT_EQ(Voice(pHead)->m_Stops, 1);
}

TEST_F(NarrationQueue, ReleaseForcedSegmentIsNotSkippable) {
  ASSERT_TRUE(LoadSequences("<r><tutorial n=\"MAIN_MENU\"><s a=\"1\" b=\"SEG_1\"/><s a=\"2\" b=\"SEG_2\"/></tutorial></r>"));
  ASSERT_TRUE(TM()->PrepareTutorial(tTutorialManager::MAINMENU, false));
  // A forced segment has to count as unfinished narration, so it is queued as not skippable; the
  // unforced one after it may be skipped.
  Next(true);
  EXPECT_FALSE(TM()->m_bNarrationInQueueSkipable[0]);
  EXPECT_FALSE(TM()->IsNarrationFinished());
  Next(false);
  EXPECT_TRUE(TM()->m_bNarrationInQueueSkipable[1]);
}
#endif

}  // namespace
