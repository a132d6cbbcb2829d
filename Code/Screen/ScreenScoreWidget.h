// The score widgets of the quiz screens.  Only what the progression and the
// narration chooser read is declared so far.
#pragma once

#include <cstdint>

class tMascot;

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
};
