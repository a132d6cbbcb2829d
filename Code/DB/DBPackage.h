// The content database: every series, episode, question, fact file,
// statistic, picture, video, quiz, cryptic clue and card template of the
// game, read from the content package "DB/package_%d_%s.dat" and linked by id.
//
//   tDBPackage& DB = tDBPackage::Get();
//   DB.Load(1);                                  // once, at start-up
//   const tDBSeries* pSeries = DB.GetSeries(0);
//   const char* pName = DB.GetString(pSeries->GetNameStringID());
//
// The package is little-endian.  A package that is cut short or whose counts
// the file cannot hold is refused as a whole: the load reports "Data
// misaligned." and leaves the database empty, as a missing file does.
//
// Texts live in one block that never moves once loaded: the pointers that
// GetString answers stay valid until the database is cleared or merged.
// Unit substitution blocks in the texts are converted in place by
// UpdateStringFormatting (see DB/DBRecords.h for the records).
#pragma once

#include <cstdint>

#include "DB/DBProgressionRecords.h"
#include "DB/DBStore.h"

class tDBSeries;
class tDBEpisode;
class tDBFactFile;
class tDBStat;
class tDBQuiz;
class tDBQuestion;
class tDBImage;
class tDBVideo;
class tDBCrypticClue;
class tDBTrumpTemplate;
class tDBReader;
class tDBPuzzle;
struct tDBSeriesFactFile;
class tQFAssetFile;
class tOrbianSaveSystem;

// The crop rectangles a picture carries, by the frame's aspect.
enum tDBImageAspectRatio : int32_t {
  DB_ASPECT_RATIO_UNSET = -1,
  DB_ASPECT_RATIO_1_1 = 4,
  DB_ASPECT_RATIO_2_3 = 5,
  DB_ASPECT_RATIO_3_2 = 6,
  DB_ASPECT_RATIO_4_3 = 7,
  DB_ASPECT_RATIO_16_9 = 8,
};

// Whether the active profile shows quantities of an option ('m' distance,
// 's' speed, 't' temperature) in metric units; true without a profile.
bool UsingMetricOption(char Option);

// The name of a unit ("Metric%d" or "Imperial%d" with the unit number) from
// the game's main text table.
const char* DB_GetUnitName(const char* pKey);

class tDBPackage {
 public:
  enum tDBPuzzleType : int32_t { Jigsaw = 0, Squares = 1, SlidePuzzle = 2, TotalPuzzleTypes = 3 };

  // The marker that closes sections and records.
  static constexpr uint32_t MARKER = 0xE0FE0FE0u;
  // Picture that stands for a missing one.
  static constexpr int32_t DEFAULT_IMAGE_ID = 64;

  // One text of the text table.  uSubCount is all ones until the text has
  // been converted, then its number of substitution blocks.
  struct tStringEntry {
    int32_t uStringID;
    int32_t uOffset;
    uint32_t uSubCount;
  };
  static constexpr uint32_t UNCONVERTED = 0xFFFFFFFFu;

  // The 4 bytes in front of each stored alternative of a converted text.
  // They sit at any byte position of the text block, so they are read and
  // written byte by byte (ReadSubHeader, WriteSubHeader).
  struct tStringSubHeader {
    uint16_t uOffset;   // where the shown alternative starts in the main text
    uint8_t uSize;      // its length in bytes
    uint8_t uSubType;   // bits 0-1 the option (1 m, 2 s, 3 t); SHOWN_METRIC or SHOWN_IMPERIAL
  };
  static constexpr int32_t SUBHEADER_BYTES = 4;
  static constexpr uint8_t SHOWN_METRIC = 0x40;
  static constexpr uint8_t SHOWN_IMPERIAL = 0x80;
  static tStringSubHeader ReadSubHeader(const char* p);
  static void WriteSubHeader(char* p, const tStringSubHeader& Header);

  // Events of the raw-text parser.
  enum tStringProcessType : int32_t {
    METRIC_BEGIN = 0,
    METRIC_END = 1,
    IMPERIAL_BEGIN = 2,
    IMPERIAL_END = 3,
    OPTION_CHAR = 4,
    NORMAL_TEXT = 5,
    METRIC_TEXT = 6,
    IMPERIAL_TEXT = 7,
  };

