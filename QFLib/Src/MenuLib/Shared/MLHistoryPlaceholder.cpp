// Placeholder of the screen history's changes of screen until the history
// is built: a go-to makes its target the current screen, going back does
// nothing, and an entry's leave event raises its screen's close event.
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"

void tMLHistory::GoTo(tMLScreen* pScreen, int32_t, void*, bool) { m_spCurrentScreen = pScreen; }

int32_t tMLHistory::Prev(bool, int32_t) { return 0; }

void tMLHistory::CallLeaveEvent() {
  if (!m_pScreen) return;
  void* pAnswer = m_pScreen->CallEvent(tMenuLib::EVENT_CLOSESCREEN, m_sChangeScreenReason,
                                       reinterpret_cast<void*>(static_cast<intptr_t>(m_Data1)), m_pData);
  if (pAnswer || m_pData != NoHistoryData()) m_pData = pAnswer;
}
