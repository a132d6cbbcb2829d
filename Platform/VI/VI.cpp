// The video interface (see VI.h): mode, shown frame buffer, retraces,
// blanking, gamma, and presentation through the graphics back end.
#include "Platform/VI.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "../GX/GXCore.h"
#include "../OS/OSInternal.h"
#include "Platform/GXHost.h"
#include "Platform/HostReport.h"
#include "Platform/OS.h"

namespace {

struct VIState {
  std::mutex lock;
  std::condition_variable retraced;
  GXRenderModeObj mode = GXEurgb60Hz480IntDf;
  bool configured = false;
  void* next = nullptr;     // set by VISetNextFrameBuffer
  void* flushed = nullptr;  // latched by VIFlush, shown from the next retrace
  bool hasFlushed = false;
  void* current = nullptr;  // shown now
  bool black = true;
  bool blackPending = true;
  // A picture has been shown since VIInit (true before it: a program that
  // never starts the video interface counts every retrace).  Until then a
  // retrace moves the clock but counts no presented frame.
  bool shownSinceInit = true;
  std::atomic<uint32_t> retraceCount{0};
  std::atomic<uint32_t> gamma{10};
  std::atomic<VIRetraceCallback> pre{nullptr};
  std::atomic<VIRetraceCallback> post{nullptr};
  std::chrono::steady_clock::time_point lastRetrace = std::chrono::steady_clock::now();
  // The real-time retrace clock of windowed runs (and of headless ones with
  // HostVISetRealTimeRetrace).
  std::atomic<bool> realTime{false};
  std::thread clock;
  bool clockRunning = false;
  bool stopClock = false;
  // Headless with --draw-from: the frames before it run with their draws
  // discarded (HostGXSetDrawsDiscarded), until this frame has been reached.
  int32_t drawFrom = 0;
  // Headless: the frames after a power request have their draws discarded
  // (set at the first retrace that sees the request).
  bool exitDrawsDiscarded = false;
};

VIState& Video() {
  static VIState* s = new VIState();  // never destroyed: the clock may tick during exit
  return *s;
}

std::atomic<HostVIEventHook> s_EventHook{nullptr};

uint32_t RateOf(const GXRenderModeObj& m) { return m.viTVmode / 4 == VI_PAL ? 50 : 60; }

// One retrace: the flushed buffer and blanking take effect, the callbacks run.
void Retrace(VIState& v) {
  uint32_t count;
  {
    std::lock_guard<std::mutex> lk(v.lock);
    // A buffer of a frame whose draws were discarded is never shown.
    if (v.hasFlushed && !v.exitDrawsDiscarded) {
      v.current = v.flushed;
      v.hasFlushed = false;
    }
    v.black = v.blackPending;
    if (!v.black) v.shownSinceInit = true;
    v.lastRetrace = std::chrono::steady_clock::now();
    count = v.retraceCount.fetch_add(1) + 1;
  }
  if (VIRetraceCallback cb = v.pre.load()) cb(count);
  if (VIRetraceCallback cb = v.post.load()) cb(count);
  v.retraced.notify_all();
}

void ClockThread() {
  VIState& v = Video();
  auto next = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lk(v.lock);
  while (!v.stopClock) {
    next += std::chrono::nanoseconds(1000000000LL / RateOf(v.mode));
    v.retraced.wait_until(lk, next, [&] { return v.stopClock; });
    if (v.stopClock) break;
    lk.unlock();
    Retrace(v);
    lk.lock();
  }
}

// A retrace counts as a presented frame once a picture has been shown.
void CountRetrace(VIState& v) {
  bool shown;
  {
    std::lock_guard<std::mutex> lk(v.lock);
    shown = v.shownSinceInit;
  }
  if (shown)
    HostOSFramePresented(HostVIGetRetracePeriod());
  else
    HostOSRetraceWithoutPicture(HostVIGetRetracePeriod());
  if (v.drawFrom > 0 && HostOSFramesPresented() >= static_cast<uint32_t>(v.drawFrom)) {
    v.drawFrom = 0;
    HostGXSetDrawsDiscarded(false);
  }
}

bool Windowed() { return HostGXGetBackend() == HostGXBackendKind::OpenGLWindow; }

// A headless picture is seen only through the command line's screenshot,
// which is the picture shown when the power request is first seen (or, at the
// end, the last one shown): the frames after the first one presented with
// the request pending (the game's exit fade) are drawn for nobody.  They run
// as any other with their draws discarded, so the program ends in the time
// of its updates rather than the software renderer's, and the picture shown
// stays that first frame's (blanking still applies).  Once per start of the
// video interface: whoever switches the draws on again afterwards keeps them.
// A window draws and shows every frame.
void DiscardDrawsAfterPower(VIState& v) {
  if (v.exitDrawsDiscarded || !HostOSPowerRequested()) return;
  if (HostGXGetBackend() != HostGXBackendKind::OpenGLHeadless || !HostGXIsInitialised() || !HostGXIsGraphicsThread())
    return;
  v.exitDrawsDiscarded = true;
  v.drawFrom = 0;  // a --draw-from frame still ahead no longer switches them on
  HostGXSetDrawsDiscarded(true);
}

void Present(VIState& v) {
  if (!HostGXIsInitialised() || !HostGXIsGraphicsThread()) return;
  void* shown;
  bool black;
  {
    std::lock_guard<std::mutex> lk(v.lock);
    shown = v.current;
    black = v.black;
  }
  gx::B().Present(shown, black, v.gamma.load());
}

}  // namespace

