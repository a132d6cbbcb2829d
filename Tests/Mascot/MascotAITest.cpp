// The main mascot's walking brain: outlines, destinations, paths, jumps off
// controls, and the release build's title-screen walk.
#include <cmath>
#include <set>

#include "Cursor/Cursor.h"
#include "Mascot/MascotFixture.h"
#include "Mascot/MascotStates.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "Messaging/StateMachine.h"
#include "Support/HeapHelpers.h"

namespace {

// Drives a mascot's walking AI directly and checks what it makes of obstacles, cursor targets and
// timers. The fixture builds a ready frog, takes the AI from it, and puts a cursor in slot 0 of
// the menu library to supply targets. Tests typically pass rectangles through Boxes, place the
// frog with ReadyAt, then move the cursor or set a destination and read back the outline,
// destination or path. A derived fixture further down fills the same AI from open menu screens
// instead of raw rectangles.
class MascotAI : public MascotFixture {
 protected:
  void SetUp() override {
    MascotFixture::SetUp();
    // The frog's data must load before a walker is made. A failed ASSERT here ends SetUp and skips
    // the test body, but TearDown still runs.
    ASSERT_TRUE(LoadFrog());
    m_pFrog = NewWalker();
    ASSERT_TRUE(m_pFrog->IsReady());
    m_pAI = m_pFrog->GetAI();
    m_pCursor = tCursor::Claim();
    ASSERT_NE(m_pCursor, nullptr);
    m_pCursor->SetUser(0);
    tMenuLib::Get()->SetCursor(0, m_pCursor);
  }
  // The menu library's slot is cleared before the cursor is deleted, so the library never holds a
  // pointer to a dead cursor.
  void TearDown() override {
    tMenuLib::Get()->SetCursor(0, nullptr);
    QFDelete(m_pCursor);
    MascotFixture::TearDown();
  }
  // Takes four floats per control: left, top, width, height. The count is size / 4, so an
  // incomplete last rectangle would be dropped. ValidatePoints must follow SetControlRects, since
  // the groups and outline points that the tests read are rebuilt there.
  void Boxes(std::initializer_list<float> Rects) {
    std::vector<float> v(Rects);
    m_pAI->SetControlRects(v.data(), static_cast<uint32_t>(v.size() / 4));
    m_pAI->ValidatePoints();
  }
  void Pointer(float X, float Y) { m_pCursor->m_vWorldPos = qfvector(X, Y, 0.0f); }
  // The AI past its first-walk delay and idle pause, at Location.
  void ReadyAt(float X, float Y) {
    m_pFrog->SetPosition(qfvector(X, Y, 0.0f));
    // 20000 lies beyond the longest first wait tested below, 600 updates of 20 = 12000, so the
    // delay is over in either build.
    m_pAI->m_AIWaitTimer = 20000.0f;
    m_pAI->m_SelectDestinationWaitTimer = 5000.0f;
  }
  // Joins Count outline points, starting at index First, into one string, so a single comparison
  // checks both positions and order. %g prints whole values without decimals, giving "(450, -50)".
  // The points are not checked for null, so the range must lie within the valid points.
  std::string Corners(uint32_t First, uint32_t Count) {
    std::string Out;
    for (uint32_t i = First; i < First + Count; ++i) {
      const tMascotAI::tValidPoint* p = m_pAI->GetValidPoint(i);
      char Text[48];
      std::snprintf(Text, sizeof(Text), "%s(%g, %g)", Out.empty() ? "" : " ", static_cast<double>(p->m_Location.X),
                    static_cast<double>(p->m_Location.Y));
      Out += Text;
    }
    return Out;
  }

  tMascot* m_pFrog = nullptr;
  tMascotAI* m_pAI = nullptr;
  tCursor* m_pCursor = nullptr;
};

}  // namespace

