// The video interface: headless retraces, the shown frame buffer, blanking,
// gamma, TV format and cable from the settings.
#include <gtest/gtest.h>

#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Support/GXTestSupport.h"

namespace {

uint32_t s_LastRetrace = 0;
void OnRetrace(uint32_t count) { s_LastRetrace = count; }

TEST(VIRetrace, HeadlessRetracesShowTheFlushedBufferAndAdvanceTheVirtualClock) {
  ScopedGX gx(HostGXBackendKind::Null);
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

TEST(VIRetrace, FiftyHertzModesRetraceAtFiftyHertz) {
  GXRenderModeObj pal = GXPal528IntDf;
  pal.efbHeight = 480;
  pal.xfbHeight = 574;
  ScopedGX gx(HostGXBackendKind::Null, &pal);
  EXPECT_EQ(HostVIGetRate(), 50u);
  EXPECT_EQ(HostVIGetRetracePeriod(), OS_TIMER_CLOCK / 50);
  EXPECT_EQ(GXGetNumXfbLines(480, GXGetYScaleFactor(480, 574)), 574);
}

TEST(VIRetrace, GammaIsHeldToTenthsFromOneToThirty) {
  ReportCapture reports;
  VISetGamma(20);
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
  c.tvSet = false;
  c.hasCountry = true;
  c.country = HOST_DEFAULT_COUNTRY;
  c.componentCable = false;
  HostSetConfig(c);
  EXPECT_EQ(VIGetTvFormat(), static_cast<uint32_t>(VI_PAL));
  EXPECT_EQ(VIGetDTVStatus(), 0u);
  c.tvSet = true;
  c.tv = VI_EURGB60;
  c.componentCable = true;
  HostSetConfig(c);
  EXPECT_EQ(VIGetTvFormat(), static_cast<uint32_t>(VI_EURGB60));
  EXPECT_EQ(VIGetDTVStatus(), 1u);
  HostSetConfig(saved);
}

}  // namespace
