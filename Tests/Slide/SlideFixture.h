// The slide puzzles under test: the fake clock, the watch put in place of
// the boards' presentation and the recording sparks (sounds join their
// calls as "Sound <name>"), menu user 0's
// released buttons set frame by frame, and the board's saved record decoded
// by its byte layout in the test's own code, with its own reachability rule
// and a breadth-first solver for 3×3 boards.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "MenuLib/MLDS.h"
#include "MenuLib/MenuLib.h"
#include "QFInput/QFInput.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "Slide/SlidePuzzle.h"
#include "Slide/SlidePuzzleMgr.h"
#include "Slide/SlideWatch.h"
#include "Support/FakeClock.h"
#include "Support/FileLayerFixture.h"
#include "Support/FreshContent.h"
#include "Support/GalleryTestSupport.h"
#include "DB/DBSeries.h"

// A board's record, read field by field at its offsets.
struct DecodedBoard {
  int32_t m_Width = 0, m_Height = 0, m_NumTiles = 0, m_GapHome = 0;
  uint32_t m_Time = 0;
  int32_t m_GapStart = 0, m_Gap = 0, m_Modified = 0, m_Pad = 0;
  std::vector<int32_t> m_Start, m_Cells;  // per tile
  std::vector<uint8_t> m_Reserved;

  static DecodedBoard From(const uint8_t* p) {
    DecodedBoard d;
    d.m_Width = p[0];
    d.m_Height = p[1];
    d.m_NumTiles = p[2];
    d.m_GapHome = p[3];
    d.m_Time = (uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) | (uint32_t(p[6]) << 8) | p[7];
    d.m_GapStart = p[8];
    d.m_Gap = p[9];
    d.m_Modified = p[10];
    d.m_Pad = p[11];
    for (int32_t t = 0; t < d.m_NumTiles && t < 35; ++t) {
      d.m_Start.push_back(p[12 + 2 * t]);
      d.m_Cells.push_back(p[13 + 2 * t]);
    }
    for (int32_t i = 12 + 2 * d.m_NumTiles; i < 82; ++i) d.m_Reserved.push_back(p[i]);
    return d;
  }
  static DecodedBoard Of(const tSlidePuzzle& rBoard) {
    uint8_t Record[82];
    uint32_t Size = 0;
    rBoard.SavePuzzle(Record, Size);
    EXPECT_EQ(Size, 82u);
    return From(Record);
  }
  int32_t Home(int32_t Tile) const { return Tile < m_GapHome ? Tile : Tile + 1; }
};

// Every cell holds exactly one piece, and the permutation taking each
// piece's home to its cell (gap included) has the parity of the gap's
// distance from home: the condition for a board reachable by slides.
inline ::testing::AssertionResult Reachable(const DecodedBoard& d, const std::vector<int32_t>& rCells, int32_t Gap) {
  const int32_t n = d.m_Width * d.m_Height;
  std::vector<int32_t> Perm(n, -1);
  for (int32_t t = 0; t < d.m_NumTiles; ++t) {
    if (rCells[t] < 0 || rCells[t] >= n || Perm[d.Home(t)] != -1) return ::testing::AssertionFailure() << "tile " << t;
    Perm[d.Home(t)] = rCells[t];
  }
  Perm[d.m_GapHome] = Gap;
  std::vector<bool> Used(n, false);
  for (int32_t c : Perm) {
    if (c < 0 || c >= n || Used[c]) return ::testing::AssertionFailure() << "two pieces on cell " << c;
    Used[c] = true;
  }
  std::vector<bool> Seen(n, false);
  int32_t Cycles = 0;
  for (int32_t c = 0; c < n; ++c) {
    if (Seen[c]) continue;
    ++Cycles;
    for (int32_t i = c; !Seen[i]; i = Perm[i]) Seen[i] = true;
  }
  const int32_t Distance = std::abs(Gap % d.m_Width - d.m_GapHome % d.m_Width) + std::abs(Gap / d.m_Width - d.m_GapHome / d.m_Width);
  if ((n - Cycles) % 2 != Distance % 2) return ::testing::AssertionFailure() << "odd permutation";
  return ::testing::AssertionSuccess();
}

// The slides (gap moves) that solve a 3×3 board from the cells, shortest
// first found; empty when solved; {MAX} when unsolvable.
inline std::vector<tSlidePuzzle::tTileMovement> Solve3x3(const DecodedBoard& d, const std::vector<int32_t>& rCells,
                                                         int32_t Gap) {
  // State: the piece in each cell (tile index, 8 for the gap).
  std::array<int8_t, 9> Start{};
  for (int32_t t = 0; t < 8; ++t) Start[rCells[t]] = static_cast<int8_t>(t);
  Start[Gap] = 8;
  std::array<int8_t, 9> Goal{};
  for (int32_t t = 0; t < 8; ++t) Goal[d.Home(t)] = static_cast<int8_t>(t);
  Goal[d.m_GapHome] = 8;
  std::map<std::array<int8_t, 9>, std::pair<std::array<int8_t, 9>, int32_t>> From;
  std::vector<std::array<int8_t, 9>> Queue{Start};
  From[Start] = {Start, -1};
  for (size_t q = 0; q < Queue.size(); ++q) {
    const std::array<int8_t, 9> s = Queue[q];
    if (s == Goal) {
      std::vector<tSlidePuzzle::tTileMovement> Path;
      for (std::array<int8_t, 9> c = s; From[c].second >= 0; c = From[c].first)
        Path.insert(Path.begin(), static_cast<tSlidePuzzle::tTileMovement>(From[c].second));
      return Path;
    }
    int32_t g = 0;
    while (s[g] != 8) ++g;
    const int32_t Moves[4][2] = {{0, -3}, {1, 3}, {2, -1}, {3, 1}};  // up, down, left, right
    for (const auto& rMove : Moves) {
      const int32_t To = g + rMove[1];
      if (To < 0 || To >= 9) continue;
      if ((rMove[0] == 2 && g % 3 == 0) || (rMove[0] == 3 && g % 3 == 2)) continue;
      std::array<int8_t, 9> n = s;
      std::swap(n[g], n[To]);
      if (From.count(n)) continue;
      From[n] = {s, rMove[0]};
      Queue.push_back(n);
    }
  }
  return {tSlidePuzzle::SLIDER_MOVE_MAX};
}

