// The model shader overloads.  Only what the game's start-up calls is
// declared so far.
#pragma once

class tMShaderOverload {
 public:
  // Once, at start-up.
  static void Init();
};
