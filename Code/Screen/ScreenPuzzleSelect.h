// The puzzle selection screen.  Only what the progression calls is declared
// so far.
#pragma once

class tScreenPuzzleSelect {
 public:
  // Unlocks every puzzle of every series on the screen (the development
  // unlock of the progression).
  static void UnlockPuzzles();
};
