// The quiz globe screen.
#include <string>
#include <vector>

#include "MenuLib/MLHistory.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"
#include "QFInput/QFInput.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuizGlobe.h"
#include "Screen/ScreenUtil.h"
#include "ScreenFixture.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Support/Fakes/FakeScreenNeighbours.h"

namespace {

typedef tScreenQuizGlobe tQG;

class ScreenQuizGlobe : public ScreenFixture {
 protected:
  static std::vector<std::string>& Calls() { return FakeScreenNeighbours_State().m_Calls; }
  static int32_t IndexOf(const char* pName) { return tMenuLib::Get()->GetScreenIndex(Screen(pName)); }
};

TEST_F(ScreenQuizGlobe, TheGlobeScreenGoesUnderTheScoreWidgetsOrAtTheCurrentScreen) {
  GoTo("quiz_start");
  tMenuLib* pLib = tMenuLib::Get();
  pLib->InsertScreen(Screen("options"), tMLScreen::INSERT_LAST, false);
  pLib->InsertScreen(Screen("score_widgets"), tMLScreen::INSERT_LAST, false);
  ASSERT_EQ(IndexOf("score_widgets"), 2);
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  EXPECT_EQ(IndexOf("globe"), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Globe Initialise 11 1101", "Globe SetCurrentFilter 1 1"}));
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);
  EXPECT_EQ(IndexOf("globe"), -1);
  EXPECT_EQ(tQG::GetGlobeScreen(), nullptr);
  pLib->RemoveScreen(Screen("score_widgets"), nullptr);

  // Without the score widgets: at the current screen's index.
  Calls().clear();
  const int32_t Current = pLib->GetCurrentScreenIndex();
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  EXPECT_EQ(IndexOf("globe"), Current);
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);
  EXPECT_EQ(Calls().back(), "Globe Release 1");
  // The score widgets' opening and closing make their team mascots (no
  // model in the suite) and play their sound (no sound manager): nothing else
  // is reported.
  const int32_t WidgetReports =
      m_Asserts.CountContaining("Mascot: the model") + m_Asserts.CountContaining("Sound Manager not created");
  EXPECT_EQ(m_Asserts.Count() - WidgetReports, 0) << m_Asserts.Describe();
}

TEST_F(ScreenQuizGlobe, OnlyTheEnginesRequestStartsOneTransition) {
  tMenuLib* pLib = tMenuLib::Get();
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  for (const std::string& rCall : Calls()) EXPECT_EQ(rCall.find("BeginTransition"), std::string::npos) << rCall;
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);

  Calls().clear();
  tQG::SetWaitingForGlobeTransition();
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  int32_t Begun = 0;
  for (const std::string& rCall : Calls())
    if (rCall.rfind("BeginTransition 4 2 (null) ", 0) == 0) ++Begun;
  EXPECT_EQ(Begun, 1);
  EXPECT_FALSE(tQG::IsWaitingForGlobeTransition());
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);
}

TEST_F(ScreenQuizGlobe, SelectAndBackDuringTheTransitionReachOnlyTheTransition) {
  tMenuLib* pLib = tMenuLib::Get();
  const uint32_t Other = 0x1;
  pLib->SetReleasedButtons(0, tQFInput::ACTION_SELECT | Other);
  tQG::GlobeMenuUpdate(Screen("quiz_globe"), 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pLib->GetReleasedButtons(0), tQFInput::ACTION_SELECT | Other) << "no transition: the buttons stay";

  FakeScreenNeighbours_State().m_bTransitioning = true;
  tQG::GlobeMenuUpdate(Screen("quiz_globe"), 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pLib->GetReleasedButtons(0), Other);
  pLib->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  tQG::GlobeMenuUpdate(Screen("quiz_globe"), 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pLib->GetReleasedButtons(0), 0u);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ReleasedButtons", "ReleasedButtons"}));
  EXPECT_EQ(FakeScreenNeighbours_State().m_GlobeUpdates, 3);
}

TEST_F(ScreenQuizGlobe, LeavingForThePauseMenuStillReleasesTheGlobe) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  tMenuLib* pLib = tMenuLib::Get();
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  ASSERT_NE(tQG::GetGlobeScreen(), nullptr);
  tMLHistory::m_spChangeScreenTo = Screen("options");
  EXPECT_EQ(tQG::GlobeMenuExit(Screen("quiz_globe"), 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(Calls().back(), "Globe Release 1");
  EXPECT_EQ(tQG::GetGlobeScreen(), nullptr);
  EXPECT_EQ(IndexOf("globe"), -1);
  tMLHistory::m_spChangeScreenTo = Screen("results");
  EXPECT_EQ(tQG::GlobeMenuExit(Screen("quiz_globe"), 0, nullptr, nullptr, nullptr), tScreenUtil::CloseAnswer());
}

TEST_F(ScreenQuizGlobe, AMissingGlobeControlOrScreenIsReportedAndNothingIsBound) {
  tMenuLib* pLib = tMenuLib::Get();
  // The globe screen's controls released: the screen stays, its control goes.
  tQFAssetGroup* pControls = tQFAssetPool::GetGroup("//MenuLib/Main/globe");
  ASSERT_NE(pControls, nullptr);
  tMLScreen::Release(pControls);
  Screen("globe")->SetRoot(nullptr);  // its root went with the group
  ASSERT_EQ(Control("globe", "globecontrol"), nullptr);
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  EXPECT_NE(IndexOf("globe"), -1) << "the screen itself opens";
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);
  EXPECT_EQ(Calls(), std::vector<std::string>{}) << "nothing bound, nothing released";
  EXPECT_EQ(IndexOf("globe"), -1);
  if (!ORBIAN_RELEASE_BUILD) {
    ASSERT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_ERROR);
    EXPECT_EQ(m_Asserts.Last().m_Text, "Globe control not found on //MenuLib/Main/globe");
  }
  m_Asserts.Clear();

  // The globe screen itself gone.
  Screen("globe")->Release();
  ASSERT_EQ(Screen("globe"), nullptr);
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(m_Asserts.Contains("globe screen not found")) << m_Asserts.Describe();
  }

  // Back as it was for the other tests.
  tQFAssetPool::SetGroup("//MenuLib/Main");
  new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("globe", true, true);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  EXPECT_NE(Control("globe", "globecontrol"), nullptr);
}

TEST_F(ScreenQuizGlobe, GetScreenIsTheQuizGlobe) { EXPECT_EQ(tQG::GetScreen(), Screen("quiz_globe")); }

}  // namespace
