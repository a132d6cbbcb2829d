// The globe's rotation control: clicks, drags and flings, the stick and the
// snap onto a pin, the digital searches, go-tos, the pole limit, the zoom,
// the fact sheet's place, the great-circle journey and the quiz spin.
#include <cmath>
#include <string>
#include <vector>

#include "Audio/SoundManager.h"
#include "GlobeFixture.h"
#include "MenuLib/MenuLib.h"
#include "Globe/GlobeUtils.h"
#include "Platform/KPAD.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"

namespace {


class GlobeRotation : public GlobeFixture {
 protected:
  // The screen point the camera looks at: where the globe's centre is drawn.
  pvector2d Centre() { return ScreenPointOf(pvector()); }
  void Click(const pvector2d& vAt) {
    m_Remote.m_bPointerOn = true;
    m_Remote.m_PointerX = vAt.X;
    m_Remote.m_PointerY = vAt.Y;
    Frame();
    m_Remote.m_Hold = KPAD_BUTTON_A;
    Frame(5);
    m_Remote.m_Hold = 0;
    Frame();
  }
  // The front place in degrees.
  pvector2d FrontDeg() { return Front() * (1.0f / DEG); }
};

TEST_F(GlobeRotation, AClickBesideThePinsTurnsThatPointToTheFrontNorthUp) {
  Open();
  Frame();
  const pvector vPlace = DrawnPoint(-20.0f, -10.0f);
  Click(ScreenPointOf(vPlace));
  // Debug lines are the development build's.
  EXPECT_EQ(m_Asserts.Printed().find("Mouse clicked\n") != std::string::npos, kAssertsOn);
  EXPECT_FALSE(tGA::ClickDestReached(Globe())) << "a turn runs";
  // The release's frame starts the turn; 40 more frames, 0.025 of it each,
  // finish it.
  Frame(40);
  EXPECT_FALSE(tGA::ClickDestReached(Globe()));
  EXPECT_NEAR(FrontDeg().X, -20.0f, 0.5f);
  EXPECT_NEAR(FrontDeg().Y, -10.0f, 0.5f);
  const pvector2d vAt = ScreenPointOf(vPlace), vCentre = Centre();
  EXPECT_NEAR(vAt.X, vCentre.X, 2.0f);
  EXPECT_NEAR(vAt.Y, vCentre.Y, 2.0f);
  // The north pole straight above the centre.
  const pvector2d vNorth = ScreenPointOf(DrawnPoint(0.0f, 90.0f));
  EXPECT_NEAR(vNorth.X, vCentre.X, 2.0f);
  EXPECT_LT(vNorth.Y, vCentre.Y - 50.0f);
  // East to the right.
  EXPECT_GT(ScreenPointOf(DrawnPoint(-10.0f, -10.0f)).X, vCentre.X + 10.0f);
  Frame();
  EXPECT_TRUE(tGA::ClickDestReached(Globe())) << "arrived";
}

TEST_F(GlobeRotation, AClickNearAPinGoesToThatPin) {
  tSoundManager::Create();
  Open();
  Frame();
  // Pin 2 (51.5° N, 0°) is 5700 km from the front; the click lands 1000 km
  // from it.
  Click(ScreenPointOf(DrawnPoint(10.0f, 47.0f)));
  EXPECT_EQ(tGA::GotoPin(Globe()), 2);
  EXPECT_FALSE(tGA::DestReached(Globe()));
  for (int32_t i = 0; i < 600 && !tGA::DestReached(Globe()); ++i) Frame();
  EXPECT_FLOAT_EQ(Front().X, 0.0f);
  EXPECT_FLOAT_EQ(Front().Y, 51.5f * DEG);
}

TEST_F(GlobeRotation, ASteadyDragGivesNoMomentum) {
  Open();
  Frame();
  const pvector2d vStart = Centre();
  m_Remote.m_bPointerOn = true;
  m_Remote.m_PointerX = vStart.X;
  m_Remote.m_PointerY = vStart.Y;
  Frame();
  m_Remote.m_Hold = KPAD_BUTTON_A;
  for (int32_t i = 0; i < 20; ++i) {
    m_Remote.m_PointerX += 1.0f;
    Frame();
  }
  EXPECT_TRUE(tGA::Dragging(Globe()));
  EXPECT_LT(Front().X, -1.0f * DEG) << "dragged right: the globe turned east to west";
  m_Remote.m_Hold = 0;
  Frame();
  EXPECT_FALSE(tGA::Dragging(Globe()));
  EXPECT_EQ(tGA::Speed(Globe()).X, 0.0f);
  EXPECT_EQ(tGA::Speed(Globe()).Y, 0.0f);
}

TEST_F(GlobeRotation, ADragOffTheGlobeTurnsItOnAndBackOnItWorksOffTheJump) {
  Open();
  Frame();
  const pvector2d vCentre = Centre();
  m_Remote.m_bPointerOn = true;
  m_Remote.m_PointerX = vCentre.X;
  m_Remote.m_PointerY = vCentre.Y;
  Frame();
  m_Remote.m_Hold = KPAD_BUTTON_A;
  Frame();
  // Off the globe's right edge (its disc is under 150 pixels across)...
  for (int32_t i = 0; i < 10; ++i) {
    m_Remote.m_PointerX += 20.0f;
    Frame();
  }
  const float fOff = Front().X;
  m_Remote.m_PointerX += 30.0f;
  Frame();
  EXPECT_LT(Front().X, fOff) << "turned on by the pointer's travel";
  // ... and back on it: the jump between the two is worked off, not taken.
  m_Remote.m_PointerX = vCentre.X + 40.0f;
  Frame();
  EXPECT_EQ(m_Asserts.Printed().find("Longitude error = ") != std::string::npos, kAssertsOn);
  EXPECT_TRUE(tGA::Dragging(Globe()));
  const float fBack = Front().X;
  Frame();
  EXPECT_LT(std::fabs(Front().X - fBack), 1.5f * DEG + 1e-4f) << "1.5 degrees a step at most";
  m_Remote.m_Hold = 0;
  Frame();
  EXPECT_FALSE(tGA::Dragging(Globe()));
}

TEST_F(GlobeRotation, AFlingIsCappedAndKeepsClearOfThePoles) {
  Open();
  Frame();
  const struct {
    float m_Lat;
    pvector2d m_Step;  // each of the drag's last steps
    pvector2d m_Speed;
  } Rows[] = {{0.0f, {0.1f, -0.02f}, {0.13962634f, -0.03f}},
              {1.4835298f, {0.02f, 0.1f}, {0.03f, 0.0f}},
              {-1.4835298f, {0.02f, -0.1f}, {0.03f, 0.0f}},
              {-1.4835298f, {0.02f, 0.1f}, {0.03f, 0.13962634f}}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(testing::Message() << r.m_Lat << " " << r.m_Step.X << " " << r.m_Step.Y);
    tGA::Rotation(Globe()).Y = r.m_Lat;
    tGlobeMgr::tGlobeMouseData& rMouse = tGA::MouseData(Globe());
    rMouse.m_DragHistory.Clear();
    const uint32_t Now = QFSys_GetTime();
    // Seven steps 15 ms apart, the newest half as large again as the rest
    // (7.5 steps in all, a fifth of them a step of the fling).
    for (int32_t i = 6; i >= 0; --i)
      rMouse.m_DragHistory.Add({r.m_Step * (i == 0 ? 1.5f : 1.0f), Now - 15u * static_cast<uint32_t>(i)});
    rMouse.m_nMouseDown = Now - 1000u;
    tGA::Dragging(Globe()) = true;
    m_Clock.AdvanceMilliseconds(16);
    Globe()->UpdateMouseRotation(0);
    EXPECT_FALSE(tGA::Dragging(Globe()));
    EXPECT_NEAR(tGA::Speed(Globe()).X, r.m_Speed.X, 1e-6f);
    EXPECT_NEAR(tGA::Speed(Globe()).Y, r.m_Speed.Y, 1e-6f);
  }
}

TEST_F(GlobeRotation, ReleasedTheGlobeCoastsThenSnapsOntoThePinAhead) {
  // Pin 1 behind the motion, pin 2 ahead of it; the front at (0°, 0°)
  // moving east.
  m_Content = Content({{0.0f, -8.0f}, {0.0f, 24.0f}});
  Open();
  Frame();
  tGA::Speed(Globe()) = pvector2d(-2.4f * DEG, 0.0f);
  Frame();
  EXPECT_NEAR(tGA::Speed(Globe()).X, -2.3f * DEG, 1e-6f) << "0.1° a step";
  Frame();
  EXPECT_NEAR(tGA::Speed(Globe()).X, -2.2f * DEG, 1e-6f);
  EXPECT_TRUE(tGA::DestReached(Globe())) << "the pin behind is not taken";
  for (int32_t i = 0; i < 300 && tGA::DestReached(Globe()); ++i) Frame();
  ASSERT_FALSE(tGA::DestReached(Globe())) << "snapped";
  EXPECT_EQ(tGA::GotoPin(Globe()), 2);
  EXPECT_GT(Front().X, 10.5f * DEG) << "within 1500 km";
  for (int32_t i = 0; i < 300 && !tGA::DestReached(Globe()); ++i) Frame();
  EXPECT_EQ(m_Asserts.Printed().find("Globe Rotation X = ") != std::string::npos, kAssertsOn);
  EXPECT_EQ(tGA::GotoPin(Globe()), 2);
  EXPECT_NEAR(Front().X, 24.0f * DEG, 1e-6f);
  EXPECT_NEAR(Front().Y, 0.0f, 1e-6f);
  EXPECT_EQ(tGA::Speed(Globe()).X, 0.0f);
}

TEST_F(GlobeRotation, TheStickTurnsTheGlobeAndLetsGo) {
  Open();
  Frame();
  m_Remote.m_StickX = 1.0f;
  Frame(30);
  EXPECT_TRUE(tGA::UserScroll(Globe()));
  EXPECT_NEAR(tGA::Speed(Globe()).X, -tGlobeUtils::GetMaxRotationSpeed(), 1e-6f);
  EXPECT_GT(Front().X, 10.0f * DEG) << "right: the globe turns to the east";
  m_Remote.m_StickX = 0.05f;  // within the dead zone
  Frame();
  EXPECT_FALSE(tGA::UserScroll(Globe()));
  EXPECT_EQ(tGA::DesiredSpeed(Globe()).X, 0.0f);
}

TEST_F(GlobeRotation, TheDirectionsFindTheirPins) {
  m_Content = Content({{0.0f, -20.0f}, {0.0f, 20.0f}, {20.0f, 0.0f}, {-20.0f, 0.0f}});
  Open();
  Frame();
  const struct {
    void (tGlobeMgr::*m_pScroll)();
    int32_t m_Pin;
    const char* m_pName;
  } Rows[] = {{&tGlobeMgr::ScrollLeft, 1, "left"},
              {&tGlobeMgr::ScrollRight, 2, "right"},
              {&tGlobeMgr::ScrollUp, 3, "up"},
              {&tGlobeMgr::ScrollDown, 4, "down"}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(r.m_pName);
    Globe()->RotateGlobeAbs(0.0f, 0.0f);
    (Globe()->*r.m_pScroll)();
    EXPECT_EQ(tGA::GotoPin(Globe()), r.m_Pin);
    const pvector2d vPin = Globe()->GetPointPos(r.m_Pin);
    EXPECT_EQ(tGA::GotoLoc(Globe()).X, -vPin.X);
    EXPECT_EQ(tGA::GotoLoc(Globe()).Y, vPin.Y);
  }
  // Through the remote's direction buttons, released: the same search.
  Globe()->RotateGlobeAbs(0.0f, 0.0f);
  m_Remote.m_Hold = KPAD_BUTTON_UP;
  Frame();
  m_Remote.m_Hold = 0;
  Frame();
  EXPECT_EQ(tGA::GotoPin(Globe()), 3);
  for (int32_t i = 0; i < 600 && !tGA::DestReached(Globe()); ++i) Frame();
  EXPECT_NEAR(FrontDeg().Y, 20.0f, 1e-4f);
}

TEST_F(GlobeRotation, NoPinWithinTheConeLeavesTheGlobeAlone) {
  // The pin straight above the front, and home 10° west of it and far
  // north: both more than 75° off the horizontal.
  m_Content = Content({{10.0f, -67.02f}});
  Open();
  Frame();
  Globe()->RotateGlobeAbs(-Globe()->GetPointPos(1).X, -80.0f * DEG);
  Globe()->ScrollLeft();
  EXPECT_TRUE(tGA::DestReached(Globe()));
  EXPECT_EQ(tGA::GotoPin(Globe()), -1);
}

TEST_F(GlobeRotation, AGoToAcrossTheDateLineTakesTheShortWay) {
  Open();
  Frame();
  Globe()->RotateGlobeAbs(-170.0f * DEG, 0.0f);
  Globe()->GoToLocationNow(-170.0f * DEG, 0.0f, true);
  for (int32_t i = 0; i < 600 && !tGA::DestReached(Globe()); ++i) {
    Frame();
    ASSERT_GE(std::fabs(Front().X), 170.0f * DEG - 1e-5f) << "frame " << i << ": never towards 0°";
  }
  EXPECT_TRUE(tGA::DestReached(Globe()));
  EXPECT_NEAR(Front().X, -170.0f * DEG, 1e-6f);
}

TEST_F(GlobeRotation, ThePoleLimit) {
  Open();
  Globe()->RotateGlobeAbs(0.0f, 0.0f);
  Globe()->RotateGlobeAbs(0.0f, 1.6f);
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().Y, 1.4835298f);
  tGA::Rotation(Globe()).Y = 87.0f * DEG;
  Globe()->RotateGlobeAbs(0.0f, 88.0f * DEG);
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().Y, 87.0f * DEG) << "not further out";
  Globe()->RotateGlobeAbs(0.0f, 86.0f * DEG);
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().Y, 86.0f * DEG) << "back is allowed";
  Globe()->RotateGlobeAbs(0.0f, -1.6f);
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().Y, -1.4835298f);
  Globe()->RotateGlobeAbs(4.0f, 0.0f);
  EXPECT_NEAR(Globe()->GetGlobeRotation().X, 4.0f - 2.0f * PI, 1e-6f);
}

