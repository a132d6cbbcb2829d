// Placeholder of the puzzle selection screen until it is built.
#include "Screen/ScreenPuzzleSelect.h"

void tScreenPuzzleSelect::UnlockPuzzles() {}
void tScreenPuzzleSelect::GetImageForSelectedPuzzle(tQFBitmap** ppBitmap, int32_t* pImageID) {
  if (ppBitmap) *ppBitmap = nullptr;
  if (pImageID) *pImageID = -1;
}