void VIInit() {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  v.next = v.flushed = v.current = nullptr;
  v.hasFlushed = false;
  v.black = v.blackPending = true;
  v.shownSinceInit = false;
  v.exitDrawsDiscarded = false;
  v.gamma = 10;
  // Only the last frames of a headless run are ever seen (its screenshot):
  // the ones before --draw-from save the software renderer's work.  The game
  // runs them as any other (nothing it does reads the pictures back); a
  // texture copied from a frame in them keeps what it held.
  const HostConfig c = HostGetConfig();
  if (c.headless && c.drawFrom > 0 && HostOSFramesPresented() < static_cast<uint32_t>(c.drawFrom)) {
    v.drawFrom = c.drawFrom;
    HostGXSetDrawsDiscarded(true);
  }
}

void VISetTrapFilter(bool) {}

void VIConfigure(const GXRenderModeObj* rm) {
  if (!rm) return;
  VIState& v = Video();
  {
    std::lock_guard<std::mutex> lk(v.lock);
    v.mode = *rm;
    v.configured = true;
  }
  if (HostGXIsInitialised() && HostGXIsGraphicsThread()) gx::B().ConfigureEFB(rm->fbWidth, rm->efbHeight);
}

uint32_t VIGetTvFormat() {
  const HostConfig& c = HostGetConfig();
  return static_cast<uint32_t>(c.tvSet ? c.tv : HostTvFormatForCountry(c.hasCountry, c.country));
}

uint32_t VIGetDTVStatus() { return HostGetConfig().componentCable ? 1 : 0; }

void VISetBlack(bool black) {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  v.blackPending = black;
}

uint32_t VIGetNextField() {
  const VIState& v = Video();
  uint32_t mode = v.mode.viTVmode % 4;
  if (mode != VI_INTERLACE) return VI_FIELD_ABOVE;
  return (v.retraceCount.load() & 1) ? VI_FIELD_BELOW : VI_FIELD_ABOVE;
}

void VISetNextFrameBuffer(void* fb) {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  v.next = fb;
}

void* VIGetNextFrameBuffer() {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  return v.next;
}

void* VIGetCurrentFrameBuffer() {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  return v.current;
}

void VIFlush() {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  v.flushed = v.next;
  v.hasFlushed = true;
}

