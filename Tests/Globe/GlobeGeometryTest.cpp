// The globe's geometry: places and model points, rotation matrices, rays,
// the camera-height scales, the speed profiles and the angle helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "Cursor/Cursor.h"
#include "GlobeFixture.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MenuLib.h"
#include "Support/Fakes/FakeScreenNeighbours.h"
#include "XQMem/XQMem.h"

namespace {

constexpr float R = 110.0f;

class GlobeGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeScreenNeighbours_Reset();
    m_pCursor = tCursor::Claim();
    ASSERT_NE(m_pCursor, nullptr);
    m_pCursor->SetUser(0);
    tMenuLib::Get()->SetCursor(0, m_pCursor);
  }
  void TearDown() override {
    tMenuLib::Get()->SetCursor(0, nullptr);
    QFDelete(m_pCursor);
  }
  void SetHeight(float h) { m_pCursor->SetCameraHeightOnly(h); }

  tCursor* m_pCursor = nullptr;
};

void ExpectNear(const pvector& a, const pvector& b, float Tolerance) {
  EXPECT_NEAR(a.X, b.X, Tolerance);
  EXPECT_NEAR(a.Y, b.Y, Tolerance);
  EXPECT_NEAR(a.Z, b.Z, Tolerance);
}

TEST_F(GlobeGeometry, PlacesAndModelPointsMatchTheModelFrame) {
  const struct {
    float m_Long, m_Lat;
    pvector m_Point;
  } Rows[] = {{0.0f, 0.0f, {0.0f, R, 0.0f}}, {PI / 2, 0.0f, {-R, 0.0f, 0.0f}}, {0.0f, PI / 2, {0.0f, 0.0f, -R}}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(testing::Message() << r.m_Long << " " << r.m_Lat);
    pvector v;
    tGlobeUtils::ConvertLonLatToGlobePos(r.m_Long, r.m_Lat, R, v);
    ExpectNear(v, r.m_Point, 1e-4f * R);
  }
  // The rotations agree with the closed form everywhere.
  for (int32_t Lat = -90; Lat <= 90; Lat += 10)
    for (int32_t Long = -180; Long <= 180; Long += 10) {
      const float l = Long * DEG, p = Lat * DEG;
      pvector v;
      tGlobeUtils::ConvertLonLatToGlobePos(l, p, R, v);
      ExpectNear(v, pvector(-R * std::cos(p) * std::sin(l), R * std::cos(p) * std::cos(l), -R * std::sin(p)),
                 1e-4f * R);
    }

  // Back to angles: the negated model point of (λ, φ) gives (-λ, φ).
  pvector v;
  tGlobeUtils::ConvertLonLatToGlobePos(0.3f, 0.2f, R, v);
  float fLong = 0.0f, fLat = 0.0f;
  tGlobeUtils::ConvertLocToLongLat(-v, &fLong, &fLat);
  EXPECT_NEAR(fLong, -0.3f, 1e-5f);
  EXPECT_NEAR(fLat, 0.2f, 1e-5f);
  tGlobeUtils::ConvertLocToLongLat(pvector(0.0f, -R, 0.0f), &fLong, &fLat);
  EXPECT_NEAR(fLong, 0.0f, 1e-6f);
  EXPECT_NEAR(fLat, 0.0f, 1e-6f);
}