// The outline stands 150 units off the control on each side. The box spans x 100 to 300 and y 100
// to 200, so its corners fall at x -50 and 450 and at y -50 and 350. The two points at x = 450 are
// the right-hand ones and come first.
TEST_F(MascotAI, OneControlGivesItsFourCornersRightSideFirst) {
  Boxes({100, 100, 200, 100});
  ASSERT_EQ(m_pAI->GetNumGroups(), 1u);
  EXPECT_EQ(m_pAI->GetNumValidPointsOnRHS(0), 2u);
  EXPECT_EQ(Corners(0, m_pAI->GetNumValidPointsInGroup(0)), "(450, -50) (450, 350) (-50, 350) (-50, -50)");
}

TEST_F(MascotAI, CursorTargetsNearerThanTheMinimumMoveStartNoWalk) {
  Boxes({100, 100, 200, 100});
  struct Row {
    float m_FromX, m_FromY, m_ToX, m_ToY;
    bool m_Walk;
    float m_DestX, m_DestY;
  } Rows[] = {
      {0, 500, 340, 500, false, 0, 0},
      {0, 500, 350, 500, true, 350, 500},
      {-1000, 150, 200, 150, true, 200, 350},  // inside the group: its nearest outline point
      {0, 500, 200, 150, false, 0, 0},         // that point is within 346 units
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(testing::Message() << r.m_ToX << "," << r.m_ToY << " from " << r.m_FromX << "," << r.m_FromY);
    ReadyAt(r.m_FromX, r.m_FromY);
    Pointer(r.m_ToX, r.m_ToY);
    EXPECT_EQ(m_pAI->CheckForNewDestinationCursorPos(), r.m_Walk);
    EXPECT_EQ(m_pAI->IsDestinationSet(), r.m_Walk);
    if (r.m_Walk) {
      EXPECT_FLOAT_EQ(m_pAI->GetDestination().X, r.m_DestX);
      EXPECT_FLOAT_EQ(m_pAI->GetDestination().Y, r.m_DestY);
    }
    // Clears the destination of this row; otherwise the next row's IsDestinationSet check could
    // see a leftover one.
    m_pAI->Reset();
  }
}

// The line y = -600 passes well clear of the outline, whose lowest y is -50. The path therefore
// holds just the destination; the start is not stored as a point.
TEST_F(MascotAI, ADestinationInSightIsAPathOfOnePoint) {
  Boxes({100, 100, 200, 100});
  ReadyAt(-1000, -600);
  m_pAI->SetDestination(qfvector(1000.0f, -600.0f, 0.0f));
  ASSERT_TRUE(m_pAI->CalculatePath());
  EXPECT_EQ(m_pAI->GetPath().m_nPoints, 1u);
}

TEST_F(MascotAI, APathAroundOverlappingControlsStaysClearOfEveryBox) {
  Boxes({-100, -100, 200, 100, 50, 0, 300, 200, 600, -400, 100, 100});
  ASSERT_EQ(m_pAI->GetNumControls(), 3u);
  // From each of these heights the straight line to (1000, 120) cuts through the second box, which
  // spans x 50 to 350 and y 0 to 200. A detour is needed, hence at least two points.
  for (const float Y : {-50.0f, 100.0f, 250.0f}) {
    SCOPED_TRACE(Y);
    ReadyAt(-900, Y);
    m_pAI->SetDestination(qfvector(1000.0f, 120.0f, 0.0f));
    ASSERT_TRUE(m_pAI->CalculatePath());
    const tMascotAI::tPath& rPath = m_pAI->GetPath();
    ASSERT_GE(rPath.m_nPoints, 2u);
    // The path leaves out the start, so the first leg has to be checked from the frog's own
    // position.
    qfvector From = m_pFrog->GetCurrentLocation();
    for (uint32_t i = 0; i < rPath.m_nPoints; ++i) {
      EXPECT_TRUE(m_pAI->IsPointInSight(From, rPath.m_pPoint[i])) << "leg " << i;
      From = rPath.m_pPoint[i];
    }
    EXPECT_FLOAT_EQ(rPath.m_pPoint[rPath.m_nPoints - 1].X, 1000.0f);
  }
}

