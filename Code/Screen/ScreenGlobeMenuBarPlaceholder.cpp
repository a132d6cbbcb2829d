// Placeholder of the globe menu's bar until the globe menu is built: there
// is no bar to show or hide.
#include "Screen/ScreenGlobeMenu.h"

void tScreenGlobeMenu::DisplayMenuBar(bool) {}
