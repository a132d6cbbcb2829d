// The console glue of the game.  Only what the game's early hook calls is
// declared so far.
#pragma once

class tMainWii {
 public:
  // Joins the console glue's mount callback (the early hook, before any file
  // system exists).
  static void Initialise();
};
