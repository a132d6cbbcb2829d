// The card game's menu.  Only what the game's start-up calls is declared so far.
#pragma once

class tZanticMenu {
 public:
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
};
