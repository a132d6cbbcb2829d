// Placeholder of the globe until it is built: nothing registers and no label loads.
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeText.h"

tGlobeMgr* tGlobeMgr::Instance() {
  static tGlobeMgr s_Globe;
  return &s_Globe;
}
void tGlobeMgr::InitialisePreLoad() {}
void tGlobeMgr::StartGlobeQuizSpin() {}
void tGlobeMgr::StopGlobeQuizSpin() {}
void tGlobeMgr::ClearWindowAssetPaths() {}
void tGlobeMgr::ClearTargetHistory() {}
tGlobeText* tGlobeText::Instance() {
  static tGlobeText s_Text;
  return &s_Text;
}
void tGlobeText::Initialise() {}
