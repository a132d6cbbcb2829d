// Placeholder of the start menu's loaded state until the start menu is
// built: nothing to show, and the attract timer is a plain value.
#include "Screen/ScreenStartMenu.h"

void tScreenStartMenu::FinishedLoading() {}
uint32_t tScreenStartMenu::m_uAttractModeTimer = 0;
