// Whether the pause menu is open and the options screen, which the cursors,
// the narration and the game flow read.
#include "Screen/ScreenGameOptions.h"

bool tScreenGameOptions::IsPauseMenuOpen() { return m_PauseMenuState != 0; }

tMLScreen* tScreenGameOptions::GetScreen() { return m_pScreen; }
