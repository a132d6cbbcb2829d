// The score widgets of the quiz screens.  Only what the progression and the
// narration chooser read is declared so far.
#pragma once

#include <cstdint>

class tMascot;

class tScreenScoreWidget {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions that depend on no other screen, registered before the screen files load.
  static void InitialiseNonDependantFunctions();
  // The current score of a team's widget (team index 0 to 3).
  static int32_t GetScore(int32_t Team);
  // The bet a team's widget shows (team index 0 to 3).
  static uint32_t GetScoreBet(int32_t Team);
  // The team's quiz mascot, or null.
  static tMascot* GetQuizMascot(uint32_t Team);
};
