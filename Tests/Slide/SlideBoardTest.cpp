// The board's cells and slides, and its seeded shuffle.
#include <cstdlib>

#include "QFMaths/QFAlgebra.h"
#include "Slide/SlideFixture.h"

// Checks slide boards by decoding their saved record and comparing it with rules worked out
// separately in the tests. The first group covers single slides, the home of the gap for each
// corner and long random play. The second replays every checked shuffle on a small model that
// seeds the same generator, then compares the generator's state and the final cells. Because the
// replay reseeds that shared generator, its state must be read right after the board's own
// shuffle.
class SlidePuzzleBoard : public SlideTest {};
class SlidePuzzleShuffle : public SlideTest {};

TEST_F(SlidePuzzleBoard, SolvedThreeByThreeAndItsSlides) {
  tSlidePuzzle Board;
  Board.Initialise(tSlidePuzzle::SLIDER_DIFF_EASY, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
  DecodedBoard d = DecodedBoard::Of(Board);
  // Entries are per tile and hold the tile's cell. With the gap at home on cell 6, tiles 6 and 7
  // belong on cells 7 and 8.
  EXPECT_EQ(d.m_Cells, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7, 8}));
  EXPECT_EQ(d.m_Gap, 6);
  EXPECT_EQ(Board.GetPuzzleDifficulty(), 0u);
  EXPECT_TRUE(Board.IsPuzzleFinished());
  // The bottom row and the left column: nothing moves.
  EXPECT_FALSE(Board.SlideDown());
  EXPECT_FALSE(Board.SlideLeft());
  EXPECT_EQ(DecodedBoard::Of(Board).m_Cells, d.m_Cells);
  EXPECT_EQ(DecodedBoard::Of(Board).m_Gap, 6);
  // Directions name the gap's move: it goes from cell 6 to cell 3, and tile 3 drops to cell 6.
  // That tile is one row from home, hence a difficulty of 1.
  EXPECT_TRUE(Board.SlideUp());
  d = DecodedBoard::Of(Board);
  EXPECT_EQ(d.m_Cells[3], 6);
  EXPECT_EQ(d.m_Gap, 3);
  EXPECT_EQ(Board.GetPuzzleDifficulty(), 1u);
  EXPECT_FALSE(Board.IsPuzzleFinished());
  EXPECT_FALSE(Board.SlideTile(tSlidePuzzle::SLIDER_MOVE_MAX));
  EXPECT_EQ(tSlidePuzzle::GetOppositeMovement(tSlidePuzzle::SLIDER_MOVE_LEFT), tSlidePuzzle::SLIDER_MOVE_RIGHT);
  EXPECT_EQ(tSlidePuzzle::GetOppositeMovement(tSlidePuzzle::SLIDER_MOVE_MAX), tSlidePuzzle::SLIDER_MOVE_MAX);
}

TEST_F(SlidePuzzleBoard, EachCornerPutsTheGapOnItsHome) {
  for (int32_t Difficulty = 0; Difficulty < 4; ++Difficulty) {
    const int32_t w = Difficulty + 3;
    // Top-left, top-right, bottom-left, bottom-right, in the order of the corner values. For width
    // 4 these are cells 0, 3, 12 and 15.
    const int32_t Homes[4] = {0, w - 1, w * (w - 1), w * w - 1};
    for (int32_t Corner = 0; Corner < 4; ++Corner) {
      SCOPED_TRACE(std::to_string(Difficulty) + " " + std::to_string(Corner));
      tSlidePuzzle Board;
      Board.Initialise(static_cast<tSlidePuzzle::tPuzzleDifficulty>(Difficulty),
                       static_cast<tSlidePuzzle::tMissingPiecePosition>(Corner));
      const DecodedBoard d = DecodedBoard::Of(Board);
      EXPECT_EQ(d.m_Width, w);
      EXPECT_EQ(d.m_NumTiles, w * w - 1);
      EXPECT_EQ(d.m_GapHome, Homes[Corner]);
      EXPECT_EQ(d.m_Gap, Homes[Corner]);
      for (int32_t t = 0; t < d.m_NumTiles; ++t) EXPECT_EQ(d.m_Cells[t], d.Home(t));
    }
  }
  // A corner out of range falls back to the top-left, with a report.
  tSlidePuzzle Board;
  Board.Initialise(tSlidePuzzle::SLIDER_DIFF_EASY, static_cast<tSlidePuzzle::tMissingPiecePosition>(7));
  EXPECT_EQ(DecodedBoard::Of(Board).m_GapHome, 0);
  // One report for the whole test also shows that the sixteen valid combinations made none.
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0);
}

