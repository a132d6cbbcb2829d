// The series select hub over the real menu library: its rows for each mode,
// their variables and breaks, the choice in each mode, the first-series
// unlock ceremony and the faulty parameters a description may give.  The
// screens it leads to are stand-ins; rows are chosen through the select
// function with the row as select parameter.
#include <string>
#include <vector>

#include "MenuLib/MLControl3.h"
#include "MenuLib/MLTable.h"
#include "Quiz/QuizEngine.h"
#include "Screen/HubScreenFixture.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Screen/ScreenTeamSelect.h"
#include "Support/MainTestHook.h"
#include "Zantic/ZanticMgr.h"

namespace {

typedef tScreenSeriesSelect tSS;
typedef std::vector<int32_t> V;

class ScreenSeriesSelect : public HubScreenFixture {
 protected:
  void SetUp() override {
    HubScreenFixture::SetUp();
    tSS::InitialisePreLoad();
    m_pHub = MakeScreen("series selection");
    for (const char* pName : {"quiz_length", "quiz_difficulty", "puzzle_select", "leaderboards", "gallery", "globemenu"})
      MakeScreen(pName);
    // The hub opens over the main menu and goes back to it.
    tMLHistory::GoTo(MakeScreen("mainmenu"), 0, nullptr, true);
    tSS::InitialisePostLoad();
    tMainTestHook::SetMainText("NUMZANTICCARDS", "%0 cards");
    tMainTestHook::SetMainText("mega_quiz_title", "Mega quiz");
    tMainTestHook::SetMainText("gallery_title_all_series", "All series");
    tMainTestHook::SetMainText("quest_leaderboard", "Quest");
    m_pDS = tSS::GetDataSource();
    tScreenGameOptions::SetCurrentSeries(-1);
    m_Asserts.Clear();
  }
  void TearDown() override {
    tMainTestHook::ClearMainTexts();
    HubScreenFixture::TearDown();
  }

  // Opens the hub in a mode, as the main menu's items do.
  void Open(int32_t Mode) {
    tMLHistory::GoTo(m_pHub, Mode, nullptr, true);
    tMenuLib::m_pGoToScreen = nullptr;
  }
  V Rows() const { return V(m_pDS->m_SeriesIndex, m_pDS->m_SeriesIndex + m_pDS->m_NumOptions); }
  V Locks() const {
    V Out;
    for (int32_t Row = 0; Row < m_pDS->m_NumOptions; ++Row) Out.push_back(tSS::GetLockState(Row));
    return Out;
  }
  void Choose(int32_t Row, tAction Action = ACTION_MAINACTION) {
    tSS::SelectSeries(MakeButton("row", Row), nullptr, Action, 0, m_pDS);
  }
  // A choice on a row that holds a 3D control (whose animation reports the
  // closing of the rows), as a description with row models gives.
  void ChooseRowWithModel(int32_t Row) {
    tMLBaseControl* pRow = MakeButton("row", Row);
    tMLControl3* pModel = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("lock", nullptr);
    m_Controls.push_back(pModel);
    pModel->AddControlInside(pRow);
    tSS::SelectSeries(pRow, nullptr, ACTION_MAINACTION, 0, m_pDS);
  }
  // The models' animation of a row ended (the second argument's bit 1).
  void AnimEnded(int32_t Row) {
    tSS::SelectSeries(MakeButton("row", Row), reinterpret_cast<tMLBaseControl*>(uintptr_t{2}), ACTION_ANIMCOMPLETE, 0,
                      m_pDS);
  }
  static std::string GoneTo() {
    tMLScreen* p = tMenuLib::GetGoToScreen();
    return p ? p->GetName() : "";
  }

