// The score widgets: data source, layout, timers, count-up, marking, mascots,
// clocks and the end-of-round feedback, on the real menu library with the
// fixture's small score-widget screen, the quiz scene of the quiz engine and
// the manual clock.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2DTypes.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Quiz/QuizStates.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenScoreWidget.h"
#include "ScreenFixture.h"
#include "Session/GameSession.h"
#include "Support/FakeClock.h"
#include "Support/ScreenModule.h"
#include "Support/TestBitmaps.h"
#include "Support/QuizEngineTestAccess.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Util/Units.h"

// Drives the score widgets one update at a time on a manual clock and checks what they show, play
// and store. Tests set up a faked quiz, call the widgets' static functions and read back the data
// source, the positions of the controls and a log of sound effects filled through a listener. The
// access class opens the private timers, marks and slots. This state is static and outlives a
// test, so set-up clears it, and tests that swap a pointer or pause the engine put it back. Some
// expectations follow the build flag.
typedef tScreenScoreWidget tSW;

// The class's private state the suite reads.
class tScreenScoreWidgetAccess {
 public:
  static int32_t Rate() { return tSW::m_HeartBeatRate; }
  static float Level() { return tSW::m_HeartBeatLevel; }
  // A reference, so a test can set the countdown to 0 and force a beat at the next update.
  static float& Countdown() { return tSW::m_HeartBeatCountdown; }
  static int16_t Position(int32_t n) { return tSW::m_WidgetPosY[n]; }
  static bool Marked(int32_t Team) { return tSW::m_BeingMarked[Team]; }
  static bool Combining(int32_t Team) { return tSW::m_Combining[Team]; }
  static bool& Yawned() { return tSW::m_MascotsYawned; }
  static int32_t CountUpTime(int32_t Team) { return tSW::m_CountUpTime[Team]; }
  // A reference to the slot itself: a test can empty it to act as if the screen had no such
  // widget, and must put the pointer back.
  static tMLBaseControl*& WidgetSlot(int32_t n) { return tSW::m_pWidget[n]; }
  static tQFBitmap*& ClockTexture() { return tSW::m_spClockTexture; }
  static void Clear() {
    for (int32_t t = 0; t < tSW::NUM_TEAMS; ++t) {
      tSW::m_BeingMarked[t] = false;
      tSW::m_Combining[t] = false;
      tSW::m_CountUpSoundDone[t] = false;
      tSW::m_LandSoundPlayed[t] = true;  // heard once in the run already
      tSW::m_Flashing = 0;
      tSW::m_TeamOrder[t] = -1;
      tSW::m_PrevTeamOrder[t] = -1;
    }
    tSW::m_CurrentMarkingIndex = -1;
    tSW::m_MarkingTimer = 0.0f;
    // In milliseconds: two seconds ahead, so that no heartbeat sounds at once in a test that does
    // not ask for one.
    tSW::m_HeartBeatCountdown = 2000.0f;
  }
};
typedef tScreenScoreWidgetAccess tAccess;

namespace {

std::vector<std::string>& Effects() {
  static std::vector<std::string> s_Effects;
  return s_Effects;
}
void Record(const char* pEffect) { Effects().push_back(pEffect); }

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

class ScreenScoreWidget : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // Some timers count updates rather than clock time; at 60 frames a second each is worth 1000 /
    // 60 = 16.67 ms, on which the poll counts and the fade length below rest.
    Units_SetFPS(60.0f);
    tSW::m_pEffectListener = Record;
    Effects().clear();
    tAccess::Clear();
    tSW::ResetDataSource();
    tSW::ResetTimer(-1);
    tSW::PrepareFeedBack();
    tSW::CloseScoreWidget(nullptr, 0, nullptr, nullptr, nullptr);
    // The heights must be set before StoreWidgetOrder, which takes the layout positions from them.
    for (int32_t Widget = 0; Widget < tSW::NUM_WIDGETS; ++Widget)
      Widget_(Widget)->SetRelativeY(static_cast<int16_t>(s_StartY[Widget]));
    tSW::StoreWidgetOrder();
    // Cleared last, so reports and sounds of the set-up itself are not counted against the test.
    m_Asserts.Clear();
    Effects().clear();
  }
  void TearDown() override {
    tSW::CloseScoreWidget(nullptr, 0, nullptr, nullptr, nullptr);
    tSW::m_pEffectListener = nullptr;
    ScreenFixture::TearDown();
  }
  // Widget 0 is the heading; team t has widget t + 1, so team 2 is widget_p3.
  static tMLBaseControl* Widget_(int32_t n) { return Control("score_widgets", "widget_p" + std::to_string(n)); }
  // A negative index reads a row with one value; zero or more picks one entry of a row.
  static int32_t Int(uint32_t ID, int32_t Index = -1) {
    return Index < 0 ? tSW::GetDataSource()->GetInteger(Id(ID)) : tSW::GetDataSource()->GetInteger(Id(ID), Index);
  }
  static std::string Str(uint32_t ID, int32_t Index = -1) {
    tMLDS* pDS = tSW::GetDataSource();
    const char* p =
        Index < 0 ? pDS->GetString(Id(ID)) : pDS->FindVar(Id(ID))->GetString(pDS->GetValues(), Index);
    return p ? p : "(null)";
  }
  // One frame of the game: the clock moves, then the screen's update.
  void Frame(int64_t Ms = 0) {
    // The clock moves first, so the update sees the whole step as elapsed; with 0 it is an update
    // without time passing.
    m_Clock.AdvanceMilliseconds(Ms);
    tSW::WidgetUpdate(nullptr, 0, nullptr, nullptr, nullptr);
  }
  void Frames(int32_t Count) {
    for (int32_t n = 0; n < Count; ++n) Frame(17);
  }
  static int32_t Children(const std::string& Name) {
    int32_t Count = 0;
    for (tMLBaseControl* p = Control("score_widgets", Name)->GetChild(); p; p = p->GetNext()) ++Count;
    return Count;
  }
  // Not in order, so that the sorted positions 0, 100, 200, 300, 400 can only come from sorting.
  static constexpr int32_t s_StartY[tSW::NUM_WIDGETS] = {300, 0, 100, 400, 200};
  FakeClock m_Clock;
};

