// The hub screens (main menu, series select, team select) over the real
// menu library: screens read from small description files the fixture
// writes onto its disc, stand-in screens for their neighbours, a content
// package of a chosen number of series and the save system's active
// profile.
//
//   tMLScreen* pMenu = ReadScreen("mainmenu", "<basectrl Id='croot' Style='s'/>");
//   LoadSeries(5);                       // series 0-4, none unlocked
//   tMLHistory::GoTo(pMenu, 0, nullptr, true);
#pragma once

#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "Platform/DVD.h"
#include "DB/DBSeries.h"
#include "DBPackFormat.h"
#include "Main/BackgroundManager.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/FrontEndScreenFixture.h"
#include "Support/FreshContent.h"

class HubScreenFixture : public FrontEndScreenFixture {
 protected:
  void SetUp() override {
    FrontEndScreenFixture::SetUp();
    tBackgroundManager::DestroyBackgroundManager();
    tBackgroundManager::CreateBackgroundManager();
    m_pSave = GetSaveData();
    m_pSave->GetProfile(0)->Initialise(-1);
    m_pSave->GetProfile(0)->Activate();
    m_pSave->SetActiveProfile(0);
  }
  void TearDown() override {
    tMLHistory::m_spChangeScreenTo = nullptr;
    tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
    tBackgroundManager::DestroyBackgroundManager();
    FreshContent_Reset();
    FrontEndScreenFixture::TearDown();
  }

  // "//MenuLib/Main/<Name>" read from its description (a style 's' given).
  tMLScreen* ReadScreen(const std::string& Name, const std::string& Body) {
    m_Root.Write("disc/Screens/" + Name + ".xml", "<MenuLib><style Id='s'/>" + Body + "</MenuLib>");
    HostDVDSetFolders(m_Root.Path() + "/disc", m_Root.Path() + "/out");
    tQFAssetPool::SetGroup(GROUP);
    tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(Name.c_str(), true, true);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    return pScreen;
  }

  // A content package of Count series (ids 1 ... Count, names "Series <n>",
  // palette colour 0 0x10203000 + n), none unlocked.
  void LoadSeries(int32_t Count) {
    std::string Source;
    for (int32_t i = 0; i < Count; ++i) {
      char Colour[16];
      std::snprintf(Colour, sizeof(Colour), "%08x", 0x10203000u + static_cast<uint32_t>(i));
      Source += "series { series_id " + std::to_string(i + 1) + " name_string_id \"Series " + std::to_string(i) +
                "\" palette_colour_0 " + Colour + " }\n";
    }
    std::string Error;
    ASSERT_TRUE(FreshContent_LoadText(Source, Error)) << Error;
  }
  static void Unlock(int32_t Series) {
    tDBPackage& rDB = tDBPackage::Get();
    rDB.GetProgression().UnlockSeries(rDB.GetSeries(Series));
  }
  static bool IsUnlocked(int32_t Series) {
    tDBPackage& rDB = tDBPackage::Get();
    return rDB.GetProgression().IsSeriesUnlocked(rDB.GetSeries(Series));
  }
  // The background asked for (a manager made at the first call).
  static int32_t Background() {
    tBackgroundManager* p = tBackgroundManager::CreateBackgroundManager();
    return p ? p->GetGoToBackgroundSeriesID() : -100;
  }

  // Reports of the screens' own code, described (the stand-in screens have
  // no styles, and the sound and narration have no files here: the menu
  // library and the sound code report those).
  std::string ScreenReports() const {
    std::string Out;
    for (const RecordedAssert& rAssert : m_Asserts.Asserts())
      if (rAssert.m_File.rfind("Screen", 0) == 0) Out += rAssert.m_File + ": " + rAssert.m_Message + "\n";
    return Out;
  }

  tOrbianSaveSystem* m_pSave = nullptr;
};
