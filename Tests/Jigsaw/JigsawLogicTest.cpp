// The cut of the catalogue and the joining of dropped pieces.
#include <cmath>
#include <string>

#include "JigsawFixture.h"
#include "QFMaths/QFAlgebra.h"
#include "Util/Units.h"

namespace {

// Checks the generated catalogue of jigsaws and the rules for joining pieces. The cut tests turn
// each jigsaw into a line of text and compare it with a stored catalogue, then check that
// neighbouring shapes match and that the withheld cells agree. The join tests lay pieces out by
// hand, drop one through UpdatePieces and read back the join flags, the fitted sides and the group
// count, which have to change together. Because the catalogue is global and joining alters it, a
// test that needs several fresh boards generates the catalogue again before each one.
class JigsawCut : public JigsawTest {};
class JigsawJoin : public JigsawTest {};

// One FNV-1a step, taken on a whole 32-bit value instead of byte by byte. The unsigned product
// wraps, which is well defined, so the hash is the same on every platform.
uint32_t Fnv(uint32_t Hash, uint32_t Value) { return (Hash ^ Value) * 16777619u; }

// A hash of a jigsaw's shape codes and missing cells.
uint32_t CutHash(const JigsawLogic& rJig) {
  // The FNV offset basis. The hash depends on order, so two pieces that swap their shapes change
  // it.
  uint32_t Hash = 2166136261u;
  for (int32_t i = 0; i < rJig.GetNumPieces(); ++i) {
    for (uint8_t Code : rJig.m_pieces[i].m_Models) Hash = Fnv(Hash, Code);
    // Shape codes fit in a byte, so adding 1000 keeps a missing cell from looking like a code:
    // cell 8 mixes in 1008.
    if (rJig.m_pieces[i].m_PieceFlags & JigsawLogic::PF_MISSING) Hash = Fnv(Hash, 1000u + static_cast<uint32_t>(i));
  }
  return Hash;
}

// One line per jigsaw: its size, its missing cells and the hash of its cut.
std::string CatalogueText() {
  std::string Out;
  for (const JigsawLogic& rJig : g_JigsawManager.m_Jigsaws) {
    char Line[64];
    // Only the short fixed part goes through the buffer. The list of cells can hold 32 numbers,
    // more than 64 characters, so it is appended to the string.
    std::snprintf(Line, sizeof(Line), "%dx%d %08x", rJig.m_Width, rJig.m_Height, CutHash(rJig));
    Out += Line;
    for (int32_t i = 0; i < rJig.GetNumPieces(); ++i)
      if (rJig.m_pieces[i].m_PieceFlags & JigsawLogic::PF_MISSING) Out += " " + std::to_string(i);
    Out += "\n";
  }
  return Out;
}

// Made once from the generator and reviewed: the sizes of the levels (6 x 4
// twice, 7 x 5, 9 x 6 twice, 10 x 7, 12 x 8), the jigsaw type's 14, 25, 25,
// 32 and 20 withheld inner cells, the same cells for every jigsaw of one
// width, and none withheld by the square type.
const char* const kCatalogue =
    "6x4 8a49d825\n"
    "6x4 72796a05\n"
    "7x5 58344fc7 8 9 10 11 12 16 17 18 19 22 23 24 25 26\n"
    "9x6 6c43e24c 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "9x6 274c8f44 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "10x7 ec40550a 12 13 14 16 17 18 22 23 24 25 26 27 28 31 33 34 36 37 38 42 43 44 45 46 47 48 51 53 54 55 56 57\n"
    "12x8 9c4e2f37 16 19 20 25 30 32 40 45 52 53 54 55 65 68 69 70 73 75 77 78\n"
    "6x4 15a7f175\n"
    "6x4 a3453915\n"
    "7x5 2f7a5417 8 9 10 11 12 16 17 18 19 22 23 24 25 26\n"
    "9x6 fc2a69fc 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "9x6 ab1c70a4 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "10x7 adb9071a 12 13 14 16 17 18 22 23 24 25 26 27 28 31 33 34 36 37 38 42 43 44 45 46 47 48 51 53 54 55 56 57\n"
    "12x8 aaa13977 16 19 20 25 30 32 40 45 52 53 54 55 65 68 69 70 73 75 77 78\n"
    "6x4 92924345\n"
    "6x4 3405f605\n"
    "7x5 810930ff 8 9 10 11 12 16 17 18 19 22 23 24 25 26\n"
    "9x6 ba86830c 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "9x6 a8e7469c 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "10x7 021bde32 12 13 14 16 17 18 22 23 24 25 26 27 28 31 33 34 36 37 38 42 43 44 45 46 47 48 51 53 54 55 56 57\n"
    "12x8 702c81a7 16 19 20 25 30 32 40 45 52 53 54 55 65 68 69 70 73 75 77 78\n"
    "6x4 2f26197d\n"
    "6x4 540f4425\n"
    "7x5 97a34077 8 9 10 11 12 16 17 18 19 22 23 24 25 26\n"
    "9x6 b610239c 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "9x6 fc03648c 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "10x7 f35b39a2 12 13 14 16 17 18 22 23 24 25 26 27 28 31 33 34 36 37 38 42 43 44 45 46 47 48 51 53 54 55 56 57\n"
    "12x8 bf5a1bb7 16 19 20 25 30 32 40 45 52 53 54 55 65 68 69 70 73 75 77 78\n"
    "6x4 ee61e72d\n"
    "6x4 e1871c9d\n"
    "7x5 de38ecef 8 9 10 11 12 16 17 18 19 22 23 24 25 26\n"
    "9x6 73b4403c 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "9x6 896f7efc 10 11 12 13 14 15 16 19 21 22 23 24 25 28 29 30 31 32 34 37 38 39 40 41 43\n"
    "10x7 8f600b82 12 13 14 16 17 18 22 23 24 25 26 27 28 31 33 34 36 37 38 42 43 44 45 46 47 48 51 53 54 55 56 57\n"
    "12x8 cc6ca1ff 16 19 20 25 30 32 40 45 52 53 54 55 65 68 69 70 73 75 77 78\n"
    "6x4 b7c212e5\n"
    "6x4 b7c212e5\n"
    "7x5 45b3b749\n"
    "9x6 3dbf90cd\n"
    "9x6 3dbf90cd\n"
    "10x7 e679218d\n"
    "12x8 64b59245\n"
    "6x4 b7c212e5\n"
    "6x4 b7c212e5\n"
    "7x5 45b3b749\n"
    "9x6 3dbf90cd\n"
    "9x6 3dbf90cd\n"
    "10x7 e679218d\n"
    "12x8 64b59245\n"
    "6x4 b7c212e5\n"
    "6x4 b7c212e5\n"
    "7x5 45b3b749\n"
    "9x6 3dbf90cd\n"
    "9x6 3dbf90cd\n"
    "10x7 e679218d\n"
    "12x8 64b59245\n"
    "6x4 b7c212e5\n"
    "6x4 b7c212e5\n"
    "7x5 45b3b749\n"
    "9x6 3dbf90cd\n"
    "9x6 3dbf90cd\n"
    "10x7 e679218d\n"
    "12x8 64b59245\n"
    "6x4 b7c212e5\n"
    "6x4 b7c212e5\n"
    "7x5 45b3b749\n"
    "9x6 3dbf90cd\n"
    "9x6 3dbf90cd\n"
    "10x7 e679218d\n"
    "12x8 64b59245\n";

TEST_F(JigsawCut, CatalogueIsTheSameEveryTime) {
  const std::string First = CatalogueText();
  // This comparison catches any change to the cut, the sizes or the order of the jigsaws; a
  // deliberate change needs the stored text made again. The second comparison catches a generator
  // that carries state over from one run to the next.
  EXPECT_EQ(First, kCatalogue);
  JigsawManager::GenerateJigsaws();
  EXPECT_EQ(CatalogueText(), First);
}

TEST_F(JigsawCut, ShapesFitAndSevenWideJigsawsWithholdTheSameCells) {
  std::vector<int32_t> SevenWide;
  for (const JigsawLogic& rJig : g_JigsawManager.m_Jigsaws) {
    // The top-left piece is flat above and on the left.
    EXPECT_EQ(rJig.m_pieces[0].m_Models[0], 0);
    EXPECT_EQ(rJig.m_pieces[0].m_Models[3], 3);
    for (int32_t i = 0; i < rJig.GetNumPieces(); ++i) {
      const JigsawLogic::Piece& p = rJig.m_pieces[i];
      for (int32_t s = 0; s < 4; ++s) {
        // A code is the kind times 4 plus the side, with sides running up, right, down, left. Code
        // 14 is kind 3 on side 2, the lower side.
        const int32_t Kind = p.m_Models[s] / 4;
        EXPECT_EQ(p.m_Models[s] % 4, s);
        if (rJig.m_Square) {
          EXPECT_EQ(Kind, 0);
        }
        // An outer side must be flat, and it has no neighbour to index, so the checks below are
        // skipped.
        if (p.m_NeighbourIndex[s] == JigsawLogic::NO_NEIGHBOUR) {
          EXPECT_EQ(Kind, 0);
          continue;
        }
        EXPECT_GE(Kind, rJig.m_Square ? 0 : 1);
        EXPECT_LE(Kind, 10);
        // The side that faces s is two steps round: right (1) meets left (3), and up (0) meets
        // down (2).
        const int32_t Other = rJig.m_pieces[p.m_NeighbourIndex[s]].m_Models[(s + 2) % 4] / 4;
        if (!rJig.m_Square) {
          // Kinds fit in pairs, 1 with 2, 3 with 4 and so on up to 9 with 10. An odd kind faces
          // the one above it and an even kind the one below.
          EXPECT_EQ(Other, (Kind % 2) ? Kind + 1 : Kind - 1);
        }
      }
    }
    if (rJig.m_Square) {
      EXPECT_EQ(rJig.GetNumMissingPieces(), 0);
    }
    if (rJig.m_Width == 7 && !rJig.m_Square) {
      std::vector<int32_t> Cells;
      for (int32_t i = 0; i < rJig.GetNumPieces(); ++i)
        if (rJig.m_pieces[i].m_PieceFlags & JigsawLogic::PF_MISSING) Cells.push_back(i);
      EXPECT_EQ(Cells.size(), 14u);
      // The first seven-wide jigsaw sets the cells that the later ones are compared with.
      if (SevenWide.empty()) SevenWide = Cells;
      EXPECT_EQ(Cells, SevenWide);
    }
  }
  const struct {
    int32_t m_Level;
    int16_t m_FitSides;
  } Sizes[] = {{0, 76}, {2, 116}, {6, 344}};
  // Each inner edge counts twice, once for each piece. For 6 x 4 that is 5 * 4 + 6 * 3 = 38 edges
  // and 76 sides; for 7 x 5 it is 58 and 116, and for 12 x 8 it is 172 and 344.
  for (const auto& c : Sizes) EXPECT_EQ(JigsawManager::GetJigsaw(c.m_Level, 0, false)->m_NumFitSides, c.m_FitSides);
}

TEST_F(JigsawCut, MoreMissingThanInnerPiecesEnds) {
  JigsawLogic Jig;
  // A 4 x 3 jigsaw has only 2 * 1 = 2 inner cells, so a request for 9 missing pieces has to stop
  // at 2 and not go on looking. A width of 0 is refused.
  ASSERT_TRUE(Jig.GenerateJigsaw(0, 4, 3, 0.25f, 0.01f, 0, false, 9));
  EXPECT_EQ(Jig.GetNumMissingPieces(), 2);
  EXPECT_FALSE(Jig.GenerateJigsaw(0, 0, 3, 0.25f, 0.01f, 0, false, 0));
}

// Places piece b relative to piece a (a stays at the origin).
void Place(JigsawLogic& rJig, int32_t a, int32_t b, float dx, float dy, float RotA, float RotB) {
  rJig.m_pieces[a].m_vPosition = pvector(0.0f, 0.0f, 0.0f);
  rJig.m_pieces[a].m_fRotation = RotA;
  rJig.m_pieces[b].m_vPosition = pvector(dx, dy, 0.0f);
  rJig.m_pieces[b].m_fRotation = RotB;
}

TEST_F(JigsawJoin, DropJoinsOnlyACloseAlignedNeighbourOnItsSide) {
  const float Deg70 = 70.0f * tUtil::PI / 180.0f;
  const struct {
    const char* m_pName;
    float m_dx, m_dy, m_RotB;
    bool m_bJoins;
  } Cases[] = {
      {"30 units to the right", 30.0f, 0.0f, 0.0f, true},
      {"36 units to the right", 36.0f, 0.0f, 0.0f, false},
      {"turned 70 degrees", 25.0f, 0.0f, Deg70, false},
      {"on the wrong side", -25.0f, 0.0f, 0.0f, false},
  };
  // Pieces are 25 units apart when joined. A gap of 30 is 5 too wide and still joins, while 36 is
  // 11 too wide and does not; at -25 the piece is 50 from its place.
  for (const auto& c : Cases) {
    // A join changes flags, counts and positions, so each case starts from a fresh catalogue.
    JigsawManager::GenerateJigsaws();
    JigsawLogic* pJig = Choose(0, 0, false);
    Place(*pJig, 0, 1, c.m_dx, c.m_dy, 0.0f, c.m_RotB);
    // Everything else far away.
    for (int32_t i = 2; i < pJig->GetNumPieces(); ++i)
      pJig->m_pieces[i].m_vPosition = pvector(1000.0f * i, 5000.0f, 0.0f);
    const int32_t Groups = pJig->m_NumGroups;
    pJig->UpdatePieces(&pJig->m_pieces[0], JigsawLogic::OP_CLEAR_LIFT | JigsawLogic::OP_JOIN_DROP, 1);
    EXPECT_EQ((pJig->m_pieces[0].m_PieceFlags & JigsawLogic::PF_JOINED_RIGHT) != 0, c.m_bJoins) << c.m_pName;
    // One join marks a side on both pieces, which makes two fitted sides, and merges two groups
    // into one. The drop was made as user 1, so that user gets the credit.
    EXPECT_EQ(pJig->m_NumFittedSides, c.m_bJoins ? 2 : 0) << c.m_pName;
    EXPECT_EQ(pJig->m_NumGroups, c.m_bJoins ? Groups - 1 : Groups) << c.m_pName;
    EXPECT_EQ(pJig->PlayerAssistedInJigsaw(1), c.m_bJoins) << c.m_pName;
    if (c.m_bJoins) {
      // The merged group is aligned on the neighbour: a pitch apart.
      EXPECT_FLOAT_EQ(pJig->m_pieces[0].m_vPosition.X - pJig->m_pieces[1].m_vPosition.X, -25.0f) << c.m_pName;
      EXPECT_TRUE(Played("UI_GENERIC_JIGSAW_PIECE#"));
    }
    // Sounds recorded for one case must not count for the next.
    s_Sounds.clear();
  }
}

TEST_F(JigsawJoin, RestartedWalkClosesTheOtherSidesAndCompletionIsExact) {
  JigsawLogic* pJig = Choose(0, 0, false);
  EXPECT_EQ(pJig->PercentCompleted(), 0);
  // Pieces 0, 1 and 6 (a corner) laid exactly; 7 joined to 1 already.
  pJig->BuildGroups();
  // The pieces are spread 1000 units apart so that a drop can only join the neighbours placed by
  // hand.
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i)
    pJig->m_pieces[i].m_vPosition = pvector(1000.0f * i, 5000.0f, 0.0f);
  pJig->m_pieces[1].m_vPosition = pvector(25.0f, 0.0f, 0.0f);
  pJig->m_pieces[7].m_vPosition = pvector(25.0f, 25.0f, 0.0f);
  pJig->m_pieces[6].m_vPosition = pvector(0.0f, 25.0f, 0.0f);
  // The board is 6 wide, so piece 7 lies below 1 and piece 6 lies left of 7. These two drops build
  // a corner around the place of piece 0, which is still far away and joins nothing.
  pJig->UpdatePieces(&pJig->m_pieces[7], JigsawLogic::OP_CLEAR_LIFT | JigsawLogic::OP_JOIN_DROP, 0);
  pJig->UpdatePieces(&pJig->m_pieces[6], JigsawLogic::OP_CLEAR_LIFT | JigsawLogic::OP_JOIN_DROP, 0);
  // One drop of piece 0 at the corner: it joins one neighbour directly and the
  // walk closes the other side.
  pJig->m_pieces[0].m_vPosition = pvector(2.0f, 1.0f, 0.0f);
  pJig->UpdatePieces(&pJig->m_pieces[0], JigsawLogic::OP_CLEAR_LIFT | JigsawLogic::OP_JOIN_DROP, 0);
  EXPECT_EQ(pJig->m_pieces[0].m_PieceFlags & (JigsawLogic::PF_JOINED_RIGHT | JigsawLogic::PF_JOINED_DOWN),
            JigsawLogic::PF_JOINED_RIGHT | JigsawLogic::PF_JOINED_DOWN);
  // The 2 x 2 block has four inner edges, two sides each. That is 8 of the 76 sides, so the jigsaw
  // is not complete.
  EXPECT_EQ(pJig->m_NumFittedSides, 8);
  EXPECT_FALSE(pJig->Completed());
  pJig->BuildJigsaw();
  EXPECT_TRUE(pJig->Completed());
  EXPECT_EQ(pJig->m_NumGroups, 1);
  EXPECT_EQ(pJig->PercentCompleted(), 100);
  JigsawLogic Empty;
  // A jigsaw that was never generated has nothing to count, and must still answer 0.
  EXPECT_EQ(Empty.PercentCompleted(), 0);
}

