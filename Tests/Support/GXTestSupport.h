// Test helpers for drawing code: the graphics layer started on a chosen back
// end for one test (recording by default), a small render mode, and a
// capture of the console layer's reports.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/HostReport.h"
#include "Platform/VI.h"

// A 64×48 render mode (60 Hz, progressive) that keeps rendering tests fast.
extern const GXRenderModeObj kGXTestMode64x48;

// Starts the layer (VIInit, VIConfigure with the mode, GXInit) on the
// calling thread and ends it (HostGXShutdown, HostVIShutdown) when destroyed.
class ScopedGX {
 public:
  explicit ScopedGX(HostGXBackendKind kind = HostGXBackendKind::Recording,
                    const GXRenderModeObj* mode = &kGXTestMode64x48);
  ~ScopedGX();
  ScopedGX(const ScopedGX&) = delete;
  ScopedGX& operator=(const ScopedGX&) = delete;

  // True when the back end asked for is the one running (OpenGL may be absent).
  bool Started() const { return m_Started; }
  // The recording (only with the recording back end).
  HostGXRecording& Recording();

 private:
  bool m_Started = false;
};

// Flat colours for picture tests: an orthographic width × height projection,
// the identity position matrix, no culling, one stage passing vertex colour 0
// through, and positions and RGBA8 colours sent directly.
void SetUpFlatColourDrawing(float width = 64, float height = 48);
// A rectangle of one colour (RGBA8, red in the top byte), corners clockwise on
// screen.
void DrawFlatRect(float x0, float y0, float x1, float y1, uint32_t rgba, float z = -0.5f);

// Fuzz targets: starts the recording back end quietly on the first call.
void StartRecordingGXOnce();

// Collects every report made while it exists (quietly) and re-arms the
// once-per-site reports on entry and exit.
class ReportCapture {
 public:
  ReportCapture();
  ~ReportCapture();
  std::vector<std::string> Messages() const;
  // True when some report contains the text.
  bool Contains(const std::string& text) const;
  size_t Count() const;
};
