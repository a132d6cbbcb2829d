// Placeholder of the pop-up menu stack's count and menu parents until the
// stack is built: no menu is open, none has a parent and no menu value steps.
#include "MenuLib/MLScreen.h"

int32_t tMLScreen::GetNumMenusOpen() { return 0; }

tMLBaseControl* tMLScreen::GetMenuParent(int32_t) { return nullptr; }

bool tMLScreen::AutoMenu(int32_t, tMLBaseControl*, int32_t, bool, const char*) { return false; }
