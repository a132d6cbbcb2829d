// Placeholder of the puzzle HUD's results until the HUD is built: nothing is
// shown.
#include "Screen/ScreenPuzzleHUD.h"

void tScreenPuzzleHUD::FinalizeResults(uint32_t, uint32_t, bool) {}
void tScreenPuzzleHUD::FadeInfo(bool) {}
void tScreenPuzzleHUD::ResetSwapScoreAnims() {}
