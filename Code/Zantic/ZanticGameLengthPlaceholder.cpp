// Placeholder of the card game's manager until the card game is built: it
// only keeps the game length chosen.
#include "Zantic/ZanticMgr.h"

tZanticMgr* tZanticMgr::Instance() {
  static tZanticMgr s_Manager;
  return &s_Manager;
}
