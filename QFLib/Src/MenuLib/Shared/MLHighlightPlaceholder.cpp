// Placeholder of the highlight rules until they are built: every control
// accepts the highlight, none is found by a search or scrolled into view, and
// setting or resetting a screen's highlight stores it without telling anyone.
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"

bool tMLBaseControl::GetAcceptHighlight(bool, int32_t, bool, bool, int32_t) { return true; }

tMLBaseControl* tMLBaseControl::FindHighlightableControl(int32_t, bool, int32_t) { return nullptr; }

void tMLScreen::SetHighlight(int32_t User, tHighlightChangeReason, tMLBaseControl* pCtrl, int32_t, bool) {
  for (int32_t u = 0; u < tMenuLib::MAXUSERS; ++u)
    if (User == u || User == -1) m_pHighlighted[u] = pCtrl;
}

void tMLScreen::ResetHighlight(int32_t) {}

void tMLBaseControl::EnsureVisible(tMLBaseControl*, bool) {}
