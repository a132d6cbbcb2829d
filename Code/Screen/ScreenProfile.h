// The profile screen.  Only what the game's start-up calls is declared so far.
#pragma once

#include <cstdint>

class tScreenProfile {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The profile the screen highlights when it opens (the title screen sets 1).
  static void SetSelectedProfile(int32_t Profile);
};
