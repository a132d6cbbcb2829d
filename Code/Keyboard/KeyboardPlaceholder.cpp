// Placeholder of the profile-name keyboard until it is built: it never opens.
#include "Keyboard/KeyboardManager.h"

tKeyboardManager* tKeyboardManager::Get() {
  static tKeyboardManager s_Keyboard;
  return &s_Keyboard;
}
void tKeyboardManager::SetLanguage(tQFSysLanguage) {}
void tKeyboardManager::SetLocality(tQFSysLocality) {}
bool tKeyboardManager::IsClosed() { return true; }
void tKeyboardManager::ProcessKeyboard() {}
