// The camera: defaults, derived axes and matrices, the current camera, the
// projections to 2D units, the screen vectors and the fog.
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "QF2D/QF2D.h"
#include "QFCamera/QFCamera.h"
#include "QFCull/QFCull.h"
#include "QFScreen/MSScreen.h"
#include "Support/AssertRecorder.h"
#include "Support/GXTestSupport.h"
#include "Support/TestScreen.h"
#include "Support/TestSettings.h"

namespace {

constexpr float PI = 3.14159265358979323846f;

// Each test starts from a default 4:3 camera, squash on, fog off and an empty GX recording. The
// camera is not yet current, so a test that projects must call QFCamera_SetCurrent first, and
// again after changing the camera.
class Camera : public ::testing::Test {
 protected:
  Camera() : m_GX(HostGXBackendKind::Recording, &GXEurgb60Hz480IntDf), m_Screen(GXEurgb60Hz480IntDf) {
    // Set before the camera is initialised, because the default aspect ratio is taken from this
    // setting.
    TestSettings_SetWideScreen(false);
    MSScreen_EnableWideScreenSquash(true);
    QFCamera_Initialise(&m_Camera);
    // The fog starts off, whatever an earlier test left.
    QFCamera_ActivateFog(&m_Camera, false);
    // Drops whatever the set-up sent, so that the tests can count GXSetFog calls from zero.
    m_GX.Recording().Clear();
  }
  // The setting outlives the fixture, so a test that turned it on must not leave it to the next
  // one.
  ~Camera() override { TestSettings_SetWideScreen(false); }

  // The 2D point a world point projects to through the current camera.
  qfvector Project(const qfvector& World, float* pInverseW = nullptr) {
    qfvector Screen(0.0f, 0.0f, 0.0f);
    QFCamera_WorldToScreen(&World, &Screen, pInverseW);
    return Screen;
  }