TEST_F(GlobeRotation, TheZoomStopsAtTheClosestAndFarthestHeights) {
  Open();
  Frame();
  m_Remote.m_Hold = KPAD_BUTTON_MINUS;
  Frame(5);
  EXPECT_EQ(Cursor()->GetCameraHeight(), 427.0f);
  m_Remote.m_Hold = KPAD_BUTTON_PLUS;
  Frame();
  EXPECT_NEAR(Cursor()->GetCameraHeight(), 427.0f - (8.0f + 427.0f) / 60.0f, 0.01f) << "(8 + h) a second";
  Frame(300);
  EXPECT_EQ(Cursor()->GetCameraHeight(), 170.0f);
}

TEST_F(GlobeRotation, TheFactSheetKeepsItsPlaceUnderItsScreenPoint) {
  m_bAllowMovement = false;
  m_bFaceCamera = false;
  Open(false, false, false);
  Globe()->SetNewLookAt(0.0f, 95.0f * DEG);
  pvector vNorth;
  tGlobeUtils::ConvertLonLatToGlobePos(0.0f, 89.0f * DEG, 110.0f, vNorth);
  EXPECT_NEAR(tGA::LastLoc(Globe()).Z, vNorth.Z, 1e-3f) << "89° at most";

  Globe()->SetNewLookAt(36.0f * DEG, 1.0f * DEG);
  Frame();
  // The camera over the globe so that the screen point lies on it.
  const pvector2d vPoint = Globe()->GetScreenLookAtPoint();
  EXPECT_NEAR(vPoint.X, 142.0f / 1280.0f * 640.0f, 1e-4f) << "the screen centre's offset taken back";
  EXPECT_NEAR(vPoint.Y, 205.0f / 720.0f * 480.0f + 120.0f, 1e-4f);
  Cursor()->SetCameraPosition(pvector2d(0.0f, 0.0f));
  for (int32_t i = 0; i < 4; ++i) {
    const pvector2d vCentre = Centre();
    const pvector2d vPlane = Cursor()->GetCameraPosition();
    Cursor()->SetCameraPosition(vPlane + pvector2d((vCentre.X - vPoint.X) * 0.75f, (vCentre.Y - vPoint.Y) * 0.75f));
    Cursor()->UpdateCamera();
  }
  Frame(60);
  const pvector2d vAt = ScreenPointOf(DrawnPoint(36.0f, 1.0f));
  EXPECT_NEAR(vAt.X, vPoint.X, 2.0f);
  EXPECT_NEAR(vAt.Y, vPoint.Y, 2.0f);
}

