// The content database's smaller records: the card game's stats and card
// templates, the cryptic clues and the quizzes.
// Load, PostLoad and the index checks keep the contract of "DB/DBRecords.h".
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"

class tDBReader;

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