  // Members are built in this order, so the GX backend exists before the screen, and both before
  // the constructor body sets up the camera.
  ScopedGX m_GX;
  ScopedTestScreen m_Screen;
  AssertRecorder m_Asserts;
  qfcamera m_Camera;
};

TEST_F(Camera, TheDefaultsFollowTheOutputAspect) {
  EXPECT_EQ(m_Camera.AspectRatio, 4.0f / 3.0f);
  EXPECT_EQ(m_Camera.GetFovf(), PI / 4.0f);
  EXPECT_EQ(QFCamera_GetFovf(&m_Camera), PI / 4.0f);
  EXPECT_EQ(m_Camera.NearPlane, 32.0f);
  EXPECT_EQ(m_Camera.FarPlane, 80000.0f);
  // The centre is held in 2D units: half of 640 by 480.
  EXPECT_EQ(m_Camera.ScreenCentre.X, 320.0f);
  EXPECT_EQ(m_Camera.ScreenCentre.Y, 240.0f);
  EXPECT_EQ(m_Camera.Fog, 0);
  EXPECT_EQ(m_Camera.FogColour, 0x80808080u);
  EXPECT_EQ(m_Camera.FogEnd, 10000.0f);
  EXPECT_TRUE(m_Camera.bUpdateMatrices);
  EXPECT_EQ(m_Camera.Target.Y, 1.0f);
  EXPECT_EQ(m_Camera.Up.Z, 1.0f);

  TestSettings_SetWideScreen(true);
  qfcamera Wide;
  QFCamera_Initialise(&Wide);
  EXPECT_EQ(Wide.AspectRatio, 16.0f / 9.0f);
  // The angle is in radians and is stored as given.
  QFCamera_SetFovf(&Wide, 1.0f);
  EXPECT_EQ(Wide.m_FovRad, 1.0f);
}

TEST_F(Camera, MakingACameraCurrentDerivesItsAxesAndMatrices) {
  msmatrix View;
  EXPECT_TRUE(QFCamera_SetCurrent(&View, &m_Camera));
  const qfcamera& c = *QFCamera_GetCurrent();
  // Looking along +Y with +Z up: right is +X, the camera's up is +Z.
  EXPECT_EQ(c.X.X, 1.0f);
  EXPECT_EQ(c.Y.Z, 1.0f);
  // Z points backwards, against the view direction, which makes X, Y and Z a right-handed set: +X
  // cross +Z is -Y.
  EXPECT_EQ(c.Z.Y, -1.0f);
  EXPECT_EQ(c.Direction.Y, 1.0f);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(View[i], c.MSCamera.ViewMatrix[i]) << i;
  // A point ahead goes to negative camera-space z.
  const qfvector Ahead(0.0f, 100.0f, 0.0f);
  qfvector InCamera;
  QFCamera_WorldToCamera(&Ahead, &InCamera);
  EXPECT_EQ(InCamera.Z, -100.0f);
  // The projection is the console's perspective of 45 degrees.
  Mtx44 Expected;
  // This function takes degrees, so 45 stands for the default PI / 4.
  C_MTXPerspective(Expected, 45.0f, 4.0f / 3.0f, 32.0f, 80000.0f);
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(c.MSCamera.ProjMatrix.m44[r][col], Expected[r][col]);
  EXPECT_EQ(m_Camera.GetProjectionMatrix(), &m_Camera.MSCamera.ProjMatrix);

  // A camera elsewhere: the view takes its location to the origin.
  m_Camera.Location = qfvector(10.0f, -20.0f, 30.0f);
  // The target is (30, 40, 0) away from the location, a distance of 50, so it must come out at z =
  // -50 below.
  m_Camera.Target = qfvector(40.0f, 20.0f, 30.0f);
  // The view matrix output may be null when the caller does not want a copy.
  QFCamera_SetCurrent(nullptr, &m_Camera);
  QFCamera_WorldToCamera(&m_Camera.Location, &InCamera);
  EXPECT_NEAR(InCamera.X, 0.0f, 1e-4f);
  EXPECT_NEAR(InCamera.Y, 0.0f, 1e-4f);
  EXPECT_NEAR(InCamera.Z, 0.0f, 1e-4f);
  QFCamera_WorldToCamera(&m_Camera.Target, &InCamera);
  EXPECT_NEAR(InCamera.Z, -50.0f, 1e-3f);
}

TEST_F(Camera, APointStraightAheadProjectsToTheCentreOfTheScreen) {
  QFCamera_SetCurrent(nullptr, &m_Camera);
  float InverseW = 0.0f;
  const qfvector s = Project(qfvector(0.0f, 100.0f, 0.0f), &InverseW);
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  EXPECT_FLOAT_EQ(s.X, Screen.TopLeft.X + 640.0f / 2.0f);
  EXPECT_FLOAT_EQ(s.Y, Screen.TopLeft.Y + 480.0f / 2.0f);
  // The inverse W is the reciprocal of camera-space z, which is -100 here, so it is negative for
  // points ahead.
  EXPECT_FLOAT_EQ(InverseW, -1.0f / 100.0f);
  // Right of the axis goes right, above it goes up.
  EXPECT_GT(Project(qfvector(10.0f, 100.0f, 0.0f)).X, s.X);
  // 2D y grows downwards, so a higher point gets a smaller y.
  EXPECT_LT(Project(qfvector(0.0f, 100.0f, 10.0f)).Y, s.Y);
  // The edge of the field of view at the near plane's height lands on the
  // screen's top edge.
  const float HalfHeight = 100.0f * std::tan(PI / 8.0f);
  EXPECT_NEAR(Project(qfvector(0.0f, 100.0f, HalfHeight)).Y, 0.0f, 1e-3f);
}

TEST_F(Camera, AScreenCentreMovesTheCentreOfView) {
  m_Camera.ScreenCentre = tQF2DCoord{480.0f, 240.0f};
  QFCamera_SetCurrent(nullptr, &m_Camera);
  const qfvector s = Project(qfvector(0.0f, 100.0f, 0.0f));
  // Moving the centre from 320 to 480 shifts the image by 160, a quarter of the width.
  EXPECT_FLOAT_EQ(s.X, 320.0f + 640.0f / 4.0f);
  EXPECT_FLOAT_EQ(s.Y, 240.0f);
  m_Camera.ScreenCentre = tQF2DCoord{320.0f, 120.0f};
  QFCamera_SetCurrent(nullptr, &m_Camera);
  EXPECT_FLOAT_EQ(Project(qfvector(0.0f, 100.0f, 0.0f)).Y, 120.0f);
}

TEST_F(Camera, SquashedWideOutputSpansAThirdMore) {
  TestSettings_SetWideScreen(true);
  QFCamera_Initialise(&m_Camera);
  QFCamera_SetCurrent(nullptr, &m_Camera);
  // The half width of the view at 100 ahead lands on the squashed edge.
  const float HalfWidth = 100.0f * std::tan(PI / 8.0f) * 16.0f / 9.0f;
  // The squashed picture is about 853.3 units wide and stays centred on 320, so it runs from about
  // -106.7 to 746.7. The point on the right edge of the view lands on the latter.
  const float Width = 640.0f * 4.0f / 3.0f;
  EXPECT_NEAR(Project(qfvector(HalfWidth, 100.0f, 0.0f)).X, (640.0f - Width) / 2.0f + Width, 1e-2f);
  EXPECT_FLOAT_EQ(Project(qfvector(0.0f, 100.0f, 0.0f)).X, 320.0f);
  // Takes effect without making the camera current again: the same point now lands on 640.
  MSScreen_EnableWideScreenSquash(false);
  EXPECT_NEAR(Project(qfvector(HalfWidth, 100.0f, 0.0f)).X, 640.0f, 1e-2f);
}

TEST_F(Camera, ACameraWithoutMatrixUpdatesBecomesCurrentAsItIs) {
  QFCamera_SetCurrent(nullptr, &m_Camera);
  // Copied by value, since the function returns a pointer to planes that a later camera may
  // overwrite.
  const qfcullplanes Before = *QFCull_GetScreenPlanes();
  qfcamera Frozen = m_Camera;
  Frozen.bUpdateMatrices = false;
  Frozen.Location = qfvector(1.0f, 2.0f, 3.0f);
  Frozen.Target = qfvector(1.0f, 12.0f, 3.0f);
  // A translation unrelated to Location, so a view matrix rebuilt from the camera's position would
  // show up in the checks.
  QFMatrix_CreateIT(&Frozen.MSCamera.ViewMatrix, 5.0f, 6.0f, 7.0f);
  msmatrix View;
  QFCamera_SetCurrent(&View, &Frozen);
  const qfcamera& c = *QFCamera_GetCurrent();
  EXPECT_EQ(c.MSCamera.ViewMatrix.m[1][3], 6.0f);
  EXPECT_EQ(View.m[2][3], 7.0f);
  EXPECT_EQ(c.Location.X, 1.0f);
  // Direction is Target − Location, not normalised.
  EXPECT_EQ(c.Direction.Y, 10.0f);
  const qfcullplanes& After = *QFCull_GetScreenPlanes();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(After.Normal[i].X, Before.Normal[i].X) << i;
    EXPECT_EQ(After.Normal[i].pad, Before.Normal[i].pad) << i;
  }
}