TEST_F(JigsawJoin, UnlockingMovesTheLowestMissingPieceToTheBasket) {
  JigsawLogic* pJig = JigsawManager::GetJigsaw(2, 0, false);
  // Level 2 is 7 x 5 with 14 withheld cells, the lowest of them cell 8. It is searched for here so
  // that the test does not depend on the cut.
  int32_t Lowest = -1;
  for (int32_t i = 0; i < pJig->GetNumPieces() && Lowest < 0; ++i)
    if (pJig->m_pieces[i].m_PieceFlags & JigsawLogic::PF_MISSING) Lowest = i;
  ASSERT_TRUE(pJig->UnlockAPiece());
  // Masking both flags and expecting only one shows that the piece left the missing set and
  // entered the basket in the same call.
  EXPECT_EQ(pJig->m_pieces[Lowest].m_PieceFlags & (JigsawLogic::PF_MISSING | JigsawLogic::PF_IN_BASKET),
            JigsawLogic::PF_IN_BASKET);
  EXPECT_EQ(pJig->GetNumMissingPieces(), 13);
  EXPECT_EQ(pJig->GetNumBasketPieces(), 1);
  // Level 0 withholds no pieces, so there is nothing to unlock and the basket must stay empty.
  JigsawLogic* pNone = JigsawManager::GetJigsaw(0, 0, false);
  EXPECT_FALSE(pNone->UnlockAPiece());
  EXPECT_EQ(pNone->GetNumBasketPieces(), 0);
}

