// The screen's projection state: the output aspect, the 2D and 3D
// projections and their cache, and the cull mode.
#include <gtest/gtest.h>

#include "Platform/Settings.h"
#include "QFCamera/QFCamera.h"
#include "QFScreen/MSScreen.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/GXTestSupport.h"
#include "Support/TestScreen.h"
#include "Support/TestSettings.h"

namespace {

// Checks which projection, fog and cull calls the screen module sends when it switches between 2D
// and 3D, and when its cache lets it send none. The tests count calls in the recording back end,
// and make a one-point draw to read the matrices in force at that moment. The constructor sets
// 4:3, makes a fogless camera current and resets the projection state, so the first switch in a
// test is sent. It clears the recording last, which keeps its own calls out of the counts.
class ScreenProjection : public ::testing::Test {
 protected:
  ScreenProjection() : m_GX(HostGXBackendKind::Recording, &GXEurgb60Hz480IntDf), m_Screen(GXEurgb60Hz480IntDf) {
    TestSettings_SetWideScreen(false);
    qfcamera Camera;
    QFCamera_Initialise(&Camera);
    QFCamera_SetCurrent(nullptr, &Camera);
    QFCamera_ActivateFog(&Camera, false);
    MSScreen_ResetProjectionState();
    Rec().Clear();
  }
  ~ScreenProjection() override {
    TestSettings_SetWideScreen(false);
    FakeGraphics_Reset();
  }

  HostGXRecording& Rec() { return m_GX.Recording(); }
  // The arguments of the projections sent so far.
  std::vector<std::string> Projections() {
    std::vector<std::string> Out;
    for (const HostGXRecordedCall& c : Rec().calls)
      if (c.name == "GXSetProjection") Out.push_back(c.args);
    return Out;
  }
  // The projection of a draw made now.
  HostGXRecordedDraw Draw() {
    // One point is enough, because the recorded draw carries the projection and position matrix in
    // force when it was made. Its coordinates play no part.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXBegin(GX_POINTS, GX_VTXFMT0, 1);
    GXPosition3f32(0.0f, 0.0f, 0.0f);
    GXEnd();
    return Rec().draws.empty() ? HostGXRecordedDraw{} : Rec().draws.back();
  }
  // Left and right of an orthographic projection from its first row.
  static void Span(const HostGXRecordedDraw& d, float& rLeft, float& rRight) {
    // Solves Scale * x + Offset = -1 and = 1 for x, the two edges of clip space. With a scale of 2
    // / 640 and an offset of -1 this gives 0 and 640.
    const float Scale = d.projection[0][0], Offset = d.projection[0][3];
    rLeft = (-1.0f - Offset) / Scale;
    rRight = (1.0f - Offset) / Scale;
  }

