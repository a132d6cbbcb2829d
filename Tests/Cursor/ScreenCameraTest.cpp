// The main cursor's screen camera on screens built in code: moves, screen
// changes, zoom, plane motion, highlight changes and outside input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "CursorTestSupport.h"
#include "Main/LightsManager.h"
#include "Main/Main.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFWorld/QFWorld.h"
#include "Support/ScreenGlobeMenuTestAccess.h"
#include "Support/Fakes/FakeCursorNeighbours.h"
#include "Support/HeapHelpers.h"
#include "Support/TestModels.h"
#include "Util/Util.h"

namespace {

// Step of one poll in seconds. Expected values are built from it: a plane velocity of 300 moves
// the point by 300 / 60 = 5 units in one frame.
constexpr float DT = 1.0f / 60.0f;

// Fixture with two screens of the same rectangle, so a change from one to the other differs only
// in the camera pose a test asks for. SetUp makes the first screen current but does not enter it
// with the camera; a test that needs a placed camera calls ScreenEnter itself.
class ScreenCamera : public CursorFixture {
 protected:
  void SetUp() override {
    CursorFixture::SetUp();
    // The arguments are left, top, width and height, so X runs from -1000 to 1000 and Y from -600
    // to 1000. The bounds test relies on these edges.
    m_pA = MakeScreen("a", -1000, -600, 2000, 1600);
    m_pB = MakeScreen("b", -1000, -600, 2000, 1600);
    GoTo(m_pA);
  }
  tCursor* Main() { return Cursor(0); }
  qfcamera* Camera() { return m_pLib->GetCamera(); }
  pvector CameraPos() { return pvector(Camera()->Location); }
  // Where the camera looks from for a plane point, direction and height on
  // an identity plane.
  static pvector EyeFor(const pvector2d& vPlane, const pvector& vDir, float fHeight) {
    // The direction points from the eye to the plane, so the eye lies against it. With direction
    // (0, 0, 1), height 1000 and plane point (100, 0) the eye is at (100, 0, -1000).
    return pvector(vPlane.X, vPlane.Y, 0.0f) - vDir * fHeight;
  }
  // Compares each axis on its own, so the tolerance is per component and not a distance.
  static void ExpectNear(const pvector& a, const pvector& b, float Tolerance, const char* pWhat) {
    EXPECT_NEAR(a.X, b.X, Tolerance) << pWhat;
    EXPECT_NEAR(a.Y, b.Y, Tolerance) << pWhat;
    EXPECT_NEAR(a.Z, b.Z, Tolerance) << pWhat;
  }
  // The release build prints none of these lines, so there the check turns round and the text must
  // be absent. A caller needs no build switch of its own.
  void ExpectPrinted(const std::string& Text) {
    if (ORBIAN_RELEASE_BUILD)
      EXPECT_EQ(Printed().find(Text), std::string::npos);
    else
      EXPECT_NE(Printed().find(Text), std::string::npos) << Printed();
  }
  // A world node list in the test's group at that position.
  tQFWorldNode_List* MakeNode(const char* pName, float X, float Y, float Z) {
    tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(pName);
    msmatrix M = *QFMatrix_GetUnity();
    M.mat.X = X;
    M.mat.Y = Y;
    M.mat.Z = Z;
    pNode->GetLocator().SetMatrix(&M, 0);
    pNode->SetDirty();
    m_Nodes.push_back(pNode);
    return pNode;
  }
  void TearDown() override {
    // The nodes go before the base fixture is torn down, and the list is emptied so that no
    // released pointer stays in it.
    for (tQFWorldNode_List* p : m_Nodes) p->Release();
    m_Nodes.clear();
    CursorFixture::TearDown();
  }

