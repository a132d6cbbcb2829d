/*
 * Keeps the best times of three puzzles and lets a save system store them as three separate
 * chunks. The tables differ only in their number of levels, so the work is done by shared helpers
 * that see a table as a flat run of entries, and the public methods pick the table. An entry
 * counts as unset while its name is the not-set string, and both the resets and the updates rely
 * on that mark. The constructor resets the tables without a save system; RegisterSaveChunks joins
 * them to one later, and until then slider updates change memory alone.
 */
#include "SaveGame/ProfileShared.h"

#include <cstring>

#include "DB/DBPackage.h"
#include "QFDebug/QFDebug.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/SaveFile.h"

namespace {

constexpr int32_t CHUNK_VERSION = 1;

// The name, not the time, marks an entry as unset: Update compares it with the same string to
// recognise a first time.
void ResetEntries(tProfileShared::tHighScore* pEntries, int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) {
    pEntries[i].Time = 0;
    // Clearing the whole field first keeps old name bytes after the terminator out of the saved
    // chunk, which copies all 52.
    std::memset(pEntries[i].Name, 0, sizeof(pEntries[i].Name));
    std::strcpy(pEntries[i].Name, tProfileShared::GetNotSetString());
  }
}

// The tables by chunk, in series-major order.
enum tWhich { SQUARE, JIGSAW, SLIDER };
// Turns a handler's untyped user pointer and a table choice into the first entry and the entry
// count: 5 * 7 = 35 for the square and jigsaw tables, 5 * 6 = 30 for the slider.
tProfileShared::tHighScore* Entries(void* pUser, tWhich Which, int32_t& rCount) {
  tProfileShared* pShared = static_cast<tProfileShared*>(pUser);
  switch (Which) {
    case SQUARE:
      rCount = tProfileShared::SERIES_COUNT * tProfileShared::SQUARE_LEVELS;
      return &pShared->m_SquareHighScore[0][0];
    case JIGSAW:
      rCount = tProfileShared::SERIES_COUNT * tProfileShared::JIGSAW_LEVELS;
      return &pShared->m_JigsawHighScore[0][0];
    // SLIDER falls under the default, so rCount is set on every path.
    default:
      rCount = tProfileShared::SERIES_COUNT * tProfileShared::SLIDER_LEVELS;
      return &pShared->m_SliderHighScore[0][0];
  }
}

// An entry's image: its time, big-endian, then the 52 name bytes.
template <tWhich WHICH>
void SaveTable(void* pDest, int32_t Size, void* pUser) {
  // The table is chosen by the template argument because a handler receives just a buffer, a size
  // and the user pointer.
  int32_t Count;
  const tProfileShared::tHighScore* pEntries = Entries(pUser, WHICH, Count);
  uint8_t* p = static_cast<uint8_t*>(pDest);
  // An entry is written only if it fits whole: 1960 bytes take all 35, while 100 bytes would take
  // one, since the second needs 112.
  for (int32_t i = 0; i < Count && (i + 1) * tProfileShared::ENTRY_SIZE <= Size; ++i) {
    ByteOrder_StoreBE32(p, pEntries[i].Time);
    std::memcpy(p + 4, pEntries[i].Name, tProfileShared::NAME_SIZE);
    p += tProfileShared::ENTRY_SIZE;
  }
}

// The mirror of SaveTable, with the same whole-entry limit; entries beyond Size keep what they
// held.
template <tWhich WHICH>
bool LoadTable(const void* pSrc, int32_t Size, void* pUser) {
  int32_t Count;
  tProfileShared::tHighScore* pEntries = Entries(pUser, WHICH, Count);
  const uint8_t* p = static_cast<const uint8_t*>(pSrc);
  for (int32_t i = 0; i < Count && (i + 1) * tProfileShared::ENTRY_SIZE <= Size; ++i) {
    pEntries[i].Time = ByteOrder_LoadBE32(p);
    std::memcpy(pEntries[i].Name, p + 4, tProfileShared::NAME_SIZE);
    pEntries[i].Name[tProfileShared::NAME_SIZE - 1] = 0;  // names end inside their field
    p += tProfileShared::ENTRY_SIZE;
  }
  // Any times and names are accepted, so this handler has no case in which it refuses the chunk.
  return true;
}

