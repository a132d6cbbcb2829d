// The autosave warning's data source, the switches the game flow sets and
// the handlers.  The start-up registrations are in ScreenDialogsSetUp.cpp.
#include "Screen/ScreenSaveWarning.h"

#include "Audio/SoundManager.h"
#include "Keyboard/KeyboardManager.h"
#include "MenuLib/MLScreen.h"
#include "QFAsset/QFVars.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenFlowObserver.h"

tScreenSaveWarning::tSaveWarningDS* tScreenSaveWarning::m_pDS = nullptr;
tMLScreen* tScreenSaveWarning::m_pScreen = nullptr;

namespace {

// A save or the keyboard's file load is running: the continue button waits.
bool WarningBusy() {
  tOrbianSaveSystem* pSave = GetSaveData();
  // A missing save system counts as not busy, so the keyboard's file load alone then decides.
  return (pSave && pSave->Busy()) || tKeyboardManager::Get()->BusyLoadingFiles();
}

}  // namespace

// Both builds create the button and frame switches; the text switch exists only in the release
// build, so code that touches it needs the same #if.
tScreenSaveWarning::tSaveWarningDS::tSaveWarningDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tQFVars::tVar::TYPE_INTEGER, "ButtonFlag", ID_FLAG, 0},
      {tQFVars::tVar::TYPE_INTEGER, "WarnBoxToggle", ID_WARNING_TOGGLE, 0},
#if ORBIAN_RELEASE_BUILD
      {tQFVars::tVar::TYPE_INTEGER, "ShowText", ID_SHOW_TEXT, 0},
#endif
      {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  SetInteger(static_cast<int32_t>(ID_FLAG), 1);
  SetInteger(static_cast<int32_t>(ID_WARNING_TOGGLE), 1);
#if ORBIAN_RELEASE_BUILD
  SetInteger(static_cast<int32_t>(ID_SHOW_TEXT), 1);
#endif
}

tScreenSaveWarning::tSaveWarningDS* tScreenSaveWarning::GetDataStore() { return m_pDS; }

void tScreenSaveWarning::tSaveWarningDS::HideWarningFrame(bool bHide) {
  // The observer is told before the variable changes, and in both builds.
  if (tScreenFlowObserver* pObserver = ScreenFlow_Observer()) pObserver->WarningFrameHidden(bHide);
  SetInteger(static_cast<int32_t>(ID_WARNING_TOGGLE), bHide ? 1 : 0);
  tMLScreen::Update(false);
}

void tScreenSaveWarning::tSaveWarningDS::ShowText(bool bShow) {
  // In the development build this call is the method's whole effect.
  if (tScreenFlowObserver* pObserver = ScreenFlow_Observer()) pObserver->WarningTextShown(bShow);
#if ORBIAN_RELEASE_BUILD
  SetInteger(static_cast<int32_t>(ID_SHOW_TEXT), bShow ? 1 : 0);
  tMLScreen::Update(false);
#else
  (void)bShow;
#endif
}

void tScreenSaveWarning::tSaveWarningDS::SetIndex(int32_t, tMLTableR*) {}
// With no rows reported, SetIndex has nothing to fill and stays empty; the screen reads plain
// variables.
int32_t tScreenSaveWarning::tSaveWarningDS::GetNumIndices(int32_t) { return 0; }

void* tScreenSaveWarning::SaveWarningGainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  // Only ever withdraws the button: when nothing is busy the flag keeps its value.
  // SaveWarningUpdate is what offers the button again.
  if (m_pDS && WarningBusy()) m_pDS->SetInteger(static_cast<int32_t>(ID_FLAG), 0);
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound("UI_GENERIC_OPEN_SWOOSH#", false, false);
  tMLScreen::Update(false);
  return nullptr;
}

void* tScreenSaveWarning::SaveWarningUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  // Acts only on the change from 0 to 1. Once the flag is 1 the later updates skip both the busy
  // check and the refresh, so one wait costs one refresh.
  if (m_pDS && m_pDS->GetInteger(static_cast<int32_t>(ID_FLAG)) == 0 && !WarningBusy()) {
    m_pDS->SetInteger(static_cast<int32_t>(ID_FLAG), 1);
    tMLScreen::Update(false);
  }
  return nullptr;
}

void* tScreenSaveWarning::SaveWarningLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  // The int is widened to pointer size before the cast, so the handler's answer is -1 with 32-bit
  // and 64-bit pointers alike.
  return reinterpret_cast<void*>(static_cast<intptr_t>(-1));
}