  tMLScreen* m_pA = nullptr;
  tMLScreen* m_pB = nullptr;
  std::vector<tQFWorldNode_List*> m_Nodes;
};

// A duration of zero does not jump: the move still gets an inverse duration of 1.4, about 0.71 s.
// Each poll adds 1.4 / 60, so 42 polls reach 0.98 and the 43rd reaches 1.003, which ends the move.
TEST_F(ScreenCamera, AMoveOfDurationZeroEndsInThe43rdPoll) {
  const pvector vTarget(100.0f, 50.0f, 0.0f);
  // Puts the eye 1000 back along the default direction, so the plane state worked out at the end
  // must give the target as plane point and 1000 as height.
  const pvector vPos = vTarget - tCursor::GetDefaultCamDir() * 1000.0f;
  Main()->MoveCameraTo(vPos, vTarget, tCursor::DEFAULT_FOV, 0.0f);
  EXPECT_FLOAT_EQ(Main()->GetCamInterp().m_fInvDuration, 1.4f);
  Frame(42);
  EXPECT_TRUE(Main()->GetCameraMoveInProgress());
  Frame();
  EXPECT_FALSE(Main()->GetCameraMoveInProgress());
  // On completion the plane point, direction and height come from the line
  // and the plane.
  EXPECT_NEAR(Main()->GetCameraPosition().X, 100.0f, 1e-2f);
  EXPECT_NEAR(Main()->GetCameraPosition().Y, 50.0f, 1e-2f);
  EXPECT_NEAR(Main()->GetCameraHeight(), 1000.0f, 1e-2f);
  ExpectNear(Main()->m_vCamDir, tCursor::GetDefaultCamDir(), 1e-4f, "direction");
  EXPECT_TRUE(Main()->m_bCursorMovedAfterMoveCam);
  // One more poll places the camera from the plane state instead of the interpolation, and also
  // clears the flag that the finished move had set.
  Frame();
  ExpectNear(CameraPos(), vPos, 1e-2f, "placed from the plane state");
  EXPECT_FALSE(Main()->m_bCursorMovedAfterMoveCam);
}

// Sets the interpolation's time by hand and checks the pose at known fractions. Halfway, the
// position must be (50, 100, -1000) and the field of view 0.6, the mean of 0.5 and 0.7.
TEST_F(ScreenCamera, TheEasedPosePassesTheStartTheMiddleAndTheEnd) {
  // The move takes its start from the camera's present pose and field of view, so these must be
  // set before MoveCameraTo.
  Camera()->Location = qfvector(0.0f, 0.0f, -1150.0f);
  Camera()->Target = qfvector(0.0f, 0.0f, 0.0f);
  tCursor::SetFOV(Camera(), 0.5f);
  const pvector vStart(0.0f, 0.0f, -1150.0f);
  const pvector vEnd(100.0f, 200.0f, -850.0f);
  Main()->MoveCameraTo(vEnd, pvector(100.0f, 0.0f, 0.0f), 0.7f, 1.0f);
  struct tRow {
    float m_Time;
    pvector m_vPos;
    float m_FOV;
  };
  const tRow Rows[] = {{0.0f, vStart, 0.5f}, {0.5f, (vStart + vEnd) * 0.5f, 0.6f}};
  for (const tRow& r : Rows) {
    // No step of time: the pose at exactly that fraction.
    Main()->m_CamInterp.m_fTime = r.m_Time;
    // With an inverse duration of zero InterpCameraPos adds no time, so the fraction written above
    // is exactly the one evaluated.
    Main()->m_CamInterp.m_fInvDuration = 0.0f;
    Main()->InterpCameraPos();
    ExpectNear(CameraPos(), r.m_vPos, 1e-4f, "position");
    EXPECT_NEAR(tCursor::GetFOV(Camera()), r.m_FOV, 1e-4f);
  }
  // A time of 1 completes the move even though the inverse duration is still zero. The frame after
  // it then places the camera from the plane state, which must give the same end position.
  Main()->m_CamInterp.m_fTime = 1.0f;
  Main()->InterpCameraPos();
  EXPECT_FALSE(Main()->GetCameraMoveInProgress());
  Frame();
  ExpectNear(CameraPos(), vEnd, 1e-2f, "end");
}

// The move runs from Z -1150 to -550, a length of 600. At half time the camera is at -850 and the
// transition point is 300 / 600 = 0.5. Completion is judged from the camera's actual pose against
// the end pose, which is why the test can write the camera directly.
TEST_F(ScreenCamera, TransitionPointAndMoveCompletion) {
  const pvector vTarget(0.0f, 0.0f, 0.0f);
  const pvector vEnd(0.0f, 0.0f, -550.0f);
  Camera()->Location = qfvector(0.0f, 0.0f, -1150.0f);
  Camera()->Target = qfvector(0.0f, 0.0f, 0.0f);
  Main()->BeginNonScreenCameraMove(vEnd, vTarget, 1.0f, tCursor::DEFAULT_FOV);
  Main()->m_CamInterp.m_fTime = 0.5f;
  Main()->m_CamInterp.m_fInvDuration = 0.0f;
  Main()->InterpCameraPos();
  EXPECT_NEAR(Main()->GetTransitionPoint(), 0.5f, 1e-4f);
  EXPECT_FALSE(Main()->IsCameraMoveComplete());
  // This is 0.05 past the end, and the field of view is 0.09 off; both are within tolerance. The
  // distance covered is 600.05 of 600, slightly more than the whole, so the transition point has
  // to be clamped to 1.
  Camera()->Location = qfvector(0.0f, 0.0f, -549.95f);
  tCursor::SetFOV(Camera(), tCursor::DEFAULT_FOV + 0.09f);
  EXPECT_TRUE(Main()->IsCameraMoveComplete());
  EXPECT_EQ(Main()->GetTransitionPoint(), 1.0f) << "clamped";
  // Now the position is 0.2 short of the end, which is outside the tolerance although the field of
  // view has not changed.
  Camera()->Location = qfvector(0.0f, 0.0f, -550.2f);
  EXPECT_FALSE(Main()->IsCameraMoveComplete());
}

// SetFOV takes the wide-screen angle, and on a narrow screen the camera gets a converted one: the
// tangent of the half angle is scaled by 12 / 9. For 0.644272 the tangent 0.3338 becomes 0.4450,
// which gives 0.8374. GetFOV undoes this, so callers deal in wide values in either mode.
TEST_F(ScreenCamera, FieldOfViewIsKeptAsTheWideValue) {
  // The expected numbers hold only without wide screen, so the test stops here otherwise.
  ASSERT_FALSE(tMain::RunningInWideScreen());
  tCursor::SetFOV(Camera(), 0.644272f);
  EXPECT_NEAR(Camera()->GetFovf(), 0.837402f, 1e-5f);
  EXPECT_NEAR(Camera()->GetFovf(), 2.0f * std::atan2(12.0f * std::tan(0.322136f), 9.0f), 1e-6f);
  EXPECT_NEAR(tCursor::GetFOV(Camera()), 0.644272f, 1e-5f);
}

// Minus raises the camera and plus lowers it. One poll at height 1000 adds 16.8, and a step that
// would cross 800 or 4000 ends exactly on that bound, hence the exact comparisons.
TEST_F(ScreenCamera, ZoomAddsByHeightAndStopsAtTheUpperBound) {
  tMLScreen* pJigsaw = MakeScreen("jigsaw", -1000, -600, 2000, 1600);
  GoTo(pJigsaw);
  Remote(0).m_bConnected = true;
  Frame();
  Main()->SetCameraHeightOnly(1000.0f);
  Remote(0).m_Hold = KPAD_BUTTON_MINUS;
  Frame();
  EXPECT_NEAR(Main()->GetCameraHeight(), 1016.8f, 1e-3f);
  // Only 10 below the upper bound, so that a single zoom step would overshoot it.
  Main()->SetCameraHeightOnly(3990.0f);
  Frame();
  EXPECT_EQ(Main()->GetCameraHeight(), 4000.0f);
  Remote(0).m_Hold = KPAD_BUTTON_PLUS;
  // Only 5 above the lower bound, for the same reason in the other direction.
  Main()->SetCameraHeightOnly(805.0f);
  Frame();
  EXPECT_EQ(Main()->GetCameraHeight(), 800.0f) << "the lower bound";
  EXPECT_TRUE(Main()->IsFullyZoomedIn());
  // A locked screen allows no zoom.
  pJigsaw->SetLockCamera(true);
  Remote(0).m_Hold = KPAD_BUTTON_MINUS;
  Frame();
  EXPECT_EQ(Main()->GetCameraHeight(), 800.0f);
}

// Raising the limit above the present height does not snap the camera up; it climbs from 1000 to
// 2000 over 30 polls. After 15 polls the eased fraction is taken at 15 * 2 / 60 = 0.5.
TEST_F(ScreenCamera, AHeightLimitAboveTheHeightClimbsAlongTheEaseInHalfASecond) {
  Frame();
  Main()->SetCameraHeightOnly(1000.0f);
  Main()->SetCameraHeightBounds2(true, 2000.0f);
  EXPECT_TRUE(Main()->IsFullyZoomedIn()) << "at or below the limit";
  Frame(15);
  EXPECT_NEAR(Main()->GetCameraHeight(), 1000.0f + tUtil::EaseInOut(15.0f * 2.0f * DT) * 1000.0f, 1e-2f);
  // That makes 29 polls, a fraction of 0.967, so the climb is still running.
  Frame(14);
  EXPECT_TRUE(Main()->m_bCamHeightInterp);
  // Goes to poll 31 rather than 30, so the result does not depend on whether 30 float steps add up
  // to exactly 1.
  Frame(2);
  EXPECT_FALSE(Main()->m_bCamHeightInterp);
  EXPECT_EQ(Main()->GetCameraHeight(), 2000.0f);
  EXPECT_TRUE(Main()->IsFullyZoomedIn());
}

// Each poll first takes Factor * speed * DT off both velocity components and then moves the plane
// point by what is left. The start velocity is the wanted remainder plus that loss, so after one
// frame exactly 300 and 250 must remain.
TEST_F(ScreenCamera, PlaneVelocityMovesThePointAndDecays) {
  struct tRow {
    float m_Height;
    bool m_bPointer;
  };
  const tRow Rows[] = {{1000.0f, false}, {1000.0f, true}, {4000.0f, true}};
  bool bSawSlow = false, bSawFast = false;
  for (const tRow& r : Rows) {
    Main()->SetCameraHeightOnly(r.m_Height);
    Main()->SetCameraPosition(pvector2d(0.0f, 0.0f));
    Main()->m_bCheckMouse = r.m_bPointer;
    pvector2d vSpeed;
    // The speed is read after the height has been set and is checked below against
    // m_fScreenMetres, which has to match for the thresholds to make sense.
    Main()->CalcMovementSpeed(vSpeed);
    const float s = vSpeed.X;
    float Factor = 2.5f;
    if (r.m_bPointer) {
      // The speed equals 300 + 20 * m_fScreenMetres, so it is below 30 * m_fScreenMetres just when
      // m_fScreenMetres is above 30. Below the threshold the velocity decays twice as fast, with
      // factor 13 instead of 6.5; without the pointer the factor is 2.5.
      const bool bSlow = s < 30.0f * Main()->m_fScreenMetres;
      Factor = bSlow ? 13.0f : 6.5f;
      (bSlow ? bSawSlow : bSawFast) = true;
    }
    const float vx = 300.0f + Factor * s * DT, vy = 250.0f + Factor * s * DT;
    Main()->m_vPlaneVel = pvector2d(vx, vy);
    Frame();
    EXPECT_NEAR(Main()->m_vPlaneVel.X, 300.0f, 1e-2f) << r.m_Height;
    EXPECT_NEAR(Main()->m_vPlaneVel.Y, 250.0f, 1e-2f) << r.m_Height;
    EXPECT_NEAR(Main()->GetCameraPosition().X, 300.0f * DT, 1e-3f);
    // Plane Y runs against the velocity's Y: 250 over one frame moves the point by -4.17.
    EXPECT_NEAR(Main()->GetCameraPosition().Y, -250.0f * DT, 1e-3f);
    EXPECT_FLOAT_EQ(s, 500.0f + 0.4f * (50.0f * Main()->m_fScreenMetres - 500.0f));
  }
  // Guards the rows themselves: if the heights no longer fell on both sides of the threshold, one
  // factor would go untested without any failure.
  EXPECT_TRUE(bSawSlow && bSawFast) << "both thresholds seen";
  // A velocity that decays to zero within a frame stops; a locked screen
  // allows no motion.
  m_pA->SetLockCamera(true);
  Main()->m_vPlaneVel = pvector2d(1000.0f, 0.0f);
  const pvector2d vBefore = Main()->GetCameraPosition();
  Frame();
  EXPECT_EQ(Main()->GetCameraPosition().X, vBefore.X);
}

// A direction is refused when its Z part is too small. 0.001 fails and must leave both outputs as
// they were, while 0.002 passes: from Z -10 the line needs 10 / 0.002 = 5000 units to reach the
// plane, which gives X 5000.
TEST_F(ScreenCamera, ALineParallelToThePlaneFindsNoPoint) {
  pvector2d vPlane(7.0f, 8.0f);
  pvector vWorld(1.0f, 2.0f, 3.0f);
  EXPECT_FALSE(Main()->GetPosOnCameraPlane(&vPlane, &vWorld, pvector(0.0f, 0.0f, -10.0f), pvector(1.0f, 0.0f, 0.001f)));
  EXPECT_EQ(vPlane.X, 7.0f);
  EXPECT_EQ(vWorld.Z, 3.0f);
  EXPECT_TRUE(Main()->GetPosOnCameraPlane(&vPlane, &vWorld, pvector(0.0f, 0.0f, -10.0f), pvector(1.0f, 0.0f, 0.002f)));
  EXPECT_NEAR(vPlane.X, 5000.0f, 1e-1f);
  // Through a tilted, moved plane: the world point lies on it.
  SetPlane(m_pA, CursorTest_PlaneMatrix(30.0f, 10.0f, 20.0f, 30.0f));
  // The cursor keeps its own copy of the plane and its inverse, so it has to be taken again after
  // the screen's matrix has changed.
  Main()->SetCamPlaneFromCurrentScreen();
  ASSERT_TRUE(Main()->GetPosOnCameraPlane(&vPlane, &vWorld, pvector(0.0f, 0.0f, -1000.0f), pvector(0.0f, 0.0f, 1.0f)));
  qfvector vBack;
  // Taking the world point back through the inverse plane matrix must give Z 0 and the same X and
  // Y as the plane point, which ties the two outputs together.
  QFVector_TransformCoord(&vBack, &vWorld, &Main()->m_CamPlaneInvM);
  EXPECT_NEAR(vBack.Z, 0.0f, 1e-3f);
  EXPECT_NEAR(vBack.X, vPlane.X, 1e-3f);
  EXPECT_NEAR(vBack.Y, vPlane.Y, 1e-3f);
}

// With no earlier screen there is nothing to fly from, so the first ScreenEnter places the camera
// by the next poll. The second one only marks a pending move; the next poll turns that into a
// running move, and 43 more polls are enough to finish it.
TEST_F(ScreenCamera, TheFirstScreenIsPlacedAtOnceAndTheSecondFlies) {
  Main()->ScreenEnter(m_pA, pvector2d(100.0f, 0.0f), tCursor::GetDefaultCamDir(), 1000.0f, tCursor::DEFAULT_FOV);
  ExpectPrinted("Screen enter X/Y (100.000000,0.000000) 1000.000000 on screen 'a' \n");
  Frame();
  EXPECT_FALSE(Main()->GetCameraMoveInProgress());
  ExpectNear(CameraPos(), EyeFor(pvector2d(100.0f, 0.0f), tCursor::GetDefaultCamDir(), 1000.0f), 1e-2f, "placed");
  GoTo(m_pB);
  Main()->ScreenEnter(m_pB, pvector2d(-200.0f, 50.0f), tCursor::GetDefaultCamDir(), 1500.0f, tCursor::DEFAULT_FOV);
  EXPECT_TRUE(Main()->GetPendingCameraMove());
  Frame();
  EXPECT_TRUE(Main()->GetCameraMoveInProgress()) << "flies from the next poll";
  EXPECT_FALSE(Main()->GetPendingCameraMove());
  Frame(43);
  EXPECT_FALSE(Main()->GetCameraMoveInProgress());
  EXPECT_NEAR(Main()->GetCameraPosition().X, -200.0f, 1e-2f);
  EXPECT_NEAR(Main()->GetCameraHeight(), 1500.0f, 1e-1f);
}

// ScreenEnter acts on the history's reason for the change. With CHANGESCREEN_PREV it prints a line
// and leaves the camera alone, and with CHANGESCREEN_GOTO it marks a pending move.
TEST_F(ScreenCamera, ScreenEnterIgnoresOtherReasonsAndAProtectedPositionForOnePoll) {
  Main()->ScreenEnterDefaultPos(m_pA);
  ExpectPrinted("Explicit move to default screen position X/Y (0.000000,0.000000) 4000.000000 on screen 'a' \n");
  Frame();
  tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_PREV;
  Main()->ScreenEnter(m_pB);
  ExpectPrinted("IGNORE tCursor::ScreenEnter screen 'b' reason 2\n");
  EXPECT_FALSE(Main()->GetPendingCameraMove());
  tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
  Main()->ScreenEnter(m_pB);
  ExpectPrinted("Move to default screen position X/Y (0.000000,0.000000) 4000.000000 on screen 'b' \n");
  EXPECT_TRUE(Main()->GetPendingCameraMove());
  // No move: the camera is put there, and the position stays for one poll.
  Main()->ScreenEnterNoMove(m_pB, pvector(0.0f, 0.0f, -700.0f), pvector(0.0f, 0.0f, 0.0f), tCursor::DEFAULT_FOV);
  EXPECT_FALSE(Main()->GetPendingCameraMove());
  // The position set by ScreenEnterNoMove wins over this call because no poll has passed since.
  // The same call after one frame takes effect, and sets the plane point at once without waiting
  // for another poll.
  Main()->ScreenEnter(m_pB, pvector2d(300.0f, 0.0f), tCursor::GetDefaultCamDir(), 1000.0f, tCursor::DEFAULT_FOV);
  EXPECT_NE(Main()->GetCameraPosition().X, 300.0f) << "protected";
  Frame();
  Main()->ScreenEnter(m_pB, pvector2d(300.0f, 0.0f), tCursor::GetDefaultCamDir(), 1000.0f, tCursor::DEFAULT_FOV);
  EXPECT_EQ(Main()->GetCameraPosition().X, 300.0f) << "one poll later";
  // The globe menu and the pause menu keep the camera where it is.
  tScreenGlobeMenuTestAccess::SetGlobeMenuOpen(true);
  // Clears the flag first, so that finding it false below shows that MoveCameraToDefault did not
  // set it.
  Main()->SetPendingCameraMove(false);
  Main()->MoveCameraToDefault(m_pB);
  tScreenGlobeMenuTestAccess::SetGlobeMenuOpen(false);
  EXPECT_FALSE(Main()->GetPendingCameraMove());
}

// A non-screen move leaves the plane point and height untouched, so the return has a home to fly
// to. It also does not end by itself: it holds the end pose until BeginNonScreenCameraReturn is
// called.
TEST_F(ScreenCamera, ANonScreenMoveAndItsReturn) {
  Main()->ScreenEnter(m_pA, pvector2d(0.0f, 0.0f), tCursor::GetDefaultCamDir(), 1000.0f, tCursor::DEFAULT_FOV);
  Frame();
  const pvector vHome = CameraPos();
  Main()->BeginNonScreenCameraMove(pvector(500.0f, 500.0f, -300.0f), pvector(500.0f, 500.0f, 0.0f), 0.5f,
                                   tCursor::DEFAULT_FOV);
  // 40 polls are 0.67 s, longer than the 0.5 s move, so the camera has arrived and is being held.
  Frame(40);
  EXPECT_TRUE(Main()->GetCameraMoveInProgress()) << "a non-screen move holds its end pose";
  ExpectNear(CameraPos(), pvector(500.0f, 500.0f, -300.0f), 1e-2f, "held");
  Main()->BeginNonScreenCameraReturn(0.5f);
  // The return follows a move, so this rule must not be reported here; the second return below
  // breaks it on purpose.
  EXPECT_EQ(m_Asserts.CountContaining("Expected BeginNonScreenCameraReturn"), 0);
  Frame(40);
  EXPECT_FALSE(Main()->GetCameraMoveInProgress());
  EXPECT_FALSE(Main()->m_bNonScreenCameraMove);
  Frame();
  ExpectNear(CameraPos(), vHome, 1e-2f, "back at the plane point and height");
  EXPECT_EQ(Main()->GetCameraHeight(), 1000.0f);
  // A return without a move.
  Main()->BeginNonScreenCameraReturn(0.5f);
  ExpectReport("Expected BeginNonScreenCameraReturn to be used after previously calling BeginNonScreenCameraMove");
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_SAFE);
  }
}

