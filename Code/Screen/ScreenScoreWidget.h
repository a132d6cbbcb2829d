// The score widgets "//menulib/main/score_widgets": the screen that lies over
// the question screen during a quest episode and a multi-team quiz.  Each team
// (index 0 to 3) has a widget: a drawer with its frog mascot, its score, the
// points being counted into it, answer icons, a bet box and award markers.
// Five clocks run from 0 to 1000 (0 to 3 the teams', 4 the question's); the
// last three seconds of the question clock count down with a heartbeat.
// After a question the marking reveals each team's answer in answering order
// and counts its points in; at the end of a round the screen cycles praise,
// blame and statistics lines and hands out award models.
//
//   tScreenScoreWidget::SetScore(0, 40, true);           // shown as "40"
//   tScreenScoreWidget::StartTimer(4);                    // the question's 30 s
//   tScreenScoreWidget::MarkTeams(2, true);               // revealed by WidgetUpdate
//   while (!tScreenScoreWidget::MarkingTeamsFinished(-1)) ...   // the quiz engine polls
//
// One static class: every operation sets variables of the data source
// "//Menulib/Main/Quiz/ScoreWidget" and asks the screen for a text refresh
// (skipped while the screen is missing).  Operations that take a team accept
// 0 to 3 and, where said, -1 for all; any other index changes nothing.  The
// screen's handlers, its render functions and every operation run on the main
// thread (the start-up stages on the loading thread under the menu lock).
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "Mascot/Mascot.h"
#include "QFAsset/QFFourCC.h"

class tMLDS;
class tMLScreen;
class tSoundEntity;
class tQFBitmap;
class tQuiz;
class tQuestionType;
struct tQF2DCoordColUV;

class tScreenScoreWidget {
 public:
  enum tPlayerNum : int32_t { PLAYER_ONE = 0, PLAYER_TWO = 1, PLAYER_THREE = 2, PLAYER_FOUR = 3, PLAYER_COUNT = 4 };

  // The icons a widget shows.
  enum tStateIcons : int32_t {
    WIDGET_ICON_NONE = 0,
    WIDGET_ICON_BUTTON1 = 1,
    WIDGET_ICON_BUTTON2 = 2,
    WIDGET_ICON_BUTTON3 = 3,
    WIDGET_ICON_BUTTON4 = 4,
    WIDGET_ICON_CORRECT = 5,
    WIDGET_ICON_INCORRECT = 6,
    WIDGET_ICON_QUESTIONMARK = 7,
    WIDGET_ICON_BUTTON1_CORRECT = 8,
    WIDGET_ICON_BUTTON2_CORRECT = 9,
    WIDGET_ICON_BUTTON3_CORRECT = 10,
    WIDGET_ICON_BUTTON4_CORRECT = 11,
    WIDGET_ICON_BUTTON1_INCORRECT = 12,
    WIDGET_ICON_BUTTON2_INCORRECT = 13,
    WIDGET_ICON_BUTTON3_INCORRECT = 14,
    WIDGET_ICON_BUTTON4_INCORRECT = 15,
  };

  // How a widget or an answer is highlighted (as the question screen's).
  enum tHighLight_Type : int32_t { tHighLight_InCorrect = 0, tHighLight_Correct = 1 };

  static constexpr const char* SCREEN_PATH = "//menulib/main/score_widgets";
  static constexpr const char* DS_PATH = "//Menulib/Main/Quiz/ScoreWidget";
  static constexpr const char* RENDER_SEGMENT_PATH = "//MenuLib/Main/Quiz/RenderSegment";
  static constexpr const char* RENDER_FROG_PATH = "//MenuLib/Main/Quiz/RenderFrog";
  static constexpr const char* GIVE_AWARDS_PATH = "//menulib/main/quiz/GiveEndRoundAwards";
  static constexpr const char* CLOCK_TEXTURE_PATH = "//gui/ingame/scorewidget_clock";

  static constexpr int32_t NUM_TEAMS = PLAYER_COUNT;
  static constexpr int32_t NUM_WIDGETS = 5;
  static constexpr int32_t NUM_TIMERS = 5;
  static constexpr int32_t QUESTION_TIMER = 4;
  static constexpr int32_t TIMER_END = 1000;
  static constexpr int32_t FULL_TIMER_MS = 30000;
  static constexpr int32_t COMBINE_MS = 1600;
  static constexpr int32_t TEXT_SIZE = 128;