  // State of one conversion.
  struct tStringProcessInfo {
    uint32_t uSourceLength = 0;  // raw length with its terminator
    uint32_t uMainLength = 0;
    uint32_t uAltLength = 0;
    uint32_t uSubCount = 0;
    char uOptionChar = 0;
    const char* pSource = nullptr;
    char* pDest = nullptr;
    const char* pRead = nullptr;
    char* pMainWrite = nullptr;
    char* pAltWrite = nullptr;
    char* pHeader = nullptr;
    // Lengths of the current block's two alternatives (counting pass), the
    // longest alternative met and whether an alternative was empty.
    uint32_t uMetricLength = 0;
    uint32_t uImperialLength = 0;
    uint32_t uLongestAlternative = 0;
    bool bMetricShown = false;  // the current block shows its metric text
    bool bEmptyAlternative = false;
    bool bOverflow = false;
  };
  typedef void (*tStringHandler)(tStringProcessInfo& rInfo, tStringProcessType Type, char c);

  // --- Progression ---
  // Unlock events, played back by the globe.
  enum tUnlockEventType : int32_t {
    Nothing = 0,               // a free slot
    EpisodeUnlocked = 1,       // data: the episode
    PuzzleUnlocked = 2,        // the puzzle
    SeriesUnlocked = 3,        // null
    JigsawPieceUnlocked = 4,   // the episode's piece slot (tDBEpisode::tPuzzlePiece)
    ZanticCardUnlocked = 5,    // null
    CrypticClueCompleted = 6,  // the clue
    GameCompleted = 7,         // null
  };
  // The record an event concerns (pointer-wide here, never saved).
  typedef const void* tUnlockEventData;
  struct tUnlockEvent {
    tUnlockEventType m_Type = Nothing;
    tUnlockEventData m_Data = nullptr;
  };

