// The hub screens' tutorials on the running narration: the main menu's
// highlight (its screen read from a small description on the fixture's disc,
// the MAINMENU sequence of three segments, and the manual clock), the quiz
// start screens' segments, which play on the way forward only, and series
// select's first-series ceremony, which waits for the quest-series narration.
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
#include "Support/FreshContent.h"
#include "XQMem/XQMem.h"

namespace {

typedef tScreenMainMenu tMM;

// A sequences file of one tutorial of Count segments (at most four), SEG_1
// to SEG_<Count>.
std::string Segments(const std::string& Tutorial, int32_t Count) {
  std::string Xml = "<?xml version=\"1.0\"?>\n<sequences>\n  <TUTORIAL name=\"" + Tutorial + "\">\n";
  for (int32_t n = 1; n <= Count; ++n)
    Xml += "    <segment id=\"s" + std::to_string(n) + "\" sample=\"SEG_" + std::to_string(n) + "\"/>\n";
  return Xml + "  </TUTORIAL>\n</sequences>\n";
}
std::string ThreeSegments(const std::string& Tutorial) { return Segments(Tutorial, 3); }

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

// The history and the stack start empty (an earlier case leaves its screen).
void ForgetHubScreens() {
  MenuScreens_CloseAll(tMenuLib::Get());
  tMLHistory::m_spCurrentScreen = nullptr;
  tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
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
  static void ForgetScreens() { ForgetHubScreens(); }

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

class SeriesSelectNarration : public NarrationTest {
 protected:
  typedef tScreenSeriesSelect tSS;
  void SetUp() override {
    NarrationTest::SetUp();
    ASSERT_TRUE(LoadSequences(Segments("QUEST_SERIES", 4)));
    StartMenuLibOnce();
    ForgetHubScreens();
    std::string Rows;
    for (int32_t Row = 0; Row < 4; ++Row)
      Rows += "<basectrl Id='row" + std::to_string(Row) + "' Style='r' SelectParam='" + std::to_string(Row) + "'/>";
    m_Disc.Write("Screens/series selection.xml",
                 "<MenuLib><style Id='r'/><basectrl Id='croot' Style='r'>" + Rows + "</basectrl></MenuLib>");
    for (const char* pName : {"mainmenu", "quiz_difficulty"})
      m_Disc.Write(std::string("Screens/") + pName + ".xml", "<MenuLib><style Id='r'/><basectrl Id='croot' Style='r'/></MenuLib>");
    RefreshDisc();
    m_pMenu = MakeHubScreen("mainmenu");
    m_pHub = MakeHubScreen("series selection");
    MakeHubScreen("quiz_difficulty");
    Deliver();
    ASSERT_NE(m_pHub->GetRoot(), nullptr);
    // Five series, none unlocked: the quest's first visit is the ceremony.
    std::string Source, Error;
    for (int32_t i = 1; i <= 5; ++i)
      Source += "series { series_id " + std::to_string(i) + " name_string_id \"S" + std::to_string(i) + "\" }\n";
    ASSERT_TRUE(FreshContent_LoadText(Source, Error)) << Error;
    tSS::InitialisePreLoad();
    tSS::InitialisePostLoad();
    tMLHistory::GoTo(m_pMenu, 0, nullptr, true);
    tMLHistory::GoTo(m_pHub, tSS::QUEST, nullptr, true);
    tMenuLib::m_pGoToScreen = nullptr;
  }
  void TearDown() override {
    tMenuLib::m_pGoToScreen = nullptr;
    ForgetHubScreens();
    TM()->KillTutorial();
    FreshContent_Reset();
    NarrationTest::TearDown();
  }
  void Call(int32_t Row, tAction Action, uintptr_t Flags) {
    tMLBaseControl* pRow =
        tMLBaseControl::Find(("//menulib/main/series selection/row" + std::to_string(Row)).c_str(), false);
    ASSERT_NE(pRow, nullptr);
    pRow->DecRef();
    tSS::SelectSeries(pRow, reinterpret_cast<tMLBaseControl*>(Flags), Action, 0, tSS::GetDataSource());
  }
  static std::string GoneTo() {
    tMLScreen* p = tMenuLib::GetGoToScreen();
    return p ? p->GetName() : "";
  }

  tMLScreen* m_pMenu = nullptr;
  tMLScreen* m_pHub = nullptr;
};

TEST_F(SeriesSelectNarration, TheCeremonyMovesOnOnceWhenTheQuestSeriesNarrationIsOver) {
  ASSERT_EQ(tSS::GetMode(), tSS::QUESTUNLOCKFIRSTSERIES);
  ASSERT_EQ(TM()->GetCurrentTutorial(), tTutorialManager::QUEST_SERIES);
  Call(1, ACTION_MAINACTION, 0);
  ASSERT_FALSE(Queued().empty());
  EXPECT_EQ(Queued().back(), "SEG_2") << "the choice plays the next segment";
  // The models' animations of the three closing rows end while the
  // narration still speaks: the screen waits for it.
  for (int32_t Row : {0, 2, 3}) Call(Row, ACTION_ANIMCOMPLETE, 2);
  EXPECT_EQ(GoneTo(), "");
  // Each voice plays for two frames; the hub updates every frame.
  std::vector<std::string> Heard;
  int32_t MovedOn = 0;
  for (int32_t Step = 0; Step < 40; ++Step) {
    Frame();
    const std::vector<std::string> Now = Queued();
    if (!Now.empty() && (Heard.empty() || Heard.back() != Now.front())) Heard.push_back(Now.front());
    if (Step % 2 == 1 && TM()->m_pNarrationQueue[0]) Finish(TM()->m_pNarrationQueue[0]);
    tSS::Update(m_pHub, 0, nullptr, nullptr, nullptr);
    if (GoneTo().empty()) continue;
    ++MovedOn;
    // The quest keeps the sequence's last segment for the screens after.
    // (The development build's segment cuts the one before it short; the
    // release build's queues after it.)
    const std::vector<std::string> Expected =
        ORBIAN_RELEASE_BUILD ? std::vector<std::string>{"SEG_1", "SEG_2", "SEG_3"}
                             : std::vector<std::string>{"SEG_2", "SEG_3"};
    EXPECT_EQ(Heard, Expected) << "moved on before the narration ended";
    EXPECT_TRUE(TM()->GetCurrentSegmentFinished());
    EXPECT_EQ(tMenuLib::GetGoToData1(), 2) << "series 1 plus one";
    EXPECT_TRUE(tMenuLib::GetKeepCurScreenOpen());
    EXPECT_EQ(tSS::GetSelectedSeries(), 1);
    tMenuLib::m_pGoToScreen = nullptr;
  }
  EXPECT_EQ(MovedOn, 1) << "the screen moves on once";
}

}  // namespace