  // m_GX is declared before m_Screen, so graphics start before the screen and stop after it.
  ScopedGX m_GX;
  ScopedTestScreen m_Screen;
};

TEST_F(ScreenProjection, TwoDIsSentOnceForTheSameSquash) {
  MSScreen_Set2D(true, true);
  MSScreen_Set2D(true, true);
  EXPECT_EQ(Projections().size(), 1u);
  EXPECT_EQ(Rec().Count("GXLoadPosMtxImm"), 1u);
  // The cull mode reaches the hardware only on a change.
  EXPECT_EQ(Rec().Count("GXSetCullMode"), 1u);
  EXPECT_EQ(Rec().Last("GXSetCullMode")->args, "0");
  const HostGXRecordedDraw d = Draw();
  EXPECT_EQ(d.projectionType, uint32_t(GX_ORTHOGRAPHIC));
  EXPECT_EQ(d.posMtx[0][0], 1.0f);
  EXPECT_EQ(d.posMtx[0][3], 0.0f);
  // A squash at 4:3 is the plain projection: the same cache entry.
  MSScreen_Set2D(false, true);
  EXPECT_EQ(Projections().size(), 1u);
  float Left = 0, Right = 0;
  Span(d, Left, Right);
  EXPECT_NEAR(Left, 0.0f, 1e-3f);
  EXPECT_NEAR(Right, 640.0f, 1e-3f);
  // The vertical scale is negative because y grows downwards in 2D.
  EXPECT_FLOAT_EQ(d.projection[1][1], 2.0f / -480.0f);
}

TEST_F(ScreenProjection, SquashedWideOutputSpansASixthMoreEachSide) {
  TestSettings_SetWideScreen(true);
  MSScreen_Set2D(true, true);
  float Left = 0, Right = 0;
  Span(Draw(), Left, Right);
  // A 16:9 picture 480 lines high is 853.33 units wide, 213.33 more than 640. Half of that goes on
  // each side: 0 - 106.67 and 640 + 106.67.
  EXPECT_NEAR(Left, -106.67f, 0.01f);
  EXPECT_NEAR(Right, 746.67f, 0.01f);
  // Without the squash asked for, or with it disabled: the plain projection.
  MSScreen_Set2D(false, true);
  EXPECT_EQ(Projections().size(), 2u);
  Span(Draw(), Left, Right);
  EXPECT_NEAR(Right, 640.0f, 1e-3f);
  MSScreen_EnableWideScreenSquash(false);
  EXPECT_FALSE(MSScreen_GetWideScreenSquashEnabled());
  MSScreen_Set2D(true, true);
  // Still two: with the squash disabled, asking for it gives the plain projection that is already
  // loaded. Enabling it again makes the same call send a third.
  EXPECT_EQ(Projections().size(), 2u);
  MSScreen_EnableWideScreenSquash(true);
  MSScreen_Set2D(true, true);
  EXPECT_EQ(Projections().size(), 3u);
}

TEST_F(ScreenProjection, ARenderTargetUsesItsOwnSizeAndIgnoresTheSquash) {
  TestSettings_SetWideScreen(true);
  tWIIBitmap* pTarget = FakeGraphics_NewBitmap("target", nullptr);
  FakeGraphics_SetBitmapSize(pTarget, 128, 64, 128, 64, tQFBitmap::BITMAP_RENDERBUFFER);
  g_WIIScreen.pRenderBuffer = pTarget;
  MSScreen_SetDirty();
  MSScreen_Set2D(true, true);
  const HostGXRecordedDraw d = Draw();
  float Left = 0, Right = 0;
  Span(d, Left, Right);
  // With the squash applied, 128 units would run from about -21.33 to 149.33; the target keeps 0
  // to 128 although the output is wide.
  EXPECT_NEAR(Left, 0.0f, 1e-4f);
  EXPECT_NEAR(Right, 128.0f, 1e-3f);
  EXPECT_FLOAT_EQ(d.projection[1][1], 2.0f / -64.0f);
  // The pointer is global, so it is cleared before the fixture resets the fakes that supplied the
  // bitmap.
  g_WIIScreen.pRenderBuffer = nullptr;
}

TEST_F(ScreenProjection, ThreeDLoadsTheCamerasProjectionOnlyOnAChangeOfMode) {
  MSScreen_Set3D();
  MSScreen_Set3D();
  ASSERT_EQ(Projections().size(), 1u);
  const HostGXRecordedDraw d = Draw();
  EXPECT_EQ(d.projectionType, uint32_t(GX_PERSPECTIVE));
  const msmatrix& P = QFCamera_GetCurrent()->MSCamera.ProjMatrix;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d.projection[r][c], P.m44[r][c]);
  MSScreen_Set2D(true, true);
  MSScreen_Set3D();
  // One from the first pair of 3D calls, one for 2D, and one for the return to 3D, as the two
  // modes replace each other.
  EXPECT_EQ(Projections().size(), 3u);
  // Making a camera current marks the projection stale.
  qfcamera Camera = *QFCamera_GetCurrent();
  Camera.bUpdateMatrices = true;
  QFCamera_SetCurrent(nullptr, &Camera);
  MSScreen_Set3D();
  EXPECT_EQ(Projections().size(), 4u);
}