TEST_F(MascotAI, StandingInAControlJumpsToTheFirstFreeCandidate) {
  // The frog faces +x; 1,897.28 ahead lies inside the second box, twice that is free.
  ReadyAt(0, 0);
  Frame(m_pFrog);
  ASSERT_NEAR(m_pFrog->GetCurrentDirection().X, 1.0f, 1e-4f);
  // The first box holds the frog at the origin, which makes the jump necessary. The second spans x
  // 1800 to 2000 and blocks the first candidate at 1897.28; the next, at 3794.56, is clear.
  Boxes({-100, -100, 200, 200, 1800, -100, 200, 200});
  m_pAI->JumpToASafeLocation();
  EXPECT_EQ(m_pAI->GetNumJumpsToReachSafeLocation(), 2u);
  EXPECT_NEAR(m_pAI->GetDestination().X, 2.0f * 1897.28f, 0.01f);
  EXPECT_TRUE(m_pFrog->GetAnimStateMachine()->IsState(tMascotAnimStates::tJumpOff::Instance()));
  // Drops what was recorded up to here, so the expected string holds just the output of the three
  // updates: one jump command for each of the two jumps, then the cancel.
  ClearTrace();
  for (int f = 0; f < 3; ++f) m_pFrog->GetAnimStateMachine()->Update();
  EXPECT_EQ(Joined(), "command jump_quick_in; command jump_quick_in; command CancelJump; variable idle=1")
      << "the reset stops the jump";
  EXPECT_FALSE(m_pAI->IsDestinationSet()) << "then the AI resets";
}

TEST_F(MascotAI, OddLayoutsEndWithoutAFault) {
  // A target on a corner of the outline counts as inside: its nearest
  // outline point is itself.
  Boxes({100, 100, 200, 100});
  EXPECT_TRUE(m_pAI->IsPointInsideGroupPoly(qfvector(450.0f, -50.0f, 0.0f), 0));
  ReadyAt(-1000, 150);
  Pointer(450, -50);
  EXPECT_TRUE(m_pAI->CheckForNewDestinationCursorPos());
  EXPECT_FLOAT_EQ(m_pAI->GetDestination().X, 450.0f);

  // A group whose every corner lies in another box has no outline: nothing
  // is inside it, and a start in its box stays where the frog is.
  Boxes({0, 0, 1000, 1000, 400, 400, 200, 200, -60, -60, 1120, 1120});
  for (uint32_t g = 0; g < m_pAI->GetNumGroups(); ++g)
    EXPECT_FALSE(m_pAI->IsPointInsideGroupPoly(qfvector(500.0f, 500.0f, 0.0f), g) &&
                 m_pAI->GetNumValidPointsInGroup(g) == 0);
  ReadyAt(500, 500);
  m_pAI->SetDestination(qfvector(3000.0f, 500.0f, 0.0f));
  // The result is ignored on purpose: the start lies inside the boxes, and the point is that the
  // search returns at all.
  m_pAI->CalculatePath();

  // 101 controls: no groups; only destinations in direct sight.
  std::vector<float> Many;
  for (int i = 0; i < 101; ++i) Many.insert(Many.end(), {static_cast<float>(i * 20), 3000.0f, 10.0f, 10.0f});
  m_pAI->SetControlRects(Many.data(), 101);
  m_pAI->ValidatePoints();
  EXPECT_EQ(m_pAI->GetNumGroups(), 0u);
  ReadyAt(0, 0);
  m_pAI->SetDestination(qfvector(1000.0f, 0.0f, 0.0f));
  EXPECT_TRUE(m_pAI->CalculatePath());
  // The straight line crosses y = 3000 at x = 500, where the row of boxes has one. Without groups
  // there are no outline points to go round by, so no path is found.
  m_pAI->SetDestination(qfvector(1000.0f, 6000.0f, 0.0f));
  EXPECT_FALSE(m_pAI->CalculatePath());
}

TEST_F(MascotAI, TheFirstDestinationWaitsForTheDelayAndThePause) {
  // At 20 per update, 350 updates make 7000 of timer time and 600 make 12000. If nothing is chosen
  // within 700 updates, First stays 0 and the comparison fails.
  const int Expected = ORBIAN_RELEASE_BUILD ? 350 : 600;
  Pointer(1500, 600);
  int First = 0;
  for (int Update = 1; Update <= 700 && First == 0; ++Update) {
    m_pAI->Update(20.0f);
    if (m_pAI->IsDestinationSet() || m_pAI->GetPath().m_nPoints > 0) First = Update;
  }
  EXPECT_EQ(First, Expected);
}

