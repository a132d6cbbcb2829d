// Placeholder of a control tree's frame work until the control module is
// built: resources pass to the children; fades, transitions and drawing do
// nothing.
#include "MenuLib/MLBaseControl.h"

void tMLBaseControl::ReleaseResources() {
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->ReleaseResources();
}

void tMLBaseControl::ClaimResources() {
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->ClaimResources();
}

void tMLBaseControl::Draw(tMLBaseControl*, uint8_t, uint32_t) {}

void tMLBaseControl::ResetNonVisibleTransitions(bool) {}

void tMLBaseControl::StartFrame(int32_t) {}
