// The main menu's screensaver.  Only what the cursors read is declared so far.
#pragma once

class tSlideshow {
 public:
  // Once, at start-up.
  static void Initialise();
  // Once a frame, with the frame time in milliseconds.
  static void Update(float fFrameMS);
  // Draws it while it shows.
  static void Render();
  // The slideshow is showing (the cursors hide while it is).
  static bool IsOn();
};
