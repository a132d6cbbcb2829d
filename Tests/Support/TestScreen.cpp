#include "Support/TestScreen.h"

#include "QFScreen/MSScreen.h"

ScopedTestScreen::ScopedTestScreen(const GXRenderModeObj& Mode)
    : m_Mode(Mode), m_SavedScreen(__QFScreen), m_SavedBackEnd(g_WIIScreen) {
  g_WIIScreen.pRenderMode = &m_Mode;
  g_WIIScreen.pRenderBuffer = nullptr;
  __QFScreen.Width = 640;
  __QFScreen.Height = Mode.efbHeight;
  __QFScreen.FrameHeight = Mode.efbHeight;
  MSScreen_ResetProjectionState();
}

ScopedTestScreen::~ScopedTestScreen() {
  __QFScreen = m_SavedScreen;
  g_WIIScreen = m_SavedBackEnd;
  MSScreen_ResetProjectionState();
}
