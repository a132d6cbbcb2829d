// The content database's series and their puzzles.
// Load, PostLoad and the index checks keep the contract of "DB/DBRecords.h".
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"

class tDBReader;

class tDBPuzzle {
 public:
  static constexpr int32_t MIN_BYTES = 56;  // 14 words when every list and the text are empty
  static constexpr int32_t HEAD_WORDS = 10;  // the fixed fields before the stop points

  tDBPuzzle();
  ~tDBPuzzle();
  tDBPuzzle(const tDBPuzzle&) = delete;
  tDBPuzzle& operator=(const tDBPuzzle&) = delete;
  void Load(tDBReader& rFile, int32_t Package);

  int32_t GetSeriesID() const { return m_SeriesID; }
  int32_t GetIndex() const { return m_Index; }
  int32_t GetNameStringID() const { return m_NameStringID; }
  int32_t GetDescriptionStringID() const { return m_DescriptionStringID; }
  int32_t GetTimerNumSecs() const { return m_TimerNumSecs; }
  tDBPackage::tDBPuzzleType GetType() const { return m_Type; }
  int32_t GetLevel() const { return m_JigsawLevel; }
  int32_t GetProgressionIndex() const { return m_ProgressionIndex; }
  void SetProgressionIndex(int32_t Index) { m_ProgressionIndex = Index; }
  // Came with downloaded content (set by the release build's merge).
  bool GetDLC() const { return m_DLC; }
  void SetDLC(bool bDLC) { m_DLC = bDLC; }
  bool GetStarter() const { return m_Starter; }
  float GetLatitude() const { return m_Latitude; }
  float GetLongitude() const { return m_Longitude; }
  int32_t GetNumImages() const { return m_NumImages; }
  int32_t GetNumVideos() const { return m_NumVideos; }
  int32_t GetVideo(int32_t n) const;
  int32_t GetNumUnlockIds() const { return m_NumUnlockIds; }
  int32_t GetUnlockId(int32_t n) const;
  const char* GetName(const tDBPackage& rPackage) const { return rPackage.GetString(m_NameStringID); }
  const char* GetDescription(const tDBPackage& rPackage) const { return rPackage.GetString(m_DescriptionStringID); }
  bool IsImageIndexValid(int32_t n) const { return n >= 0 && n < m_NumImages; }
  int32_t GetImage(int32_t n) const;
  const char* GetStopPoints() const { return m_pStopPoints; }

 private:
  int32_t m_SeriesID;
  bool m_DLC;
  int32_t m_Index;
  int32_t m_NameStringID;
  int32_t m_DescriptionStringID;
  int32_t m_TimerNumSecs;
  tDBPackage::tDBPuzzleType m_Type;
  int32_t m_JigsawLevel;
  int32_t m_ProgressionIndex;
  char* m_pStopPoints;
  bool m_Starter;
  float m_Latitude;
  float m_Longitude;
  int32_t m_NumImages;
  int32_t* m_pImageIds;
  int32_t m_NumVideos;
  int32_t* m_pVideoIds;
  int32_t m_NumUnlockIds;
  int32_t* m_pUnlockIds;
};

// A series' fact file entry (tDBSeries::tSeriesFactFile).
struct tDBSeriesFactFile {
  int32_t m_FactFileID;
  int32_t m_ProgressionIndex;  // the card's bit in the progression
  bool m_IsTrump;              // a card of the card game
  bool m_StarterPuzzle;        // a starter card
};

class tDBSeries {
 public:
  static constexpr int32_t MAX_PUZZLES = 35;
  static constexpr int32_t MIN_BYTES = 104;  // 26 words when every list is empty
  static constexpr int32_t HEAD_WORDS = 23;   // the fixed fields, up to the puzzle count
  static constexpr int32_t FACT_FILE_BYTES = 16;

  typedef tDBSeriesFactFile tSeriesFactFile;