// Content of series with slide puzzles of these levels, in order (series id
// s + 1 at index s; puzzle k has progression index k).
inline std::string SlideContent(const std::vector<std::vector<int32_t>>& rLevels) {
  std::string Out;
  for (size_t s = 0; s < rLevels.size(); ++s) {
    const std::string Id = std::to_string(s + 1);
    Out += "series { series_id " + Id + " name_string_id \"Series " + Id + "\"\n";
    for (size_t k = 0; k < rLevels[s].size(); ++k)
      Out += "  puzzle { series_id " + Id + " name_string_id \"Tiles " + std::to_string(k) + "\" type 2 jigsaw_level " +
             std::to_string(rLevels[s][k]) + " progression_index " + std::to_string(k) + " }\n";
    Out += "}\n";
  }
  return Out;
}

class SlideTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    SlideWatch_Reset();
    tSlidePuzzle::SetPresentation(&SlideWatch());
    GalleryTest_ResetTaggable();
    // The puzzle HUD's variables, cleared: the times not swapping, the
    // information faded out.
    tScreenPuzzleHUD::InitialisePreLoad();
    tScreenPuzzleHUD::m_pDS->SetInteger(static_cast<int32_t>(tScreenPuzzleHUD::ID_SWAP_SCORES), 0);
    tScreenPuzzleHUD::m_pDS->SetInteger(static_cast<int32_t>(tScreenPuzzleHUD::ID_INFO_CHECKED), 0);
    tMenuLib::Get()->SetReleasedButtons(0, 0);
    tSlidePuzzle::SetSoundTrace(&RecordSound);
  }
  void TearDown() override {
    tSlidePuzzle::SetSoundTrace(nullptr);
    tSlidePuzzle::SetPresentation(nullptr);
    FreshContent_Reset();
    tMenuLib::Get()->SetReleasedButtons(0, 0);
    FileLayerTest::TearDown();
  }

  // The puzzle HUD's swap of the times and its information panel (1 shown).
  static int32_t HUDSwap() { return tScreenPuzzleHUD::m_pDS->GetInteger(static_cast<int32_t>(tScreenPuzzleHUD::ID_SWAP_SCORES)); }
  static int32_t HUDInfo() { return tScreenPuzzleHUD::m_pDS->GetInteger(static_cast<int32_t>(tScreenPuzzleHUD::ID_INFO_CHECKED)); }

  static void RecordSound(const char* pName) { SlideWatch().m_Calls.push_back(std::string("Sound ") + pName); }

  // One frame of the board with these buttons released by menu user 0.
  static void Frame(tSlidePuzzle& rBoard, uint32_t Released = 0, bool bPaused = false) {
    tMenuLib::Get()->SetReleasedButtons(0, Released);
    rBoard.Update(bPaused);
    tMenuLib::Get()->SetReleasedButtons(0, 0);
  }
  // A shuffled 3×3 board (board index nIdx's shuffle) on screen.
  static void ActivateEasy(tSlidePuzzle& rBoard, uint32_t nIdx = 0) {
    rBoard.Initialise(tSlidePuzzle::SLIDER_DIFF_EASY, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
    rBoard.RandomisePieces(tSlidePuzzle::SLIDER_DIFF_EASY, nIdx);
    rBoard.SetModified(false);
    rBoard.SetActive(true, nullptr, nullptr, nullptr, 42);
  }
  // The board started: past the start prompt, in play.
  static void Start(tSlidePuzzle& rBoard) {
    Frame(rBoard);
    Frame(rBoard, tQFInput::ACTION_BUTTON1);
    ASSERT_EQ(rBoard.GetState(), tSlidePuzzle::STATE_IN_PROGRESS);
  }

  // Loads the content; profile 0 is active.
  static void LoadContent(const std::vector<std::vector<int32_t>>& rLevels) {
    std::string Error;
    ASSERT_TRUE(FreshContent_LoadText(SlideContent(rLevels), Error)) << Error;
    tOrbianSaveSystem::Get()->SetActiveProfile(0);
  }
  static tSlidePuzzleMgr* Mgr() { return tSlidePuzzleMgr::Instance(); }
  static const tDBPuzzle* SlidePuzzle(int32_t Series, int32_t n) {
    const tDBSeries* pSeries = tDBPackage::Get().GetSeries(Series);
    return pSeries ? pSeries->GetPuzzle(n, tDBPackage::SlidePuzzle) : nullptr;
  }
  // The active board solved by slides from its cells.
  static void SolveByHand(tSlidePuzzle& rBoard) {
    const DecodedBoard d = DecodedBoard::Of(rBoard);
    for (tSlidePuzzle::tTileMovement eSlide : Solve3x3(d, d.m_Cells, d.m_Gap)) ASSERT_TRUE(rBoard.SlideTile(eSlide));
  }

  FakeClock m_Clock{0};
};