// The globe node's matrix for the rotation (λr, φr) with no look-at
// correction brings the model point of (-λr, φr) round to (0, R, 0).
TEST_F(GlobeGeometry, TheRotationsFrontPointFacesAlongY) {
  for (const auto& [Long, Lat] : {std::pair{0.4f, 0.3f}, {-2.5f, -0.7f}, {3.0f, 1.2f}, {0.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << Long << " " << Lat);
    msmatrix Tilt, Turn, M;
    tGlobeUtils::CreateIR(&Tilt, Lat, 0.0f, 0.0f);
    tGlobeUtils::CreateIR(&Turn, 0.0f, 0.0f, Long);
    QFMatrix_Multiply(&M, &Tilt, &Turn);
    pvector v, w;
    tGlobeUtils::ConvertLonLatToGlobePos(-Long, Lat, R, v);
    QFVector_TransformCoord(&w, &v, &M);
    ExpectNear(w, pvector(0.0f, R, 0.0f), 1e-4f * R);
  }
  // CreateIR turns X first, then Y, then Z.
  msmatrix M;
  tGlobeUtils::CreateIR(&M, PI / 2, 0.0f, PI / 2);
  pvector w;
  const pvector vY(0.0f, 1.0f, 0.0f);
  QFVector_TransformCoord(&w, &vY, &M);
  ExpectNear(w, pvector(0.0f, 0.0f, 1.0f), 1e-6f);
  const pvector vX(1.0f, 0.0f, 0.0f);
  QFVector_TransformCoord(&w, &vX, &M);
  ExpectNear(w, pvector(0.0f, 1.0f, 0.0f), 1e-6f);
}

TEST_F(GlobeGeometry, RaysMeetTheSphereOnlyAhead) {
  const pvector vCentre(0.0f, 0.0f, 100.0f);
  pvector vHit;
  ASSERT_TRUE(tGlobeUtils::FindIntersection(pvector(), pvector(0.0f, 0.0f, 10.0f), vCentre, 10.0f, vHit));
  ExpectNear(vHit, pvector(0.0f, 0.0f, 90.0f), 1e-3f);
  // The sphere behind the line's start: no hit, though the line meets it.
  EXPECT_FALSE(tGlobeUtils::FindIntersection(pvector(), pvector(0.0f, 0.0f, -10.0f), vCentre, 10.0f, vHit));
  EXPECT_FALSE(tGlobeUtils::FindIntersection(pvector(), pvector(20.0f, 0.0f, 100.0f), vCentre, 10.0f, vHit));
  EXPECT_FALSE(tGlobeUtils::FindIntersection(pvector(), pvector(), vCentre, 10.0f, vHit)) << "no direction";

  // From the camera: the near point relative to the centre, x negated.
  pvector vCam(3.0f, 0.0f, 0.0f), vUnused;
  const pvector vRay(0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(tGlobeUtils::GetIntersectionPoint(vHit, vCam, vUnused, vRay, vCentre, 5.0f));
  ExpectNear(vHit, pvector(-3.0f, 0.0f, -4.0f), 1e-4f);
  pvector vFar(7.0f, 0.0f, 0.0f);
  EXPECT_FALSE(tGlobeUtils::GetIntersectionPoint(vHit, vFar, vUnused, vRay, vCentre, 5.0f));
  ExpectNear(vHit, pvector(7.0f, 0.0f, 0.0f), 1e-4f);  // the ray's nearest point
}

TEST_F(GlobeGeometry, CameraHeightScales) {
  const struct {
    float m_Height, m_Window, m_Marker, m_Speed;
  } Rows[] = {{170.0f, 0.061f, 0.04f, 1.0f}, {427.0f, 0.0915f, 0.09f, 2.5f}, {500.0f, 0.0915f, 0.09f, 2.92607f}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(r.m_Height);
    SetHeight(r.m_Height);
    EXPECT_NEAR(tGlobeUtils::CalcWindowScale(), r.m_Window, 1e-6f);
    EXPECT_NEAR(tGlobeUtils::GetEpisodeMarkerScale(), r.m_Marker, 1e-6f);
    EXPECT_NEAR(tGlobeUtils::GetMaxRotationSpeed(), r.m_Speed * DEG, 1e-6f) << "the current height, not capped";
  }
  SetHeight(150.0f);
  EXPECT_LT(tGlobeUtils::GetMaxRotationSpeed(), DEG) << "no lower bound";

  // A running camera move: the scales follow where it ends, the speed the
  // height of now; not while a globe transition moves the camera.
  SetHeight(427.0f);
  m_pCursor->m_bCamInterp = true;
  m_pCursor->m_PendingCamMove.m_fCamHeight = 170.0f;
  EXPECT_NEAR(tGlobeUtils::CalcWindowScale(), 0.061f, 1e-6f);
  EXPECT_NEAR(tGlobeUtils::GetMaxRotationSpeed(), 2.5f * DEG, 1e-6f);
  FakeScreenNeighbours_State().m_bGlobeTransition = true;
  EXPECT_NEAR(tGlobeUtils::CalcWindowScale(), 0.0915f, 1e-6f);

  float h = 100.0f;
  tGlobeUtils::ClampCameraHeight(&h);
  EXPECT_EQ(h, 170.0f);
  h = 1000.0f;
  tGlobeUtils::ClampCameraHeight(&h);
  EXPECT_EQ(h, 427.0f);
}

TEST_F(GlobeGeometry, SpeedsApproachAndBrakeOntoTheGoal) {
  constexpr float STEP = tGlobeUtils::SMALL_STEP;
  EXPECT_FLOAT_EQ(tGlobeUtils::GetDesiredRotationSpeed(0.0f, 1.0f, false), STEP);
  EXPECT_FLOAT_EQ(tGlobeUtils::GetDesiredRotationSpeed(0.0f, 1.0f, true), tGlobeUtils::LARGE_STEP);
  EXPECT_FLOAT_EQ(tGlobeUtils::GetDesiredRotationSpeed(0.0f, STEP / 2, false), STEP / 2) << "not past the goal";
  EXPECT_FLOAT_EQ(tGlobeUtils::GetDesiredRotationSpeed(0.0f, -1.0f, false), -STEP);

  pvector2d vMax(0.05f, 0.04f);
  // Under a step away: the distance itself, signed; at the goal, nothing.
  EXPECT_NEAR(tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, 1.0f, 0.5f, 0.5f + STEP / 2, true, vMax), STEP / 2,
              1e-7f);
  EXPECT_NEAR(tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, -1.0f, 0.5f, 0.5f - STEP / 2, true, vMax), -STEP / 2,
              1e-7f);
  EXPECT_EQ(tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, 0.0f, 0.5f, 0.5f, true, vMax), 0.0f);
  EXPECT_FLOAT_EQ(tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, 1.0f, 0.0f, 1.0f, false, vMax), 0.04f)
      << "far: the latitude axis's limit";
  EXPECT_NEAR(tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, 1.0f, 0.0f, 0.3f, false, vMax), 18 * STEP, 1e-6f)
      << "near: the speed that stops in time (18·19/2 steps of distance < 0.3 rad)";
  EXPECT_FLOAT_EQ(tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, -1.0f, 0.0f, -2.0f, true, vMax), -0.05f);
  // Through +π on the longitude axis: from 3.0 up to -3.0 is 0.283 away,
  // whose top speed stopping in time is 17 steps (17·18/2 = 153 steps of
  // distance < 162.2, while 18·19/2 = 171 is more).
  vMax = pvector2d(1.0f, 1.0f);
  EXPECT_NEAR(tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, 1.0f, 3.0f, -3.0f, true, vMax), 17 * STEP, 1e-6f);
  // Any distance ends the search: a huge one, or not a number, brakes from
  // the limit.
  vMax = pvector2d(0.05f, 0.05f);
  EXPECT_FLOAT_EQ(tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, 1.0f, 0.0f, 1e30f, true, vMax), 0.05f);
  EXPECT_FLOAT_EQ(tGlobeUtils::GetDesiredRotationSpeedForGoto(0.0f, 1.0f, 0.0f, NAN, false, vMax), 0.05f);
}

