// The title screen's load report, which the game flow gives.
#include "MenuLib/MLScreen.h"
#include "Screen/ScreenStartMenu.h"

uint32_t tScreenStartMenu::m_uAttractModeTimer = 0;

void tScreenStartMenu::FinishedLoading() {
  m_Loaded = true;
  if (m_StartPressedBy == -1 && m_pScreenStartMenuDS)
    m_pScreenStartMenuDS->SetInteger(static_cast<int32_t>(ID_GAMELOADED), 1);
  tMLScreen::Update(false);
}
