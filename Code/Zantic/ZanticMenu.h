// The card-game screen's events: entering the screen starts the card game,
// every frame steps it, losing focus or opening a screen on top pauses it,
// going back tears it down, and the pause menu's Exit brings the frog home
// and returns to the main menu.  Back never leaves the card game.
//
//   tZanticMenu::InitialisePostLoad();   // start-up, once the screens are loaded
//
// Main thread only.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"

class tMLBaseControl;
class tMLScreen;

class tZanticMenu {
 public:
  static constexpr const char* SCREEN_NAME = "main/zantic";
  static constexpr const char* CARD_FACES_PATH = "//MenuLib/Main/zantic";
  static constexpr const char* EXIT_FUNC_PATH = "//menulib/main/zantic/ExitFunc";
  static constexpr const char* MAIN_MENU_PATH = "//menulib/main/mainmenu";
  static constexpr const char* FRONT_STYLE_PATH = "//menulib/main/zantic/card_front";
  static constexpr const char* BACK_STYLE_PATH = "//menulib/main/zantic/card_back";

  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();

  static void* ZanticEnter(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* ZanticUpdate(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* ZanticExit(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* ZanticLoseFocus(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* ZanticGainFocus(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  // The pause menu's Exit while the card game runs.
  static void ExitFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  // The camera over the table, by the number of teams.
  static void CameraSetup(tMLScreen* pScreen);

  static bool m_bHiddingTurns;
  static bool m_bPaused;
  static tMLScreen* m_pScreen;
  static tMLScreen* m_pCardFaces;
  static tMLSelectFunc* m_pExitFunc;
};
