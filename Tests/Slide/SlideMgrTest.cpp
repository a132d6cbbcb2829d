// The manager: content puzzles to boards, the active board and its
// forwards, and the saved chunk "SliderPuzzle".
#include "Platform/ByteOrder.h"
#include "Screen/ScreenGameOptions.h"
#include "Slide/SlideFixture.h"

// Exercises the slide manager from content to saved bytes. The first group loads series, opens
// puzzles by series and number, and checks which board becomes active and how calls are forwarded
// to it. The second moves the boards, saves them into a chunk, alters or reloads the bytes and
// compares whole records. The manager is one shared instance, so a test sets up the state it
// relies on by activating, resetting or playing boards. Content must be loaded before a puzzle is
// opened through it.
class SlidePuzzleMgr : public SlideTest {};
class SlidePuzzleSave : public SlideTest {
 protected:
  // A 12-byte header and 30 records of 82 bytes: 12 + 2460 = 2472. The header holds the version at
  // 0, the board count at 4 and the D-pad convention at 8.
  static constexpr int32_t kChunkSize = 2472;
  static std::vector<uint8_t> Saved() {
    std::vector<uint8_t> Bytes(kChunkSize, 0);
    tSlidePuzzleMgr::SaveData(Bytes.data(), kChunkSize, nullptr);
    return Bytes;
  }
  // Cuts out one board's 82 bytes; board 7, for example, covers bytes 586 to 667.
  static std::vector<uint8_t> Record(const std::vector<uint8_t>& rChunk, int32_t Board) {
    return std::vector<uint8_t>(rChunk.begin() + 12 + 82 * Board, rChunk.begin() + 12 + 82 * (Board + 1));
  }
  // Every board moved: slides, play time and the modified flag.
  void PlayEveryBoard() {
    for (int32_t b = 0; b < 30; ++b) {
      tSlidePuzzle* pBoard = Mgr()->GetPuzzle(b);
      // On boards as first made, the gap is at the bottom left of at least three rows, so up works
      // twice and right works after up.
      pBoard->SlideTile(tSlidePuzzle::SLIDER_MOVE_UP);
      pBoard->SlideTile(b % 2 ? tSlidePuzzle::SLIDER_MOVE_RIGHT : tSlidePuzzle::SLIDER_MOVE_UP);
      // Boards 0, 3, 6 and so on stay unmodified, so both values of the flag pass through the
      // chunk.
      pBoard->SetModified(b % 3 != 0);
    }
    // Some play time on board 7.
    tSlidePuzzle* pBoard = Mgr()->GetPuzzle(7);
    pBoard->SetActive(true, nullptr, nullptr, nullptr, 5);
    Start(*pBoard);
    m_Clock.AdvanceMilliseconds(4321);
    // The elapsed time enters the board's total in this update, so the frame must follow the
    // clock's advance and precede the deactivation.
    Frame(*pBoard);
    pBoard->SetActive(false, nullptr, nullptr, nullptr, 5);
    Mgr()->SetInvertDPad(true);
  }
};

TEST_F(SlidePuzzleMgr, ContentPuzzlesOpenTheBoardsOfTheirLevels) {
  LoadContent({{1}, {1}, {1, 1, 2, 2, 3, 4}});
  // Each series owns six boards, so series index 2 starts at 12. Within the six, level 1 has
  // offsets 0 and 1, level 2 has 2 and 5, level 3 has 3 and level 4 has 4. The second level-2
  // puzzle therefore opens board 17, not 15.
  const int32_t Boards[6] = {12, 13, 14, 17, 15, 16};
  for (int32_t n = 0; n < 6; ++n) {
    Mgr()->SetActivePuzzle(2, n, nullptr, 100 + n);
    EXPECT_EQ(Mgr()->GetActiveBoardIndex(), Boards[n]) << n;
    EXPECT_EQ(Mgr()->GetActivePuzzleIndex(), n);
    EXPECT_EQ(Mgr()->GetActiveSeriesIndex(), 2);
    EXPECT_EQ(Mgr()->GetActivePuzzle(), Mgr()->GetPuzzle(Boards[n]));
    EXPECT_TRUE(Mgr()->GetPuzzle(Boards[n])->IsActive());
    if (n == 0) {
      EXPECT_EQ(GalleryTest_TaggableImages(), (std::vector<std::string>{"100 2"})) << "its picture offered for tagging";
    }
    if (n > 0) {
      EXPECT_FALSE(Mgr()->GetPuzzle(Boards[n - 1])->IsActive());
    }
  }
  EXPECT_EQ(tScreenGameOptions::GetCurrentSeries(), 2);
  EXPECT_EQ(DecodedBoard::Of(*Mgr()->GetPuzzle(16)).m_Width, 6);
  Mgr()->SetActivePuzzle(-1, -1, nullptr, -1);
  EXPECT_EQ(Mgr()->GetActivePuzzle(), nullptr);
  EXPECT_FALSE(Mgr()->GetPuzzle(16)->IsActive());
}

