// The card game's animation control.  Only what the game's start-up and team
// select call is declared so far.
#pragma once

class tZanticAnimControl {
 public:
  enum tLoadType { FIRST_LOAD = 0, SECOND_LOAD = 1 };
  static void CreateZanticAnimControl();
  // The control (null before it is made).
  static tZanticAnimControl* GetZanticAnimControl();
  // Starts a load of its assets.
  void LoadAssets(tLoadType Type);
  // Whether the assets asked for have loaded.
  bool IsLoadComplete();
  // Releases the assets of the second load.
  void ReleaseAssets();
};