// ---------------------------------------------------------------------------
// Data source
// ---------------------------------------------------------------------------
TEST_F(ScreenScoreWidget, TheDataSourceHasItsRowsInOrderWithTheirResetValuesAndIsMadeOnce) {
  std::vector<std::string> Expected = {
      "WidgetVisible", "WidgetHighLight", "WidgetTheftHighLight", "WidgetOrderBurronsVis", "WidgetSliderOpen",
      "WidgetCompleteHeader", "WidgetCompleteFooter", "WidgetFlashVisible", "WidgetScore", "MedalModel1",
      "MedalModel2", "MedalModel3", "WidgetSubScore", "WidgetAnimateScore", "WidgetMainState", "WidgetSubAnswerState",
      "CenterWidgetButtons", "BigTimerVisible", "BigTimerCountdownValue", "WidgetButtonAnim", "WidgetHighLightColour",
      "WidgetBetOpen", "WidgetBetVisible", "WidgetBetScore", "WidgetBetHighLight", "WidgetBetPromptVisibility",
      "EndOfRound", "EndOfRoundSpacerOn", "ShowContinuePrompt", "WidgetScoreMerge",
#if ORBIAN_RELEASE_BUILD
      "WidgetScoreMergeGoodParticles", "WidgetScoreMergeBadParticles",
#endif
      "EndRoundAwardsVisibility", "EndRoundGoodAwardMessage", "EndRoundBadAwardMessage",
      "EndRoundGoodAwardMessageVisibility", "EndRoundBadAwardMessageVisibility", "EndRoundGradientBGVisibility",
      "EndRoundGoodAwardFootVisibility", "EndRoundBadAwardFootVisibility",
#if ORBIAN_RELEASE_BUILD
      "ShowTheftPrompt", "TickAndCrossVisible",
#endif
      "QuizCompleteParticlesVisible",
  };
  tMLDS* pDS = tSW::GetDataSource();
  ASSERT_NE(pDS, nullptr);
  std::vector<std::string> Names;
  // Read by index, so the comparison covers the order of the rows as well as their names.
  for (int32_t n = 0; n < pDS->GetNumVars(); ++n) Names.push_back(pDS->GetVar(n)->GetName());
  EXPECT_EQ(Names, Expected);
  EXPECT_EQ(Names.size(), ORBIAN_RELEASE_BUILD ? 43u : 39u);

  // Two changed values tell the resets apart. The second pre-load puts the end-of-round row back
  // to 0 but leaves team 2's incorrect highlight at 0; ResetDataSource then turns it to 1 like the
  // others.
  tSW::SetEndOfRoundPanel(true);
  tSW::SetWidgetHighLight(true, 2, tSW::tHighLight_InCorrect);
  tSW::InitialisePreLoad();
  EXPECT_EQ(tSW::GetDataSource(), pDS) << "a second pre-load makes nothing";
  EXPECT_EQ(pDS->GetNumVars(), static_cast<int32_t>(Expected.size()));
  EXPECT_EQ(Int(tSW::ID_SWER), 0);
  EXPECT_EQ(Int(tSW::ID_WIHC, 2), 0) << "a second pre-load resets nothing else";
  tSW::ResetDataSource();
  for (int32_t t = 0; t < 4; ++t) EXPECT_EQ(Int(tSW::ID_WIHC, t), 1);
  EXPECT_EQ(Int(tSW::ID_WIHI), 0);
}

// ---------------------------------------------------------------------------
// Layout and order
// ---------------------------------------------------------------------------
TEST_F(ScreenScoreWidget, LayoutPositionsAreTheWidgetsHeightsSorted) {
  for (int32_t n = 0; n < tSW::NUM_WIDGETS; ++n) EXPECT_EQ(tAccess::Position(n), n * 100);
}

TEST_F(ScreenScoreWidget, AutoPositionPutsTheTeamsInPlayAtTheBottom) {
  FakeQuiz_SetNumTeams(2);
  tSW::SetPlaceWidgetsAutomatically(true);
  // Two teams: they take 300 and 400, the heading goes right above them at 200, and the widgets of
  // teams 2 and 3 fill the top at 0 and 100.
  const int32_t ExpectedY[tSW::NUM_WIDGETS] = {200, 300, 400, 0, 100};
  for (int32_t n = 0; n < tSW::NUM_WIDGETS; ++n) EXPECT_EQ(Widget_(n)->GetRelativeY(), ExpectedY[n]) << n;
  EXPECT_EQ(tSW::GetTeamOrder(0), 0);
  EXPECT_EQ(tSW::GetTeamOrder(1), 1);
  EXPECT_TRUE(Effects().empty());
}

TEST_F(ScreenScoreWidget, SortingKeepsEqualScoresInTeamOrderAndMovesOnlyChangedWidgets) {
  FakeQuiz_SetQuizMode(true);
  FakeQuiz_SetNumTeams(3);
  tSW::SetPlaceWidgetsAutomatically(true);
  for (int32_t t = 0; t < 3; ++t) tSW::SetWidgetVisible(t, true);
  // Teams 0 and 1 tie on 10 behind team 2 on 25. The order becomes 2, 0, 1, since a tie leaves the
  // lower team number first.
  tSW::SetScore(0, 10, true);
  tSW::SetScore(1, 10, true);
  tSW::SetScore(2, 25, true);
  tSW::SortWidgetOrder(false, false, true);
  EXPECT_EQ(tSW::GetTeamOrder(0), 2);
  EXPECT_EQ(tSW::GetTeamOrder(1), 0);
  EXPECT_EQ(tSW::GetTeamOrder(2), 1);
  EXPECT_EQ(tSW::GetTeamOrderByTeamIndex(1), 2);
  // Each widget not yet at its place moves by an animation and plays the
  // new-leader sound.
  EXPECT_EQ(Effects(), std::vector<std::string>(3, "UI_GENERIC_NEWLEADER#"));
  // The leader's widget is drawn over the second's (later in the sibling list).
  bool bSecondSeen = false;
  for (tMLBaseControl* p = Widget_(0)->GetParent()->GetChild(); p; p = p->GetNext()) {
    if (p == Widget_(1)) bSecondSeen = true;
    if (p == Widget_(3)) {
      EXPECT_TRUE(bSecondSeen) << "the leader's widget comes after the second's";
    }
  }
  // With the order variables the moves are silent; at once they land.
  Effects().clear();
  tSW::SortWidgetOrder(true, true, false);
  EXPECT_TRUE(Effects().empty());
  EXPECT_EQ(Widget_(3)->GetRelativeY(), 200);
  EXPECT_EQ(Widget_(1)->GetRelativeY(), 300);
  EXPECT_EQ(Widget_(2)->GetRelativeY(), 400);
}

TEST_F(ScreenScoreWidget, TwoTeamsAlignedToTheBottomTakeTheTwoLowestPositions) {
  FakeQuiz_SetQuizMode(true);
  FakeQuiz_SetNumTeams(2);
  // The order is given by hand with team 1 leading, so its widget 2 must land above widget 1.
  tSW::SetTeamOrder(0, 1);
  tSW::SetTeamOrder(1, 0);
  tSW::SortWidgetOrder(true, true, false);
  EXPECT_EQ(Widget_(2)->GetRelativeY(), 300);
  EXPECT_EQ(Widget_(1)->GetRelativeY(), 400);
#if ORBIAN_RELEASE_BUILD
  // The heading above them, the empty teams above it, from team 3 down.
  EXPECT_EQ(Widget_(0)->GetRelativeY(), 200);
  EXPECT_EQ(Widget_(4)->GetRelativeY(), 100);
  EXPECT_EQ(Widget_(3)->GetRelativeY(), 0);
#endif
}

