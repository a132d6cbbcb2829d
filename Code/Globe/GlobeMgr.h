// The globe.  Only what the game's start-up calls is declared so far.
#pragma once

class tGlobeMgr {
 public:
  // The globe, made on first use.
  static tGlobeMgr* Instance();
  // The globe's data sources and functions, registered before the screen
  // files load (on the loading thread).
  void InitialisePreLoad();
};
