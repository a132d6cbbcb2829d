// What the screens ask of the camera transition, in a file of its own so
// that the screens' suites can record these calls in its place.
#include "FE/FETransition.h"

#include "Globe/GlobeMgr.h"

bool tFETransition::GetDoNotRemoveOrbianWindow() { return m_ShowImageInfo.m_bNeedToRemoveGlobeLocationScreen; }
bool tFETransition::HandleMessage(tTelegram& Msg) { return m_pStateMachine && m_pStateMachine->HandleMessage(Msg); }
void tFETransition::ScreenEnterAfterTransition() {
  if (!m_ShowImageInfo.m_bNeedToRemoveGlobeLocationScreen) return;
  tGlobeMgr::Instance()->Release(true);
  m_ShowImageInfo.m_bNeedToRemoveGlobeLocationScreen = false;
}