// A screen file without one of the widgets: the sort, the placing and the
// render order skip it and place the others.
TEST_F(ScreenScoreWidget, AWidgetMissingFromTheScreenIsSkipped) {
  FakeQuiz_SetQuizMode(true);
  FakeQuiz_SetNumTeams(3);
  tMLBaseControl* pTeam1 = tAccess::WidgetSlot(2);
  const int16_t Team1Y = pTeam1->GetRelativeY();
  // Only the slot is emptied; the control stays in the screen, so its height can still be read to
  // show that it was not moved.
  tAccess::WidgetSlot(2) = nullptr;
  tSW::SetPlaceWidgetsAutomatically(true);
  for (int32_t t = 0; t < 3; ++t) tSW::SetWidgetVisible(t, true);
  tSW::SetScore(0, 10, true);
  tSW::SetScore(1, 30, true);
  tSW::SetScore(2, 20, true);
  tSW::SortWidgetOrder(false, true, true);
  // Team 1 still leads with 30: the order is worked out from the scores, whether or not the team
  // has a widget.
  EXPECT_EQ(tSW::GetTeamOrder(0), 1);
  EXPECT_EQ(pTeam1->GetRelativeY(), Team1Y) << "not moved";
  EXPECT_NE(Widget_(1)->GetRelativeY(), Widget_(3)->GetRelativeY()) << "the others placed apart";
  // The slots are static, so later tests would miss the widget if it were not put back.
  tAccess::WidgetSlot(2) = pTeam1;
}

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------
TEST_F(ScreenScoreWidget, AFullTimerShowsHalfAfterFifteenSecondsAndAChangedSpeedContinues) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  Frame();
  // Timer 4 is the question clock; 0 to 3 belong to the teams. Started like this it runs 30000 ms
  // from 0 to 1000, so 15000 ms read 500.
  tSW::StartTimer(4);
  Frame(15000);
  EXPECT_EQ(tSW::GetTimerValue(4), 500);
  // The new length applies from here on: 15000 of 60000 ms add 250 to the 500 already shown.
  tSW::SetTimerSpeed(4, 60000);
  Frame(0);
  EXPECT_EQ(tSW::GetTimerValue(4), 500) << "continues from its value";
  Frame(15000);
  EXPECT_EQ(tSW::GetTimerValue(4), 750);
  // Would carry the value to 1750; it is held at 1000 and the timer stops.
  Frame(60000);
  EXPECT_EQ(tSW::GetTimerValue(4), 1000);
  EXPECT_EQ(tSW::GetTimerSpeed(4), 0) << "stopped at its end";
  EXPECT_TRUE(tSW::IsTimeUp());
  tAccess::Yawned() = true;
  tSW::ResetTimer(-1);
  EXPECT_FALSE(tAccess::Yawned());
  EXPECT_EQ(tSW::GetTimerValue(4), 0);
}

TEST_F(ScreenScoreWidget, ATimerRunningForFiveMillionMillisecondsReadsTheEnd) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  Frame();
  tSW::SetTimerSpeed(0, 5000000);
  // 4999000 of 5000000 ms is 999.8, cut to 999. A product of the elapsed time and 1000 would be
  // near five thousand million here, more than 32 bits hold.
  Frame(4999000);
  EXPECT_EQ(tSW::GetTimerValue(0), 999);
  Frame(1000);
  EXPECT_EQ(tSW::GetTimerValue(0), 1000);
}

TEST_F(ScreenScoreWidget, OneUpdateCrossingThreeCountdownMarksPlaysOnlyTheFirst) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  Frame();
  tSW::StartTimer(4);
  Frame(26000);
  EXPECT_EQ(Int(tSW::ID_BIGV), 0);
  Effects().clear();
  Frame(3500);  // 4000 ms left to 500
  std::vector<std::string> Timers;
  for (const std::string& rEffect : Effects())
    if (rEffect.rfind("UI_GENERIC_TIMER", 0) == 0) Timers.push_back(rEffect);
  EXPECT_EQ(Timers, std::vector<std::string>{"UI_GENERIC_TIMER_1_1"});
  EXPECT_EQ(Int(tSW::ID_BIGV), 1);
  EXPECT_EQ(Int(tSW::ID_BCNV), 4);
  Effects().clear();
  Frame(500);
  EXPECT_EQ(Effects(), std::vector<std::string>{"UI_GENERIC_TIMER_TIMEUP#"});
  EXPECT_EQ(Int(tSW::ID_BIGV), 0) << "hidden as the timer ends";
}

TEST_F(ScreenScoreWidget, TheHeartbeatQuickensAndGrowsLouderAsTimeRunsOut) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  Frame();
  tSW::StartTimer(4);
  Frame(0);
  EXPECT_EQ(tAccess::Rate(), 16);
  EXPECT_NEAR(tAccess::Level(), 0.3f, 1e-5f);
  // 27000 of 30000 ms is 0.9 of the time; the level fits 0.3 + 0.7 * 0.9 = 0.93.
  Frame(27000);
  EXPECT_EQ(tAccess::Rate(), 37);
  EXPECT_NEAR(tAccess::Level(), 0.93f, 1e-5f);
  // A beat when the countdown has run out, then every 60 / rate seconds.
  tAccess::Countdown() = 0.0f;
  Effects().clear();
  Frame(0);
  EXPECT_EQ(std::count(Effects().begin(), Effects().end(), "UI_GAMES_QUIZ_HEARTBEAT#"), 1);
  // At rate 37 a beat comes every 60 / 37 s = 1621.6 ms; three updates' worth of 16.67 ms is taken
  // off, which leaves about 1571.6.
  EXPECT_NEAR(tAccess::Countdown(), 60.0f / 37.0f * 1000.0f - 3 * 1000.0f / 60.0f, 0.5f);
}

TEST_F(ScreenScoreWidget, WithoutACurrentQuestionTheBigCountdownIsHidden) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  Frame();
  tSW::StartTimer(4);
  // 2000 ms are left, so the big countdown is up when the question disappears.
  Frame(28000);
  ASSERT_EQ(Int(tSW::ID_BIGV), 1);
  // The reset takes the question away; quiz mode is set again afterwards, so that the timer is
  // still treated as a quiz's and not a quest's.
  FakeQuiz_Reset();
  FakeQuiz_SetQuizMode(true);
  tSW::UpdateTimerValue(4);
  EXPECT_EQ(Int(tSW::ID_BIGV), 0);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("pQuiz = NULL"));
#endif
}

#if ORBIAN_RELEASE_BUILD
TEST_F(ScreenScoreWidget, NothingMovesWhileTheEngineIsPaused) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  Frame();
  tSW::StartTimer(4);
  tQuizEngine::Instance()->PauseQuiz(true);
  Frame(10000);
  EXPECT_EQ(tSW::GetTimerValue(4), 0);
  // The engine is shared by the tests, so the pause has to be lifted.
  tQuizEngine::Instance()->PauseQuiz(false);
}

TEST_F(ScreenScoreWidget, AQuestsQuestionTimerPlaysNoCountdown) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  // Quiz mode off makes it a quest. The timer still runs, 29000 of 30000 ms giving 966.7, cut to
  // 966, but nothing sounds and no big number appears.
  FakeQuiz_SetQuizMode(false);
  Frame();
  tSW::StartTimer(4);
  Frame(29000);
  EXPECT_TRUE(Effects().empty());
  EXPECT_EQ(Int(tSW::ID_BIGV), 0);
  EXPECT_EQ(tSW::GetTimerValue(4), 966);
}

TEST_F(ScreenScoreWidget, AGlowFadesInSixHundredMillisecondsAndTurnsATeamClockRed) {
  tSW::m_Glow[1] = 0.5f;
  // Half a glow is already full red. Green and blue fall by twice the glow, so 0.25 leaves half of
  // them and 0.5 none.
  EXPECT_EQ(tSW::ClockColour(1, 0xFFFFFFFFu), 0xFF0000FFu);
  EXPECT_EQ(tSW::ClockColour(4, 0xFFFFFFFFu), 0xFFFFFFFFu) << "the question clock has no glow";
  tSW::m_Glow[1] = 1.0f;
  Frame();
  // The fade counts updates: 600 ms at 60 a second are 36. The update above and these 34 make 35,
  // and the next one reaches 0, though the clock has moved only 595 ms.
  for (int32_t n = 0; n < 34; ++n) Frame(17);
  EXPECT_GT(tSW::m_Glow[1], 0.0f) << "35 frames";
  Frame(17);
  EXPECT_EQ(tSW::m_Glow[1], 0.0f);
}
#endif

