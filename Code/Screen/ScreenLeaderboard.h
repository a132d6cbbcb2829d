// The local high-score tables of the quiz and the quest, and the screen
// "//MenuLib/Main/leaderboards" that shows one of them at a time.
//
// Seven tables of three columns of ten records: the series of content index
// 0 to (series count - 1), then the all-series quiz, then the quest.  The
// quiz columns are the round lengths, the quest's the difficulties.  The
// tables are seeded from "Scores.txt" at pre-load, saved as one shared chunk
// and changed by the progression through RegisterLocalScore.
//
//   tScreenLeaderboard::RegisterLocalScore(-1, 2, "Kim", 3100, 1, false);   // all-series, long rounds
//   const tScreenLeaderboard::tScores* pBest = tScreenLeaderboard::GetLocalScore(0, 0, 2);
//
// The screen also carries the controls of an online service; on this console
// nobody is ever signed in, so it shows the local tables only and its filter
// stays disabled.  Pre-load on the loading thread, the rest on the main one.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFAsset.h"
#include "QFSys/QFLive.h"

class tDBSeries;
class tMLBaseControl;
class tMLScreen;

class tScreenLeaderboard {
 public:
  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/leaderboards";
  static constexpr const char* DS_PATH = "//menulib/main/leaderboards/scores";
  static constexpr const char* SCORES_FILE = "Scores.txt";
  static constexpr int32_t NUM_TABLES = 7;
  static constexpr int32_t NUM_COLUMNS = 3;
  static constexpr int32_t NUM_RANKS = 10;
  static constexpr int32_t NUM_RECORDS = NUM_TABLES * NUM_COLUMNS * NUM_RANKS;
  static constexpr int32_t NAME_SIZE = 52;
  static constexpr int32_t MAX_NAME_BYTES = 48;
  static constexpr int32_t RECORD_SIZE = 64;
  static constexpr int32_t CHUNK_SIZE = NUM_RECORDS * RECORD_SIZE;
  static constexpr int32_t CHUNK_VERSION = 1;
  static constexpr int32_t FILTER_TEXT_SIZE = 64;
  // The sources a table can show.
  enum tSource : int32_t { SOURCE_LOCAL = 0, SOURCE_FRIENDS = 1, SOURCE_EVERYONE = 2, SOURCE_MY = 3, NUM_SOURCES = 4 };

  // One entry; in the saved game as 64 bytes, its words big-endian.
  struct tScores {
    char szPlayerName[NAME_SIZE];
    int32_t iScore;
    // The question difficulty + 1; 0 in an empty record.
    int32_t iDifficulty;
    // 1 to 10; 0 in an empty record.
    int32_t iRank;
  };
  static_assert(sizeof(tScores) == RECORD_SIZE, "a score record is 64 bytes");

  // Variable ids.  The row variables exist once per column: the id's last
  // character is the column's digit.
  static constexpr uint32_t ID_TITLE_SHORT = QFAsset_FourCC("STtl");
  static constexpr uint32_t ID_TITLE_NORMAL = QFAsset_FourCC("MTtl");
  static constexpr uint32_t ID_TITLE_LONG = QFAsset_FourCC("LTtl");
  static constexpr uint32_t ID_NAME = QFAsset_FourCC("Nam0");
  static constexpr uint32_t ID_SCORE = QFAsset_FourCC("SCr0");
  static constexpr uint32_t ID_RANK = QFAsset_FourCC("Rnk0");
  static constexpr uint32_t ID_DIFFICULTY = QFAsset_FourCC("Dif0");
  static constexpr uint32_t ID_MEDAL = QFAsset_FourCC("Mdl0");
  static constexpr uint32_t ID_ALPHA = QFAsset_FourCC("Alp0");
  static constexpr uint32_t ID_ENABLE = QFAsset_FourCC("Ebl0");
  static constexpr uint32_t ID_TABLE_TITLE = QFAsset_FourCC("Titl");
  static constexpr uint32_t ID_TABLE_STYLE = QFAsset_FourCC("Styl");
  static constexpr uint32_t ID_TABLE_SERIES = QFAsset_FourCC("Sres");
  static constexpr uint32_t ID_PAGE = QFAsset_FourCC("Page");
  static constexpr uint32_t ID_LOADING = QFAsset_FourCC("Load");
  static constexpr uint32_t ID_FILTER_ENABLED = QFAsset_FourCC("Fltr");
  static constexpr uint32_t ID_SOURCE_CURRENT = QFAsset_FourCC("Curr");
  static constexpr uint32_t ID_SOURCE_PENDING = QFAsset_FourCC("Pend");
  static constexpr uint32_t ID_FILTER_TEXT = QFAsset_FourCC("FTxt");
  static constexpr uint32_t ID_GAMERCARD = QFAsset_FourCC("VGAM");
  // The id of a row variable for a column (0 to 2).
  static constexpr uint32_t ColumnID(uint32_t ID, int32_t Column) { return ID + static_cast<uint32_t>(Column); }

