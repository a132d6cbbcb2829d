// The progression's release additions: standard and downloaded episodes
// counted apart, the attempted marks, quest completion against the previous
// best, and the downloaded content's award functions.
#include <cstring>
#include <string>
#include <vector>

#include "ProgressionFixture.h"

namespace {

using tProgression = tDBPackage::tProgression;
using tEvents = std::vector<std::pair<int32_t, const void*>>;

class ProgressionRelease : public ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    tMenuLib::Get()->SetCurrentUser(0, 0);  // input user 0 has the profile
  }
  // Series 2 with Standard episodes and Downloaded ones after them.
  void LoadMixed(int32_t Standard, int32_t Downloaded) {
    std::string Source = "series { series_id 2 }\n";
    for (int32_t i = 0; i < Standard + Downloaded; ++i)
      Source += "episode { episode_id " + std::to_string(100 + i) + " series_id 2 progression_index " +
                std::to_string(i) + (i >= Standard ? " dlc 1" : "") + " }\n";
    ASSERT_TRUE(Load(Source));
  }
  void Score(int32_t Index, int16_t Score) { SeriesRecord(0).m_Episode[Index].m_QuizScore = Score; }
};

TEST_F(ProgressionRelease, PercentagesKeepStandardAndDownloadedEpisodesApart) {
  // No downloaded episode: the downloaded percentage is 0, so the game is
  // never complete "including downloaded content".
  LoadMixed(10, 0);
  for (int32_t i = 0; i < 10; ++i) Score(i, 10);
  EXPECT_EQ(P().GetPercentComplete(true), 100);
  EXPECT_EQ(P().GetPercentComplete(false), 0);
  EXPECT_EQ(P().GetUserCompleteInclDLC(0, 0), 0);
  Score(3, 9);  // 99 of 100 points
  EXPECT_EQ(P().GetPercentComplete(true), 99);

  // Three downloaded episodes of 0 points: the standard percentage and the
  // profile's in the release build ignore them; the development build's
  // counts every episode.
  LoadMixed(10, 3);
  for (int32_t i = 0; i < 10; ++i) Score(i, 10);
  EXPECT_EQ(P().GetPercentComplete(true), 100);
  EXPECT_EQ(P().GetPercentComplete(false), 0);
  EXPECT_EQ(P().GetPercentComplete(), 76);  // 100 of 130
  EXPECT_EQ(P().GetUserPercentComplete(0, 0), ORBIAN_RELEASE_BUILD ? 100 : 76);
  EXPECT_EQ(P().GetUserCompleteInclDLC(0, 0), 0);
  for (int32_t i = 10; i < 13; ++i) Score(i, 10);
  EXPECT_EQ(P().GetPercentComplete(false), 100);
  EXPECT_EQ(P().GetUserCompleteInclDLC(0, 0), 100);
  Score(11, 9);
  EXPECT_EQ(P().GetPercentComplete(false), 96);  // 29 of 30
  EXPECT_EQ(P().GetUserCompleteInclDLC(0, 0), 0);
}

TEST_F(ProgressionRelease, OnlyABetterScoreUnlocksButEveryResultMarksTheEpisodeAttempted) {
  // Episode 1 lists 99 (no episode), 2, 3 and 4.
  struct tCase {
    const char* m_pName;
    int32_t m_Score;
    int32_t m_Previous;
    uint32_t m_UnlockedBefore;  // by progression index
    int32_t m_Result;
    std::vector<int32_t> m_Unlocked;  // episode ids, in the order of their events
  } Cases[] = {
      {"the same score", 8, 8, 0, tProgression::EPISODE_TOO_FEW_CORRECT, {}},
      {"a lower score", 7, 9, 0, tProgression::EPISODE_TOO_FEW_CORRECT, {}},
      {"too few", 6, 0, 0, tProgression::EPISODE_TOO_FEW_CORRECT, {}},
      {"7 unlocks one", 7, 3, 0, tProgression::EPISODE_COMPLETED, {2}},
      {"8 unlocks two", 8, 7, 0, tProgression::EPISODE_COMPLETED, {2, 3}},
      {"unlocked ones skipped", 10, 0, 1u << 1, tProgression::EPISODE_COMPLETED, {3, 4}},
  };
  for (const tCase& c : Cases) {
    LoadQuest();
    SeriesRecord(0).m_EpisodeUnlocked = c.m_UnlockedBefore;
    EXPECT_EQ(P().EpisodeCompleted(Episode(1), c.m_Score, c.m_Previous), c.m_Result) << c.m_pName;
    EXPECT_EQ(SeriesRecord(0).m_EpisodeAttempted, 1u) << c.m_pName;
    tEvents Unlocked;
    for (int32_t ID : c.m_Unlocked) Unlocked.push_back({tDBPackage::EpisodeUnlocked, Episode(ID)});
    EXPECT_EQ(Events(), Unlocked) << c.m_pName;
    // A save (and the award rules) only when something was unlocked.
    EXPECT_EQ(Saved(), !Unlocked.empty()) << c.m_pName;
    EXPECT_EQ(P().IsEpisodeCompleted(Episode(1)), c.m_Result == tProgression::EPISODE_COMPLETED) << c.m_pName;
  }

  // An unsolved cryptic clue holds the completion back (episode 3 has one).
  LoadQuest();
  EXPECT_EQ(P().EpisodeCompleted(Episode(3), 10, 0), tProgression::EPISODE_CLUE_UNSOLVED);
  EXPECT_EQ(SeriesRecord(0).m_EpisodeAttempted, 1u << 2);
  EXPECT_FALSE(Saved());

  // Attempted alone: the bit and a save.
  LoadQuest();
  P().EpisodeAttempted(Episode(5));
  EXPECT_EQ(SeriesRecord(0).m_EpisodeAttempted, 1u << 4);
  EXPECT_TRUE(Saved());
  P().EpisodeAttempted(nullptr);
  EXPECT_FALSE(Saved());
}

