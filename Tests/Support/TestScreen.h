// The display as drawing tests need it: the render mode that the screen
// module's projection reads (the back end's record points at a copy) and the
// screen record's size (640 by the mode's embedded height), with the
// projection state as at load.  Everything comes back when it is destroyed.
//
//   ScopedGX GX(HostGXBackendKind::Recording, &GXPal528IntDf);
//   ScopedTestScreen Screen(GXPal528IntDf);     // a 640 × 528 frame buffer
#pragma once

#include "Platform/GX.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/WIIScreen.h"

class ScopedTestScreen {
 public:
  explicit ScopedTestScreen(const GXRenderModeObj& Mode);
  ~ScopedTestScreen();
  ScopedTestScreen(const ScopedTestScreen&) = delete;
  ScopedTestScreen& operator=(const ScopedTestScreen&) = delete;

 private:
  GXRenderModeObj m_Mode;
  tMSScreen m_SavedScreen;
  tWIIScreen m_SavedBackEnd;
};

// The 2D layer started afresh for a drawing test: 4:3 output, a current
// camera whose view is the identity, the pipeline's mirror dirty, the lights
// reset, QF2D_Initialise, and no software clip, 3D plane or depth test.
void TestScreen_Start2D();
