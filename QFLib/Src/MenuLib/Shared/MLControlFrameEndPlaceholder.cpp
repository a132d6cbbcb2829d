// Placeholder of the end of a control frame and of a menu's wipe until the
// control drawing is built: the fade clock stops after a frame in which no
// control was still fading, and a wipe draws the whole tree unclipped.
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"

void tMLBaseControl::EndFrame() {
  if (m_FadeEnded) {
    m_FadeStartTime = 0;
    m_FadeEnded = false;
  }
  tMLScreen::PlotMouseCursor();
}

void tMLBaseControl::Fade(tMLBaseControl* pScrollingBar, float, int32_t) { Draw(pScrollingBar, 255, 0xFFFFFFFF); }