TEST_F(SlidePuzzleBoard, AThousandRandomSlidesKeepTheBoardReachable) {
  tSlidePuzzle Board;
  Board.Initialise(tSlidePuzzle::SLIDER_DIFF_VERYHARD, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
  Board.RandomisePieces(tSlidePuzzle::SLIDER_DIFF_VERYHARD, 3);
  std::srand(5);
  // Results are ignored, since a slide against an edge is refused. Reachability must hold whatever
  // sequence the C library's rand gives.
  for (int32_t i = 0; i < 1000; ++i) Board.SlideTile(static_cast<tSlidePuzzle::tTileMovement>(std::rand() % 4));
  const DecodedBoard d = DecodedBoard::Of(Board);
  EXPECT_TRUE(Reachable(d, d.m_Cells, d.m_Gap));
  // The stored start is checked as well, because play must leave it a valid board to restart from.
  EXPECT_TRUE(Reachable(d, d.m_Start, d.m_GapStart));
}

// The shuffle as the test reads it: the same walk on cells of its own.
struct ShuffleModel {
  int32_t w, n, GapHome;
  std::vector<int32_t> Cells;  // per tile, gap last
  int32_t Home(int32_t t) const { return t < GapHome ? t : t + 1; }
  // Sums each tile's column and row distance from home, leaving the gap out. On a 3×3 board with
  // tile 3 moved from cell 3 to cell 6, the sum is 1.
  uint32_t Disorder() const {
    uint32_t s = 0;
    for (int32_t t = 0; t + 1 < n; ++t)
      s += std::abs(Cells[t] % w - Home(t) % w) + std::abs(Cells[t] / w - Home(t) / w);
    return s;
  }
  // Directions are 0 up, 1 down, 2 left, 3 right, as the gap moves. A move over an edge changes
  // nothing: at width 3, a gap on cell 6 cannot go left because 6 % 3 is 0.
  void Slide(int32_t Dir) {
    const int32_t g = Cells[n - 1];
    int32_t To = -1;
    if (Dir == 0 && g >= w) To = g - w;
    if (Dir == 1 && g < w * (w - 1)) To = g + w;
    if (Dir == 2 && g % w != 0) To = g - 1;
    if (Dir == 3 && (g + 1) % w != 0) To = g + 1;
    if (To < 0) return;
    for (int32_t t = 0; t + 1 < n; ++t)
      if (Cells[t] == To) Cells[t] = g;
    Cells[n - 1] = To;
  }
};

// The board's cells after a shuffle, compared with the test's own walk:
// the draws, the early end at the target, the snapshot of the latest most
// disordered position restored when the steps run out, and the gap's walk
// home.
void ExpectShuffleFollowsItsWalk(const tSlidePuzzle& rBoard, const DecodedBoard& d, int32_t ShuffleDifficulty,
                                 uint32_t Idx, uint32_t DrawsAfter, int32_t (&rEndings)[2]) {
  const uint32_t Targets[4] = {25, 60, 120, 200};
  // 1000 steps for the easiest setting, up to 4000 for the hardest.
  const uint32_t MaxSteps = (ShuffleDifficulty + 1) * 1000u;
  ShuffleModel m{d.m_Width, d.m_Width * d.m_Height, d.m_GapHome, {}};
  for (int32_t t = 0; t + 1 < m.n; ++t) m.Cells.push_back(m.Home(t));
  m.Cells.push_back(d.m_GapHome);
  std::vector<int32_t> Snapshot = m.Cells;
  uint32_t Best = 0, D = 0, Steps = 0;
  // The value 4 means that no direction is barred yet, so the first draw is among all four.
  int32_t Last = 4;
  QFAlgebra_SetRand(Idx + MaxSteps);
  while (Steps < MaxSteps) {
    uint32_t r = Last == 4 ? QFAlgebra_Rnd(4) : QFAlgebra_Rnd(3);
    // Spreads three draws over the four directions without the barred one. With 1 barred, draws 0,
    // 1 and 2 become 0, 2 and 3.
    if (Last != 4 && r >= static_cast<uint32_t>(Last)) ++r;
    ++Steps;
    m.Slide(static_cast<int32_t>(r));
    // The XOR pairs 0 with 1 and 2 with 3. The opposite is barred even when the slide was blocked
    // by an edge, and a blocked slide still costs a step and a draw.
    Last = static_cast<int32_t>(r ^ 1);  // the opposite direction
    D = m.Disorder();
    if (D >= Targets[ShuffleDifficulty]) break;
    // With >=, a later position of equal disorder replaces the earlier snapshot. A position that
    // reaches the target never gets here, as the loop has already ended.
    if (D >= Best) Best = D, Snapshot = m.Cells;
  }
  EXPECT_EQ(QFAlgebra_GetRand(), DrawsAfter) << "the board drew as many numbers as its walk";
  ++rEndings[D >= Targets[ShuffleDifficulty] ? 0 : 1];
  // After an early end Best lies below the target and so below D, which keeps the final position.
  // If the two are equal, the last position is already the snapshot.
  if (Best > D) m.Cells = Snapshot;
  // The gap goes home by columns first, then by rows. Each slide also moves a tile, so another
  // order would leave other cells.
  const int32_t w = m.w;
  while (m.Cells[m.n - 1] % w > d.m_GapHome % w) m.Slide(2);
  while (m.Cells[m.n - 1] % w < d.m_GapHome % w) m.Slide(3);
  while (m.Cells[m.n - 1] / w > d.m_GapHome / w) m.Slide(0);
  while (m.Cells[m.n - 1] / w < d.m_GapHome / w) m.Slide(1);
  for (int32_t t = 0; t + 1 < m.n; ++t) ASSERT_EQ(d.m_Cells[t], m.Cells[t]) << ShuffleDifficulty << " " << Idx;
  (void)rBoard;
}

TEST_F(SlidePuzzleShuffle, EveryShuffleIsReachableWithTheGapHomeAndFollowsItsWalk) {
  int32_t Endings[2] = {0, 0};  // target reached, steps ran out
  for (int32_t Difficulty = 0; Difficulty < 4; ++Difficulty) {
    for (int32_t Corner = 0; Corner < 4; ++Corner) {
      for (uint32_t Idx = 0; Idx < 250; ++Idx) {
        tSlidePuzzle Board;
        Board.Initialise(static_cast<tSlidePuzzle::tPuzzleDifficulty>(Difficulty),
                         static_cast<tSlidePuzzle::tMissingPiecePosition>(Corner));
        Board.RandomisePieces(static_cast<tSlidePuzzle::tPuzzleDifficulty>(Difficulty), Idx);
        // Taken before the replay, which seeds the generator again.
        const uint32_t After = QFAlgebra_GetRand();
        const DecodedBoard d = DecodedBoard::Of(Board);
        ASSERT_EQ(d.m_Gap, d.m_GapHome) << Difficulty << " " << Corner << " " << Idx;
        ASSERT_EQ(d.m_GapStart, d.m_Gap);
        ASSERT_EQ(d.m_Start, d.m_Cells);
        ASSERT_TRUE(Reachable(d, d.m_Cells, d.m_Gap)) << Difficulty << " " << Corner << " " << Idx;
        // The walk checked on the boards the game makes.
        if (Corner == tSlidePuzzle::SLIDER_MISSING_BOTLEFT)
          ExpectShuffleFollowsItsWalk(Board, d, Difficulty, Idx, After, Endings);
      }
    }
  }
  // The game's targets lie beyond what its walks reach; a large board
  // shuffled to a small board's target ends early.
  for (uint32_t Idx = 0; Idx < 20; ++Idx) {
    // A 6×6 board has 35 tiles to add to the disorder, while the easy setting asks for only 25
    // within 1000 steps.
    tSlidePuzzle Board;
    Board.Initialise(tSlidePuzzle::SLIDER_DIFF_VERYHARD, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
    Board.RandomisePieces(tSlidePuzzle::SLIDER_DIFF_EASY, Idx);
    const uint32_t After = QFAlgebra_GetRand();
    const DecodedBoard d = DecodedBoard::Of(Board);
    EXPECT_TRUE(Reachable(d, d.m_Cells, d.m_Gap));
    ExpectShuffleFollowsItsWalk(Board, d, tSlidePuzzle::SLIDER_DIFF_EASY, Idx, After, Endings);
  }
  // Both counts must be above zero, or one of the two endings would have gone unchecked.
  EXPECT_GT(Endings[0], 0) << "some shuffle reaches its target";
  EXPECT_GT(Endings[1], 0) << "some shuffle runs out of steps";
}

TEST_F(SlidePuzzleShuffle, TheSameIndexShufflesAlikeAndNeighboursDiffer) {
  tSlidePuzzle a, b, c;
  for (tSlidePuzzle* p : {&a, &b, &c}) p->Initialise(tSlidePuzzle::SLIDER_DIFF_EASY, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
  a.RandomisePieces(tSlidePuzzle::SLIDER_DIFF_EASY, 0);
  QFAlgebra_SetRand(12345);  // the generator's earlier state does not matter
  b.RandomisePieces(tSlidePuzzle::SLIDER_DIFF_EASY, 0);
  c.RandomisePieces(tSlidePuzzle::SLIDER_DIFF_EASY, 1);
  EXPECT_EQ(DecodedBoard::Of(a).m_Cells, DecodedBoard::Of(b).m_Cells);
  EXPECT_NE(DecodedBoard::Of(a).m_Cells, DecodedBoard::Of(c).m_Cells);
  EXPECT_GT(a.GetPuzzleDifficulty(), 0u);
}
