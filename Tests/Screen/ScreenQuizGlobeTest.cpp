// The quiz globe screen.
#include <string>
#include <vector>

#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "QFWorld/QFWorld.h"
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
#include "Support/GlobeMgrTestAccess.h"

namespace {

// Checks that opening the quiz globe screen brings up the globe and its location window and binds
// the globe manager to the globe control's nodes, and that leaving undoes both. The tests insert
// and remove the screen through the menu library, or call its update and exit functions directly.
// Results are read from the stack of open screens, the globe manager's private state and the call
// log of the fake neighbours. The globe manager and the screens are shared by the tests, so a test
// that releases a screen has to make it again before it ends.
typedef tScreenQuizGlobe tQG;

class ScreenQuizGlobe : public ScreenFixture {
 protected:
  // Returned by reference so that a test can clear the log and look at one phase alone.
  static std::vector<std::string>& Calls() { return FakeScreenNeighbours_State().m_Calls; }
  static int32_t IndexOf(const char* pName) { return tMenuLib::Get()->GetScreenIndex(Screen(pName)); }
  // The globe bound to the globe control's nodes as the quiz globe, its
  // filter 1.
  static void ExpectBoundAsQuizGlobe() {
    tGlobeMgr* pGlobe = tGlobeMgr::Instance();
    tMLBaseControl* pCtrl = Control("globe", "globecontrol");
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(pCtrl, nullptr);
    // The cast to the common base lets the manager's node be compared with the control's by
    // address.
    EXPECT_EQ(static_cast<tQFWorldNode_Base*>(tGlobeMgrTestAccess::GlobeNode(pGlobe)), tMLControl3::GetAnimNode(pCtrl));
    EXPECT_EQ(static_cast<tQFWorldNode_Base*>(tGlobeMgrTestAccess::WorldNode(pGlobe)), tMLControl3::GetWorldNode(pCtrl));
    EXPECT_TRUE(tGlobeMgrTestAccess::IsQuizGlobe(pGlobe));
    EXPECT_FALSE(tGlobeMgrTestAccess::ShowsExtras(pGlobe));
    EXPECT_EQ(tGlobeMgrTestAccess::Filter(pGlobe), 1u);
    EXPECT_EQ(pGlobe->GetCurrentOverlay(), tGlobeMgr::OVERLAY_POLITICAL);
  }
  // The globe's release clears the location window's image: a mark set
  // before shows whether it ran.
  static void MarkBound() { tGlobeMgrTestAccess::LocationInfo(tGlobeMgr::Instance()).m_nEpisodeImgAlpha = 99; }
  // Means something only after MarkBound: 99 turned to 0 shows a release, while an alpha that was
  // 0 from the start would look the same.
  static bool Released() { return tGlobeMgrTestAccess::LocationInfo(tGlobeMgr::Instance()).m_nEpisodeImgAlpha == 0; }
};

TEST_F(ScreenQuizGlobe, TheGlobeScreenGoesUnderTheScoreWidgetsOrAtTheCurrentScreen) {
  GoTo("quiz_start");
  tMenuLib* pLib = tMenuLib::Get();
  pLib->InsertScreen(Screen("options"), tMLScreen::INSERT_LAST, false);
  pLib->InsertScreen(Screen("score_widgets"), tMLScreen::INSERT_LAST, false);
  // quiz_start is 0, options 1 and the score widgets 2. The globe goes in one below them, at 1,
  // and the location window then opens at 1 too, which moves the globe up to 2.
  ASSERT_EQ(IndexOf("score_widgets"), 2);
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  // The location window opens where the globe went, under it.
  EXPECT_EQ(IndexOf("episode_locator"), 1);
  EXPECT_EQ(IndexOf("globe"), 2);
  ExpectBoundAsQuizGlobe();
  MarkBound();
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);
  EXPECT_TRUE(Released());
  EXPECT_EQ(IndexOf("globe"), -1);
  EXPECT_EQ(tQG::GetGlobeScreen(), nullptr);
  pLib->RemoveScreen(Screen("score_widgets"), nullptr);

