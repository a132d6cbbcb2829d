// Placeholder of a screen's selection, virtual cursors and its return from
// the pointer highlight until they are built: nothing is selected and the
// cursors stay.
#include "MenuLib/MLScreen.h"

void tMLScreen::ReceivedDigitalInput(int32_t) {}

void tMLScreen::SetCursor(int32_t, bool, bool) {}

void tMLScreen::NormalSelection(int32_t) {}

void tMLScreen::MenuSelection(int32_t, bool) {}
