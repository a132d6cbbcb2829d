// The board at play: the timer, the buttons with their direction
// convention, and the pointer.
#include "Slide/SlideFixture.h"

// Drives a slide puzzle board with a hand-moved clock and a faked tile model, and checks its play
// time, button slides and pointer drags. ActivateSolved puts a solved board on screen with the gap
// slid to the wanted cell; tests that press buttons then call Start to pass the prompt, while
// those of the pointer alone do not. Input goes in through Frame or UpdatePointer, and results are
// read from the board, from Gap and from the calls SlideWatch recorded. That record is shared, so
// set-up calls are cleared before the step under test. Cells count along the rows, 0 at top left
// to 8.
class SlidePuzzlePlay : public SlideTest {
 protected:
  // A solved 3×3 board with its gap in the corner, on screen, after the
  // slides (gap moves) given.
  static void ActivateSolved(tSlidePuzzle& rBoard, tSlidePuzzle::tMissingPiecePosition eCorner,
                             const std::vector<tSlidePuzzle::tTileMovement>& rSlides = {}) {
    rBoard.Initialise(tSlidePuzzle::SLIDER_DIFF_EASY, eCorner);
    // A slide names the way the gap goes: from the bottom-left corner, UP then RIGHT take it from
    // cell 6 to 3 to 4. A failed ASSERT_TRUE leaves this helper but does not end the calling test.
    for (tSlidePuzzle::tTileMovement eSlide : rSlides) ASSERT_TRUE(rBoard.SlideTile(eSlide));
    rBoard.SetActive(true, nullptr, nullptr, nullptr, 42);
    // Drops the calls made by activation, so a test sees those of its own steps.
    SlideWatch_Reset();
  }
  static int32_t Gap(const tSlidePuzzle& rBoard) { return DecodedBoard::Of(rBoard).m_Gap; }
};

// One board runs through the totals 0, 250, 350, 410 and 500 ms and then the cap. Each figure
// builds on the one before, so changing one clock step shifts the later ones.
TEST_F(SlidePuzzlePlay, TimerCountsOnlyInPlayAndHoldsAtItsCap) {
  tSlidePuzzle Board;
  ActivateEasy(Board);
  m_Clock.AdvanceMilliseconds(1000);
  Frame(Board);  // the start prompt
  m_Clock.AdvanceMilliseconds(1000);
  Frame(Board);
  m_Clock.AdvanceMilliseconds(500);
  Frame(Board, tQFInput::ACTION_BUTTON1);  // started
  EXPECT_EQ(Board.GetTotalPlayTime(), 0u) << "the prompt's time is not counted";
  m_Clock.AdvanceMilliseconds(250);
  Frame(Board);
  EXPECT_EQ(Board.GetTotalPlayTime(), 250u);
  m_Clock.AdvanceMilliseconds(1000);
  // The paused frame adds nothing but still uses up its 1000 ms: the next frame adds 100, not
  // 1100.
  Frame(Board, 0, true);  // the pause menu is over the screen
  m_Clock.AdvanceMilliseconds(100);
  Frame(Board);
  EXPECT_EQ(Board.GetTotalPlayTime(), 350u);
  m_Clock.AdvanceMilliseconds(50);
  // The 50 ms before the pause and the 10 ms after it count although no frame falls between them,
  // while the 5000 ms inside do not: 350 + 50 + 10 = 410.
  Board.PauseTimer(true);
  m_Clock.AdvanceMilliseconds(5000);
  Board.PauseTimer(false);
  m_Clock.AdvanceMilliseconds(10);
  Frame(Board);
  EXPECT_EQ(Board.GetTotalPlayTime(), 410u);
  // The hint view keeps counting.
  Board.ShowHint(true);
  m_Clock.AdvanceMilliseconds(90);
  Frame(Board);
  EXPECT_EQ(Board.GetTotalPlayTime(), 500u);
  Board.ShowHint(true);
  // Past 99:59:59 it holds there.
  m_Clock.AdvanceMilliseconds(359999000);
  // 359,999,000 ms is exactly 99:59:59, so with the 500 ms already counted the sum lands beyond
  // the cap.
  Frame(Board);
  EXPECT_EQ(Board.GetTotalPlayTime(), tSlidePuzzle::MAX_PLAY_TIME);
  m_Clock.AdvanceMilliseconds(10);
  Frame(Board);
  EXPECT_EQ(Board.GetTotalPlayTime(), tSlidePuzzle::MAX_PLAY_TIME);
}

