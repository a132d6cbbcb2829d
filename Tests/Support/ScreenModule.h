// The screen module itself started for one test (QFScreen_Initialise) on a
// chosen back end of the graphics layer (recording by default), with the 2D
// layer started afresh; everything is let go when it is destroyed.  The video
// mode comes from the console settings in force (the defaults: PAL with the
// 60 Hz mode, 640 × 480).
//
//   ScopedScreenModule Screen;
//   QFScreen_Ready();                          // one whole frame end
//   EXPECT_EQ(Screen.Recording().Count("GXCopyDisp"), 2u);
#pragma once

#include "Platform/GXHost.h"

class ScopedScreenModule {
 public:
  explicit ScopedScreenModule(HostGXBackendKind Kind = HostGXBackendKind::Recording);
  ~ScopedScreenModule();
  ScopedScreenModule(const ScopedScreenModule&) = delete;
  ScopedScreenModule& operator=(const ScopedScreenModule&) = delete;

  // True when the back end asked for is the one running (OpenGL may be absent).
  bool Started() const { return m_bStarted; }
  // The recording (only with the recording back end).
  HostGXRecording& Recording();

 private:
  bool m_bStarted = false;
};