  // The active profile's progress through the content: unlocks, scores,
  // pieces, clues, awards and the award statistics (see "DB/DBProgression.cpp"
  // and "DB/DBPlayerStats.cpp").  Every operation that changes the record
  // ends with SaveProgress unless it says otherwise; records that are null,
  // unknown or have an index outside 0 to 31 change nothing and answer
  // false, 0 or -1.  Main thread only.
  class tProgression {
   public:
    static constexpr int32_t MAX_EVENTS = 50;
    static constexpr int32_t MAX_SERIES = tProfileProgression::MAX_SERIES;
    static constexpr int32_t CARDS_PER_SERIES = 30;
    // Jigsaw pieces earned by a quiz score of 0 to 9 (10 earns the last).
    static constexpr int32_t PIECES_BY_SCORE[10] = {0, 1, 1, 1, 1, 2, 2, 3, 3, 4};
    // GetNextSeriesToUnlock: the percentage complete that the n-th series
    // unlocked (1 to 4) must reach, and the series each first series leads to.
    static constexpr int32_t SERIES_THRESHOLDS[4] = {10, 30, 60, 127};
    static constexpr int32_t NEXT_SERIES[5][4] = {
        {1, 3, 4, 0}, {0, 4, 3, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {0, 1, 3, 0}};
    // EpisodeCompleted's answers.
    enum tEpisodeResult : int32_t { EPISODE_INVALID = 0, EPISODE_COMPLETED = 1, EPISODE_CLUE_UNSOLVED = 2,
                                    EPISODE_TOO_FEW_CORRECT = 3 };

    explicit tProgression(tDBPackage* pPackage);

    // --- The save chunk (30, "QuestProgress", per profile) ---
    void RegisterProgress(tOrbianSaveSystem& rSaveSystem);
    static int32_t GetSaveDataSize() { return ProgressionChunk::SIZE; }
    // The chunk's handlers; pUser is the progression.
    static void ResetData(void* pUser);
    static void SaveData(void* pDest, int32_t Size, void* pUser);
    static bool LoadData(const void* pSrc, int32_t Size, void* pUser);

    // --- Operations ---
    // Empties the events and the play time, zeroes the record, no first series.
    void NewGame();
    // A quest quiz's result (a quiz-mode result without an episode); true
    // when recorded.  Difficulty is a tProfile::tQuestionDifficulty.
    bool SetQuizScore(const tDBEpisode* pEpisode, int32_t SeriesIndex, int32_t Score, int32_t RoundLength,
                      int32_t Difficulty);
    void EpisodePlayed(const tDBEpisode* pEpisode);
    // A tEpisodeResult (the development build's quest results call it).
    int32_t EpisodeCompleted(const tDBEpisode* pEpisode, int32_t CorrectAnswers);
    // The release build's form: marks the episode attempted, and unlocks only
    // for a score above the previous best.  A tEpisodeResult.
    int32_t EpisodeCompleted(const tDBEpisode* pEpisode, int32_t Score, int32_t PreviousScore);
    // The episode's quest quiz was finished: its attempted bit, then a save.
    void EpisodeAttempted(const tDBEpisode* pEpisode);
    bool CrypticClueCompleted(const tDBCrypticClue* pClue);
    bool UnlockSeries(const tDBSeries* pSeries);
    // The series index that unlocks next, or -1.
    int32_t GetNextSeriesToUnlock() const;
    // Quest completion over every episode (the development build's).
    int32_t GetPercentComplete() const;
    // Over the standard episodes (true) or the downloaded ones (false): the
    // release build's.
    int32_t GetPercentComplete(bool bStandard) const;
    // The percentage this build shows as the profile's progress.
    int32_t GetProfilePercentComplete() const;
    bool PuzzleCompleted(const tDBPuzzle* pPuzzle);
    void SlidePuzzleUnlocked(const tDBPuzzle* pPuzzle);
    void SquarePuzzleUnlocked(const tDBPuzzle* pPuzzle);
    void UnlockSliderPuzzleStarter(const tDBSeries* pSeries);
    void UnlockNextZanticCard(const tDBSeries* pSeries);
    // No save.
    void UnlockZanticStarterCards();
    // A puzzle best time was stored for the first time.
    void EarntFastestPuzzle();
    // Marks an award (id 0 to 69) held; false when it already was or the id
    // is outside.  The player is not used; no save.
    bool AchievementUnlock(int32_t Player, int32_t AwardID);
    // No save.
    void CheckDLCEpisodesAreUnlocked();
    void GameCompletedEvent(bool bDLC);
    // Play time: counted only between StartPlayTime and StopPlayTime, a
    // minute for the active profile whenever more than 60,000 ms passed.
    void StartPlayTime();
    void StopPlayTime();
    void UpdatePlayTime();
    // The event queue: 50 slots, filled in order and emptied all at once;
    // events beyond are dropped.
    void EnqueueEvent(tUnlockEventType Type, tUnlockEventData Data);
    // Slot n (0 to GetNumEvents() - 1); null outside 0 to 49.
    tUnlockEvent* PeekEvent(int32_t n);
    int32_t GetNumEvents() const { return m_NumEvents; }
    void ClearEvents();
    // Every episode of every series gets m_HasParent true, then every
    // episode that no episode of its series unlocks gets false.
    void SetHasParentFlagForAllSeries();
    // Development unlocks of the profile screen (no save of their own).
    void UnlockAllZanticByCheating(const tDBSeries* pSeries);
    void UnlockAllEpisodesByCheating(const tDBSeries* pSeries);
    void UnlockAllPuzzlesByCheating(const tDBSeries* pSeries);
    // The profile's percentage, the award rules, then a save request.
    void SaveProgress();

    // --- Queries ---
    bool IsSeriesUnlocked(const tDBSeries* pSeries) const;
    bool IsEpisodeUnlocked(const tDBEpisode* pEpisode) const;
    bool IsEpisodeCompleted(const tDBEpisode* pEpisode) const;
    bool IsEpisodePlayed(const tDBEpisode* pEpisode) const;
    bool IsSlidePuzzleUnlocked(const tDBPuzzle* pPuzzle) const;
    bool IsSlidePuzzleCompleted(const tDBPuzzle* pPuzzle) const;
    bool IsSquarePuzzleUnlocked(const tDBPuzzle* pPuzzle) const;
    bool IsSquaresPuzzleCompleted(const tDBPuzzle* pPuzzle) const;
    bool IsJigsawPuzzleCompleted(const tDBPuzzle* pPuzzle) const;
    bool IsZanticCardUnlocked(const tDBSeries* pSeries, const tDBSeriesFactFile* pEntry) const;
    bool IsZanticCardUnlocked(const tDBSeries* pSeries, int32_t ProgressionIndex) const;
    // True for a null clue.
    bool IsCrypticClueCompleted(const tDBCrypticClue* pClue) const;
    bool GetIsQuizAttempted(const tDBEpisode* pEpisode) const;
    int32_t GetQuizScore(const tDBEpisode* pEpisode) const;
    int32_t GetQuizScoreLastAttempt(const tDBEpisode* pEpisode) const;
    int32_t GetQuizScoreFirstAttempt(const tDBEpisode* pEpisode) const;
    int32_t GetJigsawLevel(const tDBSeries* pSeries) const;
    bool IsAchievementUnlocked(int32_t AwardID) const;
    int32_t GetDecryptedCount() const { return m_Profile.m_DecryptedCount; }
    int32_t GetNumUnlockedCardsDuringPlay() const { return m_Profile.m_Zantic.m_NumUnlockedDuringPlay; }

    // --- Statistics for the award rules ---
    // Players of the recorders are the online service's gamers (null when
    // there is none); every player's statistics go into the first record.
    tGuestProfileData* GetGuestProfileData(const void* pPlayer);
    tGuestProfileData* GetGuestProfileData(const void* pPlayer, bool bCreate);
    void SetQuizAchievementProgress(const void* pPlayer, int32_t SeriesIndex, int32_t Length, int32_t Difficulty,
                                    int32_t Score, bool bMultiTeam, bool bTeamGame, bool bWinner);
    void WonZanticGame(const void* pPlayer, bool bPerfectGame);
    void ZanticTieBreakerWon(const void* pPlayer);
    void LostZanticGame(const void* pPlayer);
    void CompletedMultiplayerJigsaw(const void* pPlayer);
    void FastAnswer(const void* pPlayer);

    // Counting queries, each (input user 0 to 3, parameter) -> number (flags
    // 0 or 1), so that the award rules can bind any of them to a variable.
    // Profile queries answer for the input user of menu user 0 only (0, or
    // -1 for GetRemainingMissingPiecesForSeries, for anybody else); guest
    // queries answer for a participating gamer of the session only, and
    // this console has none.
    typedef int32_t (tProgression::*tQuery)(int32_t Player, int32_t Parameter) const;
    int32_t GetNumPuzzlesCompleted(int32_t Player, int32_t PuzzleType) const;
    int32_t GetTotalNumPuzzlesCompleted(int32_t Player, int32_t Unused) const;
    int32_t GetCompletedJigsawsAtLevel(int32_t Player, int32_t Level) const;
    int32_t GetQuizFail(int32_t Player, int32_t Unused) const;
    int32_t GetNumEpisodesCompleted(int32_t Player, int32_t Unused) const;
    int32_t GetNumEpisodesCompletedInSeries(int32_t Player, int32_t SeriesID) const;
    int32_t GetNumEpisodesPlayedInSeries(int32_t Player, int32_t SeriesID) const;
    int32_t GetNumSeriesWithSliderCompleted(int32_t Player, int32_t Unused) const;
    int32_t GetEarntFastestPuzzle(int32_t Player, int32_t Unused) const;
    int32_t GetNumFirstAttemptMaxScores(int32_t Player, int32_t Unused) const;
    int32_t GetUserPercentComplete(int32_t Player, int32_t Unused) const;
    int32_t GetRemainingMissingPiecesForSeries(int32_t Player, int32_t SeriesID) const;
    int32_t GetPuzzlesCompleteInSeries(int32_t Player, int32_t SeriesID) const;
    // The downloaded content's counts (the release build's award variables);
    // this console never receives any, so they stay 0.
    int32_t GetNumDLCEpisodesPlayedInSeries(int32_t Player, int32_t SeriesID) const;
    int32_t GetNumDLCEpisodesCompletedInSeries(int32_t Player, int32_t SeriesID) const;
    int32_t GetNumDLCEpisodesCompleted(int32_t Player, int32_t Unused) const;
    // 1 when the series has downloaded jigsaws or squares puzzles and all are
    // completed.
    int32_t GetDLCPuzzlesCompleteInSeries(int32_t Player, int32_t SeriesID) const;
    // 100 when both the standard and the downloaded episodes are complete.
    int32_t GetUserCompleteInclDLC(int32_t Player, int32_t Unused) const;
    int32_t GetLeaderboardWinnerForSeries(int32_t Player, int32_t SeriesID) const;
    int32_t GetNumSquarePuzzlesUnlocked(int32_t Player, int32_t SeriesID) const;
    int32_t GetNumSlidePuzzlesUnlocked(int32_t Player, int32_t Unused) const;
    int32_t GetNumZanticCardsUnlocked(int32_t Player, int32_t Unused) const;
    int32_t GetDecryptedCount(int32_t Player, int32_t Unused) const;
    int32_t GetNumMultiplayerQuizModeGamesWon(int32_t Player, int32_t Unused) const;
    int32_t GetNumMultiplayerQuizModeGamesPlayed(int32_t Player, int32_t Unused) const;
    int32_t GetNumMultiplayerJigsawCompleted(int32_t Player, int32_t Unused) const;
    int32_t GetNumFastAnswers(int32_t Player, int32_t Unused) const;
    int32_t GetPlayedMediumQuiz(int32_t Player, int32_t Unused) const;
    int32_t GetPlayedLongQuiz(int32_t Player, int32_t Unused) const;
    int32_t GetWonLongMegaQuiz(int32_t Player, int32_t Unused) const;
    int32_t GetWonEasyQuiz(int32_t Player, int32_t Unused) const;
    int32_t GetBestShortMultiplayerQuizScore(int32_t Player, int32_t Unused) const;
    int32_t GetBestLongHardMegaQuizScore(int32_t Player, int32_t Unused) const;
    int32_t GetTieBreakerWon(int32_t Player, int32_t Unused) const;
    int32_t GetFullHouse(int32_t Player, int32_t Unused) const;
    int32_t GetNumZanticGamesWon(int32_t Player, int32_t Unused) const;
    int32_t GetNumZanticGamesLost(int32_t Player, int32_t Unused) const;

    // --- State, for the save chunk, tests and tools ---
    tProfileProgression& GetProfileProgression() { return m_Profile; }
    const tProfileProgression& GetProfileProgression() const { return m_Profile; }
    bool IsInPlay() const { return m_InPlay; }
    uint32_t GetStartPlayTime() const { return m_StartPlayTime; }
    // The development override of the percentage GetNextSeriesToUnlock reads
    // (it counts when larger); 0 unless set.
    static void SetDebugPercentComplete(int32_t Percent) { s_DebugPercentComplete = Percent; }

   private:
    // The records of a series and of an episode, or null when the record is
    // null, has no series or an index outside 0 to 31.
    tSeriesProgression* SeriesRecord(const tDBSeries* pSeries);
    const tSeriesProgression* SeriesRecord(const tDBSeries* pSeries) const;
    tEpisodeProgression* EpisodeRecord(const tDBEpisode* pEpisode);
    const tEpisodeProgression* EpisodeRecord(const tDBEpisode* pEpisode) const;
    // The series record of a puzzle's series (found by id).
    tSeriesProgression* PuzzleSeriesRecord(const tDBPuzzle* pPuzzle);
    const tSeriesProgression* PuzzleSeriesRecord(const tDBPuzzle* pPuzzle) const;
    // One of an episode's scores, or -1 without its record.
    int32_t ScoreOf(const tDBEpisode* pEpisode, int16_t tEpisodeProgression::*pScore) const;
    // The completion set of a puzzle's type in its series record, or null.
    static const uint32_t* CompletedSet(const tSeriesProgression& rSeries, int32_t PuzzleType);
    // The series score and its upload to the leaderboards.
    void CalculateSeriesScore(const tDBEpisode* pEpisode, int32_t SeriesIndex, int32_t Score, int32_t Difficulty,
                              int32_t Column);
    void UploadSeriesScore(int32_t SeriesIndex, int32_t Difficulty, int32_t Column, bool bQuizMode);
    void QueueNextSeries();
    // Statistics helpers.
    bool IsProfilePlayer(int32_t Player) const;
    const tGuestProfileData* GuestOf(int32_t Player) const;
    int32_t CountCompletedInSeries(const tDBSeries* pSeries, bool bDLC = false) const;
    // Unlocks up to Count episodes of the completed episode's unlock list
    // (skipping those already unlocked) into its series record, queueing
    // their events; the number unlocked.
    int32_t UnlockListedEpisodes(const tDBEpisode* pEpisode, tSeriesProgression& rSeries, int32_t Count);
    int32_t CountPuzzles(const tDBSeries* pSeries, int32_t PuzzleType, bool bUnlocked) const;

    static int32_t s_DebugPercentComplete;

    tDBPackage* m_pPackage;
    tUnlockEvent m_DequeuedEvent;  // not used by the operations
    tUnlockEvent m_Event[MAX_EVENTS];
    int32_t m_NumEvents = 0;
    bool m_InPlay = false;
    uint32_t m_StartPlayTime = 0;  // milliseconds of the engine clock
    tProfileProgression m_Profile;
  };

