// The globe's labels.  Only what the game's start-up calls is declared so far.
#pragma once

class tGlobeText {
 public:
  // The labels, made on first use.
  static tGlobeText* Instance();
  // Loads the labels (on the loading thread).
  void Initialise();
};