TEST_F(GlobeRotation, AGreatCircleJourneyGoesADegreeAStep) {
  Open();
  Frame();
  const struct {
    float m_Long, m_Lat;
    int32_t m_Steps;
  } Rows[] = {// The angle as computed, whole degrees: opposite places come out a
              // hair under 180°.
              {90.0f, 0.0f, 90}, {180.0f, 0.0f, 179}, {0.0f, 0.0f, 1}, {40.0f, 30.0f, 48}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(testing::Message() << r.m_Long << " " << r.m_Lat);
    Globe()->RotateGlobeAbs(0.0f, 0.0f);
    Globe()->FollowGlobeLinePath(r.m_Long * DEG, r.m_Lat * DEG);
    int32_t Steps = 0;
    while (tGA::LinePath(Globe()).m_bActive && Steps < 400) {
      Frame();
      ++Steps;
      ASSERT_TRUE(std::isfinite(Front().X) && std::isfinite(Front().Y));
    }
    EXPECT_EQ(Steps, r.m_Steps);
    EXPECT_NEAR(std::fabs(tGlobeUtils::WrapOnce(Front().X - r.m_Long * DEG)), 0.0f, 1e-6f);
    EXPECT_NEAR(Front().Y, r.m_Lat * DEG, 1e-6f);
  }
}

