// Placeholder of the card game's screen display until the screen is built:
// nothing is shown.
#include "Screen/ZanticCardScreen.h"

void tZanticCardScreen::DisplayHints(bool, HINT_TEXT) {}
void tZanticCardScreen::AddPlayerHintIcon(int32_t) {}
void tZanticCardScreen::RemovePlayerHintIcon(int32_t) {}
void tZanticCardScreen::DisplayIntro(bool) {}
void tZanticCardScreen::DisplayEndGamePrompt(bool) {}
void tZanticCardScreen::InitScreenDS() {}
void tZanticCardScreen::HideRoundNumbers() {}
void tZanticCardScreen::UpdateRoundNumber() {}
void tZanticCardScreen::DisplaySuddenDeath() {}
void tZanticCardScreen::DisplayWinningDeck() {}
