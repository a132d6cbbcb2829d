// The video mode chosen from the console settings: the predefined mode, the
// field rate, the 50 Hz PAL stretch and the widening for the aspect.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/GX.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WIIScreen.h"
#include "Support/TestSettings.h"

namespace {

// Runs the video mode choice against a set of console settings and checks the mode that
// g_WIIScreen.pRenderMode then points to. Each case writes a HostConfig, sets the aspect and calls
// MSScreen_InitRenderMode with null, which makes the module choose for itself; the last test hands
// it a mode instead. The settings are shared by the whole process, so the fixture keeps the
// configuration it found and puts it back afterwards. The aspect is read again only after that,
// since MSScreen holds its own copy of it.
class RenderMode : public ::testing::Test {
 protected:
  RenderMode() : m_Saved(HostGetConfig()) {}
  ~RenderMode() override {
    HostSetConfig(m_Saved);
    MSScreen_ReadAspectSetting();
    QFScreen_ResetForTests();
    HostVIShutdown();
  }
  HostConfig m_Saved;
};

// The predefined mode that the chosen one is a copy of, ignoring the
// horizontal widening.
bool SameMode(const GXRenderModeObj& Chosen, const GXRenderModeObj& Predefined) {
  // Only the two horizontal fields are overwritten before the byte comparison, so a difference in
  // any other field still fails. The callers check those two fields on their own.
  GXRenderModeObj Copy = Chosen;
  Copy.viXOrigin = Predefined.viXOrigin;
  Copy.viWidth = Predefined.viWidth;
  return std::memcmp(&Copy, &Predefined, sizeof(Copy)) == 0;
}

}  // namespace

TEST_F(RenderMode, TheSettingsChooseTheMode) {
  const struct {
    int32_t m_Tv;
    bool m_b60Hz, m_bProgressive, m_bCable, m_bWide;
    const GXRenderModeObj* m_pMode;
    float m_FPS;
    // Both pairs leave equal borders on a line of 720: 25 + 670 + 25 for 4:3 and 17 + 686 + 17 for
    // 16:9.
    uint16_t m_XOrigin, m_Width;
  } Cases[] = {
      {VI_NTSC, true, true, true, false, &GXNtsc480ProgSoft, 60.0f, 25, 670},
      {VI_NTSC, true, true, false, false, &GXNtsc480IntDf, 60.0f, 25, 670},
      {VI_NTSC, false, false, false, true, &GXNtsc480IntDf, 60.0f, 17, 686},
      {VI_PAL, true, true, false, false, &GXEurgb60Hz480IntDf, 60.0f, 25, 670},  // progressive, no cable
      {VI_PAL, true, true, true, true, &GXEurgb60Hz480ProgSoft, 60.0f, 17, 686},
      {VI_PAL, true, false, false, false, &GXEurgb60Hz480IntDf, 60.0f, 25, 670},  // the defaults
      {VI_EURGB60, false, true, true, false, &GXEurgb60Hz480ProgSoft, 60.0f, 25, 670},
      {VI_EURGB60, false, false, true, false, &GXEurgb60Hz480IntDf, 60.0f, 25, 670},
      {VI_MPAL, true, true, true, false, &GXMpal480ProgSoft, 60.0f, 25, 670},
      {VI_MPAL, true, false, true, true, &GXMpal480IntDf, 60.0f, 17, 686},
  };
  for (const auto& Case : Cases) {
    // Starts from the saved configuration for every row, so nothing set for one row reaches the
    // next.
    HostConfig Config = m_Saved;
    Config.tvSet = true;
    Config.tv = Case.m_Tv;
    Config.mode60Hz = Case.m_b60Hz;
    Config.progressive = Case.m_bProgressive;
    Config.componentCable = Case.m_bCable;
    HostSetConfig(Config);
    TestSettings_SetWideScreen(Case.m_bWide);
    MSScreen_InitRenderMode(nullptr);
    const GXRenderModeObj* pMode = g_WIIScreen.pRenderMode;
    ASSERT_NE(pMode, nullptr);
    SCOPED_TRACE("tv " + std::to_string(Case.m_Tv) + (Case.m_bProgressive ? " progressive" : "") +
                 (Case.m_bCable ? " cable" : "") + (Case.m_bWide ? " 16:9" : " 4:3"));
    EXPECT_TRUE(SameMode(*pMode, *Case.m_pMode));
    EXPECT_EQ(FPS, Case.m_FPS);
    EXPECT_EQ(pMode->viXOrigin, Case.m_XOrigin);
    EXPECT_EQ(pMode->viWidth, Case.m_Width);
    EXPECT_EQ(HostVIGetRenderMode()->viWidth, Case.m_Width) << "the video interface is configured with it";
  }
}

// PAL without the 60 Hz mode: drawn 480 lines high, stretched to 574.
TEST_F(RenderMode, FiftyHertzPalIsStretched) {
  for (bool bWide : {false, true}) {
    HostConfig Config = m_Saved;
    Config.tvSet = true;
    Config.tv = VI_PAL;
    Config.mode60Hz = false;
    // Progressive and the cable are both on, yet the TV mode expected below is that of the
    // interlaced GXPal528IntDf: without 60 Hz they do not matter on PAL.
    Config.progressive = true;
    Config.componentCable = true;
    HostSetConfig(Config);
    TestSettings_SetWideScreen(bWide);
    MSScreen_InitRenderMode(nullptr);
    const GXRenderModeObj& Mode = *g_WIIScreen.pRenderMode;
    EXPECT_EQ(FPS, 50.0f);
    EXPECT_EQ(Mode.efbHeight, 480);
    EXPECT_EQ(Mode.xfbHeight, 574);
    EXPECT_EQ(Mode.viHeight, 574);
    EXPECT_EQ(Mode.viYOrigin, 0);
    EXPECT_EQ(Mode.viTVmode, GXPal528IntDf.viTVmode);
    EXPECT_EQ(Mode.viXOrigin, bWide ? 17 : 25);
    EXPECT_EQ(Mode.viWidth, bWide ? 686 : 670);
    EXPECT_EQ(HostVIGetRate(), 50u);
  }
}

TEST_F(RenderMode, AGivenModeIsCopiedUnchanged) {
  GXRenderModeObj Mode = GXNtsc480IntDf;
  // 123 is a width that neither aspect produces, so widening a given mode would show up in the
  // comparison.
  Mode.viWidth = 123;
  MSScreen_InitRenderMode(&Mode);
  EXPECT_EQ(std::memcmp(g_WIIScreen.pRenderMode, &Mode, sizeof(Mode)), 0);
  EXPECT_NE(g_WIIScreen.pRenderMode, &Mode) << "the module keeps its own copy";
}