TEST_F(GlobeRotation, TheQuizSpinTurnsEastAndAGoToKeepsItsWay) {
  m_bAllowMovement = false;
  Open(true, false, true);
  Globe()->RotateGlobeAbs(0.0f, 0.3f);
  Globe()->StartGlobeQuizSpin();
  const float fMax = tGlobeUtils::GetMaxRotationSpeed();
  EXPECT_NEAR(tGA::DesiredSpeed(Globe()).X, -0.2f * fMax, 1e-7f);
  EXPECT_NEAR(tGA::DesiredSpeed(Globe()).Y, 0.3f / (PI / 2) * -fMax, 1e-7f);
  EXPECT_TRUE(tGA::Transition(Globe()).m_bGlobeSpinTriggered);
  const float fStart = Front().X;
  Frame(60);
  EXPECT_GT(Front().X, fStart) << "east";
  EXPECT_LT(Globe()->GetGlobeRotation().Y, 0.3f) << "back towards the equator";
  // A goal 30° west of the front is reached going on east.
  Globe()->GoToLocationNow(Front().X - 30.0f * DEG, 0.0f, true);
  EXPECT_LT(tGA::DesiredSpeed(Globe()).X, 0.0f);
  Globe()->StopGlobeQuizSpin();
  EXPECT_FALSE(tGA::IsSpinning(Globe()));
}

