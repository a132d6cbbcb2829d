// The records of the content database.  Each is read from the package by its
// own Load and refers to others by id; PostLoad turns the ids into pointers.
// Accessors that take an index assert and answer null (or -1) outside the
// record's arrays: indices come from content and saved games.
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"

class tDBReader;
class tSoundEntity;

class tDBPuzzle {
 public:
  static constexpr int32_t MIN_BYTES = 56;  // 14 words when every list and the text are empty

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

class tDBSeries {
 public:
  static constexpr int32_t MAX_PUZZLES = 35;
  static constexpr int32_t MIN_BYTES = 104;  // 26 words when every list is empty

  struct tSeriesFactFile {
    int32_t m_FactFileID;
    int32_t m_ProgressionIndex;  // the card's bit in the progression
    bool m_IsTrump;              // a card of the card game
    bool m_StarterPuzzle;        // a starter card
  };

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
  int32_t m_QuestionCount;
  int32_t* m_pQuestionIDs;
  tDBQuestion** m_pQuestions;
  int32_t m_FactFileCount;
  tSeriesFactFile* m_pFactFiles;
};

class tDBEpisode {
 public:
  static constexpr int32_t MIN_BYTES = 84;  // 21 words when every list and the text are empty
  static constexpr int32_t UNREACHED_DEPTH = 10000;
  static constexpr int32_t NUM_PUZZLE_UNLOCKS = 4;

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
  struct tPuzzlePiece {
    tDBPuzzle* m_pPuzzle;
    int32_t m_PieceNumber;  // -1: empty slot
  };

  tDBEpisode();
  ~tDBEpisode();
  tDBEpisode(const tDBEpisode&) = delete;
  tDBEpisode& operator=(const tDBEpisode&) = delete;
  void Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage);
  void PostLoad();
  void SetPackage(tDBPackage* pPackage) { m_pPackage = pPackage; }

  const char* GetName() const;
  const char* GetDescription() const;
  int32_t GetEpisodeID() const { return m_EpisodeID; }
  int32_t GetSeriesItemID() const { return m_SeriesItemID; }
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
  const tDBEpisodeQuizQuestion* GetQuizQuestion(int32_t n) const;
  const tDBEpisodeQuizQuestion* GetQuizQuestionByID(int32_t QuestionID) const;
  int32_t GetUnlockEpisodeCount() const { return m_UnlockEpisodeCount; }
  int32_t GetUnlockEpisode(int32_t n) const;
  int32_t GetDLC() const { return m_DLC; }
  int32_t GetFactFileID() const { return m_FactFileID; }
  bool HasParent() const { return m_HasParent; }
  void SetHasParent(bool bHasParent) { m_HasParent = bHasParent; }
  tDBCrypticClue* GetCrypticClue() const { return m_pCrypticClue; }
  const tPuzzlePiece* GetPuzzlePieceByIndex(int32_t n) const;
  int32_t GetUnlockDepth() const { return m_UnlockDepth; }

 private:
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

class tDBImage {
 public:
  static constexpr int32_t MAX_ASPECT_RATIOS = 32;
  static constexpr int32_t MIN_BYTES = 64;  // 16 words when the name and aspects are empty
  static constexpr int32_t ASPECT_BYTES = 24;

  struct tAspectRatio {
    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    tDBImageAspectRatio m_Type = DB_ASPECT_RATIO_UNSET;
    float GetX() const { return m_X; }
    float GetY() const { return m_Y; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    tDBImageAspectRatio GetType() const { return m_Type; }
  };

  tDBImage();
  ~tDBImage();
  tDBImage(const tDBImage&) = delete;
  tDBImage& operator=(const tDBImage&) = delete;
  void Load(tDBReader& rFile);

  int32_t GetImageID() const { return m_ImageID; }
  const char* GetAssetFilename() const { return m_pAssetFilename; }
  int16_t GetWidth() const { return m_DimensionsWidth; }
  int16_t GetHeight() const { return m_DimensionsHeight; }
  int32_t GetThumbPositionX() const { return m_ThumbPositionX; }
  int32_t GetThumbPositionY() const { return m_ThumbPositionY; }
  int32_t GetThumbDimensionsWidth() const { return m_ThumbDimensionsWidth; }
  int32_t GetThumbDimensionsHeight() const { return m_ThumbDimensionsHeight; }
  int32_t GetLandPanFocusPositionX() const { return m_LandPanFocusPositionX; }
  int32_t GetLandPanFocusPositionY() const { return m_LandPanFocusPositionY; }
  int32_t GetLandPanFocusDimensionsWidth() const { return m_LandPanFocusDimensionsWidth; }
  int32_t GetLandPanFocusDimensionsHeight() const { return m_LandPanFocusDimensionsHeight; }
  bool GetHasVideo() const { return m_HasVideo; }
  bool GetNonContentImage() const { return m_NonContentImage; }
  int32_t GetNumAspectRatios() const { return m_NumAspectRatios; }
  const tAspectRatio* GetAspectRatio(int32_t n) const;
  // The crop rectangle for a frame of that aspect; all 0 when there is none.
  void GetImageCoords(tDBImageAspectRatio Type, float* pX, float* pY, float* pWidth, float* pHeight) const;
  // "video" + the asset name after a leading "images" (any case) into a
  // buffer of BufferSize bytes; false, the buffer untouched, when the name
  // has no such start or the result does not fit.
  bool GetAssetFilenameForVideo(char* pBuffer, int32_t BufferSize) const;