TEST_F(Camera, FogIsSentOnlyWhenItChanges) {
  m_Camera.FogColour = 0x11223344;
  m_Camera.FogStart = 100.0f;
  m_Camera.FogEnd = 900.0f;
  QFCamera_ActivateFog(&m_Camera, true);
  // Changed while the fog is already on: the second activation sends nothing, so the recorded
  // colour is still 11223344.
  m_Camera.FogColour = 0x55667788;
  QFCamera_ActivateFog(&m_Camera, true);
  HostGXRecording& Rec = m_GX.Recording();
  ASSERT_EQ(Rec.Count("GXSetFog"), 1u);
  EXPECT_EQ(Rec.Last("GXSetFog")->args, "2, 100, 900, 32, 80000, 11223344");
  QFCamera_ActivateFog(&m_Camera, false);
  QFCamera_ActivateFog(&m_Camera, false);
  ASSERT_EQ(Rec.Count("GXSetFog"), 2u);
  // Switching off zeroes the distances but sends the colour of that moment; the repeated
  // switch-off is not sent.
  EXPECT_EQ(Rec.Last("GXSetFog")->args, "0, 0, 0, 0, 0, 55667788");
}

TEST_F(Camera, TheRayThroughTheMiddlePixelIsTheViewDirection) {
  m_Camera.Location = qfvector(100.0f, 200.0f, 50.0f);
  m_Camera.Target = qfvector(-300.0f, 900.0f, -80.0f);
  QFCamera_SetCurrent(nullptr, &m_Camera);
  const qfcamera& c = *QFCamera_GetCurrent();
  // TopVector leads to the display's top left corner, and the other two are steps of one pixel, so
  // 320 and 240 steps reach the middle.
  qfvector Ray = c.TopVector + c.RightVector * 320.0f + c.DownVector * 240.0f;
  QFVector_Normalise(&Ray);
  EXPECT_NEAR(Ray.X, c.Direction.X, 1e-5f);
  EXPECT_NEAR(Ray.Y, c.Direction.Y, 1e-5f);
  EXPECT_NEAR(Ray.Z, c.Direction.Z, 1e-5f);
  // The near-plane rectangle: its corner at the near distance, its edges the
  // display's size in pixels.
  EXPECT_NEAR((c.TopLeft - c.Location).Dot(c.Direction), 32.0f, 1e-3f);
  // The near rectangle is about 35.35 wide and 26.51 high; divided by 640 and 480, both give steps
  // of about 0.055, so the pixels are square.
  EXPECT_NEAR(c.RightVector.Length() * 640.0f, 2.0f * 32.0f * std::tan(PI / 8.0f) * 4.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(c.DownVector.Length() * 480.0f, 2.0f * 32.0f * std::tan(PI / 8.0f), 1e-3f);
  EXPECT_NEAR(c.DownVector.Dot(c.Y), -c.DownVector.Length(), 1e-6f);
}

TEST_F(Camera, NullArgumentsAreReportedAndIgnored) {
  qfvector Point(0.0f, 0.0f, 0.0f);
  QFCamera_Initialise(nullptr);
  EXPECT_FALSE(QFCamera_SetCurrent(nullptr, nullptr));
  QFCamera_UpdateMatrices(nullptr);
  QFCamera_WorldToCamera(nullptr, &Point);
  QFCamera_WorldToCamera(&Point, nullptr);
  QFCamera_CameraToScreen(&Point, nullptr, nullptr);
  QFCamera_WorldToScreen(nullptr, &Point, nullptr);
  QFCamera_ActivateFog(nullptr, true);
  if (!ORBIAN_RELEASE_BUILD) {
    std::map<std::string, int> Named;
    for (const RecordedAssert& a : m_Asserts.Asserts()) {
      ++Named[a.m_Message];
      EXPECT_EQ(a.m_Level, ASSERT_CONDITION);
    }
    // pCamera comes from Initialise, SetCurrent, UpdateMatrices and ActivateFog, and pW from the
    // two calls without a world point. The null inverse W pointers are optional and add no report.
    EXPECT_EQ(Named, (std::map<std::string, int>{{"pCamera", 4}, {"pW", 2}, {"pC", 1}, {"pS", 1}}));
  }
  EXPECT_EQ(m_GX.Recording().Count("GXSetFog"), 0u);
}

}  // namespace
