// The game's main object: the game shell.  Only what the content database,
// the saved game and the sound manager use is declared so far.
#pragma once

#include <cstdint>

#include "QFSys/QFSys.h"

class tQFText;

class tMain {
 public:
  // The prefix of the current language in content file names.
  static const char* GetLanguagePrefix();
  // The main text table of the current language (unit names "Metric%d" and
  // "Imperial%d" among its texts).
  static tQFText* GetMainText();
  // The console-message text table of the current language (the saved
  // game's "savegame_heading", "savegame_description" and "savegame_title");
  // null while it is not loaded.
  static tQFText* GetTRCText();
  // The game's language and locality (the narration's language folder and
  // the English commentary's variant).
  static tQFSysLanguage GetLanguage();
  static tQFSysLocality GetLocality();
  // The display runs at 16:9 (pictures take their wide-screen crops).
  static bool RunningInWideScreen();
  // The development editing mode is on (the cursors then treat button 2 as
  // the pointer's and hold their tilt).
  static bool GetEditing();
};

// The game's hooks into the engine's start-up, handed to QFSys_Main by the
// program's entry.  qfmainpreinit joins the game's mount callbacks before any
// file system exists; qfmain is the game, started last, and never returns.
void qfmainpreinit();
void qfmain();

// Mounts the game's archives, "orbian.wad" then "orbian_images.wad", when the
// file systems start (joined to g_QFCB_MountExtendedFileSystems by
// qfmainpreinit).
int32_t MountWadFilesCallback(void* pSystemData, void* pUserData);
