// The main menu over the real menu library: its screen read from a small
// description, the title logo and the series select as stand-in screens, a
// content package of five series and the active profile of the save system.
#include <string>

#include "MenuLib/MLStyle.h"
#include "QFScreen/QFScreen.h"
#include "Screen/HubScreenFixture.h"
#include "Support/GXTestSupport.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenMainMenu.h"
#include "Session/GameSession.h"
#include "TestPaths.h"

#include <fstream>
#include <sstream>

namespace {

typedef tScreenMainMenu tMM;

const char* const kMenu =
    "<style Id='band' Pad='10' Sets='2' AcceptHighlight='true'><state FontSize='0' FontStyle='0' FGColour='255' BGColour='0,0,0,0'/>"
    "<state Set='1' FontSize='0' FontStyle='0' FGColour='255' BGColour='200,100,50,255'/></style>"
    "<style Id='mouse' MouseOnly='true'/>"
    "<basectrl Id='croot' Style='s'>"
    "<basectrl Id='c3quiz' Style='band' Width='300' Height='60' SelectParam='3' Checkable='true' RadioGroup='1' "
    "Checked='true'/>"
    "<basectrl Id='c3quest' Style='band' Width='300' Height='60' SelectParam='0' Checkable='true' RadioGroup='1'>"
    "<basectrl Id='quest_label' Style='s' Width='300' Height='60'/>"
    "</basectrl>"
    "<basectrl Id='panel' Style='band' Width='400' Height='500' SelectParam='9'>"
    "<basectrl Id='panel_text' Style='s' Width='100' Height='20'/>"
    "<basectrl Id='panel_mouse' Style='mouse' Width='100' Height='20'/>"
    "</basectrl>"
    "<basectrl Id='loose' Style='s' Width='10' Height='10'/>"
    "</basectrl>";

class ScreenMainMenu : public HubScreenFixture {
 protected:
  void SetUp() override {
    HubScreenFixture::SetUp();
    tMM::InitialisePreLoad();
    m_pMenu = ReadScreen("mainmenu", kMenu);
    m_pSeries = MakeScreen("series selection");
    tQFAssetPool::CreateGroup("//MenuLib/Main/startmenu", true);
    tMLBaseControl* pRoot = nullptr;
    m_pLogo = MenuScreens_MakeStandIn("//MenuLib/Main/startmenu", "title_logo", &pRoot);
    m_Screens.push_back(m_pLogo);
    m_Roots.push_back(pRoot);
    tMM::InitialisePostLoad();
    tMM::ResetBand();
    LoadSeries(5);
    LoadOptions();
    m_pDS = tMM::GetDataSource();
    m_Asserts.Clear();
  }
  void TearDown() override {
    tScreenGameOptions::m_bEnablePause = false;
    HubScreenFixture::TearDown();
  }
  static void LoadOptions() {
    std::ifstream In(std::string(ORBIAN_TEST_SOURCE_DIR) + "/Data/Disc/Options.ini", std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    const std::string Ini = Text.str();
    tScreenGameOptions::LoadOptionIni(Ini.c_str(), static_cast<int32_t>(Ini.size()));
  }
  tMLBaseControl* Ctrl(const char* pName) {
    tMLBaseControl* p = tMLBaseControl::Find((std::string("//menulib/main/mainmenu/") + pName).c_str(), false);
    if (p) p->DecRef();
    return p;
  }
  int32_t Row(int32_t Index, uint32_t ID) {
    m_pDS->SetIndex(Index, nullptr);
    return Int(m_pDS, ID);
  }

  tMLScreen* m_pMenu = nullptr;
  tMLScreen* m_pSeries = nullptr;
  tMLScreen* m_pLogo = nullptr;
  tMM::tProgressDS* m_pDS = nullptr;
};

TEST_F(ScreenMainMenu, TheProgressTableShowsEverySeriesEnabledUntilOneIsUnlocked) {
  ASSERT_NE(m_pDS, nullptr);
  EXPECT_EQ(m_pDS->GetNumIndices(0), 5);
  EXPECT_TRUE(m_pDS->m_DisplayAllSeries);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Row(i, tMM::ID_SDIS), 0) << "row " << i;
  // (count - row + 3) x 100 / (count + 5).
  EXPECT_EQ(Row(0, tMM::ID_SPRO), 80);
  EXPECT_EQ(Row(4, tMM::ID_SPRO), 40);
  m_pDS->SetIndex(2, nullptr);
  EXPECT_EQ(Str(m_pDS, tMM::ID_SNAM), "Series 2");
  EXPECT_EQ(static_cast<uint32_t>(Int(m_pDS, tMM::ID_SCOL)), tDBPackage::Get().GetSeries(2)->GetPaletteColour(0));
  // A row past the content leaves the variables as they are.
  m_pDS->SetIndex(7, nullptr);
  EXPECT_EQ(Str(m_pDS, tMM::ID_SNAM), "Series 2");

