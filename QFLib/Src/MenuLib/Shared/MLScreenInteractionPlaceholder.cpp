// Placeholder of a screen's movement and shortcuts until they are built: no
// shortcut button is collected, nothing moves, and the shortcut tables stay
// empty.
#include "MenuLib/MLScreen.h"

uint32_t tMLScreen::GetAndZeroShortCutButtons(int32_t) { return 0; }

bool tMLScreen::Movement(int32_t) { return false; }

void tMLScreen::ShortCutsPreMove(int32_t) {}

void tMLScreen::ShortCutsPostMove(int32_t) {}

void tMLScreen::tShortCut::Scan(tMLBaseControl*, int32_t) {}
