// The main menu's screensaver.  Only what the cursors read is declared so far.
#pragma once

class tSlideshow {
 public:
  // The slideshow is showing (the cursors hide while it is).
  static bool IsOn();
};
