// tUtil: angle differences, easing, the distance to a segment, interpolation,
// clamping and the projections through the current camera.
#include <gtest/gtest.h>

#include <cstdint>

#include "QFCamera/QFCamera.h"
#include "QFScreen/QFScreen.h"
#include "Util/Util.h"

namespace {

// The result is B - A, brought into the range from -pi to pi by whole turns. From 3 to -3 the
// plain difference is -6, and one turn added gives 0.2831855. From -6 to 6 it is 12, which needs
// two turns taken off: 12 - 12.566371 = -0.566371.
TEST(GameUtil, SRadianDiffTakesTheShortWayRound) {
  struct tCase {
    float m_A, m_B, m_Diff;
  };
  const tCase Cases[] = {
      {3.0f, -3.0f, 0.2831855f}, {-6.0f, 6.0f, -0.566371f}, {10.0f, 0.0f, 2.566371f},
      {0.5f, 1.5f, 1.0f},        {1.5f, 0.5f, -1.0f},       {0.0f, 0.0f, 0.0f},
  };
  for (const tCase& c : Cases) EXPECT_NEAR(tUtil::SRadianDiff(c.m_A, c.m_B), c.m_Diff, 1e-6f) << c.m_A << " " << c.m_B;
}

TEST(GameUtil, EaseInOut) {
  EXPECT_EQ(tUtil::EaseInOut(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(tUtil::EaseInOut(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(tUtil::EaseInOut(1.0f), 1.0f);
  // Matches 3t² - 2t³: 0.1875 - 0.03125 = 0.15625. This is the point that tells the curve from a
  // straight line, which would also pass through 0, 0.5 and 1.
  EXPECT_FLOAT_EQ(tUtil::EaseInOut(0.25f), 0.15625f);
}

// Covers the three regions of a segment: before the first end, after the second and in between.
// For the slanted one the closest point to (0, 4) is (2, 2), so the squared distance is 4 + 4 = 8.
// A segment of length zero acts as a single point, with no division by its length showing in the
// result.
TEST(GameUtil, DistanceToASegment) {
  struct tCase {
    const char* m_pName;
    pvector2d m_P1, m_P2, m_Point;
    float m_DistSq;
    pvector2d m_Closest;
  };
  const tCase Cases[] = {
      {"beyond the first end", {0, 0}, {10, 0}, {-3, 4}, 25.0f, {0, 0}},
      {"beyond the second end", {0, 0}, {10, 0}, {13, -4}, 25.0f, {10, 0}},
      {"beside the middle", {0, 0}, {10, 0}, {4, 3}, 9.0f, {4, 0}},
      {"beside a slanted middle", {0, 0}, {4, 4}, {0, 4}, 8.0f, {2, 2}},
      {"on a zero-length segment", {2, 2}, {2, 2}, {5, 6}, 25.0f, {2, 2}},
  };
  for (const tCase& c : Cases) {
    // Starts far from any expected answer, so a case that leaves Closest unwritten fails.
    pvector2d Closest(-99.0f, -99.0f);
    EXPECT_NEAR(tUtil::GetDistSqToLine2D(c.m_P1, c.m_P2, c.m_Point, Closest), c.m_DistSq, 1e-5f) << c.m_pName;
    EXPECT_NEAR(Closest.X, c.m_Closest.X, 1e-5f) << c.m_pName;
    EXPECT_NEAR(Closest.Y, c.m_Closest.Y, 1e-5f) << c.m_pName;
  }
}

TEST(GameUtil, ClampAndLinearInterp) {
  EXPECT_EQ(tUtil::Clamp<int32_t>(-5, 0, 10), 0);
  EXPECT_EQ(tUtil::Clamp<int32_t>(15, 0, 10), 10);
  EXPECT_EQ(tUtil::Clamp<int32_t>(7, 0, 10), 7);
  EXPECT_EQ(tUtil::Clamp(-0.5f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(tUtil::Clamp(1.5f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(tUtil::Clamp(0.25f, 0.0f, 1.0f), 0.25f);
  EXPECT_EQ(tUtil::LinearInterp<int32_t>(10, 20, 0.5f), 15);
  // 20 - 2.5 = 17.5 becomes 17. Truncating the step of -2.5 before adding it would give 18, so the
  // cut has to come after the sum.
  EXPECT_EQ(tUtil::LinearInterp<int32_t>(20, 10, 0.25f), 17) << "the blend is truncated toward zero";
  EXPECT_FLOAT_EQ(tUtil::LinearInterp(2.0f, 4.0f, 0.25f), 2.5f);
  // A factor above 1 is not clamped: 2 + 2 * 1.5 runs on past the end to 5.
  EXPECT_FLOAT_EQ(tUtil::LinearInterp(2.0f, 4.0f, 1.5f), 5.0f);
}

// The default camera made current on a display of the given size.
class GameUtilProjection : public ::testing::Test {
 protected:
  void SetUp() override { UseDisplay(640, 480); }
  void TearDown() override { __QFScreen = m_SavedScreen; }

  // The display size is set first, so both camera calls run with the new size. Call this again to
  // change the display within a test.
  void UseDisplay(int32_t Width, int32_t Height) {
    __QFScreen.Width = Width;
    __QFScreen.Height = Height;
    QFCamera_Initialise(&m_Camera);
    QFCamera_SetCurrent(nullptr, &m_Camera);
  }

  // The initialiser copies the global when the fixture is constructed, which is before SetUp
  // overwrites it; TearDown puts this copy back.
  tMSScreen m_SavedScreen = __QFScreen;
  qfcamera m_Camera;
};

// The default camera sits at the origin and looks along +Y, with X to the right and Z up, while
// screen Y grows downwards. The result is true only for a point at least one unit in front that
// lands on the screen, but the coordinates are filled in for the rejected points too.
TEST_F(GameUtilProjection, ConvertTo2D) {
  pvector Screen;
  EXPECT_TRUE(tUtil::ConvertTo2D(Screen, pvector(0.0f, 100.0f, 0.0f), nullptr));
  EXPECT_NEAR(Screen.X, 320.0f, 1e-3f);
  EXPECT_NEAR(Screen.Y, 240.0f, 1e-3f);

  EXPECT_FALSE(tUtil::ConvertTo2D(Screen, pvector(50.0f, -100.0f, 0.0f), nullptr)) << "behind";
  EXPECT_GT(Screen.X, 320.0f) << "behind and to the right still lands right of the centre";
  EXPECT_FALSE(tUtil::ConvertTo2D(Screen, pvector(-50.0f, -100.0f, 0.0f), nullptr));
  EXPECT_LT(Screen.X, 320.0f);
  EXPECT_FALSE(tUtil::ConvertTo2D(Screen, pvector(0.0f, 0.5f, 0.0f), nullptr)) << "nearer than one unit";

  EXPECT_FALSE(tUtil::ConvertTo2D(Screen, pvector(1000.0f, 100.0f, 0.0f), nullptr)) << "in front, off screen";
  EXPECT_GT(Screen.X, 640.0f);
  EXPECT_FALSE(tUtil::ConvertTo2D(Screen, pvector(0.0f, 100.0f, -500.0f), nullptr));
  EXPECT_GT(Screen.Y, 480.0f) << "below the screen";

  qfcamera Other;
  QFCamera_Initialise(&Other);
  // From here the point at Y 100 would lie behind the camera and give false, so a true result
  // shows that the current camera was used.
  Other.Location = qfvector(0.0f, 500.0f, 0.0f);
  EXPECT_TRUE(tUtil::ConvertTo2D(Screen, pvector(0.0f, 100.0f, 0.0f), &Other))
      << "the given camera takes no part: the current one projects";
}

TEST_F(GameUtilProjection, ConvertTo3D) {
  pvector Location, Ray;
  tUtil::ConvertTo3D(320.0f, 240.0f, 100.0f, Location, nullptr, &Ray);
  EXPECT_NEAR(Location.X, 0.0f, 1e-3f);
  EXPECT_NEAR(Location.Y, 100.0f, 1e-3f);
  EXPECT_NEAR(Location.Z, 0.0f, 1e-3f);
  EXPECT_NEAR(Ray.X, 0.0f, 1e-6f);
  EXPECT_NEAR(Ray.Y, 1.0f, 1e-6f);
  EXPECT_NEAR(Ray.Z, 0.0f, 1e-6f);

  // A point of the screen unprojected and projected again lands where it was.
  tUtil::ConvertTo3D(100.0f, 400.0f, 300.0f, Location, nullptr, nullptr);
  pvector Screen;
  EXPECT_TRUE(tUtil::ConvertTo2D(Screen, Location, nullptr));
  EXPECT_NEAR(Screen.X, 100.0f, 1e-2f);
  EXPECT_NEAR(Screen.Y, 400.0f, 1e-2f);

  // This form reads the screen position from the vector and writes the world position back into
  // it. With a Z of 0 the point comes out 10,000 units away, hence the wider tolerance.
  pvector Short(320.0f, 240.0f, 0.0f);
  tUtil::ConvertTo3D(Short, nullptr);
  EXPECT_NEAR(Short.Y, 10000.0f, 1e-1f);
  EXPECT_NEAR(Short.X, 0.0f, 1e-3f);

  qfcamera Moved = m_Camera;
  Moved.Location = qfvector(5.0f, 0.0f, 0.0f);
  // TopLeft moves together with Location; if it stayed behind, the ray through the centre would
  // tilt and X would not remain 5.
  Moved.TopLeft = Moved.TopLeft + qfvector(5.0f, 0.0f, 0.0f);
  tUtil::ConvertTo3D(320.0f, 240.0f, 10.0f, Location, &Moved, nullptr);
  EXPECT_NEAR(Location.X, 5.0f, 1e-3f) << "a given camera is used";
  EXPECT_NEAR(Location.Y, 10.0f, 1e-3f);
}

// The centre of a 608 by 448 display in pixels is (304, 224), yet (320, 240) still gives the ray
// straight ahead: the input is centred as on a 640 by 480 screen.
TEST_F(GameUtilProjection, ConvertTo3DOnASmallerDisplayIsCentred) {
  UseDisplay(608, 448);
  pvector Location, Ray;
  tUtil::ConvertTo3D(320.0f, 240.0f, 100.0f, Location, nullptr, &Ray);
  EXPECT_NEAR(Ray.X, 0.0f, 1e-6f);
  EXPECT_NEAR(Ray.Y, 1.0f, 1e-6f);
  EXPECT_NEAR(Ray.Z, 0.0f, 1e-6f);
}

TEST_F(GameUtilProjection, ConvertSizeToPixels) {
  // At distance 100 the view is 82.842712 units high, so this size fills all 480 pixels. At 200
  // the view is twice as high, and half the size covers a quarter of it: 120.
  EXPECT_NEAR(tUtil::ConvertSizeToPixels(82.842712f, 100.0f), 480.0f, 0.01f);
  EXPECT_NEAR(tUtil::ConvertSizeToPixels(41.421356f, 200.0f), 120.0f, 0.01f);
}

}  // namespace
