// The globe.  Only what the game's start-up and the quiz engine call is
// declared so far.
#pragma once

#include <cstdint>

class tQFWorldNode_Base;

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
  // Binds the globe to a screen's globe control (its animation node and
  // world node) with the four set-up flags.
  void Initialise(tQFWorldNode_Base* pGlobeNode, tQFWorldNode_Base* pWorldNode, bool bFlag1, bool bFlag2,
                  bool bFlag3, bool bFlag4);
  void SetCurrentFilter(int32_t Filter, bool bForceRefresh);
  void UpdateGlobe(bool bAllowMovement, bool bFaceCamera);
  void SetGlobeLocationToHome();
  // Unbinds the globe; bRemoveWindow: its location-information screen too.
  void Release(bool bRemoveWindow);
};
