/*
 * Swaps the global screen records for ones that fit a given mode, puts them back afterwards, and
 * brings the 2D layer to a known state. The back end's record points into the ScopedTestScreen, so
 * drawing must end before that object goes.
 */
#include "Support/TestScreen.h"

#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFScreen/MSScreen.h"
#include "Support/TestCamera.h"
#include "Support/TestSettings.h"

ScopedTestScreen::ScopedTestScreen(const GXRenderModeObj& Mode)
    : m_Mode(Mode), m_SavedScreen(__QFScreen), m_SavedBackEnd(g_WIIScreen) {
  g_WIIScreen.pRenderMode = &m_Mode;
  g_WIIScreen.pRenderBuffer = nullptr;
  __QFScreen.Width = 640;
  __QFScreen.Height = Mode.efbHeight;
  __QFScreen.FrameHeight = Mode.efbHeight;
  // Follows the change of records, as in the destructor, so that no projection state from the
  // former screen lasts.
  MSScreen_ResetProjectionState();
}

ScopedTestScreen::~ScopedTestScreen() {
  __QFScreen = m_SavedScreen;
  g_WIIScreen = m_SavedBackEnd;
  MSScreen_ResetProjectionState();
}

void TestScreen_Start2D() {
  TestSettings_SetWideScreen(false);
  TestCamera_MakeIdentityCurrent();
  tTEV::SetDirty();
  tWIILightManager::Get()->Reset();
  QF2D_Initialise();
  QF2D_SetSoftwareClipZone(nullptr);
  QF2D_Set3D(nullptr);
  QF2D_SetDepthTest(false);
}
