// Placeholder of the screen's refresh bookkeeping until it is built: no menu
// is open above a layer and no screen is being refreshed.
#include "MenuLib/MLScreen.h"

int32_t tMLScreen::GetNumberOfMenusOpenAbove() { return 0; }

tMLScreen* tMLScreen::GetUpdateTextAndPositionScreen() { return nullptr; }
