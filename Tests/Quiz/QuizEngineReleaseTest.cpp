// The release build's quiz engine empties the queued animations of a
// question-type screen's 3D controls as it takes the screen down.
#include <string>
#include <vector>

#include "MenuLib/MLScreen.h"
#include "QuizEngineFixture.h"
#include "Support/RecordingAnimControl.h"

namespace {

const std::vector<std::string> kCleared =
    ORBIAN_RELEASE_BUILD ? std::vector<std::string>{"0 ClearBlendQueue", "1 ClearBlendQueue", "2 ClearBlendQueue",
                                                    "3 ClearBlendQueue"}
                         : std::vector<std::string>{};
constexpr const char* kTwo3DControls =
    "<basectrl Id='croot' Style='s'><control3 Id='a' Style='s'/>"
    "<basectrl Id='box' Style='s'><control3 Id='b' Style='s'/></basectrl></basectrl>";

class QuizEngineRelease : public QuizEngineTest {
 protected:
  // The screens are on the disc before the file layer first looks at it.
  QuizEngineRelease() {
    for (const char* pName : {"quiz_std_01_models", "quiz_std_02_models"})
      m_Disc.Write(std::string("Screens/") + pName + ".xml",
                   std::string("<MenuLib><style Id='s'/>") + kTwo3DControls + "</MenuLib>");
    m_Disc.Write("Screens/quiz_std_03_models.xml", "<MenuLib><style Id='s'/><control3 Id='croot' Style='s'/></MenuLib>");
  }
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
  // A question-type screen of the disc, the engine's current one.
  tMLScreen* QuestionScreen(const std::string& Name) {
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

TEST_F(QuizEngineRelease, RemovingTheQuestionScreenClearsItsControls) {
  QuestionScreen("quiz_std_01_models");
  ASSERT_EQ(RecordingAnimControl::Made().size(), 4u);
  Take();
  Engine()->RemoveQuestionTypeScreen(nullptr, true);
  EXPECT_EQ(Take(), kCleared);
  EXPECT_EQ(Engine()->GetCurrentQuestionScreen(), nullptr);

  // A screen kept for itself is not taken down and keeps its animations.
  tMLScreen* pKept = QuestionScreen("quiz_std_02_models");
  Take();
  Engine()->RemoveQuestionTypeScreen(pKept, true);
  EXPECT_TRUE(Take().empty());
}

TEST_F(QuizEngineRelease, EndingTheQuizClearsTheCurrentQuestionScreen) {
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  QuestionScreen("quiz_std_01_models");
  Take();
  Engine()->EndQuiz(false);
  EXPECT_EQ(Take(), kCleared);
}

TEST_F(QuizEngineRelease, AScreenWithoutChildrenClearsNothing) {
  // Even a 3D control at the root: only what lies below it is cleared.
  QuestionScreen("quiz_std_03_models");
  Take();
  Engine()->RemoveQuestionTypeScreen(nullptr, true);
  EXPECT_TRUE(Take().empty());
}

}  // namespace