 private:
  int32_t m_ImageID;
  char* m_pAssetFilename;
  int16_t m_DimensionsWidth;
  int16_t m_DimensionsHeight;
  int32_t m_ThumbPositionX;
  int32_t m_ThumbPositionY;
  int32_t m_ThumbDimensionsWidth;
  int32_t m_ThumbDimensionsHeight;
  int32_t m_LandPanFocusPositionX;
  int32_t m_LandPanFocusPositionY;
  int32_t m_LandPanFocusDimensionsWidth;
  int32_t m_LandPanFocusDimensionsHeight;
  bool m_HasVideo;
  bool m_NonContentImage;
  uint8_t m_NumAspectRatios;
  tAspectRatio* m_pAspectRatios;
};

class tDBVideo {
 public:
  static constexpr int32_t TEXT_SIZE = 256;
  static constexpr int32_t MIN_BYTES = 16;

  tDBVideo();
  void Load(tDBReader& rFile);
  int32_t GetVideoID() const { return m_VideoID; }
  const char* GetName() const { return m_Name; }
  const char* GetFilenameSD() const { return m_FilenameSD; }
  const char* GetFilenameHD() const { return m_FilenameHD; }

 private:
  int32_t m_VideoID;
  char m_Name[TEXT_SIZE];
  char m_FilenameSD[TEXT_SIZE];
  char m_FilenameHD[TEXT_SIZE];
};

class tDBFactFileStat {
 public:
  float GetMetricValue() const { return m_MetricValue; }
  float GetImperialValue() const { return m_ImperialValue; }
  int32_t GetID() const { return m_ID; }
  int32_t GetStringID() const { return m_StringID; }
  // The entry's own text; null when it has none.
  const char* GetString() const;
  // The value as shown, with its unit name, into a buffer of Size bytes.
  void GetValue(char* pBuffer, int32_t Size) const;

  float m_MetricValue = 0.0f;
  float m_ImperialValue = 0.0f;
  int32_t m_ID = -1;
  int32_t m_StringID = -1;
  tDBPackage* m_pPackage = nullptr;
};

class tDBFactFile {
 public:
  static constexpr int32_t MIN_BYTES = 52;  // 13 words when every list is empty

  struct tLongitudeLatitude {
    float m_Longitude;
    float m_Latitude;
  };

  tDBFactFile();
  ~tDBFactFile();
  tDBFactFile(const tDBFactFile&) = delete;
  tDBFactFile& operator=(const tDBFactFile&) = delete;
  void Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage);
  void SetPackage(tDBPackage* pPackage);

  int32_t GetFactFileID() const { return m_FactFileID; }
  int32_t GetPackageID() const { return m_PackageID; }
  int32_t GetNameStringID() const { return m_NameStringID; }
  int32_t GetDescriptionStringID() const { return m_DescriptionStringID; }
  int32_t GetLongDescriptionStringID() const { return m_LongDescriptionStringID; }
  const char* GetName() const;
  const char* GetDescription() const;
  const char* GetLongDescription() const;
  int32_t GetNumPositions() const { return m_NumPositions; }
  float GetLatitude(int32_t n) const;
  float GetLongitude(int32_t n) const;
  int32_t GetNumStats() const { return m_NumStats; }
  const tDBFactFileStat* GetStat(int32_t n) const;
  const tDBFactFileStat* GetStatByID(int32_t StatID) const;
  int32_t GetSeriesCount() const { return m_SeriesCount; }
  int32_t GetSeriesID(int32_t n) const;
  int32_t GetImageCount() const { return m_ImageCount; }
  int32_t GetImageID(int32_t n) const;

