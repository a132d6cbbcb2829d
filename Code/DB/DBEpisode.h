// The content database's episodes: their quiz questions, unlocks, puzzle
// pieces and narration.
// Load, PostLoad and the index checks keep the contract of "DB/DBRecords.h".
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"

// Declares an episode as a node that ties a series, quiz questions, a clue, puzzle pieces and
// other episodes together. An object is built empty, filled by Load and linked by PostLoad, and
// only then do the pointer accessors have something to give. IDs and counts come from the record,
// while narration, parent flag and package can be set afterwards.
class tDBPuzzle;
class tDBReader;
class tSoundEntity;

class tDBEpisode {
 public:
  static constexpr int32_t MIN_BYTES = 84;  // 21 words when every list and the text are empty
  // Three reserved words and nine fields, 48 bytes in all. It must change together with the reads
  // at the start of Load.
  static constexpr int32_t HEAD_WORDS = 12;  // the fixed fields before the narrator's file name
  static constexpr int32_t MIDDLE_WORDS = 4;  // the fixed fields after it
  // Five words: one reserved, then episode ID, question ID, difficulty and sort order.
  static constexpr int32_t QUIZ_QUESTION_BYTES = 20;
  // The depth an episode starts with, before any has been worked out for it.
  static constexpr int32_t UNREACHED_DEPTH = 10000;
  static constexpr int32_t NUM_PUZZLE_UNLOCKS = 4;

  // One entry of the quiz list. Load writes every member itself, so the entries do not depend on a
  // constructor.
  struct tDBEpisodeQuizQuestion {
    int32_t m_QuestionID;
    int8_t m_Difficulty;  // 0 child, 1 teen, 2 adult
    int8_t m_SortOrder;
    tDBQuestion* m_pQuestion;
    tDBQuestion* GetQuestion() const { return m_pQuestion; }
    int32_t GetDifficulty() const { return m_Difficulty; }
    int32_t GetQuestionID() const { return m_QuestionID; }
    int32_t GetSortOrder() const { return m_SortOrder; }
  };
  // An empty slot has a null puzzle as well as piece number -1.
  struct tPuzzlePiece {
    tDBPuzzle* m_pPuzzle;
    int32_t m_PieceNumber;  // -1: empty slot
  };

  tDBEpisode();
  ~tDBEpisode();
  // A copy would share the list pointers and the narration entity with the original.
  tDBEpisode(const tDBEpisode&) = delete;
  tDBEpisode& operator=(const tDBEpisode&) = delete;
  void Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage);
  void PostLoad();
  // Changes only where texts are looked up from now on; the series, question and clue pointers
  // stay as PostLoad set them.
  void SetPackage(tDBPackage* pPackage) { m_pPackage = pPackage; }

  const char* GetName() const;
  const char* GetDescription() const;
  int32_t GetEpisodeID() const { return m_EpisodeID; }
  int32_t GetSeriesItemID() const { return m_SeriesItemID; }
  // Null until PostLoad has run.
  tDBSeries* GetSeries() const { return m_pSeries; }
  int32_t GetPackageID() const { return m_PackageID; }
  int32_t GetNameStringID() const { return m_NameStringID; }
  int32_t GetDescriptionStringID() const { return m_DescriptionStringID; }
  int32_t GetOrder() const { return m_Order; }
  int32_t GetProgressionIndex() const { return m_ProgressionIndex; }
  const char* GetNarratorSoundFile() const { return m_pNarratorSoundFile; }
  tSoundEntity* GetNarration() const { return m_pNarrationSE; }
  // Attaches the front end's narration entity (null clears) and keeps it
  // from being reset when it ends.
  void SetNarration(tSoundEntity* pEntity);
  float GetLongitude() const { return m_Longitude; }
  float GetLatitude() const { return m_Latitude; }
  float GetCrypticClueLongitude() const { return m_CrypticClueLongitude; }
  float GetCrypticClueLatitude() const { return m_CrypticClueLatitude; }
  int32_t GetImageCount() const { return m_ImageCount; }
  int32_t GetImageID(int32_t n) const;
  int32_t GetVideoCount() const { return m_VideoCount; }
  int32_t GetVideoID(int32_t n) const;
  int32_t GetQuizQuestionCount() const { return m_QuizQuestionCount; }
  // Points into the episode's own array; null for a bad index.
  const tDBEpisodeQuizQuestion* GetQuizQuestion(int32_t n) const;
  const tDBEpisodeQuizQuestion* GetQuizQuestionByID(int32_t QuestionID) const;
  int32_t GetUnlockEpisodeCount() const { return m_UnlockEpisodeCount; }
  // Answers an episode ID, not a pointer, or -1 for a bad index.
  int32_t GetUnlockEpisode(int32_t n) const;
  int32_t GetDLC() const { return m_DLC; }
  int32_t GetFactFileID() const { return m_FactFileID; }
  bool HasParent() const { return m_HasParent; }
  void SetHasParent(bool bHasParent) { m_HasParent = bHasParent; }
  // Null when the episode has no clue or its first clue has no text, so test it before use.
  tDBCrypticClue* GetCrypticClue() const { return m_pCrypticClue; }
  const tPuzzlePiece* GetPuzzlePieceByIndex(int32_t n) const;
  int32_t GetUnlockDepth() const { return m_UnlockDepth; }

 private:
  // The episode itself only gives the unlock depth and the puzzle slots their starting values and
  // offers no setter for them; a series can change them through this access.
  friend class tDBSeries;

  tDBPackage* m_pPackage;
  int32_t m_EpisodeID;
  int32_t m_SeriesItemID;
  tDBSeries* m_pSeries;
  int32_t m_PackageID;
  int32_t m_NameStringID;
  int32_t m_DescriptionStringID;
  int32_t m_Order;
  int32_t m_ProgressionIndex;
  char* m_pNarratorSoundFile;
  tSoundEntity* m_pNarrationSE;
  float m_Longitude;
  float m_Latitude;
  float m_CrypticClueLongitude;
  float m_CrypticClueLatitude;
  int32_t m_ImageCount;
  int32_t* m_pImageID;
  int32_t m_VideoCount;
  int32_t* m_pVideoID;
  int32_t m_QuizQuestionCount;
  // Null exactly when m_QuizQuestionCount is 0, which lets loops rely on the count alone.
  tDBEpisodeQuizQuestion* m_pQuizQuestion;
  int32_t m_UnlockEpisodeCount;
  int32_t* m_pUnlockEpisodeID;
  int32_t m_DLC;
  int32_t m_FactFileID;
  bool m_HasParent;
  tDBCrypticClue* m_pCrypticClue;
  tPuzzlePiece m_PuzzleUnlock[NUM_PUZZLE_UNLOCKS];
  // Depth in the series' unlock chain while the series links.
  int32_t m_UnlockDepth;
};
