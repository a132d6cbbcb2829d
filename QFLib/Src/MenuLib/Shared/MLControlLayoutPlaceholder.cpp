// Placeholder of a control tree's layout and link highlight until they are
// built: nothing is laid out.
#include "MenuLib/MLBaseControl.h"

void tMLBaseControl::CheckIfLinkNeedsToBeHighlighted() {}

void tMLBaseControl::CalcPositions() {}