// ---------------------------------------------------------------------------
// Count-up
// ---------------------------------------------------------------------------
TEST_F(ScreenScoreWidget, OneHundredPointsCountUpOverTheCombineTime) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  Frame();
  tSW::SetScoreToAdd(1, 100);
  tSW::CombineScores(1);
  int32_t Highest = 0;
  for (int32_t Ms = 100; Ms <= 1600; Ms += 100) {
    // Time moves in steps of 100 ms up to the combine time of 1600 ms; at 800 ms half of the 100
    // points must be counted.
    m_Clock.AdvanceMilliseconds(100);
    tSW::WidgetUpdate(nullptr, 0, nullptr, nullptr, nullptr);
    tSW::UpdateTimerValue(1);
    if (Ms == 800) {
      EXPECT_EQ(tSW::GetSubScore(1), 50);
    }
    Highest = std::max(Highest, tSW::GetSubScore(1));
  }
  EXPECT_EQ(tSW::GetSubScore(1), 100);
  // The highest value seen at a step, so a count that ran past 100 and came back would fail.
  EXPECT_EQ(Highest, 100);
  EXPECT_FALSE(tAccess::Combining(1));
  EXPECT_TRUE(tSW::CombineScoresFinished(1));
  EXPECT_EQ(Effects(), std::vector<std::string>{"UI_GENERIC_COUNTUP_1_1"});
}

TEST_F(ScreenScoreWidget, TheCountUpSoundFollowsThePoints) {
  // Covers the edges of the sound table: 24 still plays the same sound as 1 and 25 the next, while
  // 130 stays with the one for 100. No points, or a bet round, plays nothing.
  const struct {
    int32_t m_RoundMode;
    int32_t m_Points;
    const char* m_pSound;
  } Rows[] = {{tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, "UI_GENERIC_COUNTUP_1_5"},
              {tQuiz::ROUND_MODE_POINTS_FOR_ALL, 24, "UI_GENERIC_COUNTUP_1_5"},
              {tQuiz::ROUND_MODE_POINTS_FOR_ALL, 25, "UI_GENERIC_COUNTUP_1_4"},
              {tQuiz::ROUND_MODE_POINTS_FOR_ALL, 100, "UI_GENERIC_COUNTUP_1_1"},
              {tQuiz::ROUND_MODE_POINTS_FOR_ALL, 130, "UI_GENERIC_COUNTUP_1_1"},
              {tQuiz::ROUND_MODE_POINTS_FOR_ALL, 0, nullptr},
              {tQuiz::ROUND_MODE_BET_YOUR_LIFE, 100, nullptr}};
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Points);
    FakeQuiz_Start(rRow.m_RoundMode);
    tSW::ResetTimer(-1);
    Effects().clear();
    tSW::SetScoreToAdd(0, rRow.m_Points);
    tSW::CombineScores(0);
    tSW::UpdateTimerValue(0);
    std::vector<std::string> Expected;
    if (rRow.m_pSound) Expected.push_back(rRow.m_pSound);
    EXPECT_EQ(Effects(), Expected);
  }
}

TEST_F(ScreenScoreWidget, UpdateAllScoresCountsTheSubScoresIn) {
  // Team 0 goes from 40 to 50 and its sub-score back to 0; team 2 starts at 0 and ends at -5, as
  // sub-scores may be negative.
  tSW::SetScore(0, 40, true);
  tSW::SetSubScore(0, 10, true);
  tSW::SetSubScore(2, -5, true);
  tSW::UpdateAllScores();
  EXPECT_EQ(tSW::GetScore(0), 50);
  EXPECT_EQ(tSW::GetScore(2), -5);
  EXPECT_EQ(Str(tSW::ID_WISC, 0), "50");
  EXPECT_EQ(Int(tSW::ID_WISS, 0), 0);
  EXPECT_EQ(Effects(), (std::vector<std::string>{"UI_GENERIC_COIN_SHORT#", "UI_GENERIC_NEXT_PHOTO#",
                                                 "UI_GENERIC_COIN_AWARD_1#"}));
  Effects().clear();
  tSW::SetSubScore(1, -3, true);
  tSW::UpdateAllScores();
  EXPECT_TRUE(Effects().empty()) << "no team had 1 or more";
}

TEST_F(ScreenScoreWidget, TheEndOfQuizCountUpSharesFiveSecondsAndReachesTheTotals) {
  Frame();
  tSW::SetSubScore(0, 30, false);
  tSW::SetSubScore(1, -10, false);
  tSW::AllocateEndOfQuizCountUpTime();
  // The 5000 ms are shared by the size of the sub-scores, sign ignored: 30 of 40 gives 3750 and 10
  // of 40 gives 1250.
  EXPECT_EQ(tAccess::CountUpTime(0), 3750);
  EXPECT_EQ(tAccess::CountUpTime(1), 1250);
  tSW::CombineScores(0);
  tSW::CombineScores(1);
  tSW::EndOfQuizScoreCountUp(-1);
  EXPECT_EQ(tSW::GetScore(1), -10) << "a negative total is shown at once";
  // Half of team 0's 3750 ms, so half of its 30 points.
  Frame(1875);
  tSW::EndOfQuizScoreCountUp(-1);
  EXPECT_EQ(tSW::GetScore(0), 15);
  Frame(2000);
  tSW::EndOfQuizScoreCountUp(-1);
  EXPECT_EQ(tSW::GetScore(0), 30);
  EXPECT_FALSE(tAccess::Combining(0));
  EXPECT_EQ(std::count(Effects().begin(), Effects().end(), "UI_GENERIC_EOQSCORECOUNT#"), 1);
}

// ---------------------------------------------------------------------------
// Marking
// ---------------------------------------------------------------------------
TEST_F(ScreenScoreWidget, TeamsAreRevealedInAnsweringOrderAndHandedOver) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  FakeQuiz_SetNumTeams(4);
  // Team number, button and whether it was right. Team 2 answers first, then 0, then 3, and team 1
  // not at all, so the order of the reveals cannot come from the team numbers.
  FakeQuiz_SetAnswered(2, 1, false);
  FakeQuiz_SetAnswered(0, 2, true);
  FakeQuiz_SetAnswered(3, 3, false);
  tSW::SetScoreToAdd(0, 100);
  tSW::SetScoreToAdd(2, -50);
  Frame();
  for (int32_t Team : {2, 0, 3}) tSW::MarkTeams(Team, true);
  std::vector<int32_t> Revealed;
  // The question screen's answer buttons (1 to 4) highlighted as each team
  // is marked, with their kind: "2+" button 2 right, "3-" button 3 wrong.
  std::vector<std::string> Buttons;
  int32_t Frames = 0;
  bool bSawCounting = false;
  tMLDS* pQuestionDS = tScreenQuestionTypeOne::GetDataSource();
  // The poll does part of the work, as it runs the merge once the teams are marked, so it is made
  // every frame. The limit of 2000 frames turns a marking that never ends into a failure instead
  // of a hang.
  while (!tSW::MarkingTeamsFinished(-1) && Frames < 2000) {
    Frame(17);
    ++Frames;
    // The highlight row is a bit mask with bit t for team t; each team is noted the first time its
    // bit shows.
    for (int32_t t = 0; t < 4; ++t)
      if ((Int(tSW::ID_WIHI) & (1 << t)) && std::find(Revealed.begin(), Revealed.end(), t) == Revealed.end())
        Revealed.push_back(t);
    for (int32_t Button = 0; Button <= 4; ++Button) {
      if (!pQuestionDS->GetInteger(Id(tScreenQuestionTypeOne::ID_ANHI), Button)) continue;
      const bool bRight = pQuestionDS->GetInteger(Id(tScreenQuestionTypeOne::ID_ANHC), Button) ==
                          tScreenQuestionTypeOne::tHighLight_Correct;
      const std::string Mark = std::to_string(Button) + (bRight ? "+" : "-");
      if (Buttons.empty() || Buttons.back() != Mark) Buttons.push_back(Mark);
    }
    // A value strictly between 0 and 100 shows that the points were counted up and not set in one
    // go.
    if (tSW::GetSubScore(0) > 0 && tSW::GetSubScore(0) < 100) bSawCounting = true;
  }
  EXPECT_EQ(Revealed, (std::vector<int32_t>{2, 0, 3}));
  EXPECT_EQ(Buttons, (std::vector<std::string>{"1-", "2+", "3-"})) << "the button each team pressed, in turn";
  for (int32_t Button = 0; Button <= 4; ++Button)
    EXPECT_EQ(pQuestionDS->GetInteger(Id(tScreenQuestionTypeOne::ID_ANHI), Button), 0) << "all off afterwards";
  EXPECT_TRUE(bSawCounting) << "a right answer counts up over the combine time";
  EXPECT_LT(Frames, 2000);
  // After the marking the points merged and the scores took them.
  EXPECT_EQ(Int(tSW::ID_WISM, 0), 1);
  EXPECT_EQ(tSW::GetScore(0), 100);
  EXPECT_EQ(tSW::GetScore(2), -50);
  EXPECT_EQ(FakeQuiz_Stats(0).m_NumAnsweredCorrectly, 1u);
  EXPECT_EQ(FakeQuiz_Stats(2).m_HishestIncorrectStreak, 1u);
}

