// The slide puzzles' saved chunk: arbitrary bytes given to the manager's
// load handler with their length as the size.  Then every board is saved
// and its record checked (one piece in every cell, both arrangements
// reachable by slides), shown with its presentation (no models loaded),
// slid 50 times by a fixed pattern, played a frame, checked again and taken
// off the screen.  A broken board aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QFDebug/QFDebug.h"
#include "Slide/SlidePuzzleMgr.h"
#include "Support/FakeClock.h"

namespace {
// Damaged chunks raise their assertions by design; keep them quiet.
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}

// The permutation taking each piece's home to its cell has the parity of the
// gap's distance from home, and no two pieces share a cell.
bool Reachable(const uint8_t* pRecord, bool bStart) {
  const int32_t w = pRecord[0], h = pRecord[1], n = pRecord[2], GapHome = pRecord[3];
  if (w < 3 || w > 6 || h != w || n != w * h - 1 || GapHome != w * (h - 1)) return false;
  int32_t Perm[36];
  bool Used[36] = {};
  for (int32_t t = 0; t <= n; ++t) {
    const int32_t Home = t == n ? GapHome : (t < GapHome ? t : t + 1);
    const int32_t Cell = t == n ? pRecord[bStart ? 8 : 9] : pRecord[12 + 2 * t + (bStart ? 0 : 1)];
    if (Cell > n || Used[Cell]) return false;
    Used[Cell] = true;
    Perm[Home] = Cell;
  }
  bool Seen[36] = {};
  int32_t Cycles = 0;
  for (int32_t c = 0; c <= n; ++c) {
    if (Seen[c]) continue;
    ++Cycles;
    for (int32_t i = c; !Seen[i]; i = Perm[i]) Seen[i] = true;
  }
  const int32_t Gap = pRecord[bStart ? 8 : 9];
  const int32_t Distance = std::abs(Gap % w - GapHome % w) + std::abs(Gap / w - GapHome / w);
  return (n + 1 - Cycles) % 2 == Distance % 2;
}

void CheckBoard(const tSlidePuzzle& rBoard) {
  uint8_t Record[tSlidePuzzle::RECORD_SIZE];
  uint32_t Size = 0;
  rBoard.SavePuzzle(Record, Size);
  if (Size != tSlidePuzzle::RECORD_SIZE || !Reachable(Record, true) || !Reachable(Record, false)) std::abort();
  if (rBoard.GetTotalPlayTime() > tSlidePuzzle::MAX_PLAY_TIME) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tSlidePuzzleMgr* s_pMgr = [] {
    QFDebug_SetReportHook(QuietReport);
    QFDebug_SetPrintHook(QuietPrint);
    return tSlidePuzzleMgr::Instance();
  }();
  if (Size > (1u << 16)) return 0;
  FakeClock Clock;
  // An exact copy, so a read past the size is caught.
  std::vector<uint8_t> Chunk(pData, pData + Size);
  tSlidePuzzleMgr::LoadData(Chunk.empty() ? nullptr : Chunk.data(), static_cast<int32_t>(Size), nullptr);
  std::vector<uint8_t> Saved(static_cast<size_t>(s_pMgr->GetSaveDataSize()), 0);
  tSlidePuzzleMgr::SaveData(Saved.data(), static_cast<int32_t>(Saved.size()), nullptr);
  for (int32_t b = 0; b < tSlidePuzzleMgr::NUM_PUZZLES; ++b) {
    tSlidePuzzle* pBoard = s_pMgr->GetPuzzle(b);
    if (!pBoard) std::abort();
    CheckBoard(*pBoard);
    pBoard->SetActive(true, nullptr, nullptr, nullptr, b);
    for (int32_t i = 0; i < 50; ++i) pBoard->SlideTile(static_cast<tSlidePuzzle::tTileMovement>((i * 7 + b + i / 5) % 4));
    pBoard->Update(false);
    CheckBoard(*pBoard);
    pBoard->SetActive(false, nullptr, nullptr, nullptr, b);
  }
  return 0;
}
