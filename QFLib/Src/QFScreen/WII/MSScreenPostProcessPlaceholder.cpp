// Placeholder of the screen's post-processing until the frame cycle exists:
// there is no render target, so the menus draw their frame in one pass; the
// screen's colour is black.
#include "QFScreen/QFScreen.h"

tQFBitmap* QFScreen_GetPostProcessRT() { return nullptr; }

uint32_t QFScreen_GetColour() { return 0x000000FF; }

void MSScreen_CaptureFrameBuffer(tQFBitmap*, bool, bool, bool) {}

void MSScreen_SetViewportOrigin(float, float) {}

void MSScreen_RenderBufferChanged() {}
