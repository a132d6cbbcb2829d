// The board's states from the start prompt to the finished picture, the
// hint and the restart, what the release build changes in them, and what
// they show on the puzzle HUD (its swap of the times, its information panel).
#include "DB/DBPackage.h"
#include "Screen/ScreenGameOptions.h"
#include "Slide/SlideFixture.h"

// Takes a board from the start prompt through play, hint, completion, score view and finished
// picture to a replay or restart, checking the state, the recorded calls and the HUD after the
// steps. Some tests use the manager's own board, set up by ShowBoard and stepped by MgrFrame;
// others step a local board with Frame. Take reads the record and empties it, so each check covers
// the calls since the last one and the order of the checks matters. Expectations split on
// ORBIAN_RELEASE_BUILD where the two builds differ.
class SlidePuzzleStates : public SlideTest {
 protected:
  // The calls of the state table (sounds and the jingle included).
  static constexpr const char* kStateCalls =
      "ShowNavBar ShowStartPrompt HideTips EnableParticles Sound FadeTile ZoomToSlider "
      "ZoomOutMoveCentre SetSlideHUDInfo ResetPuzzle ShowPiece IsUserOverBackButton";

  // Series index 0 with one level-1 slide puzzle, shown, its best time 5 s.
  tSlidePuzzle* ShowBoard() {
    LoadContent({{1}});
    // 5000 ms is the time to beat: the tests finish in 1234 ms to beat it and in 6000 ms to miss
    // it.
    tOrbianSaveSystem::Get()->GetProfileShared()->UpdateSliderHighScores("Ann", 5000, 0, 0);
    Mgr()->SetActivePuzzle(0, 0, nullptr, 77);
    tSlidePuzzle* pBoard = Mgr()->GetActivePuzzle();
    // ASSERT_NE cannot be used in a function that returns a value, so this only reports the
    // failure; callers must check the pointer before using it.
    EXPECT_NE(pBoard, nullptr);
    if (pBoard) pBoard->SetDBPuzzle(SlidePuzzle(0, 0));
    SlideWatch_Reset();
    return pBoard;
  }
  // Runs one manager update with the given buttons released, then clears them so that the next
  // frame does not see the same release again.
  static void MgrFrame(uint32_t Released = 0) {
    tMenuLib::Get()->SetReleasedButtons(0, Released);
    Mgr()->Update(false);
    tMenuLib::Get()->SetReleasedButtons(0, 0);
  }
  static std::vector<std::string> Take(const std::string& Names = kStateCalls) {
    std::vector<std::string> Calls = SlideWatch_Calls(Names);
    // Empties the whole record, including calls that Names did not ask for; a check on those must
    // come before Take.
    SlideWatch().m_Calls.clear();
    return Calls;
  }
};

TEST_F(SlidePuzzleStates, AWalkThroughEveryStateMakesTheTablesCalls) {
  tSlidePuzzle* pBoard = ShowBoard();
  ASSERT_NE(pBoard, nullptr);
  // Kept from before any move, to build the reset call expected when the puzzle is played again.
  const DecodedBoard Start = DecodedBoard::Of(*pBoard);

  MgrFrame();
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_WAIT_FOR_USER);
  EXPECT_EQ(Take(), (std::vector<std::string>{"ShowNavBar 1"}));
  EXPECT_FALSE(tScreenGameOptions::m_bPauseOnReconnection);
  m_Clock.AdvanceMilliseconds(700);
  MgrFrame(tQFInput::ACTION_BUTTON1);
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_IN_PROGRESS);
  std::vector<std::string> Expected{"ShowStartPrompt 0"};
#if ORBIAN_RELEASE_BUILD
  // The release build asks whether the pointer is over Back before it accepts the start, so this
  // call comes first.
  Expected.insert(Expected.begin(), "IsUserOverBackButton 0");