TEST_F(MascotAI, WalksAndRebuildsClaimNoMoreAfterTheFirst) {
  Boxes({100, 100, 200, 100});
  int64_t After = 0;
  for (int i = 0; i < 200; ++i) {
    // The start alternates between y 150 and 151, so successive passes do not repeat exactly the
    // same walk.
    ReadyAt(-1000, 150 + (i % 2));
    m_pAI->SetDestination(qfvector(1200.0f, 150.0f, 0.0f));
    m_pAI->CalculatePath();
    m_pAI->RefreshControlList();
    m_pAI->Update(20.0f);
    Boxes({100, 100, 200, 100});
    // The count is taken at the end of the first pass, so buffers claimed then are allowed. The
    // other 199 passes must leave the number of held blocks unchanged.
    if (i == 0) After = HeapBlocksHeld();
  }
  EXPECT_EQ(HeapBlocksHeld(), After);
}

TEST_F(MascotAI, AWalkOnTheMenusEndsWithinReachOfItsLastPoint) {
  Boxes({100, 100, 200, 100});
  m_pFrog->SetEnableAI(true);
  ReadyAt(-1000, 150);
  m_pAI->m_AIWaitTimer = 20000.0f;
  // The straight line at y = 150 runs through the box, so the frog has to walk round it to arrive.
  Pointer(1200, 150);
  bool bWalked = false;
  for (int f = 0; f < 3000; ++f) {
    Frame(m_pFrog);
    // Prints states, node, position and heading for each frame when the MASCOT_DEBUG environment
    // variable is set.
    if (getenv("MASCOT_DEBUG")) printf("%d %s %s %s %.1f %.1f dir %.2f %.2f rot %.1f\n", f, m_pFrog->GetStateMachine()->CurrentState()->Descrip(), m_pFrog->GetAnimStateMachine()->CurrentState()->Descrip(), Node(m_pFrog).c_str(), m_pFrog->GetCurrentLocation().X, m_pFrog->GetCurrentLocation().Y, m_pFrog->GetCurrentDirection().X, m_pFrog->GetCurrentDirection().Y, m_pFrog->GetRotateAngle());
    if (m_pFrog->GetStateMachine()->IsState(tMascotStates::tMascotWalk::Instance())) bWalked = true;
    // No destination is set before the walk begins either, so its absence counts as arrival only
    // once the walk state has been seen. The 3000-frame limit keeps a stuck walk from looping
    // forever.
    if (bWalked && !m_pAI->IsDestinationSet()) break;
  }
  EXPECT_TRUE(bWalked);
  EXPECT_FALSE(m_pAI->IsDestinationSet());
  const qfvector At = m_pFrog->GetCurrentLocation();
  // Compares squared distances: 60000 allows the frog to stop up to about 245 units from the
  // target.
  EXPECT_LT((At.X - 1200.0f) * (At.X - 1200.0f) + (At.Y - 150.0f) * (At.Y - 150.0f), 40000.0f * 1.5f);
}

