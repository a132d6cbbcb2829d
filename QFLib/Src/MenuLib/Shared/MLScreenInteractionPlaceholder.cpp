// Placeholder of a screen's shortcuts and its return from the pointer
// highlight until they are built: no shortcut button is collected and a
// direction press moves nothing.
#include "MenuLib/MLScreen.h"

uint32_t tMLScreen::GetAndZeroShortCutButtons(int32_t) { return 0; }

void tMLScreen::ReceivedDigitalInput(int32_t) {}
