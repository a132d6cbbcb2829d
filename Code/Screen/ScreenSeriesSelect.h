// The series select screen.  Only what the game's start-up calls is declared so far.
#pragma once

#include <cstdint>

class tScreenSeriesSelect {
 public:
  // The hub's modes (the screen parameter of the series select screen).
  enum tSeriesSelectMode : int32_t {
    QUEST = 0,
    QUESTUNLOCKFIRSTSERIES = 1,
    LEADERBOARDS = 2,
    QUIZ = 3,
    JIGSAW = 4,
    SQUARE = 5,
    SLIDER = 6,
    GALLERY = 7,
    ZANTIC = 8,
  };

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
};