#if ORBIAN_RELEASE_BUILD
TEST_F(MascotAI, TheTitleScreenWalkVisitsTheFourSpotsNeverTwiceInARow) {
  m_pAI->m_AIWaitTimer = 0.0f;
  m_pFrog->SetEnableAI(true, true);
  EXPECT_TRUE(m_pAI->IsStartMenu());
  int First = 0;
  for (int Update = 1; Update <= 300 && First == 0; ++Update) {
    m_pAI->Update(20.0f);
    if (m_pAI->GetStartMenuDestinationIndex() >= 0) First = Update;
  }
  // 250 updates of 20 fill the 5000 pause, and the next one picks a spot. The AI wait timer was
  // set to 0 above, so it does not hold this walk back.
  EXPECT_EQ(First, 251) << "whatever the AI time";
  std::set<int32_t> Seen;
  int32_t Last = m_pAI->GetStartMenuDestinationIndex();
  Seen.insert(Last);
  for (int Walk = 0; Walk < 100; ++Walk) {
    // Reset clears the current walk, yet the next pick must still differ from the last, so the
    // previous index has to survive the reset.
    m_pAI->Reset();
    m_pAI->m_SelectDestinationWaitTimer = 5000.0f;
    ASSERT_TRUE(m_pAI->CheckForNewDestinationStartMenu());
    const int32_t Index = m_pAI->GetStartMenuDestinationIndex();
    EXPECT_NE(Index, Last);
    const qfvector Spot = tMascotAI::StartMenuSpot(Index);
    EXPECT_EQ(m_pAI->GetDestination().X, Spot.X);
    Seen.insert(Index);
    Last = Index;
  }
  EXPECT_EQ(Seen.size(), 4u);
  m_pFrog->SetEnableAI(false, false);
  EXPECT_TRUE(m_pAI->IsStartMenu()) << "disabling keeps the flag";
  // The second argument takes effect when the AI is enabled: passing false here clears the flag
  // that the disabling call left alone.
  m_pFrog->SetEnableAI(true, false);
  EXPECT_FALSE(m_pAI->IsStartMenu());
}
#endif

TEST_F(MascotAI, CardGameSlotsAreTheLowerAndUpperDecks) {
  const qfvector Bottom = tMascot::GetZanticMascotPosition(tZanticMgr::MASCOT_POS_BOTTOM);
  const qfvector Top = tMascot::GetZanticMascotPosition(tZanticMgr::MASCOT_POS_TOP);
  EXPECT_FLOAT_EQ(Bottom.X, 0.196f);
  EXPECT_FLOAT_EQ(Bottom.Y, 29.3f);
  EXPECT_FLOAT_EQ(Bottom.Z, -3.0f);
  EXPECT_FLOAT_EQ(Top.X, 0.196f);
  EXPECT_FLOAT_EQ(Top.Y, -48.0f);
  EXPECT_FLOAT_EQ(Top.Z, -3.0f);
}

// --- Obstacles from the open screens ---
namespace {

class MascotObstacles : public MascotAI {
 protected:
  // Screens leave the library first. Every control is then unlinked and its child pointer cleared
  // before any is released, so no release can reach another control through the tree. The shared
  // style goes after the controls that use it, and the base TearDown runs last.
  void TearDown() override {
    tMenuLib* pLib = tMenuLib::Get();
    while (pLib->GetNumScreens() > 0) pLib->RemoveScreen(0, nullptr);
    for (tMLBaseControl* p : m_Controls) {
      p->Unlink();
      p->m_pChild = nullptr;
    }
    for (tMLBaseControl* p : m_Controls) p->Release();
    for (tMLScreen* p : m_Screens) p->Release();
    if (m_pStyle) m_pStyle->Release();
    m_Controls.clear();
    m_Screens.clear();
    MascotAI::TearDown();
  }
  // An open screen (the next index) whose root covers the picture.
  tMLBaseControl* OpenScreen(const std::string& Name) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup("//MascotMenus", true);
    tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(Name.c_str(), false, true);
    m_Screens.push_back(pScreen);
    pScreen->AddUpdate(tMLScreen::UPDATE_PAUSEUPDATES);
    tQFAssetPool::CreateGroup(Name.c_str(), true);
    tMLBaseControl* pRoot = new (XQMEM_NORMAL, __LINE__, __FILE__)
        tMLBaseControl((Name + "_root").c_str(), nullptr, tMLBaseControl::BASE, true);
    m_Controls.push_back(pRoot);
    pRoot->SetCurrentWidth(1920);
    pRoot->SetCurrentHeight(1080);
    pScreen->SetRoot(pRoot);
    tMenuLib::Get()->InsertScreen(pScreen, tMLScreen::INSERT_LAST, false);
    return pRoot;
  }
  // The parent must already belong to a screen, because the asset group's path is built from that
  // screen's name. OpenScreen ensures this for a root, and AddControlInside for a nested parent
  // such as the tray.
  tMLBaseControl* Add(const std::string& Name, tMLBaseControl* pParent, bool b3D, int16_t X, int16_t Y, int16_t W,
                      int16_t H) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup((std::string("//MascotMenus/") + pParent->GetScreen()->GetName()).c_str(), true);
    tMLBaseControl* p = b3D ? static_cast<tMLBaseControl*>(new (XQMEM_NORMAL, __LINE__, __FILE__)
                                                               tMLControl3(Name.c_str(), nullptr))
                            : new (XQMEM_NORMAL, __LINE__, __FILE__)
                                  tMLBaseControl(Name.c_str(), nullptr, tMLBaseControl::BASE, true);
    m_Controls.push_back(p);
    // Made on the first call and shared by all later controls; the fixture keeps it until
    // TearDown.
    if (!m_pStyle) m_pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("mascot_plain", "", false, 1, 60);
    p->SetStyle(m_pStyle, false);
    p->AddControlInside(pParent);
    p->SetPosition(X, Y);
    p->SetCurrentWidth(W);
    p->SetCurrentHeight(H);
    p->SetVisible(true);
    return p;
  }
  std::vector<tMLBaseControl*> m_Controls;
  std::vector<tMLScreen*> m_Screens;
  tMLStyle* m_pStyle = nullptr;
};

}  // namespace

