// Fake of what the progression and the award rules call of modules not built
// yet (links in place of Code/Jigsaw/JigsawPlaceholder.cpp and the
// placeholders of the local leaderboards and the puzzle
// selection screen): the jigsaws, the scores and the leaderboard names are
// what the test sets, and every call that enters something is recorded.
//
//   FakeProgressionNeighbours_Reset();
//   FakeJigsaw_SetAvailable(true);          // GetJigsaw answers a jigsaw
//   FakeLeaderboard_SetName(0, 0, 2, "Kim");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Everything back to nothing set and nothing recorded.
void FakeProgressionNeighbours_Reset();

// Jigsaws: with available set, GetJigsaw answers a jigsaw for any puzzle.
struct FakeJigsawCall {
  int32_t m_Index;
  int32_t m_Series;
  bool m_bIsSquare;
  bool operator==(const FakeJigsawCall&) const = default;
};
void FakeJigsaw_SetAvailable(bool bAvailable);
// GetJigsaw's calls, and the jigsaws UnlockAPiece was called on (by the
// call that answered them).
std::vector<FakeJigsawCall> FakeJigsaw_GetCalls();
std::vector<FakeJigsawCall> FakeJigsaw_UnlockCalls();
// NumJigsawsPiecesLeftForSeries answers Pieces; the series it was asked for.
void FakeJigsaw_SetPiecesLeft(int32_t Pieces);
std::vector<int32_t> FakeJigsaw_PiecesLeftCalls();
// IsLocked answers true for the jigsaws set locked (none after a reset).
void FakeJigsaw_SetLocked(int32_t Series, int32_t Index, bool bIsSquare, bool bLocked);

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
