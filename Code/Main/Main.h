// The game's main object.  Only what the content database uses is declared
// so far; the game shell defines it.
#pragma once

#include <cstdint>

class tQFText;

class tMain {
 public:
  // The prefix of the current language in content file names.
  static const char* GetLanguagePrefix();
  // The main text table of the current language (unit names "Metric%d" and
  // "Imperial%d" among its texts).
  static tQFText* GetMainText();
};

// Mounts the game's archives, "orbian.wad" then "orbian_images.wad", when the
// file systems start (joined to g_QFCB_MountExtendedFileSystems by
// qfmainpreinit).
int32_t MountWadFilesCallback(void* pSystemData, void* pUserData);
