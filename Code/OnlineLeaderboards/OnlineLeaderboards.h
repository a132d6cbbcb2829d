// Online leaderboards: a service this console does not have.
#pragma once

#include <cstdint>

class tDBSeries;

class tOnlineLeaderboards {
 public:
  // Starts an upload of a score (series or null for every series, column,
  // quest flag); nothing on this console.
  static void StartUpload(const tDBSeries* pSeries, int32_t Column, int32_t Score, bool bQuest);
};
