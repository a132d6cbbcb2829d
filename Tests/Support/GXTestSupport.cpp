/*
 * Brings the graphics layer up and down around a test, gives it one fixed flat-colour pipeline and
 * gathers the console layer's reports. SetUpFlatColourDrawing fixes the vertex layout that
 * DrawFlatRect sends, so it has to run first. The report hook is a plain function, so captured
 * messages go into one locked list shared by all ReportCapture objects.
 */
#include "Support/GXTestSupport.h"

#include <cstdlib>

#include <gtest/gtest.h>

// Starts from a complete library mode, so the fields not set here keep usable values.
const GXRenderModeObj kGXTestMode64x48 = [] {
  GXRenderModeObj m = GXEurgb60Hz480ProgSoft;
  m.fbWidth = 64;
  m.efbHeight = 48;
  m.xfbHeight = 48;
  m.viWidth = 64;
  m.viHeight = 48;
  return m;
}();

ScopedGX::ScopedGX(HostGXBackendKind kind, const GXRenderModeObj* mode) {
  HostGXSetBackend(kind);
  VIInit();
  if (mode) VIConfigure(mode);
  static char fifo[256];
  GXInit(fifo, sizeof fifo);
  // The layer may have settled on another back end than the one asked for, so the answer is read
  // only after GXInit.
  m_Started = HostGXGetBackend() == kind;
  if (mode) {
    GXSetViewport(0, 0, mode->fbWidth, mode->efbHeight, 0, 1);
    GXSetScissor(0, 0, mode->fbWidth, mode->efbHeight);
    GXSetDispCopySrc(0, 0, mode->fbWidth, mode->efbHeight);
    GXSetDispCopyDst(mode->fbWidth, mode->xfbHeight);
  }
}

ScopedGX::~ScopedGX() {
  HostGXShutdown();
  HostVIShutdown();
  HostGXSetBackend(HostGXBackendKind::Auto);
}

HostGXRecording& ScopedGX::Recording() {
  HostGXRecording* r = HostGXGetRecording();
  if (!r) {
    ADD_FAILURE() << "the recording back end is not running";
    // The function must return a reference, so after recording the failure it hands out an empty
    // recording and the test can run on.
    static HostGXRecording empty;
    return empty;
  }
  return *r;
}

void SetUpFlatColourDrawing(float width, float height) {
  Mtx44 p;
  // Top is 0 and bottom is height, so y grows downwards as on screen. With near 0 and far 1 the
  // visible z runs from 0 to -1, which is why DrawFlatRect defaults to -0.5.
  C_MTXOrtho(p, 0, height, 0, width, 0, 1);
  GXSetProjection(p, GX_ORTHOGRAPHIC);
  Mtx id;
  PSMTXIdentity(id);
  GXLoadPosMtxImm(id, GX_PNMTX0);
  GXSetCurrentMtx(GX_PNMTX0);
  GXSetCullMode(GX_CULL_NONE);
  GXSetNumChans(1);
  GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
  GXSetNumTexGens(0);
  GXSetNumTevStages(1);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}

void DrawFlatRect(float x0, float y0, float x1, float y1, uint32_t rgba, float z) {
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) {
    // Position comes before colour for each vertex, matching the descriptor, and the four passes
    // match the count given to GXBegin.
    GXPosition3f32(xs[i], ys[i], z);
    GXColor1u32(rgba);
  }
  GXEnd();
}

void StartRecordingGXOnce() {
  static bool started = [] {
    HostSetReportQuiet(true);
    HostGXSetBackend(HostGXBackendKind::Recording);
    static char fifo[64];
    GXInit(fifo, sizeof fifo);
    return true;
  }();
  (void)started;
}

namespace {
std::mutex s_Lock;
std::vector<std::string> s_Messages;
void Hook(const char* m) {
  std::lock_guard<std::mutex> lk(s_Lock);
  s_Messages.emplace_back(m);
}
}  // namespace

ReportCapture::ReportCapture() {
  {
    // Old messages go before the hook is installed, so a capture starts empty.
    std::lock_guard<std::mutex> lk(s_Lock);
    s_Messages.clear();
  }
  HostReportRearmSites();
  HostSetReportQuiet(true);
  HostSetReportHook(Hook);
}

ReportCapture::~ReportCapture() {
  HostSetReportHook(nullptr);
  HostSetReportQuiet(false);
  HostReportRearmSites();
}

// Returns a copy made under the lock, so callers can walk it while another thread reports.
std::vector<std::string> ReportCapture::Messages() const {
  std::lock_guard<std::mutex> lk(s_Lock);
  return s_Messages;
}

bool ReportCapture::Contains(const std::string& text) const {
  for (const std::string& m : Messages())
    if (m.find(text) != std::string::npos) return true;
  return false;
}

size_t ReportCapture::Count() const { return Messages().size(); }
