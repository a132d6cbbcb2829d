// The start menu screen.  Only what the cursors read is declared so far.
#pragma once

class tScreenStartMenu {
 public:
  // The attract movie plays.
  static bool PlayingAttractMode();
};