TEST_F(SlidePuzzleMgr, APuzzleThatSelectsNoBoardActivatesNone) {
  LoadContent({{1, 0, 5, 1, 1}});
  struct Row {
    int32_t m_Series, m_Number;
    const char* m_Why;
  };
  // Puzzles 0 and 3 take the two level-1 boards of the series, which leaves none for puzzle 4.
  const Row Rows[] = {{0, 1, "level 0"}, {0, 2, "level 5"}, {0, 4, "a third level-1 puzzle"},
                      {0, 9, "no such puzzle"}, {3, 0, "no such series"}, {9, 0, "a series past the boards"}};
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.m_Why);
    // Board 0 is opened again in every round, so that the failed request has an active board to
    // clear.
    Mgr()->SetActivePuzzle(0, 0, nullptr, 1);
    ASSERT_EQ(Mgr()->GetActiveBoardIndex(), 0);
    Mgr()->SetActivePuzzle(r.m_Series, r.m_Number, nullptr, 2);
    EXPECT_EQ(Mgr()->GetActiveBoardIndex(), -1);
    EXPECT_EQ(Mgr()->GetActivePuzzleIndex(), -1);
    EXPECT_EQ(Mgr()->GetActiveSeriesIndex(), -1);
    EXPECT_FALSE(Mgr()->GetPuzzle(0)->IsActive());
  }
  // Requests that select no board are refused quietly.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(SlidePuzzleMgr, ActivatingTheActiveBoardChangesNothingAndASolvedBoardRestarts) {
  LoadContent({{1}});
  Mgr()->SetActivePuzzle(0, 0, nullptr, 1);
  tSlidePuzzle* pBoard = Mgr()->GetActivePuzzle();
  ASSERT_NE(pBoard, nullptr);
  Start(*pBoard);
  // Clears the recorded calls, so that any call made by the repeated activation would show.
  SlideWatch_Reset();
  Mgr()->SetActivePuzzle(0, 0, nullptr, 1);
  EXPECT_TRUE(SlideWatch().m_Calls.empty());
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_IN_PROGRESS);

  // Solved and left at its results: the release build's form keeps it so.
  const DecodedBoard Fresh = DecodedBoard::Of(*pBoard);
  SolveByHand(*pBoard);
  Frame(*pBoard);
  ASSERT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_REPLACE_TILE);
  Mgr()->SetActivePuzzle(-1, false, -1, nullptr, -1);
  Mgr()->SetActivePuzzle(0, false, 0, nullptr, 1);
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_REPLACE_TILE);
  EXPECT_TRUE(pBoard->IsPuzzleFinished());
  // Coming back anew restarts it with the prompt.
  Mgr()->SetActivePuzzle(-1, -1, nullptr, -1);
  Mgr()->SetActivePuzzle(0, 0, nullptr, 1);
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_BEGIN);
  // The restart goes back to the stored start, not to the solved cells. Passing the prompt moved
  // no tile, so the record taken then still holds that start.
  EXPECT_EQ(DecodedBoard::Of(*pBoard).m_Cells, Fresh.m_Start);
  EXPECT_FALSE(pBoard->IsPuzzleFinished());
  // The pause menu's Restart does the same.
  Start(*pBoard);
  // The callback needs none of its arguments here; it acts on the active board.
  tSlidePuzzleMgr::ResetFunc(nullptr, nullptr, tAction{}, 0, nullptr);
  EXPECT_EQ(pBoard->GetState(), tSlidePuzzle::STATE_BEGIN);
}