// Calling this during a move is reported, but the call still does its work: the camera stands at
// the screen's default pose without any poll in between.
TEST_F(ScreenCamera, MoveCameraToDefaultNowDuringAMoveReportsAndPlacesTheCamera) {
  m_pA->SetMinCameraDist(500.0f);
  m_pA->SetMaxCameraDist(3000.0f);
  m_pA->SetDefCameraDist(1200.0f);
  m_pA->SetDefCameraAngle(30.0f);
  m_pA->SetDefCameraX(40.0f);
  m_pA->SetDefCameraY(-60.0f);
  // The third argument is the field of view and the fourth the duration, so a one-second move is
  // still running when the next call comes.
  Main()->MoveCameraTo(pvector(0.0f, 0.0f, -100.0f), pvector(0.0f, 0.0f, 0.0f), 0.5f, 1.0f);
  Main()->MoveCameraToDefaultNow();
  ExpectReport("MoveCameraToDefaultNow called during camera move - was this intended?");
  pvector vDir;
  tCursor::GetCamDirFromAngle(&vDir, 30.0f);
  ExpectNear(CameraPos(), EyeFor(pvector2d(40.0f, -60.0f), vDir, 1200.0f), 1e-2f, "at once");
  EXPECT_EQ(Main()->GetCameraHeight(), 1200.0f);
}