#endif
  EXPECT_EQ(Take(), Expected);
  EXPECT_TRUE(tScreenGameOptions::m_bPauseOnReconnection);

  // The hint view on the way.
  pBoard->ShowHint(true);
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_VIEW_IMAGE);
  pBoard->ShowHint(true);
  // Closing the hint repeats the same two fades with their middle values swapped, which undoes the
  // opening.
  EXPECT_EQ(Take(), (std::vector<std::string>{"FadeTile 1 1 10", "FadeTile 3 0 10", "FadeTile 1 0 10", "FadeTile 3 1 10"}));

  SolveByHand(*pBoard);
  // Set by hand so that the check after completion can tell whether the build cleared it.
  pBoard->SetModified(true);
  // Throws away what solving recorded, leaving the completing frame's calls on their own.
  Take();
  m_Clock.AdvanceMilliseconds(1234);
  MgrFrame();
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_REPLACE_TILE);
  EXPECT_EQ(Take(), (std::vector<std::string>{"HideTips", "EnableParticles 1 500", "Sound PlayRandomJingle",
                                              "FadeTile 0 1 10"}));
  EXPECT_TRUE(tDBPackage::Get().GetProgression().IsSlidePuzzleCompleted(SlidePuzzle(0, 0)));
  EXPECT_FALSE(tScreenGameOptions::m_bPauseOnReconnection);
  EXPECT_EQ(pBoard->GetModified(), !ORBIAN_RELEASE_BUILD) << "the release build withdraws Restart at once";
  EXPECT_TRUE(pBoard->ViewingHighScore());

  // This wait and the next 500 ms come after completion. Were they counted, the total checked
  // further down would be 2234 and not 1234.
  m_Clock.AdvanceMilliseconds(500);
  EXPECT_EQ(HUDSwap(), 0);
  MgrFrame();
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_VIEWING_SCORE);
  EXPECT_EQ(Take(), (std::vector<std::string>{"FadeTile 1 1 10", "FadeTile 2 0 10", "ZoomToSlider"}));
  EXPECT_EQ(HUDSwap(), 1) << "1.234 s beats the best 5 s: the times swap";
  EXPECT_EQ(HUDInfo(), 0);
  EXPECT_TRUE(pBoard->DoneBestScoreAnim());

  SlideWatch().m_TransitionPoint = 0.7f;
  m_Clock.AdvanceMilliseconds(500);
  MgrFrame();
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_VIEWING_SCORE) << "not yet near the board";
  SlideWatch().m_TransitionPoint = 0.8f;
  // The clock has not moved since the last frame, so the camera's transition point alone ends the
  // score view, at a limit above 0.7 and no higher than 0.8.
  MgrFrame();
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_DISPLAY_IMAGE);
  EXPECT_EQ(Take(), (std::vector<std::string>{"ZoomOutMoveCentre", "ShowStartPrompt 1"}));
  EXPECT_EQ(HUDInfo(), 1) << "the information fades in over the finished picture";

  MgrFrame();
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_DISPLAY_IMAGE);
  EXPECT_TRUE(SlideWatch_Calls("UpdateTiles").empty()) << "the finished picture stands still";
  // Clears the calls of the still frame, so that the particle check below sees one update.
  SlideWatch().m_Calls.clear();
  EXPECT_EQ(pBoard->GetTotalPlayTime(), 1234u) << "no time counts after completion";
  m_Clock.AdvanceMilliseconds(500);
  MgrFrame(tQFInput::ACTION_BUTTON1);
  // The sparks advance by the time since the last update, at most 30 ms.
  EXPECT_EQ(SlideWatch_Calls("UpdateParticles"), (std::vector<std::string>{"UpdateParticles 30"}));
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_IN_PROGRESS) << "played again without the prompt";
  std::string Reset = "ResetPuzzle 3 3";
  // The expected call lists the size, then each piece's start cell, then the gap's. Taking them
  // from the first snapshot proves that a replay deals the same start again and not a new shuffle.
  for (int32_t c : Start.m_Start) Reset += " " + std::to_string(c);
  Reset += " " + std::to_string(Start.m_GapStart);
  // The order counts too: the picture's fades are undone and the prompt hidden before the pieces
  // are reset, and piece 8 is hidden last.
  EXPECT_EQ(Take(), (std::vector<std::string>{"FadeTile 1 0 10", "FadeTile 3 1 10", "ShowStartPrompt 0",
                                              "SetSlideHUDInfo", Reset, "ShowPiece 8 0"}));
  EXPECT_EQ(HUDInfo(), 0) << "the information fades out for the new game";
  EXPECT_EQ(HUDSwap(), 0) << "the swap is rewound";
  EXPECT_EQ(pBoard->GetTotalPlayTime(), 0u);
  EXPECT_TRUE(tScreenGameOptions::m_bPauseOnReconnection);
  Mgr()->SetActivePuzzle(-1, -1, nullptr, -1);
}