  // The data source's variable ids.
  static constexpr uint32_t ID_WIVI = QFAsset_FourCC("WiVi");
  static constexpr uint32_t ID_WIHI = QFAsset_FourCC("WiHi");
  static constexpr uint32_t ID_WITH = QFAsset_FourCC("WiTH");
  static constexpr uint32_t ID_WIOP = QFAsset_FourCC("WiOp");
  static constexpr uint32_t ID_WISO = QFAsset_FourCC("WiSo");
  static constexpr uint32_t ID_WICH = QFAsset_FourCC("WiCH");
  static constexpr uint32_t ID_WICF = QFAsset_FourCC("WiCF");
  static constexpr uint32_t ID_WIFV = QFAsset_FourCC("WiFv");
  static constexpr uint32_t ID_WISC = QFAsset_FourCC("WiSc");
  static constexpr uint32_t ID_MEM1 = QFAsset_FourCC("MeM1");
  static constexpr uint32_t ID_MEM2 = QFAsset_FourCC("MeM2");
  static constexpr uint32_t ID_MEM3 = QFAsset_FourCC("MeM3");
  static constexpr uint32_t ID_WISS = QFAsset_FourCC("WiSS");
  static constexpr uint32_t ID_WIAS = QFAsset_FourCC("WiAS");
  static constexpr uint32_t ID_WIMS = QFAsset_FourCC("WiMS");
  static constexpr uint32_t ID_WISA = QFAsset_FourCC("WiSA");
  static constexpr uint32_t ID_CWBU = QFAsset_FourCC("CWBu");
  static constexpr uint32_t ID_BIGV = QFAsset_FourCC("BiGv");
  static constexpr uint32_t ID_BCNV = QFAsset_FourCC("BCnv");
  static constexpr uint32_t ID_WIBA = QFAsset_FourCC("WiBA");
  static constexpr uint32_t ID_WIHC = QFAsset_FourCC("WiHc");
  static constexpr uint32_t ID_WIBO = QFAsset_FourCC("WiBO");
  static constexpr uint32_t ID_WIBV = QFAsset_FourCC("WiBV");
  static constexpr uint32_t ID_WIBS = QFAsset_FourCC("WiBS");
  static constexpr uint32_t ID_WIBH = QFAsset_FourCC("WiBH");
  static constexpr uint32_t ID_WBPV = QFAsset_FourCC("WBPV");
  static constexpr uint32_t ID_SWER = QFAsset_FourCC("SWER");
  static constexpr uint32_t ID_ERSO = QFAsset_FourCC("ERSO");
  static constexpr uint32_t ID_SCPR = QFAsset_FourCC("SCPr");
  static constexpr uint32_t ID_WISM = QFAsset_FourCC("WiSM");
  static constexpr uint32_t ID_WSMG = QFAsset_FourCC("WSMG");
  static constexpr uint32_t ID_WSMB = QFAsset_FourCC("WSMB");
  static constexpr uint32_t ID_ERAV = QFAsset_FourCC("ERAV");
  static constexpr uint32_t ID_ERGM = QFAsset_FourCC("ERGM");
  static constexpr uint32_t ID_ERBM = QFAsset_FourCC("ERBM");
  static constexpr uint32_t ID_EGMV = QFAsset_FourCC("EGMV");
  static constexpr uint32_t ID_EBMV = QFAsset_FourCC("EBMV");
  static constexpr uint32_t ID_EBGV = QFAsset_FourCC("EBGV");
  static constexpr uint32_t ID_EGFV = QFAsset_FourCC("EGFV");
  static constexpr uint32_t ID_EBFV = QFAsset_FourCC("EBFV");
  static constexpr uint32_t ID_STPR = QFAsset_FourCC("STPr");
  static constexpr uint32_t ID_STCV = QFAsset_FourCC("STcV");
  static constexpr uint32_t ID_SQCP = QFAsset_FourCC("SQcP");

  // --- Start-up stages ---
  // The data source (once) with its reset values, the two render functions,
  // the frogs' sort bin and camera.
  static void InitialisePreLoad();
  // Finds the screen and binds its three handlers, finds the clock texture,
  // stores the widgets' layout positions and resets the timers.
  static void InitialisePostLoad();
  // The development build has none; the release build's award action.
  static void InitialiseNonDependantFunctions();