// The camera belongs to cursor 0. The same calls on another cursor are reported, and each one has
// its own message.
TEST_F(ScreenCamera, OnlyTheMainCursorMovesTheCamera) {
  Cursor(1)->MoveCameraTo(pvector(0.0f, 0.0f, -100.0f), pvector(0.0f, 0.0f, 0.0f), 0.5f, 1.0f);
  ExpectReport("Unexpected call to MoveCameraTo");
  Cursor(1)->UpdateCamera(pvector(0.0f, 0.0f, -100.0f), pvector(0.0f, 0.0f, 0.0f), 0.5f);
  ExpectReport("Unexpected call to UpdateCamera");
  Cursor(1)->ControlHighlightChange(nullptr, HIGHLIGHTCHANGE_CURSOR);
  ExpectReport("Highlight change event for non-main cursor");
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_ERROR);
  }
}

// The plane limits come from the screen's rectangle and the height limits from its camera
// distances. Setting them also clamps the present state at once: (5000, -5000) becomes (1000,
// -600) and height 9000 becomes 2000.
TEST_F(ScreenCamera, CameraBoundsComeFromTheScreenAndClampUpperThenLower) {
  m_pA->SetMinCameraDist(600.0f);
  m_pA->SetMaxCameraDist(2000.0f);
  Main()->SetCameraPosition(pvector2d(5000.0f, -5000.0f));
  Main()->SetCameraHeightOnly(9000.0f);
  Main()->SetCameraBoundsFromScreen(m_pA);
  EXPECT_EQ(Main()->m_vBoundMin.Z, 600.0f);
  EXPECT_EQ(Main()->m_vBoundMax.X, 1000.0f);
  EXPECT_EQ(Main()->GetCameraPosition().X, 1000.0f);
  EXPECT_EQ(Main()->GetCameraPosition().Y, -600.0f);
  EXPECT_EQ(Main()->GetCameraHeight(), 2000.0f);
  // Reversed and not-a-number settings.
  m_pA->SetMinCameraDist(3000.0f);
  // A distance that is not a number leaves the earlier limit of 2000 in place, so the lower limit
  // of 3000 now lies above the upper one. Height 2000 passes the upper clamp and is then raised to
  // 3000 by the lower.
  m_pA->SetMaxCameraDist(std::nanf(""));
  Main()->SetCameraBoundsFromScreen(m_pA);
  EXPECT_EQ(Main()->m_vBoundMin.Z, 3000.0f);
  EXPECT_EQ(Main()->m_vBoundMax.Z, 2000.0f) << "kept";
  EXPECT_EQ(Main()->GetCameraHeight(), 3000.0f) << "upper bound, then lower";
  Main()->SetCameraBoundsFromScreen(nullptr);
  ExpectReport("Failed to get cursor bounding info");
}