  // Registers the progression's chunk with the save system (the program's
  // own without an argument).
  void RegisterSaveChunks();
  void RegisterSaveChunks(tOrbianSaveSystem& rSaveSystem);

  // Record positions ordered by id (then position), built while linking so
  // that linking a large package does not scan the arrays once per link.
  // Lookups through an index find the same record as a scan: the first one
  // with the id.
  struct tIDIndex {
    struct tEntry {
      int32_t m_ID;
      int32_t m_Index;  // the record's position in its array
    };
    tEntry* m_pEntries = nullptr;
    int32_t m_Count = 0;
    bool m_bDense = false;  // the ids run from the first entry's on, one each
  };

  tDBPackage();
  ~tDBPackage();
  tDBPackage(const tDBPackage&) = delete;
  tDBPackage& operator=(const tDBPackage&) = delete;

  // The static content database.
  static tDBPackage& Get();

  // Reads package Number as the whole content; nothing happens unless the
  // content has been changed since the last load (a fresh database counts as
  // changed).  A missing file leaves the database empty.
  void Load(int32_t Number);
  // Merges package Number into the held content.
  void Add(int32_t Number);
  // The same from a package's bytes already in memory (copied into the heap
  // and read through a memory path, so the file layer must be started);
  // false when the bytes are not a whole package (the database is then
  // empty, or unchanged for a merge).  Load's early return answers true.
  bool LoadFromBuffer(int32_t Number, const void* pData, int32_t Size);
  bool AddFromBuffer(int32_t Number, const void* pData, int32_t Size);
  void Clear();
  // Reads one marker; a different word reports "Data misaligned." (a reader
  // that has already run out of bytes reports nothing here).
  static bool ReadFooter(tDBReader& rFile);
  // A colour stored A, R, G, B (most to least significant) as R, G, B, A.
  static uint32_t ColourConversion(uint32_t Colour) { return (Colour << 8) | (Colour >> 24); }
  bool GetModifiedByDLC() const { return m_ModifiedByDLC; }

