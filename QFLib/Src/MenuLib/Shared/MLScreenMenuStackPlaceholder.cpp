// Placeholder of the pop-up menu stack's count and menu parents until the
// stack is built: no menu is open and none has a parent.
#include "MenuLib/MLScreen.h"

int32_t tMLScreen::GetNumMenusOpen() { return 0; }

tMLBaseControl* tMLScreen::GetMenuParent(int32_t) { return nullptr; }