TEST_F(GlobeGeometry, AngleHelpers) {
  EXPECT_NEAR(tGlobeMgr::AngleDiffBetweenLongPts(3.0f, -3.0f), -0.2831853f, 1e-5f);
  EXPECT_NEAR(tGlobeMgr::AngleDiffBetweenLongPts(0.5f, 0.2f), 0.3f, 1e-6f);
  EXPECT_NEAR(tGlobeMgr::AngleDiffBetweenLongPts(-3.0f, 3.0f), 0.2831853f, 1e-5f);
  EXPECT_EQ(tGlobeMgr::ReduceError(0.01f), 0.0f);
  EXPECT_NEAR(tGlobeMgr::ReduceError(-0.1f), -0.0738201f, 1e-6f);
  EXPECT_NEAR(tGlobeMgr::ReduceError(0.1f), 0.0738201f, 1e-6f);
  EXPECT_EQ(tGlobeMgr::ReduceError(0.0f), 0.0f);
  EXPECT_NEAR(tGlobeMgr::GetGreatCircleDistance(pvector2d(0.0f, 0.0f), pvector2d(PI / 2, 0.0f)), 10007.5f, 0.1f);
  EXPECT_NEAR(tGlobeMgr::GetGreatCircleDistance(pvector2d(0.0f, 0.0f), pvector2d(PI, 0.0f)), 20015.1f, 0.2f)
      << "antipodes";
  // Turning the point b about the centre onto a: in the x-z plane by the
  // longitude helper, in the y-z plane by the latitude one.
  const pvector vCentre(0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(tGlobeMgr::GetLongitudeBetweenPoints(vCentre, pvector(0.0f, 0.0f, 1.0f), pvector(1.0f, 0.0f, 0.0f)),
              PI / 2, 1e-6f);
  EXPECT_NEAR(tGlobeMgr::GetLatitudeBetweenPoints(vCentre, pvector(0.0f, 1.0f, 0.0f), pvector(0.0f, 0.0f, 1.0f)),
              -PI / 2, 1e-6f);
}

}  // namespace
