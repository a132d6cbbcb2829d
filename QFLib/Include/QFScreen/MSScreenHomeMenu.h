// The Home-button menu of the console half of the screen.
#pragma once

void MSScreenHomeMenu_Initialise();
// True while the Home-button menu is open.
bool MSScreenHomeMenu_IsActive();
// Once per frame end: opens the menu when asked and, while it is open,
// updates it and draws it over the frame.
void MSScreenHomeMenu_Poll();
