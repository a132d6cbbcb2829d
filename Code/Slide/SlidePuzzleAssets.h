// The slide puzzle's shared assets.  Only what the game's start-up calls is
// declared so far.
#pragma once

class tSlidePuzzleAssets {
 public:
  // Starts loading them (start-up).
  static void LoadAssets();
};
