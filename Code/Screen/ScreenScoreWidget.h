// The score widgets of the quiz screens: one widget per team index (0 to 3)
// with its score, sub-score, bet, drawer, icons and mascot, the five answer
// clocks (0 to 3 by team index, 4 the question's main clock), the standings'
// order and the end-of-round feedback.  Only what the progression, the
// narration chooser, the question objects and the quiz engine call is
// declared so far.
#pragma once

#include <cstdint>

#include "Mascot/Mascot.h"

class tScreenScoreWidget {
 public:
  // The icons a widget shows.
  enum tStateIcons : int32_t {
    WIDGET_ICON_NONE = 0,
    WIDGET_ICON_BUTTON1 = 1,
    WIDGET_ICON_BUTTON2 = 2,
    WIDGET_ICON_BUTTON3 = 3,
    WIDGET_ICON_BUTTON4 = 4,
    WIDGET_ICON_QUESTIONMARK = 7,
  };

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions that depend on no other screen, registered before the screen files load.
  static void InitialiseNonDependantFunctions();
  // The current score of a team's widget (team index 0 to 3).
  static int32_t GetScore(int32_t Team);
  // The bet a team's widget shows (team index 0 to 3).
  static uint32_t GetScoreBet(int32_t Team);
  // By team index: flashes the widget, sets its main icon, stops its answer
  // clock, plays its mascot's select animation.
  static void ShowFlash(int32_t Team);
  static void SetWidgetMainState(tStateIcons Icon, int32_t Team);
  static void StopTimer(int32_t Team);
  static void PlaySelectAnimForMascot(int32_t Team);
  // The team's answer clock in milliseconds.
  static int32_t GetTimerValueMS(int32_t Team);
  // The team's quiz mascot, or null.
  static tMascot* GetQuizMascot(uint32_t Team);

  // How a widget or an answer is highlighted (as the question screen's).
  enum tHighLight_Type : int32_t { tHighLight_InCorrect = 0, tHighLight_Correct = 1 };

  // --- Scores (team index 0 to 3; another index is ignored and reads 0) ---
  // bStore also writes the value to the widget's data source.
  static void SetScore(int32_t Team, int32_t Score, bool bStore);
  static int32_t GetSubScore(int32_t Team);
  static void SetSubScore(int32_t Team, int32_t SubScore, bool bStore);
  static void SetScoreToAdd(int32_t Team, int32_t Points);
  static void SaveToDS();
  static void ResetDataSource();
  static void UpdateAllScores();
  // True when every participating team's score is the same.
  static bool AllScoresEqual();
  // Place 0 to 3 shows team index Team (-1: nobody).
  static void SetTeamOrder(int32_t Place, int32_t Team);
  static int32_t GetTeamOrder(int32_t Place);
  static void UpdatePrevOrder();
  static void SortWidgetOrder(bool bSort, bool bByStanding, bool bAnimate);
  static void SetPlaceWidgetsAutomatically(bool bAuto);

  // --- Bets ---
  static void SetWidgetBetScore(int32_t Team, uint32_t Bet);
  static void SetWidgetBetOn(int32_t Team, bool bOn);
  static void SetWidgetBetVisible(int32_t Team, bool bVisible);
  static void SetWidgetBetHighLight(bool bValue, int32_t Team, tHighLight_Type Type);
  static void SetBetPromptVisible(bool bVisible);

  // --- The answer clocks (Clock 0 to 4; -1 every clock where said) ---
  // Restarts the clock (-1: all five) from its current value at that speed
  // (ms for 0 to 1000; 0 stands still).
  static void SetTimerSpeed(int32_t Clock, int32_t Speed);
  static int32_t GetTimerSpeed(int32_t Clock);
  static void StartTimer(int32_t Clock);
  static void ResetTimer(int32_t Clock);
  // 0 to 1000.
  static int32_t GetTimerValue(int32_t Clock);
  // The main clock has reached 1000.
  static bool IsTimeUp();

  // --- Display ---
  static void SetWidgetVisible(int32_t Team, bool bVisible);
  static void HideAllWidgets();
  static void SetCentreButtonsVisible(bool bVisible);
  static void SetWidgetDrawerOpen(bool bOpen, int32_t Team, bool bSound, bool bScores);
  static void SetButtonAnimation(int32_t Team, bool bOn);
  static void SetScoreMerge(int32_t Team, int32_t Merge);
  static void SetAnswerSubIcon(int32_t Team, int32_t Answer, tStateIcons Icon);
  static void SetIcon(int32_t Team, bool bValue);
  static void SetWidgetHighLight(bool bValue, int32_t Team, tHighLight_Type Type);
  static void SetTheftHighLight(bool bValue, int32_t Team, tHighLight_Type Type);
  static void SetHeaderText(const char* pText);
  static void SetFooterText(const char* pText);
  static void SetEndOfRoundPanel(bool bOn);
  static void SetEndOfRoundSpacer(bool bOn);
  static void SetContinuePrompt(bool bOn);
  static void ShowEndRoundAwards(int32_t Team, bool bShow);
  static void HideAllEndRoundAwards();
  static void ReleaseEndRoundAwards();
  static void ShowMedal(int32_t Medal, int32_t Standing);
  static void HideMedals();
  static void ResetNonVisibleTransitions();
  static void SetPaused(bool bPaused);

  // --- Marking, combining and feedback ---
  static void MarkTeams(int32_t Team, bool bValue);
  static bool MarkingTeamsFinished(int32_t Team);
  static void ResetMarking();
  static void CombineScores(int32_t Team);
  static bool CombineScoresFinished(int32_t Team);
  static void AllocateEndOfQuizCountUpTime();
  static void EndOfQuizScoreCountUp(int32_t Team);
  static void PrepareFeedBack();
  static void UpdateFeedBack();
  static bool CanSkipFeedBack();

  // --- Mascots ---
  // The team's mascot, when it exists, plays the command state (no parameter).
  static void SetMascotCommand(int32_t Team, tMascot::tCommandState Command);
  // The team's mascot comes on screen playing Mood.
  static void UnHideMascot(uint32_t Team, tMascot::tCommandState Mood);
  static void SetMascotTransition(int32_t Team, int32_t Alpha);
  static void SetMascotsReadyForQuiz(int32_t Team);
  static void ForceHideMascot(int32_t Team);
  static void SetMascotsUnhidden(bool bUnhidden);
  static bool GetMascotsUnhidden();
  static bool AllMascotsIdle();
  static bool AllMascotsHidden();

#if ORBIAN_RELEASE_BUILD
  // The release build's end-of-round messages.
  static void SetShowTheftPrompt(bool bShow);
  static void SetEndRoundGradientBGVisible(bool bVisible);
  static void SetQuizCompleteParticlesVisible(bool bVisible);
  static void TurnOffMessages();
  // Marks the round statistics' award flags; with DoNothing no widget
  // variable is set.  Answers the number of takers.
  static int32_t FindEndRoundAwardTakers(bool DoNothing);
#endif
};
