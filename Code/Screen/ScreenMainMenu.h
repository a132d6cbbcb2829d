// The main menu screen.  Only what the game's start-up and the game flow call
// is declared so far.
#pragma once

class tScreenMainMenu {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();
  // Shows or hides the downloadable-content entry.
  static void ShowDLC(bool bShow);
};
