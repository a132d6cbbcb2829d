// Placeholder of a control tree's layout, link highlight and fades until
// they are built: nothing is laid out or faded, and a pending fade start is
// taken as done.
#include "MenuLib/MLBaseControl.h"

void tMLBaseControl::CheckIfLinkNeedsToBeHighlighted() {}

void tMLBaseControl::CalcPositions() {}

int32_t tMLBaseControl::InitFade(int32_t) { return 0; }

void tMLBaseControl::SetCheckedTransition(int32_t) {}