  // --- Lookups ---
  int32_t GetSeriesCount() const { return m_SeriesCount; }
  int32_t GetEpisodeCount() const { return m_EpisodeCount; }
  int32_t GetImageCount() const { return m_ImageCount; }
  int32_t GetTrumpTemplateCount() const { return m_TrumpTemplateCount; }
  int32_t GetCrypticClueCount() const { return m_NumCrypticClues; }
  int32_t GetFactFileCount() const { return m_FactFileCount; }
  int32_t GetStatsCount() const { return m_StatsCount; }
  int32_t GetQuestionCount() const { return m_QuestionCount; }
  int32_t GetQuizCount() const { return m_QuizCount; }
  int32_t GetVideoCount() const { return m_VideoCount; }
  int32_t GetStringCount() const { return m_StringCount; }

  tDBSeries* GetSeries(int32_t Index) const;
  tDBSeries* GetSeriesByID(int32_t ID) const;
  // The index lookups below assert and answer null outside 0 to count - 1.
  tDBEpisode* GetEpisodeByIndex(int32_t Index) const;
  tDBQuestion* GetQuestionByIndex(int32_t Index) const;
  tDBTrumpTemplate* GetTrumpTemplate(int32_t Index) const;
  tDBCrypticClue* GetCrypticClue(int32_t Index) const;
  tDBFactFile* GetFactFileByIndex(int32_t Index) const;
  tDBStat* GetStatByIndex(int32_t Index) const;
  tDBQuiz* GetQuizByIndex(int32_t Index) const;
  const tDBVideo* GetVideoByIndex(int32_t Index) const;
  tDBEpisode* GetEpisodeByID(int32_t ID) const;
  int32_t GetEpisodeIndex(const tDBEpisode* pEpisode) const;
  tDBQuestion* GetQuestionByID(int32_t ID) const;
  tDBImage* GetImageByID(int32_t ID) const;
  tDBImage* GetImageByIndex(int32_t Index) const;
  tDBStat* GetStatByID(int32_t ID) const;
  tDBFactFile* GetFactFileByID(int32_t ID) const;
  const tDBVideo* GetVideoByID(int32_t ID) const;
  tDBTrumpTemplate* GetTrumpTemplateByID(int32_t ID) const;
  tDBCrypticClue* GetCrypticClueByID(int32_t ID) const;
  bool IsSeriesPresent(int32_t ID) const { return GetSeriesByID(ID) != nullptr; }
  bool IsEpisodePresent(int32_t ID) const { return GetEpisodeByID(ID) != nullptr; }
  bool IsImagePresent(int32_t ID) const { return GetImageByID(ID) != nullptr; }
  bool IsFactFilePresent(int32_t ID) const { return GetFactFileByID(ID) != nullptr; }
  bool IsQuizPresent(int32_t ID) const;
  bool IsCrypticCluePresent(int32_t ID) const { return GetCrypticClueByID(ID) != nullptr; }
  tProgression& GetProgression() { return m_Progression; }

