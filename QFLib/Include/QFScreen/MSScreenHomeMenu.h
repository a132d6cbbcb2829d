// The Home-button menu of the console half of the screen.
#pragma once

void MSScreenHomeMenu_Initialise();
// True while the Home-button menu is open.
bool MSScreenHomeMenu_IsActive();
