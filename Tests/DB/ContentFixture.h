// Content packages for the tests, written from source text by the dbpack
// format library.
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "DB/DBRecords.h"
#include "DBPackFormat.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Support/MainTestHook.h"
#include "Support/FileLayerFixture.h"

// The unit options: without a profile, or with profile 0 active and its
// three options set.
inline void FakeUnits_Set(bool bProfile, bool bMetricDistance, bool bMetricSpeed, bool bMetricTemperature) {
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  pSave->SetActiveProfile(bProfile ? 0 : -1);
  tProfile* pProfile = pSave->GetProfile(0);
  pProfile->SetUseMetricDistance(bMetricDistance);
  pProfile->SetUseMetricSpeed(bMetricSpeed);
  pProfile->SetUseMetricTemperature(bMetricTemperature);
}
inline void FakeUnits_NoProfile() { FakeUnits_Set(false, true, true, true); }

inline std::vector<uint8_t> PackBytes(const std::string& Source) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  EXPECT_TRUE(DBPack_WriteText(Source, Bytes, Error)) << Error;
  return Bytes;
}

// Packages are read through the file layer, over a disc folder of the test's
// own.
class ContentTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    tMainTestHook::SetLanguagePrefix("enGB");
    FakeUnits_NoProfile();
  }
  void TearDown() override {
    FakeUnits_NoProfile();
    FileLayerTest::TearDown();
  }

  // Loads the source as package Number into m_DB (cleared first).
  bool Load(const std::string& Source, int32_t Number = 1) {
    const std::vector<uint8_t> Bytes = PackBytes(Source);
    return LoadBytes(Bytes, Number);
  }
  bool LoadBytes(const std::vector<uint8_t>& Bytes, int32_t Number = 1) {
    // A fresh database: a loaded one ignores further loads.
    m_DB.~tDBPackage();
    new (&m_DB) tDBPackage();
    return m_DB.LoadFromBuffer(Number, Bytes.data(), static_cast<int32_t>(Bytes.size()));
  }
  bool Add(const std::string& Source, int32_t Number = 2) {
    const std::vector<uint8_t> Bytes = PackBytes(Source);
    return m_DB.AddFromBuffer(Number, Bytes.data(), static_cast<int32_t>(Bytes.size()));
  }

  tDBPackage m_DB;
};

