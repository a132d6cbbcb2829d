// Placeholder of the globe menu's overlay until the globe menu is built: it
// lays none, so there is none to forget.
#include "Screen/ScreenGlobeMenu.h"

void tScreenGlobeMenu::ResetGlobeOverlay() {}