// A team marked in one question and never polled as finished (the quiz
// moved on) once held every later marking: the next question's team waited
// for a hand-over from it for ever, whether its marking had ended (600
// frames) or was still going on (10 frames) when the next one began.
TEST_F(ScreenScoreWidget, AMarkingLeftOverFromTheLastQuestionDoesNotHoldTheNext) {
  for (int32_t FramesBefore : {600, 10}) {
    SCOPED_TRACE(FramesBefore);
    FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
    FakeQuiz_SetNumTeams(3);
    FakeQuiz_SetAnswered(2, 1, false);
    Frame();
    // After this no poll asks for team 2's result, which leaves its marking open when the next
    // question starts.
    tSW::MarkTeams(2, true);
    for (int32_t i = 0; i < FramesBefore; ++i) Frame(17);

    FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
    FakeQuiz_SetNumTeams(3);
    FakeQuiz_SetAnswered(0, 1, true);
    tSW::MarkTeams(0, true);
    int32_t Frames = 0;
    bool bRevealed = false;
    while (!tSW::MarkingTeamsFinished(0) && Frames < 2000) {
      Frame(17);
      ++Frames;
      if (Int(tSW::ID_WIHI) & 1) bRevealed = true;
    }
    EXPECT_TRUE(bRevealed);
    EXPECT_LT(Frames, 2000);
  }
}

TEST_F(ScreenScoreWidget, TheMergeComesAtHalfASecondAndTheScoresAtOneAndAHalf) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  tSW::SetScoreToAdd(1, -20);
  tSW::SetSubScore(1, -20, true);
  int32_t Polls = 0;
  // The clock stands still in this test: every poll counts as one frame of 16.67 ms. Thirty polls
  // make 500 ms and the thirty-first is past it, which sets the merge.
  while (Int(tSW::ID_WISM, 1) == 0 && Polls < 200) {
    EXPECT_FALSE(tSW::MarkingTeamsFinished(1));
    ++Polls;
  }
  EXPECT_EQ(Polls, 31) << "the first poll after 500 ms";
  EXPECT_EQ(std::count(Effects().begin(), Effects().end(), "UI_GENERIC_SCORE_COUNTDOWN#"), 1);
  while (!tSW::MarkingTeamsFinished(1) && Polls < 200) ++Polls;
  // The poll that returns true is not counted, so the ninetieth, at 90 * 16.67 = 1500 ms, leaves
  // 89; the tolerance takes up rounding.
  EXPECT_NEAR(Polls, 89, 1) << "the first poll at 1500 ms";
  EXPECT_EQ(tSW::GetScore(1), -20);
}

TEST_F(ScreenScoreWidget, ATheftRoundAndAQuestFinishOnceNoTeamIsMarked) {
  // A theft round does not wait for the merge: with no team marked the first poll says finished.
  FakeQuiz_Start(tQuiz::ROUND_MODE_THEFT);
  EXPECT_TRUE(tSW::MarkingTeamsFinished(0));
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  FakeQuiz_SetQuizMode(false);
  EXPECT_TRUE(tSW::MarkingTeamsFinished(0));
  FakeQuiz_SetAnswered(0, 1, true);
  tSW::MarkTeams(0, false);
  EXPECT_FALSE(tSW::MarkingTeamsFinished(0));
}

TEST_F(ScreenScoreWidget, IconsFollowTheChosenAnswerAndAQuestShowsTheCount) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  FakeQuiz_SetAnswered(1, 3, true);
  tSW::SetIcon(1, false);
  EXPECT_EQ(Int(tSW::ID_WIMS, 1), tSW::WIDGET_ICON_BUTTON3);
  // There is no button 5, so no icon fits: the state falls back to none, and the development build
  // reports it.
  FakeQuiz_SetAnswered(2, 5, true);
  tSW::SetIcon(2, false);
  EXPECT_EQ(Int(tSW::ID_WIMS, 2), tSW::WIDGET_ICON_NONE);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Failed to set an icon"));
#endif
  FakeQuiz_SetQuizMode(false);
  // In a quest the score is a count of right answers: 2 becomes 3 with this one, shown as text
  // while the icon state stays at none.
  tSW::SetScore(1, 2, false);
  tSW::SetIcon(1, true);
  EXPECT_EQ(Str(tSW::ID_WISC, 1), "3/1");
  EXPECT_EQ(Int(tSW::ID_WIMS, 1), tSW::WIDGET_ICON_NONE);
  EXPECT_EQ(Effects().back(), "UI_GAMES_QUIZ_ANSWER_CORRECT#");
}

#if ORBIAN_RELEASE_BUILD
TEST_F(ScreenScoreWidget, BetYourLifeClosesTheBetOfATeamThatDidNotAnswerAndHandsOverToTheLowestMarked) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_BET_YOUR_LIFE);
  FakeQuiz_SetNumTeams(3);
  // Only team 2 has answered; all three bets are opened, so a bet that closes can be told from one
  // that was never open.
  FakeQuiz_SetAnswered(2, 1, true);
  for (int32_t t = 0; t < 3; ++t) tSW::SetWidgetBetOn(t, true);
  Frame();
  tSW::MarkTeams(1, true);
  tSW::MarkTeams(2, true);
  tSW::MarkTeams(0, true);
  Frame(17);
  EXPECT_EQ(Int(tSW::ID_WIBO, 1), 0) << "team 1 did not complete its answer";
  for (int32_t n = 0; n < 200 && tAccess::Marked(1); ++n) Frame(17);
  EXPECT_FALSE(tAccess::Marked(1));
  Frame(17);
  // Team 2 was marked before team 0, so the hand-over here goes by number and not by the order of
  // marking.
  EXPECT_EQ(Int(tSW::ID_WIHI) & 1, 1) << "team 0, the lowest-numbered marked, comes next";
}
#endif

