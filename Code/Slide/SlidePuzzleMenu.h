// The slider screen ("main/slider"): binds the menu library's screen to the
// slide puzzles.  It registers its data source, named functions and events at
// start-up, activates the chosen board on entry, runs it every frame, keeps
// the pause menu's Restart entry and the puzzle HUD current, offers a
// finished time to the best-time table once, and tidies up on exit (an
// autosave only when the board was touched).
//
//   tSlidePuzzleMenu::InitialisePreScreenFunctions();   // "//menulib/main/slider/HintFunc"
//   tSlidePuzzleMenu::InitialisePreLoad();              // "//menulib/main/slider/sliderDS"
//   tSlidePuzzleMenu::InitialisePostLoad();             // the screen's events, "…/ResetFunc"
//
// The screen's parameter packs the series in its upper half and the puzzle
// number in its low byte (tScreenSeriesSelect::MakeParam).  In the release
// build, stepping to the gallery or the options and back by the history
// resumes the same board.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFFourCC.h"

class tMLScreen;
class tMLBaseControl;
class tTestRender;

class tSlidePuzzleMenu {
 public:
  static constexpr const char* SCREEN_NAME = "main/slider";
  static constexpr const char* SCREEN_PATH = "//menulib/main/slider";
  static constexpr const char* DS_PATH = "//menulib/main/slider/sliderDS";
  static constexpr const char* HINT_FUNC_PATH = "//menulib/main/slider/HintFunc";
  static constexpr const char* RESET_FUNC_PATH = "//menulib/main/slider/ResetFunc";
  static constexpr const char* SLIDE_CONTROL_PATH = "//menulib/main/slider/slidecontrol";
  static constexpr const char* LIGHT_PATH = "//cursor/light_top";
  static constexpr const char* BACK_CONTROL = "back";
  static constexpr uint32_t ID_START_TEXT = QFAsset_FourCC("StTx");
  static constexpr uint32_t ID_START = QFAsset_FourCC("Star");
  static constexpr uint32_t ID_BACK = QFAsset_FourCC("Back");
  static constexpr uint32_t ID_TIPS = QFAsset_FourCC("Tips");
  static constexpr uint32_t ID_TIPS_CHECKED = QFAsset_FourCC("TipC");
  static constexpr uint32_t ID_SHORTCUT_BAR = QFAsset_FourCC("ShoB");
  // The presence of user 0 while the screen is open.
  static constexpr int32_t PRESENCE_SLIDERS = 8;

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();

  // The navigation bar and the start prompt of the slider screen.
  static void ShowNavBar(bool bShow);
  static void ShowStartPrompt(bool bShow);
  static void HideTips();
  // Fills the puzzle HUD with the active board's information.
  static void SetSlideHUDInfo();
  // The HUD's current time; a finished board's time offered once to the table.
  static void SetSlideHUDCurrentTime();
  // The slider's renderer, made (and initialised) on first use.
  static tTestRender* GetRenderer();
  // True when the user's pointer is over the screen's Back control.
  static bool IsUserOverBackButton(int32_t User);

  // The screen's events.
  static void* SlidePuzzleEnter(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* SlidePuzzleUpdate(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* SlidePuzzleExit(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* SlidePuzzleLoseFocus(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* SlidePuzzleGainFocus(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  // The hint button: toggles the active board's hint.
  static void HintFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

  static bool m_bPaused;
  static bool m_bDisplayingPuzzles;
  static bool m_bResetOptDisplayed;
  static bool m_bWaitingForScreenGrab;
  static tTestRender* m_pRenderer;
  static tMLSelectFunc* m_pResetFunc;
  static tMLDS* m_pSliderDS;

 private:
  static void SetInt(uint32_t ID, int32_t Value);
  static void SetStartText();
  static void Refresh();
};
