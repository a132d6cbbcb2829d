// The local leaderboards.  Only what the progression enters and reads is
// declared so far.
#pragma once

#include <cstdint>

class tScreenLeaderboard {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // Registers its save chunks.
  static void RegisterSaveChunks();
  // Enters a score into the local table of a series (index; the quiz's
  // all-series tables follow the series), in a column (the quiz length or
  // the quest difficulty).
  static void RegisterLocalScore(int32_t SeriesIndex, int32_t Column, const char* pName, int32_t Score,
                                 int32_t Difficulty, bool bQuest);
  // The name of an entry of a local table; never null.
  static const char* GetLocalScore(int32_t SeriesIndex, int32_t Row, int32_t Column);
};
