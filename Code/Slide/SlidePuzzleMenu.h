// The slide puzzle's menu screen.  Only what the game's start-up and the
// board call is declared so far.
#pragma once

#include <cstdint>

class tSlidePuzzleMenu {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();

  // The navigation bar and the start prompt of the slider screen.
  static void ShowNavBar(bool bShow);
  static void ShowStartPrompt(bool bShow);
  static void HideTips();
  // Fills the puzzle HUD with the active board's information.
  static void SetSlideHUDInfo();
  // True when the user's pointer is over the screen's Back control.
  static bool IsUserOverBackButton(int32_t User);
};