TEST_F(JigsawJoin, RotationWrapsAndTheGlideEndsCentred) {
  JigsawLogic::Piece p;
  // One start is below zero and two are past a full turn: -0.5 becomes about 5.78, 7 becomes about
  // 0.72, and 20 needs three turns taken off to reach about 1.15.
  for (float Start : {-0.5f, 7.0f, 20.0f}) {
    p.m_fRotation = 0.0f;
    p.Addfrotation(Start);
    EXPECT_GE(p.m_fRotation, 0.0f) << Start;
    EXPECT_LE(p.m_fRotation, tUtil::TWO_PI) << Start;
    // The same angle: whole turns apart.
    EXPECT_NEAR(std::sin(p.m_fRotation), std::sin(Start), 1e-4f) << Start;
    EXPECT_NEAR(std::cos(p.m_fRotation), std::cos(Start), 1e-4f) << Start;
  }
  JigsawLogic* pJig = Choose(0, 0, false);
  pJig->BuildJigsaw();
  const pvector Where(100.0f, -50.0f, 0.0f);
  pJig->SetJisgawPosition(&Where, 1.0f);
  pJig->BeginMove(nullptr);
  // The frame time is a global that other code reads, so it is put back after the loop. No
  // assertion stands between, so a failure cannot skip the restore.
  const float Saved = g_fInvFrameTime;
  g_fInvFrameTime = 1.0f / 60.0f;
  for (int32_t f = 0; f < 60; ++f) pJig->UpdateMove();
  g_fInvFrameTime = Saved;
  EXPECT_TRUE(pJig->IsMoveComplete());
  EXPECT_FLOAT_EQ(pJig->m_pieces[0].m_fRotation, 0.0f);
  // The board is 6 * 25 = 150 wide and 100 high, and the first piece's centre lies 12.5 inside its
  // corner. Centred on the origin, that is (-62.5, -37.5), so the glide does not end at Where.
  EXPECT_NEAR(pJig->m_pieces[0].m_vPosition.X, 12.5f - 75.0f, 1e-3f);
  EXPECT_NEAR(pJig->m_pieces[0].m_vPosition.Y, 12.5f - 50.0f, 1e-3f);
}

