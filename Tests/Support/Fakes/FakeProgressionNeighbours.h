// Fake of what the progression and the award rules call of modules not built
// yet (links in place of the placeholder of the puzzle selection screen):
// every call that enters something is recorded.
//
//   FakeProgressionNeighbours_Reset();
//   ... FakePuzzleSelect_UnlockCount() ...
#pragma once

#include <cstdint>
#include <vector>

// Everything back to nothing recorded.
void FakeProgressionNeighbours_Reset();

// Times the puzzle selection screen was told to unlock every puzzle.
int32_t FakePuzzleSelect_UnlockCount();

// The puzzle selection screen's prepared puzzle: PreparePuzzle's last
// arguments (series, index, kind; -1 each before any), and whether the
// puzzle answers ready (true after a reset).
std::vector<int32_t> FakePuzzleSelect_Prepared();
void FakePuzzleSelect_SetReady(bool bReady);
