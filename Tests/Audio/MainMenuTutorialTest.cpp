// The hub screens' tutorials on the running narration: the main menu's
// highlight (its screen read from a small description on the fixture's disc,
// the MAINMENU sequence of three segments, and the manual clock), and the quiz
// start screens' segments, which play on the way forward only.
#include <string>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "NarrationFixture.h"
#include "Support/MenuScreens.h"
#include "QFAsset/QFAssetPool.h"
#include "Screen/ScreenMainMenu.h"
#include "Screen/ScreenQuizStart.h"
#include "Screen/ScreenSeriesSelect.h"
#include "XQMem/XQMem.h"

namespace {

typedef tScreenMainMenu tMM;

// A sequences file of one tutorial of three segments, SEG_1 to SEG_3.
std::string ThreeSegments(const std::string& Tutorial) {
  return "<?xml version=\"1.0\"?>\n<sequences>\n  <TUTORIAL name=\"" + Tutorial +
         "\">\n"
         "    <segment id=\"one\" sample=\"SEG_1\"/>\n"
         "    <segment id=\"two\" sample=\"SEG_2\"/>\n"
         "    <segment id=\"three\" sample=\"SEG_3\"/>\n"
         "  </TUTORIAL>\n</sequences>\n";
}

const char* const kMenu =
    "<MenuLib><style Id='s' AcceptHighlight='true'/><style Id='r'/>"
    "<basectrl Id='croot' Style='r'>"
    "<basectrl Id='c3quiz' Style='s' Width='100' Height='40' SelectParam='3'/>"
    "<basectrl Id='c3quest' Style='s' Width='100' Height='40' SelectParam='1'/>"
    "</basectrl></MenuLib>";

// The menu library is started once for the process.
void StartMenuLibOnce() {
  static bool s_bMenuLib = false;
  if (!s_bMenuLib) {
    s_bMenuLib = true;
    tMenuLib::Get()->Initialise(nullptr, false);
  }
}

// A screen of the hub's group read from the fixture's disc.
tMLScreen* MakeHubScreen(const char* pName) {
  tQFAssetPool::CreateGroup("//MenuLib/Main", true);
  tQFAssetPool::SetGroup("//MenuLib/Main");
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(pName, true, true);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  return pScreen;
}

class MainMenuTutorial : public NarrationTest {
 protected:
  void SetUp() override {
    NarrationTest::SetUp();
    ASSERT_TRUE(LoadSequences(ThreeSegments("MAIN_MENU")));
    StartMenuLibOnce();
    m_Disc.Write("Screens/mainmenu.xml", kMenu);
    RefreshDisc();
    m_pMenu = MakeHubScreen("mainmenu");
    tMM::InitialisePreLoad();
    tMM::InitialisePostLoad();
    tMLHistory::GoTo(m_pMenu, 0, nullptr, true);
  }
  void TearDown() override {
    tMM::MainMenuLoseFocus(m_pMenu, 0, nullptr, nullptr, nullptr);
    TM()->KillTutorial();
    NarrationTest::TearDown();
  }
  tMLBaseControl* Ctrl(const char* pName) {
    tMLBaseControl* p = tMLBaseControl::Find((std::string("//menulib/main/mainmenu/") + pName).c_str(), false);
    if (p) p->DecRef();
    return p;
  }
  void Update() { tMM::MainMenuUpdate(m_pMenu, 0, nullptr, nullptr, nullptr); }

  tMLScreen* m_pMenu = nullptr;
};

TEST_F(MainMenuTutorial, ProgressZeroPlaysAtOnceWithoutMovingTheHighlight) {
  ASSERT_EQ(TM()->GetCurrentTutorial(), tTutorialManager::MAINMENU) << "gaining focus prepares it";
  ASSERT_EQ(TM()->GetProgress(), 0);
  EXPECT_EQ(m_pMenu->GetHighlighted(0), Ctrl("c3quiz"))
      << "a fresh arrival highlights the quiz, not "
      << (m_pMenu->GetHighlighted(0) ? m_pMenu->GetHighlighted(0)->GetName() : "none");
  tMenuLib::Get()->SetLastHighlightChangeTimeToNow(0);
  Update();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"SEG_1"})) << "no wait at progress 0";
  EXPECT_EQ(m_pMenu->GetHighlighted(0), Ctrl("c3quiz"));
  EXPECT_EQ(tMM::GetLastPlayedTutorialTime(), QFSys_GetTime());
}

