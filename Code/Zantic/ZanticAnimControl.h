// The card game's animation control.  Only what the game's start-up calls is
// declared so far.
#pragma once

class tZanticAnimControl {
 public:
  enum tLoadType { FIRST_LOAD = 0 };
  static void CreateZanticAnimControl();
  // The control (null before it is made).
  static tZanticAnimControl* GetZanticAnimControl();
  // Starts a load of its assets.
  void LoadAssets(tLoadType Type);
};
