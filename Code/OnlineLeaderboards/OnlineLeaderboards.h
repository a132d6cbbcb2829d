// Online leaderboards: score tables downloaded for the leaderboard screen and
// quest scores uploaded, over the engine's online service, which this console
// does not have.  The driver stays idle for the whole run: GetState reports 5
// (no service), so callers never show online tables.
//
//   tOnlineLeaderboards& rBoards = tOnlineLeaderboards::Get();
//   if (rBoards.GetState() == tOnlineLeaderboards::NoService) ...   // always here
//   tQFLeaderboardQuery* pQuery = rBoards.GetQuery(0);                // null
//
// Main thread only.
#pragma once

#include <cstdint>

#include "QFSys/QFLive.h"

class tDBSeries;

class tOnlineLeaderboards {
 public:
  // The query state machine's states; NoService stands for no online service.
  enum tState : int32_t {
    Initialised = 0,
    Uploading = 1,
    Uploaded = 2,
    Downloading = 3,
    Downloaded = 4,
    NoService = 5,
  };
  // Columns (and queries) of a table.
  static constexpr int32_t NUM_COLUMNS = 3;

  // Claims the column and query arrays (NUM_COLUMNS null pointers each).
  tOnlineLeaderboards();
  ~tOnlineLeaderboards();
  tOnlineLeaderboards(const tOnlineLeaderboards&) = delete;
  tOnlineLeaderboards& operator=(const tOnlineLeaderboards&) = delete;

  static tOnlineLeaderboards& Get() { return m_OnlineLeaderboards; }

  // Sets and answers NoService.
  int32_t GetState();
  // In state Initialised, releases the queries and columns and answers 0;
  // in any other state answers it.  Starts nothing here.
  int32_t StartDownload(const tDBSeries* pSeries, tQFLeaderboard::tLeaderboardType Filter, int32_t StartRank,
                        bool bQuest);
#if ORBIAN_RELEASE_BUILD
  // The release build's download by leaderboard name: with a state other
  // than Initialised answers it; otherwise releases every query, the state
  // becomes Initialised and it answers 0.  Starts nothing here.
  int32_t StartDownload(const tDBSeries* pSeries, tQFLeaderboard::tLeaderboardType Type, const char* pName,
                        bool bQuest);
  // In state 1 only: cancels every download query; the state becomes 3.
  void CancelAllDownloads();
  // A download query whose result has not arrived exists (never here: no
  // query is ever made).
  bool AreQueriesPending() const;
#endif
  // Starts an upload of a score (series or null for every series, column,
  // quest flag); nothing on this console.
  static void StartUpload(const tDBSeries* pSeries, int32_t Column, int32_t Score, bool bQuest);
  // Answers the state; submits nothing.
  int32_t SubmitQuery();
  // One step of the query state machine; answers the state.
  int32_t Process();
  // Releases the queries and columns; the state becomes Initialised.
  void Reset();
  // The query of a column; null in the states Uploading and NoService and,
  // after the report "column index out of range", for an index outside
  // 0 .. NUM_COLUMNS - 1.
  tQFLeaderboardQuery* GetQuery(int32_t Column);

 private:
  void ReleaseQueries();

  static tOnlineLeaderboards m_OnlineLeaderboards;

  tQFLeaderboardColumn** m_ppLeaderboardColumn;
  int32_t m_iNumColumns;
  tQFLeaderboardQuery** m_ppQuery;
  int32_t m_State;
  int32_t m_iQueryIndex;
  const tDBSeries* m_pSeries;
  int32_t m_iStartRank;
  tQFLeaderboard::tLeaderboardType m_QueryFilter;
  bool m_bIsQuest;
  tQFLeaderboardStatManager* m_pUploadStatManager;
};
