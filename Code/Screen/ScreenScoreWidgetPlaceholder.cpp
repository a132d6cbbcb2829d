// Placeholder of the score widgets until they are built: every score and bet
// is 0, and no team has a mascot.
#include "Screen/ScreenScoreWidget.h"

int32_t tScreenScoreWidget::GetScore(int32_t) { return 0; }
uint32_t tScreenScoreWidget::GetScoreBet(int32_t) { return 0; }
tMascot* tScreenScoreWidget::GetQuizMascot(uint32_t) { return nullptr; }
