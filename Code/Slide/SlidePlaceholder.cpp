// Placeholder of the slide puzzles until they are built: the manager registers no chunk and nothing loads.
#include "Slide/SlidePuzzleMenu.h"
#include "Slide/SlidePuzzleMgr.h"
#include "Slide/SlidePuzzleAssets.h"

void tSlidePuzzleMenu::InitialisePreLoad() {}
void tSlidePuzzleMenu::InitialisePostLoad() {}
void tSlidePuzzleMenu::InitialisePreScreenFunctions() {}
tSlidePuzzleMgr* tSlidePuzzleMgr::Instance() {
  static tSlidePuzzleMgr s_Mgr;
  return &s_Mgr;
}
void tSlidePuzzleAssets::LoadAssets() {}