void ResetTable(void* pUser, tWhich Which) {
  int32_t Count;
  tProfileShared::tHighScore* pEntries = Entries(pUser, Which, Count);
  ResetEntries(pEntries, Count);
}

// Enters a time into one table.
bool Update(tProfileShared::tHighScore* pEntries, int32_t Levels, const char* pName, uint32_t Time,
            uint32_t LevelIndex, uint32_t SeriesIndex) {
  // Checked in both builds: the indices come from the puzzles' own state.
  QFASSERT(SeriesIndex < static_cast<uint32_t>(tProfileShared::SERIES_COUNT), "Invalid Series Index");
  // The assertion reports a bad index, and the test after it keeps that index away from the array.
  QFASSERT(LevelIndex < static_cast<uint32_t>(Levels), "Invalid Level Index");
  if (SeriesIndex >= static_cast<uint32_t>(tProfileShared::SERIES_COUNT) || LevelIndex >= static_cast<uint32_t>(Levels))
    return false;
  // Series-major position: series 2, level 3 of a seven-level table is entry 2 * 7 + 3 = 17.
  tProfileShared::tHighScore& rEntry = pEntries[SeriesIndex * Levels + LevelIndex];
  // Read before the name is overwritten, because it decides both whether the time is accepted and
  // whether the award is given.
  const bool bFirst = std::strcmp(rEntry.Name, tProfileShared::GetNotSetString()) == 0;
  // An equal time does not replace the holder. An unset entry skips the comparison, as no time
  // could beat its stored 0.
  if (!bFirst && !(Time < rEntry.Time)) return false;
  rEntry.Time = Time;
  std::memset(rEntry.Name, 0, sizeof(rEntry.Name));
  // The copy stops at 51 bytes, so the last zero from the memset ends the name. A null name leaves
  // it empty, which still counts as set.
  if (pName) std::strncpy(rEntry.Name, pName, sizeof(rEntry.Name) - 1);
  if (bFirst) tDBPackage::Get().GetProgression().EarntFastestPuzzle();
  return true;
}

}  // namespace

// The tables have no initialisers of their own, so these resets give them their first contents.
tProfileShared::tProfileShared() {
  ResetSquare(this);
  ResetJigsaw(this);
  ResetSlider(this);
}

// The object passes itself as the handlers' user pointer, so it must stay alive while the chunks
// are registered. The sizes come from the arrays: 35 * 56 = 1960 bytes twice and 30 * 56 = 1680,
// the same as in the chunk table of SaveFile.cpp.
void tProfileShared::RegisterSaveChunks(tOrbianSaveSystem& rSaveSystem) {
  m_pSaveSystem = &rSaveSystem;
  rSaveSystem.RegisterSaveData(tOrbianSaveSystem::SID_SquareHighScore, sizeof(m_SquareHighScore), CHUNK_VERSION,
                               nullptr, ResetSquare, SaveTable<SQUARE>, LoadTable<SQUARE>, "SquareHighScore",
                               false, this);
  rSaveSystem.RegisterSaveData(tOrbianSaveSystem::SID_JigsawHighScore, sizeof(m_JigsawHighScore), CHUNK_VERSION,
                               nullptr, ResetJigsaw, SaveTable<JIGSAW>, LoadTable<JIGSAW>, "JigsawHighScore",
                               false, this);
  rSaveSystem.RegisterSaveData(tOrbianSaveSystem::SID_SliderHighScore, sizeof(m_SliderHighScore), CHUNK_VERSION,
                               nullptr, ResetSlider, SaveTable<SLIDER>, LoadTable<SLIDER>, "SliderHighScore",
                               false, this);
}

