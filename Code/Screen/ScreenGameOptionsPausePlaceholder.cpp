// Placeholder of the pause menu until the options screen is built: it is
// never open and the screen does not exist.
#include "Screen/ScreenGameOptions.h"

bool tScreenGameOptions::IsPauseMenuOpen() { return false; }

tMLScreen* tScreenGameOptions::GetScreen() { return nullptr; }