TEST_F(ScreenProjection, TheFogFollowsTheCameraIn3DAndGoesOffIn2D) {
  qfcamera Camera = *QFCamera_GetCurrent();
  Camera.Fog = 1;
  Camera.FogColour = 0x10203040;
  QFCamera_SetCurrent(nullptr, &Camera);
  MSScreen_Set3D();
  ASSERT_NE(Rec().Last("GXSetFog"), nullptr);
  // The first argument is the fog type. Comparing it together with its comma keeps a longer number
  // that starts with 2 from matching.
  EXPECT_EQ(Rec().Last("GXSetFog")->args.substr(0, 2), "2,");
  MSScreen_Set2D(true, true);
  EXPECT_EQ(Rec().Last("GXSetFog")->args.substr(0, 2), "0,");
  // Asked to keep the fog, 2D switches it to the camera's own setting.
  MSScreen_Set3D();
  MSScreen_Set2D(true, false);
  // On, off and on again make three. The last 2D switch adds none, since the fog is already at the
  // camera's setting.
  EXPECT_EQ(Rec().Count("GXSetFog"), 3u);
  EXPECT_EQ(Rec().Last("GXSetFog")->args.substr(0, 2), "2,");
  Camera.Fog = 0;
  QFCamera_SetCurrent(nullptr, &Camera);
  MSScreen_Set3D();
  EXPECT_EQ(Rec().Last("GXSetFog")->args.substr(0, 2), "0,");
}

TEST_F(ScreenProjection, TheCullModeIsSentOnlyWhenItChanges) {
  MSScreen_SetCullMode(GX_CULL_BACK);
  MSScreen_SetCullMode(GX_CULL_BACK);
  EXPECT_EQ(Rec().Count("GXSetCullMode"), 1u);
  MSScreen_SetCullMode(GX_CULL_FRONT);
  MSScreen_SetCullMode(GX_CULL_BACK);
  // The repeated back mode adds nothing, but going to front and returning to back are both
  // changes: 1 + 2 = 3.
  EXPECT_EQ(Rec().Count("GXSetCullMode"), 3u);
  EXPECT_EQ(Rec().Last("GXSetCullMode")->args, "2");
}

TEST_F(ScreenProjection, SetDirtyMakesTheNextSwitchSendAgain) {
  MSScreen_Set2D(true, true);
  MSScreen_SetDirty();
  MSScreen_Set2D(true, true);
  EXPECT_EQ(Projections().size(), 2u);
  MSScreen_Set3D();
  MSScreen_SetDirty();
  MSScreen_Set3D();
  // Two sends from the 2D pair and two from the 3D pair: after SetDirty even a switch to the mode
  // already in force is sent.
  EXPECT_EQ(Projections().size(), 4u);
}

TEST_F(ScreenProjection, TheAspectSettingIsReadOnce) {
  HostConfig Config = HostGetConfig();
  Config.aspect = SC_ASPECT_RATIO_16x9;
  HostSetConfig(Config);
  // Still 4:3 from the constructor: changing the configuration alone does not reach the aspect
  // held by the module until MSScreen_ReadAspectSetting runs. The way back to 4:3 below is checked
  // in the same two steps.
  EXPECT_FALSE(MSScreen_IsWideScreen());
  MSScreen_ReadAspectSetting();
  EXPECT_TRUE(MSScreen_IsWideScreen());
  Config.aspect = SC_ASPECT_RATIO_4x3;
  HostSetConfig(Config);
  EXPECT_TRUE(MSScreen_IsWideScreen());
  MSScreen_ReadAspectSetting();
  EXPECT_FALSE(MSScreen_IsWideScreen());
}

}  // namespace