  // --- Texts and units ---
  // The shown text of a string id, or null.
  const char* GetString(int32_t StringID) const;
  const tStringEntry* BinaryFindStringEntry(int32_t StringID) const;
  // Converts every text not yet converted and swaps the alternatives of the
  // others to follow the current unit options.
  void UpdateStringFormatting();
  // Converts one raw text in place; answers its number of blocks (0 when
  // there is nothing to convert or the text is left raw).
  static uint32_t ConvertRawString(char* pText, int32_t StringID);
  // Swaps the alternatives of a converted text that no longer match the
  // options.  pEnd, when given, is the end of the memory the text may use.
  static void ConvertFormattedString(char* pText, uint32_t SubCount, const char* pEnd = nullptr);
  static bool ProcessRawString(tStringProcessInfo& rInfo, tStringHandler pHandler);
  static void CountRawStringLengths(tStringProcessInfo& rInfo, tStringProcessType Type, char c);
  static void ReformatRawString(tStringProcessInfo& rInfo, tStringProcessType Type, char c);

 private:
  friend class tDBSeries;
  friend class tDBEpisode;
  // Record arrays of one package as read, before they are held.
  struct tContents;
  // Read package Number from the open file (switched to little-endian) and
  // link; the file is closed.  False when the package is cut short or
  // corrupt: the database is then empty (a load) or unchanged (a merge).
  bool LoadFromFile(int32_t Number, tQFAssetFile& rFile);
  bool AddFromFile(int32_t Number, tQFAssetFile& rFile);
  bool ReadPackage(tDBReader& rFile, int32_t Number, tContents& rOut);
  void ReleaseContents(tContents& rContents);
  void TakeContents(tContents& rContents);
  void MergeContents(tContents& rContents);
  void Link();
  void BuildIndices();
  void ReleaseIndices();
  // The package index of the first episode with that id, or -1.
  int32_t FindEpisodeIndex(int32_t ID) const;
  // The first cryptic clue (in package order) of an episode id, or null.
  tDBCrypticClue* FindFirstClueOfEpisode(int32_t EpisodeID) const;