void tProfileShared::UnregisterSaveChunks() {
  // The pointer doubles as the registered mark: a second call does nothing, and once it is cleared
  // slider updates ask for no more saves.
  if (m_pSaveSystem) {
    m_pSaveSystem->UnregisterSaveData(tOrbianSaveSystem::SID_SquareHighScore);
    m_pSaveSystem->UnregisterSaveData(tOrbianSaveSystem::SID_JigsawHighScore);
    m_pSaveSystem->UnregisterSaveData(tOrbianSaveSystem::SID_SliderHighScore);
    m_pSaveSystem = nullptr;
  }
}

void tProfileShared::ResetSquare(void* pUser) { ResetTable(pUser, SQUARE); }
void tProfileShared::ResetJigsaw(void* pUser) { ResetTable(pUser, JIGSAW); }
void tProfileShared::ResetSlider(void* pUser) { ResetTable(pUser, SLIDER); }

namespace {
// The number of levels is deduced from the array type, so the limit always belongs to the table
// passed in. The indices are unsigned, so a caller's -1 arrives as a huge value and gives null.
template <int32_t LEVELS>
const tProfileShared::tHighScore* Entry(const tProfileShared::tHighScore (&Table)[tProfileShared::SERIES_COUNT][LEVELS],
                                        uint32_t SeriesIndex, uint32_t LevelIndex) {
  QFASSERT(SeriesIndex < static_cast<uint32_t>(tProfileShared::SERIES_COUNT), "Invalid Series Index");
  QFASSERT(LevelIndex < static_cast<uint32_t>(LEVELS), "Invalid Level Index");
  if (SeriesIndex >= static_cast<uint32_t>(tProfileShared::SERIES_COUNT) || LevelIndex >= static_cast<uint32_t>(LEVELS))
    return nullptr;
  return &Table[SeriesIndex][LevelIndex];
}
}  // namespace

const tProfileShared::tHighScore* tProfileShared::GetSquareHighScore(uint32_t SeriesIndex, uint32_t LevelIndex) const {
  return Entry(m_SquareHighScore, SeriesIndex, LevelIndex);
}
const tProfileShared::tHighScore* tProfileShared::GetJigsawHighScore(uint32_t SeriesIndex, uint32_t LevelIndex) const {
  return Entry(m_JigsawHighScore, SeriesIndex, LevelIndex);
}
const tProfileShared::tHighScore* tProfileShared::GetSliderHighScore(uint32_t SeriesIndex, uint32_t LevelIndex) const {
  return Entry(m_SliderHighScore, SeriesIndex, LevelIndex);
}

// The level comes before the series here, the reverse of the getters; both are plain integers, so
// the compiler does not catch a swap.
bool tProfileShared::UpdateSquareHighScores(const char* pName, uint32_t Time, uint32_t LevelIndex,
                                            uint32_t SeriesIndex) {
  return Update(&m_SquareHighScore[0][0], SQUARE_LEVELS, pName, Time, LevelIndex, SeriesIndex);
}
bool tProfileShared::UpdateJigsawHighScores(const char* pName, uint32_t Time, uint32_t LevelIndex,
                                            uint32_t SeriesIndex) {
  return Update(&m_JigsawHighScore[0][0], JIGSAW_LEVELS, pName, Time, LevelIndex, SeriesIndex);
}
void tProfileShared::UpdateSliderHighScores(const char* pName, uint32_t Time, uint32_t LevelIndex,
                                            uint32_t SeriesIndex) {
  // Update also gives false for a time that is merely too slow, so the indices are tested
  // separately to tell that case from a refused one.
  const bool bValid =
      SeriesIndex < static_cast<uint32_t>(SERIES_COUNT) && LevelIndex < static_cast<uint32_t>(SLIDER_LEVELS);
  Update(&m_SliderHighScore[0][0], SLIDER_LEVELS, pName, Time, LevelIndex, SeriesIndex);
  // Whichever branch ran, the board's state is saved; a refused index
  // changed nothing.
  if (bValid && m_pSaveSystem) m_pSaveSystem->SaveProgress();
}
