#include "Screen/ScreenUtil.h"

#include "Cursor/Cursor.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotAI.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenGameOptions.h"

bool tScreenUtil::s_MascotNodeAdded = false;

namespace {

// The mascot's world node, when a mascot exists and has loaded; none is made
// here.
tQFWorldNode_List* MascotNode() {
  tMascot* pMascot = tMascot::m_pGlobalMascot;
  return pMascot ? pMascot->GetNode() : nullptr;
}

// A screen of the 3D world (the menu camera moves over it), as against a 2D
// screen drawn at a fixed depth in front of the camera.
bool IsWorldScreen(const tMLScreen* pScreen) { return pScreen && pScreen->GetScreenSpace() == 0.0f; }

void RefreshMascotControls() {
  tMascot* pMascot = tMascot::m_pGlobalMascot;
  if (tMascotAI* pAI = pMascot ? pMascot->GetAI() : nullptr) pAI->RefreshControlList();
}

// Found or made, then given the handler.
void FindOrCreateGlobal(const char* pPath, tMenuLib::tEvents Event, tMLScreenEventFunc::tFnWithData pFn) {
  tMLScreenEventFunc* pFunc = tMLScreenEventFunc::FindOrCreate(pPath);
  if (!pFunc) return;
  pFunc->SetFn(pFn);
  tMLScreen::SetGlobalEvent(Event, pFunc);
}

// Made with the handler in one step (a function already there is warned of).
void CreateGlobal(const char* pPath, tMenuLib::tEvents Event, tMLScreenEventFunc::tFnWithData pFn) {
  if (tMLScreenEventFunc* pFunc = tMLScreenEventFunc::Create(pPath, pFn)) tMLScreen::SetGlobalEvent(Event, pFunc);
}

}  // namespace

void tScreenUtil::InitialiseGlobalEventHandlers() {
  FindOrCreateGlobal(GAINFOCUS_PATH, tMenuLib::EVENT_GAINFOCUS, GainFocus);
  FindOrCreateGlobal(LOSEFOCUS_PATH, tMenuLib::EVENT_LOSEFOCUS, LoseFocus);
  CreateGlobal(CLOSESCREEN_PATH, tMenuLib::EVENT_CLOSESCREEN, CloseScreen);
  CreateGlobal(OPENSCREEN_PATH, tMenuLib::EVENT_OPENSCREEN, OpenScreen);
  FindOrCreateGlobal(POSTENTERUPDATE_PATH, tMenuLib::EVENT_OPENSCREENPOSTUPDATE, PostEnterUpdate);
}

void* tScreenUtil::GainFocus(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  if (s_MascotNodeAdded || !IsWorldScreen(pScreen)) return nullptr;
  tQFWorldNode_List* pNode = MascotNode();
  tQFWorldNode_List* pWorld = pScreen->GetWorldNode();
  // A mascot that has not loaded has no node to lend.
  if (!pNode || !pWorld) return nullptr;
  pScreen->AddShadow(pNode);
  pWorld->AddChild(pNode);
  s_MascotNodeAdded = true;
  return nullptr;
}

void* tScreenUtil::LoseFocus(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  if (s_MascotNodeAdded && IsWorldScreen(pScreen) && !tScreenGameOptions::IsPauseMenuOpen()) {
    if (tQFWorldNode_List* pNode = MascotNode()) {
      pScreen->RemoveShadow(pNode);
      if (tQFWorldNode_List* pWorld = pScreen->GetWorldNode()) pWorld->RemoveChild(pNode);
    }
    s_MascotNodeAdded = false;
  }
  if (tCursor* pCursor = GetUserCursor(0)) {
    pCursor->ScreenLeave();
    pCursor->SetPendingCameraMove(false);
  }
  return nullptr;
}

void* tScreenUtil::OpenScreen(tMLScreen*, int32_t, void*, void*, void*) {
  RefreshMascotControls();
  return nullptr;
}

void* tScreenUtil::CloseScreen(tMLScreen*, int32_t, void*, void*, void*) {
  RefreshMascotControls();
  return nullptr;
}

void* tScreenUtil::PostEnterUpdate(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  if (!pScreen || pScreen != tMLHistory::GetCurrentScreen()) return nullptr;
  if (tCursor* pCursor = GetUserCursor(0)) {
    if (!pCursor->GetPendingCameraMove()) pCursor->ScreenEnter(pScreen);
    pCursor->SetCameraBoundsFromScreen(pScreen);
  }
  return nullptr;
}

tMLScreen* tScreenUtil::FindScreen(const char* pPath) {
  tMLScreen* pScreen = tMLScreen::Find(pPath, false);
  if (pScreen) pScreen->DecRef();
  return pScreen;
}

bool tScreenUtil::IsOptionsScreen(const tMLScreen* pScreen) {
  return pScreen && pScreen == FindScreen(OPTIONS_SCREEN_PATH);
}
