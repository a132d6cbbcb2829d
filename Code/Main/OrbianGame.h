// The game-flow object, from the end of start-up loading to the main menus.
// Only what the award rules read is declared so far.
#pragma once

class tOrbianGame {
 public:
  // The one game-flow object.
  static tOrbianGame* Get();
  // True once another player's controller took over the profile; the award
  // rules grant nothing meanwhile.
  bool IsProfileChanged() const;
};
