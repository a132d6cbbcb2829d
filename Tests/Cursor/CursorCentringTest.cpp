// Centring a control in view: the plane y a camera returns to so that the
// control shows about the centre, from the cursor's debug camera settings or
// the screen's defaults.
#include <gtest/gtest.h>

#include <cmath>

#include "CursorTestSupport.h"
#include "MenuLib/MLControl3.h"

namespace {

class CursorCentring : public CursorFixture {
 protected:
  void SetUp() override {
    CursorFixture::SetUp();
    m_pScreen = MakeScreen("a", -1000, -600, 2000, 1600);
    m_pScreen->SetDefCameraY(-40.0f);
    // The quiz button at y 100 with height 50 inside a 3D control, whose
    // offset moves nothing.
    tMLBaseControl* p3D = MakeControl3("frame", m_pScreen->GetRoot(), 0.0f, 0.0f, 0.0f);
    m_pButton = MakeControl("button", p3D, tMLBaseControl::BUTTON);
    m_pButton->SetRelativeY(100);
    m_pButton->SetCurrentHeight(50);
  }
  void SetDebugCamera(float R, float Angle) {
    Cursor(0)->m_vDebugTilt[2] = R;
    Cursor(0)->m_vDebugTilt[3] = Angle;
  }
  float Centre(tMLBaseControl* pCtrl) { return Cursor(0)->GetPlaneYPosToCentreInView(m_pScreen, pCtrl); }

  tMLScreen* m_pScreen = nullptr;
  tMLBaseControl* m_pButton = nullptr;
};

TEST_F(CursorCentring, TheSmallerRootOfTheQuadraticCentresTheControl) {
  float Y = 0.0f;
  ASSERT_TRUE(tCursor::SolvePlaneYToCentre(100.0f, 50.0f, 800.0f, 60.0f, &Y));
  EXPECT_NEAR(Y, 125.676f, 1e-3f);
  SetDebugCamera(800.0f, 60.0f);
  EXPECT_NEAR(Centre(m_pButton), 125.676f, 1e-3f);

  // Under a parent of another kind the y is lowered by the parent's offset.
  tMLBaseControl* pBox = MakeControl("box", m_pScreen->GetRoot(), tMLBaseControl::BOX);
  pBox->SetRelativeY(30);
  tMLBaseControl* pInBox = MakeControl("inbox", pBox, tMLBaseControl::BUTTON);
  pInBox->SetRelativeY(100);
  pInBox->SetCurrentHeight(50);
  const int16_t Offset = pBox->GetVertOffset();
  ASSERT_NE(Offset, 0);
  EXPECT_NEAR(Centre(pInBox), 125.676f - Offset, 1e-3f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(CursorCentring, UnusableDebugSettingsTakeTheScreensDefaultCamera) {
  m_pScreen->SetDefCameraDist(800.0f);
  m_pScreen->SetDefCameraAngle(60.0f);
  // The fields start at zero; a negative height or an angle of 0 or 90 or
  // more counts as unset too.
  EXPECT_EQ(Cursor(0)->m_vDebugTilt[2], 0.0f);
  EXPECT_EQ(Cursor(0)->m_vDebugTilt[3], 0.0f);
  struct {
    float m_R, m_Angle;
  } const Unusable[] = {{0.0f, 0.0f}, {-5.0f, 45.0f}, {800.0f, 0.0f}, {800.0f, 90.0f}, {800.0f, 120.0f}, {NAN, 45.0f}};
  for (const auto& r : Unusable) {
    SetDebugCamera(r.m_R, r.m_Angle);
    EXPECT_NEAR(Centre(m_pButton), 125.676f, 1e-3f) << r.m_R << " " << r.m_Angle;
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(CursorCentring, SettingsWithoutARealRootAreReportedAndGiveTheDefaultY) {
  // A default angle of 0: the camera looks along the plane.
  m_pScreen->SetDefCameraDist(800.0f);
  m_pScreen->SetDefCameraAngle(0.0f);
  const float Y = Centre(m_pButton);
  EXPECT_TRUE(std::isfinite(Y));
  EXPECT_EQ(Y, -40.0f);
  ExpectReport("No camera centres the control");
  // Values that are not finite give no answer either.
  float Out = 7.0f;
  EXPECT_FALSE(tCursor::SolvePlaneYToCentre(0.0f, 50.0f, 800.0f, NAN, &Out));
  EXPECT_EQ(Out, 7.0f);
  EXPECT_FALSE(tCursor::SolvePlaneYToCentre(0.0f, 50.0f, INFINITY, 60.0f, &Out));
  // No control: the default y, nothing reported.
  m_Asserts.Clear();
  EXPECT_EQ(Centre(nullptr), -40.0f);
  EXPECT_EQ(m_Asserts.Count(), 0);
}

}  // namespace