  // --- Layout and order ---
  static void SetWidgetVisible(int32_t Team, bool bVisible);
  static void SetAllVisible(bool bValue);
  static void HideAllWidgets() { SetAllVisible(false); }
  static void SetWidgetSizeMeUpVisible(bool bValue);
  static void SetCentreButtonsVisible(bool bVisible);
  // Place 0 to 3 shows team index Team (-1: nobody).
  static void SetTeamOrder(int32_t Place, int32_t Team);
  static int32_t GetTeamOrder(int32_t Place);
  static int32_t GetTeamOrderByTeamIndex(int32_t Team);
  static void UpdatePrevOrder();
  static void StoreWidgetOrder();
  // With bPlace, the widgets are placed for the start of a quiz.
  static void SetPlaceWidgetsAutomatically(bool bPlace);
  static void AutoPositionWidgets();
  static void PositionWidgetsTopToBottom();
  static void SortWidgetOrder(bool UseOrdervariables, bool Instant, bool TopToBottom);
  static void ChangeWidgetRenderOrder();
  // Layout position 0 (top) to 4 (bottom), 0 outside.
  static int16_t GetLayoutPosition(int32_t Position);

  // --- Scores ---
  // bStore also writes the value to the data source.
  static void SetScore(int32_t Team, int32_t Score, bool bStore);
  static int32_t GetScore(int32_t Team);
  static void SetSubScore(int32_t Team, int32_t SubScore, bool bStore);
  static int32_t GetSubScore(int32_t Team);
  static void SetScoreToAdd(int32_t Team, int32_t Points);
  static void CombineScores(int32_t Team);
  static bool CombineScoresFinished(int32_t Team);
  static void UpdateAllScores();
  static void AllocateEndOfQuizCountUpTime();
  static void EndOfQuizScoreCountUp(int32_t Team);
  // Whether every participating team has the same round (or overall) score;
  // the minimum and maximum are written out when pMaxScore is given.
  static bool AllScoresEqual(bool Round = true, int32_t* pMinScore = nullptr, int32_t* pMaxScore = nullptr);
  // Every variable back to its reset value; the bit sets, scores, points to
  // add and bets cleared.
  static void ResetDataSource();

  // --- Timers (0 to 4; -1 all five where said) ---
#if ORBIAN_RELEASE_BUILD
  static void SetTimerSpeed(int32_t Clock, int32_t Speed, bool bSetStartValue = true);
#else
  static void SetTimerSpeed(int32_t Clock, int32_t Speed);
#endif
  static int32_t GetTimerSpeed(int32_t Clock);
  static void StartTimer(int32_t Clock);
  static void StopTimer(int32_t Clock);
  // Stops the timer (or all five) at 0, and clears the yawn state.
  static void ResetTimer(int32_t Clock);
  static int32_t GetTimerValue(int32_t Clock);
  static int32_t GetTimerValueMS(int32_t Clock);
  static bool IsTimeUp();
  static void UpdateTimerValue(int32_t Clock);
  static void CheckTeamsForVibration(float Strength);
  // Sets or clears UPDATE_PAUSEUPDATES on the screen.
  static void SetPaused(bool bPaused);

  // --- Widget state ---
  static void SetWidgetMainState(tStateIcons Icon, int32_t Team);
  static void SetAnswerSubIcon(int32_t Team, int32_t Answer, tStateIcons Icon);
  static void SetWidgetHighLight(bool bValue, int32_t Team, tHighLight_Type Type);
  static void SetAllHighLight(bool bValue);
  static void SetTheftHighLight(bool bValue, int32_t Team, tHighLight_Type Type);
  static void SetButtonAnimation(int32_t Team, bool bOn);
  static void ShowFlash(int32_t Team);
  static void SetWidgetDrawerOpen(bool bOpen, int32_t Team, bool TheftMode, bool isQuizOver);
  // 'WiSM' of the team (the release build also shows good or bad particles
  // for a non-zero value).
  static void SetScoreMerge(int32_t Team, int32_t Merge);
#if ORBIAN_RELEASE_BUILD
  static void SetScoreMerge(int32_t Team, int32_t Merge, bool bGood);
#endif
  // These four refresh only while the screen exists.
  static void SetEndOfRoundPanel(bool bOn);
  static void SetEndOfRoundSpacer(bool bOn);
  // Kept by pointer: table texts, which live for the run.
  static void SetHeaderText(const char* pText);
  static void SetFooterText(const char* pText);
  static void SetContinuePrompt(bool bOn);
  // Resets the transitions of the screen's hidden controls.
  static void ResetNonVisibleTransitions();

