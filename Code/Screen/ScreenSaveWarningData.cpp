// The autosave warning's switches that the game flow sets.
#include "MenuLib/MLScreen.h"
#include "Screen/ScreenSaveWarning.h"

tScreenSaveWarning::tSaveWarningDS* tScreenSaveWarning::GetDataStore() { return m_pDS; }

void tScreenSaveWarning::tSaveWarningDS::HideWarningFrame(bool bHide) {
  // The variable means hidden, not shown: HideWarningFrame(false) stores 0.
  SetInteger(static_cast<int32_t>(ID_WARNING_TOGGLE), bHide ? 1 : 0);
  tMLScreen::Update(false);
}

void tScreenSaveWarning::tSaveWarningDS::ShowText(bool bShow) {
#if ORBIAN_RELEASE_BUILD
  SetInteger(static_cast<int32_t>(ID_SHOW_TEXT), bShow ? 1 : 0);
  // Refreshes inside the #if because the other build has changed no variable to show.
  tMLScreen::Update(false);
#else
  (void)bShow;
#endif
}
