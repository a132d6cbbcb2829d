// Placeholder of the control's hit tests until they are built: nothing is
// hit.
#include "MenuLib/MLBaseControl.h"

tMLBaseControl* tMLBaseControl::HitTest(const tMLCursorInfo&, bool, int32_t) { return nullptr; }

bool tMLBaseControl::IsPointInside(const tMLCursorInfo&) { return false; }

void tMLBaseControl::TransformCursor(tMLCursorInfo&) {}
