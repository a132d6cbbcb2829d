// Placeholder of the score widgets until they are built: every score is 0.
#include "Screen/ScreenScoreWidget.h"

int32_t tScreenScoreWidget::GetScore(int32_t) { return 0; }
