// Placeholder of a control tree's fades until they are built: nothing is
// faded, and a pending fade start is taken as done.
#include "MenuLib/MLBaseControl.h"

int32_t tMLBaseControl::InitFade(int32_t) { return 0; }

void tMLBaseControl::SetCheckedTransition(int32_t) {}
