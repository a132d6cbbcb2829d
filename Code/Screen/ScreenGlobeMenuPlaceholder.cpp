// Placeholder of the globe menu until it is built: never open.
#include "Screen/ScreenGlobeMenu.h"

bool tScreenGlobeMenu::IsGlobeMenuOpen() { return false; }
tMLScreen* tScreenGlobeMenu::GetScreen() { return nullptr; }
void tScreenGlobeMenu::SetWaitingForGlobeTransition() {}