TEST_F(MainMenuTutorial, ProgressTwoHighlightsTheQuestOnlyFiveSecondsAfterAManualChange) {
  TM()->SkipToSegment(2);
  ASSERT_EQ(TM()->GetProgress(), 2);
  tMenuLib::Get()->SetLastHighlightChangeTimeToNow(0);
  Frame(4000.0f);
  Update();
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(m_pMenu->GetHighlighted(0), Ctrl("c3quiz"));
  Frame(1001.0f);
  Update();
  EXPECT_EQ(m_pMenu->GetHighlighted(0), Ctrl("c3quest"));
  EXPECT_EQ(Queued(), (std::vector<std::string>{"SEG_3"}));
  // Without focus nothing moves.
  tMM::MainMenuLoseFocus(m_pMenu, 0, nullptr, nullptr, nullptr);
  Frame(6000.0f);
  Update();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"SEG_3"}));
}

class QuizStartTutorial : public NarrationTest {
 protected:
  void SetUp() override {
    NarrationTest::SetUp();
    ASSERT_TRUE(LoadSequences(ThreeSegments("QUIZ_SETUP")));
    StartMenuLibOnce();
    ForgetScreens();
    for (const char* pName : {"quiz_length", "quiz_difficulty", "teamselect"})
      m_Disc.Write(std::string("Screens/") + pName + ".xml", "<MenuLib><style Id='r'/><basectrl Id='croot' Style='r'/></MenuLib>");
    RefreshDisc();
    m_pLength = MakeHubScreen("quiz_length");
    m_pDifficulty = MakeHubScreen("quiz_difficulty");
    m_pTeams = MakeHubScreen("teamselect");
    Deliver();
    for (tMLScreen* pScreen : {m_pLength, m_pDifficulty, m_pTeams}) ASSERT_NE(pScreen->GetRoot(), nullptr);
    tScreenQuizStart::InitialisePreLoad();
    tScreenQuizStart::InitialisePostLoad();
    tScreenQuizStart::SetScreenMode(tScreenSeriesSelect::QUIZ);
    ASSERT_TRUE(TM()->PrepareTutorial(tTutorialManager::QUIZ_SETUP, false));
  }
  void TearDown() override {
    ForgetScreens();
    TM()->KillTutorial();
    NarrationTest::TearDown();
  }
  // The history and the stack start empty (an earlier case leaves its screen).
  static void ForgetScreens() {
    MenuScreens_CloseAll(tMenuLib::Get());
    tMLHistory::m_spCurrentScreen = nullptr;
    tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
  }

  tMLScreen* m_pLength = nullptr;
  tMLScreen* m_pDifficulty = nullptr;
  tMLScreen* m_pTeams = nullptr;
};

TEST_F(QuizStartTutorial, EachScreenPlaysASegmentOnTheWayForwardAndNoneWhenThePlayerComesBack) {
  tMLHistory::GoTo(m_pLength, 0, nullptr, true);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"SEG_1"}));
  EXPECT_EQ(TM()->GetProgress(), 1);
  // Leaving the length screen in a quiz takes the tutorial back to its first
  // segment, which the difficulty screen then plays.
  tMLHistory::GoTo(m_pDifficulty, 0, nullptr, true);
  EXPECT_EQ(TM()->GetProgress(), 1);
  const std::vector<std::string> Heard = Queued();
  // Back from team select to the difficulty, and from there to the length:
  // nothing more is played.
  tMLHistory::GoTo(m_pTeams, 0, nullptr, true);
  tMLHistory::Prev(false, 1);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pDifficulty);
  EXPECT_EQ(TM()->GetProgress(), 1);
  tMLHistory::Prev(false, 1);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pLength);
  EXPECT_EQ(TM()->GetProgress(), 1);
  EXPECT_EQ(Queued(), Heard);
}

}  // namespace
