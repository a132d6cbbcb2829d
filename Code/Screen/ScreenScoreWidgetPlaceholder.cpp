// Placeholder of the score widgets until they are built: every score and bet
// is 0, no team has a mascot, the clocks read 0 and nothing is shown.
#include "Screen/ScreenScoreWidget.h"

int32_t tScreenScoreWidget::GetScore(int32_t) { return 0; }
uint32_t tScreenScoreWidget::GetScoreBet(int32_t) { return 0; }
tMascot* tScreenScoreWidget::GetQuizMascot(uint32_t) { return nullptr; }
void tScreenScoreWidget::ShowFlash(int32_t) {}
void tScreenScoreWidget::SetWidgetMainState(tStateIcons, int32_t) {}
void tScreenScoreWidget::StopTimer(int32_t) {}
void tScreenScoreWidget::PlaySelectAnimForMascot(int32_t) {}
int32_t tScreenScoreWidget::GetTimerValueMS(int32_t) { return 0; }