  bool m_ModifiedByDLC;
  tProgression m_Progression;
  int32_t m_SeriesCount;
  int32_t m_FactFileCount;
  int32_t m_EpisodeCount;
  int32_t m_StatsCount;
  int32_t m_QuestionCount;
  int32_t m_QuizCount;
  tDBSeries** m_ppSeries;
  tDBEpisode** m_ppEpisode;
  tDBFactFile** m_ppFactFile;
  tDBStat** m_ppStat;
  tDBQuiz** m_ppQuiz;
  tDBQuestion** m_ppQuestion;
  tStringEntry* m_pStringTable;
  int32_t m_StringCount;
  char* m_pStrings;
  int32_t m_StringsSize;
  int32_t m_TrumpTemplateCount;
  int32_t m_ImageCount;
  tDBImage** m_ppImages;
  int32_t m_VideoCount;
  tDBVideo* m_pVideos;
  int32_t m_NumCrypticClues;
  tDBCrypticClue** m_ppCrypticClue;
  tDBTrumpTemplate** m_ppTrumpTemplate;
  tIDIndex m_EpisodeIndex;
  tIDIndex m_QuestionIndex;
  tIDIndex m_ImageIndex;
  tIDIndex m_FactFileIndex;
  tIDIndex m_StatIndex;
  tIDIndex m_ClueByEpisodeIndex;
  // The held records, their lists and their texts (those of every package
  // read since the last clear).
  tDBStore m_Store;
};
