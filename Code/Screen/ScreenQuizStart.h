// The quiz start screen.  Only what the game's start-up calls is declared so far.
#pragma once

class tScreenQuizStart {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();
};