// --- Events ---

class ScreenCameraEvents : public ScreenCamera {
 protected:
  // Registers the highlight handlers, then enters the first screen and polls once. That uses up
  // the immediate first placement, so each test starts with a resting camera over the plane's
  // origin at height 1000.
  void SetUp() override {
    ScreenCamera::SetUp();
    tCursor::InitMenuLibEvents();
    Main()->ScreenEnter(m_pA, pvector2d(0.0f, 0.0f), tCursor::GetDefaultCamDir(), 1000.0f, tCursor::DEFAULT_FOV);
    Frame();
  }
};

TEST_F(ScreenCameraEvents, TheHandlersAreTheGlobalHandlersOfEvents11And12) {
  tMLScreenEventFunc* pHighlight = tMLScreenEventFunc::Find("//func/Cursor_HightlightChange");
  tMLScreenEventFunc* pOld = tMLScreenEventFunc::Find("//func/Cursor_OldHighlight");
  ASSERT_NE(pHighlight, nullptr);
  ASSERT_NE(pOld, nullptr);
  EXPECT_EQ(tMLScreen::GetGlobalEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE), pHighlight);
  EXPECT_EQ(tMLScreen::GetGlobalEvent(tMenuLib::EVENT_OLDHIGHLIGHT), pOld);
  // Find hands out a counted reference, so each handler found has to be given back.
  pHighlight->DecRef();
  pOld->DecRef();
}