TEST_F(SlidePuzzlePlay, ASumThatWrapsHoldsAtTheCap) {
  tSlidePuzzle Board;
  ActivateEasy(Board);
  Start(Board);
  m_Clock.AdvanceMilliseconds(100000000);
  Frame(Board);
  // 100,000,000 ms is under 28 hours, below the cap, so it is counted in full and gives the wrap a
  // known total to start from.
  ASSERT_EQ(Board.GetTotalPlayTime(), 100000000u);
  // 4.2 billion more wraps the 32-bit sum below where it was.
  m_Clock.AdvanceMilliseconds(4200000000LL);
  // 4,300,000,000 less 2^32 (4,294,967,296) leaves 5,032,704. That is below the cap, so comparing
  // the sum with the cap alone would accept it; the total must also not fall below its old value.
  Frame(Board);
  EXPECT_EQ(Board.GetTotalPlayTime(), tSlidePuzzle::MAX_PLAY_TIME);
}

TEST_F(SlidePuzzlePlay, ButtonsSlideByTheConventionOnePerFrameInTheTablesOrder) {
  struct Row {
    bool m_bInvert;
    uint32_t m_Released;
    int32_t m_Gap;  // after the frame; the gap starts in the middle (cell 4)
  };
  using A = tQFInput::tAction;
  // By default a button names the way a tile moves, so the gap goes the opposite way: UP takes it
  // from 4 down to 7. Inverted, the button names the gap's own way and UP gives 1. With several
  // buttons released together, the first of up, down, left, right wins: DOWN with RIGHT gives 1,
  // not 3.
  const Row Rows[] = {
      {false, A::ACTION_UP, 7},    {false, A::ACTION_DOWN, 1},   {false, A::ACTION_LEFT, 5},
      {false, A::ACTION_RIGHT, 3}, {true, A::ACTION_UP, 1},      {true, A::ACTION_DOWN, 7},
      {true, A::ACTION_LEFT, 3},   {true, A::ACTION_RIGHT, 5},
      {false, A::ACTION_UP | A::ACTION_DOWN | A::ACTION_LEFT | A::ACTION_RIGHT, 7},
      {false, A::ACTION_DOWN | A::ACTION_RIGHT, 1},  {false, A::ACTION_LEFT | A::ACTION_RIGHT, 5},
      {true, A::ACTION_UP | A::ACTION_LEFT, 1},      {true, A::ACTION_BUTTON2, 4},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(std::to_string(r.m_bInvert) + " " + std::to_string(r.m_Released));
    tSlidePuzzle Board;
    bool bInvert = r.m_bInvert;
    Board.SetInvertDPadFlag(&bInvert);
    ActivateSolved(Board, tSlidePuzzle::SLIDER_MISSING_BOTLEFT,
                   {tSlidePuzzle::SLIDER_MOVE_UP, tSlidePuzzle::SLIDER_MOVE_RIGHT});
    Start(Board);
    // A failed press flips the convention on an untouched board; marking this one modified keeps
    // that rule out of the table.
    Board.SetModified(true);
    SlideWatch_Reset();
    Frame(Board, r.m_Released);
    EXPECT_EQ(Gap(Board), r.m_Gap);
    EXPECT_EQ(bInvert, r.m_bInvert);
    // In the middle each direction has a tile to slide, so the gap stays at 4 only for the row
    // without a direction button. A slide leaves two matching calls; a second slide in the same
    // frame would raise that count.
    const bool bPressed = r.m_Gap != 4;
    EXPECT_EQ(SlideWatch_Calls("Sound SwapTiles").size(), bPressed ? 2u : 0u);
    EXPECT_EQ(Board.PuzzleAltered(), bPressed);
  }
}

