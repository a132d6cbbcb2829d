// The episode screen.  Only what the main cursor reads is declared so far.
#pragma once

class tMLScreen;

class tScreenEpisode {
 public:
  // The episode screen (null while it does not exist).
  static tMLScreen* GetScreen();
};