// The plane point aimed for is where a line through the control along the camera direction meets
// the plane. The control is at Z -50, so the line runs for t = 50 / d.Z and Y shifts by t * d.Y.
TEST_F(ScreenCameraEvents, AHighlighted3DControlDrawsThePlanePointTowardsIt) {
  tMLBaseControl* p3D = MakeControl3("ball", m_pA->GetRoot(), 200.0f, 100.0f, -50.0f);
  tMLBaseControl* p2D = MakeControl("label", m_pA->GetRoot(), tMLBaseControl::TEXT);
  // Reasons 0, 1 and 8 and a 2D control move nothing.
  struct tRow {
    tMLBaseControl* m_pCtrl;
    int32_t m_Reason;
  };
  for (const tRow& r : {tRow{p3D, 0}, tRow{p3D, 1}, tRow{p3D, 8}, tRow{p2D, 7}, tRow{nullptr, 7}}) {
    m_pA->CallEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE, r.m_Reason, r.m_pCtrl, nullptr);
    EXPECT_FALSE(Main()->m_bMovingCamToCursor) << r.m_Reason;
  }
  // Set beforehand so that the check below can see the event clear it.
  Main()->m_bCheckMouse = true;
  m_pA->CallEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE, HIGHLIGHTCHANGE_CURSOR, p3D, nullptr);
  EXPECT_TRUE(Main()->m_bMovingCamToCursor);
  EXPECT_FALSE(Main()->m_bCheckMouse) << "the pointer counts as not in use";
  const pvector& d = tCursor::GetDefaultCamDir();
  const float t = 50.0f / d.Z;
  EXPECT_NEAR(Main()->m_vPlanePosEnd.X, 200.0f, 1e-3f);
  EXPECT_NEAR(Main()->m_vPlanePosEnd.Y, 100.0f + t * d.Y, 1e-3f);
  // 29 of the 30 polls that make up 0.5 s, so the motion is still under way; two more take it past
  // the end.
  Frame(29);
  EXPECT_TRUE(Main()->m_bMovingCamToCursor);
  Frame(2);
  EXPECT_FALSE(Main()->m_bMovingCamToCursor) << "done after 0.5 s";
  EXPECT_NEAR(Main()->GetCameraPosition().Y, 100.0f + t * d.Y, 1e-3f);
  // A camera direction parallel to the plane finds no point.
  Main()->m_vCamDir = pvector(1.0f, 0.0f, 0.0005f);
  const pvector2d vBefore = Main()->GetCameraPosition();
  m_pA->CallEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE, HIGHLIGHTCHANGE_CURSOR, p3D, nullptr);
  EXPECT_FALSE(Main()->m_bMovingCamToCursor);
  EXPECT_EQ(Main()->GetCameraPosition().X, vBefore.X);
}

// In this case X comes from the screen's default camera X, 25, and not from the control at 10. Y
// is the control's screen Y plus 100 less m_T: with angle 0 that is 50, the middle of a control
// 100 high, and with 20 degrees it is 50.855.
TEST_F(ScreenCameraEvents, OnTheMainMenuOfPlatform16AControlIsCentredInView) {
  tMLScreen* pMenu = MakeScreen("mainmenu", -1000, -600, 2000, 1600);
  GoTo(pMenu);
  Frame();
  tMLBaseControl* p3D = MakeControl3("item", pMenu->GetRoot(), 10.0f, 0.0f, 0.0f);
  p3D->SetRelativeY(40);
  p3D->SetCurrentHeight(100);
  tMenuLib::GetGlobalDS()->SetInteger(static_cast<int32_t>(tMLGlobalDS::ID_PLATFORM), 16);
  pMenu->SetMinCameraDist(500.0f);
  pMenu->SetDefCameraDist(1000.0f);
  pMenu->SetDefCameraX(25.0f);
  Main()->m_vCamDir = pvector(0.0f, 0.0f, 1.0f);  // straight at the plane: the target is the plane point
  struct tRow {
    float m_Angle;
    float m_T;
  };
  for (const tRow& r : {tRow{20.0f, 49.145f}, tRow{0.0f, 50.0f}}) {
    pMenu->SetDefCameraAngle(r.m_Angle);
    pMenu->CallEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE, HIGHLIGHTCHANGE_CURSOR, p3D, nullptr);
    ASSERT_TRUE(Main()->m_bMovingCamToCursor) << r.m_Angle;
    EXPECT_NEAR(Main()->m_vPlanePosEnd.X, 25.0f, 1e-3f);
    EXPECT_NEAR(Main()->m_vPlanePosEnd.Y, p3D->GetScreenY() + (100.0f - r.m_T), 0.01f) << r.m_Angle;
    // 31 polls carry the motion past its half second, so the finite checks look at the end state
    // and the next row starts with no motion running.
    Frame(31);
    EXPECT_TRUE(std::isfinite(Main()->GetCameraPosition().Y) && std::isfinite(Main()->GetCameraHeight()));
    EXPECT_TRUE(std::isfinite(CameraPos().X) && std::isfinite(CameraPos().Y) && std::isfinite(CameraPos().Z));
  }
  // The global data store is not owned by this test, so the platform value is put back for
  // whatever runs next.
  tMenuLib::GetGlobalDS()->SetInteger(static_cast<int32_t>(tMLGlobalDS::ID_PLATFORM), 0);
}

// --- Memory and outside input ---

TEST_F(ScreenCamera, FourCursorsPolledWithASteadyPointerClaimNothing) {
  tCursor::SetMultiUserInput(true);
  for (int32_t i = 0; i < 4; ++i) {
    Remote(i).m_bConnected = true;
    Remote(i).m_bPointerOn = true;
    Remote(i).m_PointerX = -0.5f + 0.25f * static_cast<float>(i);
  }
  Main()->ScreenEnterDefaultPos(m_pA);
  Frame(3);
  const int64_t Before = HeapClaimsSoFar();
  Frame(100);
  EXPECT_EQ(HeapClaimsSoFar(), Before);
}