 private:
  tDBPackage* m_pPackage;
  int32_t m_FactFileID;
  int32_t m_PackageID;
  int32_t m_NameStringID;
  int32_t m_DescriptionStringID;
  int32_t m_LongDescriptionStringID;
  tLongitudeLatitude* m_pLongitudeLatitude;
  int32_t m_NumPositions;
  int32_t m_NumStats;
  tDBFactFileStat* m_pStats;
  int32_t m_SeriesCount;
  int32_t* m_pSeriesID;
  int32_t m_ImageCount;
  int32_t* m_pImageID;
};

class tDBQuestion {
 public:
  static constexpr int32_t MIN_BYTES = 64;  // 16 words without answers or facts
  static constexpr int32_t ANSWER_BYTES = 28;
  static constexpr int32_t FACT_BYTES = 8;

  enum tQuestionType : int32_t {
    QUESTIONTYPE_STANDARD = 0,
    QUESTIONTYPE_OBSERVATION = 1,
    QUESTIONTYPE_WHATISIT = 2,
    QUESTIONTYPE_HOMELOCATION = 3,
    QUESTIONTYPE_LOST = 4,
    QUESTIONTYPE_ODDONEOUT = 5,
    QUESTIONTYPE_FACTS = 6,
    QUESTIONTYPE_ANIMALTRACKER = 7,
    QUESTIONTYPE_HIGHERORLOWER = 8,
    QUESTIONTYPE_SIZEMEUP = 9,
    QUESTIONTYPE_FASTFOCUS = 10,
    QUESTIONTYPE_MEMORYTEST = 11,
    QUESTIONTYPE_ANIMALCLASSES = 12,
    QUESTIONTYPE_GEOCHALLENGE = 13,
    QUESTIONTYPE_ANAGRAM = 14,
    QUESTIONTYPE_TRUEORFALSE = 15,
    QUESTIONTYPE_STANDARD2 = 16,
    QUESTIONTYPE_STANDARD3 = 17,
    QUESTIONTYPE_COUNT = 18,
  };
  // The age groups, as the profiles number them.
  enum tQuestionDifficulty : int32_t {
    DIFFICULTY_CHILD = 0,
    DIFFICULTY_TEEN = 1,
    DIFFICULTY_ADULT = 2,
    DIFFICULTY_NOTSET = 3,
  };

  class tAnswer {
   public:
    int32_t GetAnswerID() const { return m_AnswerID; }
    int32_t GetAnswerStringID() const { return m_AnswerStringID; }
    int32_t GetFactFileID() const { return m_FactFileID; }
    int32_t GetImageID() const { return m_ImageID; }
    const char* GetAnswerText() const;
    tDBFactFile* GetFactFile() const { return m_pFactFile; }
    tDBImage* GetImage() const { return m_pImage; }
    bool IsCorrect() const { return m_Correct; }
    int32_t GetOrder() const { return m_Order; }

    int32_t m_AnswerID = -1;
    int32_t m_AnswerStringID = -1;
    int32_t m_FactFileID = -1;
    int32_t m_ImageID = -1;
    tDBPackage* m_pPackage = nullptr;
    tDBFactFile* m_pFactFile = nullptr;
    tDBImage* m_pImage = nullptr;
    bool m_Correct = false;
    int32_t m_Order = 0;
  };
  struct tFact {
    int32_t m_Order;
    int32_t m_StringID;
    int32_t GetOrder() const { return m_Order; }
    int32_t GetStringID() const { return m_StringID; }
  };

  tDBQuestion();
  ~tDBQuestion();
  tDBQuestion(const tDBQuestion&) = delete;
  tDBQuestion& operator=(const tDBQuestion&) = delete;
  void Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage);
  void PostLoad();
  void SetPackage(tDBPackage* pPackage);
  void SetIndex(int32_t Index) { m_Index = Index; }

  int32_t GetNumAnswers() const { return m_NumAnswers; }
  int32_t GetNumFacts() const { return m_NumFacts; }
  int32_t GetQuestionID() const { return m_QuestionID; }
  int32_t GetEpisodeID() const { return m_EpisodeID; }
  int32_t GetIndex() const { return m_Index; }
  int32_t GetImageID() const { return m_ImageID; }
  tDBImage* GetImage() const { return m_pImage; }
  int32_t GetTagStringID() const { return m_TagStringID; }
  tDBEpisode* GetEpisode() const { return m_pEpisode; }
  int32_t GetParentQuestionID() const { return m_ParentQuestionID; }
  int32_t GetChildQuestionID() const { return m_ChildQuestionID; }
  int32_t GetQuestionStringID() const { return m_QuestionStringID; }
  tQuestionDifficulty GetDifficulty() const { return m_Difficulty; }
  tQuestionType GetQuestionType() const { return m_QuestionType; }
  const char* GetQuestionText() const;
  const char* GetTagString() const;
  const tAnswer* GetAnswer(int32_t n) const;
  const tFact* GetFact(int32_t n) const;
  const tFact* GetFactByOrder(int32_t Order) const;

