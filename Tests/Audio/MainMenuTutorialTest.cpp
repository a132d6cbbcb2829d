// The main menu's tutorial highlight on the running narration: the menu's
// screen read from a small description on the fixture's disc, the MAINMENU
// sequence of three segments, and the manual clock.
#include <string>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "NarrationFixture.h"
#include "QFAsset/QFAssetPool.h"
#include "Screen/ScreenMainMenu.h"
#include "XQMem/XQMem.h"

namespace {

typedef tScreenMainMenu tMM;

const char* const kSequences = R"(<?xml version="1.0"?>
<sequences>
  <TUTORIAL name="MAIN_MENU">
    <segment id="one" sample="SEG_1"/>
    <segment id="two" sample="SEG_2"/>
    <segment id="three" sample="SEG_3"/>
  </TUTORIAL>
</sequences>
)";

const char* const kMenu =
    "<MenuLib><style Id='s' AcceptHighlight='true'/><style Id='r'/>"
    "<basectrl Id='croot' Style='r'>"
    "<basectrl Id='c3quiz' Style='s' Width='100' Height='40' SelectParam='3'/>"
    "<basectrl Id='c3quest' Style='s' Width='100' Height='40' SelectParam='1'/>"
    "</basectrl></MenuLib>";

class MainMenuTutorial : public NarrationTest {
 protected:
  void SetUp() override {
    NarrationTest::SetUp();
    ASSERT_TRUE(LoadSequences(kSequences));
    static bool s_bMenuLib = false;
    if (!s_bMenuLib) {
      s_bMenuLib = true;
      tMenuLib::Get()->Initialise(nullptr, false);
    }
    m_Disc.Write("Screens/mainmenu.xml", kMenu);
    RefreshDisc();
    tQFAssetPool::CreateGroup("//MenuLib/Main", true);
    tQFAssetPool::SetGroup("//MenuLib/Main");
    m_pMenu = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("mainmenu", true, true);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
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

}  // namespace
