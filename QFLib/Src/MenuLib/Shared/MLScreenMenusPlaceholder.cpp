// Placeholder of quick navigation between areas until it is built: nothing
// moves.
#include "MenuLib/MLScreen.h"

tMLBaseControl* tMLScreen::MoveToNextQuickNavArea(int32_t, int32_t, int32_t) { return nullptr; }
