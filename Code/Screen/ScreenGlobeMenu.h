// The globe menu screen.  Only what the main cursor reads is declared so far.
#pragma once

class tScreenGlobeMenu {
 public:
  // The globe's menu is open (the camera stays where the globe put it).
  static bool IsGlobeMenuOpen();
};
