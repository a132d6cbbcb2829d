// Placeholder of a control tree's fades, transitions and drawing until they
// are built: they do nothing.
#include "MenuLib/MLBaseControl.h"

void tMLBaseControl::Draw(tMLBaseControl*, uint8_t, uint32_t) {}

void tMLBaseControl::ResetNonVisibleTransitions(bool) {}

void tMLBaseControl::StartFrame(int32_t) {}
