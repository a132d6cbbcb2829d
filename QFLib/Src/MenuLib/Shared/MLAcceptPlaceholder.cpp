// Placeholder of highlight acceptance, areas and scrolling until they are
// built: every control accepts as the highlight rules' first form says, a
// list jumps to its new offset, everything counts as visible and the old
// highlight is not remembered.
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"

tMLBaseControl::tQuickNav tMLBaseControl::GetQuickNav() const {
  return m_pStyle && m_pStyle->GetQuickNavDefault() ? QUICKNAV : NORMALNAV;
}

bool tMLBaseControl::GetAcceptHighlight(bool Recurse, int32_t Group, bool QuickNav, tMLStyle::tShortCutAction,
                                        int32_t User) {
  return GetAcceptHighlight(Recurse, Group, QuickNav, false, User);
}

bool tMLBaseControl::GetAcceptHighlight(bool Recurse, int32_t Group, bool QuickNav, int32_t,
                                        tMLStyle::tShortCutAction, int32_t User) {
  return GetAcceptHighlight(Recurse, Group, QuickNav, false, User);
}

bool tMLBaseControl::GetAcceptHighlight(int32_t Group, bool& rInRange, int16_t, int16_t, int32_t User) {
  rInRange = true;
  return GetAcceptHighlight(false, Group, false, false, User);
}

bool tMLBaseControl::Scroll(bool, int16_t Y, tMLBaseControl**, tMLBaseControl*, bool) {
  ScrollVTo(Y);
  return true;
}

void tMLBaseControl::ScrollVTo(int16_t NewVOffset) { m_VertOffset = NewVOffset; }

int16_t tMLBaseControl::HowVisible(bool) { return 0; }

tMLBaseControl* tMLBaseControl::FindScrollParent() {
  for (tMLBaseControl* p = this; p; p = p->m_pParent)
    if (p->GetScrollV()) return p;
  return nullptr;
}

tMLBaseControl* tMLBaseControl::FindParentArea() {
  for (tMLBaseControl* p = this; p; p = p->m_pParent)
    if (p->GetQuickNav() != NORMALNAV ||
        (p->m_pStyle && p->m_pStyle->GetShortCutAction() == tMLStyle::SHORTCUTACTION_AREA))
      return p;
  return nullptr;
}

void tMLScreen::PushOldHighlight(int32_t, tMLBaseControl*, tMLBaseControl*) {}

void tMLScreen::PressHighlight(int32_t, bool) {}
