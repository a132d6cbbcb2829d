// Fake of what the progression and the award rules call of modules not built
// yet (links in place of the placeholders of the local leaderboards and the
// puzzle selection screen): the scores and the leaderboard names are what the
// test sets, and every call that enters something is recorded.
//
//   FakeProgressionNeighbours_Reset();
//   FakeLeaderboard_SetName(0, 0, 2, "Kim");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Everything back to nothing set and nothing recorded.
void FakeProgressionNeighbours_Reset();

// Local leaderboards: the name of an entry (empty until set), and every
// score entered.
struct FakeLeaderboardEntry {
  int32_t m_SeriesIndex;
  int32_t m_Column;
  std::string m_Name;
  int32_t m_Score;
  int32_t m_Difficulty;
  bool m_bQuest;
  bool operator==(const FakeLeaderboardEntry&) const = default;
};
void FakeLeaderboard_SetName(int32_t SeriesIndex, int32_t Row, int32_t Column, const std::string& Name);
std::vector<FakeLeaderboardEntry> FakeLeaderboard_Entries();

// Times the puzzle selection screen was told to unlock every puzzle.
int32_t FakePuzzleSelect_UnlockCount();