// ---------------------------------------------------------------------------
// Mascots, frogs and clocks
// ---------------------------------------------------------------------------
TEST_F(ScreenScoreWidget, TheMascotsLiveWhileTheScreenIsOpen) {
  EXPECT_EQ(tSW::GetQuizMascot(0), nullptr);
  tSW::OpenScoreWidget(nullptr, 0, nullptr, nullptr, nullptr);
  for (uint32_t t = 0; t < 4; ++t) {
    ASSERT_NE(tSW::GetQuizMascot(t), nullptr);
    EXPECT_FALSE(tSW::GetQuizMascot(t)->GetEnableAI());
  }
  EXPECT_EQ(tSW::GetQuizMascot(4), nullptr);
  // Mascots without a model (none in the suite) do not hold the quiz up.
  EXPECT_TRUE(tSW::AllMascotsIdle());
  EXPECT_TRUE(tSW::AllMascotsHidden());
  EXPECT_EQ(tSW::GetQuizMascot(static_cast<uint32_t>(-1)), nullptr);
  tSW::CloseScoreWidget(nullptr, 0, nullptr, nullptr, nullptr);
  for (uint32_t t = 0; t < 4; ++t) EXPECT_EQ(tSW::GetQuizMascot(t), nullptr);
}

// The quiz engine opens the widget screen at the quiz screen's place in the
// open-screen stack; when the quiz screen is not open yet (a quest moves to
// it in the same frame) just above the current screen.  An open one stays
// put.
TEST_F(ScreenScoreWidget, TheEngineOpensTheWidgetsWhetherOrNotTheQuizScreenIsOpen) {
  tMenuLib* pLib = tMenuLib::Get();
  auto IndexOf = [pLib](const char* pName) { return pLib->GetScreenIndex(Screen(pName)); };
  for (bool bQuizOpen : {false, true}) {
    SCOPED_TRACE(bQuizOpen ? "quiz screen open" : "quiz screen not open");
    GoTo(bQuizOpen ? "quiz_standard" : "quiz_start");
    pLib->InsertScreen(Screen("options"), tMLScreen::INSERT_LAST, false);
    const int32_t Current = pLib->GetCurrentScreenIndex();
    ASSERT_GE(Current, 0);
    // Worked out before the widgets open, as their screen takes the quiz screen's index and pushes
    // that screen up.
    const int32_t Expected = bQuizOpen ? IndexOf("quiz_standard") : Current + 1;
    tQuizEngine::Instance()->AddWidget();
    EXPECT_EQ(IndexOf("score_widgets"), Expected);
    tQuizEngine::Instance()->AddWidget();
    EXPECT_EQ(IndexOf("score_widgets"), Expected) << "not moved when already open";
    tQuizEngine::Instance()->RemoveWidget();
    EXPECT_EQ(IndexOf("score_widgets"), -1);
    pLib->RemoveScreen(Screen("options"), nullptr);
  }
}

TEST_F(ScreenScoreWidget, FramesAndClocksOutsideTheirRangesOrWithoutMascotsDrawNothing) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  // frog0 and frog5 lie outside the teams' range of 1 to 4; frog1 is team 0's, but it has no
  // mascot here. Each still answers true.
  for (const char* pName : {"frog0", "frog5", "frog1"})
    EXPECT_TRUE(tSW::RenderFrog(Control("score_widgets", pName), 0xFFFFFFFFu)) << pName;
  EXPECT_TRUE(tSW::RenderSegment(Control("score_widgets", "badclock"), 0xFFFFFFFFu));
  // The operations skip absent mascots; the engine's waits count them done.
  tSW::UnHideMascot(0, tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE);
  tSW::ForceHideMascot(1);
  tSW::PlaySelectAnimForMascot(2);
  tSW::SetMascotTransition(-1, 0);
  tSW::SetMascotsReadyForQuiz(3);
  tSW::CheckMascotsForYawn();
  EXPECT_TRUE(tSW::AllMascotsIdle());
  EXPECT_TRUE(tSW::AllMascotsHidden());
}

TEST_F(ScreenScoreWidget, TheLeaderAndTheLastTakeTheirCamerasAtTheEndOfARound) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  tSW::OpenScoreWidget(nullptr, 0, nullptr, nullptr, nullptr);
  // Ahead takes camera 1, behind camera 2, a tie or a round still running camera 0. A single team
  // counts as leader in the release build only.
  const struct {
    int32_t m_NumTeams;
    int32_t m_Scores[2];
    bool m_bEndOfRound;
    int32_t m_Camera;  // team 0's: 0 the usual, 1 the leader's, 2 the last's
  } Rows[] = {{2, {50, 10}, true, 1},  {2, {10, 50}, true, 2}, {2, {30, 30}, true, 0},
              {2, {50, 10}, false, 0}, {1, {50, 0}, true, ORBIAN_RELEASE_BUILD ? 1 : 0}};
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Scores[0]);
    FakeQuiz_SetNumTeams(rRow.m_NumTeams);
    for (int32_t t = 0; t < 2; ++t) FakeQuiz_Stats(t).m_OverallScore = rRow.m_Scores[t];
    // The two states are different classes, so both are cast to the common base that the
    // conditional needs as one type.
    tQuizEngineTestAccess::PutInState(rRow.m_bEndOfRound ? static_cast<tState<tQuizEngine>*>(tQuizEndRoundTransition::Instance())
                                                         : static_cast<tState<tQuizEngine>*>(tRunQuestion::Instance()));
    // Drawing the frog is what chooses the camera, so it has to come after the scores and the
    // state are set.
    EXPECT_TRUE(tSW::RenderFrog(Control("score_widgets", "frog1"), 0xFFFFFFFFu));
    EXPECT_EQ(tSW::m_FrogCamera[0], rRow.m_Camera);
  }
  tQuizEngineTestAccess::PutInState(tRunQuestion::Instance());
}

// What a clock draws, as the recording back end sees it: its dial in the
// dial's own colours (the control's modulating colour, white here) at rest;
// in the release build a late team's glow turns its dial red, the question
// clock never.  (The release build's dials at rest were drawn black.)
TEST_F(ScreenScoreWidget, AClockDrawsItsDialInItsOwnColoursAtRestAndRedWhenLate) {
  ScopedScreenModule Graphics;
  ASSERT_TRUE(Graphics.Started());
  tQFBitmap* pDial = TestBitmap_New("scorewidget_clock", tQFAssetPool::CreateGroup("//gui/ingame", false));
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  ASSERT_NE(pDial, nullptr);
  // Kept to be put back before the bitmaps are released; the static texture pointer would
  // otherwise be left on a released dial.
  tQFBitmap* pKept = tAccess::ClockTexture();
  tAccess::ClockTexture() = pDial;
  // For glow 0.25 green and blue keep 1 - 2 * 0.25 = 0.5 of 255, cut to 127; at glow 1 they are
  // held at 0.
  const struct {
    const char* m_pClock;
    float m_Glow;  // team 0's
    uint8_t m_Rgb[3];
  } Rows[] = {{"clock1", 0.0f, {255, 255, 255}},
              {"qclock", 0.0f, {255, 255, 255}},
#if ORBIAN_RELEASE_BUILD
              {"clock1", 1.0f, {255, 0, 0}},
              {"clock1", 0.25f, {255, 127, 127}},
              {"qclock", 1.0f, {255, 255, 255}},
#endif
  };
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(std::string(rRow.m_pClock) + " glow " + std::to_string(rRow.m_Glow));
#if ORBIAN_RELEASE_BUILD
    tSW::m_Glow[0] = rRow.m_Glow;
#endif
    Graphics.Recording().Clear();
    EXPECT_TRUE(tSW::RenderSegment(Control("score_widgets", rRow.m_pClock), 0xFFFFFFFFu));
    const std::vector<HostGXRecordedDraw>& Draws = Graphics.Recording().draws;
    ASSERT_EQ(Draws.size(), 5u) << "a clock at 0 draws its whole dial";
    for (const HostGXRecordedDraw& rDraw : Draws) {
      for (const HostGXRecordedVertex& rVertex : rDraw.vertices) {
        EXPECT_EQ(rVertex.color[0][0], rRow.m_Rgb[0]);
        EXPECT_EQ(rVertex.color[0][1], rRow.m_Rgb[1]);
        EXPECT_EQ(rVertex.color[0][2], rRow.m_Rgb[2]);
        EXPECT_EQ(rVertex.color[0][3], 255);
      }
    }
  }
