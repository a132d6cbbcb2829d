// The unlock bar.  Its start-up registrations are in ScreenDialogsSetUp.cpp.
#include "Screen/ScreenNotification.h"

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFFont/QFFontEncoding.h"

tMLDS* tScreenNotification::m_pDS = nullptr;
tMLScreen* tScreenNotification::m_pScreen = nullptr;
char tScreenNotification::m_UnlockText[TEXT_SIZE] = {};

void tScreenNotification::AddNotificationsToScreen() {
  if (!m_pScreen) return;
  // Emptied before the overlay, so a bar shown later without a text comes up blank rather than
  // with an earlier unlock.
  m_UnlockText[0] = 0;
  if (m_pDS) m_pDS->SetString(static_cast<int32_t>(ID_TEXT), m_UnlockText);
  tMenuLib::Get()->InsertScreen(m_pScreen, SCREEN_POSITION, false);
  if (m_pDS) m_pDS->SetInteger(static_cast<int32_t>(ID_VISIBLE), 0);
  if (tMLBaseControl* pBar = tMLBaseControl::Find(BAR_PATH, false)) {
    pBar->SetCheckedTransition(-1);
    // Find hands out a reference, so it is given back here once the fade is reset.
    pBar->DecRef();
  }
}

void tScreenNotification::RemoveNotificationsFromScreen() {
  if (!m_pScreen) return;
  tMenuLib* pLib = tMenuLib::Get();
  // The open stack is searched first, so nothing is removed when the screen is not open; the
  // return ends the walk before the changed stack is indexed again.
  for (int32_t i = 0; i < pLib->GetNumScreens(); ++i) {
    if (pLib->GetScreen(i) == m_pScreen) {
      pLib->RemoveScreen(m_pScreen, nullptr);
      return;
    }
  }
}

void tScreenNotification::DisplayNotification(bool bDisplay, const char* pText) {
  if (!m_pDS) return;
  if (bDisplay) {
    m_pDS->SetInteger(static_cast<int32_t>(ID_VISIBLE), 1);
    if (pText) {
      QFFont_EncodeStringNCopy(m_UnlockText, pText, TEXT_SIZE);
      m_pDS->SetString(static_cast<int32_t>(ID_TEXT), m_UnlockText);
    }
  } else {
    m_pDS->SetInteger(static_cast<int32_t>(ID_VISIBLE), 0);
  }
  // Requested for hiding as well as showing, since both change values in the data source.
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}
