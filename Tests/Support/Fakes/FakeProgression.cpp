/*
 * Counts the calls of the progression's fastest-puzzle award in one atomic counter, which a test
 * can read and set back to zero.
 */
#include "Support/Fakes/FakeProgression.h"

#include <atomic>

#include "DB/DBPackage.h"

namespace {
std::atomic<int> s_FastestPuzzleCount{0};
}  // namespace

int FakeSaveGame_GetFastestPuzzleCount() { return s_FastestPuzzleCount; }
void FakeSaveGame_ResetFastestPuzzleCount() { s_FastestPuzzleCount = 0; }

void tDBPackage::tProgression::EarntFastestPuzzle() { ++s_FastestPuzzleCount; }
