// Placeholder of the puzzles' heads-up screen's animations until they are built: nothing.
#include "Screen/ScreenPuzzleHUD.h"

void tScreenPuzzleHUD::ResetSwapScoreAnims() {}
