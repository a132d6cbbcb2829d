/*
 * Counts each call that tells the puzzle selection screen to unlock its puzzles, and answers it
 * with true. The count sits in a state object made on first use.
 */
#include "Support/Fakes/FakeProgressionNeighbours.h"

#include "Screen/ScreenPuzzleSelect.h"

namespace {
struct tState {
  int32_t m_PuzzleUnlocks = 0;
};
tState& State() {
  static tState* s_pState = new tState();
  return *s_pState;
}
}  // namespace

void FakeProgressionNeighbours_Reset() {
  tState& r = State();
  r.m_PuzzleUnlocks = 0;
}

int32_t FakePuzzleSelect_UnlockCount() { return State().m_PuzzleUnlocks; }
bool tScreenPuzzleSelect::UnlockPuzzles() {
  ++State().m_PuzzleUnlocks;
  return true;
}