  Unlock(1);
  EXPECT_EQ(m_pDS->GetNumIndices(0), 5);
  EXPECT_FALSE(m_pDS->m_DisplayAllSeries);
  EXPECT_EQ(Row(0, tMM::ID_SDIS), 1);
  EXPECT_EQ(Row(1, tMM::ID_SDIS), 0);
  EXPECT_EQ(Row(4, tMM::ID_SDIS), 1);
}

TEST_F(ScreenMainMenu, AFreshArrivalAppliesTheProfileAndComingBackKeepsTheSeriesBackground) {
  m_pSave->GetActiveProfile()->SetBrightness(5);
  QFScreen_SetGamma(0.25f, true);
  tMLHistory::GoTo(m_pMenu, 0, nullptr, true);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pMenu);
  EXPECT_FLOAT_EQ(QFScreen_GetGamma(), 1.0f) << "gamma step 5";
  EXPECT_EQ(Background(), tMM::HOME_BACKGROUND);
  EXPECT_EQ(m_pMenu->GetHighlighted(0), Ctrl("c3quiz"));
  EXPECT_EQ(Int(m_pDS, tMM::ID_OPRO), 50);
  EXPECT_EQ(Int(m_pDS, tMM::ID_AWAR), 1);
  EXPECT_TRUE(tScreenGameOptions::m_bEnablePause);
  EXPECT_EQ(tGameSession::Get()->GetGameMode(), tGameSession::Menus);
  tMenuLib* pLib = tMenuLib::Get();
  const int32_t Screens = pLib->GetNumScreens();
  EXPECT_GE(pLib->GetScreenIndex(m_pLogo), 0) << "the title logo is shown";
  EXPECT_LT(pLib->GetScreenIndex(m_pLogo), pLib->GetScreenIndex(m_pMenu)) << "beneath the menu";
  EXPECT_TRUE(tMM::HasFocus());

  // The series hub shows series 3's background; the menu closes with it.
  tBackgroundManager::CreateBackgroundManager()->SetSeriesForTest(3);
  tMLHistory::GoTo(m_pSeries, 0, nullptr, true);
  EXPECT_FALSE(tMM::HasFocus());
  EXPECT_LT(pLib->GetScreenIndex(m_pLogo), 0) << "the logo leaves with the menu";
  QFScreen_SetGamma(0.25f, true);
  tMLHistory::Prev(false, 1);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pMenu);
  EXPECT_EQ(Background(), 3) << "the series background is kept";
  EXPECT_FLOAT_EQ(QFScreen_GetGamma(), 0.25f) << "coming back applies no gamma";
  EXPECT_EQ(pLib->GetNumScreens(), Screens) << "the logo is listed once";
  // Back on a short list the logo still goes in beneath the menu, not on top
  // where it would cover every screen the menu opens above itself.
  EXPECT_LT(pLib->GetScreenIndex(m_pLogo), pLib->GetScreenIndex(m_pMenu));
  EXPECT_EQ(ScreenReports(), "");
}

TEST_F(ScreenMainMenu, ShowDLCAndFocusSetTheirVariables) {
  tMM::ShowDLC(true);
  EXPECT_EQ(Int(m_pDS, tMM::ID_DLCV), 1);
  tMM::ShowDLC(false);
  EXPECT_EQ(Int(m_pDS, tMM::ID_DLCV), 0);
  tMM::MainMenuGainFocus(m_pMenu, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Int(m_pDS, tMM::ID_DWII), 1) << "the menus' platform is 16";
  tMM::MainMenuLoseFocus(m_pMenu, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Int(m_pDS, tMM::ID_DWII), 0);
  tMLSelectFunc* pFn = tMLSelectFunc::Find("//func/OnDLC");
  ASSERT_NE(pFn, nullptr);
  EXPECT_TRUE(pFn->HasFunction());
  pFn->DecRef();
}

