// Placeholder of the team select screen until it is built: it keeps where
// it is to go on to.
#include "Screen/ScreenTeamSelect.h"

namespace {
tScreenTeamSelect::tNextScreen s_NextScreen = tScreenTeamSelect::QuizScreen;
}

void tScreenTeamSelect::SetNextScreen(tNextScreen Next) { s_NextScreen = Next; }
tScreenTeamSelect::tNextScreen tScreenTeamSelect::GetNextScreen() { return s_NextScreen; }
