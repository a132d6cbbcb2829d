// Fake of what the progression and the award rules call of modules not built
// yet (links in place of Code/Jigsaw/JigsawPlaceholder.cpp and the
// placeholder of the puzzle selection screen): the jigsaws and the scores are
// what the test sets, and every call that enters something is recorded.
//
//   FakeProgressionNeighbours_Reset();
//   FakeJigsaw_SetAvailable(true);          // GetJigsaw answers a jigsaw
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

// Times the puzzle selection screen was told to unlock every puzzle.
int32_t FakePuzzleSelect_UnlockCount();

// The puzzle selection screen's prepared puzzle: PreparePuzzle's last
// arguments (series, index, kind; -1 each before any), and whether the
// puzzle answers ready (true after a reset).
std::vector<int32_t> FakePuzzleSelect_Prepared();
void FakePuzzleSelect_SetReady(bool bReady);
