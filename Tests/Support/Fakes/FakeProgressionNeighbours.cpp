#include "Support/Fakes/FakeProgressionNeighbours.h"

#include "Screen/ScreenPuzzleSelect.h"

namespace {
struct tState {
  int32_t m_PuzzleUnlocks = 0;
  std::vector<int32_t> m_Prepared = {-1, -1, -1};
  bool m_bPuzzleReady = true;
};
tState& State() {
  static tState* s_pState = new tState();
  return *s_pState;
}
}  // namespace

void FakeProgressionNeighbours_Reset() {
  tState& r = State();
  r.m_PuzzleUnlocks = 0;
  r.m_Prepared = {-1, -1, -1};
  r.m_bPuzzleReady = true;
}

int32_t FakePuzzleSelect_UnlockCount() { return State().m_PuzzleUnlocks; }
void tScreenPuzzleSelect::UnlockPuzzles() { ++State().m_PuzzleUnlocks; }
tQFBitmap* tScreenPuzzleSelect::GetLoadedPuzzleBitmap(int32_t) { return nullptr; }
std::vector<int32_t> FakePuzzleSelect_Prepared() { return State().m_Prepared; }
void FakePuzzleSelect_SetReady(bool bReady) { State().m_bPuzzleReady = bReady; }
void tScreenPuzzleSelect::PreparePuzzle(int32_t Series, int32_t Index, int32_t Kind) {
  State().m_Prepared = {Series, Index, Kind};
}
void tScreenPuzzleSelect::ReleasePuzzle() {}
bool tScreenPuzzleSelect::IsSelectedPuzzleReady() { return State().m_bPuzzleReady; }
const char* tScreenPuzzleSelect::GetSelectedPuzzleImagePath() { return ""; }
void tScreenPuzzleSelect::GetImageForSelectedPuzzle(tQFBitmap** ppBitmap, int32_t* pImageID) {
  if (ppBitmap) *ppBitmap = nullptr;
  if (pImageID) *pImageID = -1;
}