  // --- Bets ---
  static void SetBetPromptVisible(bool bVisible);
  static void SetWidgetBetScore(int32_t Team, uint32_t Bet);
  static uint32_t GetScoreBet(int32_t Team);
  static void SetWidgetBetOn(int32_t Team, bool bOn);
  static void SetWidgetBetVisible(int32_t Team, bool bVisible);
  static void SetWidgetBetHighLight(bool bValue, int32_t Team, tHighLight_Type Type);

  // --- Marking ---
  static void MarkTeams(int32_t Team, bool bHighlight);
  // -1: true when no team is marked; a team: the marking's poll.
  static bool MarkingTeamsFinished(int32_t Team);
  static void ResetMarking();
  static void SetIcon(int32_t Team, bool AnsPlusMarking);
  static void HighLightAnswer(int32_t Team);
  static void UnHighLightAnswer(int32_t Team);
  static void UpdateMarking(int32_t Team);

  // --- Mascots ---
  // The team's mascot, null outside 0 to 3 or while the screen is closed.
  static tMascot* GetQuizMascot(uint32_t Team);
  static void SetMascotCommand(int32_t Team, tMascot::tCommandState Command);
  static void UnHideMascot(uint32_t Team, tMascot::tCommandState Mood);
  static void ForceHideMascot(int32_t Team);
  static void PlaySelectAnimForMascot(int32_t Team);
  static void SetMascotTransition(int32_t Team, int32_t Value);
  static void SetMascotsReadyForQuiz(int32_t Team);
  static void SetMascotsUnhidden(bool bUnhidden);
  static bool GetMascotsUnhidden();
  // Absent mascots, and mascots whose set-up found no model (inert), count
  // as idle and hidden: the quiz engine waits on these two.
  static bool AllMascotsIdle();
  static bool AllMascotsHidden();
  static void CheckMascotsForYawn();

  // --- Medals ---
  static void ShowMedal(int32_t Medal, int32_t Widget);
  static void HideMedals();

  // --- End-of-round feedback and awards ---
  static void PrepareFeedBack();
  static void UpdateFeedBack();
  static bool CanSkipFeedBack();
  static void ComposeFeedBackMessage();
  static void GiveEndRoundAwards(bool Good);
  static tMLBaseControl* GetCopyOfEndRoundAward(tMLBaseControl* pTemplate);
  static void ReleaseEndRoundAwards();
  static void ShowEndRoundAwards(int32_t Team, bool bShow);
  static void SetAllEndRoundAwardsVisible(bool bVisible);
  static void HideAllEndRoundAwards() { SetAllEndRoundAwardsVisible(false); }
  static void SetEndRoundGoodAwardMessage(const char* pMessage);
  static void SetEndRoundBadAwardMessage(const char* pMessage);
#if ORBIAN_RELEASE_BUILD
  static void SetShowTheftPrompt(bool bShow);
  static void SetEndRoundGradientBGVisible(bool bVisible);
  static void SetQuizCompleteParticlesVisible(bool bVisible);
  static void TurnOffMessages();
  // Marks the round statistics' award flags; with bNoMarkers no marker is
  // shown.  0: scores differ, 1: all equal and 0 or less, 2: all equal and
  // positive.
  static int32_t FindEndRoundAwardTakers(bool bNoMarkers);
  // The award action: the control's select value chooses the kind.
  static void GiveEndRoundAwardsAction(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                       void* pData);
#else
  static int32_t FindEndRoundAwardTakers();
  // The screen's award triggers: nothing (the feedback update hands the
  // awards out).
  static void IgnoreAwardTrigger(tMLBaseControl*, tMLBaseControl*, tAction, int32_t) {}
#endif