// Random screens, input and camera moves: everything stays finite and
// within its bounds.
void RandomRun(CursorFixture& rFixture, tCursor* pMain, const std::vector<tMLScreen*>& Screens, uint32_t Seed) {
  std::mt19937 Random(Seed);
  auto Uniform = [&Random](float Low, float High) { return std::uniform_real_distribution<float>(Low, High)(Random); };
  // True once in OneIn calls on average; Chance(300) gives about 33 screen changes in 10000
  // frames.
  auto Chance = [&Random](int32_t OneIn) { return std::uniform_int_distribution<int32_t>(0, OneIn - 1)(Random) == 0; };
  // One draw in ten gives not-a-number and one in ten gives zero, so each camera setting is also
  // tried with values that could spread through a division or a clamp.
  auto Setting = [&](float Low, float High) {
    switch (std::uniform_int_distribution<int32_t>(0, 9)(Random)) {
      case 0:
        return std::nanf("");
      case 1:
        return 0.0f;
      default:
        return Uniform(Low, High);
    }
  };
  tCursor::SetMultiUserInput(true);
  for (int32_t i = 0; i < 4; ++i) rFixture.Remote(i).m_bConnected = true;
  for (int32_t Frame = 0; Frame < 10000; ++Frame) {
    bool bPlaced = false;  // the plane point set directly this frame
    if (Chance(300)) {
      bPlaced = true;
      tMLScreen* pScreen = Screens[std::uniform_int_distribution<size_t>(0, Screens.size() - 1)(Random)];
      pScreen->SetMinCameraDist(Setting(100.0f, 3000.0f));
      pScreen->SetMaxCameraDist(Setting(100.0f, 5000.0f));  // may be below the minimum
      pScreen->SetDefCameraDist(Setting(100.0f, 5000.0f));
      pScreen->SetDefCameraAngle(Chance(3) ? 0.0f : Setting(-80.0f, 80.0f));
      pScreen->SetDefCameraX(Setting(-2000.0f, 2000.0f));
      pScreen->SetDefCameraY(Setting(-2000.0f, 2000.0f));
      pScreen->SetLockCamera(Chance(4));
      pScreen->SetScreenSpace(Chance(5) ? 500.0f : 0.0f);
      // The screen becomes current before the cursor enters it, so both agree on the screen whose
      // plane and settings apply.
      tMLHistory::GoTo(pScreen, 0, nullptr, true);
      if (Chance(2))
        pMain->ScreenEnter(pScreen);
      else
        pMain->ScreenEnterDefaultPos(pScreen);
    }
    if (Chance(500))
      pMain->BeginNonScreenCameraMove(pvector(Uniform(-3000, 3000), Uniform(-3000, 3000), Uniform(-3000, -10)),
                                      pvector(Uniform(-100, 100), Uniform(-100, 100), 0.0f), Uniform(0.0f, 2.0f),
                                      tCursor::DEFAULT_FOV);
    // Asked for only while a non-screen move is active, since a return without one is a reported
    // misuse.
    if (Chance(400) && pMain->m_bNonScreenCameraMove) pMain->BeginNonScreenCameraReturn(Uniform(0.0f, 1.0f));
    if (Chance(600)) {
      bPlaced = true;
      // May fall in the middle of a move, which is reported; the caller has the reports ignored
      // for this reason among others.
      pMain->MoveCameraToDefaultNow();
    }
    const bool bVelocity = Chance(50);
    if (bVelocity) pMain->m_vPlaneVel = pvector2d(Uniform(-5000, 5000), Uniform(-5000, 5000));
    // A copy from before the poll, used below to tell whether the frame moved the point at all.
    const pvector2d vBefore = pMain->GetCameraPosition();
    for (int32_t i = 0; i < 4; ++i) {
      RemoteState& r = rFixture.Remote(i);
      // A new button mask comes about every 20 frames and stays held in between, so zooms and
      // other held actions run for a while. The pointer, by contrast, jumps every frame and may
      // lie outside -1 to 1.
      if (Chance(20)) r.m_Hold = std::uniform_int_distribution<uint32_t>(0, 0xFFFF)(Random);
      r.m_bPointerOn = !Chance(10);
      r.m_PointerX = Uniform(-1.2f, 1.2f);
      r.m_PointerY = Uniform(-1.2f, 1.2f);
      r.m_AccX = Uniform(-3.0f, 3.0f);
      r.m_AccY = Uniform(-3.0f, 3.0f);
      r.m_AccZ = Uniform(-3.0f, 3.0f);
    }
    rFixture.Frame();
    const pvector2d& vPlane = pMain->GetCameraPosition();
    const pvector& vMin = pMain->m_vBoundMin;
    const pvector& vMax = pMain->m_vBoundMax;
    const qfcamera* pCam = tMenuLib::Get()->GetCamera();
    const bool bFinite = std::isfinite(vPlane.X) && std::isfinite(vPlane.Y) && std::isfinite(pMain->GetCameraHeight()) &&
                         std::isfinite(pCam->Location.X) && std::isfinite(pCam->Location.Y) &&
                         std::isfinite(pCam->Location.Z) && std::isfinite(pCam->Target.X) &&
                         std::isfinite(pCam->GetFovf());
    ASSERT_TRUE(bFinite) << "seed " << Seed << " frame " << Frame;
    for (tCursor* p : rFixture.m_apCursors) {
      float X = 0.0f, Y = 0.0f;
      p->GetPosition(X, Y);
      ASSERT_TRUE(std::isfinite(X) && std::isfinite(Y)) << "seed " << Seed << " frame " << Frame;
    }
    // A plane velocity moves the point only within the bounds (reversed
    // bounds end at the lower one).
    tMLScreen* pCurrent = tMLHistory::GetCurrentScreen();
    // The bounds are checked only where the velocity alone can have moved the point: nothing
    // placed it directly, no move is running, the screen is not locked, and X did change. A point
    // that was placed may lie outside the bounds.
    if (bVelocity && !bPlaced && !pMain->GetCameraMoveInProgress() && !pMain->m_bNonScreenCameraMove && pCurrent &&
        !pCurrent->GetLockCamera() && vPlane.X != vBefore.X) {
      // The limits may be reversed by random settings or small screens, so the smaller and the
      // larger are picked here instead of trusting their names.
      ASSERT_GE(vPlane.X, std::min(vMin.X, vMax.X) - 1e-3f) << "seed " << Seed << " frame " << Frame;
      ASSERT_LE(vPlane.X, std::max(vMin.X, vMax.X) + 1e-3f) << "seed " << Seed << " frame " << Frame;
    }
  }
}

TEST_F(ScreenCamera, ARandomisedRunStaysFiniteAndWithinItsBounds) {
  // The extra screens add extreme shapes: one is a single unit in size, and one is 100 wide and
  // 4000 high. Two of them also get tilted planes, one close to edge-on at -80 degrees.
  std::vector<tMLScreen*> Screens = {m_pA, m_pB, MakeScreen("jigsaw", -500, -500, 1000, 1000),
                                     MakeScreen("episode", 0, 0, 1, 1), MakeScreen("mainmenu", -2000, 0, 100, 4000)};
  SetPlane(Screens[2], CursorTest_PlaneMatrix(45.0f, 0.0f, 100.0f, 0.0f));
  SetPlane(Screens[3], CursorTest_PlaneMatrix(-80.0f, 10.0f, 0.0f, 500.0f));
  // Random settings and calls break rules that are reported by design; without this those reports
  // would count against the run.
  m_Asserts.SetIgnoreSites(true);
  for (const uint32_t Seed : {1u, 2u, 3u}) RandomRun(*this, Main(), Screens, Seed);
}

