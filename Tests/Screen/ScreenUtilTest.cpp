// The screen pattern: start-up stages and the global handlers.
#include "Cursor/Cursor.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenQuizStart.h"
#include "Screen/ScreenResults.h"
#include "Screen/ScreenUtil.h"
#include "ScreenFixture.h"

namespace {

class ScreenUtil : public ScreenFixture {};

bool HasSelectFn(const char* pPath) {
  tMLSelectFunc* pFn = tMLSelectFunc::Find(pPath);
  const bool bHas = pFn && pFn->HasFunction();
  if (pFn) pFn->DecRef();
  return bHas;
}

TEST_F(ScreenUtil, StagesMakeEveryDataSourceAndFunctionAndASecondPreLoadChangesNothing) {
  for (const char* pPath : {"//menulib/quiz/AnswerSelected", "//menulib/main/quiz_what_is_it/ResetTile",
                            "//menulib/main/quiz/SetOnAnimComplete", "//menulib/main/quiz/QuitQuiz",
                            "//menulib/main/quiz/QuizRestart", "//menulib/quiz/PreQuizScreenClick",
                            "//menulib/quiz/SetDifficulty", "//menulib/quiz/SetSeriesIndex",
                            "//menulib/quiz/SetQuizRoundLength", "//menulib/main/score_widgets/LeaveScoreScreen",
                            "//menulib/ResultScreenClick", "//menulib/ResultScreenRetry"})
    EXPECT_TRUE(HasSelectFn(pPath)) << pPath;
  tMLRenderFunc* pRender = tMLRenderFunc::Find("//menulib/main/quiz/renderquizicon");
  ASSERT_NE(pRender, nullptr);
  EXPECT_TRUE(pRender->HasFunction());
  pRender->DecRef();

  // The data sources are registered under their paths.
  for (const char* pPath : {"//Menulib/Main/Quiz/QuestionTypeDS", "//Menulib/Main/Quiz/QuizStartDS",
                            "//Menulib/Main/Results/ResultsDS"}) {
    tQFAsset* pDS = tQFAssetPool::Find(pPath, tMLDS::TypeID, false);
    EXPECT_NE(pDS, nullptr) << pPath;
    if (pDS) pDS->DecRef();
  }

  tScreenQuestionTypeOne::tScreenQuestionDS* pDS = tScreenQuestionTypeOne::GetDataSource();
  tMLDS* pResults = tScreenResults::GetDataSource();
  tMLDS* pStart = tScreenQuizStart::GetDataSource();
  tScreenQuestionTypeOne::SetQuizRoundNumber(3);
  tScreenQuestionTypeOne::InitialisePreLoad();
  tScreenResults::InitialisePreLoad();
  tScreenQuizStart::InitialisePreLoad();
  EXPECT_EQ(tScreenQuestionTypeOne::GetDataSource(), pDS);
  EXPECT_EQ(tScreenResults::GetDataSource(), pResults);
  EXPECT_EQ(tScreenQuizStart::GetDataSource(), pStart);
  EXPECT_EQ(pDS->GetInteger(static_cast<int32_t>(tScreenQuestionTypeOne::ID_QURN)), 3);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ScreenUtil, TheFiveGlobalHandlersAreInstalled) {
  const struct {
    const char* m_pPath;
    tMenuLib::tEvents m_Event;
  } Rows[] = {{"//fn/Glb_GainFocus", tMenuLib::EVENT_GAINFOCUS},
              {"//fn/Glb_LoseFocus", tMenuLib::EVENT_LOSEFOCUS},
              {"//fn/Glb_CloseScreen", tMenuLib::EVENT_CLOSESCREEN},
              {"//fn/Glb_OpenScreen", tMenuLib::EVENT_OPENSCREEN},
              {"//fn/Glb_PostEnterUpdate", tMenuLib::EVENT_OPENSCREENPOSTUPDATE}};
  for (const auto& rRow : Rows) {
    tMLScreenEventFunc* pFn = tMLScreenEventFunc::Find(rRow.m_pPath);
    ASSERT_NE(pFn, nullptr) << rRow.m_pPath;
    EXPECT_TRUE(pFn->HasFunction());
    EXPECT_EQ(tMLScreen::GetGlobalEvent(rRow.m_Event), pFn) << rRow.m_pPath;
    pFn->DecRef();
  }
}

TEST_F(ScreenUtil, AScreenHandlersNonZeroAnswerWinsOverTheGlobalOne) {
  // The results screen's close handler answers -1, the global one 0.
  EXPECT_EQ(Screen("results")->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr), tScreenUtil::CloseAnswer());
  // A screen without a close handler gets the global answer.
  EXPECT_EQ(Screen("options")->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr), nullptr);
}

TEST_F(ScreenUtil, WithoutALoadedMascotNoScreenGetsItsNode) {
  // No mascot has loaded in this suite: neither a world screen nor a 2D one
  // takes a node.
  GoTo("quiz_standard");
  GoTo("score_widgets");
  EXPECT_FALSE(tScreenUtil::IsMascotNodeAdded());
  EXPECT_EQ(Screen("quiz_standard")->GetShadows(), nullptr);
}

TEST_F(ScreenUtil, EveryLossOfFocusClearsTheMainCursorsPendingMove) {
  GoTo("quiz_start");
  Cursor()->SetPendingCameraMove(true);
  tScreenUtil::LoseFocus(Screen("quiz_start"), 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(Cursor()->GetPendingCameraMove());
}

TEST_F(ScreenUtil, PostEnterUpdateActsOnlyOnTheCurrentScreen) {
  GoTo("quiz_start");
  // A screen that is not the history's current one: the cursor is not told.
  Cursor()->SetPendingCameraMove(true);
  tScreenUtil::PostEnterUpdate(Screen("results"), 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(Cursor()->GetPendingCameraMove());
  EXPECT_EQ(tScreenUtil::PostEnterUpdate(Screen("quiz_start"), 0, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(ScreenUtil, OnlyTheOptionsScreenIsTheOptionsScreen) {
  EXPECT_TRUE(tScreenUtil::IsOptionsScreen(Screen("options")));
  EXPECT_FALSE(tScreenUtil::IsOptionsScreen(Screen("results")));
  EXPECT_FALSE(tScreenUtil::IsOptionsScreen(nullptr)) << "a removal without a change of screen";
}

}  // namespace
