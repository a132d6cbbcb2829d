// The progression: quest results, unlocks, puzzles, cards, the event queue,
// play time and the percentage, over small content packages.
#include <string>

#include "ProgressionFixture.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "QFSys/QFSys.h"
#include "Screen/ScreenScoreWidget.h"
#include "Support/FakeClock.h"

namespace {

using tProgression = tDBPackage::tProgression;

using tEvents = std::vector<std::pair<int32_t, const void*>>;

// Drives the progression through small content packages and checks each step in three places: the
// fields of the profile's record, the queued events and whether a save ran. A quest result takes
// two calls: SetQuizScore records the score and hands out pieces and cards, then EpisodeCompleted
// unlocks the episodes that follow. Events and the save mark pile up until they are cleared, so
// the tests call ClearEvents and Saved between steps to see what one call did. Loading a package
// starts the record afresh, which lets a test run several independent cases.
class Progression : public ProgressionTest {
 protected:
  // Events carry the address of the slot inside the loaded package, so comparing against this
  // pointer checks which slot was meant and not just that some piece came free.
  const tDBEpisode::tPuzzlePiece* Slot(int32_t EpisodeID, int32_t n) const {
    return Episode(EpisodeID)->GetPuzzlePieceByIndex(n);
  }
  const tDBSeries* Series(int32_t Index) const { return m_DB.GetSeries(Index); }
  const tDBPuzzle* Puzzle(int32_t n, tDBPackage::tDBPuzzleType Type) const { return Series(0)->GetPuzzle(n, Type); }
};

// A player who never chose an age group has no column in the quest's table:
// the quest still counts, and nothing is entered or reported.
TEST_F(Progression, AQuestWithoutAnAgeGroupEntersNoLocalScore) {
  LoadQuest();
  // 7 correct answers still give 7 x 7 = 49 quest points, so the missing age group affects the
  // leaderboard entry alone.
  EXPECT_TRUE(P().SetQuizScore(Episode(1), 0, 7, 0, tProfile::DIFFICULTY_NOTSET));
  EXPECT_EQ(SeriesRecord(0).m_QuestScore, 49);
  // With no valid column to look in, the test searches the head of each one; a 49 anywhere would
  // mean the score had slipped into another age group's column.
  for (int32_t Column = 0; Column < tScreenLeaderboard::NUM_COLUMNS; ++Column) {
    const tScreenLeaderboard::tScores* pEntry = tScreenLeaderboard::GetLocalScore(0, 0, Column);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_NE(pEntry->iScore, 49) << Column;
  }
  EXPECT_FALSE(m_Asserts.Contains("Leaderboard length index out of range")) << m_Asserts.Describe();
}

TEST_F(Progression, QuestResults) {
  JigsawManager::GenerateJigsaws();
  LoadQuest();
  // A first attempt of 7: best, last and first; 49 quest points; three pieces.
  EXPECT_TRUE(P().SetQuizScore(Episode(1), 0, 7, 0, tProfile::DIFFICULTY_ADULT));
  EXPECT_TRUE(Saved());
  // A reference into the live record, not a copy: the checks further down see what the later
  // SetQuizScore calls write.
  const tEpisodeProgression& r = EpisodeRecord(1);
  EXPECT_EQ(r.m_QuizScore, 7);
  EXPECT_EQ(r.m_QuizScoreLastAttempt, 7);
  EXPECT_EQ(r.m_QuizScoreFirstAttempt, 7);
  EXPECT_TRUE(r.m_QuizAttempted);
  EXPECT_EQ(r.m_NumPieces, 3);
  EXPECT_EQ(SeriesRecord(0).m_QuestScore, 49);
  EXPECT_EQ(Events(), (tEvents{{tDBPackage::JigsawPieceUnlocked, Slot(1, 0)},
                               {tDBPackage::JigsawPieceUnlocked, Slot(1, 1)},
                               {tDBPackage::JigsawPieceUnlocked, Slot(1, 2)}}));
  // The slots hold the level-0 jigsaw of series 0, which withholds nothing.
  EXPECT_EQ(JigsawManager::GetJigsaw(0, 0, false)->GetNumBasketPieces(), 0);
  EXPECT_EQ(JigsawManager::NumJigsawsPiecesLeftForSeries(0), 116);
  // The quest's leaderboard entry: the series' quest score in the
  // difficulty's column, under the profile's name.
  const tScreenLeaderboard::tScores* pEntry = tScreenLeaderboard::GetLocalScore(0, 0, tProfile::DIFFICULTY_ADULT);
  ASSERT_NE(pEntry, nullptr);
  EXPECT_STREQ(pEntry->szPlayerName, "Kim");
  EXPECT_EQ(pEntry->iScore, 49);
  EXPECT_EQ(pEntry->iDifficulty, 3);
  EXPECT_EQ(pEntry->iRank, 1);
  // 7 correct answers unlock one listed episode.
  P().ClearEvents();
  // Episode 1 lists 99, 2, 3 and 4, and 7 correct answers allow one unlock. 99 names no episode
  // and is passed over without using up that one, so episode 2 is unlocked and 3 stays locked.
  EXPECT_EQ(P().EpisodeCompleted(Episode(1), 7), tProgression::EPISODE_COMPLETED);
  EXPECT_TRUE(Saved());
  EXPECT_TRUE(P().IsEpisodeCompleted(Episode(1)));
  EXPECT_TRUE(P().IsEpisodeUnlocked(Episode(2)));
  EXPECT_FALSE(P().IsEpisodeUnlocked(Episode(3)));
  EXPECT_EQ(Events(), (tEvents{{tDBPackage::EpisodeUnlocked, Episode(2)}}));
  // The messages are there to find only in builds with asserts on. "Hawks" is episode 2's own name
  // from the package, which shows that the text names the unlocked episode and not the completed
  // one.
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Episode 1 unlocks episode 99, which does not exist")) << m_Asserts.Describe();
    EXPECT_NE(m_Asserts.Printed().find("Unlocking Episode: Hawks.\n"), std::string::npos) << m_Asserts.Printed();
    EXPECT_NE(m_Asserts.Printed().find("Unlocking a piece of jigsaw 0 of series 0.\n"), std::string::npos);
  }

