#include "Support/Fakes/FakeScreenNeighbours.h"

#include "Keyboard/KeyboardManager.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenProfile.h"

FakeScreenState& FakeScreen_State() {
  static FakeScreenState s_State;
  return s_State;
}

void FakeScreen_Reset() { FakeScreen_State() = FakeScreenState(); }

void tKeyboardManager::LoadResourceFiles() { FakeScreen_State().m_Calls.push_back("LoadResourceFiles"); }
bool tKeyboardManager::BusyLoadingFiles() { return FakeScreen_State().m_bKeyboardLoading; }
void tScreenProfile::SetSelectedProfile(int32_t Profile) {
  FakeScreen_State().m_Calls.push_back("SetSelectedProfile " + std::to_string(Profile));
}
void tScreenGlobeMenu::ResetGlobeOverlay() { FakeScreen_State().m_Calls.push_back("ResetGlobeOverlay"); }