  // --- Handlers and render functions ---
  static void* WidgetUpdate(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OpenScoreWidget(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* CloseScoreWidget(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static bool RenderSegment(tMLBaseControl* pCtrl, uint32_t ModulateColour);
  // The colour a clock draws in.
  static uint32_t ClockColour(int32_t Index, uint32_t ModulateColour);
  // The clock's triangles for a timer value (0 to 1000) in a box of that
  // centre and half size, with the texture's UV scale: at most five, each
  // (centre, start, end), swept clockwise from the top centre.  Answers the
  // count written to pOut.
  static int32_t ClockTriangles(int32_t Value, float CX, float CY, float HalfW, float HalfH, float U, float V,
                                uint32_t Colour, tQF2DCoordColUV (*pOut)[3]);
  static bool RenderFrog(tMLBaseControl* pCtrl, uint32_t ModulateColour);

  static tMLDS* GetDataSource() { return s_pDS; }
  static tMLScreen* GetScreen() { return s_pScreen; }

  // --- State (read by the suites) ---
  // The team mascots, present from the screen's opening to its closing.
  static tMascot* m_pMascots[NUM_TEAMS];
  // Called with every effect the widgets play (null in the game).
  static void (*m_pEffectListener)(const char* pEffect);
  // The feedback's message index (0 to 6) and participating team index.
  static int32_t m_FeedBackIndex;
  static int32_t m_FeedBackTeam;
  static bool m_GoodAwardsGiven;
  static bool m_BadAwardsGiven;
  // The camera each team's frog took at its last draw: 0 the usual, 1 the
  // leader's, 2 the last-placed team's.
  static int32_t m_FrogCamera[NUM_TEAMS];
#if ORBIAN_RELEASE_BUILD
  static uint32_t m_WidgetTimer;
  static float m_Glow[NUM_TEAMS];
#endif

 private:
  struct tTimer {
    int32_t m_Value = 0;
    int32_t m_Speed = 0;  // ms for the whole run; 0 stopped
    uint32_t m_StartTime = 0;
    int32_t m_StartValue = 0;
  };
  friend class tScreenScoreWidgetAccess;

  static void Refresh();
  // The running quiz, its current question, and whether its round is of
  // that mode (false without a quiz).
  static tQuiz* CurrentQuiz();
  static tQuestionType* CurrentQuestion();
  static bool IsRoundMode(int32_t Mode);
  static void PlayEffect(const char* pName);
  static uint32_t Now();
  static bool IsTeam(int32_t Team) { return Team >= 0 && Team < NUM_TEAMS; }
  static void SetBit(uint32_t& rSet, int32_t Team, bool bValue);
  static tMLBaseControl* FindControl(const char* pFormat, int32_t Number);
  static void MoveWidget(int32_t Widget, int16_t Y, bool Instant, bool bSound);
  // The frogs' sort bin and camera, made once for the run.
  static void InitialiseFrogs();

  static tMLDS* s_pDS;
  static tMLScreen* s_pScreen;
  static tQFBitmap* m_spClockTexture;
  static tMLBaseControl* m_pWidget[NUM_WIDGETS];
  static int16_t m_WidgetPosY[NUM_WIDGETS];
  static uint32_t m_DrawerOpen, m_Visible, m_HighLight, m_Flashing;
  static int32_t m_TeamOrder[NUM_TEAMS];
  static int32_t m_PrevTeamOrder[NUM_TEAMS];
  static int32_t m_Score[NUM_TEAMS];
  static int32_t m_SubScore[NUM_TEAMS];
  static float m_ScoreToAdd[NUM_TEAMS];
  static uint32_t m_Bet[NUM_TEAMS];
  static int32_t m_CountUpTime[NUM_TEAMS];
  static uint32_t m_CountUpStart[NUM_TEAMS];
  static bool m_CountUpStarted[NUM_TEAMS];
  static uint32_t m_FlashEnd[NUM_TEAMS];
  static char m_ScoreText[NUM_TEAMS][TEXT_SIZE];
  static tTimer m_Timer[NUM_TIMERS];
  static bool m_Combining[NUM_TEAMS];
  static bool m_CountUpSoundDone[NUM_TEAMS];
  static bool m_LandSoundPlayed[NUM_TEAMS];
  static bool m_FrogRendered[NUM_TEAMS];
  static bool m_BeingMarked[NUM_TEAMS];
  static float m_HeartBeatCountdown;
  static int32_t m_HeartBeatRate;
  static float m_HeartBeatLevel;
  static tSoundEntity* m_pEndOfQuizSound;
  // The count sound was started (a game without sound holds no entity).
  static bool m_bEndOfQuizSoundHeld;
  static int32_t m_CurrentMarkingIndex;
  static float m_MarkingTimer;
  static bool m_MergeDone;
  static float m_YawnTimer;
  static bool m_MascotsYawned;
  static bool m_MascotsUnhidden;
  static char m_MedalPath[3][TEXT_SIZE];
  static char m_GoodMessage[TEXT_SIZE];
  static char m_BadMessage[TEXT_SIZE];
  static int32_t m_TakersResult;
#if ORBIAN_RELEASE_BUILD
  static bool m_WidgetClockStarted;
  static uint32_t m_WidgetClockLast;
#endif
};
