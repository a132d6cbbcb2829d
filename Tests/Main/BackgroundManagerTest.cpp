// The menu backgrounds: the curtain's timing and morph weights, the switch of
// background screens by series over the menu framework's screen list, and
// the shared series screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Main/BackgroundManager.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFModel/WIIModel.h"
#include "Support/AssertRecorder.h"
#include "Support/MenuScreens.h"
#include "Support/TestModels.h"
#include "XQMem/XQMem.h"

namespace {

// The mdlpack source of a curtain of a chosen number of morph targets: a
// quad with one delta group, each target moving it along z.
std::string CurtainSource(int32_t Targets) {
  std::string Source = "model curtain\n  grid 1 material=curtain_mat size=2,2 cells=1,1 streams=pos flags=delta\n  morph ";
  for (int32_t t = 1; t <= Targets; ++t) Source += (t > 1 ? "," : "") + std::to_string(t);
  Source += " verts=all\n";
  for (int32_t t = 1; t <= Targets; ++t) Source += "  move 0 0 " + std::to_string(t) + "\n";
  return Source + "  lod 1 distance=1000 meshes=1 groups=1\n    group 1 4\n";
}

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
    m_pCurtain.reset();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
  // The background screens under "//MenuLib/Main" (all but the named one).
  void MakeScreens(const std::string& Missing = "") {
    tQFAssetPool::SetGroup(m_pMainGroup);
    for (const char* pName : kScreens)
      if (Missing != pName) new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(pName, false, true);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
  // The curtain model "//Backgrounds/series_shared/curtain", written by
  // mdlpack.
  void MakeCurtain(int32_t Targets) {
    m_pCurtain = std::make_unique<TestModel>(CurtainSource(Targets), "curtain", "//Backgrounds/series_shared");
    ASSERT_NE(m_pCurtain->Get(), nullptr);
    ASSERT_EQ(m_pCurtain->Get()->GetNumMorphTargets(), Targets);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
  // The curtain's sliders: the weights its last Morph gave, one per target.
  std::vector<float> Weights() const {
    const auto* p = static_cast<const float*>(m_pCurtain->Get()->GetMorph());
    return p ? std::vector<float>(p, p + m_pCurtain->Get()->GetNumMorphTargets()) : std::vector<float>();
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
  std::unique_ptr<TestModel> m_pCurtain;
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

  p->SetBackgroundForSeries(2);
  EXPECT_EQ(p->GetBackgroundSeriesID(), 0) << "waits for the curtain";
  const float Closing[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  for (float Fade : Closing) {
    p->Poll(100);
    EXPECT_NEAR(p->GetFade(), Fade, 1e-5f);
    EXPECT_EQ(p->GetBackgroundSeriesID(), 0);
    ASSERT_EQ(Weights().size(), 6u);
    EXPECT_NEAR(Weights()[0], 1.0f - Fade, 1e-5f);
  }
  EXPECT_EQ(List()[0], "background_series_01");
  const float Opening[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f};
  for (float Fade : Opening) {
    p->Poll(100);
    EXPECT_NEAR(p->GetFade(), Fade, 1e-5f);
    EXPECT_EQ(p->GetBackgroundSeriesID(), 2);
    const std::vector<float> Now = Weights();
    for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(Now[i], i == 2 ? 1.0f - Fade : 0.0f, 1e-5f) << i;
  }
  EXPECT_EQ(List(), (std::vector<std::string>{"background_series_03", "series_shared"}));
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
  const std::vector<float> Now = Weights();
  ASSERT_EQ(Now.size(), 8u);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(Now[i], i == 6 ? 1.0f : 0.0f) << i;
}
