// The score widgets of the quiz screens.  Only what the progression reads is
// declared so far.
#pragma once

#include <cstdint>

class tScreenScoreWidget {
 public:
  // The current score of a team's widget (team index 0 to 3).
  static int32_t GetScore(int32_t Team);
};