TEST_F(ScreenMainMenu, TheMouseHighlightsTheNearestParentWithASelectParameter) {
  const struct {
    const char* m_pUnder;
    const char* m_pResult;  // null: no change
  } Cases[] = {
      {"c3quiz", "c3quiz"},          // its own parameter
      {"quest_label", nullptr},      // its item's parameter is 0: no parent has one
      {"panel_text", "panel"},       // the parent's
      {"panel_mouse", nullptr},      // a mouse-only style changes nothing
      {"loose", nullptr},
  };
  for (const auto& rCase : Cases) {
    void* pResult = tMM::MainMenuMouseHighlight(m_pMenu, 0, Ctrl(rCase.m_pUnder), nullptr, nullptr);
    EXPECT_EQ(pResult, rCase.m_pResult ? Ctrl(rCase.m_pResult) : nullptr) << rCase.m_pUnder;
  }
}

TEST_F(ScreenMainMenu, TheBandRunsFromTheCheckedItemAndJoinsTheSidePanel) {
  ScopedGX GX;
  tMLHistory::GoTo(m_pMenu, 0, nullptr, true);
  tMLBaseControl* pItem = Ctrl("c3quiz");
  ASSERT_NE(pItem, nullptr);
  tMLBaseControl::m_RenderOffsetX = 100;
  tMLBaseControl::m_RenderOffsetY = 50;
  // The first frame draws in the colour of the frame before (none yet).
  EXPECT_TRUE(tMM::RenderRightBar(pItem, 0xFFFFFFFF, nullptr));
  EXPECT_EQ(tMM::GetRightControl(), pItem);
  EXPECT_FLOAT_EQ(tMM::GetRightTop().X, 90.0f);
  EXPECT_FLOAT_EQ(tMM::GetRightTop().Y, 40.0f);
  EXPECT_FLOAT_EQ(tMM::GetRightBot().Y, 100.0f);
  EXPECT_EQ(tMM::GetRightColour(), 0xC86432FFu) << "the style's set-1 colour";
  // Modulated by the colour given: half alpha.
  tMM::RenderRightBar(pItem, 0xFFFFFF7F, nullptr);
  EXPECT_EQ(tMM::GetRightColour(), 0xC864327Fu);
  tQF2DCoordCol Strip[4];
  tMM::RightBarStrip(90.0f, 40.0f, 300.0f, 60.0f, 0x11223344u, Strip);
  EXPECT_FLOAT_EQ(Strip[0].X, 90.0f);
  EXPECT_FLOAT_EQ(Strip[0].Y, 40.0f);
  EXPECT_FLOAT_EQ(Strip[3].X, 90.0f + 300.0f + 2000.0f);
  EXPECT_FLOAT_EQ(Strip[3].Y, 100.0f);
  // An unchecked item and an item of another screen draw nothing.
  tMLBaseControl* pQuest = Ctrl("c3quest");
  EXPECT_FALSE(tMM::RenderRightBar(pQuest, 0xFFFFFFFF, nullptr));
  EXPECT_EQ(tMM::GetRightControl(), pItem);
  EXPECT_TRUE(tMM::RenderLeftBar(Ctrl("panel"), 0xFFFFFFFF, nullptr));
}

