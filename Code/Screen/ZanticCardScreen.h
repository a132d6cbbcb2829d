// The card game's card screen.  Only what the game's start-up calls is declared so far.
#pragma once

class tZanticCardScreen {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();
};
