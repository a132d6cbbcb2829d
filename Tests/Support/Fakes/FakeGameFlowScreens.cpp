#include "Support/Fakes/FakeGameFlowScreens.h"

#include "MenuLib/MLFunc.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenSaveWarning.h"
#include "Screen/ScreenStartMenu.h"
#include "Screen/ScreenYesNoDialog.h"

namespace {

struct tState {
  std::vector<std::string> m_Calls;
  bool m_bPauseMenuOpen = false;
  tMLSelectFunc* m_pLastCallback = nullptr;
};

tState& State() {
  static tState s_State;
  return s_State;
}

void Record(const std::string& Line) { State().m_Calls.push_back(Line); }
std::string Text(const char* p) { return p ? std::string(p) : std::string("null"); }

// Made at its first use, once the asset pool exists.
tScreenSaveWarning::tSaveWarningDS* WarningDS() {
  static tScreenSaveWarning::tSaveWarningDS* s_pDS =
      new tScreenSaveWarning::tSaveWarningDS("//fake/SaveWarningDS", false);
  return s_pDS;
}

}  // namespace

void FakeGameFlowScreens_Reset() { State() = tState(); }
std::vector<std::string> FakeGameFlowScreens_Calls() { return State().m_Calls; }
std::vector<std::string> FakeGameFlowScreens_Calls(const std::string& Prefix) {
  std::vector<std::string> Out;
  for (const std::string& Line : State().m_Calls)
    if (Line.compare(0, Prefix.size(), Prefix) == 0) Out.push_back(Line);
  return Out;
}
void FakeGameFlowScreens_SetPauseMenuOpen(bool bOpen) { State().m_bPauseMenuOpen = bOpen; }
tMLSelectFunc* FakeGameFlowScreens_LastCallback() { return State().m_pLastCallback; }

void tScreenYesNoDialog::Reset(const char* pTitle, const char* pText) { Record("Reset " + Text(pTitle) + " " + Text(pText)); }
void tScreenYesNoDialog::SetButtonOneText(const char* pText) { Record("SetButtonOneText " + Text(pText)); }
void tScreenYesNoDialog::SetButtonTwoText(const char* pText) { Record("SetButtonTwoText " + Text(pText)); }
int32_t tScreenYesNoDialog::CallbackToParam(tMLSelectFunc* pFn) {
  Record("CallbackToParam " + Text(pFn ? pFn->GetName() : nullptr));
  State().m_pLastCallback = pFn;
  return FAKE_DIALOG_CALLBACK_PARAM;
}

void tScreenStartMenu::FinishedLoading() { Record("FinishedLoading"); }
uint32_t tScreenStartMenu::m_uAttractModeTimer = 0;


tScreenSaveWarning::tSaveWarningDS* tScreenSaveWarning::GetDataStore() { return WarningDS(); }
void tScreenSaveWarning::tSaveWarningDS::HideWarningFrame(bool bHide) {
  Record(bHide ? "HideWarningFrame 1" : "HideWarningFrame 0");
}
void tScreenSaveWarning::tSaveWarningDS::ShowText(bool bShow) { Record(bShow ? "ShowText 1" : "ShowText 0"); }

bool tScreenGameOptions::IsPauseMenuOpen() { return State().m_bPauseMenuOpen; }
tMLScreen* tScreenGameOptions::GetScreen() { return nullptr; }
