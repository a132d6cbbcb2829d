// Placeholder of the pointer's cursor plot until the screen's drawing is
// built: it draws nothing.
#include "MenuLib/MLScreen.h"

void tMLScreen::PlotMouseCursor() {}
