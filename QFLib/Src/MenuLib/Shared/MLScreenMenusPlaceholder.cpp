// Placeholder of the pop-up menus, tooltips and the pointer highlight
// until they are built: no menu or tooltip opens and nothing moves.
#include "MenuLib/MLScreen.h"

void tMLScreen::OpenMenu(int32_t, tMLBaseControl*, tMLBaseControl*, int32_t, tMLBaseControl*, int32_t) {}

void tMLScreen::CloseMenu(bool, bool, int32_t, bool) {}

void tMLScreen::SetAutoCloseMenu(bool) {}

bool tMLScreen::IsMenuOpen(const tMLBaseControl*) { return false; }

tMLBaseControl* tMLScreen::CheckCtrlInOpenMenuOrScreen(tMLBaseControl*) { return nullptr; }

bool tMLScreen::MouseOver(int32_t, tMLBaseControl*) { return false; }

void tMLScreen::CloseToolTip() {}
