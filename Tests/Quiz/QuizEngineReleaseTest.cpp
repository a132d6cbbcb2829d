// The release build's quiz engine empties the queued animations of a
// question-type screen's 3D controls as it takes the screen down.
#include <string>
#include <vector>

#include "MenuLib/MLScreen.h"
#include "QuizEngineFixture.h"
#include "Support/RecordingAnimControl.h"

namespace {

class QuizEngineRelease : public QuizEngineTest {
 protected:
  void SetUp() override {
    QuizEngineTest::SetUp();
    RecordingAnimControl::Install();
  }
  void TearDown() override {
    tQuizEngineTestAccess::SetCurrentQuestionScreen(nullptr);
    for (tMLScreen* pScreen : m_Screens) pScreen->DecRef();
    QuizEngineTest::TearDown();
    RecordingAnimControl::Uninstall();
  }
  // A question-type screen read from Body, the engine's current one.
  tMLScreen* QuestionScreen(const std::string& Name, const std::string& Body) {
    m_Disc.Write("Screens/" + Name + ".xml", "<MenuLib><style Id='s'/>" + Body + "</MenuLib>");
    tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(Name.c_str(), false, true);
    pScreen->Load(false);
    m_Screens.push_back(pScreen);
    tQuizEngineTestAccess::SetCurrentQuestionScreen(pScreen);
    return pScreen;
  }
  // The controllers' calls since the last look.
  static std::vector<std::string> Take() {
    std::vector<std::string> Lines;
    Lines.swap(RecordingAnimControl::Log());
    return Lines;
  }
  std::vector<tMLScreen*> m_Screens;
};

const std::vector<std::string> kCleared =
    ORBIAN_RELEASE_BUILD ? std::vector<std::string>{"0 ClearBlendQueue", "1 ClearBlendQueue", "2 ClearBlendQueue",
                                                    "3 ClearBlendQueue"}
                         : std::vector<std::string>{};
constexpr const char* kTwo3DControls =
    "<basectrl Id='root' Style='s'><control3 Id='a' Style='s'/>"
    "<basectrl Id='box' Style='s'><control3 Id='b' Style='s'/></basectrl></basectrl>";

TEST_F(QuizEngineRelease, RemovingTheQuestionScreenClearsItsControls) {
  QuestionScreen("quiz_std_01_models", kTwo3DControls);
  ASSERT_EQ(RecordingAnimControl::Made().size(), 4u);
  Take();
  Engine()->RemoveQuestionTypeScreen(nullptr, true);
  EXPECT_EQ(Take(), kCleared);
  EXPECT_EQ(Engine()->GetCurrentQuestionScreen(), nullptr);

  // A screen kept for itself is not taken down and keeps its animations.
  tMLScreen* pKept = QuestionScreen("quiz_std_02_models", kTwo3DControls);
  Take();
  Engine()->RemoveQuestionTypeScreen(pKept, true);
  EXPECT_TRUE(Take().empty());
}

TEST_F(QuizEngineRelease, EndingTheQuizClearsTheCurrentQuestionScreen) {
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  QuestionScreen("quiz_std_01_models", kTwo3DControls);
  Take();
  Engine()->EndQuiz(false);
  EXPECT_EQ(Take(), kCleared);
}

TEST_F(QuizEngineRelease, AScreenWithoutChildrenClearsNothing) {
  // Even a 3D control at the root: only what lies below it is cleared.
  QuestionScreen("quiz_std_01_models", "<control3 Id='lone' Style='s'/>");
  Take();
  Engine()->RemoveQuestionTypeScreen(nullptr, true);
  EXPECT_TRUE(Take().empty());
}

}  // namespace
