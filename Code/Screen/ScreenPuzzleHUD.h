// The puzzles' heads-up screen.  Only what the game's start-up and the slide
// puzzle call is declared so far.
#pragma once

#include <cstdint>

class tScreenPuzzleHUD {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();

  // Shows a finished puzzle's results: the times in milliseconds, and
  // whether the current time is to be shown as the new best.
  static void FinalizeResults(uint32_t CurrentTime, uint32_t BestTime, bool bForceSwap);
  // Fades the HUD's information in or out.
  static void FadeInfo(bool fadein);
  // Starts the score-swap animations over.
  static void ResetSwapScoreAnims();
};
