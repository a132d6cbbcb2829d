// Placeholder of the pop-up menu stack and the tooltips until they are
// built: no menu or tooltip opens, none has a parent, and no menu value
// steps.
#include "MenuLib/MLScreen.h"

int32_t tMLScreen::GetNumMenusOpen() { return 0; }

tMLBaseControl* tMLScreen::GetMenuParent(int32_t) { return nullptr; }

void tMLScreen::SetMenuParent(int32_t, tMLBaseControl*) {}

void tMLScreen::OpenMenu(int32_t, tMLBaseControl*, tMLBaseControl*, int32_t, tMLBaseControl*, int32_t) {}

void tMLScreen::CloseMenu(bool, bool, int32_t, bool) {}

int32_t tMLScreen::ClosePreviewMenus(int32_t, int32_t) { return 0; }

bool tMLScreen::AutoMenu(int32_t, tMLBaseControl*, int32_t, bool, const char*) { return false; }

void tMLScreen::SetAutoCloseMenu(bool) {}

bool tMLScreen::IsMenuOpen(const tMLBaseControl*) { return false; }

tMLBaseControl* tMLScreen::CheckCtrlInOpenMenuOrScreen(tMLBaseControl*) { return nullptr; }

void tMLScreen::OpenToolTip(tMLBaseControl*) {}

void tMLScreen::CloseToolTip() {}