TEST_F(JigsawJoin, IsLockedAndCatalogueLookups) {
  JigsawManager& rMgr = g_JigsawManager;
  // IsLocked takes the series first and then the level, the reverse of GetJigsaw. Levels 0 and 1
  // withhold nothing and are open from the start.
  EXPECT_FALSE(rMgr.IsLocked(0, 0, false));
  EXPECT_FALSE(rMgr.IsLocked(0, 1, false));
  EXPECT_TRUE(rMgr.IsLocked(0, 2, false));
  EXPECT_TRUE(rMgr.IsLocked(5, 0, false));
  // One unlocked piece is enough to open the level, although 13 are still missing.
  JigsawManager::GetJigsaw(2, 0, false)->UnlockAPiece();
  EXPECT_FALSE(rMgr.IsLocked(0, 2, false));
  EXPECT_TRUE(rMgr.IsLocked(0, 3, false));
  rMgr.m_AllJigsawsUnlocked = true;
  EXPECT_FALSE(rMgr.IsLocked(0, 3, false));
  // The manager is shared with other tests, so the override is switched off again.
  rMgr.m_AllJigsawsUnlocked = false;
  // A series withholds 14 + 25 + 25 + 32 + 20 = 116 pieces, and one was unlocked above in series
  // 0.
  EXPECT_EQ(JigsawManager::NumJigsawsPiecesLeftForSeries(0), 115);
  EXPECT_EQ(JigsawManager::NumJigsawsPiecesLeftForSeries(1), 116);
  EXPECT_EQ(JigsawManager::NumJigsawsPiecesLeftForSeries(7), 0);
  // Levels run from 0 to 6, series from 0 to 4 and direct indices from 0 to 69, so each of these
  // three lookups is one past the end and gives null.
  EXPECT_EQ(JigsawManager::GetJigsaw(7, 0, false), nullptr);
  EXPECT_EQ(JigsawManager::GetJigsaw(0, 5, false), nullptr);
  EXPECT_EQ(JigsawManager::GetJigsaw(70, JigsawManager::SERIES_DIRECT, false), nullptr);
  // The square jigsaws follow the 35 of the other type, and each series takes 7 places.
  EXPECT_EQ(JigsawManager::GetJigsaw(3, 1, true), &rMgr.m_Jigsaws[3 + 7 + 35]);
}

}  // namespace


