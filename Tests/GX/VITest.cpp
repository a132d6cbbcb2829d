// The video interface: headless retraces, the shown frame buffer, blanking,
// gamma, TV format and cable from the settings.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Support/GXTestSupport.h"

namespace {

// Runs the video interface without a window and checks what a retrace changes: the shown buffer,
// blanking, the counters and the clock. Settings are made first and take hold when
// VIWaitForRetrace passes a retrace, while the callbacks record its count or thread in globals.
// The interface's state outlives a single test, so tests put back the callback, clock mode, gamma
// or configuration they changed.
uint32_t s_LastRetrace = 0;
void OnRetrace(uint32_t count) { s_LastRetrace = count; }

TEST(VIRetrace, HeadlessRetracesShowTheFlushedBufferAndAdvanceTheVirtualClock) {
  ScopedGX gx(HostGXBackendKind::Null);
  // On the virtual clock a slow machine can't stretch the measured time, so the bounds below can
  // be tight.
  HostOSSetClockMode(HostOSClockMode::Virtual);
  static uint8_t xfbA[16], xfbB[16];
  VISetPostRetraceCallback(OnRetrace);
  VISetNextFrameBuffer(xfbA);
  EXPECT_EQ(VIGetCurrentFrameBuffer(), nullptr) << "nothing shown before a flush and a retrace";
  VIFlush();
  VISetNextFrameBuffer(xfbB);  // not flushed: not shown
  const OSTime before = OSGetTime();
  const uint32_t count = VIGetRetraceCount();
  VIWaitForRetrace();
  EXPECT_EQ(VIGetCurrentFrameBuffer(), xfbA);
  EXPECT_EQ(VIGetRetraceCount(), count + 1);
  EXPECT_EQ(s_LastRetrace, count + 1);
  const OSTime period = OS_TIMER_CLOCK / 60;
  // At least one period and less than two: the wait advanced the clock by a single retrace.
  EXPECT_GE(OSGetTime() - before, period);
  EXPECT_LT(OSGetTime() - before, 2 * period);
  EXPECT_TRUE(HostVIIsBlack()) << "blank until told otherwise";
  VISetBlack(false);
  EXPECT_TRUE(HostVIIsBlack()) << "blanking changes at the next retrace";
  VIWaitForRetrace();
  EXPECT_FALSE(HostVIIsBlack());
  VISetPostRetraceCallback(nullptr);
  HostOSSetClockMode(HostOSClockMode::Real);
}

// The real-time switch: a headless retrace wait meets a retrace of the
// clock thread (its callbacks run there) and still counts a presented frame;
// the layer's shutdown turns the switch off again.
std::atomic<std::thread::id> s_RetraceThread;
// The id is atomic because the clock thread may write it while the test reads.
void OnRetraceThread(uint32_t) { s_RetraceThread = std::this_thread::get_id(); }

TEST(VIRetrace, RealTimeSwitchGivesAHeadlessRunTheRetraceClock) {
  {
    // The inner scope ends the layer before the switch is checked again below.
    ScopedGX gx(HostGXBackendKind::Null);
    EXPECT_FALSE(HostVIRetraceIsRealTime());
    HostVISetRealTimeRetrace(true);
    EXPECT_TRUE(HostVIRetraceIsRealTime());
    VISetPostRetraceCallback(OnRetraceThread);
    VISetBlack(false);
    const uint32_t Retraces = VIGetRetraceCount();
    const uint32_t Presented = HostOSFramesPresented();
    VIWaitForRetrace();
    VIWaitForRetrace();
    // A lower bound, since the clock thread may add retraces between the waits and this read.
    EXPECT_GE(VIGetRetraceCount(), Retraces + 2);
    EXPECT_NE(s_RetraceThread.load(), std::this_thread::get_id()) << "the clock thread's retrace";
    EXPECT_GE(HostOSFramesPresented(), Presented + 1) << "the retrace waits count as presented frames";
    VISetPostRetraceCallback(nullptr);
  }
  EXPECT_FALSE(HostVIRetraceIsRealTime()) << "off after the layer's shutdown";
  ScopedGX gx(HostGXBackendKind::Null);
  VISetPostRetraceCallback(OnRetraceThread);
  VIWaitForRetrace();
  // The global last held another thread's id, so a match proves the callback ran again, this time
  // inside the wait.
  EXPECT_EQ(s_RetraceThread.load(), std::this_thread::get_id()) << "made at once by the wait";
  VISetPostRetraceCallback(nullptr);
}

TEST(VIRetrace, FiftyHertzModesRetraceAtFiftyHertz) {
  GXRenderModeObj pal = GXPal528IntDf;
  // The mode is declared before the layer that receives its address, so it outlives it.
  pal.efbHeight = 480;
  pal.xfbHeight = 574;
  ScopedGX gx(HostGXBackendKind::Null, &pal);
  EXPECT_EQ(HostVIGetRate(), 50u);
  EXPECT_EQ(HostVIGetRetracePeriod(), OS_TIMER_CLOCK / 50);
  // The scale factor for 480 to 574 lines must give exactly 574 back, with no line lost to
  // rounding.
  EXPECT_EQ(GXGetNumXfbLines(480, GXGetYScaleFactor(480, 574)), 574);
}

TEST(VIRetrace, GammaIsHeldToTenthsFromOneToThirty) {
  ReportCapture reports;
  VISetGamma(20);
  // Gamma is in tenths, so 20 means 2.0; values outside 1 to 30 move to the nearer end.
  EXPECT_EQ(HostVIGetGamma(), 20u);
  VISetGamma(0);
  EXPECT_EQ(HostVIGetGamma(), 1u);
  VISetGamma(45);
  EXPECT_EQ(HostVIGetGamma(), 30u);
  VISetGamma(10);
}

TEST(VIRetrace, TvFormatAndCableFollowTheSettings) {
  HostConfig saved = HostGetConfig();
  HostConfig c = saved;
  // With no TV format set, the country decides.
  c.tvSet = false;
  c.hasCountry = true;
  c.country = HOST_DEFAULT_COUNTRY;
  c.componentCable = false;
  HostSetConfig(c);
  EXPECT_EQ(VIGetTvFormat(), static_cast<uint32_t>(VI_PAL));
  EXPECT_EQ(VIGetDTVStatus(), 0u);
  // The country is still set here, so this shows that an explicit TV format wins over it.
  c.tvSet = true;
  c.tv = VI_EURGB60;
  c.componentCable = true;
  HostSetConfig(c);
  EXPECT_EQ(VIGetTvFormat(), static_cast<uint32_t>(VI_EURGB60));
  EXPECT_EQ(VIGetDTVStatus(), 1u);
  HostSetConfig(saved);
}

}  // namespace
