// Placeholder of the keyboard's resource files until the keyboard is built:
// there are none to load, so none is ever loading.
#include "Keyboard/KeyboardManager.h"

void tKeyboardManager::LoadResourceFiles() {}
bool tKeyboardManager::BusyLoadingFiles() { return false; }