#if ORBIAN_RELEASE_BUILD
  tSW::m_Glow[0] = 0.0f;
#endif
  tAccess::ClockTexture() = pKept;
  TestBitmap_ReleaseAll();
}

TEST_F(ScreenScoreWidget, TheClockSweepsClockwiseFromTheTopCentre) {
  tQF2DCoordColUV Triangles[5][3];
  // Centre (100, 100) and half size 50, so the dial spans 50 to 150. At 0 nothing has run off:
  // five triangles go all the way round and end at the top centre (100, 50) where they began.
  EXPECT_EQ(tSW::ClockTriangles(0, 100, 100, 50, 50, 0.5f, 0.5f, 0xFFFFFFFFu, Triangles), 5);
  EXPECT_FLOAT_EQ(Triangles[4][2].X, 100.0f);
  EXPECT_FLOAT_EQ(Triangles[4][2].Y, 50.0f);
  EXPECT_EQ(tSW::ClockTriangles(1000, 100, 100, 50, 50, 0.5f, 0.5f, 0xFFFFFFFFu, Triangles), 0);
  // A quarter of the time is gone and three quarters of the dial are left: four triangles, by way
  // of three corners, to the middle of the left edge at (50, 100), which is (0, 0.5) in the
  // texture.
  ASSERT_EQ(tSW::ClockTriangles(250, 100, 100, 50, 50, 0.5f, 0.5f, 0xFFFFFFFFu, Triangles), 4);
  EXPECT_FLOAT_EQ(Triangles[0][1].X, 100.0f) << "from the top centre";
  EXPECT_FLOAT_EQ(Triangles[0][1].Y, 50.0f);
  EXPECT_FLOAT_EQ(Triangles[0][2].X, 150.0f) << "top right";
  EXPECT_FLOAT_EQ(Triangles[1][2].Y, 150.0f) << "bottom right";
  EXPECT_FLOAT_EQ(Triangles[2][2].X, 50.0f) << "bottom left";
  EXPECT_FLOAT_EQ(Triangles[3][2].X, 50.0f) << "ends on the left edge";
  EXPECT_FLOAT_EQ(Triangles[3][2].Y, 100.0f);
  EXPECT_FLOAT_EQ(Triangles[3][2].U, 0.0f);
  EXPECT_FLOAT_EQ(Triangles[3][2].V, 0.5f);
}

// ---------------------------------------------------------------------------
// Feedback and awards
// ---------------------------------------------------------------------------
void SetRound(const std::vector<int32_t>& Scores) {
  FakeQuiz_SetNumTeams(static_cast<int32_t>(Scores.size()));
  for (size_t t = 0; t < Scores.size(); ++t) {
    tPlayerStats& rStats = FakeQuiz_Stats(static_cast<int32_t>(t));
    // Starts from a fresh record, so award marks of an earlier round are gone before the new
    // figures go in.
    rStats = tPlayerStats();
    rStats.m_Score = Scores[t];
    rStats.m_HishestIncorrectStreak = 1;
    rStats.m_NumAnsweredIncorrectly = 1;
    rStats.m_NumAnsweredCorrectly = 3;
    rStats.m_HighestCorrectStreak = 3;
  }
}

TEST_F(ScreenScoreWidget, AllOnTheSamePositiveScoreGetTheGoodAwardAndNoLowScoreLine) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  SetRound({20, 20, 20});
  tSW::PrepareFeedBack();
  tSW::UpdateFeedBack();
  // The index is that of the next message: 1 here means that message 0, the high score, was shown.
  EXPECT_EQ(tSW::m_FeedBackIndex, 1);
  EXPECT_EQ(Int(tSW::ID_EGMV), 1);
  for (int32_t t = 0; t < 3; ++t) {
    EXPECT_TRUE(FakeQuiz_Stats(t).m_GoodAward);
    EXPECT_FALSE(FakeQuiz_Stats(t).m_BadAward);
  }
  // Message 1, the low score, would leave the index at 2; with all teams equal it is passed over.
  tSW::UpdateFeedBack();
  EXPECT_NE(tSW::m_FeedBackIndex, 2) << "the low-score line is skipped";
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Children("goodawards1"), 1);
  EXPECT_EQ(Children("goodawards3"), 1);
  EXPECT_TRUE(tSW::CanSkipFeedBack());
#endif
  // Takes the copies out of the shared screen, where they would add to the counts of later tests.
  tSW::ReleaseEndRoundAwards();
  EXPECT_EQ(Children("goodawards1"), 0);
}

TEST_F(ScreenScoreWidget, AllOnZeroGetTheBadAwardAndNoHighScoreLine) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  SetRound({0, 0});
  tSW::PrepareFeedBack();
  tSW::UpdateFeedBack();
  // Message 0 is passed over because nobody scored, and the same update goes on to message 1.
  EXPECT_EQ(tSW::m_FeedBackIndex, 2) << "message 1 shown";
  EXPECT_EQ(Int(tSW::ID_EBMV), 1);
  EXPECT_EQ(Int(tSW::ID_EGMV), 0);
  EXPECT_TRUE(FakeQuiz_Stats(0).m_BadAward);
  EXPECT_TRUE(FakeQuiz_Stats(1).m_BadAward);
  tSW::ReleaseEndRoundAwards();
}

// Takes a leaf control of the fixture's screen out while it exists (the
// screen is then as a description file without it would make it) and puts an
// equal control of the same name back in its parent afterwards.
class tControlLeftOut {
 public:
  // The name and parent are read first, as the control is gone by the end. The copy is kept under
  // another name, so that a search for the first name finds nothing in the meantime.
  explicit tControlLeftOut(tMLBaseControl* pCtrl) : m_Name(pCtrl->GetName()), m_pParent(pCtrl->GetParent()) {
    m_pKept = pCtrl->Copy("", "", true, (m_Name + "_kept").c_str());
    pCtrl->Unlink();
    pCtrl->ReleaseWithChildren();
  }
  ~tControlLeftOut() {
    // The kept copy is copied once more to get the old name back, and is itself released
    // afterwards.
    if (tMLBaseControl* pBack = m_pKept->Copy("", "", true, m_Name.c_str())) pBack->AddControlInside(m_pParent);
    m_pKept->ReleaseWithChildren();
  }
  // Not copyable: two objects would both put the control back and both release the kept one.
  tControlLeftOut(const tControlLeftOut&) = delete;
  tControlLeftOut& operator=(const tControlLeftOut&) = delete;

 private:
  std::string m_Name;
  tMLBaseControl* m_pParent;
  tMLBaseControl* m_pKept = nullptr;
};