TEST_F(GlobeRotation, PlacesThatAreNotNumbersAreRefused) {
  Open();
  Frame();
  Globe()->RotateGlobeAbs(0.25f, 0.125f);
  const pvector vLast = tGA::LastLoc(Globe());
  m_Asserts.Clear();
  for (const float fBad : {NAN, INFINITY}) {
    Globe()->RotateGlobeAbs(fBad, 0.0f);
    Globe()->SetGlobeLocation(0.0f, fBad, false);
    Globe()->SetNewLookAt(fBad, 0.0f);
    Globe()->GoToLocationNow(0.0f, fBad, true);
    Globe()->GoToLocation(fBad, 0.0f);
    Globe()->FollowGlobeLinePath(fBad, fBad);
  }
  EXPECT_EQ(Globe()->GetGlobeRotation().X, 0.25f);
  EXPECT_EQ(Globe()->GetGlobeRotation().Y, 0.125f);
  EXPECT_TRUE(tGA::DestReached(Globe()));
  EXPECT_FALSE(tGA::LinePath(Globe()).m_bActive);
  EXPECT_EQ(tGA::LastLoc(Globe()).X, vLast.X);
  if (kAssertsOn) {
    EXPECT_EQ(m_Asserts.CountContaining("refused a place that is not a number"), 12) << m_Asserts.Describe();
  }
  Frame(5);
  EXPECT_EQ(Globe()->GetGlobeRotation().X, 0.25f);
}

