// Placeholder of the card game's manager until the card game is built: it
// only keeps the game length and series chosen, and no series has unlocked
// cards.
#include "Zantic/ZanticMgr.h"

tZanticMgr* tZanticMgr::Instance() {
  static tZanticMgr s_Manager;
  return &s_Manager;
}

int32_t tZanticMgr::GetNumTrumpCards(int32_t) { return 0; }
