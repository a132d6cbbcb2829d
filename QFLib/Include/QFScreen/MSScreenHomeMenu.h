// The Home-button menu of the console half of the screen.
#pragma once

void MSScreenHomeMenu_Initialise();
// True while the Home-button menu is open.
bool MSScreenHomeMenu_IsActive();
// Once per frame end: opens the menu when asked and, while it is open,
// updates it and draws it over the frame.
void MSScreenHomeMenu_Poll();

// Asked each time the Home button would open the menu: false refuses (the
// ban icon is drawn instead of the menu).
typedef bool (*tMSHomeMenuActivateFn)(void* pData);
// Sets (or, with null, clears) the activation callback and its data.
void MSScreenHomeMenu_SetActivateCallback(tMSHomeMenuActivateFn pFn, void* pData);
// Whether the menu may open now: the callback's answer, true without one.
bool MSScreenHomeMenu_MayActivate();