 private:
  tDBPackage* m_pPackage;
  int32_t m_NumAnswers;
  int32_t m_NumFacts;
  int32_t m_QuestionID;
  int32_t m_EpisodeID;
  int32_t m_Index;
  int32_t m_ImageID;
  tDBImage* m_pImage;
  int32_t m_TagStringID;
  tDBEpisode* m_pEpisode;
  int32_t m_ParentQuestionID;
  int32_t m_ChildQuestionID;
  int32_t m_QuestionStringID;
  tAnswer* m_pAnswers;
  tFact* m_pFacts;
  tQuestionDifficulty m_Difficulty;
  tQuestionType m_QuestionType;
};

class tDBStat {
 public:
  static constexpr int32_t MIN_BYTES = 20;

  tDBStat();
  void Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage);
  void SetPackage(tDBPackage* pPackage) { m_pPackage = pPackage; }
  int32_t GetID() const { return m_ID; }
  int32_t GetStringID() const { return m_StringID; }
  int32_t GetType() const { return m_Type; }
  int32_t GetImperialUnit() const { return m_ImperialUnit; }
  int32_t GetMetricUnit() const { return m_MetricUnit; }
  const char* GetName() const;

 private:
  int32_t m_ID;
  int32_t m_StringID;
  int32_t m_Type;
  int32_t m_ImperialUnit;
  int32_t m_MetricUnit;  // -1: the value is shown as its own text
  tDBPackage* m_pPackage;
};

class tDBTrumpTemplate {
 public:
  static constexpr int32_t MIN_BYTES = 12;

  tDBTrumpTemplate();
  ~tDBTrumpTemplate();
  tDBTrumpTemplate(const tDBTrumpTemplate&) = delete;
  tDBTrumpTemplate& operator=(const tDBTrumpTemplate&) = delete;
  void Load(tDBReader& rFile, tDBPackage* pPackage);
  void PostLoad();
  void SetPackage(tDBPackage* pPackage) { m_pPackage = pPackage; }
  int32_t GetID() const { return m_ID; }
  int32_t GetStringID() const { return m_StringID; }
  int32_t GetStatsCount() const { return m_StatsCount; }
  tDBStat* GetStat(int32_t n) const;

 private:
  int32_t m_ID;
  int32_t m_StringID;
  int32_t m_StatsCount;
  int32_t* m_pStatIDs;  // released once linked
  tDBStat** m_pStats;
  tDBPackage* m_pPackage;
};

class tDBCrypticClue {
 public:
  static constexpr int32_t MIN_BYTES = 16;

  tDBCrypticClue();
  void Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage);
  void PostLoad();
  void SetPackage(tDBPackage* pPackage) { m_pPackage = pPackage; }
  int32_t GetID() const { return m_ID; }
  int32_t GetStringID() const { return m_StringID; }
  int32_t GetEpisodeID() const { return m_EpisodeID; }
  int32_t GetPackageID() const { return m_PackageID; }
  tDBEpisode* GetEpisode() const { return m_pEpisode; }
  const char* GetString() const;

 private:
  int32_t m_ID;
  int32_t m_StringID;
  int32_t m_EpisodeID;
  tDBEpisode* m_pEpisode;
  int32_t m_PackageID;
  tDBPackage* m_pPackage;
};

class tDBQuiz {
 public:
  static constexpr int32_t MIN_BYTES = 16;

  tDBQuiz();
  void Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage);
  void SetPackage(tDBPackage* pPackage) { m_pPackage = pPackage; }
  int32_t GetID() const { return m_ID; }
  int32_t GetNameStringID() const { return m_NameStringID; }
  int32_t GetDescriptionStringID() const { return m_DescriptionStringID; }
  int32_t GetPackageID() const { return m_PackageID; }

 private:
  int32_t m_ID;
  int32_t m_NameStringID;
  int32_t m_DescriptionStringID;
  tDBPackage* m_pPackage;
  int32_t m_PackageID;
};

// The string-id shifts of package n: the stored id plus (n - 1) * shift.
namespace DBShift {
constexpr int32_t TEXT = 2000000;
#if ORBIAN_RELEASE_BUILD
constexpr int32_t STAT_NAME = 500000;
constexpr int32_t CLUE = 125000;
#else
constexpr int32_t STAT_NAME = 2000000;
constexpr int32_t CLUE = 500000;
#endif
// Wraps like the console's 32-bit arithmetic instead of overflowing.
inline int32_t Apply(int32_t StoredID, int32_t Package, int32_t Shift) {
  return static_cast<int32_t>(static_cast<uint32_t>(StoredID) +
                              static_cast<uint32_t>(Package - 1) * static_cast<uint32_t>(Shift));
}
}  // namespace DBShift