// With false, ShowHint acts as the held button: after one toggle it ignores further calls until a
// frame sees ACTION_BUTTON3 released. With true it toggles on each call. Neither opens the hint
// before play has started.
TEST_F(SlidePuzzleStates, TheHintTogglesInPlayAndWaitsForItsButtonsRelease) {
  tSlidePuzzle Board;
  ActivateEasy(Board);
  Board.ShowHint(false);
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_BEGIN) << "no hint before the board starts";
  Start(Board);
  Board.ShowHint(false);
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_VIEW_IMAGE);
  Board.ShowHint(false);
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_VIEW_IMAGE) << "the button is still held";
  // Releasing a different button must not end the wait.
  Frame(Board, tQFInput::ACTION_BUTTON2);
  Board.ShowHint(false);
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_VIEW_IMAGE);
  Frame(Board, tQFInput::ACTION_BUTTON3);
  Board.ShowHint(false);
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_IN_PROGRESS);
  // Closing the hint by button starts the wait again; this release ends it.
  Frame(Board, tQFInput::ACTION_BUTTON3);
  // The screen's hint function does not wait.
  Board.ShowHint(true);
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_VIEW_IMAGE);
  Board.ShowHint(true);
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_IN_PROGRESS);
}

TEST_F(SlidePuzzleStates, RestartReturnsEveryPieceToItsStart) {
  tSlidePuzzle Board;
  ActivateEasy(Board, 4);
  Start(Board);
  const DecodedBoard Before = DecodedBoard::Of(Board);
  Frame(Board, tQFInput::ACTION_DOWN);
  Frame(Board, tQFInput::ACTION_RIGHT);
  m_Clock.AdvanceMilliseconds(3000);
  Frame(Board);
  // If the presses had moved nothing, finding the pieces at their start after the restart would
  // prove nothing.
  ASSERT_NE(DecodedBoard::Of(Board).m_Cells, Before.m_Cells);
  Board.SetScoreSaved(true);
  // Restart(true) goes back to STATE_BEGIN, so the prompt comes again; Restart(false), used in the
  // next test, goes on in play.
  Board.Restart(true);
  const DecodedBoard After = DecodedBoard::Of(Board);
  EXPECT_EQ(After.m_Cells, Before.m_Start);
  EXPECT_EQ(After.m_Gap, Before.m_GapStart);
  EXPECT_EQ(Board.GetTotalPlayTime(), 0u);
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_BEGIN);
  EXPECT_FALSE(Board.GetModified());
  // The restart moved pieces, so the board counts as altered although it is no longer modified by
  // the player.
  EXPECT_TRUE(Board.PuzzleAltered());
  EXPECT_FALSE(Board.GetScoreSaved());
}

