// Placeholder of the puzzle selection screen until it is built.
#include "Screen/ScreenPuzzleSelect.h"

void tScreenPuzzleSelect::UnlockPuzzles() {}
tQFBitmap* tScreenPuzzleSelect::GetLoadedPuzzleBitmap(int32_t) { return nullptr; }
