// Falling pieces, lifts, the collision shapes and the list's order.
#include <cmath>

#include "JigsawFixture.h"
#include "QFMaths/QFMatrix.h"

namespace {

class JigsawPhysics : public JigsawTest {
 protected:
  // Runs the physics for frames of 17 ms.
  static void Run(int32_t Frames) {
    for (int32_t f = 0; f < Frames; ++f) tJigsawPhysics::UpdatePhysics(17);
  }
  // Every listed piece of the current jigsaw but the given ones parked far apart on the table.
  static void Park(JigsawLogic* pJig, std::initializer_list<int32_t> Keep) {
    for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
      bool bKeep = false;
      for (int32_t k : Keep) bKeep = bKeep || k == i;
      // Parked pieces stand 100 apart, so piece 2 goes to x 700 and piece 3 to x 800. Squares of
      // 25 cannot overlap at that spacing, and height 0 keeps them out of the falls near the
      // origin.
      if (!bKeep) pJig->m_pieces[i].m_vPosition = pvector(500.0f + 100.0f * i, 500.0f, 0.0f);
    }
  }
};

TEST_F(JigsawPhysics, PiecesLandOnTheTableOrOnEachOther) {
  JigsawLogic* pJig = Choose(0, 0, false);
  Park(pJig, {0, 1});
  pJig->m_pieces[0].m_vPosition = pvector(0.0f, 0.0f, 2000.0f);
  // The offset of 5 and 3 is well under the piece size of 25, so piece 1 comes down on piece 0.
  // Starting 100 higher, it arrives second and must stop one piece height up, at 25 instead of 0.
  pJig->m_pieces[1].m_vPosition = pvector(5.0f, 3.0f, 2100.0f);
  Run(200);
  EXPECT_FLOAT_EQ(pJig->m_pieces[0].m_vPosition.Z, 0.0f);
  EXPECT_FLOAT_EQ(pJig->m_pieces[0].m_vSpeed.Z, 0.0f);
  EXPECT_FLOAT_EQ(pJig->m_pieces[1].m_vPosition.Z, pJig->GetPieceHeight());
  EXPECT_FLOAT_EQ(pJig->GetPieceHeight(), 25.0f);
  EXPECT_TRUE(tJigsawPhysics::AllPiecesAtRest());
}

TEST_F(JigsawPhysics, AGroupFallsTogetherAndLiftedGroupsAreIgnored) {
  JigsawLogic* pJig = Choose(0, 0, false);
  Park(pJig, {0, 1, 2});
  pJig->m_pieces[0].m_vPosition = pvector(0.0f, 0.0f, 500.0f);
  // The two stand exactly one piece width of 25 apart at the same height, as neighbours do in the
  // picture, so the drop below joins them. Without a common group the fall would not test a group
  // at all.
  pJig->m_pieces[1].m_vPosition = pvector(25.0f, 0.0f, 500.0f);
  pJig->UpdatePieces(&pJig->m_pieces[0], JigsawLogic::OP_CLEAR_LIFT | JigsawLogic::OP_JOIN_DROP, 0);
  ASSERT_EQ(pJig->m_pieces[0].m_GroupIndex, pJig->m_pieces[1].m_GroupIndex);
  // Piece 2 lifted under them: they fall through it.
  pJig->m_pieces[2].m_vPosition = pvector(10.0f, 0.0f, 100.0f);
  // The flag is set by hand with no picked piece behind it, so the physics must neither drop piece
  // 2 from 100 nor let the group rest on it.
  pJig->m_pieces[2].m_PieceFlags |= JigsawLogic::PF_LIFTED;
  Run(100);
  EXPECT_FLOAT_EQ(pJig->m_pieces[0].m_vPosition.Z, 0.0f);
  EXPECT_FLOAT_EQ(pJig->m_pieces[1].m_vPosition.Z, 0.0f);
  EXPECT_FLOAT_EQ(pJig->m_pieces[2].m_vPosition.Z, 100.0f);
}

TEST_F(JigsawPhysics, ALiftTakesATenthOfASecond) {
  JigsawLogic* pJig = Choose(0, 0, false);
  JigsawManager::PickedPiece* pPick = g_JigsawManager.GetPiecePicked(0);
  pPick->SetPiece(&pJig->m_pieces[3]);
  pPick->m_LiftHeight = 50.0f;
  pJig->m_pieces[3].m_PieceFlags |= JigsawLogic::PF_LIFTED;
  // Ten steps of 10 ms add up to the 100 ms a lift takes, so the piece has gained the whole 50.
  // The later step of 0 ms then reports nothing more to do.
  for (int32_t f = 0; f < 10; ++f) tJigsawPhysics::UpdatePhysics(10);
  EXPECT_FLOAT_EQ(pJig->m_pieces[3].m_vPosition.Z, 50.0f);
  EXPECT_FALSE(tJigsawPhysics::UpdatePhysics(0));
}

