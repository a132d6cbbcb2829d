// The game-flow object, from the end of start-up loading to the main menus.
// Only what the award rules read is declared so far.
#pragma once

class tOrbianGame {
 public:
  // Once, at start-up.
  void Initialise();
  // Start-up has finished loading (the intro screens then leave).
  void SetIsInitialLoadingComplete(bool bComplete);
  // The saved game's start-up check has finished.
  bool IsStartupCheckComplete();
  // The one game-flow object.
  static tOrbianGame* Get();
  // True once another player's controller took over the profile; the award
  // rules grant nothing meanwhile.
  bool IsProfileChanged() const;
};