TEST_F(ProgressionRelease, OnlyTheProfilesThirtyTwoSeriesRecordsAreWritten) {
  // 33 series of one episode each: the last has series index 32, past the
  // record's 32 series.
  std::string Source;
  for (int32_t s = 0; s < 33; ++s)
    Source += "series { series_id " + std::to_string(s + 1) + " }\nepisode { episode_id " + std::to_string(s + 1) +
              " series_id " + std::to_string(s + 1) + " progression_index 3 }\n";
  ASSERT_TRUE(Load(Source));
  ASSERT_EQ(Episode(33)->GetSeries()->GetIndex(), 32);
  EXPECT_EQ(P().EpisodeCompleted(Episode(32), 10, 0), tProgression::EPISODE_COMPLETED);
  EXPECT_EQ(SeriesRecord(31).m_EpisodeAttempted, 1u << 3);
  EXPECT_EQ(SeriesRecord(31).m_EpisodeCompleted, 1u << 3);

  const tProfileProgression Before = Record();
  Saved();
  EXPECT_EQ(P().EpisodeCompleted(Episode(33), 10, 0), tProgression::EPISODE_INVALID);
  P().EpisodeAttempted(Episode(33));
  EXPECT_EQ(std::memcmp(&Before, &Record(), sizeof(Before)), 0);
  EXPECT_FALSE(Saved());
}

TEST_F(ProgressionRelease, DownloadedEpisodeCountsAnswerOnlyTheProfilePlayer) {
  LoadMixed(3, 3);
  tSeriesProgression& rSeries = SeriesRecord(0);
  rSeries.m_EpisodePlayed = 0x3F;     // all six
  rSeries.m_EpisodeCompleted = 0x3F;
  for (int32_t i = 0; i < 6; ++i) Score(i, 10);
  Score(5, 9);  // completed without full marks: not counted as completed
  EXPECT_EQ(P().GetNumDLCEpisodesPlayedInSeries(0, 2), 3);
  EXPECT_EQ(P().GetNumDLCEpisodesCompletedInSeries(0, 2), 2);
  EXPECT_EQ(P().GetNumDLCEpisodesCompleted(0, 0), 2);
  EXPECT_EQ(P().GetNumDLCEpisodesPlayedInSeries(0, 4), 0);  // no series has the id
  // The standard count leaves the downloaded episodes out in the release build.
  EXPECT_EQ(P().GetNumEpisodesPlayedInSeries(0, 2), ORBIAN_RELEASE_BUILD ? 3 : 6);
  for (int32_t i = 3; i < 6; ++i) Score(i, 10);
  EXPECT_EQ(P().GetUserCompleteInclDLC(0, 0), 100);

  const tProgression::tQuery Five[] = {
      &tProgression::GetNumDLCEpisodesPlayedInSeries, &tProgression::GetNumDLCEpisodesCompletedInSeries,
      &tProgression::GetNumDLCEpisodesCompleted, &tProgression::GetDLCPuzzlesCompleteInSeries,
      &tProgression::GetUserCompleteInclDLC};
  for (const tProgression::tQuery pQuery : Five) {
    EXPECT_EQ((P().*pQuery)(1, 2), 0);
    EXPECT_EQ((P().*pQuery)(-1, 2), 0);
  }
}

TEST_F(ProgressionRelease, AllDownloadedPuzzlesCompleteNeedsDownloadedPuzzles) {
  ASSERT_TRUE(Load(R"(
series { series_id 2
  puzzle { type 0 progression_index 0 }
  puzzle { type 1 progression_index 0 } }
)"));
  tSeriesProgression& rSeries = SeriesRecord(0);
  rSeries.m_JigsawPuzzleCompleted = ~0u;
  rSeries.m_SquaresPuzzleCompleted = ~0u;
  // Every puzzle complete, but none downloaded.
  EXPECT_EQ(P().GetPuzzlesCompleteInSeries(0, 2), 1);
  EXPECT_EQ(P().GetDLCPuzzlesCompleteInSeries(0, 2), 0);

  // A downloaded jigsaw, squares and slide puzzle (only the release build's
  // merge marks them downloaded).
  ASSERT_TRUE(Add(R"(
series { series_id 2
  puzzle { type 0 } puzzle { type 1 } puzzle { type 2 } }
)"));
  rSeries.m_JigsawPuzzleCompleted = 1u << 0;
  rSeries.m_SquaresPuzzleCompleted = 1u << 0;
  EXPECT_EQ(P().GetDLCPuzzlesCompleteInSeries(0, 2), 0);
  rSeries.m_JigsawPuzzleCompleted = 0x3;
  EXPECT_EQ(P().GetDLCPuzzlesCompleteInSeries(0, 2), 0);
  rSeries.m_SquaresPuzzleCompleted = 0x3;
  // The slide puzzle is not looked at.
  EXPECT_EQ(P().GetDLCPuzzlesCompleteInSeries(0, 2), ORBIAN_RELEASE_BUILD ? 1 : 0);
  EXPECT_EQ(P().GetDLCPuzzlesCompleteInSeries(0, 9), 0);
}

}  // namespace
