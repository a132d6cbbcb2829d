// Placeholder of the main menu's content entry until the main menu is built.
#include "Screen/ScreenMainMenu.h"

void tScreenMainMenu::ShowDLC(bool) {}