  // The screen's data source: the table interface fills one row of the three
  // columns.
  class tScreenLeaderboardScoresDS : public tMLDS {
   public:
    tScreenLeaderboardScoresDS(const char* pName, bool bRegister);
    void SetIndex(int32_t Row, tMLTableR* pRowCtrl) override;
    int32_t GetNumIndices(int32_t Count) override;

    // Shows the text of the pending source in "TableFilterText".
    void SetFilterText();
    // Asks for an online query of the shown table; false while one waits.
    bool SubmitQuery();
    // Stops a running download and shows the local table again.
    void CancelQuery();
    // One step of the query: the local table once loading ends.
    void UpdateQuery();

    bool m_bPendingQuerySubmission;
    bool m_bIsQuest;
    const tDBSeries* m_pSeries;
    tQFLeaderboard::tLeaderboardType m_QueryType;
    int32_t m_iStartRank;
    char m_szOnlineTitleText[FILTER_TEXT_SIZE];
    // The table title as shown (encoded).
    char m_szTitle[FILTER_TEXT_SIZE];
  };

  // Its registration before the screen files load (on the loading thread):
  // the data source, the table block and "Scores.txt".
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded: the screen's handlers.
  static void InitialisePostLoad();
  // Registers the shared "Leaderboard" chunk.
  static void RegisterSaveChunks();

  // Enters a score into table Series (-1: the all-series quiz, or with
  // bIsQuestMode the quest), column Length; true when it placed within the
  // ten.  A table or column out of range is reported and enters nothing.
  static bool RegisterLocalScore(int32_t Series, int32_t Length, const char* szName, int32_t Score,
                                 int32_t Difficulty, bool bIsQuestMode);
  // The record of a table, rank index and column; null (reported) outside
  // the tables or before the pre-load.
  static const tScores* GetLocalScore(int32_t Series, int32_t Row, int32_t Column);

  // Claims the table block zero-filled and reads "Scores.txt" into it, once
  // (the first part of the pre-load).
  static void InitialiseScores();
  // Reads a "Scores.txt" image of Size bytes (Size + 1 readable, the last
  // zero) into the tables.
  static void ReadDefaultScores(const char* pText, int32_t Size);
  // Empties every record (tests; the game never does).
  static void ClearScores();
  // Gives the table block back (tests that hand the program on to a fresh
  // start-up); the next pre-load claims and seeds it again.
  static void ReleaseScores();

  // The chunk's handlers: the block as big-endian records.
  static void ResetLeaderboard(void* pUser);
  static void SaveLeaderboard(void* pDest, int32_t Size, void* pUser);
  static bool LoadLeaderboard(const void* pSrc, int32_t Size, void* pUser);

  // The screen's handlers.
  static void* LeaderboardEnter(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* LeaderboardUpdate(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* LeaderboardLeave(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* LeaderboardPostRender(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  // The network cable went: the screen lays its texts out again.
  static int32_t NetworkCableRemoved(void* pSystemData, void* pUserData);

  // The named functions of the data source.
  static void OnFilterSelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void OnScrollUpDown(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void OnScrollLeftRight(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                void* pData);
  static void OnPageUpDown(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void OnEntryClick(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

  static tScreenLeaderboardScoresDS* m_pScreenLeaderboardScoresDS;
  static tMLScreen* m_pScreen;
  static tScores* m_pLocalScoreTable;
};