  tDBSeries();
  ~tDBSeries();
  tDBSeries(const tDBSeries&) = delete;
  tDBSeries& operator=(const tDBSeries&) = delete;
  void Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage, int32_t SeriesIndex);
  void PostLoad();
  // Takes the incoming series' puzzles and question ids (the puzzles move).
  void MergeSeries(tDBSeries& rIncoming);
  void SetPackage(tDBPackage* pPackage) { m_pPackage = pPackage; }
  void SetIndex(int32_t Index) { m_SeriesIndex = Index; }

  const char* GetName() const;
  const char* GetDescription() const;
  int32_t GetIndex() const { return m_SeriesIndex; }
  int32_t GetSeriesID() const { return m_SeriesID; }
  int32_t GetNameStringID() const { return m_NameStringID; }
  int32_t GetDescriptionID() const { return m_DescriptionID; }
  int32_t GetThemeImageID() const { return m_ThemeImageID; }
  int32_t GetIntroVideoID() const { return m_IntroVideoID; }
  int32_t GetTrumpTemplateID() const { return m_TrumpTemplateID; }
  int32_t GetPackageID() const { return m_PackageID; }
  uint32_t GetLightAmbientColour() const { return m_LightAmbientColour; }
  uint32_t GetLightFillColour() const { return m_LightFillColour; }
  uint32_t GetLightBackColour() const { return m_LightBackColour; }
  uint32_t GetLightCursorColour() const { return m_LightCursorColour; }
  float GetLightAmbientIntensity() const { return m_LightAmbientIntensity; }
  float GetLightFillIntensity() const { return m_LightFillIntensity; }
  float GetLightBackIntensity() const { return m_LightBackIntensity; }
  float GetLightCursorIntensity() const { return m_LightCursorIntensity; }
  uint32_t GetPaletteColour(int32_t n) const;
  int32_t GetEpisodeCount() const { return m_EpisodeCount; }
  tDBEpisode* GetEpisode(int32_t n) const;
  // The n-th episode by ascending progression index (release build; null in
  // the development build, which keeps no such list).
  tDBEpisode* GetEpisodeByProgression(int32_t n) const;
  // qsort comparator of two tDBEpisode* by progression index.
  static int SortEpisodeByProgressionIndex(const void* pA, const void* pB);
  int32_t GetQuestionCount() const { return m_QuestionCount; }
  int32_t GetQuestionID(int32_t n) const;
  tDBQuestion* GetQuestion(int32_t n) const;
  int32_t GetFactFileCount() const { return m_FactFileCount; }
  const tSeriesFactFile* GetFactFile(int32_t n) const;
  int32_t GetPuzzleCount() const { return m_NumPuzzles; }
  int32_t GetPuzzleCount(tDBPackage::tDBPuzzleType Type) const;
  tDBPuzzle* GetPuzzleByIndex(int32_t n) const;
  tDBPuzzle* GetPuzzle(int32_t n, tDBPackage::tDBPuzzleType Type) const;

 private:
  // Smallest unlock depths of the series' episodes from its roots.
  void CalculateDificulty();
  void HandOutJigsawPieces();

  tDBPackage* m_pPackage;
  int32_t m_SeriesIndex;
  int32_t m_SeriesID;
  int32_t m_NameStringID;
  int32_t m_DescriptionID;
  int32_t m_ThemeImageID;
  int32_t m_IntroVideoID;
  int32_t m_TrumpTemplateID;
  int32_t m_PackageID;
  uint32_t m_LightAmbientColour;
  uint32_t m_LightFillColour;
  uint32_t m_LightBackColour;
  uint32_t m_LightCursorColour;
  float m_LightAmbientIntensity;
  float m_LightFillIntensity;
  float m_LightBackIntensity;
  float m_LightCursorIntensity;
  uint32_t m_PaletteColour[4];
  tDBPuzzle* m_pPuzzles[MAX_PUZZLES];
  int32_t m_NumPuzzles;
  int32_t m_EpisodeCount;
  tDBEpisode** m_pEpisode;
  tDBEpisode** m_pEpisodeByProgression;
  int32_t m_QuestionCount;
  int32_t* m_pQuestionIDs;
  tDBQuestion** m_pQuestions;
  int32_t m_FactFileCount;
  tSeriesFactFile* m_pFactFiles;
};
