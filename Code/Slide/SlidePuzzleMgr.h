// The slide puzzles.  Only what the game's start-up calls is declared so far.
#pragma once

class tSlidePuzzleMgr {
 public:
  // The manager, made on first use (its construction registers its save
  // chunk).
  static tSlidePuzzleMgr* Instance();
};