// A screen file may stand the camera anywhere: at the globe's centre the
// look-at angles and a turn to the front stay as they were; on the globe's
// polar axis the turn has no up to align the poles to and takes the first
// rotation alone.  Never a number that is not one.
TEST_F(GlobeRotation, ACameraAtTheCentreOrOnThePolarAxisLeavesNoNaN) {
  Open();
  Frame();
  qfcamera Camera = *tMenuLib::Get()->GetCamera();
  tQFWorldNode_List* pWorld = tGA::WorldNode(Globe());
  ASSERT_NE(pWorld, nullptr);
  const msmatrix* pMatrix = pWorld->GetWorldMatrix();
  const pvector vCentre(pMatrix->m44[0][3], pMatrix->m44[1][3], pMatrix->m44[2][3]);
  const pvector2d vLookAt = tGA::LookAtAngles(Globe());
  pvector vPlace = DrawnPoint(20.0f, 10.0f);

  Camera.Location = qfvector(vCentre.X, vCentre.Y, vCentre.Z);
  Globe()->CalculateLookAtAngle(pWorld);
  EXPECT_EQ(tGA::LookAtAngles(Globe()).X, vLookAt.X);
  EXPECT_EQ(tGA::LookAtAngles(Globe()).Y, vLookAt.Y);
  const pquat Before = tGA::DesiredQ(Globe());
  Globe()->LookAt(vPlace, &Camera);
  EXPECT_EQ(tGA::DesiredQ(Globe()).X, Before.X) << "no turn aimed";
  EXPECT_EQ(tGA::DesiredQ(Globe()).W, Before.W);

  Camera.Location = qfvector(vCentre.X, vCentre.Y, vCentre.Z - 400.0f);
  Globe()->LookAt(vPlace, &Camera);
  const pquat Aimed = tGA::DesiredQ(Globe());
  for (const float f : {Aimed.X, Aimed.Y, Aimed.Z, Aimed.W}) EXPECT_TRUE(std::isfinite(f));
  // The place turned straight at the camera by the first rotation alone.
  pvector vTurned = vPlace;
  vTurned.Rotate(Aimed);
  vTurned.Normalise();
  EXPECT_NEAR(vTurned.Z, -1.0f, 1e-4f);
  // The fact sheet's alignment about an axis its up lies along is skipped.
  pquat q = Aimed;
  pvector vAxis(0.0f, 1.0f, 0.0f);
  Globe()->AlignPoles(q, &Camera, vAxis);
  EXPECT_EQ(q.X, Aimed.X);
  EXPECT_EQ(q.W, Aimed.W);
  Frame(45);
  EXPECT_TRUE(std::isfinite(Globe()->GetGlobeRotation().X));
  EXPECT_TRUE(std::isfinite(Globe()->GetGlobeRotation().Y));
}

}  // namespace
