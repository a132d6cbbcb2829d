// Saved games: arbitrary bytes given to the reader of the saved-game file,
// once as they are (the checksum in force) and once framed and checksummed
// so that the chunk readers see them; the profiles and best-time tables read
// back afterwards must be in range, and every local leaderboard name
// terminated inside its field; the slide puzzles' chunk (10) is read by its
// own handlers, and its boards must come out reachable by slides.
// The release build's chunk set has the
// placeholder chunk 120 (the seed "release_chunks_with_dummy.bin" holds it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSaveFile.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawSaveLoad.h"
#include "Main/Main.h"
#include "QFDebug/QFDebug.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/SaveFile.h"
#include "Screen/ScreenLeaderboard.h"
#include "Slide/SlidePuzzleMgr.h"

namespace {
// Damaged files raise their assertions by design; keep them quiet.
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}

tOrbianSaveSystem& System() {
  static tOrbianSaveSystem* s_pSystem = [] {
    QFDebug_SetReportHook(QuietReport);
    QFDebug_SetPrintHook(QuietPrint);
    auto* p = new tOrbianSaveSystem(1, 0, "Orbian", "Orbian");
    // The jigsaws' own chunk over the generated catalogue, per profile.
    JigsawManager::GenerateJigsaws();
    p->RegisterSaveData(tOrbianSaveSystem::SID_JigsawData, JigsawSaveLoad::GetSaveDataSize(), JigsawSaveLoad::VERSION,
                        nullptr, JigsawSaveLoad::ResetData, JigsawSaveLoad::SaveData, JigsawSaveLoad::LoadData,
                        "JigsawData", true, nullptr);
    p->RegisterSaveData(tOrbianSaveSystem::SID_SlidePuzzle, tSlidePuzzleMgr::Instance()->GetSaveDataSize(), 1, nullptr,
                        tSlidePuzzleMgr::ResetData, tSlidePuzzleMgr::SaveData, tSlidePuzzleMgr::LoadData,
                        "SliderPuzzle", true, nullptr);
    // The local leaderboards' chunk with its own handlers over its table.
    tScreenLeaderboard::InitialisePreLoad();
    p->RegisterSaveData(tOrbianSaveSystem::SID_Leaderboard, tScreenLeaderboard::CHUNK_SIZE,
                        tScreenLeaderboard::CHUNK_VERSION, nullptr, tScreenLeaderboard::ResetLeaderboard,
                        tScreenLeaderboard::SaveLeaderboard, tScreenLeaderboard::LoadLeaderboard, "Leaderboard", false,
                        nullptr);
#if ORBIAN_RELEASE_BUILD
    // The release build's placeholder chunk, as start-up registers it.
    p->RegisterSaveData(tOrbianSaveSystem::SID_Dummy, tMain::DUMMY_CHUNK_SIZE, 1, nullptr, tMain::DummyChunkResetData,
                        tMain::DummyChunkSaveData, tMain::DummyChunkLoadData, "Dummy", false, nullptr);
#endif
    p->Commit();
    return p;
  }();
  return *s_pSystem;
}

void CheckName(const char* pName, size_t Field) {
  if (strnlen(pName, Field) >= Field) std::abort();
}

void CheckRecords(tOrbianSaveSystem& rSystem) {
  for (int32_t i = 0; i < tOrbianSaveSystem::PROFILE_COUNT; ++i) {
    const tProfile* p = rSystem.GetProfile(i);
    CheckName(p->GetPlayerName(), tProfile::NAME_SIZE);
    if (p->GetDifficulty() < tProfile::DIFFICULTY_CHILD || p->GetDifficulty() > tProfile::DIFFICULTY_NOTSET) std::abort();
    for (uint8_t Step : {p->GetBrightness(), p->GetAmbientVolume(), p->GetMusicVolume(), p->GetEffectsVolume(),
                         p->GetNarrationVolume()})
      if (Step > tProfile::MAX_STEP) std::abort();
    volatile bool b = p->GetUseMetricDistance() && p->GetUseMetricSpeed() && p->GetUseMetricTemperature() &&
                      p->GetEnableRumble() && p->GetEnableTilt() && p->IsActive();
    (void)b;
    if (const char* pDisplay = p->GetDisplayName()) CheckName(pDisplay, tProfile::NAME_SIZE);
  }
  // Every board has one piece in every cell, its gap's home and its size.
  tSlidePuzzleMgr* pSlide = tSlidePuzzleMgr::Instance();
  for (int32_t b = 0; b < tSlidePuzzleMgr::NUM_PUZZLES; ++b) {
    const tSlidePuzzle* pBoard = pSlide->GetPuzzle(b);
    const tSlidePuzzle::tSlidePuzzleData& rData = pBoard->GetData();
    const uint32_t Cells = static_cast<uint32_t>(rData.m_nPuzzleWidth) * rData.m_nPuzzleHeight;
    if (Cells < 9 || Cells > 36 || rData.m_nNumTiles + 1u != Cells || rData.m_MovablePiece.m_nLocation >= Cells)
      std::abort();
    uint64_t Used = 1ull << rData.m_MovablePiece.m_nLocation;
    for (uint32_t t = 0; t < rData.m_nNumTiles; ++t) {
      const uint32_t Cell = pBoard->GetPieces()[t].m_nLocation;
      if (Cell >= Cells || (Used & (1ull << Cell))) std::abort();
      Used |= 1ull << Cell;
    }
  }
  for (int32_t Table = 0; Table < tScreenLeaderboard::NUM_TABLES; ++Table)
    for (int32_t Column = 0; Column < tScreenLeaderboard::NUM_COLUMNS; ++Column)
      for (int32_t Row = 0; Row < tScreenLeaderboard::NUM_RANKS; ++Row)
        CheckName(tScreenLeaderboard::GetLocalScore(Table, Row, Column)->szPlayerName, tScreenLeaderboard::NAME_SIZE);
  tProfileShared* pShared = rSystem.GetProfileShared();
  for (uint32_t s = 0; s < tProfileShared::SERIES_COUNT; ++s) {
    for (uint32_t l = 0; l < tProfileShared::JIGSAW_LEVELS; ++l) {
      CheckName(pShared->GetSquareHighScore(s, l)->Name, tProfileShared::NAME_SIZE);
      CheckName(pShared->GetJigsawHighScore(s, l)->Name, tProfileShared::NAME_SIZE);
    }
    for (uint32_t l = 0; l < tProfileShared::SLIDER_LEVELS; ++l)
      CheckName(pShared->GetSliderHighScore(s, l)->Name, tProfileShared::NAME_SIZE);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  tOrbianSaveSystem& rSystem = System();
  rSystem.SetActiveProfile(Size > 0 ? static_cast<int32_t>(pData[0] % 5) - 1 : -1);

  // As given: the file's own checksum must hold.
  std::vector<uint8_t> Exact(pData, pData + Size);
  rSystem.ProcessRestoredData(Exact.data(), static_cast<uint32_t>(Exact.size()));
  CheckRecords(rSystem);

  // Framed: the input fills the payload, the frame and (by the first byte)
  // the chunk headers are made right, and the checksum is computed over it.
  const std::vector<uint8_t> File = FuzzSaveFile_Frame(rSystem, pData, Size, Size == 0 || (pData[0] & 0x80) == 0);
  rSystem.ProcessRestoredData(File.data(), static_cast<uint32_t>(File.size()));
  CheckRecords(rSystem);
  return 0;
}