TEST_F(ScreenMainMenu, TheBandFollowsTheHighlightToEveryItemAndStaysOverEmptySpace) {
  tMLHistory::GoTo(m_pMenu, 0, nullptr, true);
  tMLBaseControl* pQuiz = Ctrl("c3quiz");
  tMLBaseControl* pQuest = Ctrl("c3quest");
  ASSERT_NE(pQuiz, nullptr);
  ASSERT_NE(pQuest, nullptr);
  const auto Checked = [&] {
    return std::string(pQuiz->GetChecked() ? "quiz " : "") + (pQuest->GetChecked() ? "quest" : "");
  };
  // The pointer (moving, or resting where the player came back to) and the
  // buttons each take the band with the highlight.
  m_pMenu->SetHighlight(0, HIGHLIGHTCHANGE_MOUSE, pQuest, -1, true);
  EXPECT_EQ(Checked(), "quest");
  m_pMenu->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pQuiz, -1, true);
  EXPECT_EQ(Checked(), "quiz ");
  m_pMenu->SetHighlight(0, HIGHLIGHTCHANGE_MOUSE, pQuest, -1, true);
  // Empty space and a control outside the items' group leave it.
  m_pMenu->SetHighlight(0, HIGHLIGHTCHANGE_MOUSE, nullptr, -1, true);
  EXPECT_EQ(Checked(), "quest");
  m_pMenu->SetHighlight(0, HIGHLIGHTCHANGE_MOUSE, Ctrl("panel"), -1, true);
  EXPECT_EQ(Checked(), "quest");
  // Back from the hub the remembered item keeps it; a fresh arrival
  // highlights the quiz, and the band goes with it.
  m_pMenu->SetHighlight(0, HIGHLIGHTCHANGE_MOUSE, pQuest, -1, true);
  tMLHistory::GoTo(m_pSeries, 0, nullptr, true);
  tMLHistory::Prev(true, 1);
  EXPECT_EQ(m_pMenu->GetHighlighted(0), pQuest);
  EXPECT_EQ(Checked(), "quest");
  tMLHistory::GoTo(m_pSeries, 0, nullptr, true);
  tMLHistory::GoTo(m_pMenu, 0, nullptr, true);
  EXPECT_EQ(m_pMenu->GetHighlighted(0), pQuiz);
  EXPECT_EQ(Checked(), "quiz ");
}

TEST_F(ScreenMainMenu, TheSidePanelsStripsAreSolidAcrossItOrFadeBesideIt) {
  const uint32_t C = 0x80A0C0FFu;
  const uint32_t Clear = 0x80A0C000u;
  const qfvector Top(500.0f, 200.0f, 0.0f);
  const qfvector Bot(500.0f, 260.0f, 0.0f);
  tMM::tBandStrips S;
  // The band lies within the panel (yT 100 above it, yB 400 below it): fades.
  tMM::LeftBarStrips(400.0f, 300.0f, 100.0f, 400.0f, Top, Bot, C, &S);
  const tQF2DCoordCol Join[4] = {{400, 200, C}, {500, 200, C}, {400, 260, C}, {500, 260, C}};
  const tQF2DCoordCol AboveFade[4] = {{400, 200, C}, {550, 200, Clear}, {400, 100, C}, {550, 100, Clear}};
  const tQF2DCoordCol BelowFade[4] = {{400, 400, C}, {550, 400, Clear}, {400, 260, C}, {550, 260, Clear}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(S.m_Join[i].X, Join[i].X) << i;
    EXPECT_FLOAT_EQ(S.m_Join[i].Y, Join[i].Y) << i;
    EXPECT_EQ(S.m_Join[i].Colour, Join[i].Colour) << i;
    EXPECT_FLOAT_EQ(S.m_Above[i].X, AboveFade[i].X) << i;
    EXPECT_FLOAT_EQ(S.m_Above[i].Y, AboveFade[i].Y) << i;
    EXPECT_EQ(S.m_Above[i].Colour, AboveFade[i].Colour) << i;
    EXPECT_FLOAT_EQ(S.m_Below[i].X, BelowFade[i].X) << i;
    EXPECT_FLOAT_EQ(S.m_Below[i].Y, BelowFade[i].Y) << i;
    EXPECT_EQ(S.m_Below[i].Colour, BelowFade[i].Colour) << i;
  }
  // The band above the panel's top and below its bottom: solid across it.
  tMM::LeftBarStrips(400.0f, 300.0f, 230.0f, 240.0f, Top, Bot, C, &S);
  const tQF2DCoordCol AboveSolid[4] = {{400, 200, C}, {100, 200, C}, {400, 230, C}, {100, 230, C}};
  const tQF2DCoordCol BelowSolid[4] = {{400, 240, C}, {100, 240, C}, {400, 260, C}, {100, 260, C}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(S.m_Above[i].X, AboveSolid[i].X) << i;
    EXPECT_FLOAT_EQ(S.m_Above[i].Y, AboveSolid[i].Y) << i;
    EXPECT_EQ(S.m_Above[i].Colour, C) << i;
    EXPECT_FLOAT_EQ(S.m_Below[i].X, BelowSolid[i].X) << i;
    EXPECT_FLOAT_EQ(S.m_Below[i].Y, BelowSolid[i].Y) << i;
    EXPECT_EQ(S.m_Below[i].Colour, C) << i;
  }
}

}  // namespace