TEST_F(JigsawJoin, AnLShapedGroupIsOneGroupInTheReleaseBuild) {
  JigsawLogic* pJig = Choose(0, 0, false);
  const int32_t W = pJig->m_Width;
  // Piece 1 joined down to 1 + W, which is joined left to W: an L.
  auto Join = [pJig](int32_t a, int32_t Side, int32_t b) {
    pJig->m_pieces[a].m_PieceFlags |= JigsawLogic::SideBit(Side);
    pJig->m_pieces[b].m_PieceFlags |= JigsawLogic::SideBit((Side + 2) % 4);
  };
  // The low four bits hold the joined sides. Clearing them leaves only the two joins made below.
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i)
    pJig->m_pieces[i].m_PieceFlags &= static_cast<uint16_t>(~0x0F);
  Join(1, 2, 1 + W);
  Join(1 + W, 3, W);
  pJig->BuildGroups();
  const int32_t N = pJig->GetNumPieces();
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(pJig->m_pieces[W].m_GroupIndex, pJig->m_pieces[1].m_GroupIndex);
  EXPECT_EQ(pJig->m_pieces[1 + W].m_GroupIndex, pJig->m_pieces[1].m_GroupIndex);
  // Three of the 24 pieces share one group, so 22 groups remain.
  EXPECT_EQ(pJig->m_NumGroups, N - 2);
#else
  // The single pass sees W before the join reaches it from 1 + W.
  EXPECT_NE(pJig->m_pieces[W].m_GroupIndex, pJig->m_pieces[1].m_GroupIndex);
  // Only one of the two joins has merged groups here, which leaves 23.
  EXPECT_EQ(pJig->m_NumGroups, N - 1);
#endif
}
