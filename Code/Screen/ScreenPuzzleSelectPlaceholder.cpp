// Placeholder of the puzzle selection screen until it is built.
#include "Screen/ScreenPuzzleSelect.h"

bool tScreenPuzzleSelect::UnlockPuzzles() { return true; }
