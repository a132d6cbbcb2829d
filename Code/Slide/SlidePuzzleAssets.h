// The slide puzzle's shared assets.  Only what the game's start-up and the
// puzzle manager call is declared so far.
#pragma once

class tSlidePuzzleAssets {
 public:
  // The assets, made on first use.
  static tSlidePuzzleAssets* Instance();
  // Starts loading them (start-up).
  static void LoadAssets();
};
