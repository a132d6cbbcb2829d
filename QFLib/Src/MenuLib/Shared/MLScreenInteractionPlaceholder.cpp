// Placeholder of a screen's movement, selection, shortcuts, virtual cursors
// and its return from the pointer highlight until they are built: no
// shortcut button is collected, nothing moves or is selected, and the
// shortcut tables stay empty.
#include "MenuLib/MLScreen.h"

uint32_t tMLScreen::GetAndZeroShortCutButtons(int32_t) { return 0; }

void tMLScreen::ReceivedDigitalInput(int32_t) {}

void tMLScreen::SetCursor(int32_t, bool, bool) {}

bool tMLScreen::Movement(int32_t) { return false; }

void tMLScreen::ShortCutsPreMove(int32_t) {}

void tMLScreen::ShortCutsPostMove(int32_t) {}

void tMLScreen::NormalSelection(int32_t) {}

void tMLScreen::MenuSelection(int32_t, bool) {}

void tMLScreen::tShortCut::Scan(tMLBaseControl*, int32_t) {}