// The main cursor's pointer model stands where the pointer is: the model
// draws with its first stack matrix, so the node the cursor moves must keep
// its world matrix there (a node matrix of its own leaves the model at the
// world's origin whatever the pointer does).
TEST_F(ScreenCamera, ThePointerModelIsDrawnAtTheCursorsWorldPosition) {
  TestModel Model(
      "model cursor\n  grid 1 material=cursor_mat size=1,1 cells=1,1 streams=pos\n"
      "  lod 1 distance=1000 meshes=1\n",
      "cursor", "//Cursor");
  ASSERT_NE(Model.Get(), nullptr);
  // Looks the model up by name, so the test model has to exist before this call.
  Main()->InitCursorModel();
  m_Asserts.Clear();  // the fixture's disc has no cursor lights
  tQFWorldNode_List* pNode = Main()->m_pCursorWorldNode;
  ASSERT_NE(pNode, nullptr);
  EXPECT_EQ(pNode->GetQFWorldProcessAPI(), Model.Get());
  Remote(0).m_bConnected = true;
  Remote(0).m_bPointerOn = true;
  const std::pair<float, float> Pointers[] = {{-0.5f, -0.4f}, {0.6f, 0.3f}, {0.0f, 0.7f}};
  // Starts at 0, and neighbouring pointer positions differ in X, so each step must give a new
  // cursor X. This keeps the matrix checks from passing on a cursor that never moves.
  float LastX = 0.0f;
  for (const auto& [X, Y] : Pointers) {
    Remote(0).m_PointerX = X;
    Remote(0).m_PointerY = Y;
    Frame(ORBIAN_RELEASE_BUILD ? 120 : 1);  // the release build eases towards the pointer
    const qfvector vPos = Main()->Get3DCursorPos();
    EXPECT_NE(vPos.X, LastX) << "the pointer moved the cursor";
    LastX = vPos.X;
    pNode->GetWorldMatrix();  // as the world pass does before it draws the model
    const msmatrix& rDrawn = Model->GetMatrixStack()[0];
    EXPECT_FLOAT_EQ(rDrawn.mat.X, vPos.X) << X << "," << Y;
    EXPECT_FLOAT_EQ(rDrawn.mat.Y, vPos.Y) << X << "," << Y;
    EXPECT_FLOAT_EQ(rDrawn.mat.Z, vPos.Z) << X << "," << Y;
    EXPECT_FLOAT_EQ(rDrawn.mat.m11, -1.0f) << "the model keeps the cursor's scale";
  }
  tLightsManager::DestroyLightsManager();
  // The node leaves the library and lets go of the model before the model's reference is dropped,
  // and the cursor's pointer is cleared after the release so that it does not keep a node that may
  // be gone.
  m_pLib->RemoveNode(pNode);
  pNode->SetQFWorldProcessAPI(nullptr, false);
  Model->DecRef();  // the reference the cursor's lookup took
  pNode->Release();
  Main()->m_pCursorWorldNode = nullptr;
}

#if ORBIAN_RELEASE_BUILD
// --- The release build's additions ---

TEST_F(ScreenCamera, TheReleaseCursorEasesTowardsTheHighlightedControlsCentre) {
  tQFWorldNode_List* pNode = MakeNode("//CursorTestModelNode", 0.0f, 0.0f, 0.0f);
  Main()->m_pCursorWorldNode = pNode;
  tMLBaseControl* pButton = MakeControl("button", m_pA->GetRoot(), tMLBaseControl::BUTTON);
  pButton->SetRelativeX(100);
  pButton->SetRelativeY(40);
  pButton->SetCurrentWidth(60);
  pButton->SetCurrentHeight(20);
  m_pA->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pButton, -1, true);
  const float TargetX = static_cast<float>(pButton->GetScreenX()) + 30.0f;
  Frame();
  const float First = Main()->Get3DCursorPos().X;
  EXPECT_NE(First, TargetX) << "eases, does not jump";
  Frame(600);
  EXPECT_NEAR(Main()->Get3DCursorPos().X, TargetX, 1.0f);
  // The node was only lent to the cursor, and TearDown releases it, so the pointer is cleared
  // first.
  Main()->m_pCursorWorldNode = nullptr;
}

// With all cursors shown and two players connected, the camera target ignores changes to the plane
// point, though the new point is still stored. That is why the target jumps to X 250 once the
// freeze ends.
TEST_F(ScreenCamera, SharingPlayersFreezeThePlanePointAndAddTheirZoom) {
  tMLScreen* pJigsaw = MakeScreen("jigsaw", -1000, -600, 2000, 1600);
  GoTo(pJigsaw);
  tCursor::SetMultiUserInput(true);
  Main()->SetRenderAllCursors(true);
  Remote(0).m_bConnected = true;
  Remote(1).m_bConnected = true;
  Remote(0).m_bPointerOn = Remote(1).m_bPointerOn = true;
  Frame();
  const pvector vFrozen(Camera()->Target);
  Main()->SetCameraPosition(pvector2d(250.0f, 100.0f));
  Frame();
  EXPECT_EQ(Camera()->Target.X, vFrozen.X) << "frozen while shared";
  // Both zoom in: the sum is clamped to 1.
  Main()->SetCameraHeightOnly(1000.0f);
  Remote(0).m_Hold = KPAD_BUTTON_MINUS;
  Remote(1).m_Hold = KPAD_BUTTON_MINUS;
  Frame();
  // The same 16.8 as one player gets from height 1000, so the second player's button adds nothing
  // on top.
  EXPECT_NEAR(Main()->GetCameraHeight(), 1016.8f, 1e-3f);
  // A finished move ends the freeze.
  Main()->MoveCameraCompleteCommon();
  // The buttons are let go first, so the next frame shows the end of the freeze without another
  // zoom step.
  Remote(0).m_Hold = Remote(1).m_Hold = 0;
  Frame();
  EXPECT_NEAR(Camera()->Target.X, 250.0f, 1e-2f);
  // The bounds are shared by the four cursors.
  Main()->SetCameraBounds(pvector(-10.0f, -20.0f, 300.0f), pvector(10.0f, 20.0f, 900.0f));
  EXPECT_EQ(Cursor(3)->m_vBoundMax.Z, 900.0f);
  // Puts back the test screens' edges and the 800 to 4000 height range, since bounds shared by the
  // cursors reach further than this one.
  Main()->SetCameraBounds(pvector(-1000.0f, -600.0f, 800.0f), pvector(1000.0f, 1000.0f, 4000.0f));
}
#endif

}  // namespace