  tMLScreen* m_pHub = nullptr;
  tSS::tScreenSeriesSelectDS* m_pDS = nullptr;
};

TEST_F(ScreenSeriesSelect, EachModeShowsItsRowsAndNeverSeriesTwo) {
  const struct {
    const char* m_pCase;
    int32_t m_Mode;
    int32_t m_Series;
    V m_Unlocked;
    int32_t m_Effective;
    V m_Rows;
    V m_Locks;
  } Cases[] = {
      {"quiz over six series: five and mega", tSS::QUIZ, 6, {}, tSS::QUIZ, {0, 1, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}},
      {"leaderboards: quest row last", tSS::LEADERBOARDS, 6, {}, tSS::LEADERBOARDS, {0, 1, 3, 4, 5, 6, 7},
       {0, 0, 0, 0, 0, 0, 0}},
      {"jigsaw: the series only", tSS::JIGSAW, 5, {}, tSS::JIGSAW, {0, 1, 3, 4}, {0, 0, 0, 0}},
      {"quest, nothing unlocked", tSS::QUEST, 5, {}, tSS::QUESTUNLOCKFIRSTSERIES, {0, 1, 3, 4}, {0, 0, 0, 0}},
      {"quest, only series 2 unlocked", tSS::QUEST, 5, {2}, tSS::QUESTUNLOCKFIRSTSERIES, {0, 1, 3, 4}, {0, 0, 0, 0}},
      {"quest, series 1 unlocked", tSS::QUEST, 5, {1}, tSS::QUEST, {0, 1, 3, 4}, {2, 0, 2, 2}},
      {"gallery without tagged pictures: all series", tSS::GALLERY, 4, {}, tSS::GALLERY, {4}, {0}},
  };
  for (const auto& rCase : Cases) {
    LoadSeries(rCase.m_Series);
    for (int32_t Series : rCase.m_Unlocked) Unlock(Series);
    Open(rCase.m_Mode);
    EXPECT_EQ(tSS::GetMode(), rCase.m_Effective) << rCase.m_pCase;
    EXPECT_EQ(Rows(), rCase.m_Rows) << rCase.m_pCase;
    EXPECT_EQ(Locks(), rCase.m_Locks) << rCase.m_pCase;
    EXPECT_EQ(m_pDS->GetNumIndices(0), static_cast<int32_t>(rCase.m_Rows.size())) << rCase.m_pCase;
    tMLHistory::Prev(false, 1);
  }
  EXPECT_EQ(ScreenReports(), "");
}

TEST_F(ScreenSeriesSelect, RowsShowTheirSeriesOrTheExtraTitlesAndTakeTheirBreaks) {
  LoadSeries(6);
  Open(tSS::LEADERBOARDS);
  m_pDS->SetIndex(0, nullptr);
  EXPECT_EQ(Str(m_pDS, tSS::ID_SNAM), "Series 0");
  EXPECT_EQ(Int(m_pDS, tSS::ID_SPRO), (6 - 0 + 3) * 100 / (6 + 5));
  EXPECT_EQ(Int(m_pDS, tSS::ID_SDIS), 1) << "locked in the progression";
  EXPECT_EQ(Str(m_pDS, tSS::ID_TEXR), "s1");
  m_pDS->SetIndex(5, nullptr);
  EXPECT_EQ(Str(m_pDS, tSS::ID_SNAM), "Mega quiz");
  EXPECT_EQ(Str(m_pDS, tSS::ID_TEXR), "mega");
  EXPECT_EQ(Int(m_pDS, tSS::ID_SCOL), -1);
  EXPECT_EQ(Int(m_pDS, tSS::ID_SPRO), 100);
  EXPECT_EQ(Int(m_pDS, tSS::ID_SDIS), 0);
  m_pDS->SetIndex(6, nullptr);
  EXPECT_EQ(Str(m_pDS, tSS::ID_SNAM), "Quest");
  EXPECT_EQ(Str(m_pDS, tSS::ID_TEXR), "");
  tMLHistory::Prev(false, 1);

  LoadSeries(5);
  Open(tSS::ZANTIC);
  m_pDS->SetIndex(0, nullptr);
  EXPECT_EQ(Int(m_pDS, tSS::ID_SPRO), 80) << "row 0 of five series";
  EXPECT_EQ(Str(m_pDS, tSS::ID_EXTE), "0 cards");
  tMLHistory::Prev(false, 1);

  // Forced breaks: 4 rows at 2, 5 rows at 3, 7 rows at 4; others optional.
  const struct {
    int32_t m_Rows;
    V m_Forced;
  } Breaks[] = {{4, {2}}, {5, {3}}, {7, {4}}, {3, {}}, {0, {}}};
  for (const auto& rCase : Breaks) {
    V Forced;
    for (int32_t Row = 0; Row < rCase.m_Rows; ++Row)
      if (tSS::RowBreak(rCase.m_Rows, Row) == FORCEBREAK) Forced.push_back(Row);
    EXPECT_EQ(Forced, rCase.m_Forced) << rCase.m_Rows << " rows";
  }
  LoadSeries(5);
  Open(tSS::QUIZ);  // 0, 1, 3, 4 and mega: five rows
  for (int32_t Row = 0; Row < 5; ++Row) {
    m_pDS->SetIndex(Row, nullptr);
    EXPECT_EQ(tMLTable::GetRowBreak(), Row == 3 ? FORCEBREAK : OPTIONALBREAK) << Row;
  }
}

TEST_F(ScreenSeriesSelect, AChoiceMovesOnToTheModesScreenWithItsValue) {
  const struct {
    int32_t m_Mode;
    int32_t m_Row;  // of five series: rows 0, 1, 3, 4 (and extras)
    const char* m_pScreen;
    int32_t m_Param;
    bool m_bKeepOpen;
  } Cases[] = {
      {tSS::JIGSAW, 2, "puzzle_select", 0x30000, true},   {tSS::SQUARE, 2, "puzzle_select", 0x30100, true},
      {tSS::SLIDER, 2, "puzzle_select", 0x30200, true},   {tSS::QUIZ, 1, "quiz_length", 1, true},
      {tSS::QUIZ, 4, "quiz_length", 5, true},             {tSS::LEADERBOARDS, 3, "leaderboards", 4, false},
      {tSS::GALLERY, 0, "gallery", 5, false},             {tSS::ZANTIC, 0, "quiz_length", 0, true},
      {tSS::QUEST, 1, "quiz_difficulty", 2, true},
  };
  LoadSeries(5);
  Unlock(0);
  Unlock(1);
  for (const auto& rCase : Cases) {
    Open(rCase.m_Mode);
    Choose(rCase.m_Row);
    EXPECT_EQ(GoneTo(), rCase.m_pScreen) << rCase.m_Mode;
    EXPECT_EQ(tMenuLib::GetGoToData1(), rCase.m_Param) << rCase.m_Mode;
    EXPECT_EQ(tMenuLib::GetKeepCurScreenOpen(), rCase.m_bKeepOpen) << rCase.m_Mode;
    EXPECT_EQ(tSS::GetSelectedIndex(), rCase.m_Row) << rCase.m_Mode;
    tMenuLib::m_pGoToScreen = nullptr;
    tMLHistory::Prev(false, 1);
  }
  // The quest passes the series plus one and keeps the series; the card game
  // tells team select and the card game.
  EXPECT_EQ(tSS::GetSelectedSeries(), 1);
  EXPECT_EQ(tScreenGameOptions::GetCurrentSeries(), -1) << "going back forgets it";
  Open(tSS::ZANTIC);
  Choose(1);
  EXPECT_EQ(tScreenTeamSelect::GetNextScreen(), tScreenTeamSelect::ZanticScreen);
  EXPECT_EQ(tZanticMgr::Instance()->GetSeries(), 1);
  EXPECT_EQ(tScreenGameOptions::GetCurrentSeries(), 1);
  tScreenTeamSelect::SetNextScreen(tScreenTeamSelect::QuizScreen);
  EXPECT_EQ(ScreenReports(), "");
}

TEST_F(ScreenSeriesSelect, ALockedRowChangesTheEpisodeTextureAndBackgroundButSelectsNothing) {
  LoadSeries(5);
  Unlock(0);
  Open(tSS::QUEST);
  ASSERT_EQ(tSS::GetLockState(1), tSS::LOCK_LOCKED);
  Choose(1);
  EXPECT_EQ(Str(m_pDS, tSS::ID_ETER), "s2");
  EXPECT_EQ(Background(), 1);
  EXPECT_EQ(tSS::GetSelectedIndex(), -1);
  EXPECT_EQ(GoneTo(), "");
  // Highlighting it plays its sound but keeps the background.
  tBackgroundManager::CreateBackgroundManager()->SetBackgroundForSeries(0);
  Choose(1, ACTION_GAINEDFOCUS);
  EXPECT_EQ(Background(), 0);
  Choose(0, ACTION_GAINEDFOCUS);
  EXPECT_EQ(Background(), 0);
}

TEST_F(ScreenSeriesSelect, HighlightSoundsBySeries) {
  const struct {
    int32_t m_Series;
    const char* m_pSound;
  } Cases[] = {{-1, "AMBIENCE_HIGHLIGHTS_MAIN_MENU_11"}, {0, "AMBIENCE_HIGHLIGHTS_MAIN_MENU_5"},
               {2, "AMBIENCE_HIGHLIGHTS_MAIN_MENU_8"},   {4, "AMBIENCE_HIGHLIGHTS_MAIN_MENU_10"},
               {5, "AMBIENCE_HIGHLIGHTS_MAIN_MENU_11"},  {31, "AMBIENCE_HIGHLIGHTS_MAIN_MENU_11"}};
  for (const auto& rCase : Cases) EXPECT_STREQ(tSS::HighlightSound(rCase.m_Series), rCase.m_pSound) << rCase.m_Series;
}

TEST_F(ScreenSeriesSelect, TheFirstSeriesCeremonyUnlocksTheChoiceAndMovesOnWhenTheLastRowHasClosed) {
  LoadSeries(5);
  Open(tSS::QUEST);
  ASSERT_EQ(tSS::GetMode(), tSS::QUESTUNLOCKFIRSTSERIES);
  ChooseRowWithModel(1);
  EXPECT_TRUE(IsUnlocked(1));
  EXPECT_EQ(Locks(), (V{1, 0, 1, 1}));
  EXPECT_EQ(GoneTo(), "") << "the other rows close first";
  // A closed row's second report and an animation of other kinds change nothing.
  AnimEnded(0);
  tSS::SelectSeries(MakeButton("row", 2), nullptr, ACTION_ANIMCOMPLETE, 0, m_pDS);
  AnimEnded(0);
  EXPECT_EQ(Locks(), (V{2, 0, 1, 1}));
  AnimEnded(2);
  EXPECT_EQ(GoneTo(), "");
  AnimEnded(3);
  EXPECT_EQ(Locks(), (V{2, 0, 2, 2}));
  EXPECT_EQ(GoneTo(), "quiz_difficulty");
  EXPECT_EQ(tMenuLib::GetGoToData1(), 2);
  EXPECT_EQ(tSS::GetSelectedSeries(), 1);
  tMenuLib::m_pGoToScreen = nullptr;
  AnimEnded(3);
  EXPECT_EQ(GoneTo(), "") << "the screen moves on once";
  // Choosing a closed row does nothing.
  Choose(0);
  EXPECT_FALSE(IsUnlocked(0));
  EXPECT_EQ(ScreenReports(), "");
}

// A new player's first quest over rows of text only (no model animates their
// closing): the choice closes the other rows at once and moves on (no
// narration is current here to wait for).
TEST_F(ScreenSeriesSelect, TheFirstSeriesChoiceOverRowsWithoutModelsMovesOnAtOnce) {
  LoadSeries(5);
  Open(tSS::QUEST);
  ASSERT_EQ(tSS::GetMode(), tSS::QUESTUNLOCKFIRSTSERIES);
  Choose(0);
  EXPECT_TRUE(IsUnlocked(0));
  EXPECT_EQ(Locks(), (V{0, 2, 2, 2}));
  EXPECT_FALSE(tSS::IsWaitingOnNarration());
  EXPECT_EQ(GoneTo(), "quiz_difficulty");
  EXPECT_EQ(tMenuLib::GetGoToData1(), 1);
  EXPECT_EQ(tSS::GetSelectedSeries(), 0);
  // The closed rows choose nothing.
  tMenuLib::m_pGoToScreen = nullptr;
  Choose(2);
  EXPECT_FALSE(IsUnlocked(3));
  EXPECT_EQ(GoneTo(), "");
  EXPECT_EQ(ScreenReports(), "");
}

TEST_F(ScreenSeriesSelect, FaultyParametersChangeNothing) {
  // Ten series: nine rows and mega would be offered; eight are.
  LoadSeries(10);
  Open(tSS::QUIZ);
  EXPECT_EQ(Rows(), (V{0, 1, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(m_Asserts.CountContaining("Series select offers only 8 rows"), ORBIAN_RELEASE_BUILD ? 0 : 1);
  tMLHistory::Prev(false, 1);
  // Row parameter 8 of six rows.
  LoadSeries(6);
  Open(tSS::QUIZ);
  Choose(8);
  Choose(-1);
  Choose(8, ACTION_GAINEDFOCUS);
  EXPECT_EQ(GoneTo(), "");
  EXPECT_EQ(tSS::GetSelectedIndex(), -1);
  // Mode 9 from an item.
  m_Asserts.Clear();
  tSS::OpenSelectSeries(MakeButton("item", 9), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(GoneTo(), "");
  EXPECT_EQ(m_Asserts.CountContaining("Series select mode 9 is not a mode"), ORBIAN_RELEASE_BUILD ? 0 : 1);
  // A real mode opens the hub, keeping the menu open (the missing model is reported).
  tSS::OpenSelectSeries(MakeButton("item", tSS::QUIZ), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(GoneTo(), "series selection");
  EXPECT_EQ(tMenuLib::GetGoToData1(), tSS::QUIZ);
  EXPECT_TRUE(tMenuLib::GetKeepCurScreenOpen());
  EXPECT_EQ(m_Asserts.CountContaining("Control //MenuLib/Main/series selection/SeriesModel missing."),
            ORBIAN_RELEASE_BUILD ? 0 : 1);
}

TEST_F(ScreenSeriesSelect, GoingBackReturnsHomeAndOpensEveryRow) {
  LoadSeries(5);
  Unlock(0);
  Open(tSS::QUEST);
  EXPECT_EQ(Locks(), (V{0, 2, 2, 2}));
  tScreenGameOptions::SetCurrentSeries(3);
  tBackgroundManager::CreateBackgroundManager()->SetSeriesForTest(3);
  tMLHistory::Prev(false, 1);
  EXPECT_EQ(Background(), tSS::HOME_BACKGROUND);
  EXPECT_EQ(tScreenGameOptions::GetCurrentSeries(), -1);
  for (int32_t Row = 0; Row < tSS::MAXOPTIONS; ++Row) EXPECT_EQ(tSS::GetLockState(Row), 0) << Row;
  EXPECT_EQ(tSS::MakeParam(3, 2, 7), 0x30207);
  EXPECT_EQ(tSS::SeriesFromParam(tSS::MakeParam(-1, 0, 0)), -1) << "an arithmetic shift";
  EXPECT_EQ(tSS::PuzzleTypeFromParam(0x30207), 2);
  EXPECT_EQ(tSS::PuzzleIndexFromParam(0x30207), 7);
}

#if ORBIAN_RELEASE_BUILD
TEST_F(ScreenSeriesSelect, TheReleaseBuildShowsBackgroundSevenForTheRowPastTheSeries) {
  LoadSeries(5);
  Open(tSS::QUIZ);
  tBackgroundManager::CreateBackgroundManager()->SetSeriesForTest(0);
  // The sound manager is not made here, so the outside highlight is not asked.
  Choose(4, ACTION_GAINEDFOCUS);
  EXPECT_EQ(Background(), tSS::EXTRA_ROW_BACKGROUND);
}
#endif

}  // namespace
