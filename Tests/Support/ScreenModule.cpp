/*
 * Brings the screen module up on a chosen back end for the lifetime of one object, resetting it
 * both before the start and at the end so that no state passes between tests.
 */
#include "Support/ScreenModule.h"

#include <gtest/gtest.h>

#include "Platform/VI.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFScreen/QFScreen.h"
#include "Support/TestScreen.h"

ScopedScreenModule::ScopedScreenModule(HostGXBackendKind Kind) {
  tWIIBitmap::GetAssetType();
  QFScreen_ResetForTests();
  HostGXSetBackend(Kind);
  QFScreen_Initialise(false);
  m_bStarted = HostGXGetBackend() == Kind;
  TestScreen_Start2D();
  QF2D_SetOrigin(0.0f, 0.0f);
  // Drops the calls recorded during start-up, so counts begin at zero for the test.
  if (HostGXRecording* pRecording = HostGXGetRecording()) pRecording->Clear();
}

ScopedScreenModule::~ScopedScreenModule() {
  QF2D_SetSoftwareClipZone(nullptr);
  QF2D_SetClipZone(nullptr);
  QF2D_Set3D(nullptr);
  QFScreen_ResetForTests();
  HostGXShutdown();
  HostVIShutdown();
  HostGXSetBackend(HostGXBackendKind::Auto);
}

HostGXRecording& ScopedScreenModule::Recording() {
  HostGXRecording* pRecording = HostGXGetRecording();
  EXPECT_NE(pRecording, nullptr) << "the recording back end is not running";
  // EXPECT_NE does not stop the test, so a valid reference is still needed here.
  static HostGXRecording s_Empty;
  return pRecording ? *pRecording : s_Empty;
}
