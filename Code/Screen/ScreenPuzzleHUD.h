// The puzzles' heads-up screen.  Only what the game's start-up and the jigsaw call is declared so far.
#pragma once

class tScreenPuzzleHUD {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // Puts the best-score animations back to their start.
  static void ResetSwapScoreAnims();
};