TEST_F(SlidePuzzleStates, ReleaseBuildBackPressNewBestFlagAndRestartFromTheHint) {
  // The active content puzzle's best time is 5 s.
  ASSERT_NE(ShowBoard(), nullptr);
  tSlidePuzzle Board;
  ActivateEasy(Board);
  Frame(Board);
  // The main button over Back before the board starts.
  SlideWatch().m_bOverBack = true;
  // Clears the calls alone, so the fake answer that the pointer is over Back stays in force.
  SlideWatch().m_Calls.clear();
  Frame(Board, tQFInput::ACTION_BUTTON1);
#if ORBIAN_RELEASE_BUILD
  // The release build leaves that press to the Back button and keeps the prompt up, so a second
  // press away from Back is needed to start. The debug build has already started on the first.
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_WAIT_FOR_USER);
  EXPECT_TRUE(SlideWatch_Calls("UpdateTiles").empty()) << "no model update that frame";
  EXPECT_EQ(SlideWatch_Calls("IsUserOverBackButton"), (std::vector<std::string>{"IsUserOverBackButton 0"}));
  SlideWatch().m_bOverBack = false;
  Frame(Board, tQFInput::ACTION_BUTTON1);
#endif
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_IN_PROGRESS);
  // A restart from the hint view shows the tiles first (release build).
  Board.ShowHint(false);
  SlideWatch().m_Calls.clear();
  Board.SetNewHighScore(true);
  Board.Restart(false);
  const std::vector<std::string> Calls = SlideWatch_Calls("FadeTile ResetPuzzle");
  // Guards the indexing below, which would read past the end of an empty list.
  ASSERT_FALSE(Calls.empty());
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(Calls[0], "FadeTile 1 0 10");
    EXPECT_EQ(Calls[1], "FadeTile 3 1 10");
    // The release build's restart drops a new-best flag left from the earlier game; the debug
    // build keeps it.
    EXPECT_FALSE(Board.GetNewHighScore());
  } else {
    EXPECT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(Board.GetNewHighScore());
  }
  EXPECT_EQ(Board.GetState(), tSlidePuzzle::STATE_IN_PROGRESS);
  // The new-best flag reaches the results in the release build: 6 s does
  // not beat the best 5 s, yet the times swap.
  m_Clock.AdvanceMilliseconds(6000);
  // Counts the 6 s while still in play; time passing after the board is solved would not be added.
  Frame(Board);
  SolveByHand(Board);
  Frame(Board);
  ASSERT_EQ(Board.GetState(), tSlidePuzzle::STATE_REPLACE_TILE);
  ASSERT_GE(Board.GetTotalPlayTime(), 6000u);
  // Set only now, between completion and the score view: the release build's restart cleared the
  // earlier one, and the next frame reads it to decide on the swap.
  Board.SetNewHighScore(true);
  Frame(Board);
  ASSERT_EQ(Board.GetState(), tSlidePuzzle::STATE_VIEWING_SCORE);
  EXPECT_EQ(HUDSwap(), 1);
  // Its picture was offered for tagging while on screen, and is withdrawn.
  EXPECT_EQ(GalleryTest_TaggableImages().size(), 2u);
  Board.SetActive(false, nullptr, nullptr, nullptr, 42);
  EXPECT_EQ(GalleryTest_TaggableImages(), (std::vector<std::string>{"77 0"}));
  Mgr()->SetActivePuzzle(-1, -1, nullptr, -1);
}

// The same path as the walk but finished in 6 s against a best of 5 s, with no new-best flag set,
// so the release build has no reason to swap the times.
TEST_F(SlidePuzzleStates, ATimeThatDoesNotBeatTheBestSwapsNothingUnlessForced) {
  tSlidePuzzle* pBoard = ShowBoard();
  ASSERT_NE(pBoard, nullptr);
  MgrFrame();
  MgrFrame(tQFInput::ACTION_BUTTON1);
  ASSERT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_IN_PROGRESS);
  m_Clock.AdvanceMilliseconds(6000);
  MgrFrame();
  SolveByHand(*pBoard);
  MgrFrame();
  ASSERT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_REPLACE_TILE);
  // No clock step is needed here: one further frame takes the board from replacing the tile to the
  // score view, where the swap is decided.
  MgrFrame();
  ASSERT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_VIEWING_SCORE);
  // The debug build always plays the swap; the release build only for a new
  // best.
  EXPECT_EQ(HUDSwap(), ORBIAN_RELEASE_BUILD ? 0 : 1);
  Mgr()->SetActivePuzzle(-1, -1, nullptr, -1);
}
