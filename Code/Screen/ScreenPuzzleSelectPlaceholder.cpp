// Placeholder of the puzzle selection screen until it is built.
#include "Screen/ScreenPuzzleSelect.h"

void tScreenPuzzleSelect::UnlockPuzzles() {}