TEST_F(SlidePuzzleMgr, UpdateAdvancesTheSparksAtMostThirtyMilliseconds) {
  LoadContent({{1}});
  Mgr()->SetActivePuzzle(0, 0, nullptr, 1);
  SlideWatch_Reset();
  Mgr()->Update(false);
  m_Clock.AdvanceMilliseconds(12);
  Mgr()->Update(false);
  m_Clock.AdvanceMilliseconds(500);
  Mgr()->Update(true);
  // The first update has no earlier frame to measure from and advances by 0. The 500 ms gap is cut
  // to 30, and the sparks advance even though that last update is paused.
  EXPECT_EQ(SlideWatch_Calls("UpdateParticles"),
            (std::vector<std::string>{"UpdateParticles 0", "UpdateParticles 12", "UpdateParticles 30"}));
}

TEST_F(SlidePuzzleMgr, WithoutAnActiveBoardTheForwardsDoNothing) {
  Mgr()->SetActivePuzzle(-1, -1, nullptr, -1);
  // Cleared after the deactivation, so that only the forwards below are judged.
  SlideWatch_Reset();
  Mgr()->Update(false);
  Mgr()->PauseTimer(true);
  Mgr()->ShowHint(true);
  EXPECT_FALSE(Mgr()->ViewingHighScore());
  EXPECT_FALSE(Mgr()->ActivePuzzleModified());
  EXPECT_FALSE(Mgr()->ActivePuzzleAltered());
  tSlidePuzzleMgr::ResetFunc(nullptr, nullptr, tAction{}, 0, nullptr);
  EXPECT_TRUE(SlideWatch().m_Calls.empty());
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(SlidePuzzleSave, AFreshChunkHoldsThirtySolvableBoardsAtTheirStart) {
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  // Called for its side effect: the manager has to exist before the save system is committed and
  // its chunk looked up.
  Mgr();
  // The save system is shared, so an earlier test may already have committed it.
  if (!pSave->IsCommitted()) pSave->Commit();
  tOrbianSaveSystem::tSaveChunk* pChunk = pSave->FindChunk(tOrbianSaveSystem::SID_SlidePuzzle);
  ASSERT_NE(pChunk, nullptr);
  EXPECT_STREQ(pChunk->GetSafeName(), "SliderPuzzle");
  EXPECT_EQ(pChunk->GetSlotSize(), kChunkSize);
  EXPECT_EQ(pChunk->m_Header.m_Version, 1);
  EXPECT_TRUE(pChunk->m_bSavePerProfile);
  // Saving the profile fills the chunk's buffer, which is then copied, so later slides on the live
  // boards do not alter the bytes checked here.
  pSave->SaveProfile(0);
  const std::vector<uint8_t> Chunk(pChunk->m_pData, pChunk->m_pData + kChunkSize);
  EXPECT_EQ(ByteOrder_LoadBE32(&Chunk[0]), 1u);
  EXPECT_EQ(ByteOrder_LoadBE32(&Chunk[4]), 30u);
  EXPECT_EQ((std::vector<uint8_t>(Chunk.begin() + 8, Chunk.begin() + 12)), (std::vector<uint8_t>{0, 0, 0, 0}));
  for (int32_t b = 0; b < 30; ++b) {
    SCOPED_TRACE(b);
    const DecodedBoard d = DecodedBoard::From(&Chunk[12 + 82 * b]);
    // The sizes repeat for every series: two 3×3 boards, then 4×4, 5×5, 6×6 and a second 4×4.
    const int32_t Sizes[6] = {3, 3, 4, 5, 6, 4};
    EXPECT_EQ(d.m_Width, Sizes[b % 6]);
    EXPECT_EQ(d.m_Height, d.m_Width);
    EXPECT_EQ(d.m_GapHome, d.m_Width * (d.m_Height - 1));
    EXPECT_EQ(d.m_Gap, d.m_GapHome);
    EXPECT_EQ(d.m_GapStart, d.m_Gap);
    EXPECT_EQ(d.m_Start, d.m_Cells);
    EXPECT_EQ(d.m_Time, 0u);
    EXPECT_EQ(d.m_Modified, 0);
    EXPECT_TRUE(Reachable(d, d.m_Cells, d.m_Gap));
    // A record has 70 bytes after its 12 fixed ones, and each tile uses two of them. Eight tiles
    // leave 54 zeros.
    EXPECT_EQ(d.m_Reserved, std::vector<uint8_t>(70 - 2 * d.m_NumTiles, 0));
    if (d.m_Width != 3) continue;
    EXPECT_EQ(d.m_Reserved.size(), 54u) << "16 bytes of pieces, then zeros";
    // Solved from its stored start by a search of the test's own.
    const std::vector<tSlidePuzzle::tTileMovement> Path = Solve3x3(d, d.m_Start, d.m_GapStart);
    // An empty path would mean a board already solved, so it is tested before the first element is
    // read. A lone MAX means unsolvable.
    ASSERT_FALSE(!Path.empty() && Path[0] == tSlidePuzzle::SLIDER_MOVE_MAX);
    tSlidePuzzle* pBoard = Mgr()->GetPuzzle(b);
    // The path was found from the stored start and is played on the live board, which works
    // because nothing has moved since the chunk was saved.
    for (tSlidePuzzle::tTileMovement eSlide : Path) ASSERT_TRUE(pBoard->SlideTile(eSlide));
    EXPECT_TRUE(pBoard->IsPuzzleFinished());
    EXPECT_EQ(pBoard->GetPuzzleDifficulty(), 0u);
  }
  // The same thirty boards in every run and both builds.
  uint32_t Hash = 2166136261u;
  // Covers every byte, header and reserved zeros included. A change to the shuffle, the generator
  // or the layout changes the sum and the boards that players get.
  for (uint8_t Byte : Chunk) Hash = (Hash ^ Byte) * 16777619u;
  EXPECT_EQ(Hash, 402525715u) << "FNV-1a of the fresh chunk";
}

TEST_F(SlidePuzzleSave, SaveThenLoadRestoresEveryBoardExactly) {
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  Mgr();
  if (!pSave->IsCommitted()) pSave->Commit();
  PlayEveryBoard();
  const std::vector<uint8_t> Played = Saved();
  EXPECT_EQ(DecodedBoard::From(&Played[12 + 82 * 7]).m_Time, 4321u);
  EXPECT_EQ(Played[8], 1);
  pSave->SaveProfile(1);
  // Profile 2 is a fresh one: its reset makes the boards again and keeps
  // the convention.
  pSave->ResetProfile(2);
  pSave->SaveProfile(2);
  EXPECT_TRUE(Mgr()->GetInvertDPad());
  const std::vector<uint8_t> Fresh = Saved();
  // Makes sure the fresh boards really differ, or the reload below would prove nothing.
  EXPECT_NE(Record(Fresh, 7), Record(Played, 7));
  pSave->LoadProfile(1);
  EXPECT_EQ(Saved(), Played);
  tSlidePuzzleMgr::ResetData(nullptr);
  // The fresh copy was taken with the convention already on, so equality also shows that a reset
  // leaves it on.
  EXPECT_EQ(Saved(), Fresh) << "the boards as they were made, the convention as it was";
}

TEST_F(SlidePuzzleSave, AStoredVersionTwoIsRefusedAndASizeMismatchStillLoads) {
  Mgr();
  PlayEveryBoard();
  std::vector<uint8_t> Played = Saved();
  tSlidePuzzleMgr::ResetData(nullptr);
  const std::vector<uint8_t> Fresh = Saved();
  std::vector<uint8_t> Version2 = Played;
  ByteOrder_StoreBE32(&Version2[0], 2);
  EXPECT_FALSE(tSlidePuzzleMgr::LoadData(Version2.data(), kChunkSize, nullptr));
  EXPECT_EQ(m_Asserts.Contains("Incorrect file version in tSlidePuzzleMgr::LoadData()"), kAssertsOn);
  // The refusal comes before any board is touched. The boards were reset first, so a partial load
  // of the played ones would show.
  EXPECT_EQ(Saved(), Fresh);
  m_Asserts.Clear();
  // Six surplus bytes make the size wrong while leaving every record whole, so the load reports
  // the size and still takes all boards.
  Played.resize(kChunkSize + 6, 0xEE);
  EXPECT_TRUE(tSlidePuzzleMgr::LoadData(Played.data(), kChunkSize + 6, nullptr));
  EXPECT_EQ(m_Asserts.Contains("Incorrect file size in tSlidePuzzleMgr::LoadData()"), kAssertsOn);
  Played.resize(kChunkSize);
  EXPECT_EQ(Saved(), Played);
}

TEST_F(SlidePuzzleSave, BadRecordsLeaveTheirBoardsFreshAndTheOthersLoad) {
  Mgr();
  PlayEveryBoard();
  const std::vector<uint8_t> Played = Saved();
  tSlidePuzzleMgr::ResetData(nullptr);
  const std::vector<uint8_t> Fresh = Saved();
  const auto At = [](int32_t Board, int32_t Offset) { return 12 + 82 * Board + Offset; };
  struct Row {
    const char* m_Why;
    std::function<void(std::vector<uint8_t>&)> m_Spoil;
    std::vector<int32_t> m_FreshBoards;
    // Only the row with the cut chunk gives a size of its own.
    int32_t m_Size = 2472;
  };
  std::vector<int32_t> Cut;
  // The cut falls 40 bytes into record 12, so boards 12 to 29 have no complete record.
  for (int32_t b = 12; b < 30; ++b) Cut.push_back(b);
  // Tile t keeps its start cell at offset 12 + 2t and its current cell at 13 + 2t. Swapping the
  // cells of tiles 0 and 1 leaves every cell filled once but makes the permutation odd, so slides
  // could never reach it. A wrong board count spoils no record, and all boards load.
  const Row Rows[] = {
      {"width 7", [&](std::vector<uint8_t>& c) { c[At(3, 0)] = 7; }, {3}},
      {"a tile on cell 40", [&](std::vector<uint8_t>& c) { c[At(5, 12 + 1)] = 40; }, {5}},
      {"a start cell 40", [&](std::vector<uint8_t>& c) { c[At(6, 12)] = 40; }, {6}},
      {"two tiles on one cell", [&](std::vector<uint8_t>& c) { c[At(8, 15)] = c[At(8, 13)]; }, {8}},
      {"two tiles swapped", [&](std::vector<uint8_t>& c) { std::swap(c[At(0, 13)], c[At(0, 15)]); }, {0}},
      {"the gap's home moved", [&](std::vector<uint8_t>& c) { c[At(10, 3)] = 0; }, {10}},
      {"a tile count of 9", [&](std::vector<uint8_t>& c) { c[At(1, 2)] = 9; }, {1}},
      {"a count of 31 boards", [&](std::vector<uint8_t>& c) { ByteOrder_StoreBE32(&c[4], 31); }, {}},
      {"a chunk cut in board 12", [&](std::vector<uint8_t>&) {}, Cut, 12 + 82 * 12 + 40},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.m_Why);
    std::vector<uint8_t> Spoilt = Played;
    r.m_Spoil(Spoilt);
    tSlidePuzzleMgr::ResetData(nullptr);
    // Switched off so that the flag found after loading must have come from the chunk.
    Mgr()->SetInvertDPad(false);
    EXPECT_TRUE(tSlidePuzzleMgr::LoadData(Spoilt.data(), r.m_Size, nullptr));
    const std::vector<uint8_t> Loaded = Saved();
    EXPECT_EQ(Loaded[8], 1) << "the convention is taken over";
    for (int32_t b = 0; b < 30; ++b) {
      const bool bFresh = std::find(r.m_FreshBoards.begin(), r.m_FreshBoards.end(), b) != r.m_FreshBoards.end();
      // Compares in both directions: a spoilt record must leave the fresh board, and its
      // neighbours must still take theirs.
      EXPECT_EQ(Record(Loaded, b), Record(bFresh ? Fresh : Played, b)) << "board " << b;
    }
  }
  // Times past 99:59:59 are held there; a flag byte reads as set or not.
  std::vector<uint8_t> Odd = Played;
  ByteOrder_StoreBE32(&Odd[At(2, 4)], 0xFFFFFFFFu);
  // Any bit counts as set, not just the value 1; the same goes for the convention byte in the
  // header.
  Odd[At(2, 10)] = 0x80;
  Odd[8] = 0x40;
  EXPECT_TRUE(tSlidePuzzleMgr::LoadData(Odd.data(), kChunkSize, nullptr));
  EXPECT_EQ(Mgr()->GetPuzzle(2)->GetTotalPlayTime(), tSlidePuzzle::MAX_PLAY_TIME);
  EXPECT_TRUE(Mgr()->GetPuzzle(2)->GetModified());
  EXPECT_TRUE(Mgr()->GetInvertDPad());
  // A slot never written holds only zeros: the boards as they were made,
  // without a report, the convention kept.
  m_Asserts.Clear();
  const std::vector<uint8_t> Empty(kChunkSize, 0);
  // Zeros also mean version 0, yet this load succeeds without a report, unlike the refused version
  // 2.
  EXPECT_TRUE(tSlidePuzzleMgr::LoadData(Empty.data(), kChunkSize, nullptr));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  std::vector<uint8_t> Expected = Fresh;
  Expected[8] = 1;
  EXPECT_EQ(Saved(), Expected);
  // Too short for a header: nothing is taken over.
  EXPECT_FALSE(tSlidePuzzleMgr::LoadData(Odd.data(), 11, nullptr));
}
