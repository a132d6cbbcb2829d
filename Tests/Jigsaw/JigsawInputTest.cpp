// Picking, carrying and dropping pieces with up to four pointers, each
// pointing straight down at a board point.
#include <cmath>

#include "JigsawFixture.h"
#include "QFInput/QFInput.h"

namespace {

// Drives the input code the way a play session would: a test aims fake pointers at board points,
// presses A for chosen users and runs one play frame, then checks which piece each user holds,
// where it lies and how it is turned. The fixture sets up fixed play and basket areas and resets
// the pointers and users, because the input object and the manager are shared by all the tests
// here. The same press picks a piece up when the hand is empty and tries to drop it when it is
// full, so a carry needs a press, a frame without one, and a second press.
class JigsawPicking : public JigsawTest {
 protected:
  void SetUp() override {
    JigsawTest::SetUp();
    JigsawInput* pInput = Input();
    // The input object outlives a test, so presses, presence and grab points left by an earlier
    // test must go before the next one aims.
    for (int32_t u = 0; u < JigsawInput::NUM_USERS; ++u) {
      pInput->m_Pointers[u] = JigsawInput::tPointer();
      pInput->m_Users[u] = JigsawInput::JigsawUsers();
    }
    JigsawManager& rMgr = g_JigsawManager;
    rMgr.m_BorderAreaMin = pvector(-1000.0f, -1000.0f, 0.0f);
    rMgr.m_BorderAreaMax = pvector(1000.0f, 1000.0f, 0.0f);
    // The basket covers 500 to 900 on both axes, inside the play area of -1000 to 1000. A drop at
    // (700, 700) therefore lands in the basket, and one at (100, 1200) is off the play area
    // because of its Y.
    rMgr.m_BasketArea = pvector(500.0f, 500.0f, 0.0f);
    rMgr.m_BasketAreaMax = pvector(900.0f, 900.0f, 0.0f);
  }
  static JigsawInput* Input() { return JigsawInput::Get(); }
  static void PointAt(int32_t User, float x, float y) {
    JigsawInput::tPointer& r = Input()->m_Pointers[User];
    r.m_bPresent = true;
    // The ray has no sideways part, so it meets a piece at the same X and Y whatever the height of
    // that piece.
    r.m_vRayStart = pvector(x, y, 1000.0f);
    r.m_vRayDir = pvector(0.0f, 0.0f, -1.0f);
  }
  // One play frame with these users pressing A.
  static void Frame(std::initializer_list<int32_t> Pressing, uint32_t Elapse = 17) {
    // Presses are cleared for everyone first, so a press lasts one frame and an empty list means
    // carrying only. m_OverButton is left alone and stays until the test changes it.
    for (JigsawInput::JigsawUsers& r : Input()->m_Users) r.m_Pressed = 0;
    for (int32_t u : Pressing) Input()->m_Users[u].m_Pressed = tQFInput::ACTION_BUTTON1;
    Input()->UpdatePlay(Elapse);
  }
  static JigsawLogic::Piece* Held(int32_t User) { return g_JigsawManager.GetPiecePicked(User)->GetPiece(); }
  // This refers to the live piece, so reading it again after a frame gives the moved position.
  static const pvector& At(int32_t Piece) { return Current()->m_pieces[Piece].m_vPosition; }
};

TEST_F(JigsawPicking, UsersHoldGroupsOfTheirOwn) {
  JigsawLogic* pJig = Choose(0, 0, false);
  PointAt(0, At(0).X, At(0).Y);
  PointAt(1, At(10).X, At(10).Y);
  Frame({0, 1});
  EXPECT_EQ(Held(0), &pJig->m_pieces[0]);
  EXPECT_EQ(Held(1), &pJig->m_pieces[10]);
  EXPECT_TRUE(pJig->m_pieces[0].m_PieceFlags & JigsawLogic::PF_LIFTED);
  EXPECT_TRUE(FakeJigsawNeighbours_Called("JigsawAudio::PlaySound(0)"));
  // User 2 points at the piece user 0 lifted: no pick.
  PointAt(2, At(0).X, At(0).Y);
  // Users 0 and 1 do not press here; a second press would try to drop what they hold.
  Frame({2});
  EXPECT_EQ(Held(2), nullptr);
  // Both carry their pieces where they point.
  PointAt(0, 100.0f, 120.0f);
  PointAt(1, -200.0f, 80.0f);
  Frame({});
  EXPECT_NEAR(At(0).X, 100.0f, 1e-3f);
  EXPECT_NEAR(At(0).Y, 120.0f, 1e-3f);
  EXPECT_NEAR(At(10).X, -200.0f, 1e-3f);
  EXPECT_NEAR(At(10).Y, 80.0f, 1e-3f);
}

TEST_F(JigsawPicking, RefusedDrops) {
  const struct {
    const char* m_pName;
    bool m_bSquare;
    float m_x, m_y;
    bool m_bOverControl;
    bool m_bDropped;
  } Cases[] = {
      {"on the board", false, 100.0f, 100.0f, false, true},
      {"over a control", false, 100.0f, 100.0f, true, false},
      {"into the basket", false, 700.0f, 700.0f, false, false},
      {"into the basket of a square puzzle", true, 700.0f, 700.0f, false, true},
      {"off the play area", false, 100.0f, 1200.0f, false, false},
      {"off the play area of a square puzzle", true, 100.0f, 1200.0f, false, true},
  };
  for (const auto& c : Cases) {
    JigsawManager::GenerateJigsaws();
    // A refused drop leaves the piece in the hand. Without this the next case's first press would
    // be a drop instead of a pick.
    for (JigsawManager::PickedPiece& rPick : g_JigsawManager.m_PickedPiece) rPick.reset();
    Choose(0, 0, c.m_bSquare);
    PointAt(0, At(5).X, At(5).Y);
    Frame({0});
    ASSERT_NE(Held(0), nullptr) << c.m_pName;
    PointAt(0, c.m_x, c.m_y);
    // The piece is carried to the target before the second press, so the drop is judged at the new
    // place.
    Frame({});
    Input()->m_Users[0].m_OverButton = c.m_bOverControl ? 1u : 0u;
    Frame({0});
    EXPECT_EQ(Held(0) == nullptr, c.m_bDropped) << c.m_pName;
    Input()->m_Users[0].m_OverButton = 0;
  }
}

TEST_F(JigsawPicking, AutoRotateStraightensAHeldPiece) {
  JigsawLogic* pJig = Choose(0, 0, false);
  pJig->m_pieces[3].m_fRotation = 0.1f;
  PointAt(0, At(3).X, At(3).Y);
  // The frame of the pick is the first of the two.
  Frame({0}, 17);
  ASSERT_EQ(Held(0), &pJig->m_pieces[3]);
  EXPECT_GT(pJig->m_pieces[3].m_fRotation, 0.0f);
  EXPECT_LT(pJig->m_pieces[3].m_fRotation, 0.1f);
  Frame({}, 17);
  // Comparing with exactly 0 means the last step has to stop at straight and not overshoot it. The
  // third frame then shows that a straight piece is left alone.
  EXPECT_EQ(pJig->m_pieces[3].m_fRotation, 0.0f);
  Frame({}, 17);
  EXPECT_EQ(pJig->m_pieces[3].m_fRotation, 0.0f);
  // Turned the other way it comes back up through 2 pi.
  pJig->m_pieces[3].m_fRotation = tUtil::TWO_PI - 0.05f;
  Frame({}, 17);
  EXPECT_EQ(pJig->m_pieces[3].m_fRotation, 0.0f);
}

TEST_F(JigsawPicking, HoverTakesTheHighestPieceAndTheFirstOnTies) {
  JigsawLogic* pJig = Choose(0, 0, false);
  // Piece 7 now lies exactly on piece 8, so the ray meets both at the same height.
  pJig->m_pieces[7].m_vPosition = At(8);
  JigsawInput::tPointer& r = Input()->m_Pointers[0];
  PointAt(0, At(8).X, At(8).Y);
  // Equal heights: the first in the list's order (lower group first).
  EXPECT_EQ(Input()->FindHoverPiece(r), &pJig->m_pieces[7]);
  pJig->m_pieces[8].m_vPosition.Z = 25.0f;
  EXPECT_EQ(Input()->FindHoverPiece(r), &pJig->m_pieces[8]);
  PointAt(0, 5000.0f, 5000.0f);
  EXPECT_EQ(Input()->FindHoverPiece(r), nullptr);
}

TEST_F(JigsawPicking, PresencePressesAndTheGrabAtTheEdge) {
  JigsawInput* pInput = Input();
  PointAt(0, 0.0f, 0.0f);
  PointAt(1, 0.0f, 0.0f);
  pInput->m_Users[1].m_ChangedSinceInit = true;
  int32_t Users[4] = {};
  int32_t Count = 0;
  pInput->GetActivelyPlayingUsers(Users, Count);
  EXPECT_EQ(Count, 2);
  EXPECT_EQ(Users[0], 0);
  EXPECT_EQ(Users[1], 1);
  // The main pointer off the screen clears every user's presses.
  const uint32_t Buttons[4] = {tQFInput::ACTION_BUTTON1, tQFInput::ACTION_BUTTON1, 0, tQFInput::ACTION_SELECT};
  pInput->m_Pointers[0].m_bOffScreen = true;
  pInput->UpdateButtons(Buttons);
  for (const JigsawInput::JigsawUsers& r : pInput->m_Users) EXPECT_EQ(r.m_Pressed, 0u);
  pInput->m_Pointers[0].m_bOffScreen = false;
  // The same buttons count as a new press here, so the call made off the screen must not have
  // recorded them as already held. The repeat below gives 0 because a held button is pressed only
  // once.
  pInput->UpdateButtons(Buttons);
  EXPECT_EQ(pInput->m_Users[3].m_Pressed, tQFInput::ACTION_SELECT);
  pInput->UpdateButtons(Buttons);
  EXPECT_EQ(pInput->m_Users[3].m_Pressed, 0u);
  // The swing's weight: q squared near the centre, 0 at the very edge.
  const struct {
    float m_q, m_Weight;
  } Weights[] = {{0.0f, 0.0f}, {0.2f, 0.04f}, {0.75f, 1.75f}, {1.0f, 0.0f}, {1.5f, 0.0f}};
  // The table covers a change of formula: 0.2 gives 0.2 * 0.2 = 0.04, but 0.75 gives 1.75 and not
  // 0.5625.
  for (const auto& w : Weights) EXPECT_NEAR(JigsawInput::SwingWeight(w.m_q), w.m_Weight, 1e-5f) << w.m_q;
  // A grab at the edge of the group's reach, swung: the rotation stays finite.
  JigsawLogic* pJig = Choose(0, 0, false);
  // With auto rotate on, the held piece would also be straightened, and its rotation would not
  // come from the swing alone.
  g_JigsawManager.m_AutoRotate = false;
  PointAt(0, At(2).X + 25.0f, At(2).Y);
  pJig->m_pieces[2].m_vPosition.X -= 25.0f;
  g_JigsawCollision.InitJigsawCollision();
  PointAt(0, At(2).X, At(2).Y);
  Frame({0});
  ASSERT_NE(Held(0), nullptr);
  // Written after the pick, so that the carry below starts from a grab 25 units left of the
  // centre.
  pInput->m_Users[0].m_vIntersectpoint = pvector(-25.0f, 0.0f, 0.0f);
  pInput->m_Users[0].m_vOriginalIntersectpoint = pvector(-25.0f, 0.0f, 0.0f);
  PointAt(0, At(2).X + 40.0f, At(2).Y + 60.0f);
  Frame({});
  EXPECT_TRUE(std::isfinite(pJig->m_pieces[2].m_fRotation));
  EXPECT_TRUE(std::isfinite(pJig->m_pieces[2].m_vPosition.X));
}

}  // namespace
