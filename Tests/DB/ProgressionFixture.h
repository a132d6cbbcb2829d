// The progression over a content package of the test's own, with profile 0
// active (its progress value shows each save), no award rules, an empty
// session and the fakes of the jigsaws, screens and menu users reset.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Achievements/AchievementRules.h"
#include "ContentFixture.h"
#include "Session/GameSession.h"
#include "MenuLib/MenuLib.h"
#include "Screen/ScreenLeaderboard.h"
#include "Screen/ScreenScoreWidget.h"

// One series of five episodes in two unlock levels (1 and 5 are the roots;
// 1 unlocks 2, 3 and 4 after an id that names no episode, 2 unlocks 3, 3
// unlocks 4), a jigsaw of level 2
// whose 14 pieces go to episodes 1, 5, 2 and 3 in that order, two slide
// puzzles, a squares puzzle and two cards; a second series of one episode.
inline const char* const kQuest = R"(
string 1 "Kestrels"
string 2 "A clue"
series { series_id 11 name_string_id 1
  puzzle { series_id 11 type 0 jigsaw_level 2 progression_index 0 }
  puzzle { series_id 11 type 2 progression_index 0 }
  puzzle { series_id 11 type 2 progression_index 1 }
  puzzle { series_id 11 type 1 progression_index 0 }
  fact_file { fact_file_id 1 progression_index 0 is_card 1 starter_puzzle 1 }
  fact_file { fact_file_id 2 progression_index 3 is_card 1 }
}
series { series_id 12 }
episode { episode_id 1 series_id 11 progression_index 0 unlock_episode_ids [99 2 3 4] }
episode { episode_id 5 series_id 11 progression_index 4 }
episode { episode_id 2 series_id 11 progression_index 1 unlock_episode_ids [3] name_string_id "Hawks" }
episode { episode_id 3 series_id 11 progression_index 2 unlock_episode_ids [4] }
episode { episode_id 4 series_id 11 progression_index 3 }
episode { episode_id 21 series_id 12 progression_index 0 }
clue { clue_id 1 episode_id 3 string_id 2 }
)";

class ProgressionTest : public ContentTest {
 protected:
  // A progress value that no save sets: the save writes the percentage.
  static constexpr int32_t NO_SAVE = -1234;

  void SetUp() override {
    ContentTest::SetUp();
    // The real local tables, made once over the test disc, which has no
    // default entries.
    if (!tScreenLeaderboard::m_pLocalScoreTable) {
      tScreenLeaderboard::InitialisePreLoad();
      EXPECT_TRUE(m_Asserts.Contains("Scores.txt not read - Leaderboard may be blank") || !kAssertsOn)
          << m_Asserts.Describe();
      m_Asserts.Clear();
    }
    tScreenLeaderboard::ClearScores();
    m_LeaderScore = 1000;
    tScreenScoreWidget::ResetDataSource();
    tMenuLib::Get()->ResetUsers();
    tAchievementRules::Get().Clear();
    tGameSession::Get()->CloseGameSession();
    tDBPackage::tProgression::SetDebugPercentComplete(0);
    tOrbianSaveSystem::Get()->SetActiveProfile(0);
    Profile()->SetPlayerName("Kim");
    Profile()->SetProgress(NO_SAVE);
  }
  void TearDown() override {
    tDBPackage::tProgression::SetDebugPercentComplete(0);
    tAchievementRules::Get().Clear();
    tGameSession::Get()->CloseGameSession();
    tMenuLib::Get()->ResetUsers();
    tScreenScoreWidget::ResetDataSource();
    Profile()->Initialise(0);
    ContentTest::TearDown();
  }

  static tProfile* Profile() { return tOrbianSaveSystem::Get()->GetProfile(0); }
  void LoadQuest() {
    ASSERT_TRUE(Load(kQuest)) << m_Asserts.Describe();
    m_Asserts.Clear();
    Saved();
  }
  tDBPackage::tProgression& P() { return m_DB.GetProgression(); }
  // Puts a name at the head of a local table's column (each call's score
  // beats the last).
  void SetLeader(int32_t Table, int32_t Column, const char* pName) {
    ASSERT_TRUE(tScreenLeaderboard::RegisterLocalScore(Table, Column, pName, ++m_LeaderScore, 0, Table == 6));
  }
  // The name heading a local table's column.
  static std::string Leader(int32_t Table, int32_t Column, int32_t Row = 0) {
    const tScreenLeaderboard::tScores* pEntry = tScreenLeaderboard::GetLocalScore(Table, Row, Column);
    return pEntry ? std::string(pEntry->szPlayerName) : std::string("<none>");
  }
  int32_t m_LeaderScore = 1000;
  tProfileProgression& Record() { return P().GetProfileProgression(); }
  tSeriesProgression& SeriesRecord(int32_t Index) { return Record().m_Series[Index]; }
  const tDBEpisode* Episode(int32_t ID) const { return m_DB.GetEpisodeByID(ID); }
  const tEpisodeProgression& EpisodeRecord(int32_t ID) {
    const tDBEpisode* p = Episode(ID);
    return SeriesRecord(p->GetSeries()->GetIndex()).m_Episode[p->GetProgressionIndex()];
  }

  // Whether a save ran since the last question (and forgets it).
  bool Saved() {
    const bool bSaved = Profile()->GetProgress() != NO_SAVE;
    Profile()->SetProgress(NO_SAVE);
    return bSaved;
  }

  // The queued events as {type, data}.
  std::vector<std::pair<int32_t, const void*>> Events() {
    std::vector<std::pair<int32_t, const void*>> Out;
    for (int32_t i = 0; i < P().GetNumEvents(); ++i) Out.push_back({P().PeekEvent(i)->m_Type, P().PeekEvent(i)->m_Data});
    return Out;
  }
};