  // Later attempts that do not beat the best change the last attempt only.
  P().ClearEvents();
  // 5 is below the best and 7 equals it: a tie counts as no improvement. The last attempt changes
  // in the record in both cases, yet no save is made for it.
  for (int32_t Score : {5, 7}) {
    EXPECT_FALSE(P().SetQuizScore(Episode(1), 0, Score, 0, 2)) << Score;
    EXPECT_EQ(r.m_QuizScoreLastAttempt, Score);
    EXPECT_EQ(r.m_QuizScore, 7);
    EXPECT_EQ(r.m_QuizScoreFirstAttempt, 7);
    EXPECT_FALSE(Saved());
  }
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(SeriesRecord(0).m_QuestScore, 49);

  // A better 9 earns the fourth piece only and adds 2 x 2.
  EXPECT_TRUE(P().SetQuizScore(Episode(1), 0, 9, 0, 2));
  // Points grow by the square of the improvement, not to the square of the new score: 49 + (9 - 7)
  // x (9 - 7) = 53, where 9 x 9 would be 81.
  EXPECT_EQ(SeriesRecord(0).m_QuestScore, 53);
  EXPECT_EQ(Events(), (tEvents{{tDBPackage::JigsawPieceUnlocked, Slot(1, 3)}}));
  EXPECT_EQ(r.m_QuizScoreFirstAttempt, 7);
}

// Runs EpisodeCompleted alone, without SetQuizScore before it, so the result depends on the
// correct answers passed in, the clue and the episode's unlock list. Seven answers are the least
// that complete an episode; from eight up two listed episodes are unlocked, as far as the list
// reaches.
TEST_F(Progression, CompletingEpisodes) {
  const struct {
    const char* m_pName;
    int32_t m_Episode;
    int32_t m_Correct;
    bool m_bSolveClue;
    int32_t m_Result;
    std::vector<int32_t> m_Unlocked;  // episode ids, in queue order
  } Cases[] = {
      {"7 unlocks one", 1, 7, false, tProgression::EPISODE_COMPLETED, {2}},
      {"8 unlocks two", 1, 8, false, tProgression::EPISODE_COMPLETED, {2, 3}},
      {"10 unlocks two", 1, 10, false, tProgression::EPISODE_COMPLETED, {2, 3}},
      {"6 is too few", 1, 6, false, tProgression::EPISODE_TOO_FEW_CORRECT, {}},
      {"an unsolved clue", 3, 9, false, tProgression::EPISODE_CLUE_UNSOLVED, {}},
      {"a solved clue", 3, 9, true, tProgression::EPISODE_COMPLETED, {4}},
      {"nothing to unlock", 5, 10, false, tProgression::EPISODE_COMPLETED, {}},
  };
  for (const auto& c : Cases) {
    // Reloading for each case clears the unlocks of the one before; otherwise episode 2 would
    // already be unlocked in the second case and raise no event.
    LoadQuest();
    // Solving the clue queues an event and saves by itself. Both are cleared here so that the
    // checks below see the effects of EpisodeCompleted alone.
    if (c.m_bSolveClue) {
      EXPECT_TRUE(P().CrypticClueCompleted(Episode(3)->GetCrypticClue()));
      P().ClearEvents();
      Saved();
    }
    EXPECT_EQ(P().EpisodeCompleted(Episode(c.m_Episode), c.m_Correct), c.m_Result) << c.m_pName;
    tEvents Expected;
    for (int32_t ID : c.m_Unlocked) Expected.push_back({tDBPackage::EpisodeUnlocked, Episode(ID)});
    EXPECT_EQ(Events(), Expected) << c.m_pName;
    // The save goes with the unlocks and not with the completion: episode 5 has nothing to unlock,
    // so it is completed without a save from this call.
    EXPECT_EQ(Saved(), !c.m_Unlocked.empty()) << c.m_pName;
    EXPECT_EQ(P().IsEpisodeCompleted(Episode(c.m_Episode)), c.m_Result == tProgression::EPISODE_COMPLETED)
        << c.m_pName;
  }
  EXPECT_EQ(P().EpisodeCompleted(nullptr, 10), tProgression::EPISODE_INVALID);
}

