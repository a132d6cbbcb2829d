#include "Support/GXTestSupport.h"

#include <cstdlib>

#include <gtest/gtest.h>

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
    static HostGXRecording empty;
    return empty;
  }
  return *r;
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
