// Placeholder of the puzzle selection screen until it is built: a prepared
// puzzle is ready at once, with no picture.
#include "Screen/ScreenPuzzleSelect.h"

void tScreenPuzzleSelect::UnlockPuzzles() {}
tQFBitmap* tScreenPuzzleSelect::GetLoadedPuzzleBitmap(int32_t) { return nullptr; }

namespace {
int32_t s_Prepared[3] = {-1, -1, -1};
}  // namespace

void tScreenPuzzleSelect::PreparePuzzle(int32_t Series, int32_t Index, int32_t Kind) {
  s_Prepared[0] = Series;
  s_Prepared[1] = Index;
  s_Prepared[2] = Kind;
}
void tScreenPuzzleSelect::ReleasePuzzle() {}
bool tScreenPuzzleSelect::IsSelectedPuzzleReady() { return true; }
const char* tScreenPuzzleSelect::GetSelectedPuzzleImagePath() { return ""; }
void tScreenPuzzleSelect::GetImageForSelectedPuzzle(tQFBitmap** ppBitmap, int32_t* pImageID) {
  if (ppBitmap) *ppBitmap = nullptr;
  if (pImageID) *pImageID = -1;
}