TEST_F(ScreenScoreWidget, AMissingAwardTemplateOrContainerCopiesNothingOfItsKind) {
  const struct {
    const char* m_pLeftOut;
    bool m_bGood;
    const char* m_pReport;       // development flavour
    // -1 stands for a container that is itself left out and so cannot be counted.
    int32_t m_Copies[3];         // the kind's containers of teams 0 to 2 afterwards
  } Rows[] = {
      {"gaward", true, "Award control //menulib/main/score_widgets/gaward not found", {0, 0, 0}},
      {"baward", false, "Award control //menulib/main/score_widgets/baward not found", {0, 0, 0}},
      // The other kind's template missing takes nothing from this kind.
      {"baward", true, "Award control //menulib/main/score_widgets/baward not found", {1, 1, 1}},
      {"goodawards2", true, "control //menulib/main/score_widgets/goodawards2 not found", {1, -1, 1}},
      {"badawards1", false, "control //menulib/main/score_widgets/badawards1 not found", {-1, 1, 1}},
  };
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  SetRound({10, 10, 10});
  for (int32_t t = 0; t < 3; ++t) {
    // Both marks for all teams, so either kind can be handed out and what is missing can only come
    // from the control left out.
    FakeQuiz_Stats(t).m_GoodAward = true;
    FakeQuiz_Stats(t).m_BadAward = true;
  }
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_pLeftOut);
    m_Asserts.Clear();
    {
      // Lives to the end of the block, so the control comes back after the copies have been
      // released and before the next row.
      tControlLeftOut LeftOut(Control("score_widgets", rRow.m_pLeftOut));
      tSW::GiveEndRoundAwards(rRow.m_bGood);
#if !ORBIAN_RELEASE_BUILD
      EXPECT_TRUE(m_Asserts.Contains(rRow.m_pReport));
#endif
      for (int32_t t = 0; t < 3; ++t) {
        const std::string Container = (rRow.m_bGood ? "goodawards" : "badawards") + std::to_string(t + 1);
        if (rRow.m_Copies[t] >= 0) {
          EXPECT_EQ(Children(Container), rRow.m_Copies[t]) << Container;
        }
      }
      tSW::ReleaseEndRoundAwards();
    }
  }
  // Every control is back: both kinds are handed out again.
  tSW::GiveEndRoundAwards(true);
  tSW::GiveEndRoundAwards(false);
  EXPECT_EQ(Children("goodawards2"), 1);
  EXPECT_EQ(Children("badawards1"), 1);
  tSW::ReleaseEndRoundAwards();
}

TEST_F(ScreenScoreWidget, AStreakOfOneIsNotWorthALine) {
  const struct {
    uint32_t m_Streak;
    int32_t m_NextIndex;  // after the call: 3 when message 2 showed
  } Rows[] = {{0, ORBIAN_RELEASE_BUILD ? 4 : 3}, {1, 4}, {2, 3}};
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Streak);
    SetRound({5, 10});
    FakeQuiz_Stats(0).m_HighestCorrectStreak = rRow.m_Streak;
    // A wrong streak of 2 gives message 3 something to show, so the index stops at 4 when message
    // 2 is passed over.
    FakeQuiz_Stats(0).m_HishestIncorrectStreak = 2;
    tSW::PrepareFeedBack();
    tSW::m_FeedBackIndex = 2;
    tSW::UpdateFeedBack();
    EXPECT_EQ(tSW::m_FeedBackIndex, rRow.m_NextIndex);
  }
  // A team that answered nothing: message 6 without a division by zero.
  SetRound({5, 10});
  // No answers at all make the sum of right and wrong 0, which a share of right answers would
  // divide by.
  FakeQuiz_Stats(0).m_NumAnsweredCorrectly = 0;
  FakeQuiz_Stats(0).m_NumAnsweredIncorrectly = 0;
  tSW::m_FeedBackIndex = 6;
  tSW::m_FeedBackTeam = 0;
  tSW::UpdateFeedBack();
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(tSW::m_FeedBackTeam, 1) << "message 6 shown, the next team follows";
  EXPECT_EQ(Int(tSW::ID_EGFV, 0), 1);
#endif
  tSW::ReleaseEndRoundAwards();
}

#if ORBIAN_RELEASE_BUILD
TEST_F(ScreenScoreWidget, ASingleTeamIsJudgedByItsShareOfCorrectAnswers) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  // Sets the length that the share is measured against; for this one the line runs between 5 and 6
  // right answers.
  tQuizEngine::Instance()->SetRoundLength(1);
  for (const auto& [Correct, bGood] : std::vector<std::pair<uint32_t, bool>>{{6, true}, {5, false}}) {
    SCOPED_TRACE(Correct);
    SetRound({3});
    FakeQuiz_Stats(0).m_NumAnsweredCorrectly = Correct;
    tSW::FindEndRoundAwardTakers(false);
    EXPECT_EQ(FakeQuiz_Stats(0).m_GoodAward, bGood);
    EXPECT_EQ(FakeQuiz_Stats(0).m_BadAward, !bGood);
    EXPECT_EQ(Int(bGood ? tSW::ID_EGFV : tSW::ID_EBFV, 0), 1);
  }
  tQuizEngine::Instance()->SetRoundLength(0);
}

TEST_F(ScreenScoreWidget, TheAwardActionHandsEachKindOutOnceWhileItsMessageShows) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  // Team 0 is last and takes the bad award, team 1 leads and takes the good one.
  SetRound({0, 10});
  tSW::FindEndRoundAwardTakers(true);
  tSW::PrepareFeedBack();
  // The good message is hidden: nothing is copied.
  tSW::GiveEndRoundAwardsAction(Control("score_widgets", "give1"), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(Effects().back(), "UI_GENERIC_MULTISELECT_3_2");
  EXPECT_EQ(Children("goodawards2"), 0);
  // Setting the text shows the bad message, which is what lets the next action copy.
  tSW::SetEndRoundBadAwardMessage("bad");
  tSW::GiveEndRoundAwardsAction(Control("score_widgets", "give0"), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(Effects().back(), "UI_GAMES_QUIZ_ANSWER_INCORRECT#");
  EXPECT_EQ(Children("badawards1"), 1);
  tSW::GiveEndRoundAwardsAction(Control("score_widgets", "give0"), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(Effects().back(), "UI_GENERIC_MULTISELECT_3_2");
  EXPECT_EQ(Children("badawards1"), 1) << "the second time copies nothing";
  // give7 stands for neither kind, so it ends in the general sound.
  tSW::GiveEndRoundAwardsAction(Control("score_widgets", "give7"), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(Effects().back(), "UI_GENERIC_MULTISELECT_3_2");
  tSW::ReleaseEndRoundAwards();
  EXPECT_EQ(Children("badawards1"), 0);
}

TEST_F(ScreenScoreWidget, TheScoreMergeShowsGoodOrBadParticles) {
  // A merge of 5 that is not good lights the bad particles.
  tSW::SetScoreMerge(1, 5, false);
  EXPECT_EQ(Int(tSW::ID_WISM, 1), 5);
  EXPECT_EQ(Int(tSW::ID_WSMB, 1), 1);
  EXPECT_EQ(Int(tSW::ID_WSMG, 1), 0);
  // A merge value of 0 puts both kinds out, even with the last argument true.
  tSW::SetScoreMerge(1, 0, true);
  EXPECT_EQ(Int(tSW::ID_WSMB, 1), 0);
  EXPECT_EQ(Int(tSW::ID_WSMG, 1), 0);
}
#endif

}  // namespace
