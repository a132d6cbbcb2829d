// The best-time tables of the puzzles, shared by every profile: the square
// puzzle's, the jigsaw's and the sliding-tile puzzle's, each indexed by series
// (0 to 4) and level.  They are the save chunks "SquareHighScore" (110),
// "JigsawHighScore" (40) and "SliderHighScore" (50).
#pragma once

#include <cstdint>

class tOrbianSaveSystem;

class tProfileShared {
 public:
  // One best time: an entry never set is named "---" with time 0.
  struct tHighScore {
    uint32_t Time;  // in the caller's units
    char Name[52];  // zero-terminated
  };
  static constexpr int32_t ENTRY_SIZE = 56;
  static constexpr int32_t NAME_SIZE = 52;
  static constexpr int32_t SERIES_COUNT = 5;
  static constexpr int32_t SQUARE_LEVELS = 7;
  static constexpr int32_t JIGSAW_LEVELS = 7;
  static constexpr int32_t SLIDER_LEVELS = 6;

  tProfileShared();

  // Joins the three tables to a save system as chunks 110, 40 and 50, whose
  // handlers write and read the entries field by field; the slider's updates
  // then ask that save system for an autosave.
  void RegisterSaveChunks(tOrbianSaveSystem& rSaveSystem);
  void UnregisterSaveChunks();

  // The entry, or null for an index outside the table.
  const tHighScore* GetSquareHighScore(uint32_t SeriesIndex, uint32_t LevelIndex) const;
  const tHighScore* GetJigsawHighScore(uint32_t SeriesIndex, uint32_t LevelIndex) const;
  const tHighScore* GetSliderHighScore(uint32_t SeriesIndex, uint32_t LevelIndex) const;

  // Enters a time: the first time of an entry never set, or a time strictly
  // below the stored one, is kept with the name (at most 51 bytes of it) and
  // gives true.  A first time also earns the fastest-puzzle award.  An index
  // outside the table changes nothing and gives false.
  bool UpdateSquareHighScores(const char* pName, uint32_t Time, uint32_t LevelIndex, uint32_t SeriesIndex);
  bool UpdateJigsawHighScores(const char* pName, uint32_t Time, uint32_t LevelIndex, uint32_t SeriesIndex);
  // The same for the sliding-tile puzzle, which then asks for an autosave.
  void UpdateSliderHighScores(const char* pName, uint32_t Time, uint32_t LevelIndex, uint32_t SeriesIndex);

  static const char* GetNotSetString() { return "---"; }

  // Every entry of one table back to "---" and 0: the chunks' reset handlers
  // (pUser: the tProfileShared).
  static void ResetSquare(void* pUser);
  static void ResetJigsaw(void* pUser);
  static void ResetSlider(void* pUser);

  tHighScore m_SquareHighScore[SERIES_COUNT][SQUARE_LEVELS];
  tHighScore m_JigsawHighScore[SERIES_COUNT][JIGSAW_LEVELS];
  tHighScore m_SliderHighScore[SERIES_COUNT][SLIDER_LEVELS];

 private:
  tOrbianSaveSystem* m_pSaveSystem = nullptr;
};

static_assert(sizeof(tProfileShared::tHighScore) == tProfileShared::ENTRY_SIZE, "a best time is 56 bytes");
