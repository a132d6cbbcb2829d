// Placeholder of the searches and the box that the highlight rules and the
// layout provide, until they are built: the first visible control of a
// subtree (self first, depth first) that is highlighted, clicked or
// checked, and the control's box in its parent's content.
#include "MenuLib/MLBaseControl.h"

tMLBaseControl* tMLBaseControl::FindOverOrClicked(bool bVisibleOnly) {
  if (bVisibleOnly && !GetVisible()) return nullptr;
  if (GetState() == OVER || GetState() == CLICKED) return this;
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext)
    if (tMLBaseControl* pFound = pChild->FindOverOrClicked(bVisibleOnly)) return pFound;
  return nullptr;
}

tMLBaseControl* tMLBaseControl::FindChecked(bool bVisibleOnly) {
  if (bVisibleOnly && !GetVisible()) return nullptr;
  if (GetChecked()) return this;
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext)
    if (tMLBaseControl* pFound = pChild->FindChecked(bVisibleOnly)) return pFound;
  return nullptr;
}

void tMLBaseControl::GetRect(tQF2DBox* pBox) {
  const float Y = static_cast<float>(m_Y - (m_pParent ? m_pParent->m_VertOffset : 0));
  pBox->Set(static_cast<float>(m_X), Y, static_cast<float>(m_X + m_Width), Y + static_cast<float>(m_Height));
}
