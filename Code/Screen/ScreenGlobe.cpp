/*
 * Ties the interactive globe to a screen for as long as that screen has focus. InitialisePostLoad
 * hooks the handlers up; GlobeEnter finds the globe control's nodes, places user 0's cursor over
 * them, starts the globe manager and switches the lights, and GlobeExit puts the cursor,
 * background and lights back. s_bGlobeBound tells GlobeExit whether there is a globe to release.
 * Node lookup and camera values come from tScreenGlobeMenu, so both screens frame the globe alike.
 */
#include "Screen/ScreenGlobe.h"

#include "Cursor/Cursor.h"
#include "Globe/GlobeMgr.h"
#include "Main/BackgroundManager.h"
#include "Main/LightsManager.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenUtil.h"

bool tScreenGlobe::s_bGlobeBound = false;

namespace {

// Motion and tilt go on and off together; the cursor's scale is reset just when they come back on.
void SetMotion(tCursor* pCursor, bool bOn) {
  if (!pCursor) return;
  pCursor->SetEnableMotion(bOn);
  pCursor->SetEnableTilt(0, bOn);
  if (bOn) pCursor->ResetCursorScale();
}

void SetLights(bool bGlobe) {
  tLightsManager* pLights = GetLightsManager();
  if (!pLights) return;
  pLights->ChangeAmbientLightColour(bGlobe ? tLightsManager::GetGlobeAmbientColour()
                                           : tLightsManager::GetHomeAmbientColour());
  pLights->ChangeFillLightColour(bGlobe ? tLightsManager::GetGlobeFillColour() : tLightsManager::GetHomeFillColour());
}

}  // namespace

void tScreenGlobe::InitialisePostLoad() {
  tMLScreen* pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  if (!pScreen) return;
  pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, GlobeEnter);
  pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, GlobeUpdate);
  pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTRENDER, GlobeRender);
  pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, GlobeExit);
}

void* tScreenGlobe::GlobeEnter(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  tCursor* pCursor = GetUserCursor(0);
  // Done before the nodes are checked, so the cursor is held still even if no globe is found.
  // GlobeExit gives motion back in either case.
  SetMotion(pCursor, false);
  tQFWorldNode_Base* pAnimNode = nullptr;
  tQFWorldNode_Base* pWorldNode = nullptr;
  // A true result means that the control exists, not that it has both nodes, hence the two extra
  // checks.
  if (!tScreenGlobeMenu::FindGlobeControlNodes(&pAnimNode, &pWorldNode) || !pAnimNode || !pWorldNode) return nullptr;
  pvector2d PlanePos;
  pvector CamDir;
  float CamHeight = 0.0f;
  tScreenGlobeMenu::GetCursorScreenEnterParams(pWorldNode, false, &PlanePos, &CamDir, &CamHeight);
  if (pCursor) pCursor->ScreenEnter(pScreen, PlanePos, CamDir, CamHeight, tScreenGlobeMenu::GLOBE_FOV);
  tGlobeMgr::Instance()->Initialise(pAnimNode, pWorldNode, true, true, true, false);
  s_bGlobeBound = true;
  SetLights(true);
  return nullptr;
}

void* tScreenGlobe::GlobeExit(tMLScreen*, int32_t, void*, void*, void*) {
  SetMotion(GetUserCursor(0), true);
  // Release must pair with an Initialise that took place; clearing the flag stops a second loss of
  // focus from releasing again.
  if (s_bGlobeBound) {
    tGlobeMgr::Instance()->Release(true);
    s_bGlobeBound = false;
  }
  if (tBackgroundManager* pManager = tBackgroundManager::GetBackgroundManager())
    pManager->SetBackgroundForSeries(HOME_BACKGROUND);
  SetLights(false);
  return nullptr;
}

void* tScreenGlobe::GlobeUpdate(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }

void* tScreenGlobe::GlobeRender(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
