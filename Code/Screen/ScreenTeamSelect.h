// The team select screen.  Only what the game's start-up calls is declared so far.
#pragma once

#include <cstdint>

class tScreenTeamSelect {
 public:
  // Where team select goes on to once the teams are chosen.
  enum tNextScreen : int32_t { QuizScreen = 1, ZanticScreen = 2 };
  static void SetNextScreen(tNextScreen Next);
  static tNextScreen GetNextScreen();
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
};
