// A camera animation played on the menu camera, from a list that animpack
// writes: its "Camera01" track in the menu's space, its end and a skip.
#include <gtest/gtest.h>

#include "CursorTestSupport.h"
#include "QFAnim/QFAnim.h"
#include "Support/TestAnims.h"
#include "Support/TestPackages.h"

namespace {

class ScreenCameraAnim : public PackageTest {
 protected:
  // The cursors' fixture, set up inside the package fixture.
  struct tCursors : public CursorFixture {
    void TestBody() override {}
  };
  void SetUp() override {
    PackageTest::SetUp();
    QFAnim_Initialise();
    m_Cursors.SetUp();
    m_pScreen = m_Cursors.MakeScreen("a", -1000, -600, 2000, 1600);
    m_Cursors.GoTo(m_pScreen);
    m_Cursors.m_pLib->m_TimeStepMS = 1000.0f / 60.0f;
    // "Camera01" runs from (0, 20, 500) to (300, 20, 500) over 31 frames and
    // looks at "Camera01.Target", resting at (0, 30, 0).
    TestAnimDesc Desc;
    Desc.m_NumFrames = 31;
    Desc.m_Roots = {{"Camera01", 0, 1}, {"Camera01.Target", 1, 1}};
    for (int32_t f = 0; f < 31; ++f) Desc.m_NodeTrack.push_back(qfvector(10.0f * f, 20.0f, 500.0f, 0.0f));
    Desc.m_Tran[1] = qfvector(0.0f, 30.0f, 0.0f);
    m_pAnim = TestAnim_New(Desc);
  }
  void TearDown() override {
    m_Cursors.TearDown();
    TestAnim_Reset();
    PackageTest::TearDown();
  }
  tCursor* Main() { return m_Cursors.Cursor(0); }
  const qfcamera* Camera() { return m_Cursors.m_pLib->GetCamera(); }

  tCursors m_Cursors;
  tMLScreen* m_pScreen = nullptr;
  tQFAnim* m_pAnim = nullptr;
};

TEST_F(ScreenCameraAnim, TheTrackMovesTheMenuCameraScaledIntoTheMenusSpace) {
  ASSERT_NE(m_pAnim, nullptr);
  Main()->SetCameraAnimation(m_pAnim, false);
  EXPECT_FALSE(Main()->CameraAnimationFinished());
  m_Cursors.Frame();
  EXPECT_NEAR(Camera()->Location.X, 0.0f, 1e-3f);
  EXPECT_NEAR(Camera()->Location.Y, -20.0f, 1e-3f);
  EXPECT_NEAR(Camera()->Location.Z, -500.0f, 1e-3f);
  EXPECT_NEAR(Camera()->Target.Y, -30.0f, 1e-3f);
  // 30 frames a second of menu time: half a frame a poll.
  m_Cursors.Frame(4);
  EXPECT_NEAR(Camera()->Location.X, 20.0f, 1e-2f);
  // At its last frame it ends on the plane.
  m_Cursors.Frame(60);
  EXPECT_TRUE(Main()->CameraAnimationFinished());
  EXPECT_FALSE(Main()->GetCameraMoveInProgress());
  EXPECT_NEAR(Camera()->Location.X, 300.0f, 1e-1f);
}

TEST_F(ScreenCameraAnim, ASkipFliesToTheLastPose) {
  ASSERT_NE(m_pAnim, nullptr);
  m_Cursors.Remote(0).m_bConnected = true;
  m_Cursors.Frame();
  Main()->SetCameraAnimation(m_pAnim, false);
  m_Cursors.Frame(3);
  m_Cursors.Remote(0).m_Hold = KPAD_BUTTON_A;  // BUTTON1 (0x10) with SELECT
  m_Cursors.Frame();
  m_Cursors.Remote(0).m_Hold = 0;
  m_Cursors.Frame();  // released: the skip
  EXPECT_TRUE(Main()->CameraAnimationFinished());
  EXPECT_TRUE(Main()->GetCameraMoveInProgress()) << "the running move flies there";
  m_Cursors.Frame(45);
  EXPECT_FALSE(Main()->GetCameraMoveInProgress());
  EXPECT_NEAR(Camera()->Location.X, 300.0f, 1e-1f);
  EXPECT_NEAR(Camera()->Location.Y, -20.0f, 1e-1f);
  EXPECT_NEAR(Camera()->Location.Z, -500.0f, 1e-1f);
}

}  // namespace