TEST_F(Progression, PiecesGoOnlyToSlotsHoldingAJigsaw) {
  LoadQuest();
  JigsawManager::GenerateJigsaws();
  // Episode 3 holds the jigsaw's last two pieces: an 8 earns three slots.
  EXPECT_TRUE(P().SetQuizScore(Episode(3), 0, 8, 0, 1));
  EXPECT_EQ(Events(), (tEvents{{tDBPackage::JigsawPieceUnlocked, Slot(3, 0)},
                               {tDBPackage::JigsawPieceUnlocked, Slot(3, 1)},
                               {tDBPackage::JigsawPieceUnlocked, Slot(3, 2)}}));
  // 12 of the 14 pieces go to episodes 1, 5 and 2, which leaves two for episode 3. Its third slot
  // is earned and reported as an event all the same, but has no puzzle to pass a piece to.
  EXPECT_EQ(Slot(3, 2)->m_pPuzzle, nullptr);
  // Only the two slots holding a puzzle reach the jigsaw (level 0, which withholds nothing).
  if (kAssertsOn) {
    const std::string& Printed = m_Asserts.Printed();
    size_t Count = 0;
    // Each search starts one character past the last hit; starting at the hit itself would find
    // the same message again without end.
    for (size_t At = Printed.find("Unlocking a piece of jigsaw 0 of series 0.\n"); At != std::string::npos;
         At = Printed.find("Unlocking a piece of jigsaw 0 of series 0.\n", At + 1))
      ++Count;
    EXPECT_EQ(Count, 2u);
  }
  EXPECT_EQ(JigsawManager::GetJigsaw(0, 0, false)->GetNumBasketPieces(), 0);
}

// m_Cards counts perfect quizzes per series: the first makes it 1, the second gives a card and
// sets it back to 0. Cards are held as bits, one word for each series, with the card's index as
// the bit number.
TEST_F(Progression, PerfectQuizzesEarnCards) {
  LoadQuest();
  // Two perfect quizzes in one series: one card, and the count starts again.
  EXPECT_TRUE(P().SetQuizScore(Episode(1), 0, 10, 0, 0));
  EXPECT_EQ(SeriesRecord(0).m_Cards, 1);
  P().ClearEvents();
  EXPECT_TRUE(P().SetQuizScore(Episode(5), 0, 10, 0, 0));
  EXPECT_EQ(SeriesRecord(0).m_Cards, 0);
  EXPECT_EQ(Record().m_Zantic.m_Unlocked[0], 1u);
  EXPECT_EQ(P().GetNumUnlockedCardsDuringPlay(), 1);
  // The same quiz also earns pieces, and their events come before the card's, so the check takes
  // the last entry. The card event carries no data.
  EXPECT_EQ(Events().back(), (std::pair<int32_t, const void*>{tDBPackage::ZanticCardUnlocked, nullptr}));

  // One perfect quiz in each of two series: none.
  LoadQuest();
  EXPECT_TRUE(P().SetQuizScore(Episode(1), 0, 10, 0, 0));
  EXPECT_TRUE(P().SetQuizScore(Episode(21), 1, 10, 0, 0));
  EXPECT_EQ(Record().m_Zantic.m_Unlocked[0], 0u);
  EXPECT_EQ(Record().m_Zantic.m_Unlocked[1], 0u);

  // The next card is the lowest not held; with all 30 held nothing changes.
  Record().m_Zantic.m_Unlocked[0] = 0x3FFFFFFFu;
  P().ClearEvents();
  Saved();
  P().UnlockNextZanticCard(Series(0));
  EXPECT_EQ(Record().m_Zantic.m_Unlocked[0], 0x3FFFFFFFu);
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(Saved());
  EXPECT_EQ(P().GetNumUnlockedCardsDuringPlay(), 0);
  Record().m_Zantic.m_Unlocked[0] = 0x3FFFFFFBu;
  P().UnlockNextZanticCard(Series(0));
  EXPECT_EQ(Record().m_Zantic.m_Unlocked[0], 0x3FFFFFFFu);

  // Starter cards, and the development unlock of every card.
  Record().m_Zantic.m_Unlocked[0] = 0;
  P().UnlockZanticStarterCards();
  // Of the two cards, the first is marked as a starter in the package and the second is not. The
  // second has progression index 3, the index asked for after the development unlock below.
  EXPECT_TRUE(P().IsZanticCardUnlocked(Series(0), Series(0)->GetFactFile(0)));
  EXPECT_FALSE(P().IsZanticCardUnlocked(Series(0), Series(0)->GetFactFile(1)));
  P().UnlockAllZanticByCheating(Series(0));
  EXPECT_TRUE(P().IsZanticCardUnlocked(Series(0), 3));
  EXPECT_FALSE(P().IsZanticCardUnlocked(nullptr, 3));
}

