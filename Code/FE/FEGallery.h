// The gallery's front end.  Only what the game's start-up calls is declared
// so far.
#pragma once

class tFEGallery {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Once, after the start menu is up.
  void Initialise();
};