void VIWaitForRetrace() {
  VIState& v = Video();
  if (!HostVIRetraceIsRealTime()) {
    // Headless: the next retrace happens now and the virtual clock moves on
    // by one field period, so runs are the same every time.
    Retrace(v);
    CountRetrace(v);
    Present(v);
    DiscardDrawsAfterPower(v);
    return;
  }
  {
    std::unique_lock<std::mutex> lk(v.lock);
    if (!v.clockRunning) {
      v.stopClock = false;
      v.clockRunning = true;
      v.clock = std::thread(ClockThread);
    }
    uint32_t start = v.retraceCount.load();
    v.retraced.wait(lk, [&] { return v.retraceCount.load() != start; });
  }
  Present(v);
  // A window's frames (and a real-time headless run's) count as headless
  // ones do, so --frames ends such a run too; a real-time run's clock
  // ignores the virtual ticks.
  CountRetrace(v);
}

void HostVIPumpEvents() {
  if (Windowed() && HostGXIsInitialised() && HostGXIsGraphicsThread()) gx::B().PumpEvents();
}

uint32_t VIGetRetraceCount() { return Video().retraceCount.load(); }

uint32_t VIGetCurrentLine() {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  const uint32_t rate = RateOf(v.mode);
  const uint32_t lines = rate == 50 ? 625 : 525;
  auto since = std::chrono::steady_clock::now() - v.lastRetrace;
  double fraction = std::chrono::duration<double>(since).count() * rate;
  if (fraction >= 1.0) fraction = 0.999;
  return static_cast<uint32_t>(fraction * lines / 2);
}

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback cb) { return Video().pre.exchange(cb); }
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback cb) { return Video().post.exchange(cb); }

void VISetGamma(uint32_t gammaTenths) {
  if (gammaTenths < 1 || gammaTenths > 30) {
    HOST_REPORT_ONCE("VISetGamma: gamma %u is outside 1..30; clamped", gammaTenths);
    gammaTenths = gammaTenths < 1 ? 1 : 30;
  }
  Video().gamma = gammaTenths;
}

uint32_t HostVIGetGamma() { return Video().gamma.load(); }

bool HostVIIsBlack() {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  return v.black;
}

uint32_t HostVIGetRate() {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  return RateOf(v.mode);
}

OSTime HostVIGetRetracePeriod() { return OS_TIMER_CLOCK / HostVIGetRate(); }

const GXRenderModeObj* HostVIGetRenderMode() {
  VIState& v = Video();
  std::lock_guard<std::mutex> lk(v.lock);
  return v.configured ? &v.mode : nullptr;
}

void HostVIFitPicture(int32_t windowWidth, int32_t windowHeight, int32_t& x, int32_t& y, int32_t& width,
                      int32_t& height) {
  const double aspect = HostGetConfig().aspect == SC_ASPECT_RATIO_16x9 ? 16.0 / 9.0 : 4.0 / 3.0;
  width = windowWidth;
  height = static_cast<int32_t>(windowWidth / aspect);
  if (height > windowHeight) {
    height = windowHeight;
    width = static_cast<int32_t>(windowHeight * aspect);
  }
  x = (windowWidth - width) / 2;
  y = (windowHeight - height) / 2;
}

void HostVISetRealTimeRetrace(bool realTime) { Video().realTime = realTime; }

bool HostVIRetraceIsRealTime() { return Windowed() || Video().realTime.load(); }

HostVIEventHook HostVISetEventHook(HostVIEventHook hook) { return s_EventHook.exchange(hook); }

namespace gx {
// Window events the layer does not handle go to the installed hook.
void ForwardWindowEvent(const void* event) {
  if (HostVIEventHook hook = s_EventHook.load()) hook(event);
}
}  // namespace gx

void HostVIShutdown() {
  VIState& v = Video();
  std::thread clock;
  {
    std::lock_guard<std::mutex> lk(v.lock);
    v.stopClock = true;
    clock.swap(v.clock);
    v.clockRunning = false;
  }
  v.retraced.notify_all();
  if (clock.joinable()) clock.join();
  std::lock_guard<std::mutex> lk(v.lock);
  v.configured = false;
  v.mode = GXEurgb60Hz480IntDf;
  v.next = v.flushed = v.current = nullptr;
  v.hasFlushed = false;
  v.black = v.blackPending = true;
  v.shownSinceInit = true;
  v.gamma = 10;
  v.pre = nullptr;
  v.post = nullptr;
  v.realTime = false;
}
