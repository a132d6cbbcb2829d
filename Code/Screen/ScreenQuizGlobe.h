// The quiz globe screen.  Only what the game's start-up calls is declared so far.
#pragma once

class tScreenQuizGlobe {
 public:
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
};
