// Placeholder of the control operations that its drawing and hit tests
// provide, until they are built: no background is drawn and nothing is hit.
#include "MenuLib/MLBaseControl.h"

tMLBaseControl* tMLBaseControl::HitTest(const tMLCursorInfo&, bool, int32_t) { return nullptr; }

bool tMLBaseControl::IsPointInside(const tMLCursorInfo&) { return false; }

void tMLBaseControl::TransformCursor(tMLCursorInfo&) {}

void tMLBaseControl::Draw_Background(const tMLAnimTransition&, tMLState, float) {}
