// The menu backgrounds: the curtain's timing and morph weights, the switch of
// background screens by series over the menu framework's screen list, and
// the shared series screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Main/BackgroundManager.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFModel/WIIModel.h"
#include "Support/AssertRecorder.h"
#include "Support/MenuScreens.h"
#include "XQMem/XQMem.h"

namespace {

// A curtain model of a chosen number of morph targets that records the
// weights each Morph gives it (one per target).
class FakeCurtain : public tWIIModel {
 public:
  FakeCurtain(int32_t Targets) : tWIIModel("curtain"), m_Targets(Targets) {}
  int32_t GetNumMorphTargets() override { return m_Targets; }
  void Morph(const float* pWeights) override { m_Calls.emplace_back(pWeights, pWeights + m_Targets); }

  int32_t m_Targets;
  std::vector<std::vector<float>> m_Calls;
};

const char* const kScreens[] = {"background_series_01", "background_series_02", "background_series_03",
                                "background_series_04", "background_series_05", "background_home",
                                "background_globe",     "series_shared"};

class Backgrounds : public ::testing::Test {
 protected:
  void SetUp() override {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    m_pMenuGroup = tQFAssetPool::CreateGroup("MenuLib", true);
    m_pMainGroup = tQFAssetPool::CreateGroup("Main", true);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
  void TearDown() override {
    tBackgroundManager::DestroyBackgroundManager();
    MenuScreens_CloseAll(tMenuLib::Get());
    MenuScreens_ReleaseAll(m_pMainGroup);
    if (m_pCurtain) QFDelete(m_pCurtain);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
  // The background screens under "//MenuLib/Main" (all but the named one).
  void MakeScreens(const std::string& Missing = "") {
    tQFAssetPool::SetGroup(m_pMainGroup);
    for (const char* pName : kScreens)
      if (Missing != pName) new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(pName, false, true);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
  // The curtain model "//Backgrounds/series_shared/curtain".
  void MakeCurtain(int32_t Targets) {
    m_pCurtain = new (XQMEM_NORMAL, __LINE__, __FILE__) FakeCurtain(Targets);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::RegisterAsset(*m_pCurtain, "//Backgrounds/series_shared/curtain");
  }
  static tMLScreen* Screen(const char* pName) {
    tMLScreen* p = tMLScreen::Find((std::string("//MenuLib/Main/") + pName).c_str(), false);
    if (p) p->DecRef();
    return p;
  }
  // The screen list, by name, from index 0.
  static std::vector<std::string> List() {
    std::vector<std::string> Names;
    tMenuLib* pLib = tMenuLib::Get();
    for (int32_t i = 0; i < pLib->GetNumScreens(); ++i) Names.push_back(pLib->GetScreen(i)->GetName());
    return Names;
  }
  // A manager showing the series (switched at once through the globe).
  tBackgroundManager* ShowSeries(int32_t Series) {
    tBackgroundManager* p = tBackgroundManager::CreateBackgroundManager();
    p->SetBackgroundForSeries(tBackgroundManager::SERIES_GLOBE);
    p->SetBackgroundForSeries(Series);
    return p;
  }

  AssertRecorder m_Asserts;
  tQFAssetGroup* m_pMenuGroup = nullptr;
  tQFAssetGroup* m_pMainGroup = nullptr;
  FakeCurtain* m_pCurtain = nullptr;
};

}  // namespace

TEST_F(Backgrounds, ANewManagerShowsNothingAndStandsAtHome) {
  EXPECT_EQ(tBackgroundManager::GetBackgroundManager(), nullptr);
  tBackgroundManager* p = tBackgroundManager::CreateBackgroundManager();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(tBackgroundManager::CreateBackgroundManager(), p) << "one manager";
  EXPECT_EQ(tBackgroundManager::GetBackgroundManager(), p);
  EXPECT_EQ(p->GetBackgroundSeriesID(), 5);
  EXPECT_EQ(p->GetGoToBackgroundSeriesID(), 5);
  EXPECT_EQ(p->GetFade(), 0.0f);
  EXPECT_EQ(p->GetBackground(), nullptr);
}

// Series 2 asked for while 0 is shown: the curtain closes over 500 ms, the
// background switches at the next poll and the curtain opens over 500 ms,
// the current series' weight following the curtain.
TEST_F(Backgrounds, AnotherSeriesWaitsForTheCurtainToCloseAndOpensItAgain) {
  MakeScreens();
  MakeCurtain(6);
  tBackgroundManager* p = ShowSeries(0);
  EXPECT_EQ(List(), (std::vector<std::string>{"background_series_01", "series_shared"}));
  m_pCurtain->m_Calls.clear();

  p->SetBackgroundForSeries(2);
  EXPECT_EQ(p->GetBackgroundSeriesID(), 0) << "waits for the curtain";
  const float Closing[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  for (float Fade : Closing) {
    p->Poll(100);
    EXPECT_NEAR(p->GetFade(), Fade, 1e-5f);
    EXPECT_EQ(p->GetBackgroundSeriesID(), 0);
    ASSERT_EQ(m_pCurtain->m_Calls.back().size(), 6u);
    EXPECT_NEAR(m_pCurtain->m_Calls.back()[0], 1.0f - Fade, 1e-5f);
  }
  EXPECT_EQ(List()[0], "background_series_01");
  const float Opening[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f};
  for (float Fade : Opening) {
    p->Poll(100);
    EXPECT_NEAR(p->GetFade(), Fade, 1e-5f);
    EXPECT_EQ(p->GetBackgroundSeriesID(), 2);
    const std::vector<float>& Weights = m_pCurtain->m_Calls.back();
    for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(Weights[i], i == 2 ? 1.0f - Fade : 0.0f, 1e-5f) << i;
  }
  EXPECT_EQ(List(), (std::vector<std::string>{"background_series_03", "series_shared"}));
  EXPECT_EQ(m_pCurtain->m_Calls.size(), 11u) << "one Morph a poll";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// The globe switches at once both ways and takes the shared screen away;
// every other series puts it back at position 1, once.
TEST_F(Backgrounds, TheGlobeSwitchesAtOnceAndRemovesTheSharedScreen) {
  MakeScreens();
  tBackgroundManager* p = tBackgroundManager::CreateBackgroundManager();
  p->SetBackground("background_home");
  p->SetBackgroundForSeries(6);
  EXPECT_EQ(p->GetBackgroundSeriesID(), 6);
  EXPECT_EQ(List(), (std::vector<std::string>{"background_globe"}));
  p->SetBackgroundForSeries(3);
  EXPECT_EQ(p->GetBackgroundSeriesID(), 3) << "leaving the globe is at once too";
  EXPECT_EQ(List(), (std::vector<std::string>{"background_series_04", "series_shared"}));
  // Through the curtain to home: the shared screen stays, once.
  p->SetBackgroundForSeries(5);
  for (int32_t i = 0; i < 6; ++i) p->Poll(100);
  EXPECT_EQ(p->GetBackgroundSeriesID(), 5);
  EXPECT_EQ(List(), (std::vector<std::string>{"background_home", "series_shared"}));
  p->SetBackgroundForSeries(6);
  EXPECT_EQ(List(), (std::vector<std::string>{"background_globe"}));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(Backgrounds, SettingTheCurrentBackgroundChangesNothing) {
  MakeScreens();
  tBackgroundManager* p = tBackgroundManager::CreateBackgroundManager();
  tMLScreen* pOther = Screen("series_shared");
  tMenuLib::Get()->InsertScreen(pOther, 0, false);
  p->SetBackground("background_home");
  EXPECT_EQ(List(), (std::vector<std::string>{"background_home", "series_shared"}));
  p->SetBackground("background_home");
  EXPECT_EQ(List(), (std::vector<std::string>{"background_home", "series_shared"}));
  EXPECT_EQ(p->GetBackground(), Screen("background_home"));
  p->SetBackground("background_globe");
  EXPECT_EQ(List(), (std::vector<std::string>{"background_globe", "series_shared"})) << "the old one leaves";
}

TEST_F(Backgrounds, AnUnknownSeriesIsReportedAndShowsHome) {
  MakeScreens();
  tBackgroundManager* p = ShowSeries(6);
  p->SetBackgroundForSeries(9);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Unexpected series index")) << m_Asserts.Describe();
#endif
  EXPECT_EQ(p->GetBackgroundSeriesID(), 5);
  // The curtain opens again instead of waiting on the bad series for ever.
  for (int32_t i = 0; i < 6; ++i) p->Poll(100);
  EXPECT_EQ(p->GetFade(), 0.0f);
}

// A missing screen is reported and changes nothing.
TEST_F(Backgrounds, AMissingBackgroundIsReportedAndChangesNothing) {
  MakeScreens("background_series_02");
  tBackgroundManager* p = ShowSeries(0);
  m_Asserts.Clear();
  p->SetBackground("background_series_02");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Background //MenuLib/Main/background_series_02 not found")) << m_Asserts.Describe();
#endif
  EXPECT_EQ(List(), (std::vector<std::string>{"background_series_01", "series_shared"}));
  EXPECT_EQ(p->GetBackground(), Screen("background_series_01"));
}

TEST_F(Backgrounds, AMissingSharedScreenIsReportedAndTheBackgroundStillSwitches) {
  MakeScreens("series_shared");
  tBackgroundManager* p = ShowSeries(1);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Background //MenuLib/Main/series_shared not found")) << m_Asserts.Describe();
#endif
  EXPECT_EQ(p->GetBackgroundSeriesID(), 1);
  EXPECT_EQ(List(), (std::vector<std::string>{"background_series_02"}));
}

// Without a curtain model the curtain's timing runs and nothing is morphed
// (a debug line, once, and no assertion).
TEST_F(Backgrounds, WithoutACurtainModelTheTimingRunsAndNothingIsMorphed) {
  MakeScreens();
  tBackgroundManager* p = ShowSeries(0);
  p->SetBackgroundForSeries(1);
  for (int32_t i = 0; i < 5; ++i) p->Poll(100);
  EXPECT_EQ(p->GetFade(), 1.0f);
  p->Poll(100);
  EXPECT_EQ(p->GetBackgroundSeriesID(), 1);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
#if !ORBIAN_RELEASE_BUILD
  const std::string Printed = m_Asserts.Printed();
  EXPECT_NE(Printed.find("no curtain model"), std::string::npos) << Printed;
  EXPECT_EQ(Printed.find("no curtain model"), Printed.rfind("no curtain model")) << "once";
#endif
}

// A curtain of 7 or more targets is reported once and still gets a weight for each
// of its targets, the eighth at 0.
TEST_F(Backgrounds, ACurtainWithTooManyTargetsGetsAWeightForEach) {
  MakeScreens();
  MakeCurtain(8);
  tBackgroundManager* p = ShowSeries(6);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.CountContaining("More morphs in curtain model than expected."), 1);
#endif
  p->Poll(100);
  ASSERT_FALSE(m_pCurtain->m_Calls.empty());
  const std::vector<float>& Weights = m_pCurtain->m_Calls.back();
  ASSERT_EQ(Weights.size(), 8u);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(Weights[i], i == 6 ? 1.0f : 0.0f) << i;
}
