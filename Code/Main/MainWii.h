// The console half of the game's start-up: the disc-error texts of the
// console's language and the program's built-in default font.
//
//   tMainWii::Initialise();   // in qfmainpreinit, before any file system exists
//   ...                       // QFFile_Initialise fires OnFileSystemMounted first
//
// Initialise (in the release build first points the Home menu's file
// buffers at the main heap, heap 0) hands the screen module the disc-error
// table of the system language (English, German, French, Spanish or Italian;
// British or United States English by the console's territory) and joins the
// mount callback list with OnFileSystemMounted.  That callback, once the file chain exists,
// names the built-in font and its package (memory ranges of the program)
// under the default font's file names just while the font module starts, so
// the first font never depends on the disc.  Main thread only.
#pragma once

#include <cstdint>

class tMainWii {
 public:
  // Number of texts of a disc-error table: no disc, wrong disc, the disc
  // cannot be read, fatal error (the screen module's order).
  static constexpr int32_t NUM_DISK_ERROR_TEXTS = 4;

  static void Initialise();
  // Mount callback (returns 0): starts the font module over the built-in font.
  static int32_t OnFileSystemMounted(void* pSystemData, void* pUserData);
  // Home-menu activation callback of the release build: the menu may not
  // open (until the options screen installs the game's own handlers).
  static bool StopWiiHomeMenuOpenCallback(void* pData);

  // The table Initialise chose (null before it ran).
  static const char* const* GetDiskErrorMessages();
  // The name-remapping pairs OnFileSystemMounted installs (from-name,
  // to-name, ..., null): valid after its first call.
  static const char* const* GetDefaultFontRemapping();
};