  // Without the score widgets: at the current screen's index.
  Calls().clear();
  // Read before the insert, since the two new screens take this index and the next one.
  const int32_t Current = pLib->GetCurrentScreenIndex();
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  EXPECT_EQ(IndexOf("episode_locator"), Current);
  EXPECT_EQ(IndexOf("globe"), Current + 1);
  MarkBound();
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);
  EXPECT_TRUE(Released());
  // The score widgets' opening and closing make their team mascots (no
  // model in the suite) and play their sound (no sound manager), and the
  // suite's globe has no light: nothing else is reported.
  const int32_t WidgetReports = m_Asserts.CountContaining("Mascot: the model") +
                                m_Asserts.CountContaining("Sound Manager not created") +
                                m_Asserts.CountContaining("Globe Light missing");
  EXPECT_EQ(m_Asserts.Count() - WidgetReports, 0) << m_Asserts.Describe();
}

TEST_F(ScreenQuizGlobe, OnlyTheEnginesRequestStartsOneTransition) {
  tMenuLib* pLib = tMenuLib::Get();
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  for (const std::string& rCall : Calls()) EXPECT_EQ(rCall.find("BeginTransition"), std::string::npos) << rCall;
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);

  Calls().clear();
  // The request is used up by the next opening: after the insert the flag reads false again.
  tQG::SetWaitingForGlobeTransition();
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  int32_t Begun = 0;
  // rfind from position 0 matches only at the start, so the arguments after the fixed ones may
  // vary.
  for (const std::string& rCall : Calls())
    if (rCall.rfind("BeginTransition 4 2 (null) ", 0) == 0) ++Begun;
  EXPECT_EQ(Begun, 1);
  EXPECT_FALSE(tQG::IsWaitingForGlobeTransition());
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);
}

TEST_F(ScreenQuizGlobe, SelectAndBackDuringTheTransitionReachOnlyTheTransition) {
  tMenuLib* pLib = tMenuLib::Get();
  // A bit next to the select action shows that only select and back are taken out, not the whole
  // mask.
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
  // One entry for each of the two updates made during the transition; the update before it logged
  // nothing.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ReleasedButtons", "ReleasedButtons"}));
}

TEST_F(ScreenQuizGlobe, LeavingForThePauseMenuStillReleasesTheGlobe) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  tMenuLib* pLib = tMenuLib::Get();
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  ASSERT_NE(tQG::GetGlobeScreen(), nullptr);
  MarkBound();
  // Set by hand, because the exit function is called directly and picks its answer by the screen
  // that comes next.
  tMLHistory::m_spChangeScreenTo = Screen("options");
  EXPECT_EQ(tQG::GlobeMenuExit(Screen("quiz_globe"), 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(Released());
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
  // Set once for both halves of the test: the mark must still stand after each opening and
  // closing, or something was released without having been bound.
  MarkBound();
  pLib->InsertScreen(Screen("quiz_globe"), tMLScreen::INSERT_LAST, false);
  EXPECT_NE(IndexOf("globe"), -1) << "the screen itself opens";
  EXPECT_EQ(tGlobeMgrTestAccess::GlobeNode(tGlobeMgr::Instance()), nullptr) << "nothing bound";
  pLib->RemoveScreen(Screen("quiz_globe"), nullptr);
  EXPECT_FALSE(Released()) << "nothing released";
  EXPECT_EQ(IndexOf("globe"), -1);
  if (!ORBIAN_RELEASE_BUILD) {
    // One report for the opening and closing together, so the closing adds none of its own.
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
  EXPECT_FALSE(Released());
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(m_Asserts.Contains("globe screen not found")) << m_Asserts.Describe();
  }

  // Back as it was for the other tests.
  tQFAssetPool::SetGroup("//MenuLib/Main");
  // The group has to be current before the screen is made in it. The pointer is not kept, as the
  // screen is found again by its name.
  new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("globe", true, true);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  EXPECT_NE(Control("globe", "globecontrol"), nullptr);
}

TEST_F(ScreenQuizGlobe, GetScreenIsTheQuizGlobe) { EXPECT_EQ(tQG::GetScreen(), Screen("quiz_globe")); }

}  // namespace
