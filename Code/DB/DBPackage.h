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
class tQFAssetFile;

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

  // The player's progression; here only what loading and linking need.
  class tProgression {
   public:
    explicit tProgression(tDBPackage* pPackage) : m_pPackage(pPackage) {}
    // Every episode of every series gets m_HasParent true, then every
    // episode that no episode of its series unlocks gets false.
    void SetHasParentFlagForAllSeries();
    // A puzzle best time was stored for the first time (the fastest-puzzle
    // award).
    void EarntFastestPuzzle();

   private:
    tDBPackage* m_pPackage;
  };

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
  // Reads one marker; a different word reports "Data misaligned.".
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