// While nothing has been moved, a press that cannot slide is taken as a sign that the player
// expects the other convention: the flag flips and the same press is tried again. UP fails with
// the gap at 6, then inverted takes it to 3. That slide marks the board modified, which ends the
// guessing.
TEST_F(SlidePuzzlePlay, AFailedPressOnAnUntouchedBoardFlipsTheConvention) {
  tSlidePuzzle Board;
  ActivateSolved(Board, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
  Start(Board);
  ASSERT_FALSE(Board.GetModified());
  // Up by default moves a tile up: no tile below the gap's bottom row.
  Frame(Board, tQFInput::ACTION_UP);
  EXPECT_TRUE(Board.GetInvertDPad());
  EXPECT_EQ(Gap(Board), 3) << "the other convention's slide is made";
  EXPECT_TRUE(Board.GetModified());
  EXPECT_TRUE(Board.PuzzleAltered());
  // Now a failed press only plays the sound.
  SlideWatch_Reset();
  Frame(Board, tQFInput::ACTION_LEFT);  // the gap left, out of column 0
  EXPECT_TRUE(Board.GetInvertDPad());
  EXPECT_EQ(Gap(Board), 3);
  EXPECT_EQ(SlideWatch_Calls("Sound SwapTiles"), (std::vector<std::string>{"Sound UI_PUZZLE_SLIDER_DRAG_1"}));
}

TEST_F(SlidePuzzlePlay, ButtonsWaitForASwapAndForAHeldPointer) {
  tSlidePuzzle Board;
  ActivateSolved(Board, tSlidePuzzle::SLIDER_MISSING_BOTLEFT, {tSlidePuzzle::SLIDER_MOVE_UP});
  Start(Board);
  SlideWatch().m_bSwapping = true;
  // DOWN would be a legal slide here, taking the gap from 3 to 0, so an unmoved gap shows that the
  // press was ignored and not that it failed.
  Frame(Board, tQFInput::ACTION_DOWN);
  EXPECT_EQ(Gap(Board), 3);
  SlideWatch().m_bSwapping = false;
  // 20 ms clears the 15 ms pointer step, without which the grab would not register.
  m_Clock.AdvanceMilliseconds(20);
  Board.UpdatePointer(tQFInput::ACTION_BUTTON1, 0.0f, 0.0f);
  ASSERT_TRUE(Board.IsDragging());
  Frame(Board, tQFInput::ACTION_DOWN);
  EXPECT_EQ(Gap(Board), 3);
  // The one sound comes from the grab; neither ignored press played anything.
  EXPECT_EQ(SlideWatch_Calls("Sound"), (std::vector<std::string>{"Sound UI_PUZZLE_SLIDER_CLICK_1#"}));
  SlideWatch().m_bSwapping = false;
}

TEST_F(SlidePuzzlePlay, AShortHoldIsAClickAndALongerOneADrag) {
  struct Row {
    uint32_t m_HoldMs;
    const char* m_Finish;
    int32_t m_Gap;  // the fake model completes only a forced move
  };
  // The two rows sit on either side of the 180 ms limit. At 179 ms the release forces the move and
  // the gap goes from 6 to 3; at 180 ms the model is left to decide, and the fake one leaves the
  // tile where it was.
  for (const Row& r : {Row{179, "FinishMoveTiles 1", 3}, Row{180, "FinishMoveTiles 0", 6}}) {
    SCOPED_TRACE(r.m_HoldMs);
    tSlidePuzzle Board;
    ActivateSolved(Board, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
    m_Asserts.Clear();
    SlideWatch().m_PositionNum = 3;  // the tile above the gap
    m_Clock.AdvanceMilliseconds(20);
    Board.UpdatePointer(tQFInput::ACTION_BUTTON1, 1.0f, 2.0f);
    m_Clock.AdvanceMilliseconds(r.m_HoldMs);
    Board.UpdatePointer(0, 1.0f, 2.0f);
    EXPECT_FALSE(Board.IsDragging());
    EXPECT_EQ(SlideWatch_Calls("FinishMoveTiles"), (std::vector<std::string>{r.m_Finish}));
    EXPECT_EQ(Gap(Board), r.m_Gap);
    // Holds for the drag that changed no cell as well: handling a tile is enough to mark the board
    // modified.
    EXPECT_TRUE(Board.GetModified());
    EXPECT_EQ(SlideWatch_Calls("Sound"),
              (std::vector<std::string>{"Sound UI_PUZZLE_SLIDER_CLICK_1#", "Sound UI_PUZZLE_SLIDER_DRAG_1"}));
    // Compares two truths, so it also demands that the message is absent after a drag or with
    // asserts off.
    EXPECT_EQ(m_Asserts.Printed() == "Mouse clicked\n", kAssertsOn && r.m_HoldMs < 180);
  }
}

TEST_F(SlidePuzzlePlay, PointerStepsAreFifteenMillisecondsApart) {
  tSlidePuzzle Board;
  ActivateSolved(Board, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
  SlideWatch().m_PositionNum = 3;
  m_Clock.AdvanceMilliseconds(14);
  Board.UpdatePointer(tQFInput::ACTION_BUTTON1, 0.0f, 0.0f);
  EXPECT_FALSE(Board.IsDragging()) << "14 ms after activation: no step";
  m_Clock.AdvanceMilliseconds(1);
  // The call refused at 14 ms did not restart the wait, so one more millisecond completes the 15.
  // The same holds for the move below.
  Board.UpdatePointer(tQFInput::ACTION_BUTTON1, 0.0f, 0.0f);
  ASSERT_TRUE(Board.IsDragging());
  m_Clock.AdvanceMilliseconds(14);
  Board.UpdatePointer(tQFInput::ACTION_BUTTON1, 0.0f, -4.0f);
  EXPECT_TRUE(SlideWatch_Calls("MoveTiles").empty());
  m_Clock.AdvanceMilliseconds(1);
  Board.UpdatePointer(tQFInput::ACTION_BUTTON1, 0.0f, -4.0f);
  EXPECT_EQ(SlideWatch_Calls("MoveTiles"), (std::vector<std::string>{"MoveTiles 3 8 0.0 -4.0"}));
}

// A grabbed tile may move only if it shares an edge with the gap, and only along the line joining
// them. Cell numbers one apart are not enough: with the gap at 3, cell 2 ends the row above and
// must stay put.
TEST_F(SlidePuzzlePlay, DragsMoveOnlyTheGapsNeighboursAlongTheirLine) {
  struct Row {
    tSlidePuzzle::tMissingPiecePosition m_Corner;
    std::vector<tSlidePuzzle::tTileMovement> m_Slides;
    int32_t m_Cell;
    int32_t m_Axis;  // 0 none, 1 across, 2 up and down
  };
  const auto UP = tSlidePuzzle::SLIDER_MOVE_UP;
  const auto RIGHT = tSlidePuzzle::SLIDER_MOVE_RIGHT;
  const auto TL = tSlidePuzzle::SLIDER_MISSING_TOPLEFT;
  const auto BL = tSlidePuzzle::SLIDER_MISSING_BOTLEFT;
  const Row Rows[] = {
      // The gap in the top-left corner (cell 0).
      {TL, {}, 1, 1}, {TL, {}, 3, 2}, {TL, {}, 4, 0}, {TL, {}, 2, 0},
      // On the left edge (cell 3): the cell before it is on the row above.
      {BL, {UP}, 0, 2}, {BL, {UP}, 6, 2}, {BL, {UP}, 4, 1}, {BL, {UP}, 2, 0},
      // In the middle (cell 4).
      {BL, {UP, RIGHT}, 1, 2}, {BL, {UP, RIGHT}, 7, 2}, {BL, {UP, RIGHT}, 3, 1}, {BL, {UP, RIGHT}, 5, 1},
      {BL, {UP, RIGHT}, 0, 0}, {BL, {UP, RIGHT}, 8, 0},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(std::to_string(r.m_Corner) + " " + std::to_string(r.m_Slides.size()) + " cell " + std::to_string(r.m_Cell));
    tSlidePuzzle Board;
    ActivateSolved(Board, r.m_Corner, r.m_Slides);
    SlideWatch().m_PositionNum = r.m_Cell;
    m_Clock.AdvanceMilliseconds(20);
    Board.UpdatePointer(tQFInput::ACTION_BUTTON1, 0.0f, 0.0f);
    // Both offsets are non-zero, so the recorded call shows which one was kept and that the other
    // was zeroed.
    Board.UpdateDrag(5.0f, 7.0f);
    const DecodedBoard d = DecodedBoard::Of(Board);
    int32_t Tile = 0;
    while (Tile < 8 && d.m_Cells[Tile] != r.m_Cell) ++Tile;
    std::vector<std::string> Expected;
    if (r.m_Axis == 1) Expected.push_back("MoveTiles " + std::to_string(Tile) + " 8 5.0 0.0");
    if (r.m_Axis == 2) Expected.push_back("MoveTiles " + std::to_string(Tile) + " 8 0.0 7.0");
    EXPECT_EQ(SlideWatch_Calls("MoveTiles"), Expected);
    // A click away from the gap completes nothing.
    m_Clock.AdvanceMilliseconds(20);
    // Released after 20 ms this is a click, which forces the move, so the gap changes for
    // neighbours and stays for the rest.
    Board.UpdatePointer(0, 0.0f, 0.0f);
    EXPECT_EQ(Gap(Board) != d.m_Gap, r.m_Axis != 0);
  }
}
