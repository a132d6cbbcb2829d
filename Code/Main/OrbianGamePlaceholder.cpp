// Placeholder of the game-flow object until it is built: the profile never
// changes hands.
#include "Main/OrbianGame.h"

tOrbianGame* tOrbianGame::Get() {
  static tOrbianGame s_Game;
  return &s_Game;
}

bool tOrbianGame::IsProfileChanged() const { return false; }