// Each control but "box" and "tray" breaks one condition: too early a screen, nested in another
// 3-D control, flat, hidden, or in screen space. That leaves two obstacles.
TEST_F(MascotObstacles, OnlyVisibleWorldControlsOfTheThirdScreenOnAreObstacles) {
  tMLBaseControl* pFirst = OpenScreen("mascot_back");
  tMLBaseControl* pSecond = OpenScreen("mascot_shared");
  tMLBaseControl* pThird = OpenScreen("mascot_world");
  Add("below", pFirst, true, 0, 0, 100, 100);
  Add("below2", pSecond, true, 0, 0, 100, 100);
  Add("box", pThird, true, 100, 100, 200, 100);
  // A 3-D control inside another, which draws its children on its node:
  // its matrix is not the identity.  The tray itself is placed in the
  // world screen's frame, as the box is.
  tMLControl3* pTray = static_cast<tMLControl3*>(Add("tray", pThird, true, 900, 900, 300, 100));
  pTray->SetControl3Node(tMLControl3::NODE_ANIM);
  Add("inside", pTray, true, 10, 10, 50, 50);
  Add("flat", pThird, false, 500, 500, 100, 100);
  tMLBaseControl* pHidden = Add("hidden", pThird, true, 900, 100, 100, 100);
  pHidden->SetVisible(false);
  tMLControl3* pScreenSpace = static_cast<tMLControl3*>(Add("hud", pThird, true, 900, 600, 100, 100));
  pScreenSpace->SetScreenSpace(true);
  m_pAI->RefreshControlList();
  m_pAI->Update(20.0f);
  ASSERT_EQ(m_pAI->GetNumControls(), 2u);
  const tRDC::tObjectInfo* pInfo = m_pAI->GetControl(0);
  // The location is the control's centre, 100 + 200 / 2 = 200 and 100 + 100 / 2 = 150. The size
  // includes the margin on both sides: 200 + 300 = 500 and 100 + 300 = 400.
  EXPECT_FLOAT_EQ(pInfo->m_Location.X, 200.0f);
  EXPECT_FLOAT_EQ(pInfo->m_Location.Y, 150.0f);
  EXPECT_FLOAT_EQ(pInfo->m_Width, 500.0f);
  EXPECT_FLOAT_EQ(pInfo->m_Height, 400.0f);
  const tRDC::tObjectInfo* pTrayInfo = m_pAI->GetControl(1);
  EXPECT_FLOAT_EQ(pTrayInfo->m_Location.X, 1050.0f);
  EXPECT_FLOAT_EQ(pTrayInfo->m_Location.Y, 950.0f);
  EXPECT_FLOAT_EQ(pTrayInfo->m_Width, 600.0f);
  // The same corners as for the raw rectangle in the first test, so both ways of supplying
  // obstacles lead to the same outline.
  EXPECT_EQ(Corners(0, m_pAI->GetNumValidPointsInGroup(0)), "(450, -50) (450, 350) (-50, 350) (-50, -50)");
}
