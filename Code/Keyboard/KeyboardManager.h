// The profile-name keyboard.  Only what the game shell calls is declared so
// far.
#pragma once

#include "QFSys/QFSys.h"

class tKeyboardManager {
 public:
  // The one keyboard.
  static tKeyboardManager* Get();
  // The game's language and locality (used when the keyboard is set up).
  void SetLanguage(tQFSysLanguage Language);
  void SetLocality(tQFSysLocality Locality);
  // The keyboard is not showing.
  bool IsClosed();
  // Updates and draws it; once a frame while it shows.
  void ProcessKeyboard();
  // Starts loading the keyboard's pictures and layouts (the title screen
  // asks on every visit; a load that ran already is not repeated).
  static void LoadResourceFiles();
  // Those files are still loading.
  static bool BusyLoadingFiles();
};