TEST_F(Progression, NextSeriesToUnlock) {
  LoadQuest();
  // Sets the two record fields the choice depends on and replaces the computed percentage, so
  // thresholds can be tested without scoring episodes. The replacement is static and outlives the
  // test object, which is why the fixture puts it back to 0.
  auto Next = [&](int32_t First, int32_t Unlocked, int32_t Percent) {
    Record().m_FirstSeriesUnlocked = static_cast<int8_t>(First);
    Record().m_NumSeriesUnlocked = static_cast<int8_t>(Unlocked);
    tProgression::SetDebugPercentComplete(Percent);
    return P().GetNextSeriesToUnlock();
  };
  EXPECT_EQ(Next(3, 2, 30), 0);
  // Every row at each threshold and just below it.
  const int32_t Table[5][4] = {{1, 3, 4, 0}, {0, 4, 3, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {0, 1, 3, 0}};
  const int32_t Thresholds[3] = {10, 30, 60};
  for (int32_t First = 0; First < 5; ++First) {
    for (int32_t n = 1; n <= 3; ++n) {
      EXPECT_EQ(Next(First, n, Thresholds[n - 1]), Table[First][n - 1]) << First << " " << n;
      EXPECT_EQ(Next(First, n, Thresholds[n - 1] - 1), -1) << First << " " << n;
    }
    EXPECT_EQ(Next(First, 4, 100), -1) << "the fourth threshold is beyond 100";
  }
  // Nothing unlocked yet, and counts from a saved game outside the tables.
  EXPECT_EQ(Next(-1, 0, 100), -1);
  // At 100 percent no threshold below it can be the reason for refusing, so each -1 comes from the
  // count or the first series being out of range. Here five unlocked series lie past the last
  // column.
  EXPECT_EQ(Next(0, 5, 100), -1);
  EXPECT_EQ(Next(7, 1, 100), -1);
  EXPECT_EQ(Next(-3, 2, 100), -1);
  EXPECT_EQ(Next(2, -1, 100), -1);

  // A quest result queues the series' unlock when one is due.
  Next(1, 1, 10);
  // Series 1 first, one series unlocked and 10 percent: an unlock is due. The percentage stays
  // forced during the quest, so one correct answer is enough for the series event to follow, as
  // the last in the queue.
  P().ClearEvents();
  EXPECT_TRUE(P().SetQuizScore(Episode(5), 0, 1, 0, 0));
  EXPECT_EQ(Events().back(), (std::pair<int32_t, const void*>{tDBPackage::SeriesUnlocked, nullptr}));
}

TEST_F(Progression, PercentComplete) {
  // 40 episodes in two series.
  std::string Source = "series { series_id 1 }\nseries { series_id 2 }\n";
  for (int32_t i = 0; i < 40; ++i)
    Source += "episode { episode_id " + std::to_string(100 + i) + " series_id " + std::to_string(1 + i / 20) +
              " progression_index " + std::to_string(i % 20) + " }\n";
  ASSERT_TRUE(Load(Source));
  for (int32_t i = 0; i < 40; ++i) Record().m_Series[i / 20].m_Episode[i % 20].m_QuizScore = 10;
  EXPECT_EQ(P().GetPercentComplete(), 100);
  Record().m_Series[1].m_Episode[7].m_QuizScore = 9;
  // 399 of 400 points are 99.75 percent, cut to 99 and not rounded up, so 100 is reached only with
  // full marks throughout.
  EXPECT_EQ(P().GetPercentComplete(), 99);
  Record().m_Series[0].m_Episode[0].m_QuizScore = 0;
  EXPECT_EQ(P().GetPercentComplete(), 97);  // 389 of 400
  ASSERT_TRUE(Load("series { series_id 1 }\n"));
  // A series without episodes has no points to divide by; the answer is 0, not 100.
  EXPECT_EQ(P().GetPercentComplete(), 0);
}

TEST_F(Progression, EventQueue) {
  LoadQuest();
  // Only the addresses serve, as 51 distinct data pointers; the values are never read. The queue
  // holds 50 events and drops the newest when full: entries 0 to 49 still match the first 50 tags
  // in order.
  int32_t Tags[51];
  for (int32_t i = 0; i < 51; ++i) P().EnqueueEvent(tDBPackage::PuzzleUnlocked, &Tags[i]);
  EXPECT_EQ(P().GetNumEvents(), 50);
  for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(P().PeekEvent(i)->m_Data, &Tags[i]);
  EXPECT_EQ(P().PeekEvent(50), nullptr);
  EXPECT_EQ(P().PeekEvent(-1), nullptr);
  P().ClearEvents();
  EXPECT_EQ(P().GetNumEvents(), 0);
  // PeekEvent checks the index against the queue's capacity and not the number of events: slot 0
  // of an empty queue gives an entry of type Nothing, while 50 and -1 give null. A non-null result
  // therefore doesn't prove that an event is waiting.
  EXPECT_EQ(P().PeekEvent(0)->m_Type, tDBPackage::Nothing);
  P().EnqueueEvent(tDBPackage::GameCompleted, nullptr);
  EXPECT_EQ(P().PeekEvent(0)->m_Type, tDBPackage::GameCompleted);
}

TEST_F(Progression, IndicesBeyondThe32BitsHaveNoBit) {
  ASSERT_TRUE(Load(R"(
series { series_id 1
  puzzle { series_id 1 type 2 progression_index 31 }
  puzzle { series_id 1 type 2 progression_index 32 }
  puzzle { series_id 1 type 2 progression_index 35 }
}
episode { episode_id 1 series_id 1 progression_index 31 }
episode { episode_id 2 series_id 1 progression_index 32 }
episode { episode_id 3 series_id 1 progression_index 35 }
)"));
  const tDBSeries* pSeries = m_DB.GetSeries(0);
  // Episodes and slide puzzles have progression indices 31, 32 and 35. On x86 a shift count is
  // taken modulo 32, so an unguarded shift would turn 32 into bit 0 and 35 into bit 3. The exact
  // masks below show that just bit 31 was set. PuzzleCompleted still returns true for a puzzle
  // without a bit.
  for (int32_t i = 0; i < 3; ++i) {
    P().EpisodePlayed(Episode(1 + i));
    P().SlidePuzzleUnlocked(pSeries->GetPuzzle(i, tDBPackage::SlidePuzzle));
    EXPECT_TRUE(P().PuzzleCompleted(pSeries->GetPuzzle(i, tDBPackage::SlidePuzzle)));
  }
  EXPECT_EQ(SeriesRecord(0).m_EpisodePlayed, 0x80000000u);
  EXPECT_EQ(SeriesRecord(0).m_SliderPuzzleUnlocked, 0x80000000u);
  EXPECT_EQ(SeriesRecord(0).m_SliderPuzzleCompleted, 0x80000000u);
  EXPECT_TRUE(P().IsEpisodePlayed(Episode(1)));
  EXPECT_FALSE(P().IsEpisodePlayed(Episode(2)));
  EXPECT_FALSE(P().IsEpisodePlayed(Episode(3)));
  EXPECT_FALSE(P().IsSlidePuzzleUnlocked(pSeries->GetPuzzle(2, tDBPackage::SlidePuzzle)));
  // Episodes beyond the 32 records keep no score.
  EXPECT_FALSE(P().SetQuizScore(Episode(2), 0, 8, 0, 0));
  EXPECT_EQ(P().GetQuizScore(Episode(2)), -1);
  EXPECT_EQ(ProgressionBit(31), 0x80000000u);
  EXPECT_EQ(ProgressionBit(32), 0u);
  EXPECT_EQ(ProgressionBit(-1), 0u);
}

TEST_F(Progression, Puzzles) {
  ASSERT_TRUE(Load(R"(
series { series_id 1
  puzzle { series_id 1 type 0 jigsaw_level 1 progression_index 0 }
  puzzle { series_id 1 type 0 jigsaw_level 2 progression_index 1 }
  puzzle { series_id 1 type 0 jigsaw_level 3 progression_index 2 }
  puzzle { series_id 1 type 2 progression_index 0 }
  puzzle { series_id 1 type 1 progression_index 4 }
  puzzle { series_id 9 type 1 progression_index 4 }
}
)"));
  const tDBSeries* s = m_DB.GetSeries(0);
  SeriesRecord(0).m_JigsawLevel = 2;
  Saved();
  // The series starts at jigsaw level 2, so finishing a jigsaw of level 1 or 2 is accepted but
  // neither saved nor marked. Level 3 raises the level, saves and sets bit 2, its progression
  // index, which gives the 4 checked below.
  const struct {
    int32_t m_Level;
    bool m_bMoves;
  } Jigsaws[] = {{1, false}, {2, false}, {3, true}};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(P().PuzzleCompleted(s->GetPuzzle(i, tDBPackage::Jigsaw))) << i;
    EXPECT_EQ(Saved(), Jigsaws[i].m_bMoves) << i;
  }
  EXPECT_EQ(SeriesRecord(0).m_JigsawLevel, 3);
  EXPECT_EQ(SeriesRecord(0).m_JigsawPuzzleCompleted, 4u);
  EXPECT_EQ(P().GetJigsawLevel(s), 3);
  EXPECT_EQ(P().GetJigsawLevel(nullptr), -1);

  const tDBPuzzle* pSlide = s->GetPuzzle(0, tDBPackage::SlidePuzzle);
  EXPECT_TRUE(P().PuzzleCompleted(pSlide));
  EXPECT_TRUE(Saved());
  // Unlike a jigsaw at or below the current level, a slide puzzle completed a second time returns
  // false, again without a save.
  EXPECT_FALSE(P().PuzzleCompleted(pSlide));
  EXPECT_FALSE(Saved());
  EXPECT_TRUE(P().IsSlidePuzzleCompleted(pSlide));

  const tDBPuzzle* pSquares = s->GetPuzzle(0, tDBPackage::Squares);
  P().SquarePuzzleUnlocked(pSquares);
  EXPECT_TRUE(P().IsSquarePuzzleUnlocked(pSquares));
  EXPECT_TRUE(P().PuzzleCompleted(pSquares));
  EXPECT_TRUE(P().IsSquaresPuzzleCompleted(pSquares));
  // The bit comes from the progression index, 4, and not from the puzzle's position 0 among the
  // squares puzzles: 1 << 4 is 0x10.
  EXPECT_EQ(SeriesRecord(0).m_SquaresPuzzleCompleted, 0x10u);
  // A puzzle of a series the database does not hold, and none at all.
  EXPECT_FALSE(P().PuzzleCompleted(s->GetPuzzle(1, tDBPackage::Squares)));
  EXPECT_FALSE(P().PuzzleCompleted(nullptr));
  EXPECT_FALSE(P().IsJigsawPuzzleCompleted(nullptr));

  P().UnlockAllPuzzlesByCheating(s);
  EXPECT_EQ(SeriesRecord(0).m_JigsawLevel, 99);
  EXPECT_EQ(SeriesRecord(0).m_SquaresPuzzleUnlocked, ~0u);
  // The puzzle select screen's unlock reports every square puzzle of the
  // series unlocked.
  for (int32_t n = 0; n < s->GetPuzzleCount(tDBPackage::Squares); ++n) {
    const tDBPuzzle* pPuzzle = s->GetPuzzle(n, tDBPackage::Squares);
    // The second squares puzzle names series 9, which the package doesn't hold, so it has no
    // record to look up and is left out.
    if (pPuzzle->GetSeriesID() == s->GetSeriesID()) {
      EXPECT_TRUE(P().IsSquarePuzzleUnlocked(pPuzzle)) << n;
    }
  }
}

// Unlocking a series opens its two slide puzzles, bits 0 and 1, and its root episodes: episode 1
// at index 0 and episode 5 at index 4. The first series unlocked is remembered and stays when a
// second follows; a repeated unlock returns false and leaves count and save alone.
TEST_F(Progression, UnlockingASeries) {
  LoadQuest();
  EXPECT_TRUE(P().UnlockSeries(Series(0)));
  EXPECT_TRUE(Saved());
  EXPECT_TRUE(P().IsSeriesUnlocked(Series(0)));
  EXPECT_FALSE(P().IsSeriesUnlocked(Series(1)));
  EXPECT_EQ(SeriesRecord(0).m_SliderPuzzleUnlocked, 3u);
  // The roots: no episode of the series lists 1 or 5.
  EXPECT_EQ(SeriesRecord(0).m_EpisodeUnlocked, (1u << 0) | (1u << 4));
  EXPECT_EQ(Record().m_FirstSeriesUnlocked, 0);
  EXPECT_EQ(Record().m_NumSeriesUnlocked, 1);
  EXPECT_FALSE(P().UnlockSeries(Series(0)));
  EXPECT_FALSE(Saved());
  EXPECT_TRUE(P().UnlockSeries(Series(1)));
  EXPECT_EQ(Record().m_FirstSeriesUnlocked, 0);
  EXPECT_EQ(Record().m_NumSeriesUnlocked, 2);
  EXPECT_FALSE(P().UnlockSeries(nullptr));

  P().UnlockAllEpisodesByCheating(Series(0));
  // The development unlock fills the whole word, not just the bits of the five episodes, and
  // solves the clue as well.
  EXPECT_EQ(SeriesRecord(0).m_EpisodeCompleted, ~0u);
  EXPECT_TRUE(P().IsCrypticClueCompleted(Episode(3)->GetCrypticClue()));
}

TEST_F(Progression, CrypticClues) {
  LoadQuest();
  const tDBCrypticClue* pClue = Episode(3)->GetCrypticClue();
  ASSERT_NE(pClue, nullptr);
  EXPECT_FALSE(P().IsCrypticClueCompleted(pClue));
  // A missing clue counts as solved, while completing a missing one fails below.
  EXPECT_TRUE(P().IsCrypticClueCompleted(nullptr));
  // Solving the same clue twice succeeds and saves both times, but the event is queued once and
  // the count of solved clues stays at 1.
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(P().CrypticClueCompleted(pClue));
    EXPECT_TRUE(Saved());
  }
  EXPECT_EQ(Events(), (tEvents{{tDBPackage::CrypticClueCompleted, pClue}}));
  EXPECT_EQ(P().GetDecryptedCount(), 1);
  EXPECT_TRUE(P().IsCrypticClueCompleted(pClue));
  EXPECT_FALSE(P().CrypticClueCompleted(nullptr));
}

TEST_F(Progression, PlayTime) {
  LoadQuest();
  const struct {
    const char* m_pName;
    uint64_t m_StartMs;  // where the clock starts
  } Cases[] = {{"plain", 1000}, {"across the wrap", uint64_t{0x100000000} - 30000}};
  // The second case starts 30 seconds before a 32-bit millisecond counter wraps, so the minute
  // spans the wrap; unsigned subtraction still gives 60000. Exactly 60000 ms is not yet a minute,
  // 60001 is. The start then moves by 60000 and not to the present, which keeps the odd
  // millisecond for the next minute.
  for (const auto& c : Cases) {
    FakeClock Clock(OSMillisecondsToTicks(c.m_StartMs));
    Profile()->Initialise(0);
    P().StartPlayTime();
    const uint32_t Start = P().GetStartPlayTime();
    EXPECT_EQ(Start, QFSys_GetTime()) << c.m_pName;
    Clock.AdvanceMilliseconds(60000);
    P().UpdatePlayTime();
    EXPECT_EQ(Profile()->GetPlayMinutes(), 0u) << c.m_pName;
    Clock.AdvanceMilliseconds(1);
    P().UpdatePlayTime();
    EXPECT_EQ(Profile()->GetPlayMinutes(), 1u) << c.m_pName;
    EXPECT_EQ(P().GetStartPlayTime(), Start + 60000u) << c.m_pName;
    P().UpdatePlayTime();
    EXPECT_EQ(Profile()->GetPlayMinutes(), 1u) << c.m_pName;
    // Out of play nothing counts.
    P().StopPlayTime();
    Clock.AdvanceMilliseconds(300000);
    P().UpdatePlayTime();
    EXPECT_EQ(Profile()->GetPlayMinutes(), 1u) << c.m_pName;
    EXPECT_FALSE(P().IsInPlay());
  }
  // Without an active profile the minutes go to nobody.
  FakeClock Clock;
  P().StartPlayTime();
  tOrbianSaveSystem::Get()->SetActiveProfile(-1);
  Clock.AdvanceMilliseconds(60001);
  P().UpdatePlayTime();
  tOrbianSaveSystem::Get()->SetActiveProfile(0);
  // The 1 is what the last case of the loop left; the minute that ran out while no profile was
  // active was not added later.
  EXPECT_EQ(Profile()->GetPlayMinutes(), 1u);
}

// Awards run from 0 to 69, so 70 and -1 are refused. Once 69 is held, asking again with another
// first argument returns false: the award is recorded once. The unlock itself doesn't save.
TEST_F(Progression, Awards) {
  LoadQuest();
  EXPECT_FALSE(P().AchievementUnlock(0, 70));
  EXPECT_FALSE(P().AchievementUnlock(0, -1));
  EXPECT_TRUE(P().AchievementUnlock(3, 69));
  EXPECT_FALSE(P().AchievementUnlock(0, 69));
  EXPECT_TRUE(P().IsAchievementUnlocked(69));
  EXPECT_FALSE(P().IsAchievementUnlocked(70));
  EXPECT_FALSE(Saved());
}

// Completing every standard episode with full marks completes the game once,
// at the last one; a kind with no episodes (downloaded ones: this console
// never has any) is never completed.
TEST_F(Progression, GameCompleted) {
  LoadQuest();
  int32_t Queued = 0;
  const int32_t Order[] = {1, 5, 2, 3, 4, 21};
  // Solved beforehand, since episode 3 would otherwise stop at its unsolved clue and the game
  // could not be completed.
  EXPECT_TRUE(P().CrypticClueCompleted(Episode(3)->GetCrypticClue()));
  for (int32_t ID : Order) {
    P().ClearEvents();
    const int32_t Series = Episode(ID)->GetSeries()->GetIndex();
    // The score has to be recorded before EpisodeCompleted runs, because full marks in the record
    // decide whether the game is complete. Episode 21 is the sole episode of the second series and
    // comes last, so finishing the whole first series is shown not to be enough.
    EXPECT_TRUE(P().SetQuizScore(Episode(ID), Series, 10, 0, 0));
    EXPECT_EQ(P().EpisodeCompleted(Episode(ID), 10), tProgression::EPISODE_COMPLETED);
    for (const auto& e : Events()) Queued += e.first == tDBPackage::GameCompleted;
    EXPECT_EQ(Queued, ID == 21 ? 1 : 0) << ID;
    EXPECT_EQ(Record().m_CompletedStandard, ID == 21) << ID;
    EXPECT_FALSE(Record().m_CompletedDLC) << ID;
  }
  // Once only.
  P().ClearEvents();
  EXPECT_EQ(P().EpisodeCompleted(Episode(1), 10), tProgression::EPISODE_COMPLETED);
  P().GameCompletedEvent(false);
  P().GameCompletedEvent(true);
  for (const auto& e : Events()) EXPECT_NE(e.first, tDBPackage::GameCompleted);
  EXPECT_FALSE(Record().m_CompletedDLC);
}

TEST_F(Progression, DownloadedEpisodesFollowCompletedOnes) {
  ASSERT_TRUE(Load(R"(
series { series_id 1 }
episode { episode_id 1 series_id 1 progression_index 0 unlock_episode_ids [2 3] }
episode { episode_id 2 series_id 1 progression_index 1 dlc 1 }
episode { episode_id 3 series_id 1 progression_index 2 }
)"));
  P().CheckDLCEpisodesAreUnlocked();
  EXPECT_TRUE(Events().empty());
  // Sets bit 0, episode 1, straight in the record, as in a saved game that was played before the
  // download. Episode 1 lists 2 and 3, but just the downloaded episode 2 is unlocked, bit 1.
  // Calling again adds no second event, and none of the calls saves.
  SeriesRecord(0).m_EpisodeCompleted = 1;
  P().CheckDLCEpisodesAreUnlocked();
  EXPECT_EQ(Events(), (tEvents{{tDBPackage::EpisodeUnlocked, Episode(2)}}));
  EXPECT_EQ(SeriesRecord(0).m_EpisodeUnlocked, 2u);
  P().CheckDLCEpisodesAreUnlocked();
  EXPECT_EQ(P().GetNumEvents(), 1);
  EXPECT_FALSE(Saved());
  // The downloaded kind completes with its own episode.
  EXPECT_TRUE(P().SetQuizScore(Episode(2), 0, 10, 0, 0));
  P().ClearEvents();
  EXPECT_EQ(P().EpisodeCompleted(Episode(2), 10), tProgression::EPISODE_COMPLETED);
  // Episode 2 is the one downloaded episode, so its full marks complete that kind; episodes 1 and
  // 3 have no score, so the standard kind stays open.
  EXPECT_TRUE(Record().m_CompletedDLC);
  EXPECT_FALSE(Record().m_CompletedStandard);
}

// A null episode makes SetQuizScore enter a quiz mode result. The second argument then picks the
// table and the fourth the column, whereas a quest takes its column from the difficulty, the last
// argument.
TEST_F(Progression, QuizModeResults) {
  LoadQuest();
  // Without a team that played nothing is entered.
  EXPECT_TRUE(P().SetQuizScore(nullptr, 4, 0, 2, 1));
  EXPECT_TRUE(Saved());
  EXPECT_EQ(Leader(4, 2), "");
  // The first participating team's widget score, in the length's column.
  tGameSession* pSession = tGameSession::Get();
  pSession->SetGameMode(tGameSession::Quiz);
  // Teams 0 and 1 have no members, which makes team 2 the first that takes part. Its widget score
  // of 3100 is entered although the correct answers passed in are 0.
  pSession->GetTeam(2)->AddMember(pSession->GetParticipant(pSession->AddParticipant(1)));
  tScreenScoreWidget::SetScore(2, 3100, false);
  EXPECT_TRUE(P().SetQuizScore(nullptr, 1, 0, 2, 1));
  EXPECT_EQ(Leader(1, 2), "Kim");
  EXPECT_EQ(tScreenLeaderboard::GetLocalScore(1, 0, 2)->iScore, 3100);
  EXPECT_EQ(tScreenLeaderboard::GetLocalScore(1, 0, 2)->iDifficulty, 2);
  // No profile, no local entry.
  tOrbianSaveSystem::Get()->SetActiveProfile(-1);
  // Column 0 of table 4 has not been written by this test, so a name there could come only from
  // this call. The call still returns true without a profile.
  EXPECT_TRUE(P().SetQuizScore(nullptr, 4, 0, 0, 1));
  tOrbianSaveSystem::Get()->SetActiveProfile(0);
  EXPECT_EQ(Leader(4, 0), "") << "nothing entered without a profile";
  // A team of two is reported.
  pSession->GetTeam(2)->AddMember(pSession->GetParticipant(pSession->AddParticipant(3)));
  EXPECT_TRUE(P().SetQuizScore(nullptr, 4, 0, 0, 1));
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("Score should not be set for multiplayer games"));
}

}  // namespace
