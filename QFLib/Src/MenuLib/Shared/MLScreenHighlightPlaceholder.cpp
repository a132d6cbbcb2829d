// Placeholder of a screen's highlight handling until it is built: no
// highlight exists, so none is moved.
#include "MenuLib/MLScreen.h"

void tMLScreen::CheckHighlight(int32_t, tMLBaseControl*, tMLBaseControl*) {}
