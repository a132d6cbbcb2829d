// The globe.  Only what the game's start-up and the quiz engine call is
// declared so far.
#pragma once

class tGlobeMgr {
 public:
  // The globe, made on first use.
  static tGlobeMgr* Instance();
  // The globe's data sources and functions, registered before the screen
  // files load (on the loading thread).
  void InitialisePreLoad();
  // The globe's slow spin behind the quiz's standings.
  void StartGlobeQuizSpin();
  void StopGlobeQuizSpin();
  // Empties the two window asset paths of the quiz's transitions.
  void ClearWindowAssetPaths();
  // Forgets the episodes the camera flew to.
  void ClearTargetHistory();
};