TEST_F(JigsawPhysics, OrientedBoxOverlap) {
  msmatrix I, Turned;
  QFMatrix_CreateIR(&I, 0, 0, 0);
  QFMatrix_CreateIR(&Turned, 0, 0, 512);  // 45 degrees
  const qfvector Unit(1.0f, 1.0f, 1.0f, 0.0f);
  const qfvector Origin(0.0f, 0.0f, 0.0f, 0.0f);
  const struct {
    const char* m_pName;
    qfvector m_Pb;
    bool m_bTurned;
    bool m_bOverlap;
  } Cases[] = {
      {"apart on a face axis", qfvector(2.5f, 0.0f, 0.0f, 0.0f), false, false},
      {"overlapping", qfvector(1.5f, 0.5f, 0.0f, 0.0f), false, true},
      {"touching", qfvector(2.0f, 0.0f, 0.0f, 0.0f), false, true},
      {"turned 45 degrees, corner in", qfvector(2.3f, 0.0f, 0.0f, 0.0f), true, true},
      {"turned 45 degrees, apart", qfvector(2.5f, 0.0f, 0.0f, 0.0f), true, false},
  };
  // The half sizes add up to 2 along x, and a distance of exactly 2 still counts as overlap.
  // Turned 45 degrees, the second box reaches 1.414, so the limit is 2.414: 2.3 overlaps and 2.5
  // does not.
  for (const auto& c : Cases)
    EXPECT_EQ(JigsawCollision::OBBOverlap(Unit, Origin, I, Unit, c.m_Pb, c.m_bTurned ? Turned : I), c.m_bOverlap)
        << c.m_pName;
}

TEST_F(JigsawPhysics, PointsOnATurnedPieceAndTheListsOrder) {
  JigsawLogic* pJig = Choose(0, 0, false);
  JigsawLogic::Piece& p = pJig->m_pieces[0];
  p.m_vPosition = pvector(0.0f, 0.0f, 0.0f);
  p.m_fRotation = tUtil::PI / 4.0f;
  // A square of 25 turned 45 degrees reaches 17.6 along the axes, 12.5 diagonally.
  EXPECT_TRUE(g_JigsawCollision.CheckPointInside(&p, 16.0f, 0.0f));
  // Turned into the piece's own axes, this point lies 16.97 along one of them, beyond 12.5.
  // Without the rotation, 12 and 12 would pass as inside.
  EXPECT_FALSE(g_JigsawCollision.CheckPointInside(&p, 12.0f, 12.0f));
  EXPECT_FALSE(g_JigsawCollision.CheckPointInside(&p, 19.0f, 0.0f));
  for (float x : {0.01f, 0.5f, 1.0f, 2.0f, 100.0f, 12345.0f})
    EXPECT_NEAR(tJigsawPhysics::InvSqrt(x) * std::sqrt(x), 1.0f, 0.002f) << x;
  // Equal heights: by group, then by piece index.
  JigsawLogic::Piece& a = pJig->m_pieces[4];
  JigsawLogic::Piece& b = pJig->m_pieces[5];
  a.m_vPosition.Z = b.m_vPosition.Z = 3.0f;
  a.m_GroupIndex = b.m_GroupIndex = 7;
  EXPECT_TRUE(tJigsawPhysics::JigsawSorter(&a, &b));
  EXPECT_FALSE(tJigsawPhysics::JigsawSorter(&b, &a));
  // Group 6 now sorts before group 7 although b has the higher piece index, so the index decides
  // only within one group.
  b.m_GroupIndex = 6;
  EXPECT_TRUE(tJigsawPhysics::JigsawSorter(&b, &a));
  pvector Hit;
  float Distance = 0.0f;
  // The ray runs along x, at right angles to the plane's normal on z. It stays 5 above the plane
  // and has no point of intersection to report.
  EXPECT_FALSE(tJigsawPhysics::RayToPlaneIntersection(pvector(0.0f, 0.0f, 1.0f), 0.0f, pvector(0.0f, 0.0f, 5.0f),
                                                      pvector(1.0f, 0.0f, 0.0f), Hit, Distance));
}

}  // namespace
