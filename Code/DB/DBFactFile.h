// The content database's fact files and the stat entries they show.
// Load, PostLoad and the index checks keep the contract of "DB/DBRecords.h".
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"

class tDBReader;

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
  static constexpr int32_t HEAD_WORDS = 9;   // the fixed fields, up to the position count
  static constexpr int32_t POSITION_BYTES = 8;
  static constexpr int32_t STAT_BYTES = 16;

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
